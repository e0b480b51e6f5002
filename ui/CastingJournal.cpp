/*
 * Ties together the journal's recorder, which writes entries, and its window, which shows them;
 * each is made when first needed, so code here must expect either to be absent. The path and the
 * server are read in the constructor and decide, through the factories, whether entries go to the
 * shop's server or to the local SQLite file. The recorder's signals feed the error box and the
 * window, and the window records through the same record() as the rest of the program.
 */
#include "CastingJournal.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "JournalDialog.h"
#include "JournalPaths.h"
#include "JournalRecorder.h"
#include "JournalServerDialog.h"
#include "JournalSpool.h"
#include "ServerJournal.h"
#include "SqliteJournal.h"

#include "UserSettings.h"

#include <QTimer>
#include <QWidget>

CastingJournal::CastingJournal(QWidget *window)
    : QObject(window), m_window(window), m_path(defaultJournalPath())
{
    setObjectName(QStringLiteral("Journal"));
    m_server = loadServerSettings();
    // Entries kept by an earlier run are written once the window runs; those
    // waiting for the server are sent then, and every minute.
    QTimer::singleShot(0, this, [this] {
        // Without a server, the recorder is made at the start only if the spool holds entries;
        // otherwise it waits for its first use.
        if (m_server.isSet())
            recorder()->sendWaitingEvery(ServerRetryMs);
        else if (JournalSpool(spoolFolderFor(m_path)).hasEntries())
            recorder()->retry();
    });
}

JournalStoreFactory CastingJournal::writerFactory() const
{
    return m_server.isSet() ? serverJournalFactory(m_server, m_path) : sqliteJournalFactory(m_path);
}

// On a server, the window reads the server's entries and, above them, those
// it refused, kept on the workstation.
JournalStoreFactory CastingJournal::readerFactory() const
{
    return m_server.isSet() ? serverJournalFactory(m_server, m_path) : sqliteJournalFactory(m_path);
}

void CastingJournal::openServerSettings()
{
    // The callback only saves the settings; m_server, read in the constructor, is not reloaded
    // here.
    auto *dialog = new JournalServerDialog(
        m_server,
        [](const ServerSettings &server) { saveServerSettings(server); },
        m_dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->open();
}

CastingJournal::~CastingJournal()
{
    // The recorder's last try runs here, before the window it reports to goes.
    delete m_recorder;
    m_recorder = nullptr;
}

JournalRecorder *CastingJournal::recorder()
{
    if (m_recorder)
        return m_recorder;
    m_recorder = new JournalRecorder(writerFactory(), spoolFolderFor(m_path));
    connect(m_recorder, &JournalRecorder::recordFailed, this,
            [](const QString &message) { guarded([&message] { dialogs().showError(message); }); });
    // The window may not exist yet: reports then pass it by, and openWindow gives it the current
    // counts when it is made.
    connect(m_recorder, &JournalRecorder::recorded, this, [this](const QUuid &id) {
        if (m_dialog)
            m_dialog->entryRecorded(id);
    });
    connect(m_recorder, &JournalRecorder::pendingChanged, this, [this](int pending) {
        if (m_dialog)
            m_dialog->setPendingCount(pending);
    });
    connect(m_recorder, &JournalRecorder::serverWaitingChanged, this,
            [this](int waiting, const QString &reason) {
                if (m_dialog)
                    m_dialog->setServerWaiting(waiting, reason);
            });
    return m_recorder;
}

JournalEntry CastingJournal::record(const JournalEntry &entry)
{
    return recorder()->record(entry);
}

void CastingJournal::openWindow()
{
    // The pointer is kept after the first opening and not reset here, so the window must survive
    // being closed.
    if (!m_dialog) {
        m_dialog = new JournalDialog(
            readerFactory(), [this](const JournalEntry &entry) { return record(entry); }, m_window);
        connect(m_dialog, &JournalDialog::serverSettingsAsked, this,
                [this] { guarded([this] { openServerSettings(); }); });
        // Tests the member instead of calling recorder(), which would make a recorder just to show
        // the window.
        if (m_recorder) {
            m_dialog->setPendingCount(m_recorder->pendingCount());
            m_dialog->setServerWaiting(m_recorder->serverWaitingCount(), {});
        }
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

// canClose is only ever lowered to false, so a refusal made earlier stands.
void CastingJournal::closeQuery(bool &canClose)
{
    if (!m_recorder || m_recorder->pendingCount() == 0)
        return;
    m_recorder->retry();
    m_recorder->waitIdle(ExitWaitMs);
    // A pending entry that is kept on disk does not hold the exit: with 3 pending and 1 unsaved,
    // the question speaks of one entry.
    const int unsaved = m_recorder->unsavedCount();
    if (unsaved == 0)
        return;
    const QString text =
        unsaved > 1
            ? QStringLiteral("%1 entrées du journal des coulées n'ont pu être écrites ni dans le "
                             "journal ni sur le disque : elles seront perdues si vous quittez "
                             "maintenant.\n\nQuitter quand même ?")
                  .arg(unsaved)
            : QStringLiteral("Une entrée du journal des coulées n'a pu être écrite ni dans le "
                             "journal ni sur le disque : elle sera perdue si vous quittez "
                             "maintenant.\n\nQuitter quand même ?");
    const MsgButton answer =
        dialogs().messageDlg(text, MsgKind::Warning, MsgButton::Yes | MsgButton::No);
    if (answer != MsgButton::Yes)
        canClose = false;
}
