// The page flow on the real window: the checks made when a page is left, the
// two questions with each answer, and the result page filled on entry.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "Controls.h"
#include "PageControl.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The expected question texts are built from shared constants instead of being spelled out again
// here. A reworded question therefore needs no change in the tests, which check which of the two
// questions was put.
const QString ZeroVolume = QString::fromUtf8(ZeroVolumeQuestion);
const QString Density = QString::fromUtf8(DensityQuestion);

} // namespace

// Each test, or each row of a data-driven one, gets a fresh fixture from init(), opens its window
// through start() or startTypical(), then changes pages mostly by tab clicks. An answer has to be
// scripted before the click that raises the question, because the question is put while the click
// is being handled. What leaving the volume page retains is read from VolumeRetenu and
// FormeRetenue, and what the user would see is read from the labels.
class PageFlowTest : public QObject
{
    Q_OBJECT

private:
    // QtTest uses one PageFlowTest object for the whole run, so anything kept here would pass from
    // one test to the next if init() and cleanup() did not renew it.
    std::unique_ptr<MainFixture> m_fixture;
    // Null until start() has run and again after cleanup(), so a test must open the window before
    // it touches w or calls typePrism() or resultLabels().
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Opens the window on a catalogue holding `first`, which the material page
    // shows at start.
    void start(const TMatiere &first)
    {
        // The second material differs from a typical first one in name, density and shares (2.00
        // and 50/50 against 1.10 and 60/40), so the checks below would notice if the wrong entry
        // were shown at start.
        m_fixture->writeCatalogue({first, material("Autre", 2.0, 50, 50)});
        w = m_fixture->start();
        QCOMPARE(w->ComboBoxMatiere->currentText(),
                 QString::fromStdString(shortTextToUtf8(first.Reference)));
        // The field is compared with the number as realToStr writes it, for example 1.10 with its
        // two decimals, and not with the bare value 1.1.
        QCOMPARE(w->EditDensite->text(), QString::fromStdString(realToStr(first.Densite)));
        QCOMPARE(w->PageControl->activePageIndex(), int(MaterialPage));
    }
    // These values give every typical test the same sums: a density of 1.10 passes the density
    // check without a question, and the 60/40 split makes the two bowls differ, so swapped bowls
    // show.
    void startTypical(bool aOnTop = true) { start(material("Résine PU", 1.10, 60, 40, aOnTop)); }

    // Goes to the volume page, shows `subPage` and types the prism's sides.
    void typePrism(const QString &length, const QString &width, const QString &height)
    {
        // When the window is on another page this click runs that page's leaving check. From the
        // material page the density must therefore be one that passes, or an answer must be
        // scripted first.
        if (w->PageControl->activePageIndex() != VolumePage)
            clickTab(w->PageControl, VolumePage);
        QCOMPARE(w->PageControl->activePageIndex(), int(VolumePage));
        // The prism sub-page has to be the one showing when the volume page is left, since the
        // volume retained is that of the visible sub-page. Filling in the three sides would not be
        // enough.
        clickTab(w->PageControlVolume, Prism);
        typeOver(w->EditLongueur, length);
        typeOver(w->EditLargeur, width);
        typeOver(w->EditHauteur, height);
    }

    QStringList resultLabels() const
    {
        // The order is fixed: volume, shape, material, density, weight, then upper and lower bowl.
        // Every expected list must follow it, as the lists are compared entry by entry.
        return {w->LabelRecapVol->text(),     w->LabelRecapForme->text(),
                w->LabelRecapMatiere->text(), w->LabelRecapDensite->text(),
                w->LabelRecapPoids->text(),   w->LabelResSup->text(),
                w->LabelResInf->text()};
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // Every scripted answer was asked for.
        QCOMPARE(scripted().unusedAnswers(), 0);
        // The check above goes through the fixture, so it has to come before the reset. The window
        // pointer is cleared first so that it does not outlive what it came from.
        w = nullptr;
        m_fixture.reset();
    }

    // Volume, material, result: the job end to end, driven by tab clicks.
    void typicalUse_data()
    {
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // The grams belong to the part and not to the bowl: A is 60 % of 6.60 g, which is 3.96 g,
        // and B is 40 %, which is 2.64 g. Turning aOnTop off swaps the two whole texts.
        QTest::newRow("A on top") << true << "A : 3.96 g"
                                  << "B : 2.64 g";
        QTest::newRow("B on top") << false << "B : 2.64 g"
                                  << "A : 3.96 g";
    }
    void typicalUse()
    {
        QFETCH(bool, aOnTop);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        startTypical(aOnTop);
        typePrism("10", "20", "30");
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("6000.00 mm^3"));

        clickTab(w->PageControl, MaterialPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(MaterialPage));
        // The volume is retained as text with its two decimals, not as a number, so the comparison
        // is between strings.
        QCOMPARE(VolumeRetenu, std::string("6000.00"));
        // The retained shape starts with a space of its own. That is why the recap label reads
        // "Forme :  prismatique" with two spaces, and why it ends in one space when no shape is
        // retained.
        QCOMPARE(FormeRetenue, std::string(" prismatique"));

        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        // The weight follows from the units: 6000 mm^3 is 6 cm^3, and 1.10 kg / dm^3 is 1.10 g per
        // cm^3, so 6 x 1.10 gives 6.60 g.
        const QStringList expected = {"Volume : 6000.00 mm^3",
                                      "Forme :  prismatique",
                                      "Matiere : Résine PU",
                                      "Densité : 1.10 kg / dm^3",
                                      "Poids à obtenir : 6.60 g",
                                      upper,
                                      lower};
        QCOMPARE(resultLabels(), expected);
        // The recap labels grow with their text: none is cut off.
        for (QLabel *label : {w->LabelRecapVol, w->LabelRecapForme, w->LabelRecapMatiere,
                              w->LabelRecapDensite, w->LabelRecapPoids})
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(label->objectName()));
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().errors.isEmpty());
    }

    void resultStraightFromStart()
    {
        startTypical();
        // The window opens on the material page, so the volume page is not left here: nothing is
        // retained and the zero-volume question does not come up. The volume label stays without a
        // number, while the weight treats the empty volume as zero and reads 0.00 g.
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        const QStringList expected = {"Volume :  mm^3",
                                      "Forme : ",
                                      "Matiere : Résine PU",
                                      "Densité : 1.10 kg / dm^3",
                                      "Poids à obtenir : 0.00 g",
                                      "A : 0.00 g",
                                      "B : 0.00 g"};
        QCOMPARE(resultLabels(), expected);
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().errors.isEmpty());
    }

    // Leaving the volume page retains the volume of the sub-page showing and
    // asks only when it reads exactly 0.
    void retainedVolume_data()
    {
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QStringList>("typing"); // "edit=keys", typed in this order
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("shape");

        // These sides make 40 x 1 x 10 = 400. Typing them in the rows that end on another sub-page
        // proves that a prism of 400 does not stand in for a known volume of 0 or an untouched
        // cylinder.
        const QStringList prism = {"EditLongueur=40", "EditLargeur=1", "EditHauteur=10"};
        QTest::newRow("known volume 0") << int(KnownVolume) << prism << true << "0.00"
                                        << "";
        QTest::newRow("known volume 1,5")
            << int(KnownVolume) << QStringList{"EditVolumeConnu=1,5"} << false << "1.50"
            << "";
        // Text that does not read as a number counts as 0.00 and so leads to the question. The
        // comma in the row before is accepted as a decimal separator: 1,5 becomes 1.50.
        QTest::newRow("known volume that does not read")
            << int(KnownVolume) << QStringList{"EditVolumeConnu=1,5,3"} << true << "0.00"
            << "";
        // No field of the cylinder was typed in, so its volume still shows the text it began with,
        // "0" and not "0.00". Both spellings must count as zero.
        QTest::newRow("cylinder untouched: its first text") << int(Cylinder) << prism << true << "0"
                                                            << " cylindrique";
        // The diameter is halved for the radius: pi x 5 x 5 x 100 = 7853.98.
        QTest::newRow("cylinder 10 x 100")
            << int(Cylinder) << QStringList{"EditDiametre=10", "EditHauteurCylindre=100"} << false
            << "7853.98"
            << " cylindrique";
        QTest::newRow("prism 400") << int(Prism) << prism << false << "400.00"
                                   << " prismatique";
        // The later entry for EditLongueur replaces the 40 typed before it, giving 0.0001 x 1 x 10
        // = 0.001. That is not zero, but it is written 0.00, and the question goes by the written
        // value.
        QTest::newRow("prism 0.001 written 0.00")
            << int(Prism) << (prism + QStringList{"EditLongueur=0,0001"}) << true << "0.00"
            << " prismatique";
        // The digits are typed first, then Home moves the cursor to the front for the minus sign.
        // The result -0.001 is written -0.00, which also reads as zero and asks.
        QTest::newRow("prism -0.001 written -0.00")
            << int(Prism) << (prism + QStringList{"EditLongueur=0,0001<Home>-"}) << true << "-0.00"
            << " prismatique";
        // Being below zero is no reason to ask: -40 x 1 x 10 = -400.00 is retained and the page
        // changes.
        QTest::newRow("negative prism goes on")
            << int(Prism) << (prism + QStringList{"EditLongueur=40<Home>-"}) << false << "-400.00"
            << " prismatique";
    }
    void retainedVolume()
    {
        QFETCH(int, subPage);
        QFETCH(QStringList, typing);
        QFETCH(bool, asks);
        QFETCH(QString, volume);
        QFETCH(QString, shape);
        startTypical();
        clickTab(w->PageControl, VolumePage);
        // The rows name the fields as text because QtTest builds the data table before init()
        // runs, when no window exists to point into. A name absent from this map makes at() throw.
        const std::map<QString, QLineEdit *> edits = {
            {"EditLongueur", w->EditLongueur},
            {"EditLargeur", w->EditLargeur},
            {"EditHauteur", w->EditHauteur},
            {"EditDiametre", w->EditDiametre},
            {"EditHauteurCylindre", w->EditHauteurCylindre},
            {"EditVolumeConnu", w->EditVolumeConnu}};
        for (const QString &entry : typing) {
            // The text is cut at the first equals sign: "EditLongueur=40" gives the name
            // EditLongueur and the keys 40.
            const qsizetype equals = entry.indexOf(u'=');
            typeOver(edits.at(entry.left(equals)), entry.mid(equals + 1));
        }
        // This click comes after all the typing because the sub-page showing at the moment of
        // leaving decides which volume and shape are retained.
        clickTab(w->PageControlVolume, subPage);
        if (asks)
            scripted().answerMessage(MsgButton::Yes);
        // An answer is scripted just for the rows that ask. A needless one would be left over and
        // fail cleanup().
        clickTab(w->PageControl, MaterialPage);
        QCOMPARE(scripted().messages.size(), asks ? 1 : 0);
        QCOMPARE(w->PageControl->activePageIndex(), int(MaterialPage));
        QCOMPARE(QString::fromStdString(VolumeRetenu), volume);
        QCOMPARE(QString::fromStdString(FormeRetenue), shape);
    }

    // The zero-volume question: only Yes goes on. The volume is retained
    // before the question, whatever the answer.
    void zeroVolumeQuestion_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<MsgButton>("answer");
        QTest::addColumn<int>("page");
        QTest::newRow("Yes, to the material page")
            << int(MaterialPage) << MsgButton::Yes << int(MaterialPage);
        // In the refused rows the target and the page reached differ: the click asks for another
        // page but the window must still show the volume page.
        QTest::newRow("No (also Escape)") << int(MaterialPage) << MsgButton::No << int(VolumePage);
        QTest::newRow("close box (Cancel)")
            << int(MaterialPage) << MsgButton::Cancel << int(VolumePage);
        QTest::newRow("Yes, to the result page")
            << int(ResultPage) << MsgButton::Yes << int(ResultPage);
        QTest::newRow("No, to the result page")
            << int(ResultPage) << MsgButton::No << int(VolumePage);
    }
    void zeroVolumeQuestion()
    {
        QFETCH(int, target);
        QFETCH(MsgButton, answer);
        QFETCH(int, page);
        startTypical();
        // A volume retained earlier, replaced by the zero one before the question.
        typePrism("10", "20", "30");
        clickTab(w->PageControl, MaterialPage);
        QCOMPARE(VolumeRetenu, std::string("6000.00"));
        clickTab(w->PageControl, VolumePage);
        // The known volume was not typed in, so it reads 0.00 and has no shape. Both retained
        // values must change, from 6000.00 to 0.00 and from " prismatique" to empty, even when the
        // answer keeps the page.
        clickTab(w->PageControlVolume, KnownVolume);

        scripted().answerMessage(answer);
        clickTab(w->PageControl, target);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages.constFirst().text, ZeroVolume);
        QCOMPARE(scripted().messages.constFirst().kind, MsgKind::Error);
        QCOMPARE(scripted().messages.constFirst().buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(w->PageControl->activePageIndex(), page);
        QCOMPARE(VolumeRetenu, std::string("0.00"));
        QCOMPARE(FormeRetenue, std::string());
        if (page == ResultPage) {
            QCOMPARE(w->LabelRecapVol->text(), QStringLiteral("Volume : 0.00 mm^3"));
            QCOMPARE(w->LabelRecapForme->text(), QStringLiteral("Forme : "));
            QCOMPARE(w->LabelRecapPoids->text(), QStringLiteral("Poids à obtenir : 0.00 g"));
        }
    }

    // The density question asks whether to correct: No goes on, Yes and the
    // close box stay. The check depends on the page left, not the page asked for.
    void densityQuestion_data()
    {
        QTest::addColumn<QString>("density");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<MsgButton>("answer");
        QTest::addColumn<int>("page");

        // With the rows further down, these mark the limits: 0.01 and 9.99 pass, while 0.00 and
        // 10.00 already ask, as do -1, an empty field and text that is no number.
        for (const char *density : {"10.00", "0.00", "abc"}) {
            QTest::addRow("%s, Yes stays", density)
                << density << int(ResultPage) << true << MsgButton::Yes << int(MaterialPage);
            QTest::addRow("%s, No goes", density)
                << density << int(ResultPage) << true << MsgButton::No << int(ResultPage);
            QTest::addRow("%s, close box stays", density)
                << density << int(ResultPage) << true << MsgButton::Cancel << int(MaterialPage);
        }
        QTest::newRow("-1, No to the volume page")
            << "-1" << int(VolumePage) << true << MsgButton::No << int(VolumePage);
        QTest::newRow("10, Yes stays")
            << "10" << int(VolumePage) << true << MsgButton::Yes << int(MaterialPage);
        QTest::newRow("empty, No goes")
            << "" << int(ResultPage) << true << MsgButton::No << int(ResultPage);
        // The answer in a row that does not ask merely fills the column; the test does not script
        // it.
        QTest::newRow("9.99 passes")
            << "9.99" << int(ResultPage) << false << MsgButton::No << int(ResultPage);
        QTest::newRow("0.01 passes")
            << "0.01" << int(VolumePage) << false << MsgButton::No << int(VolumePage);
    }
    void densityQuestion()
    {
        QFETCH(QString, density);
        QFETCH(int, target);
        QFETCH(bool, asks);
        QFETCH(MsgButton, answer);
        QFETCH(int, page);
        startTypical();
        // The density as a material with this value, or a typed one, shows it.
        w->EditDensite->setText(density);
        if (asks)
            scripted().answerMessage(answer);
        clickTab(w->PageControl, target);
        QCOMPARE(scripted().messages.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(scripted().messages.constFirst().text, Density);
            QCOMPARE(scripted().messages.constFirst().kind, MsgKind::Confirmation);
            QCOMPARE(scripted().messages.constFirst().buttons, MsgButton::Yes | MsgButton::No);
        }
        QCOMPARE(w->PageControl->activePageIndex(), page);
        // The recap repeats the field's text as it stands, without reading it as a number: "abc"
        // gives "Densité : abc kg / dm^3".
        if (page == ResultPage)
            QCOMPARE(w->LabelRecapDensite->text(), "Densité : " + density + " kg / dm^3");
    }

    void leavingResultAsksNothing()
    {
        startTypical();
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        // Both checks would ask if the pages left were the volume or material page.
        w->EditDensite->setText("abc");
        clickTab(w->PageControl, VolumePage);
        QCOMPARE(w->PageControl->activePageIndex(), int(VolumePage));
        // Setting the page from code returns to the result page without a question, although the
        // volume page is left with no volume typed. The next click thus starts from the result
        // page again.
        w->PageControl->setActivePageIndex(ResultPage);
        clickTab(w->PageControl, MaterialPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(MaterialPage));
        QVERIFY(scripted().messages.isEmpty());
    }

    void pageKeysWrap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("to");
        QTest::newRow("Ctrl+Tab, volume to material")
            << int(VolumePage) << false << int(MaterialPage);
        QTest::newRow("Ctrl+Tab, material to result")
            << int(MaterialPage) << false << int(ResultPage);
        QTest::newRow("Ctrl+Tab, result wraps to volume")
            << int(ResultPage) << false << int(VolumePage);
        QTest::newRow("Ctrl+Shift+Tab, volume wraps to result")
            << int(VolumePage) << true << int(ResultPage);
        QTest::newRow("Ctrl+Shift+Tab, result to material")
            << int(ResultPage) << true << int(MaterialPage);
        QTest::newRow("Ctrl+Shift+Tab, material to volume")
            << int(MaterialPage) << true << int(VolumePage);
    }
    void pageKeysWrap()
    {
        QFETCH(int, from);
        QFETCH(bool, backwards);
        QFETCH(int, to);
        startTypical();
        typePrism("10", "20", "30");
        clickTab(w->PageControl, MaterialPage); // retains 6000.00
        // The starting page is set from code so that no leaving check runs before the key is
        // pressed. The prism typed earlier stays in place, so leaving the volume page by key
        // retains 6000.00 again and asks nothing.
        w->PageControl->setActivePageIndex(from);
        // The key goes to a control inside the page, not to the tab bar, so the shortcut has to
        // work from where the user is typing. The casts give the three different pointer types a
        // common one.
        QWidget *focus = from == VolumePage     ? static_cast<QWidget *>(w->EditLongueur)
                         : from == MaterialPage ? static_cast<QWidget *>(w->ComboBoxMatiere)
                                                : static_cast<QWidget *>(w->BitBtn1);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Tab,
                        backwards ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        QCOMPARE(w->PageControl->activePageIndex(), to);
        QVERIFY(scripted().messages.isEmpty());
        // The change ran the page flow: entering the result page filled it.
        if (to == ResultPage)
            QCOMPARE(w->LabelRecapPoids->text(), QStringLiteral("Poids à obtenir : 6.60 g"));
    }

    // The split fails after the five recap labels were written; the bowl
    // labels then show no grams, in their usual bowls, so that no number of
    // the material shown before stands beside the new one's name.
    void bothPercentagesZero_data()
    {
        QTest::addColumn<bool>("withVolume");
        QTest::addColumn<bool>("filledBefore");
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<QString>("poids");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("weight not 0") << true << false << true << "Poids à obtenir : 6.60 g"
                                      << "Floating point division by zero."
                                      << "A : —"
                                      << "B : —";
        // Without a retained volume the weight is 0, and dividing 0 by 0 is an invalid operation.
        // A weight of 6.60 divided by 0 is a division by zero, hence the different message in the
        // other rows.
        QTest::newRow("weight 0") << false << false << true << "Poids à obtenir : 0.00 g"
                                  << "Invalid floating point operation."
                                  << "A : —"
                                  << "B : —";
        QTest::newRow("page filled before") << true << true << true << "Poids à obtenir : 6.60 g"
                                            << "Floating point division by zero."
                                            << "A : —"
                                            << "B : —";
        QTest::newRow("B on top, page filled before")
            << true << true << false << "Poids à obtenir : 6.60 g"
            << "Floating point division by zero."
            << "B : —"
            << "A : —";
    }
    void bothPercentagesZero()
    {
        QFETCH(bool, withVolume);
        QFETCH(bool, filledBefore);
        QFETCH(bool, aOnTop);
        QFETCH(QString, poids);
        QFETCH(QString, error);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        startTypical(aOnTop);
        if (withVolume) {
            typePrism("10", "20", "30");
            clickTab(w->PageControl, MaterialPage);
        }
        // Real grams are put in the bowls first, so that any number left from this visit would
        // show up in the final comparison.
        if (filledBefore) {
            clickTab(w->PageControl, ResultPage);
            QCOMPARE(w->LabelResSup->text(),
                     aOnTop ? QStringLiteral("A : 3.96 g") : QStringLiteral("B : 2.64 g"));
            clickTab(w->PageControl, MaterialPage);
        }
        // A material just created has both parts at 0.
        w->ComboBoxMatiere->setEditText(QStringLiteral("New Réf."));
        // Only the name and the two shares change. The density field still holds 1.10, so leaving
        // the material page asks nothing and the failure comes from the split.
        w->GaugeA->setProgress(0);
        w->GaugeB->setProgress(0);

        clickTab(w->PageControl, ResultPage);
        // The error arises while the result page is being filled, yet the page change stands, and
        // the error is reported exactly once.
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        QCOMPARE(scripted().errors, QStringList{error});
        const QStringList expected = {withVolume ? "Volume : 6000.00 mm^3" : "Volume :  mm^3",
                                      withVolume ? "Forme :  prismatique" : "Forme : ",
                                      "Matiere : New Réf.",
                                      "Densité : 1.10 kg / dm^3",
                                      poids,
                                      upper,
                                      lower};
        QCOMPARE(resultLabels(), expected);
    }

    // A weight too large for a number fails before the split: the weight and
    // the bowls show no number, not those of the page filled before.
    void weightOverflowShowsNoNumber()
    {
        startTypical();
        typePrism("10", "20", "30");
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->LabelRecapPoids->text(), QStringLiteral("Poids à obtenir : 6.60 g"));

        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        // A 1 followed by 308 zeros is still within the range of a double, whose largest value is
        // about 1.8 x 10^308. The volume alone therefore raises no error; multiplied by the
        // density of 10^10 set below, the weight passes that limit, even once divided by 1000 for
        // grams.
        w->EditVolumeConnu->setText(QStringLiteral("1") + QString(308, u'0'));
        clickTab(w->PageControl, MaterialPage);
        w->EditDensite->setText(QStringLiteral("10000000000"));
        scripted().answerMessage(MsgButton::No); // the density question: go on
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        QCOMPARE(scripted().errors, QStringList{"Floating point overflow."});
        QCOMPARE(w->LabelRecapPoids->text(), QStringLiteral("Poids à obtenir : —"));
        QCOMPARE(w->LabelResSup->text(), QStringLiteral("A : —"));
        QCOMPARE(w->LabelResInf->text(), QStringLiteral("B : —"));
    }

    // A stored density that is no number leaves the density field empty: the
    // question asks, and the result never uses the density shown before.
    void densityNotANumberOnResult()
    {
        // The good material comes first so that its 1.10 is in the density field before the bad
        // one is chosen. Had that value been kept, the weight would read 6.60 g instead of 0.00 g.
        m_fixture->writeCatalogue(
            {material("Good", 1.10, 60, 40),
             material("Bad", std::numeric_limits<double>::quiet_NaN(), 60, 40)});
        w = m_fixture->start();
        typePrism("10", "20", "30");
        clickTab(w->PageControl, MaterialPage);
        w->ComboBoxMatiere->setCurrentIndex(1);
        // Qt sends activated() for a choice made by the user and not for setCurrentIndex(), so the
        // signal is emitted by hand to complete the selection.
        emit w->ComboBoxMatiere->activated(1);
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(w->EditDensite->text(), QString());

        scripted().answerMessage(MsgButton::No); // the density question: go on
        clickTab(w->PageControl, ResultPage);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, Density);
        QVERIFY(scripted().errors.isEmpty());
        // The empty density field counts as zero in the sums, so the weight and both bowls read
        // 0.00 g, and no error is raised.
        const QStringList expected = {"Volume : 6000.00 mm^3",
                                      "Forme :  prismatique",
                                      "Matiere : Bad",
                                      "Densité :  kg / dm^3",
                                      "Poids à obtenir : 0.00 g",
                                      "A : 0.00 g",
                                      "B : 0.00 g"};
        QCOMPARE(resultLabels(), expected);
    }

    void negativeVolume()
    {
        startTypical();
        typePrism("10<Home>-", "20", "30");
        // This confirms that the typed keys really put the minus sign in front before anything is
        // calculated from it.
        QCOMPARE(w->EditLongueur->text(), QStringLiteral("-10"));
        clickTab(w->PageControl, MaterialPage);
        QCOMPARE(w->PageControl->activePageIndex(), int(MaterialPage));
        clickTab(w->PageControl, ResultPage);
        QVERIFY(scripted().messages.isEmpty());
        // The sign is carried through every step: -10 x 20 x 30 = -6000 mm^3, which weighs -6.60 g
        // and splits into -3.96 g and -2.64 g.
        const QStringList expected = {"Volume : -6000.00 mm^3",
                                      "Forme :  prismatique",
                                      "Matiere : Résine PU",
                                      "Densité : 1.10 kg / dm^3",
                                      "Poids à obtenir : -6.60 g",
                                      "A : -3.96 g",
                                      "B : -2.64 g"};
        QCOMPARE(resultLabels(), expected);
    }
};

// The macro supplies main() with a QApplication, which widgets need. The .moc file is included
// after it because a class with Q_OBJECT declared in a .cpp file needs its generated code in the
// same translation unit.
QTEST_MAIN(PageFlowTest)
#include "tst_pageflow.moc"
