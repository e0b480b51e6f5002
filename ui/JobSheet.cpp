#include "JobSheet.h"

#include "CastingMarginFields.h"
#include "NumberText.h"
#include "WeighingEntry.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

#include <algorithm>
#include <chrono>

namespace {

// The sheet is laid out in tenths of a millimetre.
constexpr qreal UnitsPerMm = 10;
constexpr qreal Margin = 150;
constexpr qreal FreeTextLargest = 11;
// Read beside the machine: the description and applications never go below.
constexpr qreal FreeTextSmallest = 9;
// The drawing of the two bowls and their grams, and the least it is drawn at
// when the texts below need its room.
constexpr qreal BowlsHeight = 680;
constexpr qreal BowlsSmallestHeight = 200;
// The labels' column of the rows.
constexpr qreal LabelWidth = 620;

qreal unitsOfPoints(qreal points)
{
    return points * 25.4 / 72 * UnitsPerMm;
}

QFont sheetFont(qreal points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(std::max(1, qRound(unitsOfPoints(points))));
    font.setBold(bold);
    return font;
}

QTextOption wrapping(Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    QTextOption option(alignment);
    // A long name without spaces still wraps instead of running off the page.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The height that `text` takes in `width` with the painter's font.
qreal heightOf(QPainter &p, const QString &text, qreal width)
{
    return p.boundingRect(QRectF(0, 0, width, 1e6), text, wrapping()).height();
}

// Draws wrapped text at the top-left of `at` in `width`; returns its height.
qreal paragraph(QPainter &p, qreal x, qreal y, qreal width, const QString &text, const QFont &font,
                const QColor &colour = Qt::black)
{
    p.setFont(font);
    p.setPen(colour);
    const qreal height = heightOf(p, text, width);
    p.drawText(QRectF(x, y, width, height), text, wrapping());
    return height;
}

// The largest size from `largest` down to `smallest` points at which `text`
// stands on one line of `width`.
qreal fittingPoints(QPainter &p, const QString &text, qreal width, qreal largest, qreal smallest,
                    bool bold)
{
    for (qreal points = largest; points > smallest; points -= 0.5) {
        p.setFont(sheetFont(points, bold));
        if (p.fontMetrics().horizontalAdvance(text) <= width)
            return points;
    }
    return smallest;
}

// A clear cup seen from the front, as on the result page's picture.
void cup(QPainter &p, QPointF topCentre, qreal topWidth, qreal bottomWidth, qreal height)
{
    const qreal rim = topWidth * 0.12;
    const QPointF bottom = topCentre + QPointF(0, height);
    QPainterPath body;
    body.moveTo(topCentre.x() - topWidth / 2, topCentre.y());
    body.lineTo(bottom.x() - bottomWidth / 2, bottom.y());
    body.arcTo(QRectF(bottom.x() - bottomWidth / 2, bottom.y() - rim * 0.8, bottomWidth, rim * 1.6),
               180, 180);
    body.lineTo(topCentre.x() + topWidth / 2, topCentre.y());
    body.closeSubpath();

    // A liquid up to a third of the height, then the glass over it.
    QPainterPath level;
    level.addRect(QRectF(topCentre.x() - topWidth / 2, bottom.y() - height / 3, topWidth, height));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 200, 110));
    p.drawPath(level.intersected(body));
    p.setPen(QPen(QColor(40, 40, 40), 6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawEllipse(topCentre, topWidth / 2, rim);
}

// A red arrow from `from` to `to`, as on the result page's picture.
void arrow(QPainter &p, QPointF from, QPointF to)
{
    const QColor red(214, 24, 24);
    p.setPen(QPen(red, 8, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to - QPointF(30, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    QPainterPath head;
    head.moveTo(to);
    head.lineTo(to + QPointF(-40, -18));
    head.lineTo(to + QPointF(-40, 18));
    head.closeSubpath();
    p.drawPath(head);
}

// A label wrapped in its column keeps its colon, and a number its "%", on the
// line of the word before them: never a lone ":" on a line.
QString keptTogether(QString label)
{
    constexpr QChar NoBreakSpace(0x00A0);
    label.replace(QStringLiteral(" :"), QString(NoBreakSpace) + u':');
    label.replace(QStringLiteral(" %"), QString(NoBreakSpace) + u'%');
    return label;
}

// The height row() takes, without drawing.
qreal rowHeight(QPainter &p, qreal width, const QString &label, const QString &value,
                bool bold = false)
{
    p.setFont(sheetFont(11, true));
    const qreal labelHeight = heightOf(p, keptTogether(label), LabelWidth);
    p.setFont(sheetFont(bold ? 13 : 11, bold));
    const qreal valueHeight = heightOf(p, value, width - LabelWidth);
    return std::max(labelHeight, valueHeight) + 12;
}

// A labelled line of the material and volume sections; returns its height.
qreal row(QPainter &p, qreal x, qreal y, qreal width, const QString &label, const QString &value,
          bool bold = false)
{
    const qreal labelHeight =
        paragraph(p, x, y, LabelWidth, keptTogether(label), sheetFont(11, true));
    const qreal valueHeight =
        paragraph(p, x + LabelWidth, y, width - LabelWidth, value, sheetFont(bold ? 13 : 11, bold));
    return std::max(labelHeight, valueHeight) + 12;
}

qreal sectionTitleHeight(QPainter &p, qreal width, const QString &title)
{
    p.setFont(sheetFont(13, true));
    return heightOf(p, title, width) + 24;
}

qreal sectionTitle(QPainter &p, qreal x, qreal y, qreal width, const QString &title)
{
    const qreal height = paragraph(p, x, y, width, title, sheetFont(13, true));
    p.setPen(QPen(QColor(120, 120, 120), 3));
    p.drawLine(QPointF(x, y + height + 6), QPointF(x + width, y + height + 6));
    return height + 24;
}

QString sentences(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept.append(line.trimmed());
    return kept.join(QLatin1Char(' '));
}

// The description, applications and reminders at `points`: their height, drawn or not.
qreal freeText(QPainter &p, qreal x, qreal y, qreal width, const JobSheet &sheet, qreal points,
               bool draw)
{
    struct Block
    {
        QString title;
        QString text;
        QColor colour;
    };
    const Block blocks[] = {
        {QStringLiteral("Description et caractéristiques"), sentences(sheet.description),
         Qt::black},
        {QStringLiteral("Applications"), sentences(sheet.applications), Qt::black},
    };
    const qreal top = y;
    for (const Block &block : blocks) {
        if (block.text.isEmpty())
            continue;
        p.setFont(sheetFont(points, true));
        const qreal titleHeight = heightOf(p, block.title, width);
        p.setFont(sheetFont(points));
        const qreal textHeight = heightOf(p, block.text, width);
        if (draw) {
            paragraph(p, x, y, width, block.title, sheetFont(points, true));
            paragraph(p, x, y + titleHeight + 4, width, block.text, sheetFont(points));
        }
        y += titleHeight + 4 + textHeight + 30;
    }
    return y - top;
}

// Numbers as the result page writes them.
QString number(double value)
{
    return QString::fromStdString(realToStr(value));
}

QString grams(double value)
{
    return QString::fromStdString(gramsText(value));
}

QString failure(const QString &path, const QString &why)
{
    return QStringLiteral("La fiche de coulée n'a pas pu être enregistrée dans \"%1\" : %2")
        .arg(path, why);
}

} // namespace

JobSheet makeJobSheet(const CastingPlan &plan, const JobSheetMaterial &material)
{
    const CastingJob &job = plan.job;
    JobSheet sheet;
    sheet.madeAt = QDateTime::currentDateTime();
    sheet.material = QString::fromStdString(job.materialName);
    sheet.density = QString::fromStdString(densityWithUnit(job.densityText));
    sheet.percentA = job.percentA;
    sheet.percentB = job.percentB;
    sheet.colour = material.colour;
    sheet.transparent = material.transparent;
    sheet.volume = QString::fromStdString(volumeWithUnit(job.volumeRetenu));
    sheet.volumeSource = volumeSourceText(job.volumeSource);
    if (job.volumeSource.origin == VolumeOrigin::Model)
        sheet.modelFile = QString::fromStdString(job.volumeSource.modelFile);
    sheet.weight = grams(plan.partWeight.value_or(0));
    if (plan.marginsCounted) {
        const CastingMargins &margins = job.margins;
        sheet.marginRows = {
            {marginFieldLabel(MarginField::Pieces), QString::number(margins.pieces)},
            {marginFieldLabel(MarginField::Losses),
             number(margins.lossesPercent) + QStringLiteral(" %")},
            {marginFieldLabel(MarginField::UpperResidue), grams(margins.upperResidueGrams)},
            {QString::fromStdString(preparedWeightLabel(margins)) + QStringLiteral(" :"),
             grams(plan.preparedWeight.value_or(0))}};
        sheet.total = grams(plan.totalToWeigh());
    }
    const auto bowl = [](const BowlShare &share) {
        return JobSheetBowl{QString::fromLatin1(componentLetter(share.component)),
                            grams(share.grams)};
    };
    sheet.upper = bowl(plan.upper());
    sheet.lower = bowl(plan.lower());
    sheet.description = material.description;
    sheet.applications = material.applications;
    sheet.reminder1 = QString::fromStdString(residueReminder(plan.countedMargins()));
    sheet.reminder2 = material.otherReminder;
    return sheet;
}

QString mouldBoxText(const MouldBoxSides &box)
{
    const auto side = [](double mm) { return QString::fromStdString(realToStrTrimmed(mm)); };
    return QStringLiteral("%1 × %2 × %3 mm")
        .arg(side(box.length), side(box.width), side(box.height));
}

QList<JobSheetRow> jobSheetWeighingRows(const PourRecord &record)
{
    QList<JobSheetRow> rows;
    if (!record.result)
        return rows;
    const PourResult &result = *record.result;
    const double readability = record.readabilityGrams;
    const auto weighed = [readability](double grams) {
        return QString::fromStdString(gramsText(grams, readability));
    };
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(result.finishedAt.time_since_epoch())
            .count());
    rows.append(
        {QStringLiteral("Pesée terminée :"), QStringLiteral("le %1 à %2")
                                                 .arg(at.toString(QStringLiteral("dd/MM/yyyy")),
                                                      at.toString(QStringLiteral("HH:mm")))});
    for (const StepResult &step : result.steps)
        rows.append({QStringLiteral("%1 pesé (%2) :")
                         .arg(QLatin1String(componentLetter(step.target.product)),
                              QString::fromUtf8(bowlWords(step.target.bowl))),
                     QStringLiteral("%1 (objectif %2)")
                         .arg(weighed(step.grams), weighed(step.finalTarget))});
    if (!result.ratioErrorPercent)
        return rows;
    rows.append({QStringLiteral("Erreur de rapport A/B :"),
                 QString::fromStdString(signedPercentText(*result.ratioErrorPercent))});
    rows.append({QStringLiteral("Tolérance ±%1 % :")
                     .arg(QString::fromStdString(toleranceText(record.tolerancePercent))),
                 result.inTolerance ? QStringLiteral("dans la tolérance")
                                    : QStringLiteral("hors tolérance")});
    return rows;
}

void addWeighing(JobSheet &sheet, const PourRecord &record)
{
    if (!record.result)
        return;
    sheet.weighingRows = jobSheetWeighingRows(record);
    for (const StepResult &step : record.result->steps) {
        JobSheetBowl &bowl = step.target.bowl == Bowl::Upper ? sheet.upper : sheet.lower;
        bowl.planned = QStringLiteral("(%1 : %2 au plan)").arg(bowl.part, bowl.grams);
        bowl.grams = QString::fromStdString(gramsText(step.grams, record.readabilityGrams));
    }
}

void addRecordedFacts(JobSheet &sheet, const QString &operatorName, const QString &lotA,
                      const QString &lotB)
{
    sheet.operatorName = operatorName;
    for (JobSheetBowl *bowl : {&sheet.upper, &sheet.lower})
        bowl->lot = bowl->part == QStringLiteral("A") ? lotA : lotB;
}

QString volumeSourceText(const VolumeSource &source)
{
    const auto side = [&source](std::size_t i) {
        return QString::fromStdString(source.dimensions[i]);
    };
    switch (source.origin) {
    case VolumeOrigin::None:
        return {};
    case VolumeOrigin::Prisme:
        if (source.dimensions.size() != 3)
            return QStringLiteral("Prisme");
        return QStringLiteral("Prisme : longueur %1 mm, largeur %2 mm, hauteur %3 mm")
            .arg(side(0), side(1), side(2));
    case VolumeOrigin::Cylindre:
        if (source.dimensions.size() != 2)
            return QStringLiteral("Cylindre");
        return QStringLiteral("Cylindre : diamètre %1 mm, hauteur %2 mm").arg(side(0), side(1));
    case VolumeOrigin::Mould:
        return QStringLiteral("Moule silicone de « %1 », boîte intérieure %2")
            .arg(QString::fromStdString(source.modelFile), mouldBoxText(source.mouldBox));
    case VolumeOrigin::Typed:
    case VolumeOrigin::Model:
        break;
    }
    return QStringLiteral("Volume connu");
}

QPageSize jobSheetPageSize(const QLocale &locale)
{
    // The countries whose offices buy Letter paper; the rest of the world uses A4.
    static const QLocale::Territory letter[] = {
        QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,    QLocale::Chile,
        QLocale::Colombia,     QLocale::CostaRica,  QLocale::Guatemala, QLocale::Panama,
        QLocale::Philippines,  QLocale::PuertoRico, QLocale::Venezuela, QLocale::DominicanRepublic,
        QLocale::ElSalvador,   QLocale::Nicaragua,  QLocale::Belize,
    };
    const bool usesLetter =
        locale.measurementSystem() == QLocale::ImperialUSSystem ||
        std::find(std::begin(letter), std::end(letter), locale.territory()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

QString jobSheetFileName(const QString &material, const QDate &date)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString name;
    for (const QChar c : material)
        name +=
            (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c)) ? QChar(u'_') : c;
    // Windows drops trailing dots and blanks; a leading dot hides the file on Linux.
    while (!name.isEmpty() && (name.back() == u'.' || name.back().isSpace()))
        name.chop(1);
    while (!name.isEmpty() && name.front().isSpace())
        name.remove(0, 1);
    if (name.startsWith(u'.'))
        name[0] = u'_';
    if (name.isEmpty())
        name = QStringLiteral("Fiche de coulée");

    const QString tail = QLatin1Char(' ') + date.toString(Qt::ISODate) + QStringLiteral(".pdf");
    const qsizetype room = 255 - tail.toUtf8().size();
    while (name.toUtf8().size() > room) {
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
    }
    return name + tail;
}

JobSheetLayout paintJobSheet(QPainter &p, const QSizeF &paperMillimetres, const JobSheet &sheet)
{
    JobSheetLayout layout;
    p.save();
    const qreal devicePerUnit = p.device()->logicalDpiX() / 25.4 / UnitsPerMm;
    p.scale(devicePerUnit, devicePerUnit);
    p.setRenderHint(QPainter::Antialiasing);

    const qreal pageWidth = paperMillimetres.width() * UnitsPerMm;
    const qreal pageHeight = paperMillimetres.height() * UnitsPerMm;
    const qreal left = Margin;
    const qreal width = pageWidth - 2 * Margin;
    qreal y = Margin;

    // The title and the date.
    const QString when = QStringLiteral("Le %1 à %2")
                             .arg(sheet.madeAt.toString(QStringLiteral("dd/MM/yyyy")),
                                  sheet.madeAt.toString(QStringLiteral("HH:mm")));
    const qreal titleHeight = paragraph(p, left, y, width, QStringLiteral("Fiche de coulée"),
                                        sheetFont(24, true), QColor(20, 60, 170));
    p.setFont(sheetFont(11));
    p.setPen(Qt::black);
    p.drawText(QRectF(left, y, width, titleHeight), when,
               QTextOption(Qt::AlignRight | Qt::AlignVCenter));
    y += titleHeight + 40;

    // The material, with its colour on the right.
    y += sectionTitle(p, left, y, width, QStringLiteral("Matière"));
    const qreal swatchWidth = 300;
    const qreal rowsWidth = width - swatchWidth - 60;
    const qreal sectionTop = y;
    y += row(p, left, y, rowsWidth, QStringLiteral("Nom :"), sheet.material);
    y += row(p, left, y, rowsWidth, QStringLiteral("Densité :"), sheet.density);
    // Parts by weight, as the maker gives them: "100 : 10" is 100 g of A for
    // 10 g of B, which a percentage sign would read as 110 %.
    y += row(p, left, y, rowsWidth, QStringLiteral("Rapport de mélange (poids) :"),
             QStringLiteral("%1 : %2 (A : B)").arg(sheet.percentA).arg(sheet.percentB));
    y += row(p, left, y, rowsWidth, QStringLiteral("Transparent :"),
             sheet.transparent ? QStringLiteral("oui") : QStringLiteral("non"));
    const QRectF swatch(left + width - swatchWidth, sectionTop, swatchWidth, 180);
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(sheet.colour);
    p.drawRect(swatch);
    const qreal swatchLabel = paragraph(p, swatch.left(), swatch.bottom() + 10, swatchWidth,
                                        QStringLiteral("Couleur"), sheetFont(9));
    y = std::max(y, swatch.bottom() + 10 + swatchLabel + 12) + 30;

    // The volume, where it comes from, and the weight to prepare.
    y += sectionTitle(p, left, y, width, QStringLiteral("Volume et poids"));
    y += row(p, left, y, width, QStringLiteral("Volume :"), sheet.volume);
    if (!sheet.volumeSource.isEmpty())
        y += row(p, left, y, width, QStringLiteral("Origine :"), sheet.volumeSource);
    if (!sheet.modelFile.isEmpty())
        y += row(p, left, y, width, QStringLiteral("Fichier du modèle :"), sheet.modelFile);
    // With margins the weight to weigh is the last margin line, not the part's own.
    y += row(p, left, y, width, QStringLiteral("Poids à obtenir :"), sheet.weight,
             sheet.marginRows.isEmpty());
    for (qsizetype i = 0; i < sheet.marginRows.size(); ++i) {
        const JobSheetRow &margin = sheet.marginRows[i];
        y += row(p, left, y, width, margin.label, margin.value, i == sheet.marginRows.size() - 1);
    }
    // Beside the weight to prepare, what the scale shows once both parts are in.
    if (!sheet.total.isEmpty())
        y += row(p, left, y, width, QStringLiteral("Total à peser (A + B) :"), sheet.total, true);
    y += 30;

    // The reminders and the line filled in by hand keep their place at the
    // bottom; the description and applications take the room between.
    const qreal footerHeight = 110;
    const qreal footerTop = pageHeight - Margin - footerHeight;
    p.setFont(sheetFont(10));
    const qreal reminderGap = 10;
    const qreal remindersHeight =
        heightOf(p, sheet.reminder1, width) + reminderGap + heightOf(p, sheet.reminder2, width);
    p.setFont(sheetFont(13, true));
    const qreal remindersTitle = heightOf(p, QStringLiteral("Rappels"), width) + 24;
    const qreal remindersTop = footerTop - 40 - remindersHeight - remindersTitle;

    // The bowls give up room, down to a floor, for the free texts at their
    // smallest size and the rows of a weighing.
    qreal weighingHeight = 0;
    if (!sheet.weighingRows.isEmpty()) {
        weighingHeight = sectionTitleHeight(p, width, QStringLiteral("Pesée réelle")) + 30;
        for (qsizetype i = 0; i < sheet.weighingRows.size(); ++i)
            weighingHeight += rowHeight(p, width, sheet.weighingRows[i].label,
                                        sheet.weighingRows[i].value,
                                        i == sheet.weighingRows.size() - 1);
    }
    const qreal bowlsTitle = sectionTitleHeight(p, width, QStringLiteral("Pesée"));
    const qreal spare = remindersTop - 30 - y - bowlsTitle - weighingHeight -
                        freeText(p, left, y, width, sheet, FreeTextSmallest, false);
    const qreal bowlsHeight = std::clamp(spare, BowlsSmallestHeight, BowlsHeight);

    // The two bowls, the upper one up on the left and the lower one down on the
    // right, each with its grams on its left in large type.
    y += sectionTitle(p, left, y, width, QStringLiteral("Pesée"));
    p.save();
    const qreal bowlsScale = bowlsHeight / BowlsHeight;
    p.translate(left, y);
    p.scale(bowlsScale, bowlsScale);
    p.translate(-left, -y);
    const QPointF upperTop(left + width * 0.66, y + 40);
    const QPointF lowerTop(left + width * 0.86, y + 330);
    cup(p, upperTop, 250, 190, 250);
    cup(p, lowerTop, 290, 220, 290);
    struct Bowl
    {
        QString text;
        QString planned;
        QString lot;
        QString where;
        qreal top;
        qreal cupLeft;
    };
    const Bowl bowls[] = {
        {sheet.upper.part + QStringLiteral(" : ") + sheet.upper.grams, sheet.upper.planned,
         sheet.upper.lot, QStringLiteral("bol supérieur"), y + 60, upperTop.x() - 125},
        {sheet.lower.part + QStringLiteral(" : ") + sheet.lower.grams, sheet.lower.planned,
         sheet.lower.lot, QStringLiteral("bol inférieur"), y + 360, lowerTop.x() - 145},
    };
    // One size for both, the largest at which each stands left of its cup.
    qreal gramsPoints = 32;
    for (const Bowl &bowl : bowls)
        gramsPoints = std::min(gramsPoints,
                               fittingPoints(p, bowl.text, bowl.cupLeft - left - 80, 32, 10, true));
    for (const Bowl &bowl : bowls) {
        const qreal textHeight = paragraph(p, left, bowl.top, bowl.cupLeft - left - 80, bowl.text,
                                           sheetFont(gramsPoints, true));
        p.setFont(sheetFont(gramsPoints, true));
        const qreal textRight =
            left +
            std::min(bowl.cupLeft - left - 80, qreal(p.fontMetrics().horizontalAdvance(bowl.text)));
        qreal below = bowl.top + textHeight + 6;
        // After a weighing the plan's grams, small, under the real ones.
        if (!bowl.planned.isEmpty())
            below += paragraph(p, left, below, bowl.cupLeft - left, bowl.planned, sheetFont(11)) + 6;
        below += paragraph(p, left, below, bowl.cupLeft - left, bowl.where, sheetFont(16, true));
        if (!bowl.lot.isEmpty())
            paragraph(p, left, below + 4, bowl.cupLeft - left,
                      QStringLiteral("lot %1").arg(bowl.lot), sheetFont(11));
        const qreal arrowY = bowl.top + textHeight / 2;
        arrow(p, QPointF(textRight + 25, arrowY), QPointF(bowl.cupLeft + 20, arrowY));
    }
    p.restore();
    y += bowlsHeight;

    // What was really weighed, once a weighing ended; the result last, in bold.
    if (!sheet.weighingRows.isEmpty()) {
        y += sectionTitle(p, left, y, width, QStringLiteral("Pesée réelle"));
        for (qsizetype i = 0; i < sheet.weighingRows.size(); ++i) {
            const JobSheetRow &weighed = sheet.weighingRows[i];
            y += row(p, left, y, width, weighed.label, weighed.value,
                     i == sheet.weighingRows.size() - 1);
        }
        y += 30;
    }

    const qreal room = remindersTop - 30 - y;
    qreal points = FreeTextLargest;
    while (points > FreeTextSmallest && freeText(p, left, y, width, sheet, points, false) > room)
        points -= 0.5;
    layout.freeTextPoints = points;
    if (freeText(p, left, y, width, sheet, points, false) > room || room < 0)
        layout.complete = false;

    // What does not fit at the smallest size is cut, sentence by sentence from
    // the end, and the cut marked; no text is drawn under the reminders.
    JobSheet shown = sheet;
    bool cut = false;
    while (freeText(p, left, y, width, shown, points, false) > room &&
           !(shown.applications.isEmpty() && shown.description.isEmpty())) {
        (shown.applications.isEmpty() ? shown.description : shown.applications).removeLast();
        cut = true;
    }
    if (cut) {
        QStringList &last = shown.applications.isEmpty() ? shown.description : shown.applications;
        if (!last.isEmpty())
            last.last() += QStringLiteral(" […]");
    }
    p.save();
    p.setClipRect(QRectF(left, y, width, std::max<qreal>(0, room)));
    freeText(p, left, y, width, shown, points, true);
    p.restore();

    qreal r = remindersTop;
    r += sectionTitle(p, left, r, width, QStringLiteral("Rappels"));
    r += paragraph(p, left, r, width, sheet.reminder1, sheetFont(10), QColor(200, 0, 0)) +
         reminderGap;
    paragraph(p, left, r, width, sheet.reminder2, sheetFont(10));

    // Left blank, to be filled in by hand, until an entry of the plan is
    // recorded: then its operator and lots stand on the lines.
    p.setPen(QPen(QColor(120, 120, 120), 3));
    p.drawLine(QPointF(left, footerTop), QPointF(left + width, footerTop));
    const qreal half = width / 2;
    QStringList lots;
    for (const JobSheetBowl *bowl : {&sheet.upper, &sheet.lower})
        if (!bowl->lot.isEmpty())
            lots << QStringLiteral("%1 : %2").arg(bowl->part, bowl->lot);
    const QString fields[] = {QStringLiteral("Opérateur (initiales) :"),
                              QStringLiteral("N° de lot :")};
    const QString filled[] = {sheet.operatorName, lots.join(QStringLiteral(", "))};
    for (int i = 0; i < 2; ++i) {
        const qreal x = left + i * half;
        p.setFont(sheetFont(11, true));
        p.setPen(Qt::black);
        const qreal labelWidth = p.fontMetrics().horizontalAdvance(fields[i]) + 20;
        p.drawText(QRectF(x, footerTop + 40, labelWidth, 70), fields[i],
                   QTextOption(Qt::AlignLeft | Qt::AlignBottom));
        if (!filled[i].isEmpty()) {
            p.setFont(sheetFont(11));
            p.drawText(QRectF(x + labelWidth, footerTop + 40, half - 40 - labelWidth, 70),
                       p.fontMetrics().elidedText(filled[i], Qt::ElideRight,
                                                  int(half - 40 - labelWidth)),
                       QTextOption(Qt::AlignLeft | Qt::AlignBottom));
        }
        p.setPen(QPen(Qt::black, 3));
        p.drawLine(QPointF(x + labelWidth, footerTop + 105),
                   QPointF(x + half - 40, footerTop + 105));
    }
    p.restore();
    return layout;
}

void writeJobSheetPdf(const JobSheet &sheet, const QString &path, const QPageSize &pageSize)
{
    // Written aside and put in place at the end: a failure leaves the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw JobSheetError(failure(path, file.errorString()).toStdString());
    {
        QPdfWriter writer(&file);
        writer.setPageSize(pageSize);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("Fiche de coulée - %1").arg(sheet.material));
        writer.setCreator(QStringLiteral("Ovarel"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw JobSheetError(
                failure(path, QStringLiteral("le PDF ne peut pas être créé")).toStdString());
        paintJobSheet(painter, pageSize.size(QPageSize::Millimeter), sheet);
        painter.end();
    }
    if (!file.commit())
        throw JobSheetError(failure(path, file.errorString()).toStdString());
}
