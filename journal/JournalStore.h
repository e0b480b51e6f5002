#pragma once

// Where the journal's entries are kept. The window, the ovarel-journal command
// and the recorder use the journal only through this interface: the SQLite
// journal of the workstation is one store (SqliteJournal), a shop's server can
// be another. A store is used from one thread, the one that made it; each
// thread that needs the journal makes its own through a JournalStoreFactory.
//
// Every call may throw JournalError, whose message is the French text to show.

#include "JournalEntry.h"
#include "JournalQuery.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class JournalStore
{
public:
    virtual ~JournalStore() = default;

    // Where the entries are, as the user knows it (a path, a server).
    virtual QString location() const = 0;

    // True when the journal holds nothing yet (and, for a file, when there is
    // no file yet: reading never creates it).
    virtual bool isEmpty() = 0;

    enum class Appended
    {
        Written,
        AlreadyThere, // an entry with this UUID was written before: nothing is written again
    };
    // Writes a stamped entry (see stampEntry) durably before returning, and
    // gives it the workstation's next sequence number, returned in *sequence
    // when given. Writing the same UUID twice writes it once.
    virtual Appended append(const JournalEntry &entry, qint64 *sequence = nullptr) = 0;

    // Up to `limit` entries of `filter` after `after`, newest first.
    virtual JournalPage page(const JournalFilter &filter, const JournalPageKey &after,
                             int limit) = 0;

    // How many entries `filter` lets through.
    virtual qint64 count(const JournalFilter &filter) = 0;

    // That count, and the grams of A and B per material over `filter`, by
    // material name, in one reading.
    virtual JournalSummary summary(const JournalFilter &filter) = 0;

    // The entry with this UUID, if the journal holds it.
    virtual std::optional<JournalRow> entry(const QUuid &id) = 0;

    // The materials and the operators named in the journal, sorted, once each.
    virtual QStringList materials() = 0;
    virtual QStringList operators() = 0;

    // A store on a server keeps the entries it could not send waiting on the
    // workstation. Sends them, oldest first; true when none is left waiting.
    virtual bool sendWaiting() { return true; }
    // How many wait to be sent.
    virtual qint64 waitingCount() { return 0; }
    // Why the server could not be used at the last try; empty once it answered.
    virtual QString offlineReason() const { return {}; }
    // What to tell of the entries the server refused since the last call
    // (each kept on the workstation, set aside), one French message each.
    virtual QStringList takeSetAside() { return {}; }
};

// Makes a store on the calling thread; throws JournalError when it cannot.
using JournalStoreFactory = std::function<std::unique_ptr<JournalStore>()>;
