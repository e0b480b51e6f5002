// The casting margins of the result page on the real window: the three fields
// entered by keystrokes, the grams beside each bowl with A or B on top, the page
// unchanged at the default margins, and the margins kept between runs.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "CastingMargins.h"
#include "PageControl.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {

// Drives the real main window through its casting margins: pieces, losses in percent and the
// residue of the upper bowl. A fixture supplies the catalogue file, the settings file and the
// scripted dialogs; the tests open the window, type into the fields and compare the texts of the
// page. The expected grams are part weight x pieces x (1 + losses / 100), split by the parts of A
// and B, with the residue added to the upper bowl only. Catalogue and settings are written before
// the window starts. The window pointer is valid only between a start and the destruction of that
// window.
const QString ResidueToAdd = QString::fromUtf8(ResidueToAddReminder);

} // namespace

// Qt Test calls init and cleanup around each test function and around each row of a data table, so
// every row starts from a new fixture, and margins typed in one row cannot reach the next.
class CastingMarginsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    // Borrowed from the fixture and set by its start(). The helpers below dereference it
    // unchecked, so a test must start the window before calling them.
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Opens the window on a material of density 1.10 and parts 60 and 40, with
    // `aOnTop`, carries a prism of 10 x 20 x 30 (6.60 g) and enters the result page.
    void startOnResult(bool aOnTop)
    {
        // The catalogue is on disk before start(), so that the window opens with the material
        // whose density and parts the expected grams are computed from.
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40, aOnTop)});
        w = m_fixture->start();
        carryPrismToResult();
    }
    // Apart from startOnResult so that a test can look at the page before any part is carried to
    // it. 10 x 20 x 30 is 6000 mm^3, or 6 cm^3, which at 1.10 gives the 6.60 g behind most of the
    // expected values.
    void carryPrismToResult() { carryToResult(w, Prism, {"10", "20", "30"}); }

    // The order is pieces, losses, residue; the expected lists of the data tables follow it.
    QStringList fieldTexts() const
    {
        return {w->EditPieces->text(), w->EditPertes->text(), w->EditResidu->text()};
    }

    // Nine texts in a fixed order that the expected lists must follow: volume, shape, material,
    // density, weight, upper bowl, lower bowl, margins line, reminder.
    QStringList resultTexts() const
    {
        return {
            w->LabelRecapVol->text(),     w->LabelRecapForme->text(),  w->LabelRecapMatiere->text(),
            w->LabelRecapDensite->text(), w->LabelRecapPoids->text(),  w->LabelResSup->text(),
            w->LabelResInf->text(),       w->LabelRecapMarges->text(), w->LabelConseil1->text()};
    }

    // Types `script` over the whole text of `edit`, then leaves it with Tab.
    static void enter(QLineEdit *edit, const QString &script)
    {
        // The script may hold named keys in angle brackets, such as <Backspace> or <Left>, beside
        // plain characters.
        typeOver(edit, script);
        // Leaving the field is what brings its text to the final form: "10" becomes "10.00", "1,5"
        // becomes "1.50", and an emptied field shows its default again. Tests of the raw typed
        // text call typeOver without this step.
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Puts raw bytes in place of the settings file, so that contents QSettings itself would not
    // write can be tried. It must run before the window starts, since the fields are filled from
    // the file at that moment.
    void writeSettings(const QByteArray &bytes)
    {
        const QString file = m_fixture->settingsFile();
        // The folder of the settings file may not exist yet, and QFile does not create folders
        // when it opens a file.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // An answer left over means that a dialog the test expected never opened.
        QCOMPARE(scripted().unusedAnswers(), 0);
        // Cleared before the fixture goes, so that no pointer to its window is left for the next
        // test.
        w = nullptr;
        m_fixture.reset();
    }

    // The group stands in the free area below the logo, inside the page, over
    // no other control of the page; its controls stand inside it.
    void layout()
    {
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        clickTab(w->PageControl, ResultPage);
        QWidget *page = w->TabSheetResultat;
        const QRect group = w->GroupBoxMarges->geometry();
        QCOMPARE(w->GroupBoxMarges->parentWidget(), page);
        QCOMPARE(w->GroupBoxMarges->title(), QStringLiteral("Marges de coulée"));
        QVERIFY(group.top() >= w->Image2->geometry().bottom());
        QVERIFY2(page->rect().contains(group),
                 qPrintable(QStringLiteral("page %1 x %2").arg(page->width()).arg(page->height())));
        // Direct children only: the geometry of a widget is relative to its parent, so deeper ones
        // could not be compared with the group's rectangle.
        for (QWidget *other : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != w->GroupBoxMarges)
                QVERIFY2(!other->geometry().intersects(group), qPrintable(other->objectName()));
        }
        const QList<QWidget *> inner =
            w->GroupBoxMarges->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // The exact count makes a control added to or removed from the group fail here until this
        // layout test is looked at again.
        QCOMPARE(inner.size(), 9);
        for (QWidget *control : inner) {
            // The allowed area is the group less 14 pixels at the top and 2 on the other sides; a
            // control must lie wholly within it.
            QVERIFY2(
                w->GroupBoxMarges->rect().adjusted(2, 14, -2, -2).contains(control->geometry()),
                qPrintable(control->objectName()));
            // Every pair is compared, and the control itself is skipped because a rectangle
            // intersects itself.
            for (QWidget *other : inner)
                QVERIFY2(other == control || !other->geometry().intersects(control->geometry()),
                         qPrintable(control->objectName() + " / " + other->objectName()));
        }
        // A label narrower than its size hint would show its caption cut off.
        for (QLabel *label : {w->LabelPieces, w->LabelPertes, w->LabelResidu})
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        QCOMPARE(w->LabelPieces->text(), QStringLiteral("Pièces :"));
        QCOMPARE(w->LabelPertes->text(), QStringLiteral("Pertes :"));
        QCOMPARE(w->LabelResidu->text(), QStringLiteral("Résidu bol supérieur :"));
        QCOMPARE(fieldTexts(), (QStringList{"1", "0.00", "0.00"}));
        // The test's settings are not the user's.
        QVERIFY(m_fixture->settingsFile().startsWith(m_fixture->folder()));
    }

    // Each field entered by keys while the result page shows: the page follows
    // at once, the bowl labels give the grams to weigh, residue included.
    void keystrokes_data()
    {
        // Each row below must give its values in the order and with the types of these columns,
        // and QFETCH reads them back by the same names.
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<QString>("losses");
        QTest::addColumn<QString>("residue");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("reminder");

        const QString residue15 =
            QStringLiteral("- Le résidu (1.50 g) est compté dans la masse du bac Supérieur.");
        // 6.60 x 3 x 1.10 = 21.78 g. A takes 60 %, 13.068 g, plus 1.50 g of residue as the upper
        // bowl: 14.57 g. B keeps 8.712 g, shown as 8.71. The margins line gives the total without
        // the residue.
        QTest::newRow("A on top") << true << "3"
                                  << "10"
                                  << "1,5" << QStringList{"3", "10.00", "1.50"}
                                  << "Avec marges (3 pièces, 10.00 %) : 21.78 g"
                                  << "A : 14.57 g"
                                  << "B : 8.71 g" << residue15;
        // Same total as the row above, but the residue moves with the bowl on top: B is 8.712 +
        // 1.50 = 10.21 g and A stays at 13.07 g.
        QTest::newRow("B on top") << false << "3"
                                  << "10"
                                  << "1,5" << QStringList{"3", "10.00", "1.50"}
                                  << "Avec marges (3 pièces, 10.00 %) : 21.78 g"
                                  << "B : 10.21 g"
                                  << "A : 13.07 g" << residue15;
        // The largest value each field takes: 6.60 x 999 x 2 = 13186.80 g. B is 40 % of it,
        // 5274.72 g, plus 10000 g of residue.
        QTest::newRow("upper bounds, B on top")
            << false << "999"
            << "100"
            << "10000" << QStringList{"999", "100.00", "10000.00"}
            << "Avec marges (999 pièces, 100.00 %) : 13186.80 g"
            << "B : 15274.72 g"
            << "A : 7912.08 g"
            << "- Le résidu (10000.00 g) est compté dans la masse du bac Supérieur.";
        // The smallest loss two decimals can express. The total, 6.60066 g, still reads 6.60, so
        // the margins line must appear because a margin is set, not because the shown grams
        // differ. With no residue, the reminder is the usual one.
        QTest::newRow("one piece, losses only, A on top")
            << true << "1"
            << "0,01"
            << "0" << QStringList{"1", "0.01", "0.00"} << "Avec marges (1 pièce, 0.01 %) : 6.60 g"
            << "A : 3.96 g"
            << "B : 2.64 g" << ResidueToAdd;
        // typeOver types over the whole text, so one <Backspace> empties the field. With all three
        // back at their defaults the margins line is empty, unlike the row above with the same
        // grams.
        QTest::newRow("fields emptied count as their defaults")
            << true << "<Backspace>"
            << "<Backspace>"
            << "<Backspace>" << QStringList{"1", "0.00", "0.00"} << ""
            << "A : 3.96 g"
            << "B : 2.64 g" << ResidueToAdd;
    }
    void keystrokes()
    {
        QFETCH(bool, aOnTop);
        QFETCH(QString, pieces);
        QFETCH(QString, losses);
        QFETCH(QString, residue);
        QFETCH(QStringList, fields);
        QFETCH(QString, line);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QFETCH(QString, reminder);

        startOnResult(aOnTop);
        enter(w->EditPieces, pieces);
        enter(w->EditPertes, losses);
        enter(w->EditResidu, residue);
        QCOMPARE(fieldTexts(), fields);
        // The weight of the part itself never takes the margins; only the margins line and the two
        // bowls do.
        QCOMPARE(w->LabelRecapPoids->text(), QStringLiteral("Poids à obtenir : 6.60 g"));
        QCOMPARE(w->LabelRecapMarges->text(), line);
        QCOMPARE(w->LabelResSup->text(), upper);
        QCOMPARE(w->LabelResInf->text(), lower);
        QCOMPARE(w->LabelConseil1->text(), reminder);
        QCOMPARE(scripted().beeps, 0);
        QVERIFY(scripted().errors.isEmpty());
    }

    // Keys that a field does not take are refused with a beep; the text keeps
    // what was taken, with "," as ".".
    void refusedKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");

        QTest::newRow("pieces letter") << "EditPieces"
                                       << "2a"
                                       << "2" << 1;
        // Pieces are whole numbers: the comma is refused and the 5 after it is taken, which leaves
        // 15.
        QTest::newRow("pieces comma") << "EditPieces"
                                      << "1,5"
                                      << "15" << 1;
        QTest::newRow("pieces minus") << "EditPieces"
                                      << "-4"
                                      << "4" << 1;
        // The limit applies at each key: 100 is taken, and the last 0 would make 1000, above 999.
        QTest::newRow("pieces above 999") << "EditPieces"
                                          << "1000"
                                          << "100" << 1;
        QTest::newRow("losses comma") << "EditPertes"
                                      << "8,5"
                                      << "8.5" << 0;
        QTest::newRow("losses third decimal") << "EditPertes"
                                              << "8,255"
                                              << "8.25" << 1;
        // The point is taken since "100." is still 100; the 5 would make 100.5 and is refused.
        QTest::newRow("losses above 100") << "EditPertes"
                                          << "100,5"
                                          << "100." << 1;
        // Only the second point is refused. The 3 after it is taken as the second decimal, giving
        // 1.23.
        QTest::newRow("losses second point") << "EditPertes"
                                             << "1.2.3"
                                             << "1.23" << 1;
        // Two beeps, one for the space and one for the percent sign.
        QTest::newRow("losses percent sign") << "EditPertes"
                                             << "5 %"
                                             << "5" << 2;
        // 10000.00 is the bound itself and is taken; the final 1 is refused as a third decimal.
        QTest::newRow("residue at most") << "EditResidu"
                                         << "10000,001"
                                         << "10000.00" << 1;
        QTest::newRow("residue above 10000") << "EditResidu"
                                             << "10001"
                                             << "1000" << 1;
        QTest::newRow("residue exponent") << "EditResidu"
                                          << "1e3"
                                          << "13" << 1;
        // Two steps left put the caret between 1 and 2, so the check must look at the whole text
        // that would result, not just at keys added at the end.
        QTest::newRow("residue comma inside") << "EditResidu"
                                              << "125<Left><Left>,"
                                              << "1.25" << 0;
    }
    void refusedKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, script);
        QFETCH(QString, text);
        QFETCH(int, beeps);

        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        clickTab(w->PageControl, ResultPage);
        auto *edit = w->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // No Tab here: the text is compared as typed, and leaving the field would reformat a text
        // such as "100.".
        typeOver(edit, script);
        QCOMPARE(edit->text(), text);
        QCOMPARE(scripted().beeps, beeps);
    }

    // At the default margins every text of the result page is the one it has
    // always been, also after margins were used and set back.
    void defaultsLeaveTheResultTexts_data()
    {
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("A on top") << true << "A : 3.96 g"
                                  << "B : 2.64 g";
        QTest::newRow("B on top") << false << "B : 2.64 g"
                                  << "A : 3.96 g";
    }
    void defaultsLeaveTheResultTexts()
    {
        QFETCH(bool, aOnTop);
        QFETCH(QString, upper);
        QFETCH(QString, lower);

        // The texts of the page before any part is carried to it. The comparison is exact, down to
        // trailing spaces and accents, in the order of resultTexts.
        const QStringList before = {"Volume : ",         "Forme : ",    "Matière : ",  "Densité : ",
                                    "Poids à obtenir :", "LabelResSup", "LabelResInf", "",
                                    ResidueToAdd};
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40, aOnTop)});
        w = m_fixture->start();
        QCOMPARE(resultTexts(), before);

        carryPrismToResult();
        const QStringList expected = {"Volume : 6000.00 mm^3",
                                      "Forme :  prismatique",
                                      "Matiere : Résine PU",
                                      "Densité : 1.10 kg / dm^3",
                                      "Poids à obtenir : 6.60 g",
                                      upper,
                                      lower,
                                      "",
                                      ResidueToAdd};
        QCOMPARE(resultTexts(), expected);
        QCOMPARE(w->LabelRecapMarges->text(), QString());

        enter(w->EditPieces, QStringLiteral("2"));
        enter(w->EditResidu, QStringLiteral("5"));
        // Shows that the margins did reach the page; without it, the last comparison would also
        // pass if the fields had no effect.
        QVERIFY(resultTexts() != expected);
        enter(w->EditPieces, QStringLiteral("1"));
        enter(w->EditResidu, QStringLiteral("0"));
        QCOMPARE(resultTexts(), expected);
        QCOMPARE(scripted().beeps, 0);
    }

    // Grams many times larger than the part's stay whole on the screen: a bowl
    // text too wide for its label is drawn smaller, never cut off; at usual sizes
    // the labels keep the page's font.
    void largeGramsAreNeverCutOff()
    {
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, 0);
        // A cube of 100 mm is 1000 cm^3, so the part weighs 1100 g instead of the usual 6.60 g.
        for (QLineEdit *side : {w->EditLongueur, w->EditLargeur, w->EditHauteur})
            typeOver(side, QStringLiteral("100"));
        clickTab(w->PageControl, ResultPage);
        const QFont pageFont = w->LabelResSup->font();
        // A font set in points reports a pixel size of -1, so this also makes the smaller-than
        // comparison further down meaningful.
        QCOMPARE(pageFont.pixelSize(), 16);

        enter(w->EditPieces, QStringLiteral("999"));
        enter(w->EditPertes, QStringLiteral("100"));
        enter(w->EditResidu, QStringLiteral("10000"));
        // 1100 g x 999 x 2 = 2197800 g, 60 % of it plus 10000 g on top.
        QCOMPARE(w->LabelResSup->text(), QStringLiteral("A : 1328680.00 g"));
        QCOMPARE(w->LabelResInf->text(), QStringLiteral("B : 879120.00 g"));
        QCOMPARE(w->LabelRecapMarges->text(),
                 QStringLiteral("Avec marges (999 pièces, 100.00 %) : 2197800.00 g"));
        // The width of the text in the label's current font must fit the area left inside the
        // label's margins.
        for (QLabel *label : {w->LabelResSup, w->LabelResInf, w->LabelRecapMarges})
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                         label->contentsRect().width(),
                     qPrintable(label->objectName()));
        QVERIFY(w->LabelResSup->font().pixelSize() < pageFont.pixelSize());

        enter(w->EditPieces, QStringLiteral("1"));
        enter(w->EditPertes, QStringLiteral("0"));
        enter(w->EditResidu, QStringLiteral("0"));
        QCOMPARE(w->LabelResSup->text(), QStringLiteral("A : 660.00 g"));
        // The fonts are compared whole, so a label that shrank must come back to its first font,
        // not just to a size that fits.
        for (QLabel *label : {w->LabelResSup, w->LabelResInf})
            QCOMPARE(label->font(), pageFont);
    }

    // The margins are the workshop's habits: the next run starts with them.
    void keptBetweenRuns()
    {
        startOnResult(true);
        enter(w->EditPieces, QStringLiteral("4"));
        enter(w->EditPertes, QStringLiteral("12,5"));
        enter(w->EditResidu, QStringLiteral("7"));
        // Ends the first run while the fixture, and with it the settings file, stays. The module
        // state is reset as well, so the values found later can only come from what was saved.
        destroyWindows();
        resetModuleState();
        w = nullptr;

        startOnResult(true);
        QCOMPARE(fieldTexts(), (QStringList{"4", "12.50", "7.00"}));
        // 6.60 x 4 x 1.125 = 29.70, of which 60 % plus the residue on top.
        QCOMPARE(w->LabelRecapMarges->text(),
                 QStringLiteral("Avec marges (4 pièces, 12.50 %) : 29.70 g"));
        QCOMPARE(w->LabelResSup->text(), QStringLiteral("A : 24.82 g"));
        QCOMPARE(w->LabelResInf->text(), QStringLiteral("B : 11.88 g"));
    }

    // A settings file that cannot be read, or whose values are out of range,
    // starts at the defaults without a message; the values that read stay.
    void corruptSettings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");

        const QStringList defaults = {"1", "0.00", "0.00"};
        QTest::newRow("binary garbage")
            << QByteArray::fromHex("00fffe5b5b5b013d800a3d3d00") << defaults;
        // Pertes=8 would be valid alone, but the open quote before it spoils the file, and both
        // fields are expected at their defaults.
        QTest::newRow("unclosed quote")
            << QByteArray("[MargesCoulee]\nPieces=\"3\nPertes=8\n") << defaults;
        // Each value is just past a bound: pieces below 1, losses above 100, residue above 10000.
        QTest::newRow("out of range")
            << QByteArray("[MargesCoulee]\nPieces=0\nPertes=100.01\nResiduBolSuperieur=10000.5\n")
            << defaults;
        // 1e3 would be 1000 as a number, within range, yet it is refused, as the field refuses the
        // exponent when typed.
        QTest::newRow("not numbers")
            << QByteArray("[MargesCoulee]\nPieces=abc\nPertes=-5\nResiduBolSuperieur=1e3\n")
            << defaults;
        // Each value is judged alone: losses of 200 fall back to 0.00 while the pieces and the
        // residue are kept.
        QTest::newRow("one bad value")
            << QByteArray("[MargesCoulee]\nPieces=5\nPertes=200\nResiduBolSuperieur=2.50\n")
            << QStringList{"5", "0.00", "2.50"};
        // @Variant(...) is how QSettings stores a value that is not plain text. The doubled
        // backslashes put single ones in the file, for QSettings to unescape.
        QTest::newRow("other type")
            << QByteArray("[MargesCoulee]\nPieces=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\n")
            << defaults;
    }
    void corruptSettings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);

        // Before start(), because the window reads its margins when it opens.
        writeSettings(bytes);
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        QCOMPARE(fieldTexts(), fields);
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(scripted().beeps, 0);
    }

    // A settings file that is a folder cannot be read at all.
    void unreadableSettings()
    {
        // mkpath on the file's own path creates a folder there, so opening it as a file fails both
        // for reading and for writing.
        QVERIFY(QDir().mkpath(m_fixture->settingsFile()));
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        QCOMPARE(fieldTexts(), (QStringList{"1", "0.00", "0.00"}));
        // Saving fails quietly, and the page still follows the field.
        carryPrismToResult();
        // 6.60 x 2 = 13.20 g: the page works from the typed margins, whether or not they could be
        // saved.
        enter(w->EditPieces, QStringLiteral("2"));
        QCOMPARE(w->LabelRecapMarges->text(),
                 QStringLiteral("Avec marges (2 pièces, 0.00 %) : 13.20 g"));
        QVERIFY(scripted().errors.isEmpty());
        // The failed save must leave the folder in place, not replace it with a file.
        QVERIFY(QFileInfo(m_fixture->settingsFile()).isDir());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(CastingMarginsTest)
#include "tst_castingmargins.moc"
