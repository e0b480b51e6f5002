/*
 * Turns a plan or an ended weighing into a journal entry, asking the operator's facts in between.
 * The button and the end of a weighing both lead to askAndRecord, which builds the entry, asks,
 * records, remembers the facts and starts following the entry's fate in the label. m_offered holds
 * the plan on the page and m_ended the weighing not recorded yet; the button's state and tooltip
 * derive from them, so showConsignState has to run after a change to either.
 */
#include "CastingRecording.h"

#include "CastingFactsDialog.h"
#include "CastingJournal.h"
#include "Dialogs.h"
#include "JournalEntryFromPlan.h"
#include "JournalError.h"
#include "PourRecord.h"

#include "Controls.h"
#include "JournalRecorder.h"
#include "ServerSettings.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString grams(double value)
{
    // QString::number ignores the locale: 330 gives "330.00", with a point, even on a French
    // system.
    return QString::number(value, 'f', 2);
}

// "Résine PU : A 330.00 g, B 220.00 g prévus."
QString summaryOf(const JournalEntry &e)
{
    // One real weight is enough for the weighed wording: with A alone at 330, the text is "Résine
    // PU : A 330.00 g pesés."
    if (e.realAGrams || e.realBGrams) {
        QStringList weighed;
        if (e.realAGrams)
            weighed << QStringLiteral("A %1 g").arg(grams(*e.realAGrams));
        if (e.realBGrams)
            weighed << QStringLiteral("B %1 g").arg(grams(*e.realBGrams));
        QString text =
            QStringLiteral("%1 : %2 pesés").arg(e.material, weighed.join(QStringLiteral(", ")));
        // An unset tolerance says nothing, which differs from being out of tolerance.
        if (e.inTolerance)
            text += *e.inTolerance ? QStringLiteral(", dans la tolérance")
                                   : QStringLiteral(", hors tolérance");
        return text + u'.';
    }
    return QStringLiteral("%1 : A %2 g, B %3 g prévus.")
        .arg(e.material, grams(e.targetAGrams), grams(e.targetBGrams));
}

} // namespace

CastingRecording::CastingRecording(QPushButton *consign, CastingJournal *journal, QWidget *window)
    : QObject(window), m_consign(consign), m_journal(journal), m_window(window)
{
    setObjectName(QStringLiteral("Consignation"));
    m_consign->setEnabled(false);
}

// Offering the weighed job again keeps its weighing; another job, or an incomplete plan, drops it
// without asking.
void CastingRecording::offer(const CastingPlan &plan)
{
    if (plan.complete())
        m_offered = plan;
    else
        m_offered.reset();
    // Another plan: the weighing was of a job no longer shown.
    if (m_ended && !(plan.complete() && sameJob(plan.job, m_ended->plan.job)))
        m_ended.reset();
    showConsignState();
}

void CastingRecording::withdraw()
{
    // The ended weighing stays: it cannot be recorded from the button until a plan is offered
    // again, but closeQuery still asks about it.
    m_offered.reset();
    showConsignState();
}

// The tooltip says which grams « Consigner » records.
void CastingRecording::showConsignState()
{
    m_consign->setEnabled(ready());
    m_consign->setToolTip(m_ended && m_offered
                              ? QStringLiteral("Consigner la coulée au journal (pesée réelle)")
                              : QStringLiteral("Consigner la coulée au journal (grammes prévus)"));
}

std::optional<JournalEntry> CastingRecording::consign()
{
    if (!m_offered)
        return std::nullopt;
    // weighingEnded keeps its record without comparing it with the plan offered, so the jobs are
    // compared here; if they differ, the planned grams are recorded.
    if (m_ended && sameJob(m_ended->plan.job, m_offered->job))
        return recordEnded();
    // A copy: the page may offer another plan while the dialog is open.
    const CastingPlan plan = *m_offered;
    return recordPlanned(plan);
}

std::optional<JournalEntry> CastingRecording::weighingEnded(const PourRecord &record)
{
    if (!record.result)
        return std::nullopt;
    // Kept before the facts are asked: if the dialog is cancelled or recording throws, the
    // weighing is still there for « Consigner ».
    m_ended = record;
    showConsignState();
    const std::optional<JournalEntry> recorded = recordWeighing(record);
    if (recorded) {
        // Left in place, the weighing could be recorded a second time and closeQuery would ask
        // about it.
        m_ended.reset();
        showConsignState();
    }
    return recorded;
}

std::optional<JournalEntry> CastingRecording::recordEnded()
{
    // A copy: the record must not change under the dialog.
    const PourRecord record = *m_ended;
    // The lambda borrows the local record, which holds because askAndRecord calls it before
    // returning and does not keep it.
    const std::optional<JournalEntry> recorded = askAndRecord(
        record.plan.job,
        [&record](const CastingFacts &facts) { return weighingEntry(record, facts); },
        QStringLiteral("Pesée réelle — "));
    if (recorded) {
        m_ended.reset();
        showConsignState();
    }
    return recorded;
}

void CastingRecording::closeQuery(bool &canClose)
{
    if (!m_ended)
        return;
    const MsgButton answer = dialogs().messageDlg(
        QStringLiteral("La pesée terminée n'est pas consignée au journal des coulées. La "
                       "consigner avant de quitter ?"),
        MsgKind::Confirmation, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    switch (answer) {
    case MsgButton::Yes:
        // The facts' dialog cancelled: nothing recorded, nothing lost, the program stays.
        if (!recordEnded())
            canClose = false;
        break;
    case MsgButton::No:
        // canClose is left as it was: dropping the weighing is consent to close, not an order to.
        m_ended.reset();
        showConsignState();
        break;
    case MsgButton::Cancel:
    // Esc, or an answer not listed, must not lose the weighing.
    default:
        canClose = false;
        break;
    }
}

std::optional<JournalEntry> CastingRecording::recordPlanned(const CastingPlan &plan)
{
    return askAndRecord(plan.job,
                        [&plan](const CastingFacts &facts) { return plannedEntry(plan, facts); });
}

std::optional<JournalEntry> CastingRecording::recordWeighing(const PourRecord &record)
{
    return askAndRecord(record.plan.job, [&record](const CastingFacts &facts) {
        return weighingEntry(record, facts);
    });
}

std::optional<JournalEntry>
CastingRecording::askAndRecord(const CastingJob &job,
                               const std::function<JournalEntry(const CastingFacts &)> &make,
                               const QString &heading)
{
    // Built before asking: a plan that cannot be recorded is said at once.
    const JournalEntry planned = make({});
    CastingFactsDialog form(heading + summaryOf(planned), rememberedFacts(planned.material),
                            m_window);
    if (dialogs().execModal(form) != QDialog::Accepted)
        return std::nullopt;
    QString error;
    // Accepting the dialog does not mean its facts can be read: a date that cannot be read throws
    // here, before anything is recorded.
    const std::optional<CastingFacts> facts = form.facts(&error);
    if (!facts)
        throw JournalError(JournalError::Kind::InvalidEntry, error);
    // The entry is built a second time, now with the facts. record() throws when it refuses the
    // entry, so the steps after it, remembering the facts included, happen only for an entry the
    // journal took. Its return value is the stamped entry, whose id is the one to follow.
    const JournalEntry recorded = m_journal->record(make(*facts));
    rememberFacts(planned.material, *facts);
    follow(recorded.id);
    emit entryRecorded(recorded, job);
    return recorded;
}

void CastingRecording::showStateIn(QLabel *label)
{
    m_state = label;
    exposeAsText(m_state, QStringLiteral("état de la dernière entrée consignée"));
}

void CastingRecording::showState(const QString &text, const QString &why)
{
    // The label is optional: recording works the same without one.
    if (!m_state)
        return;
    m_state->setText(why.isEmpty() ? text : text + QStringLiteral(" : ") + why);
    // The label is small: the whole reason is in its tooltip too.
    m_state->setToolTip(why);
}

// The recorder writes on its own thread and says what became of each entry:
// written (recorded), kept to be written later (recordFailed), or written on
// this workstation to wait for the shop's server (serverWaitingChanged).
void CastingRecording::follow(const QUuid &id)
{
    // Only the latest entry is followed; the report that an earlier one was written no longer
    // matches this id.
    m_followed = id;
    m_followedWritten = false;
    showState(QStringLiteral("Entrée transmise au journal…"));
    // The handlers read m_followed when they run, so one set of connections serves later entries
    // too; connecting again would run them twice for each signal.
    if (m_listening)
        return;
    m_listening = true;
    JournalRecorder *recorder = m_journal->recorder();
    connect(recorder, &JournalRecorder::recorded, this, [this](const QUuid &written) {
        if (written != m_followed)
            return;
        m_followedWritten = true;
        // Being written does not say where: with a server set, the waiting count tells the shop's
        // journal from this workstation.
        if (!m_journal->server().isSet())
            showState(QStringLiteral("Entrée écrite au journal des coulées."));
        else if (m_journal->recorder()->serverWaitingCount() > 0)
            showState(QStringLiteral("Entrée gardée sur ce poste, en attente du serveur"));
        else
            showState(QStringLiteral("Entrée écrite au journal de l'atelier."));
    });
    connect(recorder, &JournalRecorder::recordFailed, this, [this](const QString &message) {
        // The signal carries no id, so a failure is taken as the followed entry's until that one
        // is written.
        if (m_followed.isNull() || m_followedWritten)
            return;
        // Only the first line fits the label; CastingJournal shows the whole message in the error
        // box.
        showState(QStringLiteral("Entrée en attente, pas encore écrite"),
                  message.section(u'\n', 0, 0));
    });
    connect(recorder, &JournalRecorder::serverWaitingChanged, this,
            [this](int waiting, const QString &reason) {
                // Counts that arrive before the followed entry is written must not replace its
                // "transmise" or "en attente" text.
                if (!m_followedWritten)
                    return;
                // A later sending that empties the queue moves the label on from the waiting text.
                if (waiting == 0)
                    showState(QStringLiteral("Entrée écrite au journal de l'atelier."));
                else
                    showState(QStringLiteral("Entrée gardée sur ce poste, en attente du serveur"),
                              reason);
            });
}
