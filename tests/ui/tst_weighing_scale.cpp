// The window « Pesée guidée » with a scale on a pseudo-terminal: ovarel-scale-sim
// pours in each protocol and the operator validates what it reads, or the test
// writes the frames itself. Whole weighings, an overpour and its correction, a
// cable pulled in the middle of the second pour, and frames that are never a
// weight.

#include "GuidedWeighingWindow.h"
#include "MainFixture.h"
#include "ScaleConnection.h"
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
        QVERIFY(scale.write("ST,-00001.20  g\r\n"));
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
