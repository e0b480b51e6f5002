// The page flow and the result page.
#include "Main.h"

#include "CastingMarginFields.h"
#include "Controls.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "PageControl.h"
#include "ResultRules.h"

#include <QComboBox>
#include <QFileInfo>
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

// A result label whose number could not be made.
std::string noNumberText(const char *prefix)
{
    return std::string(prefix) + "—";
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

// Writes its texts into the result labels when it goes out of scope, also
// when an error leaves the result half built: the fields that were not reached
// still hold the labels' old texts.
class ResultLabels
{
public:
    static constexpr std::size_t LabelCount = 9;
    static constexpr std::size_t RecapLabelCount = 5;
    static constexpr std::size_t OneLineLabelEnd = 8; // the bowls and the margins line

    explicit ResultLabels(const std::array<QLabel *, LabelCount> &labels) : m_labels(labels)
    {
        for (std::size_t i = 0; i < LabelCount; ++i)
            *fields()[i] = m_labels[i]->text().toStdString();
    }
    ~ResultLabels()
    {
        const auto texts = fields();
        for (std::size_t i = 0; i < m_labels.size(); ++i) {
            m_labels[i]->setText(QString::fromStdString(*texts[i]));
            // The five recap labels size themselves to their text; the one-line
            // labels that follow have a fixed size; the reminder wraps.
            if (i < RecapLabelCount)
                m_labels[i]->adjustSize();
            else if (i < OneLineLabelEnd)
                fitToWidth(m_labels[i]);
        }
    }
    ResultLabels(const ResultLabels &) = delete;
    ResultLabels &operator=(const ResultLabels &) = delete;

    ResultTexts texts;

private:
    // The fields of `texts` in the order of the labels.
    std::array<std::string *, LabelCount> fields()
    {
        return {&texts.RecapVol,     &texts.RecapForme,  &texts.RecapMatiere,
                &texts.RecapDensite, &texts.RecapPoids,  &texts.ResSup,
                &texts.ResInf,       &texts.RecapMarges, &texts.Rappel};
    }

    std::array<QLabel *, LabelCount> m_labels;
};

MarginField fieldOf(const QLineEdit *line)
{
    return static_cast<const MarginValidator *>(line->validator())->field();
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
        m_volumeSource = describeVolumeSource(shape);
        // A known volume that a model file gave, not typed over since.
        m_volumeModelFile = shape == VolumeShape::VolumeConnu && !m_modelVolumeText.isEmpty() &&
                                    EditVolumeConnu->text() == m_modelVolumeText
                                ? QFileInfo(m_modelFile).fileName()
                                : QString();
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
    setJobSheet(std::nullopt);
    // Loads the catalogue if that has not been done yet; a file error ends this
    // handler before any label changes.
    TabSheetMatiereShow(Sender);

    fillResultPage();
}

void TMainForm::fillResultPage()
{
    // No sheet until every label holds this computation's text.
    setJobSheet(std::nullopt);
    ResultLabels labels({LabelRecapVol, LabelRecapForme, LabelRecapMatiere, LabelRecapDensite,
                         LabelRecapPoids, LabelResSup, LabelResInf, LabelRecapMarges,
                         LabelConseil1});
    // The weights and the bowls show a dash (the margins line nothing) until
    // their numbers are made: when the split fails (the percentages add up to
    // 0), or a weight overflows, after the recap has named the material, no
    // number of the material shown before stays beside its name. The error box
    // then tells why; the reminder keeps its text.
    const bool aOnTop = RadioGroupAouB->itemIndex() == 0;
    labels.texts.RecapPoids = noNumberText("Poids à obtenir : ");
    labels.texts.ResSup = noNumberText(aOnTop ? "A : " : "B : ");
    labels.texts.ResInf = noNumberText(aOnTop ? "B : " : "A : ");
    labels.texts.RecapMarges.clear();
    const std::string density = EditDensite->text().toStdString();
    makeResultTexts(VolumeRetenu, FormeRetenue, ComboBoxMatiere->currentText().toStdString(),
                    density, GaugeA->progress(), GaugeB->progress(), aOnTop, castingMargins(),
                    labels.texts);
    // Reached only when the split worked. A page without a volume (the first
    // visit from the material page) or a density shows its numbers, but they
    // are no job to weigh: no sheet is made of them.
    if (isCompleteResult(strToReal(VolumeRetenu), strToReal(density), true))
        setJobSheet(makeJobSheet(labels.texts));
}

CastingMargins TMainForm::castingMargins() const
{
    CastingMargins margins;
    for (const QLineEdit *line : {EditPieces, EditPertes, EditResidu})
        setMarginValue(margins, fieldOf(line),
                       marginFieldValue(fieldOf(line), line->text().toStdString()));
    return margins;
}

// A complete value is kept for the next run; the result page, when it shows,
// follows each change at once.
void TMainForm::EditMargeChange(QObject *Sender)
{
    const auto *line = qobject_cast<QLineEdit *>(Sender);
    const MarginField field = fieldOf(line);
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
    const MarginField field = fieldOf(line);
    const QString shown = QString::fromStdString(
        marginFieldText(field, marginFieldValue(field, line->text().toStdString())));
    if (shown != line->text())
        setEditText(line, shown);
}
