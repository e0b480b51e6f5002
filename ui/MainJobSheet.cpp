// The job sheet of the result page: printed through the print preview, or
// saved as a PDF.
#include "Main.h"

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

// Empty lines are kept, so "a\n\nb" gives three entries and an empty memo gives one empty string,
// not an empty list.
QStringList linesOf(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

JobSheetMaterial TMainForm::jobSheetMaterial() const
{
    JobSheetMaterial material;
    material.colour = ShapeColor->brushColor();
    material.transparent = CheckBoxTransparent->isChecked();
    material.description = linesOf(MemoDescription);
    material.applications = linesOf(MemoApplications);
    material.otherReminder = LabelConseil2->text();
    return material;
}

// An empty optional withdraws the sheet; both buttons are enabled exactly while one is held.
void TMainForm::setJobSheet(std::optional<JobSheet> sheet)
{
    m_sheet = std::move(sheet);
    // Asks m_sheet, not the parameter: a moved-from optional still reports a value.
    BitBtnImprimer->setEnabled(m_sheet.has_value());
    BitBtnExporterPdf->setEnabled(m_sheet.has_value());
}

// Stamps a copy with the present time, so m_sheet stays as it was set and each print or export
// carries its own moment.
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
    // The paint callback below holds this copy by reference, so it may run only while this handler
    // does.
    const JobSheet sheet = jobSheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(jobSheetPageSize(QLocale()));
    // The sheet sets its own margins from the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Fiche de coulée - %1").arg(sheet.material));
    // The page size is read from the printer handed to the callback, in millimetres, at each
    // painting. If the painter cannot begin, nothing is drawn.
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
    // Takes the date from the sheet's own stamp, so name and sheet agree even when midnight passes
    // in between.
    const QString suggested =
        QDir::current().filePath(jobSheetFileName(sheet.material, sheet.madeAt.date()));
    const std::optional<QString> chosen = dialogs().saveFileName(
        QStringLiteral("Documents PDF (*.pdf)"), QStringLiteral("pdf"), suggested);
    if (!chosen)
        return;
    // Always a ".pdf": a name typed with another extension can never replace
    // the catalogue or any other file of the workshop.
    QString path = *chosen;
    // "fiche.txt" becomes "fiche.txt.pdf", while "fiche.PDF" stays as typed.
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    // Checked after the suffix is added, because the name written may differ from the one chosen
    // in the dialog. Any answer but Yes writes nothing.
    if (QFileInfo::exists(path) &&
        dialogs().messageDlg(QStringLiteral("Le fichier \"%1\" existe déjà. Voulez-vous le "
                                            "remplacer ?")
                                 .arg(QFileInfo(path).fileName()),
                             MsgKind::Confirmation,
                             MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return;
    writeJobSheetPdf(sheet, path, jobSheetPageSize(QLocale()));
}
