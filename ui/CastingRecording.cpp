#include "CastingRecording.h"

#include "CastingFactsDialog.h"
#include "CastingJournal.h"
#include "Dialogs.h"
#include "JournalEntryFromPlan.h"
#include "JournalError.h"
#include "PourRecord.h"

#include <QPushButton>

namespace {

QString grams(double value)
{
    return QString::number(value, 'f', 2);
}

// "Résine PU : A 330.00 g, B 220.00 g prévus."
QString summaryOf(const JournalEntry &e)
{
    if (e.realAGrams || e.realBGrams) {
        QStringList weighed;
        if (e.realAGrams)
            weighed << QStringLiteral("A %1 g").arg(grams(*e.realAGrams));
        if (e.realBGrams)
            weighed << QStringLiteral("B %1 g").arg(grams(*e.realBGrams));
        QString text =
            QStringLiteral("%1 : %2 pesés").arg(e.material, weighed.join(QStringLiteral(", ")));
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

void CastingRecording::offer(const CastingPlan &plan)
{
    if (plan.complete())
        m_offered = plan;
    else
        m_offered.reset();
    m_consign->setEnabled(ready());
}

void CastingRecording::withdraw()
{
    m_offered.reset();
    m_consign->setEnabled(false);
}

std::optional<JournalEntry> CastingRecording::consign()
{
    if (!m_offered)
        return std::nullopt;
    // A copy: the page may offer another plan while the dialog is open.
    const CastingPlan plan = *m_offered;
    return recordPlanned(plan);
}

std::optional<JournalEntry> CastingRecording::recordPlanned(const CastingPlan &plan)
{
    return askAndRecord([&plan](const CastingFacts &facts) { return plannedEntry(plan, facts); });
}

std::optional<JournalEntry> CastingRecording::recordWeighing(const PourRecord &record)
{
    return askAndRecord(
        [&record](const CastingFacts &facts) { return weighingEntry(record, facts); });
}

std::optional<JournalEntry>
CastingRecording::askAndRecord(const std::function<JournalEntry(const CastingFacts &)> &make)
{
    // Built before asking: a plan that cannot be recorded is said at once.
    const JournalEntry planned = make({});
    CastingFactsDialog form(summaryOf(planned), rememberedFacts(planned.material), m_window);
    if (dialogs().execModal(form) != QDialog::Accepted)
        return std::nullopt;
    QString error;
    const std::optional<CastingFacts> facts = form.facts(&error);
    if (!facts)
        throw JournalError(JournalError::Kind::InvalidEntry, error);
    const JournalEntry recorded = m_journal->record(make(*facts));
    rememberFacts(planned.material, *facts);
    return recorded;
}
