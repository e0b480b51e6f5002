/*
 * Turns journal rows into the text of a table: listingHeaders() gives the titles, listingCells()
 * the matching cells, with the weighing, the tolerance and the row's flags reduced to a few French
 * words. Titles, cells and ListingColumn share one order by position, so a column added or moved
 * must change in the three places.
 */
#include "JournalListing.h"

QStringList listingHeaders()
{
    return {QStringLiteral("Date"),      QStringLiteral("Poste"),   QStringLiteral("N°"),
            QStringLiteral("Opérateur"), QStringLiteral("Matière"), QStringLiteral("A (g)"),
            QStringLiteral("B (g)"),     QStringLiteral("Pesée"),   QStringLiteral("Tolérance"),
            QStringLiteral("Lot A"),     QStringLiteral("Lot B"),   QStringLiteral("Moule"),
            QStringLiteral("État")};
}

namespace {

QString weighing(const JournalEntry &e)
{
    if (e.realASource == GramsSource::None && e.realBSource == GramsSource::None)
        return QStringLiteral("prévue");
    // Two None have already returned, so an equal source other than Scale is Typed. Scale for A
    // with None for B falls through to "mixte".
    if (e.realASource == e.realBSource)
        return e.realASource == GramsSource::Scale ? QStringLiteral("balance")
                                                   : QStringLiteral("saisie");
    return QStringLiteral("mixte");
}

QString tolerance(const JournalEntry &e)
{
    if (!e.inTolerance)
        return QStringLiteral("—");
    return *e.inTolerance ? QStringLiteral("dans") : QStringLiteral("hors");
}

} // namespace

QStringList listingCells(const JournalRow &row, const std::function<QString(double)> &grams)
{
    const JournalEntry &e = row.entry;
    QString state;
    // An entry that both corrects another and has been corrected shows as "corrigée"; the flags
    // below are appended, as in "corrigée, horloge décalée".
    if (row.isCorrected())
        state = QStringLiteral("corrigée");
    else if (!e.corrects.isNull())
        state = QStringLiteral("correction");
    if (row.isRefusedByServer())
        state += (state.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("refusée par le serveur");
    // On the shop's server: a time to doubt.
    if (row.clocksDiffer())
        state += (state.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("horloge décalée");
    // Each weight falls back on its own: A may show its real grams beside the planned grams of B.
    return {localTimeOf(e).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            e.hostName,
            QString::number(e.sequence),
            e.operatorName,
            e.material,
            grams(e.realAGrams.value_or(e.targetAGrams)),
            grams(e.realBGrams.value_or(e.targetBGrams)),
            weighing(e),
            tolerance(e),
            e.lotA,
            e.lotB,
            e.mould,
            state};
}

bool isNumberColumn(ListingColumn column)
{
    return column == ListingColumn::Sequence || column == ListingColumn::GramsA ||
           column == ListingColumn::GramsB;
}
