#pragma once

// The main window: three pages, one per step of the job (volume, material,
// result), and the module state that the pages share.

#include "CastingPlan.h"
#include "CatalogueTable.h"
#include "JobSheet.h"
#include "NumberText.h"

#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CastingJournal;
class CastingRecording;
class GuidedWeighingWindow;
class ClickLabel;
class ColorDialog;
class ColorShape;
class JobSheetOutput;
class ModelFileReading;
struct TModelMould;
struct TModelVolume;
class Memo;
class OpenDialog;
class PageControl;
class PercentBar;
class RadioGroup;
class SiliconeMould;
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
    QComboBox *ComboBoxUniteModele; // "mm", "pouce", "cm" or "m", for the files that carry no unit
    QLabel *LabelModele3D;          // "boitier.stl : 1 204 triangles"
    QLabel *LabelModeleOuvert;      // the open-mesh warning, in orange
    QLabel *LabelModeleTaille;      // the warning on an implausible size, in orange
    QPushButton *ButtonMouleSilicone; // the dialog « Moule silicone », below ButtonModele3D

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
    QPushButton *BitBtnConsigner;   // records the planned grams in the journal
    QPushButton *BitBtnPeser;       // the window « Pesée guidée »
    QLabel *LabelConsignation;      // the last entry recorded: written, or waiting and why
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

    // ---- What the window owns besides its controls ----
    // Reads a model file's volume into EditVolumeConnu.
    ModelFileReading *LecteurModele;
    // The job sheet of the result shown, behind BitBtnImprimer and BitBtnExporterPdf.
    JobSheetOutput *FicheCoulee;
    // The casting journal: its recorder and its window.
    CastingJournal *Journal;
    // The entries made from the plan, behind BitBtnConsigner and the weighing's end.
    CastingRecording *Consignation;
    // The dialog « Moule silicone », whose silicone goes into EditVolumeConnu.
    SiliconeMould *MouleSilicone;
    // The guided weighing of the result shown, behind BitBtnPeser.
    GuidedWeighingWindow *PeseeGuidee;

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
    void LecteurModeleDropped(const QString &path);
    void LecteurModeleFinished(const QString &fileName, const TModelVolume &volume);
    void LecteurModeleFailed(const QString &message);
    void ButtonMouleSiliconeClick(QObject *Sender);
    void MouleSiliconeUsed(const QString &fileName, const TModelMould &mould);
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
    void BitBtnImprimerClick(QObject *Sender);
    void BitBtnExporterPdfClick(QObject *Sender);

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
    void setTabOrders();
    void setAccessibleNames();

    // Where the volume of `shape`'s sub-page comes from.
    VolumeSource volumeSourceOf(VolumeShape shape) const;
    // The margins that the three fields show; a field left incomplete counts as
    // its default.
    CastingMargins castingMargins() const;
    // The job as the pages hold it.
    CastingJob castingJob() const;
    // Computes the plan from what the pages hold, shows it on the result page
    // and offers its sheet.
    void fillResultPage();
    // The material's texts that the sheet carries besides the plan.
    JobSheetMaterial jobSheetMaterial() const;

    bool m_placed = false;    // placed at the desktop centre at the first show
    bool m_activated = false; // the focus went to ComboBoxMatiere at the first activation
    // What each volume of the volume page was made from, recorded when it is
    // made: the sides that gave the prism's and the cylinder's labels (none
    // while a label does not show the volume of the sides the page holds), and
    // the model that gave the known volume's text, with that text.
    std::vector<std::string> m_prismSides;
    std::vector<std::string> m_cylinderSides;
    VolumeSource m_modelSource;
    QString m_modelVolumeText; // empty when the text is not a model's
    // Where the volume carried on came from, taken when the volume page was left.
    VolumeSource m_volumeSource;
};

// The one main window of the program.
extern TMainForm *MainForm;
