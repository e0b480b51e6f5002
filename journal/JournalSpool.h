#pragma once

// The entries waiting to be written to the journal, kept on disk so that an
// entry that could not be written (disk full, journal held too long by
// another program) survives the end of the program: one JSON file per entry
// in a folder, named so that the names sort in the order the entries were
// kept. A file is written whole or not at all (a synced temporary file
// renamed into place), and removed only once its entry is in the journal.

#include "JournalEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class JournalSpool
{
public:
    explicit JournalSpool(const QString &folder);

    QString folder() const { return m_folder; }

    // Keeps `entry` durably; returns its file. Throws JournalError
    // (WriteFailed, DiskFull) when it cannot.
    QString keep(const JournalEntry &entry);

    struct Kept
    {
        QString file;
        JournalEntry entry;
    };
    // The entries kept, in the order they were kept. A file that cannot be read
    // back as a valid entry is never removed: it is renamed "<name>.illisible"
    // and its new path added to `setAside`.
    QList<Kept> load(QStringList *setAside = nullptr) const;

    // True when the folder holds at least one kept entry.
    bool hasEntries() const;

    // Removes the file of an entry that is now in the journal.
    void release(const QString &file);

private:
    QString m_folder;
};

// The JSON form of an entry, and back: every field as it is, numbers exact.
// Reading gives nothing for a text that is not such an entry.
QByteArray entryToJson(const JournalEntry &entry);
std::optional<JournalEntry> entryFromJson(const QByteArray &json);
