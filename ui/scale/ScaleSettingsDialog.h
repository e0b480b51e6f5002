#pragma once

// « Balance… »: the scale's port, framing, protocol and hold time, and
// « Tester », which opens the port with the settings as they stand and shows
// the last 20 lines exactly as received, with the weight read from each.
//
// The weighing window opens it with one call:
//
//     editScaleSettings(this, scale); // scale: the window's ScaleConnection

#include "ScaleSettings.h"
#include "TestView.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;
class ScaleConnection;
struct ScaleLiveReading;

class ScaleSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ScaleSettingsDialog(const ScaleSettings &settings, QWidget *parent = nullptr);
    ~ScaleSettingsDialog() override;

    QComboBox *ComboPort; // editable: a port of the list, or a path typed
    QLabel *LabelAdaptateur;
    QComboBox *ComboVitesse; // editable: a speed of the list, or one typed
    QComboBox *ComboBits;
    QComboBox *ComboParite;
    QComboBox *ComboStop;
    QComboBox *ComboProtocole;
    QDoubleSpinBox *EditDuree; // the hold time in s, for plain continuous scales
    QPushButton *BtnActualiser;
    QPushButton *BtnTester;
    QLabel *LabelEtat;        // the live reading of the test, or why the port is closed
    QTableWidget *GrilleTest; // « Reçu », « Lecture »: the test view, oldest first

    // The settings as the fields stand.
    ScaleSettings settings() const;
    // The connection « Tester » opened, until the dialog closes.
    ScaleConnection *testConnection() const { return m_test; }

    // Fills the port list again from the ports present now.
    void listPorts();

    // Saves the settings and closes. A port that cannot be opened is said, and
    // saved only if the user answers Yes.
    void accept() override;

private:
    void BtnTesterClick();
    void ComboPortActivated(int index);
    void ComboPortTextChanged();
    void ComboProtocoleChange();
    void testReceived();
    void testReading(const ScaleLiveReading &reading);
    void stopTest();

    ScaleConnection *m_test = nullptr;
};

// Opens « Balance… » modally over `parent`, through the dialogs seam. `live`
// (may be null) is the window's connection: it lets go of the port while the
// dialog is open, so that « Tester » can open it, and starts again afterwards
// with the settings saved, or with its own when the dialog is cancelled.
// Returns true when settings were saved.
bool editScaleSettings(QWidget *parent, ScaleConnection *live);

// The weight or state of a test line, as the test view shows it.
QString testReadingText(const TTestLine &line);
