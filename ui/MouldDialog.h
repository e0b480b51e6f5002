#pragma once

// « Moule silicone » : the box a master hangs in and the silicone that fills it.
// The master's file is read by the ovarel-volume command in a child process,
// with the progress window and Esc of the known volume's model; the dialog
// takes the wall, the margin above and below, the rounding step and « boîte la
// plus compacte », and shows the box's inner size, the box's, the master's and
// the silicone's volumes, and for the compact box its upright axis and angle.
//
// The numbers shown are always those of the master and the options shown: a
// change of an option clears them until the next « Calculer ». « Utiliser ce
// volume » hands the mould on (volumeUsed) and closes the dialog.

#include "ModelReader.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ModelFileReading;

class MouldDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MouldDialog(QWidget *parent = nullptr);
    ~MouldDialog() override;

    // ---- Controls
    QLabel *LabelFichierMaitre; // the master's file name, "aucun" at first
    QPushButton *ButtonChoisirMaitre;
    QComboBox *ComboBoxUnite; // the unit of the files that carry none, as on the page
    QLineEdit *EditParoi;     // mm, "10"
    QLineEdit *EditMarge;     // mm; empty: the wall's
    QComboBox *ComboBoxPas;   // "1 mm" or "5 mm"
    QCheckBox *CheckBoxCompact;
    QPushButton *ButtonCalculer;
    QLabel *LabelBoite;         // "70 × 60 × 40 mm"
    QLabel *LabelVolumeBoite;   // "168000.00 mm^3"
    QLabel *LabelVolumeMaitre;  // "6000.00 mm^3"
    QLabel *LabelSilicone;      // "162000.00 mm^3"
    QLabel *LabelOrientation;   // the compact box only: "debout sur z, tournée de 45.00°"
    QLabel *LabelAvertissement; // the open mesh's and the size's warnings, in orange
    QPushButton *ButtonUtiliser;
    QPushButton *ButtonFermer;

    ModelFileReading *reading() const { return m_reading; }

    // The mould the fields ask for. Throws MeshError with the French reason for
    // a wall or margin that does not read or lies outside 1–100 mm.
    TMouldRequest request() const;

    // Reads the mould of the master at `path` with the options shown.
    void readMaster(const QString &path);

    // ---- Handlers
    void ButtonChoisirMaitreClick();
    void ButtonCalculerClick();
    void ButtonUtiliserClick();

signals:
    // `fileName` is the master's, without its folder.
    void volumeUsed(const QString &fileName, const TModelMould &mould);

protected:
    void done(int result) override;

private:
    // Forgets the mould shown.
    void clearResult();
    void showResult(const QString &fileName, const TModelMould &mould);

    ModelFileReading *m_reading;
    QString m_path;     // the master's file; empty until one is chosen
    QString m_fileName; // the name of the mould shown; empty when none is
    TModelMould m_mould;
};
