// « Balance… »: its settings kept in QSettings, « Tester » on a real
// pseudo-terminal, the port that cannot be opened, and the window's connection
// letting go of the port while it is open.

#include "MainFixture.h"
#include "ScaleConnection.h"
#include "ScaleSettingsDialog.h"
#include "ScaleSimulator.h"
#include "WindowDriving.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Fills in the scale settings dialog through its own widgets, then judges the outcome by what
// loadScaleSettings() returns, by the test grid and its state label, or by a ScaleConnection. A
// MainFixture comes first in each test, because the checks count on starting with no saved scale
// settings. The « Tester » cases take frames from a simulator or from a bare pseudo-terminal and
// wait for the rows they produce. The last case goes through editScaleSettings(), which ties the
// dialog to a running connection.
class TestScaleDialog : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void settingsKept_data();
    void settingsKept();
    void damagedSettingsReadAsDefaults();
    void testerShowsLinesAsReceived();
    void testerKeepsTwentyLines();
    void testerSaysWhyThePortIsClosed();
    void unopenablePortAskedBeforeSaving_data();
    void unopenablePortAskedBeforeSaving();
    void liveConnectionLetsGoOfThePort();

private:
    // Gives an empty string for a cell with no item, so a missing cell fails a comparison instead
    // of dereferencing null.
    QString cell(QTableWidget *grid, int row, int column)
    {
        return grid->item(row, column) ? grid->item(row, column)->text() : QString();
    }
};

void TestScaleDialog::defaults()
{
    MainFixture f;
    const ScaleSettings s = loadScaleSettings();
    QCOMPARE(s, ScaleSettings{});
    // Comparing with ScaleSettings{} would still pass if the defaults themselves changed; the
    // lines from here pin the actual values.
    QCOMPARE(s.Baud, 9600);
    QCOMPARE(framingText(s), QStringLiteral("8N1"));
    QCOMPARE(s.Hold.count(), 500);
    QVERIFY(s.Port.isEmpty());
    ScaleSettingsDialog d(s);
    QCOMPARE(d.ComboVitesse->currentText(), QStringLiteral("9600"));
    QCOMPARE(d.ComboParite->currentText(), QStringLiteral("Aucune"));
    QCOMPARE(d.EditDuree->text(), QStringLiteral("0.5 s"));
    QVERIFY(!d.EditDuree->isEnabled()); // the command–response scale says when it is stable
    // An untouched dialog must give back exactly the settings it was built from, including the
    // hold time in its disabled field.
    QCOMPARE(d.settings(), s);
}

void TestScaleDialog::settingsKept_data()
{
    // Three characters: data bits, parity letter, stop bits. settingsKept() takes them apart with
    // left(1), [1] and right(1), so 7E1 means 7 bits, E, 1 stop bit.
    QTest::addColumn<QString>("framing");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<double>("hold");
    QTest::newRow("7E1, header") << "7E1" << int(TScaleProtocol::ContinuousHeader) << "2400" << 0.5;
    QTest::newRow("8O1, plain, 1.5 s")
        << "8O1" << int(TScaleProtocol::ContinuousPlain) << "19200" << 1.5;
    QTest::newRow("8N2, speed typed")
        << "8N2" << int(TScaleProtocol::CommandResponse) << "14400" << 0.5;
}

// Set in the dialog, saved by « Enregistrer », read back by the next start.
void TestScaleDialog::settingsKept()
{
    QFETCH(QString, framing);
    QFETCH(int, protocol);
    QFETCH(QString, baud);
    QFETCH(double, hold);
    MainFixture f;
    ScaleSettingsDialog d(loadScaleSettings());
    d.ComboVitesse->setEditText(baud);
    d.ComboBits->setCurrentText(framing.left(1));
    // The position of the letter in NEO serves as the combo index: N gives 0, E gives 1, O gives
    // 2. Reordering the parity entries in the dialog breaks this line.
    d.ComboParite->setCurrentIndex(QStringLiteral("NEO").indexOf(framing[1]));
    d.ComboStop->setCurrentText(framing.right(1));
    d.ComboProtocole->setCurrentIndex(d.ComboProtocole->findData(protocol));
    QCOMPARE(d.EditDuree->isEnabled(), protocol == int(TScaleProtocol::ContinuousPlain));
    d.EditDuree->setValue(hold);
    d.accept(); // no port: nothing to check, nothing asked
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const ScaleSettings s = loadScaleSettings();
    QCOMPARE(framingText(s), framing);
    QCOMPARE(s.Baud, baud.toInt());
    QCOMPARE(int(s.Protocol), protocol);
    // The field is in seconds and Hold in milliseconds: 1.5 is kept as 1500.
    QCOMPARE(s.Hold.count(), qRound(hold * 1000));
}

void TestScaleDialog::damagedSettingsReadAsDefaults()
{
    MainFixture f;
    // Must name the same store and keys as loadScaleSettings(): if they drifted apart, the bad
    // values would go unread and the test would pass without checking anything.
    QSettings raw(QSettings::UserScope, QStringLiteral("Ovarel"), QStringLiteral("Ovarel"));
    raw.setValue("Balance/Vitesse", "vite");
    raw.setValue("Balance/BitsDeDonnees", "5");
    raw.setValue("Balance/Parite", "mark");
    raw.setValue("Balance/BitsDeStop", "3");
    raw.setValue("Balance/Protocole", "inconnu");
    raw.setValue("Balance/DureeStabiliteMs", "0");
    raw.sync();
    QCOMPARE(loadScaleSettings(), ScaleSettings{});
}

void TestScaleDialog::testerShowsLinesAsReceived()
{
    MainFixture f;
    ScaleSimulator sim({"--protocole", "continu-entete", "--final", "12", "--debit", "40",
                        "--depart", "0", "--stabilisation", "0.2", "--parasites"});
    ScaleSettingsDialog d(loadScaleSettings());
    d.ComboPort->setEditText(sim.path());
    d.ComboProtocole->setCurrentIndex(
        d.ComboProtocole->findData(int(TScaleProtocol::ContinuousHeader)));
    click(d.BtnTester);
    QVERIFY(d.testConnection());
    QTRY_VERIFY_WITH_TIMEOUT(d.LabelEtat->text() == QStringLiteral("12 g, stable"), 8000);
    QTRY_VERIFY(d.GrilleTest->rowCount() > 0);
    // Nothing from here on runs the event loop, so no new frame can shift the rows while they are
    // read.
    const int last = d.GrilleTest->rowCount() - 1;
    QCOMPARE(cell(d.GrilleTest, last, 0), QStringLiteral("ST,+00012.00  g<CR><LF>"));
    QCOMPARE(cell(d.GrilleTest, last, 1), QStringLiteral("12 g, stable"));
    // Without this flag the loop would pass on a grid holding no unreadable frame at all.
    bool noiseShown = false;
    for (int row = 0; row < d.GrilleTest->rowCount(); ++row)
        if (cell(d.GrilleTest, row, 1) == QStringLiteral("trame illisible")) {
            noiseShown = true;
            QVERIFY2(cell(d.GrilleTest, row, 0).contains(u'<'),
                     qPrintable(cell(d.GrilleTest, row, 0)));
        }
    QVERIFY(noiseShown);
}

void TestScaleDialog::testerKeepsTwentyLines()
{
    MainFixture f;
    PseudoTerminal pty;
    ScaleSettingsDialog d(loadScaleSettings());
    d.ComboPort->setEditText(pty.path());
    d.ComboProtocole->setCurrentIndex(
        d.ComboProtocole->findData(int(TScaleProtocol::ContinuousPlain)));
    click(d.BtnTester);
    QByteArray frames;
    // Numbers the frames 1.5 to 25.5 kg so that each row can be told from its neighbours; %1 takes
    // i and .5 follows it as plain text.
    for (int i = 1; i <= 25; ++i)
        frames += QStringLiteral("+ %1.5 kg\r\n").arg(i).toLatin1();
    QVERIFY(pty.write(frames + "+ 7.1 ct\r\n"));
    // 26 lines go in and 20 stay: the six oldest, 1.5 to 6.5 kg, are dropped and 7.5 kg moves to
    // row 0. The count can reach 20 before the last line is in, hence the second wait on row 19.
    QTRY_COMPARE(d.GrilleTest->rowCount(), 20);
    QTRY_COMPARE(cell(d.GrilleTest, 19, 0), QStringLiteral("+ 7.1 ct<CR><LF>"));
    QCOMPARE(cell(d.GrilleTest, 19, 1), QStringLiteral("unité non prise en charge « ct »"));
    QCOMPARE(cell(d.GrilleTest, 0, 0), QStringLiteral("+ 7.5 kg<CR><LF>"));
    QCOMPARE(cell(d.GrilleTest, 0, 1), QStringLiteral("7500 g, en mouvement"));
}

void TestScaleDialog::testerSaysWhyThePortIsClosed()
{
    MainFixture f;
    ScaleSettingsDialog d(loadScaleSettings());
    d.ComboPort->setEditText(f.path(QStringLiteral("ttyUSB9")));
    click(d.BtnTester);
    // Read straight after the click, with no wait: the failure to open has to be reported before
    // click() returns.
    QCOMPARE(d.LabelEtat->text(),
             QStringLiteral("Le port « %1 » n'existe pas : vérifiez que la balance ou son "
                            "adaptateur est branché, et le chemin du port.")
                 .arg(f.path(QStringLiteral("ttyUSB9"))));
    QCOMPARE(d.GrilleTest->rowCount(), 0);
    d.ComboPort->setEditText(QString());
    click(d.BtnTester);
    QCOMPARE(d.LabelEtat->text(), QStringLiteral("Aucun port choisi."));
}

void TestScaleDialog::unopenablePortAskedBeforeSaving_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("kept by No") << int(MsgButton::No);
    QTest::newRow("saved by Yes") << int(MsgButton::Yes);
}

void TestScaleDialog::unopenablePortAskedBeforeSaving()
{
    QFETCH(int, answer);
    MainFixture f;
    const QString path = f.path(QStringLiteral("absent"));
    // Queued before accept(), because the question is asked and answered inside that call.
    f.dialogs.answerMessage(MsgButton(answer));
    ScaleSettingsDialog d(loadScaleSettings());
    d.ComboPort->setEditText(path);
    d.accept();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages[0].text.startsWith(
        QStringLiteral("Le port « %1 » n'existe pas").arg(path)));
    QVERIFY(f.dialogs.messages[0].text.endsWith(
        QStringLiteral("Enregistrer ces réglages quand même ?")));
    const bool saved = answer == int(MsgButton::Yes);
    QCOMPARE(d.result() == QDialog::Accepted, saved);
    // After No the port is still empty, as the test started without one; after Yes the missing
    // path is stored as typed.
    QCOMPARE(loadScaleSettings().Port, saved ? path : QString());
}

// The window's connection closes the port while « Balance… » is open, and
// takes the settings saved when it closes.
void TestScaleDialog::liveConnectionLetsGoOfThePort()
{
    MainFixture f;
    // Two terminals, so that the port read back at the end shows whether the connection took the
    // new settings or kept the old.
    PseudoTerminal before, after;
    ScaleConnection live;
    ScaleSettings s;
    s.Port = before.path();
    live.start(s);
    QVERIFY(live.isOpen());
    // Starts true so that the check below also fails if the callback never runs.
    bool openWhileShown = true;
    f.dialogs.answerModal(QDialog::Accepted, [&](QDialog &dialog) {
        openWhileShown = live.isOpen();
        auto &d = static_cast<ScaleSettingsDialog &>(dialog);
        d.ComboPort->setEditText(after.path());
        d.accept();
    });
    QVERIFY(editScaleSettings(nullptr, &live));
    QVERIFY(!openWhileShown);
    QCOMPARE(f.dialogs.modals, QStringList{QStringLiteral("ScaleSettingsDialog")});
    QCOMPARE(live.settings().Port, after.path());
    QVERIFY(live.isOpen());

    // Cancelled: the connection goes on as it was.
    f.dialogs.answerModal(QDialog::Rejected);
    // A refused dialog returns false, yet the connection must be open again on the port from the
    // first half.
    QVERIFY(!editScaleSettings(nullptr, &live));
    QCOMPARE(live.settings().Port, after.path());
    QVERIFY(live.isOpen());
}

QTEST_MAIN(TestScaleDialog)
#include "tst_scale_dialog.moc"
