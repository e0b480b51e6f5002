/*
 * Turns one journal row into the lines of plain text that tell it in full. journalDetailsText()
 * gathers them in a list, first the entry's number and its standing (corrected, correcting,
 * refused), then its facts, and joins them at the end. The small functions above it word the
 * values that can be absent or take several forms. It works on the row alone and changes nothing.
 */
#include "JournalDetails.h"

#include "NumberText.h"

#include <QStringList>

#include <cstdlib>

namespace {

QString number(double value)
{
    return QString::fromStdString(realToStr(value));
}

// The sign is taken before the value is made positive, as dividing a negative number would put a
// minus in both the hours and the minutes. For -12600 s: 12600 / 3600 = 3 and 210 % 60 = 30, which
// gives "UTC-03:30".
QString offsetText(int seconds)
{
    const QChar sign = seconds < 0 ? u'-' : u'+';
    seconds = std::abs(seconds);
    return QStringLiteral("UTC%1%2:%3")
        .arg(sign)
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString volumeSourceText(const JournalEntry &e)
{
    switch (e.volumeSource) {
    case JournalVolumeSource::Prism:
        return QStringLiteral("prisme");
    case JournalVolumeSource::Cylinder:
        return QStringLiteral("cylindre");
    case JournalVolumeSource::Typed:
        return QStringLiteral("volume connu");
    case JournalVolumeSource::Model: {
        // Both texts go into one arg() call, which fills the places in a single pass: a "%2"
        // inside a file name stays as it is. With chained calls it would be taken for a place to
        // fill.
        const QString model = e.modelSha256.isEmpty()
                                  ? QStringLiteral("modèle 3D « %1 »").arg(e.modelFileName)
                                  : QStringLiteral("modèle 3D « %1 », SHA-256 %2")
                                        .arg(e.modelFileName, e.modelSha256);
        // For a mould, the model is the master: its text becomes the last part of the mould's own
        // sentence.
        if (!e.siliconeMould)
            return model;
        const SiliconeMouldBox &box = *e.siliconeMould;
        return QStringLiteral("silicone du moule de boîte intérieure %1 × %2 × %3 mm, paroi %4 mm,"
                              " autour du maître : %5")
            .arg(number(box.lengthMm), number(box.widthMm), number(box.heightMm),
                 number(box.wallMm), model);
    }
    }
    // Reached for a source that is none of the four; the caller's parentheses then stand empty.
    return {};
}

// The test is on the presence of a weight, not on its value: a recorded 0 g is printed as a weight
// with its source, and "non pesé" is kept for no weight at all.
QString realText(const std::optional<double> &grams, GramsSource source)
{
    if (!grams)
        return QStringLiteral("non pesé");
    return QStringLiteral("%1 g (%2)")
        .arg(number(*grams),
             source == GramsSource::Scale ? QStringLiteral("balance") : QStringLiteral("saisi"));
}

// The name and the opening date are independent: a date without a lot name gives "— (ouvert le
// 2026-01-05)", a name without a valid date stands alone.
QString lotText(const QString &lot, const QDate &opened)
{
    const QString name = lot.isEmpty() ? QStringLiteral("—") : lot;
    return opened.isValid()
               ? QStringLiteral("%1 (ouvert le %2)").arg(name, opened.toString(Qt::ISODate))
               : name;
}

} // namespace

QString journalDetailsText(const JournalRow &row)
{
    const JournalEntry &e = row.entry;
    QStringList lines;
    lines << QStringLiteral("Entrée n° %1 du poste %2").arg(e.sequence).arg(e.hostName);
    if (row.isCorrected())
        lines << QStringLiteral("CORRIGÉE par l'entrée %1")
                     .arg(row.correctedBy.toString(QUuid::WithoutBraces));
    // Tested apart from isCorrected(), because an entry in the middle of a chain of corrections is
    // both and gets both lines.
    if (!e.corrects.isNull())
        lines
            << QStringLiteral("Corrige l'entrée %1").arg(e.corrects.toString(QUuid::WithoutBraces));
    if (row.isRefusedByServer())
        lines << QStringLiteral("REFUSÉE PAR LE SERVEUR, gardée sur ce poste : %1")
                     .arg(row.serverRefusal);
    lines << QString();
    lines << QStringLiteral("Date : %1 (%2, %3), soit %4 UTC")
                 .arg(localTimeOf(e).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      QString::fromUtf8(e.timeZoneId), offsetText(e.utcOffsetSeconds),
                      e.recordedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (row.serverTime.isValid())
        lines << (row.recordedBy.isEmpty()
                      ? QStringLiteral("Reçue par le serveur : %1 UTC")
                            .arg(row.serverTime.toUTC().toString(
                                QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                      : QStringLiteral("Reçue par le serveur : %1 UTC, du rôle « %2 »")
                            .arg(row.serverTime.toUTC().toString(
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 row.recordedBy));
    if (row.clocksDiffer()) {
        // Rounded to the nearest minute by adding half a minute first: 89999 ms gives 1, 90000 ms
        // gives 2. The sign is lost here and read again below, where a negative gap means that the
        // workstation is ahead. clocksDiffer() must be true only when the gap is present, since it
        // is dereferenced unchecked.
        const qint64 minutes = (std::abs(*row.clockGapMs) + 30000) / 60000;
        lines << QStringLiteral("HORLOGE DU POSTE %1 de %2 min sur celle du serveur : la date "
                                "ci-dessus est douteuse.")
                     .arg(*row.clockGapMs < 0 ? QStringLiteral("EN AVANCE")
                                              : QStringLiteral("EN RETARD"))
                     .arg(minutes);
    }
    lines << QStringLiteral("Opérateur : %1").arg(e.operatorName);
    lines << QStringLiteral("Matière : %1").arg(e.material);
    lines << QStringLiteral("Densité : %1 — rapport A %2 % : B %3 % — %4 dans le bol supérieur")
                 .arg(number(e.density))
                 .arg(e.partA)
                 .arg(e.partB)
                 .arg(topPartWord(e.topPart));
    lines << QStringLiteral("Volume : %1 mm³ (%2)").arg(number(e.volumeMm3), volumeSourceText(e));
    lines << QStringLiteral("Pièces : %1 — pertes %2 % — résidu bol supérieur %3 g")
                 .arg(e.pieces)
                 .arg(number(e.lossesPercent), number(e.upperResidueGrams));
    lines << QStringLiteral("Prévu : A %1 g, B %2 g")
                 .arg(number(e.targetAGrams), number(e.targetBGrams));
    lines << QStringLiteral("Réel : A %1, B %2")
                 .arg(realText(e.realAGrams, e.realASource), realText(e.realBGrams, e.realBSource));
    // Error, tolerance and verdict may be missing separately, so the line is joined from those
    // present, e.g. "écart de rapport 1.25 % — tolérance 2.00 %". The verdict is the one stored in
    // the entry; it is not worked out again from the two numbers.
    QStringList ratio;
    if (e.ratioErrorPercent)
        ratio << QStringLiteral("écart de rapport %1 %").arg(number(*e.ratioErrorPercent));
    if (e.tolerancePercent)
        ratio << QStringLiteral("tolérance %1 %").arg(number(*e.tolerancePercent));
    if (e.inTolerance)
        ratio << (*e.inTolerance ? QStringLiteral("dans la tolérance")
                                 : QStringLiteral("HORS de la tolérance"));
    lines << QStringLiteral("Rapport : %1")
                 .arg(ratio.isEmpty() ? QStringLiteral("—") : ratio.join(QStringLiteral(" — ")));
    lines << QStringLiteral("Lot A : %1").arg(lotText(e.lotA, e.lotAOpened));
    lines << QStringLiteral("Lot B : %1").arg(lotText(e.lotB, e.lotBOpened));
    lines << QStringLiteral("Moule : %1").arg(e.mould.isEmpty() ? QStringLiteral("—") : e.mould);
    lines << QStringLiteral("Note : %1").arg(e.note.isEmpty() ? QStringLiteral("—") : e.note);
    lines << QStringLiteral("Version du programme : %1").arg(e.programVersion);
    lines << QStringLiteral("Identifiant : %1").arg(e.id.toString(QUuid::WithoutBraces));
    return lines.join(QLatin1Char('\n'));
}
