// « Moule silicone… » on the sub-page "Volume connu": the button's place, the
// dialog reading a real master through the ovarel-volume command, its options
// and refusals, and « Utiliser ce volume » carrying the silicone on to the job
// sheet, which names the mould.
#include "MainFixture.h"
#include "ModelFiles.h"
#include "ModelFixtures.h"
#include "WindowDriving.h"

#include "CastingJournal.h"
#include "JobSheetOutput.h"
#include "JournalPaths.h"
#include "JournalRecorder.h"
#include "ModelFileReading.h"
#include "ModelReader.h"
#include "MouldDialog.h"
#include "NumberText.h"
#include "SiliconeMould.h"
#include "SqliteJournal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Builds the expected label text with the program's own number formatter, so comparisons cover the
// whole text, unit included.
QString volume(double mm3)
{
    return QString::fromStdString(realToStr(mm3)) + QStringLiteral(" mm^3");
}

// A box's inner side around a master's `extent`: `wall` on both ends, rounded
// up to the step.
double side(double extent, double wall, double step)
{
    // The ceiling is taken on the number of steps, not on the millimetres: 10 mm with 12 mm walls
    // is 34, 34 / 5 = 6.8 goes up to 7 steps, so 35 mm. A length already on a step stays as it is.
    return std::ceil((extent + 2 * wall) / step) * step;
}

// Uses the trimmed number format, so a whole side reads "30" here, whereas volumes keep their
// decimals.
QString sides(double length, double width, double height)
{
    const auto text = [](double mm) { return QString::fromStdString(realToStrTrimmed(mm)); };
    return QStringLiteral("%1 × %2 × %3 mm").arg(text(length), text(width), text(height));
}

} // namespace

// Drives the real window and dialog through a fresh fixture per test. Most tests call start(), set
// the options, pick a master, wait for the reader, then compare the labels. The options come first
// because picking a file starts a reading with the values then on screen.
class MouldDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    // Borrowed pointers, null until a test starts the window; cleanup() clears both before the
    // fixture goes.
    TMainForm *w = nullptr;
    MouldDialog *d = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // The window on the sub-page "Volume connu", a silicone in the catalogue,
    // the dialog open.
    void start()
    {
        // The catalogue is written before the window starts; the tests that go on to the material
        // and result pages rely on this silicone.
        m_fixture->writeCatalogue({material("Silicone RTV 10:1", 1.10, 100, 10)});
        w = m_fixture->start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        click(w->ButtonMouleSilicone);
        // The dialog is asked for only after the click: the button test below allows for window()
        // being null until the dialog has opened.
        d = w->MouleSilicone->window();
        QVERIFY(d);
        QVERIFY(d->isVisible());
    }

    QString writeModel(const QString &name, const QByteArray &content)
    {
        return writeModelFile(*m_fixture, name, content);
    }

    QString writeMaster(const QString &name, const std::vector<fixtures::Triangle> &tris)
    {
        // Masters go through a real binary STL file, so the reader parses them just as it would a
        // user's model.
        return writeModel(name, bytes(fixtures::binaryStl(tris)));
    }

    void pickMaster(const QString &path)
    {
        // The answer is queued before the click, because the file question comes up while the
        // click is being handled. The click also starts the reading, with no need of « Calculer ».
        scripted().answerOpenFile(path);
        click(d->ButtonChoisirMaitre);
    }

    // Keeps the event loop turning while the reader works, for 20 s at most, and returns at once
    // when no reading is running.
    void waitForTheReader() { QTRY_VERIFY_WITH_TIMEOUT(!d->reading()->isRunning(), 20000); }

    // The numbers the dialog shows, as one list: the box, its volume, the
    // master's, the silicone's, the orientation.
    QStringList shown() const
    {
        // A cleared dialog gives five empty texts, which the tests write as QStringList(5). The
        // warning label is left out and checked on its own.
        return {d->LabelBoite->text(), d->LabelVolumeBoite->text(), d->LabelVolumeMaitre->text(),
                d->LabelSilicone->text(), d->LabelOrientation->text()};
    }

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so no
    // window, catalogue or dialog state passes from one row to the next.
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // Undoes the program put in by escCancels(). This runs after a failed test too, so the
        // sleeping script can't stay in place for the tests that follow.
        setVolumeProgram(QString());
        d = nullptr;
        w = nullptr;
        m_fixture.reset();
    }

    // The button sits in the strip's free row below « Depuis un modèle 3D… »,
    // over nothing, and its mnemonic is the window's only M.
    void buttonOverlapsNoControl()
    {
        // Doesn't use start(), which would open the dialog: here it must stay closed until the
        // mnemonic opens it at the end.
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        QWidget *page = w->TabSheetVolumeconn;
        QPushButton *button = w->ButtonMouleSilicone;
        QCOMPARE(button->parentWidget(), page);
        QCOMPARE(button->text(), QStringLiteral("&Moule silicone…"));
        // « Depuis un modèle 3D… » starts at 441 and is 25 high, so it ends at 466; starting at
        // 470 leaves a 4 pixel gap.
        QCOMPARE(button->geometry(), QRect(8, 470, 161, 25));
        QVERIFY(button->isVisible());
        QVERIFY2(page->rect().contains(button->geometry()),
                 qPrintable(QStringLiteral("page %1 × %2").arg(page->width()).arg(page->height())));
        // Only direct children share the page's coordinates, so only their geometries can be
        // compared with the button's. Child windows are skipped because theirs are in screen
        // coordinates. Hidden siblings count as well.
        for (QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (other != button && !other->isWindow())
                QVERIFY2(!button->geometry().intersects(other->geometry()),
                         qPrintable(other->objectName()));
        QCOMPARE(w->ButtonModele3D->geometry(), QRect(8, 441, 161, 25));
        QStringList mnemonics;
        // Goes through the buttons of the whole window, hidden pages included, and takes the
        // letter after the first ampersand in lower case. An ampersand at the very end of a text
        // has no letter and is passed over.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            const qsizetype at = b->text().indexOf(u'&');
            if (at >= 0 && at + 1 < b->text().size())
                mnemonics.append(b->text().mid(at + 1, 1).toLower());
        }
        QCOMPARE(mnemonics.count(QStringLiteral("m")), 1);
        // The key goes to whichever widget has the focus, as it would for a user, so the mnemonic
        // must work as a window shortcut.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(w->MouleSilicone->window() && w->MouleSilicone->window()->isVisible());
    }

    void dialogAtItsDefaults()
    {
        start();
        QCOMPARE(d->windowTitle(), QStringLiteral("Moule silicone"));
        QCOMPARE(d->LabelFichierMaitre->text(), QStringLiteral("aucun"));
        // The unit is compared with the main window's own choice, not with a fixed text, so the
        // two have to start out the same.
        QCOMPARE(d->ComboBoxUnite->currentText(), w->ComboBoxUniteModele->currentText());
        QCOMPARE(d->EditParoi->text(), QStringLiteral("10"));
        // An empty margin is a valid state: the height then takes the wall on both ends, as the
        // "defaults" row shows with 30 + 2 × 10 = 50.
        QCOMPARE(d->EditMarge->text(), QString());
        QCOMPARE(d->ComboBoxPas->count(), 2);
        QCOMPARE(d->ComboBoxPas->itemText(0), QStringLiteral("1 mm"));
        QCOMPARE(d->ComboBoxPas->itemText(1), QStringLiteral("5 mm"));
        QVERIFY(!d->CheckBoxCompact->isChecked());
        QVERIFY(!d->ButtonCalculer->isEnabled());
        QVERIFY(!d->ButtonUtiliser->isEnabled());
        QCOMPARE(shown(), QStringList(5));
    }

    // A box master of 10 × 20 × 30 mm, plain or turned 45° about z.
    void showsTheMould_data()
    {
        QTest::addColumn<bool>("turned");
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<int>("stepIndex");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QStringList>("expected");
        // 10 × 20 × 30 mm; turning the master moves its corners but not its volume, so the turned
        // rows share this number.
        const double master = 6000;
        // Lists the texts in the order of shown(). The silicone is the box less the master: 30 ×
        // 40 × 50 = 60000, less 6000, gives 54000.
        const auto row = [&](double l, double w, double h, const QString &turn) {
            return QStringList{sides(l, w, h), volume(l * w * h), volume(master),
                               volume(l * w * h - master), turn};
        };
        QTest::newRow("defaults") << false << "10"
                                  << "" << 0 << false << row(30, 40, 50, QString());
        // The margin replaces the wall on the height alone: 30 + 2 × 5 = 40, while length and
        // width keep their 10 mm walls.
        QTest::newRow("margin of its own") << false << "10"
                                           << "5" << 0 << false << row(30, 40, 40, QString());
        // 2.5 mm walls add 5 mm, giving 15 × 25 × 35, already whole millimetres. Read as 2, the
        // wall would give 14 × 24 × 34 instead.
        QTest::newRow("decimal comma")
            << false << "2,5"
            << "" << 0 << false
            << row(side(10, 2.5, 1), side(20, 2.5, 1), side(30, 2.5, 1), QString());
        // The sides before rounding are 34, 44 and 54 mm, which become 35, 45 and 55.
        QTest::newRow("5 mm step rounds each side up")
            << false << "12"
            << "" << 1 << false
            << row(side(10, 12, 5), side(20, 12, 5), side(30, 12, 5), QString());
        // Turned, the model's own box is 15√2 mm a side before its walls.
        const double diagonal = side(30 / std::sqrt(2.0), 10, 1);
        // 15√2 is about 21.21, plus 20 mm of walls is 41.21, rounded up to 42 for both length and
        // width. The height is along the turning axis and stays 50.
        QTest::newRow("turned 45°, the model's box")
            << true << "10"
            << "" << 0 << false << row(diagonal, diagonal, 50, QString());
        // The compact box turns with the master, so it comes back to the 30 × 40 × 50 of the
        // unturned one, and the orientation label is filled in.
        QTest::newRow("turned 45°, the compact box")
            << true << "10"
            << "" << 0 << true << row(30, 40, 50, "debout sur z, tournée de 45.00°");
    }
    void showsTheMould()
    {
        QFETCH(bool, turned);
        QFETCH(QString, wall);
        QFETCH(QString, margin);
        QFETCH(int, stepIndex);
        QFETCH(bool, compact);
        QFETCH(QStringList, expected);
        start();
        const auto box = fixtures::box({0, 0, 0}, {10, 20, 30});
        // All four options are set before the master is picked; a change made afterwards would
        // clear the numbers and call for « Calculer ».
        d->EditParoi->setText(wall);
        d->EditMarge->setText(margin);
        d->ComboBoxPas->setCurrentIndex(stepIndex);
        d->CheckBoxCompact->setChecked(compact);
        pickMaster(
            writeMaster(QStringLiteral("maitre.stl"), turned ? fixtures::turned(box, 2, 45) : box));
        waitForTheReader();
        QCOMPARE(scripted().errors, QStringList());
        QCOMPARE(d->LabelFichierMaitre->text(), QStringLiteral("maitre.stl"));
        QCOMPARE(shown(), expected);
        QCOMPARE(d->LabelAvertissement->text(), QString());
        QVERIFY(d->ButtonUtiliser->isEnabled());
    }

    // An option changed clears the numbers until « Calculer » reads them again.
    void optionChangeClearsTheNumbers()
    {
        start();
        pickMaster(
            writeMaster(QStringLiteral("maitre.stl"), fixtures::box({0, 0, 0}, {10, 20, 30})));
        waitForTheReader();
        QCOMPARE(d->LabelBoite->text(), sides(30, 40, 50));
        // Without the compact box the orientation text is empty; after « Calculer » it shows
        // 0.00°, because this master already lies along the axes.
        d->CheckBoxCompact->setChecked(true);
        QCOMPARE(shown(), QStringList(5));
        QVERIFY(!d->ButtonUtiliser->isEnabled());
        click(d->ButtonCalculer);
        waitForTheReader();
        QCOMPARE(d->LabelBoite->text(), sides(30, 40, 50));
        QCOMPARE(d->LabelOrientation->text(), QStringLiteral("debout sur z, tournée de 0.00°"));
        typeOver(d->EditParoi, QStringLiteral("20"));
        QCOMPARE(d->LabelBoite->text(), QString());
        click(d->ButtonCalculer);
        waitForTheReader();
        // The empty margin follows the new wall too: 2 × 20 mm is added to 10, 20 and 30.
        QCOMPARE(d->LabelBoite->text(), sides(50, 60, 70));
    }

    // An open mesh is a warning and not a refusal: the box is still shown, with the same sides as
    // for the closed master. The model is an OBJ here, so the text format goes through the dialog
    // as well.
    void openMasterWarns()
    {
        start();
        pickMaster(
            writeModel(QStringLiteral("ouvert.obj"),
                       bytes(fixtures::obj(fixtures::box({0, 0, 0}, {10, 20, 30}, false, true)))));
        waitForTheReader();
        QCOMPARE(d->LabelBoite->text(), sides(30, 40, 50));
        QCOMPARE(d->LabelAvertissement->text(),
                 QStringLiteral("Maillage ouvert : volume approximatif"));
    }

    // The wall and the margin outside 1–100 mm, or unreadable, are refused
    // before any file is read.
    void outOfRangeRefused_data()
    {
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("error");
        // Wall and margin have separate messages, so each row also proves which field was blamed.
        // In the margin rows the wall is a valid 10.
        const QString wall = QStringLiteral("Épaisseur de paroi hors limites (de 1 à 100 mm)");
        const QString margin = QStringLiteral("Marge hors limites (de 1 à 100 mm)");
        QTest::newRow("wall below 1") << "0.5"
                                      << "" << wall;
        QTest::newRow("wall of 0") << "0"
                                   << "" << wall;
        QTest::newRow("wall above 100") << "100.5"
                                        << "" << wall;
        QTest::newRow("wall negative") << "-10"
                                       << "" << wall;
        QTest::newRow("wall unreadable") << "dix"
                                         << "" << wall;
        QTest::newRow("wall empty") << ""
                                    << "" << wall;
        QTest::newRow("margin above 100") << "10"
                                          << "150" << margin;
        QTest::newRow("margin below 1") << "10"
                                        << "0.9" << margin;
    }
    void outOfRangeRefused()
    {
        QFETCH(QString, wall);
        QFETCH(QString, margin);
        QFETCH(QString, error);
        start();
        const QString path =
            writeMaster(QStringLiteral("maitre.stl"), fixtures::box({0, 0, 0}, {10, 20, 30}));
        d->EditParoi->setText(wall);
        d->EditMarge->setText(margin);
        // The refusal comes from the pick itself, with no wait: one error, no reading started, and
        // the file not kept as the master.
        pickMaster(path);
        QCOMPARE(scripted().errors, QStringList{error});
        QVERIFY(!d->reading()->isRunning());
        QCOMPARE(d->LabelFichierMaitre->text(), QStringLiteral("aucun"));
        QCOMPARE(shown(), QStringList(5));
        // The bounds themselves are taken.
        d->EditParoi->setText(QStringLiteral("100"));
        d->EditMarge->setText(QStringLiteral("1"));
        pickMaster(path);
        waitForTheReader();
        // The list still holds the earlier refusal, so a size of 1 means that the second pick
        // added no error.
        QCOMPARE(scripted().errors.size(), 1);
        // 10 + 200, 20 + 200 and 30 + 2: the wall at its upper bound and the margin at its lower
        // one in a single reading.
        QCOMPARE(d->LabelBoite->text(), sides(210, 220, 32));
    }

    // The height is 0, so the walls alone would still make a box. The file itself is readable,
    // hence the refusal is awaited after the reading and its message starts with the file's name.
    void flatMasterRefused()
    {
        start();
        pickMaster(writeMaster(QStringLiteral("plat.stl"), fixtures::box({0, 0, 0}, {10, 20, 0})));
        waitForTheReader();
        QCOMPARE(scripted().errors, QStringList{QStringLiteral(
                                        "plat.stl : modèle plat ou sans volume : rien à mouler.")});
        QCOMPARE(shown(), QStringList(5));
        QVERIFY(!d->ButtonUtiliser->isEnabled());
    }

    // Esc stops the reading in the progress window over the dialog; nothing shows.
    void escCancels()
    {
        start();
        // Puts a script that sleeps 30 s in the command's place, so the reading is surely under
        // way when Esc is pressed. With exec the sleep takes over the shell's process, so stopping
        // that process leaves no child behind.
        setVolumeProgram(
            writeProgramFile(*m_fixture, QStringLiteral("lent.sh"), "#!/bin/sh\nexec sleep 30\n"));
        pickMaster(
            writeMaster(QStringLiteral("maitre.stl"), fixtures::box({0, 0, 0}, {10, 20, 30})));
        QVERIFY(d->reading()->isRunning());
        // The progress window may come up after the reading has started, so both its existence and
        // its visibility are polled.
        QTRY_VERIFY(d->reading()->progressDialog() && d->reading()->progressDialog()->isVisible());
        QCOMPARE(d->reading()->progressDialog()->parentWidget(), d);
        QTest::keyClick(d->reading()->progressDialog(), Qt::Key_Escape);
        // Checked without waiting: the reading must have stopped by the time the key press
        // returns.
        QVERIFY(!d->reading()->isRunning());
        QVERIFY(d->isVisible());
        QCOMPARE(shown(), QStringList(5));
        QCOMPARE(scripted().errors, QStringList());
    }

    // The command's mould line, read from the right: the file's name may hold tabs.
    void parsesTheMouldLine_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("valid");
        // The tab in the name would shift the fields if the line were split from the left.
        const QString file = QStringLiteral("a\tb.stl");
        // Fields after the name: silicone volume, inner box, mesh state, triangle count. A compact
        // request adds a last one with the upright axis and the angle.
        const QString line = file + QStringLiteral("\t54000.00 mm^3\t30 x 40 x 50 mm\tclosed\t12");
        QTest::newRow("plain box") << line + u'\n' << false << true;
        QTest::newRow("compact box") << line + QStringLiteral("\tz 45.00°\n") << true << true;
        // The angle field must be there exactly when compact was asked for; this row and the next
        // refuse the two mismatches.
        QTest::newRow("compact asked, no angle") << line + u'\n' << true << false;
        QTest::newRow("angle not asked") << line + QStringLiteral("\tz 45.00°\n") << false << false;
        // Without its line end the output may have been cut short: "12" could be the beginning of
        // a longer count.
        QTest::newRow("no line end") << line << false << false;
        QTest::newRow("unknown axis") << line + QStringLiteral("\tw 45.00°\n") << true << false;
        // 90° is already out of range: a quarter turn gives the same rectangle with its two sides
        // exchanged.
        QTest::newRow("angle of 90°") << line + QStringLiteral("\tz 90.00°\n") << true << false;
        QTest::newRow("angle without its degree")
            << line + QStringLiteral("\tz 45.00\n") << true << false;
        QTest::newRow("two sides")
            << file + QStringLiteral("\t54000.00 mm^3\t30 x 40 mm\tclosed\t12\n") << false << false;
        QTest::newRow("side of 0")
            << file + QStringLiteral("\t54000.00 mm^3\t0 x 40 x 50 mm\tclosed\t12\n") << false
            << false;
        QTest::newRow("silicone without its unit")
            << file + QStringLiteral("\t54000.00\t30 x 40 x 50 mm\tclosed\t12\n") << false << false;
        // The answer to a plain volume request has no box field and must not pass for a mould.
        QTest::newRow("the plain volume line")
            << file + QStringLiteral("\t6000.00 mm^3\tclosed\t12\n") << false << false;
    }
    void parsesTheMouldLine()
    {
        QFETCH(QString, output);
        QFETCH(bool, compact);
        QFETCH(bool, valid);
        TModelMould mould;
        QCOMPARE(parseMouldLine(output, QStringLiteral("a\tb.stl"), compact, mould), valid);
        // A refused line is judged by the return value alone; what mould then holds is not
        // checked.
        if (!valid)
            return;
        // The silicone is kept as the text the command printed, without its unit. The master's
        // volume isn't in the line: it is the box less the silicone, 60000 − 54000 = 6000.
        QCOMPARE(mould.SiliconeText, QStringLiteral("54000.00"));
        QCOMPARE(mould.boxVolume(), 60000.0);
        QCOMPARE(mould.masterVolume(), 6000.0);
        QVERIFY(mould.Closed);
        QCOMPARE(mould.Triangles, qint64(12));
        QCOMPARE(mould.Upright, compact ? QStringLiteral("z") : QString());
        QCOMPARE(mould.AngleDegrees, compact ? 45.0 : 0.0);
    }

    void mouldArgumentsAreNumbers()
    {
        // The leading dash would make the name look like an option, which is why "--" comes just
        // before it in both argument lists.
        const QString file = QStringLiteral("-m.stl");
        TMouldRequest request;
        // A default request has a 10 mm wall and a 1 mm step. The unset margin, the compact box
        // and the millimetre unit add no argument.
        QCOMPARE(mouldArguments(file, QStringLiteral("mm"), request),
                 (QStringList{"--moule", "10", "--pas", "1", "--", file}));
        request.WallMm = 2.5;
        request.MarginMm = 0.1 + 0.2; // written so that it reads back as the same number
        request.StepMm = 5;
        request.Compact = true;
        const QStringList args = mouldArguments(file, QStringLiteral("pouce"), request);
        QCOMPARE(args, (QStringList{"--moule", "2.5", "--marge", "0.30000000000000004", "--pas",
                                    "5", "--compact", "--inch", "--", file}));
        // Index 3 is the value after --marge. Formatted with fewer digits it would read "0.3", a
        // different double from 0.1 + 0.2.
        QCOMPARE(args[3].toDouble(), 0.1 + 0.2);
    }

    // « Utiliser ce volume » puts the silicone into « Volume connu »; the job
    // runs on as for a part, and the sheet names the mould of that master.
    void useTheVolume()
    {
        start();
        d->CheckBoxCompact->setChecked(true);
        pickMaster(writeMaster(QStringLiteral("maitre.stl"),
                               fixtures::turned(fixtures::box({0, 0, 0}, {10, 20, 30}), 2, 45)));
        waitForTheReader();
        const QString silicone = d->LabelSilicone->text();
        // The turned master in its compact box gives the same silicone as the straight one: 60000
        // − 6000.
        QCOMPARE(silicone, volume(54000));
        click(d->ButtonUtiliser);
        QVERIFY(!d->isVisible());
        QCOMPARE(w->EditVolumeConnu->text(), QString::fromStdString(realToStr(54000)));
        QCOMPARE(w->LabelModele3D->text(), QStringLiteral("Moule silicone de maitre.stl"));
        // The job is walked through its pages in order, as a user would; the retained volume and
        // the sheet are read once the result page is reached.
        clickTab(w->PageControl, MaterialPage);
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(QString::fromStdString(VolumeRetenu), QStringLiteral("54000.00"));
        QVERIFY(w->FicheCoulee->ready());
        QCOMPARE(
            w->FicheCoulee->sheet().volumeSource,
            QStringLiteral("Moule silicone de « maitre.stl », boîte intérieure 30 × 40 × 50 mm"));
        // The volume is the silicone's and not the model's own, so the sheet names the master in
        // its volume source and leaves the model file empty.
        QCOMPARE(w->FicheCoulee->sheet().modelFile, QString());

        // A volume typed over it no longer comes from the mould.
        clickTab(w->PageControl, VolumePage);
        typeOver(w->EditVolumeConnu, QStringLiteral("125"));
        QCOMPARE(w->LabelModele3D->text(), QString());
        // Going back to the result page takes up the typed volume before the sheet is read again.
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->FicheCoulee->sheet().volumeSource, QStringLiteral("Volume connu"));
    }

    // The silicone recorded in the journal names its master with the SHA-256
    // of the master's bytes, and holds the mould's inner box and wall; the
    // source word stays the one every program reads.
    void useTheVolumeRecordsTheMould()
    {
        start();
        // A wall with a fraction shows that the journal keeps 12.5 as typed and not a rounded
        // value.
        typeOver(d->EditParoi, QStringLiteral("12.5"));
        const QString master =
            writeMaster(QStringLiteral("maitre.stl"), fixtures::box({0, 0, 0}, {10, 20, 30}));
        pickMaster(master);
        waitForTheReader();
        click(d->ButtonUtiliser);
        clickTab(w->PageControl, MaterialPage);
        clickTab(w->PageControl, ResultPage);
        QVERIFY(w->BitBtnConsigner->isEnabled());

        // The spy is in place before the click so that the signal can't be missed, and the modal
        // answer is queued first because the click brings that dialog up.
        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        scripted().answerModal(QDialog::Accepted, [](QDialog &) {});
        click(w->BitBtnConsigner);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 5000);
        // Reads the entry back from the journal file through a separate SqliteJournal, by the id
        // the signal carries, so what is checked is what was stored.
        const std::optional<JournalRow> row =
            SqliteJournal(defaultJournalPath()).entry(written[0][0].value<QUuid>());
        QVERIFY(row);
        const JournalEntry &e = row->entry;
        QCOMPARE(e.volumeSource, JournalVolumeSource::Model);
        QCOMPARE(e.modelFileName, QStringLiteral("maitre.stl"));
        // The expected hash is worked out from the file on disk, independently of the dialog's
        // reading.
        QFile file(master);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(e.modelSha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()));
        QVERIFY(e.siliconeMould);
        // 10 × 20 × 30 mm with 12.5 mm of wall on every side, rounded up to the mm.
        QCOMPARE(*e.siliconeMould, (SiliconeMouldBox{35, 45, 55, 12.5}));
        // 86625 − 6000 = 80625 mm³: the recorded volume is the silicone to pour, not the box or
        // the master.
        QCOMPARE(e.volumeMm3, 35.0 * 45 * 55 - 10 * 20 * 30);
    }
};

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(MouldDialogTest)
#include "tst_moulddialog.moc"
