#pragma once

#include <QString>

#include <stdexcept>

// The one error of the casting journal. Its message is the French text the
// user sees; its kind tells the callers that must act on it apart.
class JournalError : public std::runtime_error
{
public:
    enum class Kind
    {
        Unreadable,        // cannot be opened or read (missing, corrupt, not a journal)
        NetworkFileSystem, // refused: SQLite on a network file system
        NewerSchema,       // written by a newer program that forbids this one to append
        DiskFull,
        Locked,       // another program held the journal too long
        InvalidEntry, // the entry cannot be recorded as it stands
        WriteFailed,  // any other failed write
        Unreachable,  // the shop's server cannot be reached or refuses the connection
        Refused,      // the server refuses what was asked: the role lacks the right
        // The server refuses the entry for what it holds (a value it cannot
        // store, a rule of its own): sending it again would fail again.
        RefusedEntry,
    };

    // `detail` is the reason in the words of whatever refused (the server's),
    // when the message wraps one.
    JournalError(Kind kind, const QString &message, const QString &detail = {})
        : std::runtime_error(message.toStdString()), m_kind(kind), m_detail(detail)
    {
    }

    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
