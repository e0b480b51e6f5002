// The window « Pesée guidée » with a scale on a pseudo-terminal: ovarel-scale-sim
// pours in each protocol and the operator validates what it reads, or the test
// writes the frames itself. Whole weighings, an overpour and its correction, a
// cable pulled in the middle of the second pour, and frames that are never a
// weight.

#include "GuidedWeighingWindow.h"
#include "MainFixture.h"
#include "ScaleConnection.h"
#include "ScaleError.h"
#include "ScalePanel.h"
#include "ScaleSettingsDialog.h"
#include "ScaleSimulator.h"
#include "WeighingDialog.h"
#include "WindowDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(TScaleProtocol)

namespace {

QString key(TScaleProtocol p)
{
    return QString::fromUtf8(protocolKey(p).data(), static_cast<qsizetype>(protocolKey(p).size()));
}

// A quick pour: nothing on the pan at the start, 20 g/s, settled 0.3 s after.
QStringList quickPour(TScaleProtocol protocol)
{
    return {"--protocole", key(protocol), "--final", "0",           "--depart",
            "0",           "--debit",     "20",      "--stabilisation", "0.3"};
}

void useScale(const QString &port, TScaleProtocol protocol)
{
    ScaleSettings s;
    s.Port = port;
    s.Protocol = protocol;
    saveScaleSettings(s);
}

// Watches the panel after each reading: « Valider » is never offered for a
// weight that is not stable and above 0 g, and no weight shown is outside
// what was poured.
struct PanelWatch
{
    PanelWatch(ScaleConnection *scale, ScalePanel *panel, double most)
    {
        QObject::connect(scale, &ScaleConnection::readingChanged, panel,
                         [this, panel, most](const ScaleLiveReading &r) {
                             const bool stableWeight = r.Connected && r.Stable && r.Grams &&
                                                       *r.Grams > 0;
                             if (panel->ButtonValider->isEnabled() && !stableWeight)
                                 faults << "« Valider » offered on: " + r.Text;
                             if (r.Grams && (*r.Grams < -0.2 || *r.Grams > most))
                                 faults << QStringLiteral("a weight of %1 g").arg(*r.Grams);
                             moving += r.Grams && !r.Stable;
                         });
    }
    QStringList faults;
    int moving = 0;
};

} // namespace

class WeighingScaleTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // « Résine PU 60-40 » at 1.10 kg/dm^3 on a prism of 6000 mm^3.
    WeighingDialog *openWeighing(bool aOnTop = true, const QStringList &margins = {})
    {
        m_fixture->writeCatalogue({material("Résine PU 60-40", 1.10, 60, 40, aOnTop)});
        w = m_fixture->start();
        if (!margins.isEmpty()) {
            w->EditPieces->setText(margins[0]);
            w->EditPertes->setText(margins[1]);
            w->EditResidu->setText(margins[2]);
        }
        carryToResult(w, Prism, {"10", "20", "30"});
        click(w->BitBtnPeser);
        WeighingDialog *d = w->PeseeGuidee->dialog();
        return d && activateOpenedWindow(d) ? d : nullptr;
    }

    // « PU transparent cristal » (33 : 67, B on top, 1.06 kg/dm^3), 2 pieces,
    // 5 % and a residue of 10 g, on a prism of 100 x 100 x 50 mm: B's bowl
    // takes some 756 g.
    WeighingDialog *openCrystal()
    {
        m_fixture->writeCatalogue({material("PU transparent cristal", 1.06, 33, 67, false)});
        w = m_fixture->start();
        w->EditPieces->setText(QStringLiteral("2"));
        w->EditPertes->setText(QStringLiteral("5"));
        w->EditResidu->setText(QStringLiteral("10"));
        carryToResult(w, Prism, {"100", "100", "50"});
        click(w->BitBtnPeser);
        WeighingDialog *d = w->PeseeGuidee->dialog();
        return d && activateOpenedWindow(d) ? d : nullptr;
    }

    // A material of one part only: one step.
    WeighingDialog *openOnePart()
    {
        m_fixture->writeCatalogue({material("Silicone 100-0", 1.10, 100, 0)});
        w = m_fixture->start();
        carryToResult(w, Prism, {"10", "20", "30"});
        click(w->BitBtnPeser);
        WeighingDialog *d = w->PeseeGuidee->dialog();
        return d && activateOpenedWindow(d) ? d : nullptr;
    }

    // The grams of a target as the window shows them: "367.43 g" is 367.43.
    static QString grams(const QLabel *label)
    {
        return label->text().remove(QStringLiteral(" g"));
    }

    // The panel shows `grams` as a stable weight.
    static bool stableAt(const WeighingDialog *d, const QString &grams)
    {
        return QTest::qWaitFor(
            [&] {
                return d->GroupBoxBalance->LabelStabilite->text() == QStringLiteral("stable") &&
                       d->GroupBoxBalance->LabelPoidsBalance->text() == grams;
            },
            8000);
    }

    // Empties the pan the scale's own way: « Tarer » where the protocol has it,
    // the scale's key otherwise.
    static void tare(WeighingDialog *d, ScaleSimulator &sim)
    {
        if (d->GroupBoxBalance->ButtonTarer->isVisible())
            click(d->GroupBoxBalance->ButtonTarer);
        else
            sim.command(QStringLiteral("tarer"));
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        QCOMPARE(scripted().unusedAnswers(), 0);
        QVERIFY2(scripted().errors.isEmpty(), qPrintable(scripted().errors.join('\n')));
        w = nullptr;
        m_fixture.reset();
    }

    // Both bowls read from the scale: the first with « Valider », the second
    // with Enter in its empty field; each weight recorded as the scale's.
    void wholeWeighing_data()
    {
        QTest::addColumn<TScaleProtocol>("protocol");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("command-response") << TScaleProtocol::CommandResponse << QStringList();
        QTest::newRow("header") << TScaleProtocol::ContinuousHeader << QStringList();
        QTest::newRow("plain, moving mark") << TScaleProtocol::ContinuousPlain << QStringList();
        QTest::newRow("plain, stability by time")
            << TScaleProtocol::ContinuousPlain << QStringList{"--sans-marque"};
        QTest::newRow("header, split frames and noise bytes")
            << TScaleProtocol::ContinuousHeader << QStringList{"--decouper", "--parasites"};
        QTest::newRow("command-response, split frames")
            << TScaleProtocol::CommandResponse << QStringList{"--decouper"};
    }
    void wholeWeighing()
    {
        QFETCH(TScaleProtocol, protocol);
        QFETCH(QStringList, extra);
        ScaleSimulator sim(quickPour(protocol) + extra);
        QVERIFY(!sim.path().isEmpty());
        useScale(sim.path(), protocol);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        PanelWatch watch(w->PeseeGuidee->scale(), panel, 4.2);
        QCOMPARE(panel->ButtonTarer->isVisible(), protocol == TScaleProtocol::CommandResponse);
        QCOMPARE(panel->ButtonZero->isVisible(), protocol == TScaleProtocol::CommandResponse);

        // An empty pan is stable, and 0 g is no weight to validate.
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        QVERIFY(!panel->ButtonValider->isEnabled());
        QCOMPARE(panel->BarreObjectif->value(), 0);
        QCOMPARE(panel->LabelEcartBalance->text(), QStringLiteral("-3.96 g"));

        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        QVERIFY(watch.moving > 0);
        QCOMPARE(panel->BarreObjectif->value(), panel->BarreObjectif->maximum());
        QCOMPARE(panel->LabelEcartBalance->text(), QStringLiteral("0.00 g"));
        QVERIFY(panel->ButtonValider->isEnabled());
        click(panel->ButtonValider);
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("dans la tolérance"));
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("3.96 g"));
        QTRY_COMPARE(QApplication::focusWidget(), d->EditPoids[1]);
        // The bar and the difference now follow the lower bowl's target.
        QCOMPARE(panel->LabelEcartBalance->text(), QStringLiteral("+1.32 g"));

        tare(d, sim);
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 2.64"));
        QVERIFY(stableAt(d, QStringLiteral("2.64 g")));
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        QVERIFY(d->LabelErreur->text().isEmpty());
        QVERIFY(!panel->ButtonValider->isEnabled()); // every step is weighed

        click(d->ButtonTerminer);
        const PourRecord &record = d->weighing().record();
        QVERIFY(record.result && record.result->inTolerance);
        QCOMPARE(record.weights.size(), std::size_t(2));
        for (const WeightEntry &weight : record.weights)
            QCOMPARE(weight.source, WeightSource::Scale);
        QCOMPARE(record.weights[0].grams, 3.96);
        QCOMPARE(record.weights[1].grams, 2.64);
        QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join('\n')));
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
        // The port is let go with the window.
        QVERIFY(!w->PeseeGuidee->scale()->isOpen());
    }

    // B on top, 3 pieces, 10 % and a residue of 5 g: B at 13.90 g, A poured
    // over at 13.60 g, and the upper bowl put back on the scale with 0.17 g
    // more. Enter in its field, which still shows 13.90 g, takes the scale's
    // 14.07 g, not the text.
    void overpourThenCorrection()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::CommandResponse) + QStringList{"--debit", "40"});
        useScale(sim.path(), TScaleProtocol::CommandResponse);
        WeighingDialog *d = openWeighing(false, {"3", "10", "5"});
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;

        sim.command(QStringLiteral("verser 13.90"));
        QVERIFY(stableAt(d, QStringLiteral("13.90 g")));
        click(panel->ButtonValider);
        QCOMPARE(d->LabelObjectif[1]->text(), QStringLiteral("13.35 g"));

        click(panel->ButtonTarer);
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 13.60"));
        QVERIFY(stableAt(d, QStringLiteral("13.60 g")));
        QCOMPARE(panel->LabelEcartBalance->text(), QStringLiteral("+0.25 g"));
        click(panel->ButtonValider);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dépassement"));
        QCOMPARE(d->LabelCorrection->text(),
                 QStringLiteral("Ajouter 0.17 g de B dans le bol supérieur."));
        QTRY_COMPARE(QApplication::focusWidget(), d->EditPoids[0]);
        // The panel now aims at the corrected upper bowl.
        QCOMPARE(panel->LabelEcartBalance->text(), QStringLiteral("-0.47 g"));

        // The upper bowl back on the pan, with B added.
        click(panel->ButtonTarer);
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 14.07"));
        QVERIFY(stableAt(d, QStringLiteral("14.07 g")));
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("13.90 g"));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().isEmpty(), qPrintable(d->LabelErreur->text()));
        QVERIFY(d->LabelCorrection->text().isEmpty());
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("14.07 g"));
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        click(d->ButtonTerminer);
        const PourRecord &record = d->weighing().record();
        QCOMPARE(record.weights.size(), std::size_t(3));
        QCOMPARE(record.weights.back().grams, 14.07);
        QCOMPARE(record.weights.back().source, WeightSource::Scale);
        QCOMPARE(record.corrections.size(), std::size_t(1));
        QVERIFY(record.corrections[0].appliedAt);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // The cable pulled in the middle of the second pour: the first weight
    // stays, the window says so and the second weight is typed; plugged back,
    // the scale is read again without a word from the operator.
    void hangUpDuringSecondPour()
    {
        QTemporaryDir links;
        const QString link = links.filePath(QStringLiteral("usb-Balance-if00"));
        ScaleSimulator sim(quickPour(TScaleProtocol::ContinuousHeader) +
                           QStringList{"--debit", "2", "--lien", link});
        useScale(link, TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        click(panel->ButtonValider);

        sim.command(QStringLiteral("tarer"));
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 2.64"));
        QTRY_COMPARE(panel->LabelStabilite->text(), QStringLiteral("en mouvement"));
        sim.command(QStringLiteral("raccrocher"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->LabelStabilite->text(),
                                  QStringLiteral("Balance déconnectée"), 5000);
        QCOMPARE(panel->LabelPoidsBalance->text(), QStringLiteral("—"));
        QVERIFY(!panel->ButtonValider->isEnabled());
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("3.96 g"));
        QCOMPARE(d->weighing().steps()[0].weight, std::optional(3.96));
        // Enter in the empty field has no scale weight to take, and takes no 0 g.
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QCOMPARE(d->LabelErreur->text(), QString::fromUtf8(weighmsg::EmptyWeight));
        QVERIFY(!d->weighing().steps()[1].weight);

        // The link went with the port: the reason is said while it is away.
        QTRY_VERIFY_WITH_TIMEOUT(panel->LabelReponse->text().contains(QStringLiteral("n'existe pas")),
                                 5000);

        typeOver(d->EditPoids[1], QStringLiteral("2.64"));
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));

        QVERIFY(!sim.plugIn().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(panel->LabelStabilite->text() != QStringLiteral("Balance déconnectée"),
                                 5000);
        QVERIFY(w->PeseeGuidee->scale()->isOpen());
        QVERIFY(panel->LabelReponse->text().isEmpty());

        click(d->ButtonTerminer);
        const PourRecord &record = d->weighing().record();
        QVERIFY(record.result);
        QCOMPARE(record.weights.size(), std::size_t(2));
        QCOMPARE(record.weights[0].source, WeightSource::Scale);
        QCOMPARE(record.weights[1].source, WeightSource::Typed);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // One reading, one bowl: the bowl just weighed still on the pan is not the
    // next bowl. Its weight is refused for the next step (« Valider » off,
    // Enter says why, the instruction says what to do) and nothing changes;
    // once the pan was tared, or emptied to 0 g, the next pour is taken.
    void oneReadingOneBowl_data()
    {
        QTest::addColumn<TScaleProtocol>("protocol");
        QTest::addColumn<bool>("tared");
        for (const TScaleProtocol protocol :
             {TScaleProtocol::CommandResponse, TScaleProtocol::ContinuousHeader,
              TScaleProtocol::ContinuousPlain}) {
            QTest::newRow(qPrintable(key(protocol) + QStringLiteral(", tared"))) << protocol << true;
            QTest::newRow(qPrintable(key(protocol) + QStringLiteral(", emptied")))
                << protocol << false;
        }
    }
    void oneReadingOneBowl()
    {
        QFETCH(TScaleProtocol, protocol);
        QFETCH(bool, tared);
        ScaleSimulator sim(quickPour(protocol) + QStringList{"--debit", "800"});
        useScale(sim.path(), protocol);
        WeighingDialog *d = openCrystal();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        QCOMPARE(d->LabelConsigne->text(),
                 QStringLiteral("Verser %1 de B dans le bol supérieur, puis valider le poids stable.")
                     .arg(d->LabelObjectif[0]->text()));

        // The repro: 756 g of B, stable, and Enter in the empty field.
        sim.command(QStringLiteral("verser 756"));
        QVERIFY(stableAt(d, QStringLiteral("756.00 g")));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->weighing().steps()[0].weight, std::optional(756.0));
        QTRY_COMPARE(QApplication::focusWidget(), d->EditPoids[1]);
        const QString lowerTarget = d->LabelObjectif[1]->text();

        // The same reading again, by Enter or « Valider »: refused.
        QVERIFY(!panel->ButtonValider->isEnabled());
        QCOMPARE(d->LabelConsigne->text(),
                 QStringLiteral("Poser le bol suivant et tarer : la balance indique encore "
                                "756.00 g"));
        click(panel->ButtonValider);
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().contains(QStringLiteral("poser le bol suivant et tarer")),
                 qPrintable(d->LabelErreur->text()));
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));
        QVERIFY(!d->weighing().steps()[1].weight);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("à peser"));
        QCOMPARE(d->LabelObjectif[1]->text(), lowerTarget);
        QVERIFY(d->EditPoids[1]->text().isEmpty());
        QVERIFY(d->LabelCorrection->text().isEmpty());
        QVERIFY(!d->ButtonTerminer->isEnabled());

        // The pan tared (or emptied to 0 g): the next pour is the lower bowl's.
        if (tared)
            tare(d, sim);
        else
            sim.command(QStringLiteral("verser 0"));
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        QVERIFY(d->LabelErreur->text().isEmpty());
        QCOMPARE(d->LabelConsigne->text(),
                 QStringLiteral("Verser %1 de A dans le bol inférieur, puis valider le poids stable.")
                     .arg(lowerTarget));
        sim.command(QStringLiteral("verser ") + grams(d->LabelObjectif[1]));
        QVERIFY(stableAt(d, lowerTarget));
        QVERIFY(panel->ButtonValider->isEnabled());
        click(panel->ButtonValider);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        click(d->ButtonTerminer);
        const PourRecord &record = d->weighing().record();
        QVERIFY(record.result && record.result->inTolerance);
        QCOMPARE(record.weights.size(), std::size_t(2));
        QCOMPARE(record.weights[0].grams, 756.0);
        QCOMPARE(record.weights[1].grams, grams(d->LabelObjectif[1]).toDouble());
        for (const WeightEntry &weight : record.weights)
            QCOMPARE(weight.source, WeightSource::Scale);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // A weight typed by hand is the operator's word: taken as typed, even
    // while the scale shows the bowl weighed before.
    void typedWeightTakenAsTyped()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::ContinuousHeader) +
                           QStringList{"--debit", "800"});
        useScale(sim.path(), TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openCrystal();
        QVERIFY(d);
        sim.command(QStringLiteral("verser 756"));
        QVERIFY(stableAt(d, QStringLiteral("756.00 g")));
        click(d->GroupBoxBalance->ButtonValider);
        QCOMPARE(d->weighing().steps()[0].weight, std::optional(756.0));
        typeOver(d->EditPoids[1], QStringLiteral("367.4"));
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().isEmpty(), qPrintable(d->LabelErreur->text()));
        QCOMPARE(d->weighing().steps()[1].weight, std::optional(367.4));
        QCOMPARE(d->weighing().record().weights[1].source, WeightSource::Typed);
    }

    // A short lower bowl is topped up on the pan: the step last weighed takes
    // the scale's new weight at once, without a tare between.
    void shortBowlToppedUp()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::ContinuousHeader));
        useScale(sim.path(), TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        click(panel->ButtonValider);
        sim.command(QStringLiteral("tarer"));
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 2.40"));
        QVERIFY(stableAt(d, QStringLiteral("2.40 g")));
        click(panel->ButtonValider);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("manque 0.24 g"));
        QCOMPARE(d->LabelConsigne->text(),
                 QStringLiteral("Ajouter 0.24 g de B dans le bol inférieur, puis valider le poids "
                                "stable."));
        QTRY_COMPARE(QApplication::focusWidget(), d->EditPoids[1]);

        sim.command(QStringLiteral("verser 2.64"));
        QVERIFY(stableAt(d, QStringLiteral("2.64 g")));
        QVERIFY(panel->ButtonValider->isEnabled());
        // Enter in the field that shows 2.40 g takes the scale's 2.64 g.
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().isEmpty(), qPrintable(d->LabelErreur->text()));
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        const PourRecord &record = d->weighing().record();
        QCOMPARE(record.weights.size(), std::size_t(3));
        QCOMPARE(record.weights[2].grams, 2.64);
        QCOMPARE(record.weights[2].source, WeightSource::Scale);
    }

    // One step only (0 % of B): the bowl is weighed again as often as it is
    // poured into, each time from the scale.
    void oneStepMaterial()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::CommandResponse));
        useScale(sim.path(), TScaleProtocol::CommandResponse);
        WeighingDialog *d = openOnePart();
        QVERIFY(d);
        QVERIFY(!d->EditPoids[1]);
        sim.command(QStringLiteral("verser 6.00"));
        QVERIFY(stableAt(d, QStringLiteral("6.00 g")));
        click(d->GroupBoxBalance->ButtonValider);
        QVERIFY(d->LabelEtat[0]->text().startsWith(QStringLiteral("manque ")));
        sim.command(QStringLiteral("verser 6.60"));
        QVERIFY(stableAt(d, QStringLiteral("6.60 g")));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().isEmpty(), qPrintable(d->LabelErreur->text()));
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("dans la tolérance"));
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(2));
        QCOMPARE(d->weighing().record().weights[1].source, WeightSource::Scale);
        click(d->ButtonTerminer);
        QVERIFY(d->weighing().finished());
    }

    // The correction weighs the upper bowl's total: the lower bowl left on the
    // pan, or the upper bowl tared before B is added, reads less than the upper
    // bowl held and is refused; the upper bowl put back untared is taken.
    void correctionRefusesALowerReading()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::CommandResponse) + QStringList{"--debit", "40"});
        useScale(sim.path(), TScaleProtocol::CommandResponse);
        WeighingDialog *d = openWeighing(false, {"3", "10", "5"});
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        sim.command(QStringLiteral("verser 13.90"));
        QVERIFY(stableAt(d, QStringLiteral("13.90 g")));
        click(panel->ButtonValider);
        click(panel->ButtonTarer);
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 13.60"));
        QVERIFY(stableAt(d, QStringLiteral("13.60 g")));
        click(panel->ButtonValider);
        QCOMPARE(d->LabelCorrection->text(),
                 QStringLiteral("Ajouter 0.17 g de B dans le bol supérieur."));

        // The lower bowl still on the pan.
        QVERIFY(!panel->ButtonValider->isEnabled());
        QCOMPARE(d->LabelConsigne->text(), QStringLiteral("Reposer le bol supérieur, sans tarer : "
                                                          "la balance indique 13.60 g"));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QVERIFY2(d->LabelErreur->text().contains(QStringLiteral("sans tarer")),
                 qPrintable(d->LabelErreur->text()));
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(2));
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("13.90 g"));

        // The upper bowl put back and tared, then B added: 0.17 g is no total.
        click(panel->ButtonTarer);
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        sim.command(QStringLiteral("verser 0.17"));
        QVERIFY(stableAt(d, QStringLiteral("0.17 g")));
        QVERIFY(!panel->ButtonValider->isEnabled());
        QCOMPARE(d->LabelConsigne->text(), QStringLiteral("Reposer le bol supérieur, sans tarer : "
                                                          "la balance indique 0.17 g"));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->LabelErreur->text(),
                 QStringLiteral("La balance indique 0.17 g, moins que les 13.90 g du bol "
                                "supérieur : le reposer, sans tarer."));
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(2));
        QVERIFY(!d->LabelCorrection->text().isEmpty());

        // Put back untared: its total, 14.07 g, is taken.
        sim.command(QStringLiteral("verser 14.07"));
        QVERIFY(stableAt(d, QStringLiteral("14.07 g")));
        QVERIFY(d->LabelErreur->text().isEmpty());
        QVERIFY(panel->ButtonValider->isEnabled());
        click(panel->ButtonValider);
        QVERIFY(d->LabelCorrection->text().isEmpty());
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        QCOMPARE(d->weighing().record().weights.back().grams, 14.07);
        QVERIFY(d->weighing().record().corrections[0].appliedAt);
    }

    // Over the scale's range, in every protocol: no weight at once, « surcharge »,
    // nothing to validate, and the scale is not taken for lost; back under its
    // range, it is read again.
    void overload_data()
    {
        QTest::addColumn<TScaleProtocol>("protocol");
        QTest::newRow("command-response") << TScaleProtocol::CommandResponse;
        QTest::newRow("header") << TScaleProtocol::ContinuousHeader;
        QTest::newRow("plain") << TScaleProtocol::ContinuousPlain;
    }
    void overload()
    {
        QFETCH(TScaleProtocol, protocol);
        ScaleSimulator sim(quickPour(protocol) + QStringList{"--debit", "4000"});
        useScale(sim.path(), protocol);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        ScaleConnection *scale = w->PeseeGuidee->scale();
        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        QVERIFY(panel->ButtonValider->isEnabled());

        // Which reading came first over the range: no weight may come after it.
        QStringList after;
        bool over = false;
        QObject watching; // the watch ends with the test
        QObject::connect(scale, &ScaleConnection::readingChanged, &watching,
                         [&](const ScaleLiveReading &r) {
                             over = over || r.Text == QStringLiteral("surcharge");
                             if (over && r.Grams && *r.Grams < 2000)
                                 after << QString::number(*r.Grams);
                         });
        sim.command(QStringLiteral("verser 2500"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->LabelStabilite->text(), QStringLiteral("surcharge"), 5000);
        QCOMPARE(panel->LabelPoidsBalance->text(), QStringLiteral("—"));
        QVERIFY(!panel->stableWeight());
        QVERIFY(!panel->ButtonValider->isEnabled());
        // Past the 2 s in which a silent scale is lost, still an overload.
        QTest::qWait(2500);
        QCOMPARE(panel->LabelStabilite->text(), QStringLiteral("surcharge"));
        QVERIFY(scale->isConnected());
        QCOMPARE(panel->LabelPoidsBalance->text(), QStringLiteral("—"));
        QVERIFY2(after.isEmpty(), qPrintable(after.join(' ')));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QVERIFY(d->weighing().record().weights.empty());

        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
    }

    // A port opened in the middle of a frame: its tail is never shown as a
    // weight, with its digits cut or its sign lost.
    void halfFrameAfterOpening_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits cut") << QByteArray("3.45 g\r\n") << QByteArray("+   123.45 g\r\n")
                                    << QStringLiteral("123.45 g");
        QTest::newRow("sign lost") << QByteArray("   123.45 g\r\n")
                                   << QByteArray("-   123.45 g\r\n") << QStringLiteral("-123.45 g");
    }
    void halfFrameAfterOpening()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, next);
        QFETCH(QString, shown);
        PseudoTerminal scale;
        QVERIFY(!scale.path().isEmpty());
        ScaleSettings settings;
        settings.Port = scale.path();
        settings.Protocol = TScaleProtocol::ContinuousPlain;
        saveScaleSettings(settings);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        QStringList weights;
        QObject watching; // the watch ends with the test
        QObject::connect(w->PeseeGuidee->scale(), &ScaleConnection::readingChanged, &watching,
                         [&](const ScaleLiveReading &r) {
                             if (r.Grams)
                                 weights << QString::number(*r.Grams, 'f', 2);
                         });
        QVERIFY(scale.write(tail));
        QVERIFY(scale.write(next));
        QTRY_COMPARE(panel->LabelPoidsBalance->text(), shown);
        // The tail never showed.
        QCOMPARE(weights.first(), shown.chopped(2));
        QVERIFY(!weights.contains(tail.trimmed().chopped(2).trimmed()));
        const TTestView *view = w->PeseeGuidee->scale()->testView();
        QVERIFY(view);
        QCOMPARE(QString::fromStdString(view->lines().front().Reason),
                 QString::fromUtf8(scalemsg::FirstAfterOpen));
    }

    // The instruction follows the scale: « valider le poids stable » while it
    // gave a reading within 2 s, « taper le poids du bol » otherwise. Enter on
    // a moving weight says to wait, and the message goes with the next weight.
    void wordsFollowTheScale()
    {
        PseudoTerminal scale;
        useScale(scale.path(), TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        const QString typed =
            QStringLiteral("Verser 3.96 g de A dans le bol supérieur, puis taper le poids du bol.");
        const QString validated = QStringLiteral(
            "Verser 3.96 g de A dans le bol supérieur, puis valider le poids stable.");
        QCOMPARE(d->LabelConsigne->text(), typed);

        QVERIFY(scale.write("US,+00001.00  g\r\nUS,+00001.00  g\r\n"));
        QTRY_COMPARE(d->GroupBoxBalance->LabelStabilite->text(), QStringLiteral("en mouvement"));
        QCOMPARE(d->LabelConsigne->text(), validated);
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->LabelErreur->text(),
                 QStringLiteral("Poids en mouvement : attendre « stable »."));
        QVERIFY(d->weighing().record().weights.empty());
        // The same weight again: the message stays; another one: it goes.
        QVERIFY(scale.write("US,+00001.00  g\r\n"));
        QTest::qWait(100);
        QVERIFY(!d->LabelErreur->text().isEmpty());
        QVERIFY(scale.write("US,+00002.00  g\r\n"));
        QTRY_VERIFY(d->LabelErreur->text().isEmpty());

        // Silent for 2 s: the scale is lost, and the weight is typed again.
        QTRY_COMPARE_WITH_TIMEOUT(d->GroupBoxBalance->LabelStabilite->text(),
                                  QStringLiteral("Balance déconnectée"), 4000);
        QCOMPARE(d->LabelConsigne->text(), typed);
    }

    // « tare faite » says what the scale did to the weight shown next: it
    // stays while that weight does, goes once another shows, and goes with the
    // step. The panel keeps its height either way.
    void tareAnswerGoesWithTheNextWeight()
    {
        ScaleSimulator sim(quickPour(TScaleProtocol::CommandResponse));
        useScale(sim.path(), TScaleProtocol::CommandResponse);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        sim.command(QStringLiteral("verser 1.00"));
        QVERIFY(stableAt(d, QStringLiteral("1.00 g")));
        const int height = panel->height();
        const QRect buttons = panel->ButtonValider->geometry();

        click(panel->ButtonTarer);
        QTRY_COMPARE(panel->LabelReponse->text(), QStringLiteral("tare faite"));
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        QTest::qWait(400); // readings of the same 0.00 g
        QCOMPARE(panel->LabelReponse->text(), QStringLiteral("tare faite"));
        QCOMPARE(panel->height(), height);
        QCOMPARE(panel->ButtonValider->geometry(), buttons);
        sim.command(QStringLiteral("verser 3.96"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        QVERIFY(panel->LabelReponse->text().isEmpty());
        QCOMPARE(panel->height(), height);

        // Tared again, then the step changes: the answer goes at once.
        click(panel->ButtonValider);
        click(panel->ButtonTarer);
        QTRY_COMPARE(panel->LabelReponse->text(), QStringLiteral("tare faite"));
        QVERIFY(stableAt(d, QStringLiteral("0.00 g")));
        typeOver(d->EditPoids[1], QStringLiteral("2.64"));
        QTest::keyClick(d->EditPoids[1], Qt::Key_Return);
        QVERIFY(panel->LabelReponse->text().isEmpty());
    }

    // Frames that are not a weight leave the panel without one: nothing to
    // validate, and Enter in an empty field asks for a weight. A good frame
    // after them is read, so the port was listened to all along.
    void framesThatAreNoWeight_data()
    {
        QTest::addColumn<QByteArray>("frames");
        QTest::addColumn<QString>("state");
        QTest::newRow("control bytes") << QByteArray("\x01\x02\x7f\x1b\r\n", 6) << QString();
        QTest::newRow("cut off") << QByteArray("ST,+0001\r\n") << QString();
        QTest::newRow("no number") << QByteArray("ST,+000ab.cd  g\r\n") << QString();
        QTest::newRow("no unit") << QByteArray("ST,+00012.34\r\n") << QString();
        QTest::newRow("overload") << QByteArray("OL,+99999.99  g\r\n") << QStringLiteral("surcharge");
        QTest::newRow("unit refused") << QByteArray("ST,+00012.34 ct\r\n") << QStringLiteral("ct");
        QTest::newRow("scale error") << QByteArray("EC,E01\r\n") << QString();
    }
    void framesThatAreNoWeight()
    {
        QFETCH(QByteArray, frames);
        QFETCH(QString, state);
        PseudoTerminal scale;
        QVERIFY(!scale.path().isEmpty());
        useScale(scale.path(), TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        QVERIFY(w->PeseeGuidee->scale()->isOpen());

        for (int i = 0; i < 3; ++i)
            QVERIFY(scale.write(frames));
        QTest::qWait(300);
        QCOMPARE(panel->LabelPoidsBalance->text(), QStringLiteral("—"));
        QVERIFY(!panel->stableWeight());
        QVERIFY(!panel->ButtonValider->isEnabled());
        if (!state.isEmpty())
            QVERIFY2(panel->LabelStabilite->text().contains(state),
                     qPrintable(panel->LabelStabilite->text()));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->LabelErreur->text(), QString::fromUtf8(weighmsg::EmptyWeight));
        QVERIFY(d->weighing().record().weights.empty());

        QVERIFY(scale.write("ST,+00003.96  g\r\n"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        QVERIFY(panel->ButtonValider->isEnabled());
    }

    // A negative reading after a tare is shown, never validated.
    void negativeAfterTareIsNeverValidated()
    {
        PseudoTerminal scale;
        useScale(scale.path(), TScaleProtocol::ContinuousHeader);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        // A scale sends all along: the first frame after the opening is dropped.
        QVERIFY(scale.write("ST,-00001.20  g\r\nST,-00001.20  g\r\n"));
        QVERIFY(stableAt(d, QStringLiteral("-1.20 g")));
        QVERIFY(!d->GroupBoxBalance->ButtonValider->isEnabled());
        QCOMPARE(d->GroupBoxBalance->BarreObjectif->value(), 0);
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->LabelErreur->text(), QString::fromUtf8(weighmsg::EmptyWeight));
        // A weight typed is taken over the scale's.
        typeOver(d->EditPoids[0], QStringLiteral("3.96"));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Return);
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));
        QCOMPARE(d->weighing().record().weights[0].source, WeightSource::Typed);
    }

    // With no scale set, the panel says to type and offers only « Balance… »,
    // which sets one: the window reads it at once.
    void withoutScaleThenSetOne()
    {
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        ScalePanel *panel = d->GroupBoxBalance;
        QCOMPARE(panel->LabelStabilite->text(), QStringLiteral("Aucune balance : tapez les poids"));
        QCOMPARE(panel->LabelPoidsBalance->text(), QStringLiteral("—"));
        QVERIFY(panel->ButtonTarer->isHidden() && panel->ButtonZero->isHidden());
        QVERIFY(!panel->ButtonValider->isEnabled());
        QVERIFY(!w->PeseeGuidee->scale()->isOpen());

        ScaleSimulator sim(quickPour(TScaleProtocol::CommandResponse) +
                           QStringList{"--final", "3.96"});
        scripted().answerModal(QDialog::Accepted, [&](QDialog &dialog) {
            auto &settings = static_cast<ScaleSettingsDialog &>(dialog);
            settings.ComboPort->setEditText(sim.path());
            settings.accept();
        });
        click(panel->ButtonBalance);
        QCOMPARE(scripted().modals.last(), QStringLiteral("ScaleSettingsDialog"));
        QVERIFY(stableAt(d, QStringLiteral("3.96 g")));
        QVERIFY(panel->ButtonTarer->isVisible() && panel->ButtonZero->isVisible());
        QCOMPARE(loadScaleSettings().Port, sim.path());
        click(panel->ButtonValider);
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));
    }
};

QTEST_MAIN(WeighingScaleTest)
#include "tst_weighing_scale.moc"
