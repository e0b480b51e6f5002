#pragma once

// The entries the program makes in the casting journal: « Consigner » on the
// result page (the planned grams only, for a shop that weighs without the
// guided window), and the end of a guided weighing. Each asks the operator's
// facts first (CastingFactsDialog, through the Dialogs seam); Cancel records
// nothing. The window owns one, hands it each plan its result page shows, and
// forwards the clicks of « Consigner », whose state it keeps.
//
// An ended weighing stays attached to its plan until it is recorded or another
// plan is offered: « Consigner » then records its real grams (its dialog says
// « pesée réelle »), and closing the program asks before it is dropped.

#include "CastingPlan.h"
#include "JournalEntry.h"
#include "PourRecord.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class CastingJournal;
class QLabel;
class QPushButton;
class QWidget;
struct CastingFacts;

class CastingRecording : public QObject
{
    Q_OBJECT
public:
    // `consign` is enabled while a complete plan is offered; `window` is the
    // parent of the dialog.
    CastingRecording(QPushButton *consign, CastingJournal *journal, QWidget *window);

    // Offers `plan` to « Consigner » when it is complete; withdraws any plan
    // otherwise, so that an entry never carries numbers the page does not show.
    void offer(const CastingPlan &plan);
    void withdraw();
    bool ready() const { return m_offered.has_value(); }

    // « Consigner »: the ended weighing of the plan offered when there is one,
    // recordPlanned of the plan otherwise; nothing while no plan is offered.
    std::optional<JournalEntry> consign();

    // « Terminer » in the weighing: keeps `record` (with its result) attached
    // to its plan, then asks its facts and records it. Cancel keeps it.
    std::optional<JournalEntry> weighingEnded(const PourRecord &record);
    // The ended weighing not recorded yet, if any.
    const std::optional<PourRecord> &endedWeighing() const { return m_ended; }

    // `label` says what became of the last entry recorded: written to the
    // journal, or waiting and why. Empty until one is recorded.
    void showStateIn(QLabel *label);

    // Asked before the program ends, before the journal's own check: an ended
    // weighing not recorded is asked about (Yes records it, No drops it,
    // Cancel or Esc keeps the program open). Nothing is asked without one.
    void closeQuery(bool &canClose);

    // Asks the facts, then records the planned grams of `plan`. Returns the
    // entry recorded, nothing when the dialog was cancelled. Throws
    // JournalError when the plan is not complete or a date cannot be read.
    std::optional<JournalEntry> recordPlanned(const CastingPlan &plan);

    // The same for an ended guided weighing: its plan (the record's own) with
    // the real grams, the ratio error and the tolerance.
    std::optional<JournalEntry> recordWeighing(const PourRecord &record);

signals:
    // An entry of the plan `job` was handed to the journal.
    void entryRecorded(const JournalEntry &entry, const CastingJob &job);

private:
    // Asks the facts for the entry that `make` builds (built first without
    // them, to be checked and summed up), then records it with them; the facts
    // given are remembered once it is recorded.
    std::optional<JournalEntry>
    askAndRecord(const CastingJob &job,
                 const std::function<JournalEntry(const CastingFacts &)> &make,
                 const QString &heading = {});
    // Records the ended weighing, saying that it is the real one; forgotten once recorded.
    std::optional<JournalEntry> recordEnded();
    void showConsignState();
    // The entry `id` was handed to the journal: its fate is followed in the label.
    void follow(const QUuid &id);
    void showState(const QString &text, const QString &why = {});

    QPushButton *m_consign;
    CastingJournal *m_journal;
    QWidget *m_window;
    std::optional<CastingPlan> m_offered;
    std::optional<PourRecord> m_ended;
    QLabel *m_state = nullptr;
    QUuid m_followed;          // the last entry recorded
    bool m_followedWritten = false;
    bool m_listening = false;  // to the journal's recorder
};
