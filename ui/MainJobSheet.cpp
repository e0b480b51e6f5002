// The job sheet of the result page: printed through the print preview, or
// saved as a PDF.
#include "Main.h"

#include "CalcError.h"
#include "Controls.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace {

// The result texts read "<label> : <value>"; the sheet sets its own labels.
// The labels hold no " : ", so the first one ends the label.
QString valueOf(const std::string &text)
{
    const QString whole = QString::fromStdString(text);
    const qsizetype at = whole.indexOf(QStringLiteral(" : "));
    return at < 0 ? whole : whole.mid(at + 3);
}

QString labelOf(const std::string &text)
{
    const QString whole = QString::fromStdString(text);
    const qsizetype at = whole.indexOf(QStringLiteral(" : "));
    return at < 0 ? QString() : whole.left(at);
}

JobSheetBowl bowlOf(const std::string &text)
{
    return {labelOf(text), valueOf(text)};
}

QStringList linesOf(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

QString TMainForm::describeVolumeSource(VolumeShape shape) const
{
    // The sides are told only when they give the volume carried on: an edit
    // whose number overflowed leaves the volume label as it was.
    auto sidesGive = [](const QLabel *label, auto compute) {
        try {
            return QString::fromStdString(volumeCaption(compute())) == label->text();
        } catch (const CalcError &) {
            return false;
        }
    };
    auto number = [](const QLineEdit *edit) { return strToReal(edit->text().toStdString()); };
    switch (shape) {
    case VolumeShape::Prisme:
        if (!sidesGive(Volume_prisme, [&] {
                return prismVolume(number(EditLongueur), number(EditLargeur), number(EditHauteur));
            }))
            return QStringLiteral("Prisme");
        return QStringLiteral("Prisme : longueur %1 mm, largeur %2 mm, hauteur %3 mm")
            .arg(EditLongueur->text(), EditLargeur->text(), EditHauteur->text());
    case VolumeShape::Cylindre:
        if (!sidesGive(Volume_Cylindre, [&] {
                return cylinderVolume(number(EditDiametre), number(EditHauteurCylindre));
            }))
            return QStringLiteral("Cylindre");
        return QStringLiteral("Cylindre : diamètre %1 mm, hauteur %2 mm")
            .arg(EditDiametre->text(), EditHauteurCylindre->text());
    case VolumeShape::VolumeConnu:
        return QStringLiteral("Volume connu");
    }
    return {};
}

JobSheet TMainForm::makeJobSheet(const ResultTexts &texts) const
{
    JobSheet sheet;
    sheet.material = valueOf(texts.RecapMatiere);
    sheet.density = valueOf(texts.RecapDensite);
    sheet.percentA = GaugeA->progress();
    sheet.percentB = GaugeB->progress();
    sheet.colour = ShapeColor->brushColor();
    sheet.transparent = CheckBoxTransparent->isChecked();
    sheet.volume = valueOf(texts.RecapVol);
    // Before the volume page was ever left no volume was given.
    if (!VolumeRetenu.empty()) {
        sheet.volumeSource = m_volumeSource;
        sheet.modelFile = m_volumeModelFile;
    }
    sheet.weight = valueOf(texts.RecapPoids);
    if (!texts.RecapMarges.empty()) {
        const CastingMargins margins = castingMargins();
        sheet.marginLines = {QStringLiteral("Pièces : %1").arg(margins.pieces),
                             QStringLiteral("Pertes : %1 %")
                                 .arg(QString::fromStdString(realToStr(margins.lossesPercent))),
                             QStringLiteral("Résidu bol supérieur : %1 g")
                                 .arg(QString::fromStdString(realToStr(margins.upperResidueGrams))),
                             QString::fromStdString(texts.RecapMarges)};
        sheet.total = valueOf(texts.TotalAPeser);
    }
    sheet.upper = bowlOf(texts.ResSup);
    sheet.lower = bowlOf(texts.ResInf);
    sheet.description = linesOf(MemoDescription);
    sheet.applications = linesOf(MemoApplications);
    // The labels take their texts once the page is filled: the reminder comes
    // from the texts, as the margins change it.
    sheet.reminder1 =
        texts.Rappel.empty() ? LabelConseil1->text() : QString::fromStdString(texts.Rappel);
    sheet.reminder2 = LabelConseil2->text();
    return sheet;
}

void TMainForm::setJobSheet(std::optional<JobSheet> sheet)
{
    m_sheet = std::move(sheet);
    BitBtnImprimer->setEnabled(m_sheet.has_value());
    BitBtnExporterPdf->setEnabled(m_sheet.has_value());
}

JobSheet TMainForm::jobSheet() const
{
    JobSheet sheet = m_sheet.value_or(JobSheet{});
    sheet.madeAt = QDateTime::currentDateTime();
    return sheet;
}

void TMainForm::BitBtnImprimerClick(QObject *)
{
    if (!jobSheetReady())
        return;
    const JobSheet sheet = jobSheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(jobSheetPageSize(QLocale()));
    // The sheet sets its own margins from the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Fiche de coulée - %1").arg(sheet.material));
    dialogs().printPreview(printer, [&sheet](QPrinter &target) {
        QPainter painter;
        if (painter.begin(&target))
            paintJobSheet(painter, target.pageLayout().fullRect(QPageLayout::Millimeter).size(),
                          sheet);
    });
}

void TMainForm::BitBtnExporterPdfClick(QObject *)
{
    if (!jobSheetReady())
        return;
    const JobSheet sheet = jobSheet();
    const QString suggested =
        QDir::current().filePath(jobSheetFileName(sheet.material, sheet.madeAt.date()));
    const std::optional<QString> chosen = dialogs().saveFileName(
        QStringLiteral("Documents PDF (*.pdf)"), QStringLiteral("pdf"), suggested);
    if (!chosen)
        return;
    // Always a ".pdf": a name typed with another extension can never replace
    // the catalogue or any other file of the workshop.
    QString path = *chosen;
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        dialogs().messageDlg(QStringLiteral("Le fichier \"%1\" existe déjà. Voulez-vous le "
                                            "remplacer ?")
                                 .arg(QFileInfo(path).fileName()),
                             MsgKind::Confirmation,
                             MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return;
    writeJobSheetPdf(sheet, path, jobSheetPageSize(QLocale()));
}
