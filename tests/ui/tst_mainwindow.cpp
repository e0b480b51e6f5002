// The main window as built: every control with its kind, place, texts, font and
// start state; the tab order of each page; the frame, the start pages, the
// placement; resizing; Enter and Esc; labels that never read rich text.

#include "Controls.h"
#include "FileDialogs.h"
#include "Fonts.h"
#include "MainFixture.h"
#include "PageControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// Brings forward the page, and the sub-page, that hold `widget`.
void showPageOf(QWidget *widget)
{
    // Walks up from the widget itself, so the sub-page is chosen before the page around it. For
    // EditLongueur the walk meets TabSheetPrisme first and selects it in PageControlVolume, then
    // meets TabSheetVolume and selects that in PageControl. A widget on no page changes nothing.
    for (QWidget *child = widget; child; child = child->parentWidget()) {
        auto *sheet = qobject_cast<TabSheet *>(child);
        if (!sheet)
            continue;
        // The page control is searched for instead of being taken as the direct parent, because a
        // tab widget keeps its pages in an inner stack. The break stops at the nearest one: a
        // sub-page is unknown to the outer PageControl, where indexOf() would give -1.
        for (QWidget *owner = sheet->parentWidget(); owner; owner = owner->parentWidget()) {
            if (auto *pages = qobject_cast<PageControl *>(owner)) {
                pages->setActivePageIndex(pages->indexOf(sheet));
                break;
            }
        }
    }
}

// The font a table row expects. An empty face means that no font is checked, which controls()
// accepts for objects that are not widgets.
struct ExpectedFont
{
    // The name as the layout gives it; controls() passes it through layoutFace() before comparing
    // it with the family of the widget.
    QString face;
    int pixelSize = 0;
    bool bold = false;
};

// Equal in value to VolumeFont but kept apart: the rows for the volume sub-pages and their
// contents use VolumeFont, the rows for the main pages and the other two pages' contents use
// PageFont, so either can change without touching the other's rows.
const ExpectedFont PageFont{QStringLiteral("Bookman Old Style"), 16, true};
const ExpectedFont VolumeFont{QStringLiteral("Bookman Old Style"), 16, true};
const ExpectedFont ValueFont{QStringLiteral("Arial"), 16, false};
const ExpectedFont DensityFont{QStringLiteral("Arial"), 16, true};
const ExpectedFont SmallBoldFont{QStringLiteral("MS Sans Serif"), 11, true};
const ExpectedFont SmallFont{QStringLiteral("MS Sans Serif"), 11, false};
// Relies on the member defaults: empty face, size 0, not bold.
const ExpectedFont NoText{}; // no font of interest (dialogs)

// How a control's size is checked.
enum Sizing
{
    // Position and size are compared as one rectangle, in the coordinates of the parent widget.
    Fixed,    // exactly the given rectangle
    // The real width depends on the font at hand, so only lower bounds can hold. A 0 x 0 size in a
    // row leaves the text itself as the one effective bound.
    FitsText, // at the given place, at least the given size, and its text fits
    // controls() makes no geometry check for these rows, so their rectangle is left null.
    Free,     // placed by its container (pages, page controls)
};

// The name of the nearest named ancestor, skipping Qt's own inner widgets.
QString ownerName(const QObject *object)
{
    // Starts at the parent, so an object never counts as its own owner. For a tab sheet the walk
    // passes over the inner stack, whose name begins with "qt_", and ends at the page control.
    for (QObject *p = object->parent(); p; p = p->parent()) {
        const QString name = p->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    // Reached when no ancestor has a usable name; an empty name then fails the comparison with the
    // table's parent column.
    return {};
}

// Gives one comparable string for controls of unlike kinds, so that the table needs a single text
// column. Kinds with no text of their own, such as spinners, bars and shapes, fall through to the
// empty string at the end.
QString textOf(QObject *object)
{
    if (auto *label = qobject_cast<QLabel *>(object))
        return label->text();
    if (auto *line = qobject_cast<QLineEdit *>(object))
        return line->text();
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->currentText();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *box = qobject_cast<QGroupBox *>(object))
        return box->title();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(object))
        return memo->toPlainText();
    // The caption of a page belongs to the tab widget, not to the page. The first parent is the
    // inner stack and the second the tab widget, so the sheet must already have been added to one.
    if (auto *page = qobject_cast<TabSheet *>(object)) {
        auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
        return tabs ? tabs->tabText(tabs->indexOf(page)) : QString();
    }
    // The file dialog has no caption to compare, so its filter takes the place of the text: the
    // OpenDialog row expects the "*.ref" filter there.
    if (auto *open = qobject_cast<OpenDialog *>(object))
        return open->Filter;
    return {};
}

// -1: the control has no read-only state.
int readOnlyOf(QObject *object)
{
    // The bool turns into 0 or 1, which leaves -1 free for controls without the property:
    // EditLongueur gives 0, MemoDescription 1, a button -1.
    if (auto *line = qobject_cast<QLineEdit *>(object))
        return line->isReadOnly();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(object))
        return memo->isReadOnly();
    return -1;
}

// A name for the tab order lists; the radio items have none of their own.
QString focusName(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    // The item's owner and text make the name, as in "RadioGroupAouB/A". Qt leaves the Tab stop of
    // an exclusive group on its chosen item, so the list for the material page holds item A
    // without item B.
    if (auto *radio = qobject_cast<const QRadioButton *>(widget))
        return ownerName(radio) + QLatin1Char('/') + radio->text();
    // A last resort that makes an unnamed Tab stop visible in the compared list instead of adding
    // an empty entry.
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

// Needed before these types can serve as test columns: addColumn() and QFETCH carry their values
// through the meta-type system. The macro has to stand outside the namespace, at global scope.
Q_DECLARE_METATYPE(ExpectedFont)
Q_DECLARE_METATYPE(Sizing)

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Built by init() and dropped by cleanup(), which Qt Test calls around each data row, so a
    // fixture object is never shared between two rows.
    std::unique_ptr<MainFixture> m_fixture;

    // A catalogue, then the window shown as the program shows it.
    TMainForm *startWindow()
    {
        // One material is enough for the tests here. It is written before start(), so the
        // catalogue exists by the time the window is started.
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        // controls() ignores this return value and goes on with MainForm, so start() has to leave
        // that global pointing at the started window.
        return m_fixture->start();
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Qt Test finds the rows for a test by name: the slot called like the test with "_data" added
    // runs first and fills the table. Renaming one of the pair without the other leaves the test
    // without its rows.
    void controls_data();
    void controls();
    void pictures_data();
    void pictures();
    void selfSizingLabelsMeasuredWhenShown_data();
    void selfSizingLabelsMeasuredWhenShown();
    void startValues();
    void tabOrder_data();
    void tabOrder();
    void window();
    void pageAreas_data();
    void pageAreas();
    void resizing_data();
    void resizing();
    void enterAndEscape_data();
    void enterAndEscape();
    void labelsArePlainText();
    void titleWholeOverThePicture();
};

// Every control and dialog of the window, as the window builds it (created,
// not shown: no handler has touched it yet).
void TestMainWindow::controls_data()
{
    // The columns are filled by position and fetched by name and type, so their order must agree
    // with the chain of << in the row helper, and their names and types with the QFETCH lines in
    // controls().
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<Sizing>("sizing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<ExpectedFont>("font");
    // Whether the control can be used inside the window, disabled containers included, not merely
    // its own flag.
    QTest::addColumn<bool>("enabled");
    // 1 or 0 for text fields and memos, -1 for a control without a read-only state, as
    // readOnlyOf() returns it.
    QTest::addColumn<int>("readOnly");

    // The defaults describe the commonest control: enabled, without a read-only state, without a
    // hint. A row that needs a hint must therefore spell out the two values before it, usually
    // true and -1.
    auto row = [](const char *name, const char *kind, const char *parent, QRect geometry,
                  Sizing sizing, const QString &text, const ExpectedFont &font, bool enabled = true,
                  int readOnly = -1, const QString &hint = {}) {
        // The name serves twice, as the row's label and as the object name to look up. The hint is
        // the last argument but is streamed before the font, because the columns stand in that
        // order.
        QTest::newRow(name) << QString::fromLatin1(name) << QByteArray(kind)
                            << QString::fromLatin1(parent) << geometry << sizing << text << hint
                            << font << enabled << readOnly;
    };
    // A null rectangle for the Free rows; controls() never compares it.
    const QRect none;
    const QString empty;

    row("PageControl", "PageControl", "MainForm", none, Free, empty, PageFont);
    row("TabSheetVolume", "TabSheet", "PageControl", none, Free, "1. Calcul du Volume", PageFont);
    row("TabSheetMatiere", "TabSheet", "PageControl", none, Free, "2. Sélection de la Matiere",
        PageFont);
    row("TabSheetResultat", "TabSheet", "PageControl", none, Free, "3. Résultat", PageFont);

    // Page "1. Calcul du Volume"
    row("PageControlVolume", "PageControl", "TabSheetVolume", none, Free, empty, VolumeFont);
    // The sub-pages belong to PageControlVolume, although that control itself sits on a sheet of
    // PageControl. The parent column names the nearest owner only.
    row("TabSheetPrisme", "TabSheet", "PageControlVolume", none, Free, "Prisme", VolumeFont);
    row("TabSheetCylindre", "TabSheet", "PageControlVolume", none, Free, "Cylindre", VolumeFont);
    row("TabSheetVolumeconn", "TabSheet", "PageControlVolume", none, Free, "Volume connu",
        VolumeFont);

    row("ImagePrisme", "QLabel", "TabSheetPrisme", none, Free, empty, VolumeFont);
    // The position is exact, while 113 x 18 is the least the label may measure once shown.
    row("Affichage_Volume_Prisme", "QLabel", "TabSheetPrisme", {608, 384, 113, 18}, FitsText,
        "Volume calculé :", ValueFont);
    row("Volume_prisme", "QLabel", "TabSheetPrisme", {544, 416, 233, 33}, Fixed, "0 mm^3",
        ValueFont);
    // The closing values say enabled and writable (0), then the hint. Fields without a hint stop
    // after the 0.
    row("EditLongueur", "QLineEdit", "TabSheetPrisme", {184, 128, 121, 27}, Fixed, "0", VolumeFont,
        true, 0, "Donner longueur du prisme");
    // Each spinner on these sub-pages touches the right edge of its field: EditLongueur starts at
    // 184 and is 121 wide, and 184 + 121 = 305. Moving or widening a field means moving its
    // spinner too.
    row("UpDownLongueur", "SpinButton", "TabSheetPrisme", {305, 128, 17, 21}, Fixed, empty,
        VolumeFont);
    row("UpDownHauteur", "SpinButton", "TabSheetPrisme", {753, 240, 17, 21}, Fixed, empty,
        VolumeFont);
    row("UpDownLargeur", "SpinButton", "TabSheetPrisme", {257, 400, 17, 21}, Fixed, empty,
        VolumeFont);
    row("EditLargeur", "QLineEdit", "TabSheetPrisme", {136, 400, 121, 27}, Fixed, "0", VolumeFont,
        true, 0);
    row("EditHauteur", "QLineEdit", "TabSheetPrisme", {632, 240, 121, 27}, Fixed, "0", VolumeFont,
        true, 0);

    row("ImageCylindre", "QLabel", "TabSheetCylindre", none, Free, empty, VolumeFont);
    // Object names are matched letter for letter, so the three f's here, like the double l in
    // UpDownHauteurCyllindre, must agree with the name set in the window.
    row("Afffichage_Volume_Cylindre", "QLabel", "TabSheetCylindre", {608, 384, 113, 18}, FitsText,
        "Volume calculé :", ValueFont);
    row("Volume_Cylindre", "QLabel", "TabSheetCylindre", {543, 416, 233, 33}, Fixed, "0 mm^3",
        ValueFont);
    row("EditDiametre", "QLineEdit", "TabSheetCylindre", {72, 104, 121, 27}, Fixed, "0", VolumeFont,
        true, 0, "Indiquer la valeur au Diamètre");
    row("EditHauteurCylindre", "QLineEdit", "TabSheetCylindre", {536, 304, 121, 27}, Fixed, "0",
        VolumeFont, true, 0);
    row("UpDownDiametre", "SpinButton", "TabSheetCylindre", {193, 104, 17, 21}, Fixed, empty,
        VolumeFont);
    row("UpDownHauteurCyllindre", "SpinButton", "TabSheetCylindre", {657, 304, 17, 21}, Fixed,
        empty, VolumeFont);

    // Unlike the two drawings, this picture has a fixed rectangle: it does not follow its
    // sub-page, and resizing() counts it among the controls that keep their place.
    row("Image3", "QLabel", "TabSheetVolumeconn", {8, 31, 752, 404}, Fixed, empty, VolumeFont);
    row("Labelmm3VolumeConnu", "QLabel", "TabSheetVolumeconn", {680, 368, 42, 18}, FitsText, "mm^3",
        ValueFont);
    row("EditVolumeConnu", "QLineEdit", "TabSheetVolumeconn", {552, 364, 121, 27}, Fixed, "0",
        VolumeFont, true, 0);

    // Page "2. Sélection de la Matiere"
    row("ComboBoxMatiere", "QComboBox", "TabSheetMatiere", {32, 24, 145, 27}, Fixed, "Référence",
        PageFont);
    row("GroupBoxDescrProd", "QGroupBox", "TabSheetMatiere", {376, 16, 401, 497}, Fixed,
        "Description", PageFont);
    row("ButtonAjouter", "QPushButton", "TabSheetMatiere", {192, 24, 113, 25}, Fixed, "Nouveau",
        PageFont);
    // The true and -1 only lead up to the hint; they are the values the helper would use anyway.
    row("ButtonModifier", "QPushButton", "TabSheetMatiere", {192, 56, 113, 25}, Fixed, "Modifier",
        PageFont, true, -1, "Dévérouille les champs de données et autorise une saisie");
    row("ButtonEnregistrer", "QPushButton", "TabSheetMatiere", {192, 88, 113, 25}, Fixed,
        "Enregistrer", PageFont, true, -1,
        "Enregistre le fichier matière et vérouille les champs de données.");
    row("ButtonSupprimer", "QPushButton", "TabSheetMatiere", {192, 120, 113, 25}, Fixed,
        "Supprimer", PageFont);

    row("LabelDescr", "QLabel", "GroupBoxDescrProd", {16, 24, 175, 13}, FitsText,
        "Description & Caractéristiques:", SmallBoldFont);
    // At the start the material's data is locked in two ways. Memos and the density field stay
    // enabled but are read-only (the final 1), while the colour group, the radio group and the
    // part labels are disabled.
    row("MemoDescription", "Memo", "GroupBoxDescrProd", {16, 40, 257, 161}, Fixed, empty, PageFont,
        true, 1);
    row("GroupBoxCouleur", "QGroupBox", "GroupBoxDescrProd", {280, 32, 113, 169}, Fixed, "Couleur",
        SmallBoldFont, false);
    row("LabelApp", "QLabel", "GroupBoxDescrProd", {16, 208, 78, 13}, FitsText,
        "Applications :", SmallBoldFont);
    row("MemoApplications", "Memo", "GroupBoxDescrProd", {16, 224, 377, 89}, Fixed, empty, PageFont,
        true, 1);
    row("RadioGroupAouB", "RadioGroup", "GroupBoxDescrProd", {16, 320, 377, 49}, Fixed,
        "Produit à mettre dans le bol superieur", PageFont, false);
    row("LabelDensite", "QLabel", "GroupBoxDescrProd", {8, 384, 72, 19}, FitsText,
        "Densité : ", DensityFont);
    row("EditDensite", "QLineEdit", "GroupBoxDescrProd", {88, 376, 305, 27}, Fixed, empty, PageFont,
        true, 1);
    row("LabelRapport", "QLabel", "GroupBoxDescrProd", {16, 416, 151, 13}, FitsText,
        "Rapport  mélange (poids) :", SmallBoldFont);
    // Disabled at the start like LabelB, which also keeps it out of reach of Tab until it is
    // enabled; startValues() checks both sides of this.
    row("LabelA", "ClickLabel", "GroupBoxDescrProd", {8, 440, 27, 19}, FitsText, "A : ", PageFont,
        false);
    row("GaugeA", "PercentBar", "GroupBoxDescrProd", {40, 440, 353, 20}, Fixed, empty, PageFont,
        true, -1, "Pour modifier ma valeur, cliquez sur le \"A :\"");
    row("LabelB", "ClickLabel", "GroupBoxDescrProd", {8, 464, 27, 19}, FitsText, "B : ", PageFont,
        false);
    row("GaugeB", "PercentBar", "GroupBoxDescrProd", {40, 464, 353, 20}, Fixed, empty, PageFont,
        true, -1, "Pour modifier ma valeur, cliquez sur le \"B :\"");
    // Inside the disabled colour group: enabled themselves, but taking no input.
    row("CheckBoxTransparent", "QCheckBox", "GroupBoxCouleur", {8, 24, 97, 17}, Fixed,
        "Transparent", SmallFont, false);
    // The false comes from the surrounding GroupBoxCouleur: controls() asks whether the shape is
    // enabled up to the window, and a disabled container on the way is enough to say no.
    row("ShapeColor", "ColorShape", "GroupBoxCouleur", {8, 48, 97, 113}, Fixed, empty,
        SmallBoldFont, false);

    // Page "3. Résultat"
    row("Image2", "QLabel", "TabSheetResultat", {8, 272, 249, 169}, Fixed, empty, PageFont);
    row("GroupBoxRecapitulatif", "QGroupBox", "TabSheetResultat", {8, 8, 377, 249}, Fixed,
        "Récapitulatif", PageFont);
    row("GroupBoxCalculs", "QGroupBox", "TabSheetResultat", {400, 8, 369, 193}, Fixed,
        "Calculs des parts A et B", PageFont);
    row("GroupBoxConseil", "QGroupBox", "TabSheetResultat", {400, 208, 369, 281}, Fixed, "Rappels",
        PageFont);
    // text() returns the mnemonic's ampersand along with the caption, so the expected string has
    // to contain it.
    row("BitBtn1", "QPushButton", "TabSheetResultat", {432, 496, 115, 25}, Fixed, "&À Propos",
        PageFont);
    row("BitBtn2", "QPushButton", "TabSheetResultat", {672, 496, 97, 25}, Fixed, "&Quitter",
        PageFont);
    // The job sheet's two buttons wait for a result to print.
    row("BitBtnImprimer", "QPushButton", "TabSheetResultat", {553, 496, 84, 25}, Fixed,
        "&Imprimer…", SmallBoldFont, false, -1, "Aperçu et impression de la fiche de coulée");
    row("BitBtnExporterPdf", "QPushButton", "TabSheetResultat", {642, 496, 25, 25}, Fixed, empty,
        PageFont, false, -1, "Exporter en PDF…");
    // The casting journal's window, right of the logo, open at any time.
    row("BitBtnJournal", "QPushButton", "TabSheetResultat", {268, 368, 120, 25}, Fixed, "&Journal…",
        PageFont, true, -1, "Journal des coulées");
    // « Consigner » waits for a complete result, above « Journal… ».
    row("BitBtnConsigner", "QPushButton", "TabSheetResultat", {268, 336, 120, 25}, Fixed,
        "&Consigner…", PageFont, false, -1, "Consigner la coulée au journal (grammes prévus)");
    // The guided weighing, above it; waits for a complete result.
    row("BitBtnPeser", "QPushButton", "TabSheetResultat", {268, 304, 120, 25}, Fixed, "&Peser…",
        PageFont, false, -1, "Pesée guidée");
    // The five summary labels stand 44 pixels apart, at 40, 84, 128, 172 and 216. Their size is
    // given as 0 x 0, so besides the position it is the size hint alone that decides whether they
    // fit.
    row("LabelRecapVol", "QLabel", "GroupBoxRecapitulatif", {24, 40, 0, 0}, FitsText,
        "Volume : ", PageFont);
    row("LabelRecapForme", "QLabel", "GroupBoxRecapitulatif", {24, 84, 0, 0}, FitsText,
        "Forme : ", PageFont);
    row("LabelRecapMatiere", "QLabel", "GroupBoxRecapitulatif", {24, 128, 0, 0}, FitsText,
        "Matière : ", PageFont);
    row("LabelRecapDensite", "QLabel", "GroupBoxRecapitulatif", {24, 172, 0, 0}, FitsText,
        "Densité : ", PageFont);
    row("LabelRecapPoids", "QLabel", "GroupBoxRecapitulatif", {24, 216, 0, 0}, FitsText,
        "Poids à obtenir :", PageFont);
    row("Image1", "QLabel", "GroupBoxCalculs", {128, 16, 234, 169}, Fixed, empty, PageFont);
    // As built, the two result labels still hold their own names as text. The row describes the
    // window before any handler has filled them.
    row("LabelResSup", "QLabel", "GroupBoxCalculs", {8, 56, 108, 19}, Fixed, "LabelResSup",
        PageFont);
    row("LabelResInf", "QLabel", "GroupBoxCalculs", {16, 136, 101, 19}, Fixed, "LabelResInf",
        PageFont);
    // The rectangle is fixed although the text is long: the label wraps its words inside 349 x 97
    // instead of growing, and startValues() checks that wrapping is on.
    row("LabelConseil1", "QLabel", "GroupBoxConseil", {12, 32, 349, 97}, Fixed,
        "- Ne pas oublier de rajouter la masse du résidu dans la masse à mettre dans le bac "
        "Supérieur.",
        PageFont);
    row("LabelConseil2", "QLabel", "GroupBoxConseil", {12, 136, 349, 137}, Fixed,
        "- Mettre impérativement le produit le plus liquide dans le bac verseur du haut.",
        PageFont);
    // The casting margins, below the logo; the fields start at their defaults.
    row("GroupBoxMarges", "QGroupBox", "TabSheetResultat", {8, 448, 377, 80}, Fixed,
        "Marges de coulée", SmallBoldFont);
    row("LabelPieces", "QLabel", "GroupBoxMarges", {8, 20, 44, 13}, FitsText,
        "Pièces :", SmallFont);
    // The small fields of this box are writable from the start and use SmallFont, unlike the box's
    // title and the summary line at its foot.
    row("EditPieces", "QLineEdit", "GroupBoxMarges", {56, 16, 41, 21}, Fixed, "1", SmallFont, true,
        0);
    row("LabelPertes", "QLabel", "GroupBoxMarges", {112, 20, 44, 13}, FitsText,
        "Pertes :", SmallFont);
    row("EditPertes", "QLineEdit", "GroupBoxMarges", {160, 16, 57, 21}, Fixed, "0.00", SmallFont,
        true, 0);
    row("LabelPertesUnite", "QLabel", "GroupBoxMarges", {221, 20, 12, 13}, FitsText, "%",
        SmallFont);
    row("LabelResidu", "QLabel", "GroupBoxMarges", {8, 44, 116, 13}, FitsText,
        "Résidu bol supérieur :", SmallFont);
    row("EditResidu", "QLineEdit", "GroupBoxMarges", {128, 40, 73, 21}, Fixed, "0.00", SmallFont,
        true, 0);
    row("LabelResiduUnite", "QLabel", "GroupBoxMarges", {205, 44, 12, 13}, FitsText, "g",
        SmallFont);
    // Empty as built, so its size cannot come from its text; the rectangle is fixed for that
    // reason.
    row("LabelRecapMarges", "QLabel", "GroupBoxMarges", {8, 63, 361, 14}, Fixed, empty,
        SmallBoldFont);

    // Dialogs owned by the window
    row("OpenDialog", "OpenDialog", "MainForm", none, Free,
        "Fichiers de références de matière (*.ref)", NoText);
    // Has neither text nor filter for textOf(), hence the empty string. With NoText as its font,
    // the row ends at the check for objects that are not widgets.
    row("ColorDialog", "ColorDialog", "MainForm", none, Free, empty, NoText);
}

// Checks one row in two stages: first what holds for any object (name, class, owner, text,
// read-only state), then what only a widget has (hint, enabling, place, font).
void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(Sizing, sizing);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(ExpectedFont, font);
    QFETCH(bool, enabled);
    QFETCH(int, readOnly);

    // A label that sizes itself to its text is measured when first shown: the
    // window is started and the label's page brought forward.
    if (sizing == FitsText)
        startWindow();
    else
        MainForm = new TMainForm;
    // Looks through the whole tree below the window, so the row's parent is not needed to find the
    // object and can be checked on its own afterwards.
    QObject *object = MainForm->findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    // inherits() accepts derived classes as well, so a row saying "QLabel" also passes for a
    // special label built on it. On failure the actual class is printed.
    QVERIFY2(object->inherits(kind.constData()), object->metaObject()->className());
    // The name must be unique in the window. With a duplicate, findChild() would return one of the
    // two and the rest of the row might describe the other.
    QCOMPARE(MainForm->findChildren<QObject *>(name).size(), 1);
    QCOMPARE(ownerName(object), parent);
    QCOMPARE(textOf(object), text);
    QCOMPARE(readOnlyOf(object), readOnly);

    auto *widget = qobject_cast<QWidget *>(object);
    // The dialogs may not be widgets; the rest of the test would have nothing to look at. The
    // empty face makes sure that the row really was meant for such an object.
    if (!widget) {
        QVERIFY(font.face.isEmpty());
        return;
    }
    QCOMPARE(widget->toolTip(), hint);
    // isEnabledTo() follows the parents up to the window but leaves out the window's own state.
    // CheckBoxTransparent thus gives false because GroupBoxCouleur above it is disabled.
    QCOMPARE(widget->isEnabledTo(MainForm), enabled);

    if (sizing == Fixed) {
        QCOMPARE(widget->geometry(), geometry);
    } else if (sizing == FitsText) {
        // The page must come forward before anything is measured: until it is shown, such a label
        // still has its layout size, which selfSizingLabelsMeasuredWhenShown() verifies.
        showPageOf(widget);
        QTRY_VERIFY(widget->isVisible());
        QCOMPARE(widget->pos(), geometry.topLeft());
        QVERIFY(widget->width() >= geometry.width() && widget->height() >= geometry.height());
        // The second bound: with a wider font the layout's minimum would pass while the text was
        // cut off. The size hint is what the label needs for its text in the current font.
        const QSize needed = widget->sizeHint();
        QVERIFY2(widget->width() >= needed.width() && widget->height() >= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 for a text of %3x%4")
                                .arg(widget->width())
                                .arg(widget->height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }

    // Both sides must speak of the same family, so the face from the table goes through
    // layoutFace() instead of being compared as written.
    QCOMPARE(widget->font().family(), layoutFace(font.face));
    QCOMPARE(widget->font().pixelSize(), font.pixelSize);
    QCOMPARE(widget->font().bold(), font.bold);
}

// The pictures: resource, stretched or at their own size. Each is decoded when
// its page is first shown: not while the window shows another page.
void TestMainWindow::pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage"); // -1: the page has none
    // Whether the label scales its pixmap when drawing. This does not touch the pixmap itself,
    // which pictures() expects at the file's size in every row.
    QTest::addColumn<bool>("stretched");
    QTest::addColumn<bool>("atFileSize"); // the label is the file's size

    // The two drawings fill their sub-page whatever its size, so they are stretched and no claim
    // is made that the label is as large as the file.
    QTest::newRow("prism") << "ImagePrisme"
                           << ":/pictures/prisme.jpg" << 0 << 0 << true << false;
    QTest::newRow("cylinder") << "ImageCylindre"
                              << ":/pictures/cylindre.jpg" << 0 << 1 << true << false;
    QTest::newRow("known volume") << "Image3"
                                  << ":/pictures/volume_connu.jpg" << 0 << 2 << false << true;
    // Stretched, yet the label is as large as the file, so the scaling has nothing to change.
    // Together with the rectangle in controls_data() this fixes the picture at 249 x 169.
    QTest::newRow("logo") << "Image2"
                          << ":/pictures/logo.png" << 2 << -1 << true << true;
    QTest::newRow("cups") << "Image1"
                          << ":/pictures/bols.jpg" << 2 << -1 << false << true;
}

void TestMainWindow::pictures()
{
    QFETCH(QString, name);
    QFETCH(QString, resource);
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(bool, stretched);
    QFETCH(bool, atFileSize);

    TMainForm *w = startWindow();
    auto *image = w->findChild<QLabel *>(name);
    QVERIFY(image);
    QCOMPARE(image->hasScaledContents(), stretched);
    // The window starts on the material page: no other page's picture is decoded.
    QCOMPARE(w->PageControl->activePageIndex(), 1);
    // Checked before the page is changed: a pixmap already present here would mean that the file
    // had been decoded for a page nobody had opened.
    QVERIFY(!image->isVisible());
    QVERIFY(image->pixmap().isNull());

    // The window starts on the known-volume sub-page, so for the prism and the cylinder this first
    // brings that one forward, and the next call then moves to the wanted sub-page.
    w->PageControl->setActivePageIndex(page);
    if (subPage >= 0)
        w->PageControlVolume->setActivePageIndex(subPage);
    QTRY_VERIFY(image->isVisible());

    const QImage expected(resource);
    QVERIFY2(!expected.isNull(), qPrintable(resource));
    // Taken from the label, not from the screen, so it can be compared with the file even where
    // the drawing is stretched.
    const QPixmap shown = image->pixmap();
    QCOMPARE(shown.size(), expected.size());
    // Both sides are brought to one format first, because images in different formats never
    // compare equal, even with the same colours.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
    if (atFileSize) {
        // Drawn as stored, pixel for pixel: no scaling on the way to the screen.
        QCOMPARE(image->size(), expected.size());
        // grab() renders the label as it would be painted, so this also covers the drawing step,
        // which the comparison of the pixmap above leaves out.
        QCOMPARE(image->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }
}

// A label on a page hidden at start keeps its layout size until the page is
// shown, then grows to its text.
void TestMainWindow::selfSizingLabelsMeasuredWhenShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("layoutSize");
    // The same sizes as in controls_data(), where they are minimum sizes; here they must be exact
    // as long as the page is hidden.
    QTest::newRow("volume page") << "Affichage_Volume_Prisme" << QSize(113, 18);
    QTest::newRow("result page") << "LabelPieces" << QSize(44, 13);
}

void TestMainWindow::selfSizingLabelsMeasuredWhenShown()
{
    QFETCH(QString, name);
    QFETCH(QSize, layoutSize);
    TMainForm *w = startWindow();
    auto *label = w->findChild<QLabel *>(name);
    QVERIFY(label);
    // Makes sure that the row starts from the hidden state. With the label's page already open,
    // the size below would be the measured one.
    QVERIFY(!label->isVisible());
    QCOMPARE(label->size(), layoutSize);

    showPageOf(label);
    QTRY_VERIFY(label->isVisible());
    // The hint is read after the label has become visible and is compared as a lower bound, so a
    // label that stays larger than its text passes.
    const QSize needed = label->sizeHint();
    QVERIFY(label->width() >= needed.width() && label->height() >= needed.height());
}

// Start values that the controls table does not cover.
void TestMainWindow::startValues()
{
    // Built but not started, and no catalogue written: the values are those of construction, which
    // is why the material list below is still empty.
    MainForm = new TMainForm;
    TMainForm *w = MainForm;

    // Item 0 is A, so part A is the one chosen at the start.
    QCOMPARE(w->RadioGroupAouB->itemIndex(), 0);
    QCOMPARE(w->RadioGroupAouB->item(0)->text(), QStringLiteral("A"));
    QCOMPARE(w->RadioGroupAouB->item(1)->text(), QStringLiteral("B"));
    QVERIFY(!w->CheckBoxTransparent->isChecked());
    QCOMPARE(w->ShapeColor->brushColor(), QColor(Qt::white));
    for (PercentBar *gauge : {w->GaugeA, w->GaugeB}) {
        QCOMPARE(gauge->progress(), 0);
        QCOMPARE(gauge->foreColor(), QColor(Qt::blue));
    }
    QCOMPARE(w->LabelConseil1->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(w->LabelConseil1->wordWrap());
    QVERIFY(w->LabelConseil2->wordWrap());
    // Alignment is a set of flags holding a horizontal and a vertical part, so the wanted bit is
    // tested instead of the whole value.
    QVERIFY(w->LabelResSup->alignment() & Qt::AlignRight);
    QVERIFY(w->LabelResInf->alignment() & Qt::AlignRight);
    QVERIFY(w->Volume_prisme->alignment() & Qt::AlignHCenter);
    QVERIFY(w->Volume_Cylindre->alignment() & Qt::AlignHCenter);
    // This label lies over Image3, whose rectangle contains it, and paints its own background
    // there. The caption on the prism page leaves the drawing visible behind its letters.
    QVERIFY(w->Labelmm3VolumeConnu->autoFillBackground());
    QVERIFY(!w->Affichage_Volume_Prisme->autoFillBackground());

    // The drop-down: editable, unsorted list, no completion, no insertion.
    QVERIFY(w->ComboBoxMatiere->isEditable());
    // The list is empty although the box shows "Référence": that word is only the text of its edit
    // field.
    QCOMPARE(w->ComboBoxMatiere->count(), 0);
    // An editable combo box completes what is typed and adds it to the list on Enter unless told
    // otherwise, so both defaults have to be switched off.
    QCOMPARE(w->ComboBoxMatiere->completer(), nullptr);
    QCOMPARE(w->ComboBoxMatiere->insertPolicy(), QComboBox::NoInsert);

    for (Memo *memo : {w->MemoDescription, w->MemoApplications})
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // No default button: Enter presses nothing.
    for (QPushButton *button : w->findChildren<QPushButton *>()) {
        // Both flags count: in a dialog, an autoDefault button becomes the default as soon as it
        // has the focus, and Enter would then press it.
        QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
    }
    QVERIFY(!w->BitBtn1->icon().isNull());
    QVERIFY(!w->BitBtn2->icon().isNull());

    QCOMPARE(w->OpenDialog->DefaultExt, QStringLiteral("ref"));
    QCOMPARE(w->ColorDialog->Color, QColor(Qt::black));

    // Spinners, labels, pictures, bars and shapes are not Tab stops, but for
    // the part labels and the colour shape: Tab (never a click) reaches them in
    // edit mode only, and at start they are disabled.
    const QList<QWidget *> keyboardInEditMode = {w->LabelA, w->LabelB, w->ShapeColor};
    // The class names select which widgets are judged; text fields and buttons are passed over, as
    // their Tab stops are covered by tabOrder().
    for (QWidget *widget : w->findChildren<QWidget *>()) {
        if (!widget->inherits("QLabel") && !widget->inherits("SpinButton") &&
            !widget->inherits("PercentBar") && !widget->inherits("ColorShape"))
            continue;
        if (keyboardInEditMode.contains(widget)) {
            // Compared as a whole value, so a policy that also accepts clicks would fail. Being
            // disabled is what keeps Tab away at the start.
            QCOMPARE(widget->focusPolicy(), Qt::TabFocus);
            QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
        } else {
            // Tested as a bit, so any policy that includes Tab, such as StrongFocus, is refused,
            // while taking the focus by a click alone is allowed.
            QVERIFY2(!(widget->focusPolicy() & Qt::TabFocus), qPrintable(widget->objectName()));
        }
    }
    for (SpinButton *spin : w->findChildren<SpinButton *>())
        QCOMPARE(spin->position(), 0);
}

void TestMainWindow::tabOrder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("order");

    // The length is followed by the height and then the width, not by the field lower left. The
    // first name in each list is also where the walk in tabOrder() begins.
    QTest::newRow("Prisme") << "TabSheetPrisme"
                            << QStringList{"EditLongueur", "EditHauteur", "EditLargeur"};
    QTest::newRow("Cylindre") << "TabSheetCylindre"
                              << QStringList{"EditDiametre", "EditHauteurCylindre"};
    QTest::newRow("Volume connu") << "TabSheetVolumeconn"
                                  << QStringList{"EditVolumeConnu", "ButtonModele3D",
                                                 "ComboBoxUniteModele", "ButtonMouleSilicone"};
    // ShapeColor, LabelA and LabelB take the focus in edit mode only.
    QTest::newRow("Matiere") << "TabSheetMatiere"
                             << QStringList{
                                    "ComboBoxMatiere",     "MemoDescription", "MemoApplications",
                                    "CheckBoxTransparent", "ShapeColor",      "EditDensite",
                                    "RadioGroupAouB/A",    "LabelA",          "LabelB",
                                    "ButtonAjouter",       "ButtonModifier",  "ButtonEnregistrer",
                                    "ButtonSupprimer"};
    // Not the order on the screen: "Journal…" comes before "Peser…" and "Consigner…" although it
    // lies below them. Buttons that are disabled at the start are listed too, because only the
    // focus policy is looked at.
    QTest::newRow("Resultat") << "TabSheetResultat"
                              << QStringList{
                                     "BitBtn1",           "BitBtn2",       "BitBtnImprimer",
                                     "BitBtnExporterPdf", "EditPieces",    "EditPertes",
                                     "EditResidu",        "BitBtnJournal", "BitBtnPeser",
                                     "BitBtnConsigner"};
}

// The Tab stops of each page, in the order in which Tab visits them.
void TestMainWindow::tabOrder()
{
    QFETCH(QString, page);
    QFETCH(QStringList, order);

    // The focus chain exists as soon as the widgets are built, so the window need not be shown,
    // nor the page brought forward.
    MainForm = new TMainForm;
    auto *sheet = MainForm->findChild<QWidget *>(page);
    QVERIFY(sheet);
    // The walk starts from the list's first entry, so the comparison fixes which stop follows
    // which around the ring.
    auto *first = MainForm->findChild<QWidget *>(order.first());
    QVERIFY(first);

    QStringList visited;
    QWidget *widget = first;
    // Qt's focus chain is a ring through the whole window. The loop goes round once and ends where
    // it began; the test comes last because the first widget has to be visited as well.
    do {
        // Keeps the stops of this page alone. The focus proxy test drops inner parts such as the
        // edit field of the editable combo box, which hands its focus to the box, so
        // ComboBoxMatiere is listed once.
        if (sheet->isAncestorOf(widget) && widget->window() == MainForm && !widget->focusProxy() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            visited << focusName(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    QCOMPARE(visited, order);
}

// The frame, the start pages, the placement and the first focus.
void TestMainWindow::window()
{
    TMainForm *w = startWindow();

    QCOMPARE(
        w->windowTitle(),
        QStringLiteral("Calcul des parts A et B dans la composition des élastomères et résines."));
    // resizing() takes this size as its starting point; the two must change together, as must the
    // page sizes in pageAreas_data().
    QCOMPARE(w->size(), QSize(792, 566));
    QCOMPARE(w->PageControl->geometry(), w->rect());
    const Qt::WindowFlags flags = w->windowFlags();
    // Maximizing is not offered, although the window can still be resized by its edges, as the
    // check on the minimum and maximum size below shows.
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!w->windowIcon().isNull());
    // Sizeable: no fixed size.
    QVERIFY(w->minimumSize() != w->maximumSize());

    // Index 1 is the second page, the material; the volume page behind it stands on its third
    // sub-page. Other tests rely on both when they look for hidden pages.
    QCOMPARE(w->PageControl->activePageIndex(), 1);
    QCOMPARE(w->PageControl->currentWidget(), w->TabSheetMatiere);
    QCOMPARE(w->PageControl->tabText(1), QStringLiteral("2. Sélection de la Matiere"));
    QCOMPARE(w->PageControlVolume->currentWidget(), w->TabSheetVolumeconn);
    QCOMPARE(w->PageControlVolume->tabText(2), QStringLiteral("Volume connu"));

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The centring reckons with 800 x 600, not with the window's real 792 x 566. On a desktop of
    // 1920 x 1080 the corner falls at (560, 240); on one smaller than 800 x 600 the max() holds it
    // at 0.
    const QPoint centred(std::max(0, (desktop.width() - 800) / 2),
                         std::max(0, (desktop.height() - 600) / 2));
    // Measured on the outer frame, so a title bar or border does not shift the expected point.
    QCOMPARE(w->frameGeometry().topLeft(), centred);

    // The focus arrives with the window's activation, which may come after start() has returned,
    // so the check waits.
    QTRY_VERIFY(w->ComboBoxMatiere->hasFocus());
}

void TestMainWindow::pageAreas_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage"); // -1: the page itself
    QTest::addColumn<QSize>("size");

    // Each level of page control takes 8 pixels of width and 34 of height: 792 x 566 leaves 784 x
    // 532 for a page, and that leaves 776 x 498 for a sub-page.
    QTest::newRow("volume page") << 0 << -1 << QSize(784, 532);
    QTest::newRow("material page") << 1 << -1 << QSize(784, 532);
    QTest::newRow("result page") << 2 << -1 << QSize(784, 532);
    QTest::newRow("prism") << 0 << 0 << QSize(776, 498);
    QTest::newRow("cylinder") << 0 << 1 << QSize(776, 498);
    QTest::newRow("known volume") << 0 << 2 << QSize(776, 498);
}

// The pages are laid out by pixel for their exact client area: in a window of
// its first size, the two drawings fill exactly that area under the edits.
void TestMainWindow::pageAreas()
{
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(QSize, size);

    TMainForm *w = startWindow();
    w->PageControl->setActivePageIndex(page);
    QWidget *sheet = w->PageControl->widget(page);
    // With a sub-page given, the sheet to measure is the inner one; the outer page has already
    // been chosen, without which the inner one could not become visible.
    if (subPage >= 0) {
        w->PageControlVolume->setActivePageIndex(subPage);
        sheet = w->PageControlVolume->widget(subPage);
    }
    QTRY_VERIFY(sheet->isVisible());
    QCOMPARE(sheet->size(), size);
    // The sheet lies below the whole height of the tabs.
    auto *pages = static_cast<PageControl *>(subPage >= 0 ? w->PageControlVolume : w->PageControl);
    // Brought into the page control's own coordinates, the ones in which the tab bar's geometry is
    // given.
    const QPoint sheetTop = sheet->mapTo(pages, QPoint(0, 0));
    // bottom() is the last row inside a rectangle: tabs 24 pixels high at the top end at row 23,
    // and a sheet starting at 24 passes.
    QVERIFY(sheetTop.y() >= pages->tabBar()->geometry().bottom());
    // A drawing is checked only when its own sub-page is the one measured, so the other rows pass
    // through this loop without a comparison.
    for (QLabel *drawing : {w->ImagePrisme, w->ImageCylindre}) {
        if (drawing->parentWidget() == sheet)
            QCOMPARE(drawing->geometry(), QRect(QPoint(0, 0), size));
    }
}

void TestMainWindow::resizing_data()
{
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QSize>("size");

    QTest::newRow("prism larger") << 0 << QSize(1000, 700);
    QTest::newRow("prism smaller") << 0 << QSize(600, 450);
    QTest::newRow("cylinder larger") << 1 << QSize(1000, 700);
    QTest::newRow("known volume larger") << 2 << QSize(1000, 700);
}

// The page controls follow the window, the two drawings stretch over their
// sub-page, every other control keeps its place.
void TestMainWindow::resizing()
{
    QFETCH(int, subPage);
    QFETCH(QSize, size);

    TMainForm *w = startWindow();
    w->PageControl->setActivePageIndex(0);
    w->PageControlVolume->setActivePageIndex(subPage);
    QWidget *sheet = w->PageControlVolume->widget(subPage);
    QTRY_VERIFY(sheet->isVisible());

    // Two lists in step: the rectangle at an index belongs to the control at that index.
    QList<QWidget *> fixedControls;
    QList<QRect> before;
    QLabel *drawing = nullptr;
    // Direct children are enough, since a control's geometry is relative to its parent and the
    // inner parts of a control move with it.
    for (QWidget *child : sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Remains null on the known-volume sub-page, whose Image3 is treated as a fixed control;
        // the checks on the drawing are skipped there.
        if (child == w->ImagePrisme || child == w->ImageCylindre) {
            drawing = static_cast<QLabel *>(child);
        } else {
            fixedControls << child;
            before << child->geometry();
        }
    }
    // Guards the final loop, which would pass without checking anything if the sub-page had no
    // controls.
    QVERIFY(!fixedControls.isEmpty());
    if (drawing)
        QCOMPARE(drawing->geometry(), sheet->rect());
    const QSize sheetBefore = sheet->size();

    w->resize(size);
    // Resizing takes effect through events, so the test waits until the page control has caught up
    // before it looks inside.
    QTRY_COMPARE(w->PageControl->geometry(), w->rect());
    // The sub-page must change by as much as the window. For 1000 x 700 that is 208 x 134, taking
    // the sheet from 776 x 498 to 984 x 632; for 600 x 450 it is -192 x -116, giving 584 x 382.
    const QSize grown = size - QSize(792, 566);
    QTRY_COMPARE(sheet->size(), sheetBefore + grown);
    if (drawing) {
        QCOMPARE(drawing->geometry(), sheet->rect());
        // The drawing stays beneath the controls.
        QCOMPARE(sheet->children().first(), drawing);
    }
    for (int i = 0; i < fixedControls.size(); ++i)
        QCOMPARE(fixedControls[i]->geometry(), before[i]);
}

void TestMainWindow::enterAndEscape_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");

    // Crossed with the keys below, six places and three keys give 18 rows, with labels such as
    // "Esc on Quitter".
    const struct
    {
        const char *label;
        int page;
        const char *focus;
    } places[] = {
        {"drop-down", 1, "ComboBoxMatiere"}, {"Supprimer", 1, "ButtonSupprimer"},
        {"density", 1, "EditDensite"},       {"About", 2, "BitBtn1"},
        {"Quitter", 2, "BitBtn2"},           {"volume", 0, "EditVolumeConnu"},
    };
    // Return and Enter are separate key codes in Qt, the second being the one on the keypad, so
    // each needs its own row.
    const struct
    {
        const char *label;
        int key;
    } keys[] = {{"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Esc", Qt::Key_Escape}};
    for (const auto &place : places)
        for (const auto &key : keys)
            QTest::addRow("%s on %s", key.label, place.label)
                << place.page << QString::fromLatin1(place.focus) << key.key;
}

// Enter and Esc have no default action: no button is pressed, nothing is asked,
// the window stays open on its page.
void TestMainWindow::enterAndEscape()
{
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(int, key);

    TMainForm *w = startWindow();
    // For EditVolumeConnu the page is enough: the window starts with the known-volume sub-page in
    // front, so no sub-page has to be chosen.
    w->PageControl->setActivePageIndex(page);
    auto *target = w->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    // The focus must really be there before the key is sent, or the row would not test the key on
    // the control it names.
    QTRY_VERIFY(target->hasFocus());
    // Anything recorded while the window started or changed its page is dropped, so the empty
    // lists below speak of the key alone.
    m_fixture->dialogs.clearRecord();

    // Held through pointers because a QSignalSpy can be neither copied nor moved, which a vector
    // of spies by value would need.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // All push buttons are watched, not just the focused one, since a default button anywhere in
    // the window could answer the key.
    for (QPushButton *button : w->findChildren<QPushButton *>())
        spies.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));

    QTest::keyClick(target, Qt::Key(key));
    // Lets queued events run before the counts are read, so a reaction that is posted instead of
    // immediate is still caught.
    QCoreApplication::processEvents();

    QVERIFY(w->isVisible());
    QCOMPARE(w->PageControl->activePageIndex(), page);
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QVERIFY(m_fixture->dialogs.messages.isEmpty());
    QVERIFY(m_fixture->dialogs.modals.isEmpty());
    QVERIFY(m_fixture->dialogs.errors.isEmpty());
}

// Every label shows its text as plain text: a material named "<b>x</b>" shows
// those characters wherever it appears.
void TestMainWindow::labelsArePlainText()
{
    MainForm = new TMainForm;
    const QList<QLabel *> labels = MainForm->findChildren<QLabel *>();
    // Keeps the loop from passing on an empty or nearly empty list.
    QVERIFY(labels.size() >= 25);
    for (QLabel *label : labels) {
        // Passes over a label only when it already holds a pixmap. The window has not been shown,
        // so a picture not yet decoded has none and must be set to plain text as well.
        if (!label->pixmap().isNull())
            continue; // a picture
        // A QLabel guesses the format from its text by default, and "<b>x</b>" would be taken for
        // markup; the format has to be set on each label.
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    // The tags are drawn as characters: the label needs the width of all of them.
    QLabel *label = MainForm->LabelRecapMatiere;
    // Eight characters as plain text, but a single bold "x" if read as markup, so the two readings
    // differ clearly in width.
    const QString markup = QStringLiteral("<b>x</b>");
    label->setText(markup);
    // Exact equality also means that the label adds no margin or indent around its text.
    QCOMPARE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(markup));
}

// Supplies main() with a QApplication, which the widgets need. The member function defined after
// it still runs as a test, because the slot is declared in the class that moc reads.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"

// The title "Calculs des parts A et B" in the stand-in face reaches down over the
// top of the cups picture: it is drawn above it, whole, as the box draws it with
// no picture under it. The picture keeps its place, its size and its drawing.
void TestMainWindow::titleWholeOverThePicture()
{
    TMainForm *w = startWindow();
    w->PageControl->setActivePageIndex(2);
    QTRY_VERIFY(w->Image1->isVisible());
    QCOMPARE(w->Image1->geometry(), QRect(128, 16, 234, 169));

    // The title is a widget of its own inside the box, found by name; that is what lets it lie
    // above the picture, which is also a child of the box.
    auto *title = w->GroupBoxCalculs->findChild<QWidget *>(QStringLiteral("TitleAbove"));
    QVERIFY(title);
    QVERIFY(title->isVisible());
    // Guards the meaning of the test: if the title ended above the picture, the images below would
    // agree whichever of the two was on top.
    QVERIFY2(title->geometry().intersects(w->Image1->geometry()),
             "the title does not reach the picture: nothing is tested");
    // Lying on top, the title must let mouse events through to what is beneath it.
    QVERIFY(title->testAttribute(Qt::WA_TransparentForMouseEvents));

    const QRect area = title->geometry();
    QImage bare(area.size(), QImage::Format_ARGB32_Premultiplied);
    bare.fill(Qt::transparent);
    // The children are left out of the flags, so the box paints its own title and background
    // without the picture and without the title widget. The region limits this to the title's
    // area, placed at the image's origin.
    w->GroupBoxCalculs->render(&bare, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    // This time the same area is taken with the children, and converted because images in
    // different formats never compare equal.
    const QImage shown = w->GroupBoxCalculs->grab(area).toImage().convertToFormat(bare.format());
    // Equal pixels show both that no part of the picture covers the title and that the title
    // widget draws it just as the box does.
    QCOMPARE(shown, bare);
}
