// The sub-page "Volume connu" reading the volume from a 3-D model file through
// the ovarel-volume command: the button, a drop, the unit choice, bad and
// crashing files, the progress and Esc.
#include "MainFixture.h"
#include "ModelFiles.h"
#include "ModelFixtures.h"
#include "WindowDriving.h"

#include "JobSheetOutput.h"
#include "ModelFileReading.h"
#include "ModelReader.h"
#include "NumberText.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// A closed box of 10 by 20 by 30, so its volume is 6000 and its six faces make 12 triangles. Most
// expected values below come from these two numbers.
const auto Box = fixtures::box({0, 0, 0}, {10, 20, 30});
// One inch is 25.4 mm, so a volume read in inches grows by the cube, 16387.064, and not by 25.4.
const double CubicInch = 25.4 * 25.4 * 25.4;
// The no-break space expected between groups of digits. An ordinary space looks the same on screen
// but would fail the comparison.
const QString Nbsp = QString(QChar(0x00A0));

} // namespace

// Drives the real window through scripted dialogs, clicks and key presses, and checks what a model
// file leaves in the volume edit, the labels and the job sheet. A typical test calls start(),
// picks a model, waits for the reader to stop and then compares. Tests that need a slow, crashing
// or absent command put another program in its place before picking the model. The last test needs
// no window: it checks the parsing of the command's output line and the building of its arguments
// directly.
class ModelFileTest : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() and dropped by cleanup(), so no window, catalogue or scripted answer
    // passes from one test row to the next.
    std::unique_ptr<MainFixture> m_fixture;
    // Borrowed from the fixture and not deleted here. It is null until start() has run, so a test
    // calls start() before touching it.
    TMainForm *w = nullptr;

    // The reference points into the current fixture: it is good only between init() and cleanup().
    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // The window on the sub-page "Volume connu", a material shown.
    void start()
    {
        // The catalogue is written first, so that it is already there when the window starts.
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        w->PageControl->setActivePageIndex(0);
        // Index 2 is the sub-page under test. escCancels() relies on it when it checks that a
        // click on tab 0 changed nothing.
        w->PageControlVolume->setActivePageIndex(2);
    }

    // Writes a model in a folder of its own, not the working folder.
    QString writeModel(const QString &name, const QByteArray &content)
    {
        return writeModelFile(*m_fixture, name, content);
    }

    // A program standing in for the command.
    QString writeProgram(const QString &name, const QByteArray &script)
    {
        return writeProgramFile(*m_fixture, name, script);
    }

    // Picks a model the way a user does, through the button and the file dialog. It returns
    // without waiting for the result, so a test can look at the reading while it runs or call
    // waitForTheReader() to get past it.
    void pickModel(const QString &path)
    {
        // The answer must be queued before the click, because the click is what opens the dialog.
        scripted().answerOpenFile(path);
        click(w->ButtonModele3D);
    }

    // Polls while events keep running, for at most 20 seconds, and passes at once when nothing is
    // being read. On a timeout the macro returns from this helper only: the failure is recorded,
    // but the calling test goes on to its next line.
    void waitForTheReader() { QTRY_VERIFY_WITH_TIMEOUT(!w->LecteurModele->isRunning(), 20000); }

private slots:
    // Qt Test runs this before each data row, not just once per test function, so two rows may
    // write files of the same name.
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // The replacement program is set through a free function, not through the fixture, so
        // dropping the fixture would not undo it. Without this line the slow or crashing script of
        // one test would be used by the next.
        setVolumeProgram(QString());
        // Cleared before the fixture goes, so that the pointer does not outlive the window.
        w = nullptr;
        m_fixture.reset();
    }

    void controlsAtTheirDefaults()
    {
        start();
        QCOMPARE(w->ButtonModele3D->text(), QStringLiteral("Depuis un modèle 3D…"));
        QCOMPARE(w->LabelUniteModele->text(), QStringLiteral("Unité du fichier :"));
        QCOMPARE(w->ComboBoxUniteModele->currentText(), QStringLiteral("mm"));
        QCOMPARE(w->ComboBoxUniteModele->count(), 4);
        QCOMPARE(w->ComboBoxUniteModele->itemText(1), QStringLiteral("pouce"));
        // Centimetres and metres come after the original two.
        QCOMPARE(w->ComboBoxUniteModele->itemText(2), QStringLiteral("cm"));
        QCOMPARE(w->ComboBoxUniteModele->itemText(3), QStringLiteral("m"));
        QCOMPARE(w->ComboBoxUniteModele->geometry(), QRect(280, 441, 73, 25));
        QCOMPARE(w->LabelModele3D->text(), QString());
        QCOMPARE(w->LabelModeleTaille->text(), QString());
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
        // The new controls cover none of the sub-page's older ones.
        const QList<QWidget *> added = {w->ButtonModele3D,      w->LabelUniteModele,
                                        w->ComboBoxUniteModele, w->LabelModele3D,
                                        w->LabelModeleOuvert,   w->LabelModeleTaille};
        // geometry() is relative to the parent widget, so these comparisons hold for controls that
        // sit directly on the sub-page. A control moved into a nested container would need its
        // rectangle mapped first.
        for (QWidget *a : added) {
            QVERIFY(w->TabSheetVolumeconn->rect().contains(a->geometry()));
            for (QWidget *old : {static_cast<QWidget *>(w->EditVolumeConnu),
                                 static_cast<QWidget *>(w->Labelmm3VolumeConnu)})
                QVERIFY2(!a->geometry().intersects(old->geometry()), qPrintable(a->objectName()));
            // A control overlaps itself, hence the a == b exception.
            for (QWidget *b : added)
                QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
        }
    }

    // The column "line" is the whole text expected beside the button, file name included, and
    // "open" tells whether the open-mesh label must be filled.
    void readsTheVolume_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("inch");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("open");
        // The expected volume goes through realToStr(), so these rows check the value. The literal
        // form "6000.00" is pinned by other tests, such as badFileLeavesTheEdit().
        QTest::newRow("binary STL")
            << "boitier.stl" << bytes(fixtures::binaryStl(Box)) << false
            << QString::fromStdString(realToStr(6000)) << "boitier.stl : 12 triangles" << false;
        QTest::newRow("3MF") << "boitier.3mf" << bytes(fixtures::threeMf(Box)) << false
                             << QString::fromStdString(realToStr(6000))
                             << "boitier.3mf : 12 triangles" << false;
        // 6000 cubic inches are 6000 × 16387.064 = 98322384 mm³.
        QTest::newRow("STL in inches") << "boitier.stl" << bytes(fixtures::asciiStl(Box)) << true
                                       << QString::fromStdString(realToStr(6000 * CubicInch))
                                       << "boitier.stl : 12 triangles" << false;
        // The box lacks one 10 by 20 face, hence 10 triangles instead of 12. The volume expected
        // is the full one less the pyramid standing on the missing face with its tip at half the
        // height: 10 × 20 × 15 / 3 = 1000, which leaves 5000. Measuring from another reference
        // point would give another figure for an open mesh.
        QTest::newRow("open OBJ") << "ouvert.obj"
                                  << bytes(fixtures::obj(
                                         fixtures::box({0, 0, 0}, {10, 20, 30}, false, true)))
                                  << false
                                  << QString::fromStdString(realToStr(6000 - 10 * 20 * 15 / 3.0))
                                  << "ouvert.obj : 10 triangles" << true;
        // Past 999 triangles the count is grouped by three digits.
        std::vector<fixtures::Triangle> many;
        // The boxes are 1 wide and start 20 apart, so they do not touch and their volumes simply
        // add up: 101 × 6 = 606, with 101 × 12 = 1212 triangles.
        for (int i = 0; i < 101; ++i)
            many = fixtures::joined(many, fixtures::box({i * 20.0, 0, 0}, {1, 2, 3}));
        QTest::newRow("1 212 triangles") << "boites.stl" << bytes(fixtures::binaryStl(many))
                                         << false << QString::fromStdString(realToStr(101 * 6))
                                         << "boites.stl : 1" + Nbsp + "212 triangles" << false;
        // Passed after "--", never taken for an option of the command.
        QTest::newRow("name starting with a dash")
            << "-inch.stl" << bytes(fixtures::binaryStl(Box)) << false
            << QString::fromStdString(realToStr(6000)) << "-inch.stl : 12 triangles" << false;
    }
    void readsTheVolume()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(bool, inch);
        QFETCH(QString, volume);
        QFETCH(QString, line);
        QFETCH(bool, open);
        start();
        const QString model = writeModel(fileName, content);
        // Noted after the window has started and the model is written, so the comparison further
        // down covers only the picking and the reading.
        const QString folder = QDir::currentPath();
        // The unit is chosen before the file is picked, so that it is in force when the reading
        // starts.
        w->ComboBoxUniteModele->setCurrentIndex(inch ? 1 : 0);
        pickModel(model);
        // Exactly one dialog must have opened. A failure here also ends the test before first() is
        // called on an empty list.
        QCOMPARE(scripted().openFiles.size(), 1);
        QCOMPARE(scripted().openFiles.first().filter,
                 QStringLiteral("Modèles 3D (*.stl *.3mf *.obj *.ply)"));
        waitForTheReader();
        // Compared before the volume, so that a failed reading shows its own message in the test
        // log rather than just a wrong number.
        QCOMPARE(scripted().errors, QStringList());
        QCOMPARE(w->EditVolumeConnu->text(), volume);
        QCOMPARE(w->LabelModele3D->text(), line);
        QCOMPARE(w->LabelModeleOuvert->text().isEmpty(), !open);
        // Only the catalogue's dialog moves the working folder.
        QCOMPARE(QDir::currentPath(), folder);
        // The page flow carries the volume on as if typed.
        clickTab(w->PageControl, 1);
        QCOMPARE(w->PageControl->activePageIndex(), 1);
        // VolumeRetenu is a global, not a field of the window. It must hold the same text as the
        // edit, so nothing may be reformatted on the way to the next page.
        QCOMPARE(QString::fromStdString(VolumeRetenu), volume);
        // The job sheet names the model that gave the volume.
        clickTab(w->PageControl, 2);
        // The sheet is read only once it reports itself ready.
        QVERIFY(w->FicheCoulee->ready());
        QCOMPARE(w->FicheCoulee->sheet().modelFile, fileName);
    }

    void openMeshWarnsInOrange()
    {
        start();
        pickModel(writeModel("ouvert.stl", bytes(fixtures::binaryStl(
                                               fixtures::box({0, 0, 0}, {1, 1, 1}, false, true)))));
        waitForTheReader();
        QCOMPARE(w->LabelModeleOuvert->text(),
                 QStringLiteral("Maillage ouvert : volume approximatif"));
        const QColor text = w->LabelModeleOuvert->palette().color(QPalette::WindowText);
        // A range rather than one exact shade: (255, 128, 0) passes, while pure red fails on green
        // 0 and yellow fails on green 255.
        QVERIFY(text.red() > 200 && text.green() > 80 && text.green() < 160 && text.blue() < 60);
    }

    // A typed volume no longer comes from the model, so both the label and the sheet's file name
    // must be emptied, while the source stays "Volume connu".
    void typingOverTheVolumeForgetsTheFile()
    {
        start();
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        QVERIFY(!w->LabelModele3D->text().isEmpty());
        typeOver(w->EditVolumeConnu, "125");
        QCOMPARE(w->LabelModele3D->text(), QString());
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("125"));
        // Nor does the job sheet name it.
        clickTab(w->PageControl, 2);
        QVERIFY(w->FicheCoulee->ready());
        QCOMPARE(w->FicheCoulee->sheet().modelFile, QString());
        QCOMPARE(w->FicheCoulee->sheet().volumeSource, QStringLiteral("Volume connu"));
    }

    // Three different failures with three different messages: no content at all, content of no
    // known format, and a recognised STL that holds nothing.
    void badFileLeavesTheEdit_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "vide.stl" << QByteArray() << "vide.stl : fichier vide.";
        QByteArray noise;
        // Noise that is the same on every run: it begins 7, 138, 18. As 251 is prime, the bytes go
        // through all 251 values before they repeat.
        for (int i = 0; i < 3000; ++i)
            noise.append(static_cast<char>((i * 131 + 7) % 251));
        QTest::newRow("random bytes") << "bruit.stl" << noise << "bruit.stl : format non reconnu.";
        QTest::newRow("no triangle")
            << "rien.stl" << QByteArray("solid x\nendsolid x\n") << "rien.stl : aucun triangle.";
    }
    // A good model is read first, so that the edit and the label hold something a failed reading
    // could wrongly wipe or replace.
    void badFileLeavesTheEdit()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        start();
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        const QString line = w->LabelModele3D->text();
        pickModel(writeModel(fileName, content));
        waitForTheReader();
        // The list must hold this one message and no other, which also shows that the first
        // reading raised none.
        QCOMPARE(scripted().errors, QStringList{error});
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("6000.00"));
        QCOMPARE(w->LabelModele3D->text(), line);
    }

    // A reading that fails or is cancelled leaves the volume of the model
    // read before: the job sheet still names that model, not the later file.
    void sheetNamesTheModelThatGaveTheVolume_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("a later file that could not be read") << false;
        QTest::newRow("a later reading cancelled") << true;
    }
    void sheetNamesTheModelThatGaveTheVolume()
    {
        QFETCH(bool, cancelled);
        start();
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        if (cancelled) {
            // Set only after the first model is read, since that reading needs the ordinary
            // command. The exec makes sleep take the place of the shell, so ending the child ends
            // the sleep too and leaves no stray process.
            setVolumeProgram(writeProgram("lent.sh", "#!/bin/sh\nexec sleep 30\n"));
            pickModel(writeModel("autre.stl", bytes(fixtures::binaryStl(Box))));
            QVERIFY(w->LecteurModele->isRunning());
            QTest::keyClick(w->EditVolumeConnu, Qt::Key_Escape);
            // Checked without waiting: the cancel must be complete by the time the key press
            // returns.
            QVERIFY(!w->LecteurModele->isRunning());
        } else {
            pickModel(writeModel("vide.stl", QByteArray()));
            waitForTheReader();
            QCOMPARE(scripted().errors.size(), 1);
        }
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("6000.00"));
        clickTab(w->PageControl, 2);
        QVERIFY(w->FicheCoulee->ready());
        QCOMPARE(w->FicheCoulee->sheet().modelFile, QStringLiteral("boitier.stl"));
        QCOMPARE(w->FicheCoulee->sheet().volumeSource, QStringLiteral("Volume connu"));
    }

    void cancelledDialogReadsNothing()
    {
        start();
        // std::nullopt stands for a dialog closed without a choice.
        scripted().answerOpenFile(std::nullopt);
        click(w->ButtonModele3D);
        QVERIFY(!w->LecteurModele->isRunning());
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
    }

    // A file that crashes the reader ends the child, never the window.
    void crashingReaderLeavesTheWindow()
    {
        start();
        // $$ is the shell's own process number, so the child dies from a signal instead of
        // returning an exit code.
        setVolumeProgram(writeProgram("lecteur.sh", "#!/bin/sh\nkill -SEGV $$\n"));
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        QCOMPARE(scripted().errors.size(), 1);
        // Only the start of the message is fixed, so the wording after the file name may change
        // without breaking this test.
        QVERIFY(scripted().errors.first().startsWith(QStringLiteral("boitier.stl : ")));
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
        QVERIFY(w->isVisible());
    }

    // Unlike the crash above, here no process can start at all, as the path names a program the
    // test does not create. The reader must still stop and report one error instead of staying in
    // its running state.
    void missingCommandIsAnError()
    {
        start();
        setVolumeProgram(m_fixture->path(QStringLiteral("nulle-part/ovarel-volume")));
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        QCOMPARE(scripted().errors.size(), 1);
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
    }

    void escCancels_data()
    {
        QTest::addColumn<bool>("afterProgress");
        QTest::newRow("before the progress shows") << false;
        QTest::newRow("in the progress window") << true;
    }
    void escCancels()
    {
        QFETCH(bool, afterProgress);
        start();
        // Thirty seconds is far longer than the test needs, so the reading cannot finish by itself
        // and only Esc can end it.
        setVolumeProgram(writeProgram("lent.sh", "#!/bin/sh\nexec sleep 30\n"));
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        QVERIFY(w->LecteurModele->isRunning());
        // While it reads, the window takes no click.
        clickTab(w->PageControlVolume, 0);
        QCOMPARE(w->PageControlVolume->activePageIndex(), 2);
        if (afterProgress) {
            // The dialog pointer is null until the progress shows, so it is tested before
            // isVisible(). The macro keeps events running, which gives the window time to show it.
            QTRY_VERIFY(w->LecteurModele->progressDialog() &&
                        w->LecteurModele->progressDialog()->isVisible());
            QTest::keyClick(w->LecteurModele->progressDialog(), Qt::Key_Escape);
        } else {
            // No wait comes before this line, so the key press reaches the window while there is
            // no progress dialog to take it.
            QVERIFY(!w->LecteurModele->progressDialog());
            QTest::keyClick(w->EditVolumeConnu, Qt::Key_Escape);
        }
        QVERIFY(!w->LecteurModele->isRunning());
        QVERIFY(!w->LecteurModele->progressDialog());
        // Cancelling is the user's choice, not a failure, so no message may appear.
        QCOMPARE(scripted().errors, QStringList());
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
        // The window takes input again.
        clickTab(w->PageControlVolume, 0);
        QCOMPARE(w->PageControlVolume->activePageIndex(), 0);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("STL") << "boitier.stl" << true;
        QTest::newRow("PLY, upper case") << "BOITIER.PLY" << true;
        QTest::newRow("not a model") << "notes.txt" << false;
    }
    void drop()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        start();
        // The content follows the name, except for notes.txt, which holds a valid STL. That row
        // can therefore be refused only for its name, not for what is in it.
        const QString path = writeModel(fileName, bytes(fileName.endsWith(QStringLiteral("PLY"))
                                                            ? fixtures::ply(Box)
                                                            : fixtures::binaryStl(Box)));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = w->TabSheetVolumeconn->rect().center();
        // The event keeps only a pointer to the data, so data has to live until both events have
        // been handled.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() returns after the handler has run, so the answer can be read on the next
        // line.
        QApplication::sendEvent(w->TabSheetVolumeconn, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // Sent even when the drag was refused, so the last row also shows that such a drop leaves
        // the volume and the error list alone.
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->TabSheetVolumeconn, &dropped);
        waitForTheReader();
        QCOMPARE(w->EditVolumeConnu->text(),
                 accepted ? QStringLiteral("6000.00") : QStringLiteral("0"));
        QCOMPARE(scripted().errors, QStringList());
    }

    // The units besides mm and pouce, and the warning on a size no cast part has.
    void readsInEveryUnit_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("warning");
        // The sides are 1/8, 1/4 and 1/16, which binary floating point holds exactly, so storing
        // them in a file adds no rounding to the expected volume.
        const auto bunny = fixtures::box({0, 0, 0}, {0.125, 0.25, 0.0625});
        // One cubic centimetre is 1000 mm³, hence 6000e3.
        QTest::newRow("OBJ in centimetres")
            << "boitier.obj" << bytes(fixtures::obj(Box)) << "cm"
            << QString::fromStdString(realToStr(6000e3)) << QString();
        // 0.125 × 0.25 × 0.0625 is 0.001953125 m³, which gives 1953125 mm³.
        QTest::newRow("scan in metres")
            << "lapin.ply" << bytes(fixtures::ply(bunny)) << "m"
            << QString::fromStdString(realToStr(0.125 * 0.25 * 0.0625 * 1e9)) << QString();
        // The same file under the wrong unit. Its longest side is then 0.25 mm, and the warning
        // quotes that side and suggests metres.
        QTest::newRow("scan in metres read in mm")
            << "lapin.ply" << bytes(fixtures::ply(bunny)) << "mm"
            << QString::fromStdString(realToStr(0.125 * 0.25 * 0.0625))
            << "Attention : plus grand côté 0.25 mm ; le fichier serait-il en m ?";
        // The opposite mistake: a side of 30 read as metres becomes 30000 mm, and the warning
        // suggests millimetres.
        QTest::newRow("millimetres read in metres")
            << "boitier.stl" << bytes(fixtures::binaryStl(Box)) << "m"
            << QString::fromStdString(realToStr(6000e9))
            << "Attention : plus grand côté 30000.00 mm ; le fichier serait-il en mm ?";
    }
    void readsInEveryUnit()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, unit);
        QFETCH(QString, volume);
        QFETCH(QString, warning);
        start();
        w->ComboBoxUniteModele->setCurrentText(unit);
        // setCurrentText() may leave a fixed list unchanged when no entry matches, so this catches
        // a misspelt unit before it shows up as a wrong volume.
        QCOMPARE(w->ComboBoxUniteModele->currentText(), unit);
        pickModel(writeModel(fileName, content));
        waitForTheReader();
        // An unlikely size is only a warning: no error is raised and the volume is still taken.
        QCOMPARE(scripted().errors, QStringList());
        QCOMPARE(w->EditVolumeConnu->text(), volume);
        QCOMPARE(w->LabelModeleTaille->text(), warning);
        // A plausible model read next takes the warning away; so does typing.
        if (!warning.isEmpty()) {
            // Back to mm, so that the box measures 30 mm at most and gives no reason for a
            // warning.
            w->ComboBoxUniteModele->setCurrentText(QStringLiteral("mm"));
            pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
            waitForTheReader();
            QCOMPARE(w->LabelModeleTaille->text(), QString());
        }
    }

    void refusedModels_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // A package whose model inflates 1,000 times: refused before it is
        // inflated, whether or not the child runs under a memory limit.
        QTest::newRow("ZIP bomb") << "bombe.3mf" << bytes(fixtures::zipBombThreeMf(8 << 20))
                                  << "bombe.3mf : modèle trop grand.";
        // With a depth of 0 the triangles are there but enclose nothing, so the message differs
        // from the one for a file without triangles.
        QTest::newRow("flat model")
            << "plat.stl" << bytes(fixtures::binaryStl(fixtures::box({0, 0, 0}, {10, 20, 0})))
            << "plat.stl : volume nul.";
    }
    void refusedModels()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        start();
        pickModel(writeModel(fileName, content));
        waitForTheReader();
        QCOMPARE(scripted().errors, QStringList{error});
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("0"));
    }

    // The child runs under the memory limit, except in a build with sanitizers.
    void childRunsUnderTheMemoryLimit()
    {
        start();
        // With the unit left at mm the arguments are "--" and the file, so $2 is the model's path.
        // The script writes its limit to the error output and exits with 1, which makes the window
        // show that text as an error the test can read.
        setVolumeProgram(
            writeProgram("limite.sh", "#!/bin/sh\necho \"$2: $(ulimit -v)\" >&2\nexit 1\n"));
        pickModel(writeModel("boitier.stl", bytes(fixtures::binaryStl(Box))));
        waitForTheReader();
        const quint64 limit = childMemoryLimit();
        const QString shown =
            limit == 0 ? QStringLiteral("unlimited") : QString::number(limit / 1024);
        QCOMPARE(scripted().errors, QStringList{QStringLiteral("boitier.stl : ") + shown + "."});
        if (limit != 0)
            QVERIFY(limit >= quint64(1) << 30);
    }

    // A valid line has the file name, the volume with its unit, "closed" or "open" and the
    // triangle count, parted by tabs and ended by a line feed. Rows marked invalid carry filler in
    // the last three columns, which commandLine() does not compare.
    void commandLine_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<qlonglong>("triangles");
        QTest::newRow("closed") << "a.stl\t6000.00 mm^3\tclosed\t12\n"
                                << "a.stl" << true << "6000.00" << true << 12LL;
        QTest::newRow("open") << "a.stl\t5.25 mm^3\topen\t1204\n"
                              << "a.stl" << true << "5.25" << false << 1204LL;
        // A file name may itself hold a tab, so cutting the line at its first tab would give the
        // wrong name.
        QTest::newRow("tab in the name") << "a\tb.stl\t1.00 mm^3\tclosed\t4\n"
                                         << "a\tb.stl" << true << "1.00" << true << 4LL;
        QTest::newRow("another file") << "b.stl\t1.00 mm^3\tclosed\t4\n"
                                      << "a.stl" << false << "" << false << 0LL;
        QTest::newRow("no unit") << "a.stl\t1.00\tclosed\t4\n"
                                 << "a.stl" << false << "" << false << 0LL;
        QTest::newRow("bad word") << "a.stl\t1.00 mm^3\tshut\t4\n"
                                  << "a.stl" << false << "" << false << 0LL;
        // Without its line feed the line may have been cut short: a count of 1204 broken off after
        // the 1 would still look like a number.
        QTest::newRow("no line end") << "a.stl\t1.00 mm^3\tclosed\t4"
                                     << "a.stl" << false << "" << false << 0LL;
        // Two lines are refused even though each would be valid alone.
        QTest::newRow("two lines") << "a.stl\t1.00 mm^3\tclosed\t4\na.stl\t1.00 mm^3\tclosed\t4\n"
                                   << "a.stl" << false << "" << false << 0LL;
    }
    void commandLine()
    {
        QFETCH(QString, output);
        QFETCH(QString, file);
        QFETCH(bool, valid);
        QFETCH(QString, volume);
        QFETCH(bool, closed);
        QFETCH(qlonglong, triangles);
        TModelVolume result;
        QCOMPARE(parseVolumeLine(output, file, result), valid);
        // After a refusal the fields of result are not looked at, so the test says nothing about
        // what they then hold.
        if (valid) {
            QCOMPARE(result.VolumeText, volume);
            QCOMPARE(result.Closed, closed);
            QCOMPARE(result.Triangles, triangles);
        }
        // Options come before "--" and the file comes last, as one argument. Millimetres need no
        // option, and "pouce" has its own, --inch, rather than a value for --unite.
        QCOMPARE(volumeArguments(file, QStringLiteral("pouce")),
                 (QStringList{QStringLiteral("--inch"), QStringLiteral("--"), file}));
        QCOMPARE(volumeArguments(file, QStringLiteral("mm")),
                 (QStringList{QStringLiteral("--"), file}));
        QCOMPARE(volumeArguments(file, QStringLiteral("cm")),
                 (QStringList{QStringLiteral("--unite"), QStringLiteral("cm"), QStringLiteral("--"),
                              file}));
    }
};

QTEST_MAIN(ModelFileTest)
#include "tst_modelfile.moc"
