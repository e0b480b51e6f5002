// The volume page: prism, cylinder and known volume.
#include "Main.h"

#include "HandlerGuard.h"
#include "VisualBell.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

std::string textOf(const QLineEdit *edit)
{
    return edit->text().toStdString();
}

// The filter counts characters (code points); the edit counts UTF-16 units.
int utf16Offset(const QString &text, int characters)
{
    int offset = 0;
    for (int i = 0; i < characters && offset < text.size(); ++i)
        offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
    return offset;
}

// The entry filter of a number edit. Setting the corrected text runs the edit's
// change handler again, nested; an error it raises ends this run too.
void applyNumberFilter(QLineEdit *edit)
{
    const NumberCheck check = checkNumberEdit(textOf(edit));
    const QString text = QString::fromStdString(check.Text);
    if (text != edit->text())
        setEditText(edit, text);
    if (check.Caret != -1) {
        edit->deselect();
        edit->setCursorPosition(utf16Offset(edit->text(), check.Caret));
    }
    for (int i = 0; i < check.Beeps; ++i)
        ringBell(edit);
    if (check.SelectWhole)
        edit->selectAll();
}

void filterSender(QObject *sender)
{
    if (auto *edit = qobject_cast<QLineEdit *>(sender))
        applyNumberFilter(edit);
}

void stepEditText(QLineEdit *edit, StepDirection direction)
{
    setEditText(edit, QString::fromStdString(stepEdit(textOf(edit), direction)));
}

} // namespace

// Also the change handler of EditDensite: the density is filtered and the prism
// label recomputed, whichever edit changed.
void TMainForm::EditChange(QObject *Sender)
{
    filterSender(Sender);
    // Computed before the caption is set, so that an overflow leaves the label
    // as it was: it then shows the volume of no sides the page holds.
    m_prismSides.clear();
    std::vector<std::string> sides = {textOf(EditLongueur), textOf(EditLargeur),
                                      textOf(EditHauteur)};
    const std::string caption =
        volumeCaption(prismVolume(strToReal(sides[0]), strToReal(sides[1]), strToReal(sides[2])));
    Volume_prisme->setText(QString::fromStdString(caption));
    m_prismSides = std::move(sides);
}

void TMainForm::EditCylindreChange(QObject *Sender)
{
    filterSender(Sender);
    m_cylinderSides.clear();
    std::vector<std::string> sides = {textOf(EditDiametre), textOf(EditHauteurCylindre)};
    const std::string caption =
        volumeCaption(cylinderVolume(strToReal(sides[0]), strToReal(sides[1])));
    Volume_Cylindre->setText(QString::fromStdString(caption));
    m_cylinderSides = std::move(sides);
}

// The known volume is read only when the page is left.
void TMainForm::EditVolumeConnuChange(QObject *Sender)
{
    filterSender(Sender);
}

void TMainForm::UpDownLongueurClick(QObject *, StepDirection Button)
{
    stepEditText(EditLongueur, Button);
}

void TMainForm::UpDownLargeurClick(QObject *, StepDirection Button)
{
    stepEditText(EditLargeur, Button);
}

void TMainForm::UpDownHauteurClick(QObject *, StepDirection Button)
{
    stepEditText(EditHauteur, Button);
}

void TMainForm::UpDownDiametreClick(QObject *, StepDirection Button)
{
    stepEditText(EditDiametre, Button);
}

void TMainForm::UpDownHauteurCyllindreClick(QObject *, StepDirection Button)
{
    stepEditText(EditHauteurCylindre, Button);
}
