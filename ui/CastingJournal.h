#pragma once

// The casting journal as the main window owns it: the one recorder of the
// program (made at its first use, on a thread of its own), and the window
// « Journal des coulées » (made at its first opening).
//
// Recording an entry from anywhere in the program is one call:
//
//     MainForm->Journal->record(entry); // a filled JournalEntry
//
// which returns at once. An entry that cannot be written is kept and written
// later (next entry, exit, next start); the error box says so when it happens.
//
// With a server in the settings (JournalServerDialog), the journal is the
// shop's, on that server; entries it cannot take wait in the workstation's
// journal and are sent at the next entry, at the start and every minute.

#include "JournalEntry.h"
#include "JournalStore.h"
#include "ServerSettings.h"

#include <QObject>
#include <QString>

class JournalDialog;
class JournalRecorder;
class QWidget;

class CastingJournal : public QObject
{
    Q_OBJECT
public:
    // `window` is the main window, parent of the journal's window.
    explicit CastingJournal(QWidget *window);
    // Tries the entries not written yet a last time.
    ~CastingJournal() override;

    // Stamps (stampEntry), checks and queues `entry`; returns it stamped.
    // Throws JournalError, recording nothing, when it cannot be recorded as
    // it stands.
    JournalEntry record(const JournalEntry &entry);

    // Shows the window « Journal des coulées », in front.
    void openWindow();
    // The window, once opened.
    JournalDialog *window() const { return m_dialog; }

    // The recorder, made at the first call.
    JournalRecorder *recorder();

    // Asked before the program ends. Tries the entries not written yet; when
    // some could be kept neither in the journal nor on disk, asks whether to
    // quit all the same, and sets canClose to false on No.
    void closeQuery(bool &canClose);

    // How long the exit waits for the last writes.
    static constexpr int ExitWaitMs = 10000;
    // How often the entries waiting for the server are sent.
    static constexpr int ServerRetryMs = 60000;

    // The server the journal is on (none set: the workstation's journal).
    const ServerSettings &server() const { return m_server; }

private:
    JournalStoreFactory writerFactory() const;
    JournalStoreFactory readerFactory() const;
    void openServerSettings();

    QWidget *m_window;
    QString m_path;          // the journal's file, read from the environment once
    ServerSettings m_server; // read from the settings once
    JournalRecorder *m_recorder = nullptr;
    JournalDialog *m_dialog = nullptr;
};
