#pragma once

// The main window: three pages, one per step of the job (volume, material,
// result), and the module state that the pages share.

#include "CastingMargins.h"
#include "CatalogueTable.h"
#include "JobSheet.h"
#include "NumberText.h"
#include "VolumeRules.h"

#include <QWidget>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTimer;

class CastingJournal;
class ClickLabel;
class ColorDialog;
class ColorShape;
class ModelReader;
struct TModelVolume;
class Memo;
class OpenDialog;
class PageControl;
class PercentBar;
class RadioGroup;
class SpinButton;
class TabSheet;

// ---- Module state, alive for the whole run ----

// The catalogue: Matieres, NbMatieres, IndexMatiere, CatalogueCharge, CatalogueModifie.
extern TCatalogueTable Catalogue;
// The volume text and shape word carried from the volume page to the result page.
extern std::string VolumeRetenu;
extern std::string FormeRetenue;
// True until the main window has been activated once.
extern bool PremiereActivation;

// Puts the module state back to its start values. The program never calls it;
// tests do, as they open the window many times in one process.
void resetModuleState();

// Creates the program's three windows, hidden, in this order: MainForm, AboutBox,
// FormSplashScreen (whose timer starts counting then).
void createWindows();
// Destroys the three windows; their references become null.
void destroyWindows();

class TMainForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Puts the material page into edit mode (true) or read-only mode (false).
    void setEditMode(bool on);

    // ---- Controls, named as in the layout ----
    ::PageControl *PageControl;
    TabSheet *TabSheetVolume;
    TabSheet *TabSheetMatiere;
    TabSheet *TabSheetResultat;

    // Page "1. Calcul du Volume"
    ::PageControl *PageControlVolume;
    TabSheet *TabSheetPrisme;
    TabSheet *TabSheetCylindre;
    TabSheet *TabSheetVolumeconn;

    QLabel *ImagePrisme;
    QLabel *Affichage_Volume_Prisme;
    QLabel *Volume_prisme;
    QLineEdit *EditLongueur;
    SpinButton *UpDownLongueur;
    SpinButton *UpDownHauteur;
    SpinButton *UpDownLargeur;
    QLineEdit *EditLargeur;
    QLineEdit *EditHauteur;

    QLabel *ImageCylindre;
    QLabel *Afffichage_Volume_Cylindre;
    QLabel *Volume_Cylindre;
    QLineEdit *EditDiametre;
    QLineEdit *EditHauteurCylindre;
    SpinButton *UpDownDiametre;
    SpinButton *UpDownHauteurCyllindre;

    QLabel *Image3;
    QLabel *Labelmm3VolumeConnu;
    QLineEdit *EditVolumeConnu;
    // The volume read from a 3-D model file, below the picture and the edit.
    QPushButton *ButtonModele3D;
    QLabel *LabelUniteModele;
    QComboBox *ComboBoxUniteModele; // "mm" or "pouce", for the files that carry no unit
    QLabel *LabelModele3D;          // "boitier.stl : 1 204 triangles"
    QLabel *LabelModeleOuvert;      // the open-mesh warning, in orange

    // Page "2. Sélection de la Matiere"
    QComboBox *ComboBoxMatiere;
    QGroupBox *GroupBoxDescrProd;
    QPushButton *ButtonAjouter;
    QPushButton *ButtonModifier;
    QPushButton *ButtonEnregistrer;
    QPushButton *ButtonSupprimer;
    QLabel *LabelDescr;
    Memo *MemoDescription;
    QGroupBox *GroupBoxCouleur;
    QLabel *LabelApp;
    Memo *MemoApplications;
    RadioGroup *RadioGroupAouB;
    QLabel *LabelDensite;
    QLineEdit *EditDensite;
    QLabel *LabelRapport;
    ClickLabel *LabelA;
    PercentBar *GaugeA;
    ClickLabel *LabelB;
    PercentBar *GaugeB;
    QCheckBox *CheckBoxTransparent;
    ColorShape *ShapeColor;

    // Page "3. Résultat"
    QLabel *Image2;
    QGroupBox *GroupBoxRecapitulatif;
    QGroupBox *GroupBoxCalculs;
    QGroupBox *GroupBoxConseil;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QPushButton *BitBtnImprimer;    // the job sheet's print preview
    QPushButton *BitBtnExporterPdf; // the job sheet saved as a PDF
    QPushButton *BitBtnJournal;     // the window « Journal des coulées »
    QLabel *LabelRecapVol;
    QLabel *LabelRecapForme;
    QLabel *LabelRecapMatiere;
    QLabel *LabelRecapDensite;
    QLabel *LabelRecapPoids;
    QLabel *Image1;
    QLabel *LabelResSup;
    QLabel *LabelResInf;
    QLabel *LabelConseil1;
    QLabel *LabelConseil2;
    // "Marges de coulée": the casting margins counted in the grams
    QGroupBox *GroupBoxMarges;
    QLabel *LabelPieces;
    QLineEdit *EditPieces;
    QLabel *LabelPertes;
    QLineEdit *EditPertes;
    QLabel *LabelPertesUnite;
    QLabel *LabelResidu;
    QLineEdit *EditResidu;
    QLabel *LabelResiduUnite;
    QLabel *LabelRecapMarges; // the weight to prepare with the margins

    // Dialogs owned by the window
    ::OpenDialog *OpenDialog;
    ::ColorDialog *ColorDialog;
    // The casting journal: its recorder and its window.
    CastingJournal *Journal;
    // The child process that reads a model, and its progress once it lasts.
    ModelReader *LecteurModele;
    QProgressDialog *ProgressModele = nullptr;

    // ---- Event handlers, bound by the layout ----
    void FormActivate(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void PageControlChanging(QObject *Sender, bool &AllowChange);
    void PageControlChange(QObject *Sender);
    void TabSheetMatiereShow(QObject *Sender);
    void EditChange(QObject *Sender);
    void EditCylindreChange(QObject *Sender);
    void EditVolumeConnuChange(QObject *Sender);
    void ButtonModele3DClick(QObject *Sender);
    void UpDownLongueurClick(QObject *Sender, StepDirection Button);
    void UpDownLargeurClick(QObject *Sender, StepDirection Button);
    void UpDownHauteurClick(QObject *Sender, StepDirection Button);
    void UpDownDiametreClick(QObject *Sender, StepDirection Button);
    void UpDownHauteurCyllindreClick(QObject *Sender, StepDirection Button);
    void ComboBoxMatiereChange(QObject *Sender);
    void ButtonAjouterClick(QObject *Sender);
    void ButtonModifierClick(QObject *Sender);
    void ButtonEnregistrerClick(QObject *Sender);
    void ButtonSupprimerClick(QObject *Sender);
    void LabelAClick(QObject *Sender);
    void LabelBClick(QObject *Sender);
    void ShapeColorMouseUp(QObject *Sender, Qt::MouseButton Button);
    void BitBtn1Click(QObject *Sender);
    void EditMargeChange(QObject *Sender);
    void EditMargeExit(QObject *Sender);

    // The margins that the three fields show; a field left incomplete counts as
    // its default.
    CastingMargins castingMargins() const;
    void BitBtnImprimerClick(QObject *Sender);
    void BitBtnExporterPdfClick(QObject *Sender);

    // The job sheet of the result page as it stands, dated now. Only valid
    // while jobSheetReady() is true.
    JobSheet jobSheet() const;
    // True when the result page shows a complete result: the last entry filled
    // all its labels. A failed entry leaves labels of an earlier result, which
    // no sheet may carry.
    bool jobSheetReady() const { return m_sheet.has_value(); }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Keeps the prism and cylinder drawings stretched over their sub-pages.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildVolumePage();
    void buildMaterialPage();
    void buildResultPage();
    void bindEvents();
    void buildModelControls();

    // Reading a model file into EditVolumeConnu. While the child runs, the
    // window takes no input but Esc, which cancels the reading.
    void readModelFile(const QString &path);
    void modelRead(const TModelVolume &volume);
    void modelFailed(const QString &reason);
    void cancelModelRead();
    void endModelRead();
    void showModelProgress();
    bool filterModelEvent(QObject *watched, QEvent *event);

    QString m_modelFile;       // the file being read, then the one last read
    QString m_modelVolumeText; // the text the last model gave to EditVolumeConnu
    QTimer *m_modelProgressTimer = nullptr;
    void setTabOrders();
    void setAccessibleNames();
    // Computes the result page from what the pages hold.
    void fillResultPage();
    // The sheet's texts, taken from the result page just filled from `texts`.
    JobSheet makeJobSheet(const ResultTexts &texts) const;
    // Where the volume comes from, as the volume page shows it when it is left.
    QString describeVolumeSource(VolumeShape shape) const;
    void setJobSheet(std::optional<JobSheet> sheet);

    bool m_placed = false;    // placed at the desktop centre at the first show
    bool m_activated = false; // the focus went to ComboBoxMatiere at the first activation
    // Where the volume carried on came from, told when the volume page was left.
    QString m_volumeSource;
    QString m_volumeModelFile; // the model file that gave the volume carried on, if one did
    // The sheet of the result shown, set only when the result page was filled whole.
    std::optional<JobSheet> m_sheet;
};

// The one main window of the program.
extern TMainForm *MainForm;
