// The material page: selecting, creating, editing, deleting and saving materials.
#include "Main.h"

#include "Controls.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "HandlerGuard.h"
#include "SentenceText.h"
#include "UserFolders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const QString MissingCatalogueText =
    QStringLiteral("Je ne peux pas trouver le fichier \"matiere.ref\" , indique le moi.");
const QString NewMatiereName = QString::fromUtf8(NewMatiereReference);
const QString CatalogueChangedQuestion =
    QStringLiteral("Le fichier des matières a été modifié par un autre poste depuis son "
                   "chargement. L'écraser quand même ?");

QString toQString(const ShortText &text)
{
    return QString::fromStdString(shortTextToUtf8(text));
}

QStringList toQStringList(const std::vector<std::string> &lines)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string &line : lines)
        result.append(QString::fromStdString(line));
    return result;
}

std::vector<std::string> toStdLines(const QStringList &lines)
{
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString &line : lines)
        result.push_back(line.toStdString());
    return result;
}

// QComboBox rewrites its edit text by itself in some list edits (the first
// entry added becomes current, removing or renaming the current entry). The
// text the user sees is decided by the handlers only, so it is put back.
template <typename Edit> void editComboList(QComboBox *combo, Edit edit)
{
    const QString text = combo->currentText();
    edit();
    if (combo->currentText() != text)
        combo->setEditText(text);
}

// Sets the drop-down's text as the program does (no change event), showing the
// beginning of a name too long for the box rather than its end.
void setComboText(QComboBox *combo, const QString &text)
{
    combo->setEditText(text);
    combo->lineEdit()->setCursorPosition(0);
}

QColor colorOf(std::uint32_t couleur)
{
    return QColor(int(redOf(couleur)), int(greenOf(couleur)), int(blueOf(couleur)));
}

std::uint32_t couleurOf(const QColor &color)
{
    return packColour(unsigned(color.red()), unsigned(color.green()), unsigned(color.blue()));
}

// Asks for a new percentage; a text that is no integer ends the handler with
// the conversion error and the bar keeps its value.
void askPercentage(PercentBar *gauge, const QString &prompt)
{
    const QString text = dialogs().inputBox(QStringLiteral("Donnez moi la nouvelle valeur"), prompt,
                                            QString::number(gauge->progress()));
    gauge->setProgress(strToInt(text.toStdString()));
}

// Saves the catalogue. When another program saved the file since this one read
// or wrote it, only Yes overwrites that program's changes; any other answer
// ends the handler with the file and the table as they are.
void saveCatalogueAsked()
{
    try {
        Catalogue.saveCatalogue();
    } catch (const CatalogueChanged &) {
        if (dialogs().messageDlg(CatalogueChangedQuestion, MsgKind::Confirmation,
                                 MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
            throw HandlerAbort();
        Catalogue.saveCatalogue(CatalogueFileName, true);
    }
}

} // namespace

void TMainForm::TabSheetMatiereShow(QObject *)
{
    if (Catalogue.CatalogueCharge)
        return;

    const auto appended = [this](const TMatiere &matiere) {
        editComboList(ComboBoxMatiere,
                      [&] { ComboBoxMatiere->addItem(toQString(matiere.Reference)); });
    };

    editComboList(ComboBoxMatiere, [this] { ComboBoxMatiere->clear(); });
    LoadResult loaded;
    try {
        loaded = Catalogue.loadCatalogue(CatalogueFileName, appended);
        if (!loaded.opened) {
            dialogs().messageDlg(MissingCatalogueText, MsgKind::Error, MsgButton::Ok);
            if (OpenDialog->execute()) {
                editComboList(ComboBoxMatiere, [this] { ComboBoxMatiere->clear(); });
                // The chosen file's folder is now the working folder.
                const QFileInfo chosen(OpenDialog->FileName);
                const QString path = chosen.isAbsolute() ? chosen.filePath() : chosen.fileName();
                loaded = Catalogue.loadCatalogue(fsPath(path), appended);
            }
        }
    } catch (...) {
        // A load that stopped part-way shows none of the materials it read: the
        // page still holds what it showed before, which is not the record now in
        // the current slot. No material is current until one is picked, so
        // "Enregistrer" cannot write those fields over it.
        Catalogue.IndexMatiere = Catalogue.NbMatieres;
        throw;
    }

    // After an empty or failed load slot 0 still holds whatever it last held.
    setComboText(ComboBoxMatiere, toQString(Catalogue.Matieres[0].Reference));
    ComboBoxMatiereChange(ComboBoxMatiere);

    if (loaded.recordsNotRead > 0)
        dialogs().messageDlg(QString::fromUtf8(TooManyMaterialsMessage), MsgKind::Error,
                             MsgButton::Ok);
}

void TMainForm::ComboBoxMatiereChange(QObject *)
{
    const std::optional<int> found =
        Catalogue.findMatiere(ComboBoxMatiere->currentText().toStdString());
    if (!found)
        return; // a name being typed: the page keeps what it shows
    Catalogue.IndexMatiere = static_cast<std::uint8_t>(*found);
    const TMatiere &matiere = Catalogue.Matieres[static_cast<std::size_t>(*found)];

    MemoDescription->setLines(toQStringList(textToMemo(shortTextToUtf8(matiere.Description))));
    MemoApplications->setLines(toQStringList(textToMemo(shortTextToUtf8(matiere.Applications))));
    GaugeA->setProgress(matiere.PartA);
    GaugeB->setProgress(matiere.PartB);
    CheckBoxTransparent->setChecked(matiere.Transparent != 0);
    RadioGroupAouB->setItemIndex(matiere.AEnHaut != 0 ? 0 : 1);
    ShapeColor->setBrushColor(colorOf(matiere.Couleur));
    // Runs EditChange nested: the number filter and the prism's volume. A
    // density that is no number (NaN, infinite) has no text: the field is
    // emptied, so the density question asks and no other material's text stays.
    const QString density = std::isfinite(matiere.Densite)
                                ? QString::fromStdString(realToStr(matiere.Densite))
                                : QString();
    setEditText(EditDensite, density);
}

void TMainForm::setEditMode(bool on)
{
    MemoDescription->setReadOnly(!on);
    MemoApplications->setReadOnly(!on);
    EditDensite->setReadOnly(!on);
    GroupBoxCouleur->setEnabled(on);
    RadioGroupAouB->setEnabled(on);
    LabelA->setEnabled(on);
    LabelB->setEnabled(on);
}

void TMainForm::ButtonAjouterClick(QObject *)
{
    setEditMode(true);
    Catalogue.addMatiere(newMatiere()); // refused when the table is full
    editComboList(ComboBoxMatiere, [this] { ComboBoxMatiere->addItem(NewMatiereName); });
    // A new material is not dropped at closing without the question.
    Catalogue.CatalogueModifie = true;
    setComboText(ComboBoxMatiere, NewMatiereName);
    ComboBoxMatiereChange(ComboBoxMatiere);
}

void TMainForm::ButtonModifierClick(QObject *)
{
    setEditMode(true);
    Catalogue.CatalogueModifie = true;
}

void TMainForm::ButtonEnregistrerClick(QObject *)
{
    TMatiere matiere{};
    setShortText(matiere.Reference, ComboBoxMatiere->currentText().toStdString());
    setShortText(matiere.Description, memoToText(toStdLines(MemoDescription->displayedLines())));
    setShortText(matiere.Applications, memoToText(toStdLines(MemoApplications->displayedLines())));
    matiere.PartA = static_cast<std::int8_t>(GaugeA->progress());
    matiere.PartB = static_cast<std::int8_t>(GaugeB->progress());
    matiere.Transparent = CheckBoxTransparent->isChecked() ? 1 : 0;
    matiere.AEnHaut = RadioGroupAouB->itemIndex() == 0 ? 1 : 0;
    matiere.Couleur = couleurOf(ShapeColor->brushColor());
    matiere.Densite = strToReal(EditDensite->text().toStdString());

    // Refused before the list is touched: nothing changes, nothing is written.
    if (!Catalogue.hasCurrent())
        throw CatalogueError(NoCurrentToStoreMessage);
    // The file holds a name as at most 255 characters of code page 1252 ("?" for
    // any other). The list entry and the drop-down take the name as stored, so
    // that picking it selects this material again and not the one shown before.
    const QString name = toQString(matiere.Reference);
    editComboList(ComboBoxMatiere,
                  [&] { ComboBoxMatiere->setItemText(Catalogue.IndexMatiere, name); });
    if (ComboBoxMatiere->currentText() != name)
        setComboText(ComboBoxMatiere, name);
    Catalogue.storeMatiere(matiere);
    ComboBoxMatiereChange(ComboBoxMatiere);
    // A file error, or a No to overwriting another program's save, ends the
    // handler here: the table holds the record, the flag and the mode stay.
    saveCatalogueAsked();
    Catalogue.CatalogueModifie = false;
    setEditMode(false);
}

void TMainForm::ButtonSupprimerClick(QObject *)
{
    const QString question = QStringLiteral("Souhaitez-vous réellement supprimer le matériaux ") +
                             ComboBoxMatiere->currentText() + QStringLiteral(" ?");
    // Only Yes deletes: No, Escape and the close box keep the material.
    if (dialogs().messageDlg(question, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) !=
        MsgButton::Yes)
        return;

    const DeleteListChange change = Catalogue.deleteMatiere(); // refused with no current material
    editComboList(ComboBoxMatiere, [&] {
        const int last = ComboBoxMatiere->count() - 1;
        if (change.renamedEntry)
            ComboBoxMatiere->setItemText(*change.renamedEntry, ComboBoxMatiere->itemText(last));
        ComboBoxMatiere->removeItem(last);
    });

    // The new current index may lie beyond the count: its slot keeps its old name.
    setComboText(ComboBoxMatiere, toQString(Catalogue.Matieres[Catalogue.IndexMatiere].Reference));
    ComboBoxMatiereChange(ComboBoxMatiere);
}

void TMainForm::LabelAClick(QObject *)
{
    askPercentage(GaugeA, QStringLiteral("Pourcentage de la part A"));
}

void TMainForm::LabelBClick(QObject *)
{
    askPercentage(GaugeB, QStringLiteral("Pourcentage de la part B"));
}

void TMainForm::ShapeColorMouseUp(QObject *, Qt::MouseButton)
{
    if (ColorDialog->execute())
        ShapeColor->setBrushColor(ColorDialog->Color);
}
