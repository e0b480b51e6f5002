#pragma once

// The entries the program makes in the casting journal: « Consigner » on the
// result page (the planned grams only, for a shop that weighs without the
// guided window), and the end of a guided weighing. Each asks the operator's
// facts first (CastingFactsDialog, through the Dialogs seam); Cancel records
// nothing. The window owns one, hands it each plan its result page shows, and
// forwards the clicks of « Consigner », whose state it keeps.

#include "CastingPlan.h"
#include "JournalEntry.h"

#include <QObject>

#include <functional>
#include <optional>

class CastingJournal;
class QPushButton;
class QWidget;
struct CastingFacts;
struct PourRecord;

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

    // « Consigner »: recordPlanned of the plan offered; nothing while none is.
    std::optional<JournalEntry> consign();

    // Asks the facts, then records the planned grams of `plan`. Returns the
    // entry recorded, nothing when the dialog was cancelled. Throws
    // JournalError when the plan is not complete or a date cannot be read.
    std::optional<JournalEntry> recordPlanned(const CastingPlan &plan);

    // The same for an ended guided weighing: its plan (the record's own) with
    // the real grams, the ratio error and the tolerance.
    std::optional<JournalEntry> recordWeighing(const PourRecord &record);

private:
    // Asks the facts for the entry that `make` builds (built first without
    // them, to be checked and summed up), then records it with them; the facts
    // given are remembered once it is recorded.
    std::optional<JournalEntry>
    askAndRecord(const std::function<JournalEntry(const CastingFacts &)> &make);

    QPushButton *m_consign;
    CastingJournal *m_journal;
    QWidget *m_window;
    std::optional<CastingPlan> m_offered;
};
