// The page flow and the result page.
#include "Main.h"

#include "CalcError.h"
#include "CastingMarginFields.h"
#include "CastingRecording.h"
#include "Controls.h"
#include "Dialogs.h"
#include "GuidedWeighingWindow.h"
#include "HandlerGuard.h"
#include "JobSheetOutput.h"
#include "PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <string>

namespace {

enum PageIndex
{
    VolumePage = 0,
    MaterialPage = 1,
    ResultPage = 2
};

// The sub-pages of the volume page stand in VolumeShape order.
VolumeShape shapeOfSubPage(int index)
{
    switch (index) {
    case 0:
        return VolumeShape::Prisme;
    case 1:
        return VolumeShape::Cylindre;
    default:
        return VolumeShape::VolumeConnu;
    }
}

bool askYesNo(const char *question, MsgKind kind, MsgButton answerThatGoesOn)
{
    return dialogs().messageDlg(QString::fromUtf8(question), kind,
                                MsgButton::Yes | MsgButton::No) == answerThatGoesOn;
}

constexpr int MinimumPixelSize = 6;

// A number cut off at the edge of its fixed label would read as another number
// (the margins make the grams many times larger): a text too wide for its label
// is drawn in a smaller size until it fits. A text that fits keeps the font the
// label inherits.
void fitToWidth(QLabel *label)
{
    QFont font = label->parentWidget()->font();
    const int available = label->contentsRect().width();
    if (QFontMetrics(font).horizontalAdvance(label->text()) <= available) {
        label->setFont(QFont());
        return;
    }
    while (font.pixelSize() > MinimumPixelSize &&
           QFontMetrics(font).horizontalAdvance(label->text()) > available)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

// The result labels, in the order of ResultTexts' fields.
constexpr std::size_t ResultLabelCount = 9;
constexpr std::size_t RecapLabelCount = 5;
constexpr std::size_t OneLineLabelEnd = 8; // the bowls and the margins line

void showResultTexts(const std::array<QLabel *, ResultLabelCount> &labels, const ResultTexts &texts)
{
    const std::array<const std::string *, ResultLabelCount> fields = {
        &texts.RecapVol,     &texts.RecapForme,  &texts.RecapMatiere,
        &texts.RecapDensite, &texts.RecapPoids,  &texts.ResSup,
        &texts.ResInf,       &texts.RecapMarges, &texts.Rappel};
    for (std::size_t i = 0; i < ResultLabelCount; ++i) {
        labels[i]->setText(QString::fromStdString(*fields[i]));
        // The five recap labels size themselves to their text; the one-line
        // labels that follow have a fixed size; the reminder wraps.
        if (i < RecapLabelCount)
            labels[i]->adjustSize();
        else if (i < OneLineLabelEnd)
            fitToWidth(labels[i]);
    }
}

QStringList linesOf(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

// The checks depend on the page being left, not on the page asked for.
void TMainForm::PageControlChanging(QObject *, bool &AllowChange)
{
    switch (PageControl->activePageIndex()) {
    case VolumePage: {
        const VolumeShape shape = shapeOfSubPage(PageControlVolume->activePageIndex());
        const QLabel *label = shape == VolumeShape::Cylindre ? Volume_Cylindre : Volume_prisme;
        // Kept whatever the answer to the question below.
        RetainedVolume retained =
            retainVolume(shape, label->text().toStdString(), EditVolumeConnu->text().toStdString());
        VolumeRetenu = std::move(retained.VolumeRetenu);
        FormeRetenue = std::move(retained.FormeRetenue);
        m_volumeSource = volumeSourceOf(shape);
        if (isZeroVolume(VolumeRetenu))
            AllowChange = askYesNo(ZeroVolumeQuestion, MsgKind::Error, MsgButton::Yes);
        break;
    }
    case MaterialPage:
        // The question asks whether to correct: only No goes on.
        if (!isPlausibleDensity(EditDensite->text().toStdString()))
            AllowChange = askYesNo(DensityQuestion, MsgKind::Confirmation, MsgButton::No);
        break;
    default:
        break;
    }
}

// The result page is computed afresh at each entry from what the pages show.
void TMainForm::PageControlChange(QObject *Sender)
{
    if (PageControl->activePageIndex() != ResultPage)
        return;
    // No sheet until every label holds this entry's text.
    FicheCoulee->withdraw();
    Consignation->withdraw();
    PeseeGuidee->withdraw();
    // Loads the catalogue if that has not been done yet; a file error ends this
    // handler before any label changes.
    TabSheetMatiereShow(Sender);

    fillResultPage();
}

VolumeSource TMainForm::volumeSourceOf(VolumeShape shape) const
{
    switch (shape) {
    case VolumeShape::Prisme:
        return {VolumeOrigin::Prisme, m_prismSides};
    case VolumeShape::Cylindre:
        return {VolumeOrigin::Cylindre, m_cylinderSides};
    case VolumeShape::VolumeConnu:
        break;
    }
    // A known volume that a model file gave, not typed over since.
    if (!m_modelVolumeText.isEmpty() && EditVolumeConnu->text() == m_modelVolumeText)
        return m_modelSource;
    return {VolumeOrigin::Typed};
}

CastingJob TMainForm::castingJob() const
{
    CastingJob job;
    job.volumeRetenu = VolumeRetenu;
    job.formeRetenue = FormeRetenue;
    // Before the volume page was ever left no volume was given.
    if (!VolumeRetenu.empty())
        job.volumeSource = m_volumeSource;
    job.materialName = ComboBoxMatiere->currentText().toStdString();
    job.densityText = EditDensite->text().toStdString();
    job.percentA = GaugeA->progress();
    job.percentB = GaugeB->progress();
    job.aOnTop = RadioGroupAouB->itemIndex() == 0;
    job.margins = castingMargins();
    return job;
}

void TMainForm::fillResultPage()
{
    // No sheet until every label holds this computation's text.
    FicheCoulee->withdraw();
    Consignation->withdraw();
    PeseeGuidee->withdraw();
    const CastingPlan plan = makeCastingPlan(castingJob());
    // Where a step failed (the percentages add up to 0, a weight overflows), the
    // numbers it did not make show a dash after the recap has named the
    // material, so that no number of the material shown before stays beside its
    // name; the reminder keeps its text and the error box tells why.
    showResultTexts({LabelRecapVol, LabelRecapForme, LabelRecapMatiere, LabelRecapDensite,
                     LabelRecapPoids, LabelResSup, LabelResInf, LabelRecapMarges, LabelConseil1},
                    resultPageTexts(plan, LabelConseil1->text().toStdString()));
    if (plan.failure)
        throw CalcError(plan.failure->message);
    // A page without a volume (the first visit from the material page) or a
    // density shows its numbers, but they are no job to weigh: no sheet is
    // made of them.
    FicheCoulee->offer(plan, jobSheetMaterial());
    Consignation->offer(plan);
    PeseeGuidee->offer(plan);
}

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

CastingMargins TMainForm::castingMargins() const
{
    CastingMargins margins;
    for (const QLineEdit *line : {EditPieces, EditPertes, EditResidu})
        setMarginValue(margins, marginFieldOf(line),
                       marginFieldValue(marginFieldOf(line), line->text().toStdString()));
    return margins;
}

// A complete value is kept for the next run; the result page, when it shows,
// follows each change at once.
void TMainForm::EditMargeChange(QObject *Sender)
{
    const auto *line = qobject_cast<QLineEdit *>(Sender);
    const MarginField field = marginFieldOf(line);
    const std::string text = line->text().toStdString();
    if (checkMarginEntry(field, text).State == EntryState::Accepted)
        saveCastingMargin(field, marginFieldValue(field, text));
    if (PageControl->activePageIndex() == ResultPage)
        fillResultPage();
}

// A field left shows its value in full: "8" becomes "8.00", an empty field its default.
void TMainForm::EditMargeExit(QObject *Sender)
{
    auto *line = qobject_cast<QLineEdit *>(Sender);
    const MarginField field = marginFieldOf(line);
    const QString shown = QString::fromStdString(
        marginFieldText(field, marginFieldValue(field, line->text().toStdString())));
    if (shown != line->text())
        setEditText(line, shown);
}

void TMainForm::BitBtnImprimerClick(QObject *)
{
    FicheCoulee->print();
}

void TMainForm::BitBtnExporterPdfClick(QObject *)
{
    FicheCoulee->exportPdf();
}
