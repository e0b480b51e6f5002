// The page flow and the result page.
#include "Main.h"

#include "Controls.h"
#include "Dialogs.h"
#include "PageControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <array>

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

// Writes its texts into the seven result labels when it goes out of scope, also
// when an error leaves the result half built: the fields that were not reached
// still hold the labels' old texts.
class ResultLabels
{
public:
    static constexpr std::size_t RecapLabelCount = 5;

    explicit ResultLabels(const std::array<QLabel *, 7> &labels) : m_labels(labels)
    {
        texts.RecapVol = read(0);
        texts.RecapForme = read(1);
        texts.RecapMatiere = read(2);
        texts.RecapDensite = read(3);
        texts.RecapPoids = read(4);
        texts.ResSup = read(5);
        texts.ResInf = read(6);
    }
    ~ResultLabels()
    {
        const std::array<const std::string *, 7> fields = {
            &texts.RecapVol,   &texts.RecapForme, &texts.RecapMatiere, &texts.RecapDensite,
            &texts.RecapPoids, &texts.ResSup,     &texts.ResInf};
        for (std::size_t i = 0; i < m_labels.size(); ++i) {
            m_labels[i]->setText(QString::fromStdString(*fields[i]));
            // The five recap labels size themselves to their text; the two
            // bowl labels have a fixed size.
            if (i < RecapLabelCount)
                m_labels[i]->adjustSize();
        }
    }
    ResultLabels(const ResultLabels &) = delete;
    ResultLabels &operator=(const ResultLabels &) = delete;

    ResultTexts texts;

private:
    std::string read(std::size_t i) const { return m_labels[i]->text().toStdString(); }

    std::array<QLabel *, 7> m_labels;
};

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

    ResultLabels labels({LabelRecapVol, LabelRecapForme, LabelRecapMatiere, LabelRecapDensite,
                         LabelRecapPoids, LabelResSup, LabelResInf});
    // When the percentages add up to 0, the split fails after the five recap
    // texts were made: those are shown, the bowl labels keep theirs.
    makeResultTexts(VolumeRetenu, FormeRetenue, ComboBoxMatiere->currentText().toStdString(),
                    EditDensite->text().toStdString(), GaugeA->progress(), GaugeB->progress(),
                    RadioGroupAouB->itemIndex() == 0, labels.texts);
    setJobSheet(makeJobSheet(labels.texts));
}
