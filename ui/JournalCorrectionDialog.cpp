/*
 * Makes a correction by copying the original entry, blanking what belongs to its recording and
 * writing the edited facts over the copy. Nothing is stored here: the caller records the entry
 * that correction() returns.
 */
#include "JournalCorrectionDialog.h"

JournalCorrectionDialog::JournalCorrectionDialog(const JournalEntry &original, QWidget *parent)
    : JournalFactsDialog(
          QStringLiteral("Corriger l'entrée n° %1 du poste %2")
              .arg(original.sequence)
              .arg(original.hostName),
          QStringLiteral("La correction est une nouvelle entrée du journal, qui nomme celle-ci ; "
                         "les deux restent dans le journal. Les poids, la matière et le volume "
                         "sont repris tels quels."),
          factsOf(original), QStringLiteral("&Consigner la correction"), parent),
      m_original(original)
{
    setObjectName(QStringLiteral("JournalCorrectionDialog"));
}

std::optional<JournalEntry> JournalCorrectionDialog::correction(QString *error) const
{
    const std::optional<CastingFacts> given = facts(error);
    if (!given)
        return std::nullopt;
    // A new entry: its own UUID, time, workstation and number, given when recorded.
    JournalEntry e = m_original;
    e.id = QUuid();
    e.recordedAt = QDateTime();
    e.timeZoneId.clear();
    e.utcOffsetSeconds = 0;
    e.sequence = 0;
    e.hostName.clear();
    e.programVersion.clear();
    // Taken from m_original, since the copy's own id has just been cleared. The edited facts go in
    // last, over the copied ones.
    e.corrects = m_original.id;
    setFacts(e, *given);
    return e;
}
