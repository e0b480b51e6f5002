// The main window: its frame, its three pages with every control, the binding of
// each control event to its handler, and the module state shared by the pages.
// The handlers themselves live in MainVolumePage.cpp, MainModelFile.cpp,
// MainMaterialPage.cpp, MainResultPage.cpp and MainClosing.cpp; what the window
// owns besides its controls lives in files of its own (ModelFileReading,
// JobSheetOutput).

#include "Main.h"

#include "About.h"
#include "CastingJournal.h"
#include "CastingMarginFields.h"
#include "CastingRecording.h"
#include "Controls.h"
#include "FileDialogs.h"
#include "Fonts.h"
#include "GroupTitle.h"
#include "ManualHelp.h"
#include "GuidedWeighingWindow.h"
#include "HandlerGuard.h"
#include "JobSheetOutput.h"
#include "LazyPicture.h"
#include "ModelFileReading.h"
#include "NamesComboBox.h"
#include "PageControl.h"
#include "PictureFile.h"
#include "SiliconeMould.h"
#include "SplashScreen.h"
#include "VisualBell.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

TCatalogueTable Catalogue;
std::string VolumeRetenu;
std::string FormeRetenue;
bool PremiereActivation = true;
TMainForm *MainForm = nullptr;

void resetModuleState()
{
    Catalogue = TCatalogueTable{};
    VolumeRetenu.clear();
    FormeRetenue.clear();
    PremiereActivation = true;
}

void createWindows()
{
    MainForm = new TMainForm;
    AboutBox = new TAboutBox;
    FormSplashScreen = new TFormSplashScreen;
}

void destroyWindows()
{
    delete FormSplashScreen;
    FormSplashScreen = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete MainForm;
    MainForm = nullptr;
}

namespace {

// The fonts of the layout; sizes are character heights in pixels at 96 dpi.
QFont windowFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 11);
}
QFont pageFont()
{
    return makeFont(QStringLiteral("Bookman Old Style"), 16, true);
}
QFont volumeFont()
{
    return makeFont(QStringLiteral("Bookman Old Style"), 16, true);
}
QFont valueFont()
{
    return makeFont(QStringLiteral("Arial"), 16);
}
QFont smallBoldFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 11, true);
}
QFont smallFont()
{
    return makeFont(QStringLiteral("MS Sans Serif"), 11);
}

// Group boxes draw their title on the frame line, as the layout expects: the
// positions inside a box count from its top edge, and the first control may
// stand 16 pixels below it.
class GroupBoxStyle : public QProxyStyle
{
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxFrame) {
            const QRect label =
                QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
            if (!label.isEmpty())
                rect.setTop(label.center().y());
        } else if (control == CC_GroupBox && part == SC_GroupBoxLabel) {
            rect.translate(6, 0);
        }
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty()) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // A plain frame whose top line stops on either side of the title.
        if (box->subControls & SC_GroupBoxFrame) {
            const QRect frame =
                subControlRect(control, option, SC_GroupBoxFrame, widget).adjusted(0, 0, -1, -1);
            const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
            painter->save();
            painter->setClipRegion(QRegion(option->rect).subtracted(label.adjusted(-2, 0, 2, 0)));
            painter->setPen(option->palette.color(QPalette::Window).darker(140));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(frame);
            painter->restore();
        }
        QStyleOptionGroupBox part(*box);
        part.subControls = box->subControls & ~QStyle::SubControls(SC_GroupBoxFrame);
        QProxyStyle::drawComplexControl(control, &part, painter, widget);
    }
};

// One for all the boxes; the application deletes it at exit.
QStyle *groupBoxStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupBoxStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label that shows its text as given: a material named "<b>x</b>" shows
// those characters.
QLabel *plainLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    return label;
}

// A label that sizes itself to its text, as the recap labels do.
QLabel *autoSizeLabel(QWidget *parent, const char *name, const QString &text, QPoint at)
{
    auto *label = plainLabel(parent, name, text, QRect(at, QSize(1, 1)));
    label->adjustSize();
    return label;
}

// A picture decoded when its page is first shown: at start only one page is.
QLabel *picture(QWidget *parent, const char *name, const QString &resource, const QRect &geometry,
                bool stretched)
{
    auto *image = named(new LazyPicture(resource, parent), name);
    image->setScaledContents(stretched);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setGeometry(geometry);
    return image;
}

QLineEdit *edit(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *line = named(new QLineEdit(parent), name);
    line->setText(text);
    line->setGeometry(geometry);
    return line;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QRect &geometry)
{
    QPushButton *push = quietButton(parent, name, caption);
    push->setGeometry(geometry);
    return push;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &title, const QRect &geometry)
{
    auto *box = named(new QGroupBox(title, parent), name);
    box->setStyle(groupBoxStyle());
    box->setGeometry(geometry);
    return box;
}

// Labels that size themselves to their text: the layout's size, grown where a
// stand-in face draws the text a few pixels wider or taller. Each is measured
// when first shown: measuring loads the label's font, which for a page hidden
// at start would be loaded before the window shows.
class FitToTextWhenShown : public QObject
{
public:
    explicit FitToTextWhenShown(QLabel *label) : QObject(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *label = static_cast<QLabel *>(watched);
            label->removeEventFilter(this);
            const QSize hint = label->sizeHint();
            label->resize(std::max(label->width(), hint.width()),
                          std::max(label->height(), hint.height()));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

void fitToText(std::initializer_list<QLabel *> labels)
{
    for (QLabel *label : labels)
        new FitToTextWhenShown(label);
}

SpinButton *spinner(QWidget *parent, const char *name, QPoint at)
{
    auto *spin = named(new SpinButton(parent), name);
    spin->setGeometry(QRect(at, QSize(17, 21)));
    spin->setFocusPolicy(Qt::NoFocus);
    return spin;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}

TabSheet *addPage(::PageControl *control, const char *name, const QString &caption)
{
    auto *page = named(new TabSheet, name);
    control->addTab(page, caption);
    return page;
}

} // namespace

TMainForm::TMainForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(
        QStringLiteral("Calcul des parts A et B dans la composition des élastomères et résines."));
    // Sizeable, with the system menu and a minimise button, never maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(pictureIcon(QStringLiteral(":/pictures/ovarel.png")));
    setFont(windowFont());
    resize(792, 566);

    PageControl = named(new ::PageControl(this), "PageControl");
    PageControl->setFont(pageFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);

    TabSheetVolume = addPage(PageControl, "TabSheetVolume", QStringLiteral("1. Calcul du Volume"));
    TabSheetMatiere =
        addPage(PageControl, "TabSheetMatiere", QStringLiteral("2. Sélection de la Matiere"));
    TabSheetResultat = addPage(PageControl, "TabSheetResultat", QStringLiteral("3. Résultat"));

    buildVolumePage();
    buildMaterialPage();
    buildResultPage();

    OpenDialog = named(new ::OpenDialog(this), "OpenDialog");
    OpenDialog->Filter = QStringLiteral("Fichiers de références de matière (*.ref)");
    OpenDialog->DefaultExt = QStringLiteral("ref");
    ColorDialog = named(new ::ColorDialog(this), "ColorDialog");
    Journal = new CastingJournal(this);
    Consignation = new CastingRecording(BitBtnConsigner, Journal, this);
    Consignation->showStateIn(LabelConsignation);
    new ManualHelp(this);

    setTabOrders();
    setAccessibleNames();

    // The start pages are simply shown: no page-change event.
    PageControl->setActivePageIndex(PageControl->indexOf(TabSheetMatiere));
    PageControlVolume->setActivePageIndex(PageControlVolume->indexOf(TabSheetVolumeconn));

    bindEvents();
}

TMainForm::~TMainForm()
{
    // The children outlive this part of the window by a moment: a focus change
    // while they are destroyed (the drop-down picks the entry matching its text
    // when it loses the focus) must not reach a handler of a half-destroyed form.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::buildVolumePage()
{
    PageControlVolume = named(new ::PageControl(TabSheetVolume), "PageControlVolume");
    PageControlVolume->setFont(volumeFont());
    setTextColor(PageControlVolume, Qt::black);
    auto *layout = new QVBoxLayout(TabSheetVolume);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControlVolume);

    TabSheetPrisme = addPage(PageControlVolume, "TabSheetPrisme", QStringLiteral("Prisme"));
    TabSheetCylindre = addPage(PageControlVolume, "TabSheetCylindre", QStringLiteral("Cylindre"));
    TabSheetVolumeconn =
        addPage(PageControlVolume, "TabSheetVolumeconn", QStringLiteral("Volume connu"));

    // "Prisme": the drawing lies beneath everything else and stretches with
    // the sub-page; the other controls keep their places in pixels.
    ImagePrisme = picture(TabSheetPrisme, "ImagePrisme", QStringLiteral(":/pictures/prisme.jpg"),
                          QRect(0, 0, 776, 498), true);
    Affichage_Volume_Prisme =
        plainLabel(TabSheetPrisme, "Affichage_Volume_Prisme", QStringLiteral("Volume calculé :"),
                   QRect(608, 384, 113, 18));
    Volume_prisme = plainLabel(TabSheetPrisme, "Volume_prisme", QStringLiteral("0 mm^3"),
                               QRect(544, 416, 233, 33));
    EditLongueur =
        edit(TabSheetPrisme, "EditLongueur", QStringLiteral("0"), QRect(184, 128, 121, 27));
    EditLongueur->setToolTip(QStringLiteral("Donner longueur du prisme"));
    UpDownLongueur = spinner(TabSheetPrisme, "UpDownLongueur", QPoint(305, 128));
    UpDownHauteur = spinner(TabSheetPrisme, "UpDownHauteur", QPoint(753, 240));
    UpDownLargeur = spinner(TabSheetPrisme, "UpDownLargeur", QPoint(257, 400));
    EditLargeur =
        edit(TabSheetPrisme, "EditLargeur", QStringLiteral("0"), QRect(136, 400, 121, 27));
    EditHauteur =
        edit(TabSheetPrisme, "EditHauteur", QStringLiteral("0"), QRect(632, 240, 121, 27));

    // "Cylindre", laid out the same way.
    ImageCylindre = picture(TabSheetCylindre, "ImageCylindre",
                            QStringLiteral(":/pictures/cylindre.jpg"), QRect(0, 0, 776, 498), true);
    Afffichage_Volume_Cylindre =
        plainLabel(TabSheetCylindre, "Afffichage_Volume_Cylindre",
                   QStringLiteral("Volume calculé :"), QRect(608, 384, 113, 18));
    Volume_Cylindre = plainLabel(TabSheetCylindre, "Volume_Cylindre", QStringLiteral("0 mm^3"),
                                 QRect(543, 416, 233, 33));
    EditDiametre =
        edit(TabSheetCylindre, "EditDiametre", QStringLiteral("0"), QRect(72, 104, 121, 27));
    EditDiametre->setToolTip(QStringLiteral("Indiquer la valeur au Diamètre"));
    EditHauteurCylindre = edit(TabSheetCylindre, "EditHauteurCylindre", QStringLiteral("0"),
                               QRect(536, 304, 121, 27));
    UpDownDiametre = spinner(TabSheetCylindre, "UpDownDiametre", QPoint(193, 104));
    UpDownHauteurCyllindre = spinner(TabSheetCylindre, "UpDownHauteurCyllindre", QPoint(657, 304));

    // "Volume connu": the edit and its unit over the lower right of the picture.
    Image3 = picture(TabSheetVolumeconn, "Image3", QStringLiteral(":/pictures/volume_connu.jpg"),
                     QRect(8, 31, 752, 404), false);
    Labelmm3VolumeConnu = plainLabel(TabSheetVolumeconn, "Labelmm3VolumeConnu",
                                     QStringLiteral("mm^3"), QRect(680, 368, 42, 18));
    Labelmm3VolumeConnu->setAutoFillBackground(true); // opaque over the picture
    EditVolumeConnu =
        edit(TabSheetVolumeconn, "EditVolumeConnu", QStringLiteral("0"), QRect(552, 364, 121, 27));

    for (QLabel *label : {Affichage_Volume_Prisme, Volume_prisme, Afffichage_Volume_Cylindre,
                          Volume_Cylindre, Labelmm3VolumeConnu})
        label->setFont(valueFont());
    for (QLabel *label : {Volume_prisme, Volume_Cylindre})
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *label : {Affichage_Volume_Prisme, Afffichage_Volume_Cylindre, Labelmm3VolumeConnu})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLineEdit *line : {EditLongueur, EditLargeur, EditHauteur, EditDiametre,
                            EditHauteurCylindre, EditVolumeConnu}) {
        line->setFont(volumeFont());
        setTextColor(line, Qt::black);
    }

    fitToText({Affichage_Volume_Prisme, Afffichage_Volume_Cylindre, Labelmm3VolumeConnu});
    buildModelControls();
    ImagePrisme->lower();
    ImageCylindre->lower();
    TabSheetPrisme->installEventFilter(this);
    TabSheetCylindre->installEventFilter(this);
}

// Reading the volume from a 3-D model: the button and the unit choice in the
// strip below the picture, the file's line and the open-mesh warning in the
// blank part of the picture under the edit. A model file may also be dropped
// anywhere on the sub-page.
void TMainForm::buildModelControls()
{
    QWidget *page = TabSheetVolumeconn;
    ButtonModele3D = button(page, "ButtonModele3D", QStringLiteral("Depuis un modèle 3D…"),
                            QRect(8, 441, 161, 25));
    ButtonModele3D->setToolTip(modelFilesHint());
    LabelUniteModele = plainLabel(page, "LabelUniteModele", QStringLiteral("Unité du fichier :"),
                                  QRect(180, 445, 97, 18));
    ComboBoxUniteModele = named(new QComboBox(page), "ComboBoxUniteModele");
    // The names that ovarel-volume takes; the first two are the original choice.
    ComboBoxUniteModele->addItems(modelUnitNames());
    ComboBoxUniteModele->setGeometry(280, 441, 73, 25);
    ComboBoxUniteModele->setToolTip(modelUnitHint());
    LabelModele3D = plainLabel(page, "LabelModele3D", QString(), QRect(552, 395, 208, 18));
    LabelModeleOuvert = plainLabel(page, "LabelModeleOuvert", QString(), QRect(552, 413, 208, 18));
    setTextColor(LabelModeleOuvert, QColor(0xE0, 0x70, 0x00));
    // In the strip, right of the unit it questions.
    LabelModeleTaille = plainLabel(page, "LabelModeleTaille", QString(), QRect(364, 445, 396, 18));
    setTextColor(LabelModeleTaille, QColor(0xE0, 0x70, 0x00));
    for (QWidget *control :
         std::initializer_list<QWidget *>{ButtonModele3D, LabelUniteModele, ComboBoxUniteModele,
                                          LabelModele3D, LabelModeleOuvert, LabelModeleTaille})
        control->setFont(smallFont());
    fitToText({LabelUniteModele});

    LecteurModele = new ModelFileReading(this, page);

    // Below ButtonModele3D, in the strip's free row.
    ButtonMouleSilicone = button(page, "ButtonMouleSilicone", QStringLiteral("&Moule silicone…"),
                                 QRect(8, 470, 161, 25));
    ButtonMouleSilicone->setToolTip(
        QStringLiteral("La silicone d'un moule : la boîte autour du maître, moins le maître"));
    ButtonMouleSilicone->setFont(smallFont());
    MouleSilicone = new SiliconeMould(this);
}

void TMainForm::buildMaterialPage()
{
    QWidget *page = TabSheetMatiere;

    // Its list shows the long names whole.
    ComboBoxMatiere = named(new NamesComboBox(page), "ComboBoxMatiere");
    ComboBoxMatiere->setEditable(true);
    ComboBoxMatiere->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxMatiere->setCompleter(nullptr);
    ComboBoxMatiere->setDuplicatesEnabled(true);
    // An editable QComboBox picks the entry matching its text by itself when its
    // edit loses the focus or gets Enter, and reports that as a pick: that would
    // show the stored material over what the user was typing. Only the user's
    // picks from the list (and the arrow keys and wheel) count as picks here.
    QObject::disconnect(ComboBoxMatiere->lineEdit(), &QLineEdit::editingFinished, ComboBoxMatiere,
                        nullptr);
    QObject::disconnect(ComboBoxMatiere->lineEdit(), &QLineEdit::returnPressed, ComboBoxMatiere,
                        nullptr);
    ComboBoxMatiere->setEditText(QStringLiteral("Référence"));
    ComboBoxMatiere->setGeometry(32, 24, 145, 27);

    GroupBoxDescrProd = groupBox(page, "GroupBoxDescrProd", QStringLiteral("Description"),
                                 QRect(376, 16, 401, 497));
    ButtonAjouter =
        button(page, "ButtonAjouter", QStringLiteral("Nouveau"), QRect(192, 24, 113, 25));
    ButtonModifier =
        button(page, "ButtonModifier", QStringLiteral("Modifier"), QRect(192, 56, 113, 25));
    ButtonModifier->setToolTip(
        QStringLiteral("Dévérouille les champs de données et autorise une saisie"));
    ButtonEnregistrer =
        button(page, "ButtonEnregistrer", QStringLiteral("Enregistrer"), QRect(192, 88, 113, 25));
    ButtonEnregistrer->setToolTip(
        QStringLiteral("Enregistre le fichier matière et vérouille les champs de données."));
    ButtonSupprimer =
        button(page, "ButtonSupprimer", QStringLiteral("Supprimer"), QRect(192, 120, 113, 25));

    QWidget *box = GroupBoxDescrProd;
    LabelDescr = plainLabel(box, "LabelDescr", QStringLiteral("Description & Caractéristiques:"),
                            QRect(16, 24, 175, 13));
    MemoDescription = named(new Memo(box), "MemoDescription");
    MemoDescription->setGeometry(16, 40, 257, 161);
    GroupBoxCouleur =
        groupBox(box, "GroupBoxCouleur", QStringLiteral("Couleur"), QRect(280, 32, 113, 169));
    LabelApp =
        plainLabel(box, "LabelApp", QStringLiteral("Applications :"), QRect(16, 208, 78, 13));
    MemoApplications = named(new Memo(box), "MemoApplications");
    MemoApplications->setGeometry(16, 224, 377, 89);
    RadioGroupAouB = named(new RadioGroup(QStringLiteral("Produit à mettre dans le bol superieur"),
                                          QStringLiteral("A"), QStringLiteral("B"), box),
                           "RadioGroupAouB");
    RadioGroupAouB->setStyle(groupBoxStyle());
    RadioGroupAouB->setGeometry(16, 320, 377, 49);
    LabelDensite =
        plainLabel(box, "LabelDensite", QStringLiteral("Densité : "), QRect(8, 384, 72, 19));
    EditDensite = edit(box, "EditDensite", QString(), QRect(88, 376, 305, 27));
    LabelRapport = plainLabel(box, "LabelRapport", QStringLiteral("Rapport  mélange (poids) :"),
                              QRect(16, 416, 151, 13));
    LabelA = named(new ClickLabel(QStringLiteral("A : "), box), "LabelA");
    LabelA->setGeometry(8, 440, 27, 19);
    GaugeA = named(new PercentBar(box), "GaugeA");
    GaugeA->setGeometry(40, 440, 353, 20);
    GaugeA->setToolTip(QStringLiteral("Pour modifier ma valeur, cliquez sur le \"A :\""));
    LabelB = named(new ClickLabel(QStringLiteral("B : "), box), "LabelB");
    LabelB->setGeometry(8, 464, 27, 19);
    GaugeB = named(new PercentBar(box), "GaugeB");
    GaugeB->setGeometry(40, 464, 353, 20);
    GaugeB->setToolTip(QStringLiteral("Pour modifier ma valeur, cliquez sur le \"B :\""));

    CheckBoxTransparent =
        named(new QCheckBox(QStringLiteral("Transparent"), GroupBoxCouleur), "CheckBoxTransparent");
    CheckBoxTransparent->setGeometry(8, 24, 97, 17);
    ShapeColor = named(new ColorShape(GroupBoxCouleur), "ShapeColor");
    ShapeColor->setGeometry(8, 48, 97, 113);

    for (QWidget *w :
         {static_cast<QWidget *>(LabelDescr), static_cast<QWidget *>(LabelApp),
          static_cast<QWidget *>(LabelRapport), static_cast<QWidget *>(GroupBoxCouleur)})
        w->setFont(smallBoldFont());
    CheckBoxTransparent->setFont(smallFont());
    LabelDensite->setFont(makeFont(QStringLiteral("Arial"), 16, true));
    for (QLabel *label : {LabelDescr, LabelApp, LabelDensite, LabelRapport})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fitToText({LabelDescr, LabelApp, LabelDensite, LabelRapport, LabelA, LabelB});
    for (Memo *memo : {MemoDescription, MemoApplications})
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (PercentBar *gauge : {GaugeA, GaugeB}) {
        gauge->setForeColor(Qt::blue);
        gauge->setProgress(0);
    }

    // The material fields are locked until the user asks to modify.
    MemoDescription->setReadOnly(true);
    MemoApplications->setReadOnly(true);
    EditDensite->setReadOnly(true);
    GroupBoxCouleur->setEnabled(false);
    RadioGroupAouB->setItemIndex(0);
    RadioGroupAouB->setEnabled(false);
    LabelA->setEnabled(false);
    LabelB->setEnabled(false);
    CheckBoxTransparent->setChecked(false);
    ShapeColor->setBrushColor(Qt::white);
}

void TMainForm::buildResultPage()
{
    QWidget *page = TabSheetResultat;

    Image2 = picture(page, "Image2", QStringLiteral(":/pictures/logo.png"), QRect(8, 272, 249, 169),
                     true);
    GroupBoxRecapitulatif = groupBox(page, "GroupBoxRecapitulatif", QStringLiteral("Récapitulatif"),
                                     QRect(8, 8, 377, 249));
    GroupBoxCalculs = groupBox(page, "GroupBoxCalculs", QStringLiteral("Calculs des parts A et B"),
                               QRect(400, 8, 369, 193));
    GroupBoxConseil =
        groupBox(page, "GroupBoxConseil", QStringLiteral("Rappels"), QRect(400, 208, 369, 281));
    BitBtn1 = button(page, "BitBtn1", QStringLiteral("&À Propos"), QRect(432, 496, 115, 25));
    BitBtn1->setIcon(pictureIcon(QStringLiteral(":/pictures/glyph_about.png")));
    BitBtn2 = button(page, "BitBtn2", QStringLiteral("&Quitter"), QRect(672, 496, 97, 25));
    BitBtn2->setIcon(pictureIcon(QStringLiteral(":/pictures/glyph_quit.png")));
    // The job sheet, in the free space between the two: printed through the
    // preview, or saved as a PDF.
    // The space holds them only in the window's smaller type.
    BitBtnImprimer =
        button(page, "BitBtnImprimer", QStringLiteral("&Imprimer…"), QRect(553, 496, 84, 25));
    BitBtnImprimer->setFont(smallBoldFont());
    BitBtnImprimer->setIcon(pictureIcon(QStringLiteral(":/pictures/glyph_print.png")));
    BitBtnImprimer->setToolTip(QStringLiteral("Aperçu et impression de la fiche de coulée"));
    BitBtnExporterPdf = button(page, "BitBtnExporterPdf", QString(), QRect(642, 496, 25, 25));
    BitBtnExporterPdf->setIcon(pictureIcon(QStringLiteral(":/pictures/glyph_pdf.png")));
    BitBtnExporterPdf->setToolTip(QStringLiteral("Exporter en PDF…"));
    BitBtnExporterPdf->setAccessibleName(QStringLiteral("Exporter en PDF…"));
    // Until the page is filled there is no result to print.
    FicheCoulee = new JobSheetOutput(BitBtnImprimer, BitBtnExporterPdf, this);
    // The casting journal, in the free area right of the logo; always enabled.
    BitBtnJournal =
        button(page, "BitBtnJournal", QStringLiteral("&Journal…"), QRect(268, 368, 120, 25));
    BitBtnJournal->setToolTip(QStringLiteral("Journal des coulées"));
    // Enabled while the page shows a complete result (CastingRecording).
    BitBtnConsigner =
        button(page, "BitBtnConsigner", QStringLiteral("&Consigner…"), QRect(268, 336, 120, 25));
    BitBtnConsigner->setToolTip(QStringLiteral("Consigner la coulée au journal (grammes prévus)"));
    // Under « Journal… », empty until an entry is recorded: written, or waiting and why.
    LabelConsignation = plainLabel(page, "LabelConsignation", QString(), QRect(268, 398, 124, 46));
    LabelConsignation->setWordWrap(true);
    LabelConsignation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelConsignation->setFont(makeFont(QStringLiteral("Arial"), 7, false));
    // The guided weighing, above it; enabled while the page shows a complete result.
    BitBtnPeser = button(page, "BitBtnPeser", QStringLiteral("&Peser…"), QRect(268, 304, 120, 25));
    BitBtnPeser->setToolTip(QStringLiteral("Pesée guidée"));
    PeseeGuidee = new GuidedWeighingWindow(BitBtnPeser, this);

    // Prefixes that the result page completes when it is entered.
    QWidget *recap = GroupBoxRecapitulatif;
    LabelRecapVol = autoSizeLabel(recap, "LabelRecapVol", QStringLiteral("Volume : "), {24, 40});
    LabelRecapForme = autoSizeLabel(recap, "LabelRecapForme", QStringLiteral("Forme : "), {24, 84});
    LabelRecapMatiere =
        autoSizeLabel(recap, "LabelRecapMatiere", QStringLiteral("Matière : "), {24, 128});
    LabelRecapDensite =
        autoSizeLabel(recap, "LabelRecapDensite", QStringLiteral("Densité : "), {24, 172});
    LabelRecapPoids =
        autoSizeLabel(recap, "LabelRecapPoids", QStringLiteral("Poids à obtenir :"), {24, 216});

    Image1 = picture(GroupBoxCalculs, "Image1", QStringLiteral(":/pictures/bols.jpg"),
                     QRect(128, 16, 234, 169), false);
    // The stand-in serif face draws the title wider and lower than the layout's:
    // the title stays whole over the top of the picture.
    drawTitleAbove(GroupBoxCalculs);
    LabelResSup = plainLabel(GroupBoxCalculs, "LabelResSup", QStringLiteral("LabelResSup"),
                             QRect(8, 56, 108, 19));
    LabelResInf = plainLabel(GroupBoxCalculs, "LabelResInf", QStringLiteral("LabelResInf"),
                             QRect(16, 136, 101, 19));
    for (QLabel *label : {LabelResSup, LabelResInf})
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);

    LabelConseil1 = plainLabel(GroupBoxConseil, "LabelConseil1",
                               QString::fromUtf8(ResidueToAddReminder), QRect(12, 32, 349, 97));
    LabelConseil2 = plainLabel(GroupBoxConseil, "LabelConseil2",
                               QStringLiteral("- Mettre impérativement le produit le plus liquide "
                                              "dans le bac verseur du haut."),
                               QRect(12, 136, 349, 137));
    for (QLabel *label : {LabelConseil1, LabelConseil2}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    setTextColor(LabelConseil1, Qt::red);

    // The casting margins, in the free area below the logo. They start at the
    // values of the last run.
    GroupBoxMarges = groupBox(page, "GroupBoxMarges", QStringLiteral("Marges de coulée"),
                              QRect(8, 448, 377, 80));
    GroupBoxMarges->setFont(smallBoldFont());
    QWidget *margins = GroupBoxMarges;
    LabelPieces = plainLabel(margins, "LabelPieces", marginFieldLabel(MarginField::Pieces),
                             QRect(8, 20, 44, 13));
    EditPieces = edit(margins, "EditPieces", QString(), QRect(56, 16, 41, 21));
    LabelPertes = plainLabel(margins, "LabelPertes", marginFieldLabel(MarginField::Losses),
                             QRect(112, 20, 44, 13));
    EditPertes = edit(margins, "EditPertes", QString(), QRect(160, 16, 57, 21));
    LabelPertesUnite =
        plainLabel(margins, "LabelPertesUnite", QStringLiteral("%"), QRect(221, 20, 12, 13));
    LabelResidu = plainLabel(margins, "LabelResidu", marginFieldLabel(MarginField::UpperResidue),
                             QRect(8, 44, 116, 13));
    EditResidu = edit(margins, "EditResidu", QString(), QRect(128, 40, 73, 21));
    LabelResiduUnite =
        plainLabel(margins, "LabelResiduUnite", QStringLiteral("g"), QRect(205, 44, 12, 13));
    LabelRecapMarges = plainLabel(margins, "LabelRecapMarges", QString(), QRect(8, 63, 361, 14));
    for (QLabel *label :
         {LabelPieces, LabelPertes, LabelPertesUnite, LabelResidu, LabelResiduUnite}) {
        label->setFont(smallFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    fitToText({LabelPieces, LabelPertes, LabelPertesUnite, LabelResidu, LabelResiduUnite});
    LabelRecapMarges->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const CastingMargins saved = loadCastingMargins();
    const std::pair<QLineEdit *, MarginField> fields[] = {{EditPieces, MarginField::Pieces},
                                                          {EditPertes, MarginField::Losses},
                                                          {EditResidu, MarginField::UpperResidue}};
    for (const auto &[line, field] : fields) {
        line->setFont(smallFont());
        line->setValidator(new MarginValidator(field, line));
        line->setText(QString::fromStdString(marginFieldText(field, marginValue(saved, field))));
    }
}

// Tab order within each page; a group box hands the Tab key on to its inner
// controls in their own order.
void TMainForm::setTabOrders()
{
    auto chain = [](std::initializer_list<QWidget *> widgets) {
        QWidget *previous = nullptr;
        for (QWidget *w : widgets) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    };
    chain({EditLongueur, EditHauteur, EditLargeur});
    chain({EditDiametre, EditHauteurCylindre});
    chain({EditVolumeConnu, ButtonModele3D, ComboBoxUniteModele, ButtonMouleSilicone});
    chain({ComboBoxMatiere, MemoDescription, MemoApplications, CheckBoxTransparent, EditDensite,
           RadioGroupAouB->item(0), RadioGroupAouB->item(1), ButtonAjouter, ButtonModifier,
           ButtonEnregistrer, ButtonSupprimer});
    chain({BitBtn1, BitBtn2, BitBtnImprimer, BitBtnExporterPdf, EditPieces, EditPertes, EditResidu,
           BitBtnJournal, BitBtnPeser, BitBtnConsigner});

    // The part labels and the colour shape take the keyboard in edit mode (they
    // are disabled, so skipped, otherwise): the shape right after the check box
    // beside it, the labels after the radio group above them.
    QWidget::setTabOrder(CheckBoxTransparent, ShapeColor);
    QWidget::setTabOrder(RadioGroupAouB->item(1), LabelA);
    QWidget::setTabOrder(LabelA, LabelB);
}

// What screen readers announce for each control. Without a name of its own, a
// control inside a group box is announced with the box's title, and one on a
// page with nothing: each gets the text of the label beside it.
void TMainForm::setAccessibleNames()
{
    const auto name = [](QWidget *widget, const QString &text) { widget->setAccessibleName(text); };
    const auto nameEdit = [&](QLineEdit *line, SpinButton *spin, const QString &text) {
        name(line, text);
        if (spin)
            spin->nameAfter(text);
    };
    nameEdit(EditLongueur, UpDownLongueur, QStringLiteral("Longueur"));
    nameEdit(EditLargeur, UpDownLargeur, QStringLiteral("Largeur"));
    nameEdit(EditHauteur, UpDownHauteur, QStringLiteral("Hauteur"));
    nameEdit(EditDiametre, UpDownDiametre, QStringLiteral("Diamètre"));
    nameEdit(EditHauteurCylindre, UpDownHauteurCyllindre, QStringLiteral("Hauteur du cylindre"));
    nameEdit(EditVolumeConnu, nullptr, QStringLiteral("Volume connu"));

    name(PageControl, QStringLiteral("Étapes"));
    name(PageControlVolume, QStringLiteral("Calcul du Volume"));
    // A box inside a box would be announced with the outer box's title.
    name(GroupBoxCouleur, GroupBoxCouleur->title());
    name(RadioGroupAouB, RadioGroupAouB->title());

    name(ComboBoxMatiere, QStringLiteral("Matière"));
    name(ComboBoxMatiere->lineEdit(), QStringLiteral("Matière"));
    name(ComboBoxMatiere->view(), QStringLiteral("Matière"));
    name(MemoDescription, QStringLiteral("Description & Caractéristiques"));
    name(MemoApplications, QStringLiteral("Applications"));
    name(EditDensite, QStringLiteral("Densité"));
    name(ShapeColor, QStringLiteral("Couleur"));
    ShapeColor->setAccessibleDescription(QStringLiteral("Choisir la couleur de la matière"));
    name(LabelA, QStringLiteral("Part A"));
    LabelA->setAccessibleDescription(QStringLiteral("Changer le pourcentage de la part A"));
    name(GaugeA, QStringLiteral("Part A"));
    name(LabelB, QStringLiteral("Part B"));
    LabelB->setAccessibleDescription(QStringLiteral("Changer le pourcentage de la part B"));
    name(GaugeB, QStringLiteral("Part B"));

    name(ComboBoxUniteModele, QStringLiteral("Unité du fichier"));
    name(ComboBoxUniteModele->view(), QStringLiteral("Unité du fichier"));
    exposeAsText(LabelModele3D);
    exposeAsText(LabelModeleOuvert);
    exposeAsText(LabelModeleTaille);

    for (QLineEdit *line : {EditPieces, EditPertes, EditResidu})
        name(line, QString::fromUtf8(marginFieldName(marginFieldOf(line))));

    // The results are read as they are shown; the bowl labels say which bowl.
    for (QLabel *label : {LabelRecapVol, LabelRecapForme, LabelRecapMatiere, LabelRecapDensite,
                          LabelRecapPoids, LabelRecapMarges})
        exposeAsText(label);
    exposeAsText(LabelResSup, QStringLiteral("bol supérieur"));
    exposeAsText(LabelResInf, QStringLiteral("bol inférieur"));
}

void TMainForm::bindEvents()
{
    // Every handler runs through the guard: an error ends it and is shown once.
    // Qt's own signals get the guard here.
    auto onTextChanged = [this](QLineEdit *line, void (TMainForm::*handler)(QObject *)) {
        connect(line, &QLineEdit::textChanged, this,
                [this, line, handler] { guarded([&] { (this->*handler)(line); }); });
    };
    onTextChanged(EditLongueur, &TMainForm::EditChange);
    onTextChanged(EditLargeur, &TMainForm::EditChange);
    onTextChanged(EditHauteur, &TMainForm::EditChange);
    onTextChanged(EditDensite, &TMainForm::EditChange);
    onTextChanged(EditDiametre, &TMainForm::EditCylindreChange);
    onTextChanged(EditHauteurCylindre, &TMainForm::EditCylindreChange);
    onTextChanged(EditVolumeConnu, &TMainForm::EditVolumeConnuChange);
    for (QLineEdit *line : {EditPieces, EditPertes, EditResidu}) {
        onTextChanged(line, &TMainForm::EditMargeChange);
        connect(line, &QLineEdit::editingFinished, this,
                [this, line] { guarded([&] { EditMargeExit(line); }); });
        // A key that the field refuses sounds the alert and flashes the field.
        connect(line, &QLineEdit::inputRejected, this,
                [line] { guarded([line] { ringBell(line); }); });
    }
    // A volume typed over the one a model gave no longer comes from that file.
    connect(EditVolumeConnu, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_modelVolumeText)
            return;
        m_modelVolumeText.clear();
        m_modelSource = VolumeSource{};
        LabelModele3D->clear();
        LabelModeleOuvert->clear();
        LabelModeleTaille->clear();
    });

    // The platform controls run their callbacks through the guard themselves;
    // a second guard here would keep a refused page change from being refused.
    auto onSpin = [this](SpinButton *spin, void (TMainForm::*handler)(QObject *, StepDirection)) {
        spin->OnClick = [this, handler](QObject *sender, StepDirection direction) {
            (this->*handler)(sender, direction);
        };
    };
    onSpin(UpDownLongueur, &TMainForm::UpDownLongueurClick);
    onSpin(UpDownLargeur, &TMainForm::UpDownLargeurClick);
    onSpin(UpDownHauteur, &TMainForm::UpDownHauteurClick);
    onSpin(UpDownDiametre, &TMainForm::UpDownDiametreClick);
    onSpin(UpDownHauteurCyllindre, &TMainForm::UpDownHauteurCyllindreClick);

    // The drop-down reports typing and picks, never a text set by the program.
    auto comboChange = [this] { guarded([this] { ComboBoxMatiereChange(ComboBoxMatiere); }); };
    connect(ComboBoxMatiere->lineEdit(), &QLineEdit::textEdited, this, comboChange);
    connect(ComboBoxMatiere, &QComboBox::activated, this, comboChange);
    // A name picked from the list shows from its beginning, as one the
    // program sets does: the box is narrower than many names.
    connect(ComboBoxMatiere, &QComboBox::activated, this,
            [this] { ComboBoxMatiere->lineEdit()->setCursorPosition(0); });

    auto onClick = [this](QPushButton *push, void (TMainForm::*handler)(QObject *)) {
        connect(push, &QPushButton::clicked, this,
                [this, push, handler] { guarded([&] { (this->*handler)(push); }); });
    };
    onClick(ButtonAjouter, &TMainForm::ButtonAjouterClick);
    onClick(ButtonModifier, &TMainForm::ButtonModifierClick);
    onClick(ButtonEnregistrer, &TMainForm::ButtonEnregistrerClick);
    onClick(ButtonSupprimer, &TMainForm::ButtonSupprimerClick);
    onClick(BitBtn1, &TMainForm::BitBtn1Click);
    onClick(ButtonModele3D, &TMainForm::ButtonModele3DClick);
    connect(LecteurModele, &ModelFileReading::dropped, this,
            [this](const QString &path) { guarded([&] { LecteurModeleDropped(path); }); });
    connect(LecteurModele, &ModelFileReading::finished, this,
            [this](const QString &fileName, const TModelVolume &volume) {
                guarded([&] { LecteurModeleFinished(fileName, volume); });
            });
    connect(LecteurModele, &ModelFileReading::failed, this,
            [this](const QString &message) { guarded([&] { LecteurModeleFailed(message); }); });
    onClick(ButtonMouleSilicone, &TMainForm::ButtonMouleSiliconeClick);
    connect(MouleSilicone, &SiliconeMould::used, this,
            [this](const QString &fileName, const TModelMould &mould) {
                guarded([&] { MouleSiliconeUsed(fileName, mould); });
            });
    onClick(BitBtnImprimer, &TMainForm::BitBtnImprimerClick);
    onClick(BitBtnExporterPdf, &TMainForm::BitBtnExporterPdfClick);
    connect(BitBtnJournal, &QPushButton::clicked, this,
            [this] { guarded([this] { Journal->openWindow(); }); });
    connect(BitBtnConsigner, &QPushButton::clicked, this,
            [this] { guarded([this] { Consignation->consign(); }); });
    connect(BitBtnPeser, &QPushButton::clicked, this,
            [this] { guarded([this] { PeseeGuidee->open(); }); });
    // The sheet carries what was really weighed.
    connect(PeseeGuidee, &GuidedWeighingWindow::weighingFinished, FicheCoulee,
            &JobSheetOutput::setWeighing);
    // The sheet names who weighed and the lots, once an entry of its plan is recorded.
    connect(Consignation, &CastingRecording::entryRecorded, FicheCoulee,
            [this](const JournalEntry &entry, const CastingJob &job) {
                FicheCoulee->setRecordedFacts(job, entry.operatorName, entry.lotA, entry.lotB);
            });
    // The journal keeps it, once the operator has given the lots; until then
    // it stays with its plan, for « Consigner » and the closing question.
    connect(PeseeGuidee, &GuidedWeighingWindow::weighingFinished, this,
            [this](const PourRecord &record) {
                guarded([&] { Consignation->weighingEnded(record); });
            });
    // "&Quitter" has no handler: it closes the window as the close box does.
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    LabelA->OnClick = [this](QObject *sender) { LabelAClick(sender); };
    LabelB->OnClick = [this](QObject *sender) { LabelBClick(sender); };
    ShapeColor->OnMouseUp = [this](QObject *sender, Qt::MouseButton mouseButton) {
        ShapeColorMouseUp(sender, mouseButton);
    };
    PageControl->OnChanging = [this](QObject *sender, bool &allowChange) {
        PageControlChanging(sender, allowChange);
    };
    PageControl->OnChange = [this](QObject *sender) { PageControlChange(sender); };
    TabSheetMatiere->OnShow = [this](QObject *sender) { TabSheetMatiereShow(sender); };
    PageControl->takeWindowPageKeys(this);

#if QT_CONFIG(sessionmanager)
    // Log-off and shut-down ask the closing question too; a refusal cancels them.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
            if (!isVisible() || !manager.allowsInteraction())
                return;
            bool canClose = true;
            const bool ok = guarded([&] { FormCloseQuery(this, canClose); });
            manager.release();
            if (!ok || !canClose)
                manager.cancel();
        });
    }
#endif
}

bool TMainForm::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate) {
        if (!m_activated) {
            m_activated = true;
            ComboBoxMatiere->setFocus(Qt::ActiveWindowFocusReason);
        }
        guarded([this] { FormActivate(this); });
    }
    return handled;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    const bool ok = guarded([&] { FormCloseQuery(this, canClose); });
    if (!ok || !canClose)
        event->ignore();
    else
        event->accept();
}

// Placed once, at the first showing, with the frame's top-left at the centre
// of the desktop (all monitors) for an 800 x 600 frame.
void TMainForm::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        QRect desktop;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            desktop = screen->virtualGeometry();
        const int left = std::max(0, (desktop.width() - 800) / 2);
        const int top = std::max(0, (desktop.height() - 600) / 2);
        move(left, top);
    }
    QWidget::showEvent(event);
}

// Enter and Esc have no default action on the main window.
void TMainForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == TabSheetPrisme)
            ImagePrisme->setGeometry(TabSheetPrisme->rect());
        else if (watched == TabSheetCylindre)
            ImageCylindre->setGeometry(TabSheetCylindre->rect());
    }
    return QWidget::eventFilter(watched, event);
}
