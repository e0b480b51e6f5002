// The window « Pesée guidée » and its button on the result page, driven as a
// user does: weights typed and Enter, the buttons, the keyboard; and the job
// sheet that carries what was really weighed.

#include "GuidedWeighingWindow.h"
#include "JobSheetOutput.h"
#include "MainFixture.h"
#include "PdfText.h"
#include "WeighingDialog.h"
#include "WindowDriving.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class WeighingWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // « Résine PU 60-40 » at 1.10 kg/dm^3; a prism of 10 x 20 x 30 mm: 6000 mm^3.
    void start(bool aOnTop = true, int partA = 60, int partB = 40)
    {
        m_fixture->writeCatalogue({material("Résine PU 60-40", 1.10, partA, partB, aOnTop)});
        w = m_fixture->start();
    }

    void setMargins(const QString &pieces, const QString &losses, const QString &residue)
    {
        w->EditPieces->setText(pieces);
        w->EditPertes->setText(losses);
        w->EditResidu->setText(residue);
    }

    WeighingDialog *openWeighing()
    {
        click(w->BitBtnPeser);
        WeighingDialog *d = w->PeseeGuidee->dialog();
        return d && activateOpenedWindow(d) ? d : nullptr;
    }

    // Types `text` over the step's field and presses Enter.
    static void weigh(WeighingDialog *d, std::size_t step, const QString &text)
    {
        typeOver(d->EditPoids[step], text);
        QTest::keyClick(d->EditPoids[step], Qt::Key_Return);
    }

    QString exportTo(const QString &name)
    {
        const QString path = m_fixture->path(name);
        scripted().answerSaveFile(path);
        click(w->BitBtnExporterPdf);
        return path;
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

    // Right of the logo, above « Journal… », over no other control; its
    // mnemonic is its own; enabled only while the page shows a complete result.
    void buttonStandsInTheFreeArea()
    {
        start();
        QPushButton *b = w->BitBtnPeser;
        QCOMPARE(b->parentWidget(), w->TabSheetResultat);
        QCOMPARE(b->geometry(), QRect(268, 304, 120, 25));
        QCOMPARE(b->text(), QStringLiteral("&Peser…"));
        QVERIFY(b->geometry().left() > w->Image2->geometry().right());
        for (QWidget *other :
             w->TabSheetResultat->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != b)
                QVERIFY2(!other->geometry().intersects(b->geometry()),
                         qPrintable(other->objectName()));
        QVERIFY(!b->autoDefault() && !b->isDefault());
        QVERIFY(b->fontMetrics().horizontalAdvance(QStringLiteral("Peser…")) < b->width() - 8);
        const QStringList mnemonics = mnemonicsOf(w);
        QCOMPARE(mnemonics.count(QStringLiteral("p")), 1);

        // No result yet, then a complete one, then a volume of 0.
        QVERIFY(!b->isEnabled());
        carryToResult(w, Prism, {"10", "20", "30"});
        QVERIFY(b->isEnabled());
        QCOMPARE(b->isEnabled(), w->FicheCoulee->ready());
        scripted().answerMessage(MsgButton::Yes); // go on with a volume of 0
        carryToResult(w, Prism, {"0", "20", "30"});
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->isEnabled(), w->FicheCoulee->ready());
    }

    // Tab from « Journal… » reaches it; Alt+P opens the window on the field of
    // the first step; Esc closes it when nothing was weighed, without a question.
    void reachedFromTheKeyboard()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        w->BitBtnJournal->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->BitBtnJournal->hasFocus());
        QTest::keyClick(w->BitBtnJournal, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->BitBtnPeser);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        QTRY_VERIFY(w->PeseeGuidee->dialog() && w->PeseeGuidee->dialog()->isVisible());
        WeighingDialog *d = w->PeseeGuidee->dialog();
        QVERIFY(activateOpenedWindow(d));
        QCOMPARE(d->windowTitle(), QStringLiteral("Pesée guidée"));
        QVERIFY(d->isModal());
        // The scale's own: « Tarer », « Zéro », « Valider », « Balance… ».
        QCOMPARE(mnemonicsOf(d), QStringList({"a", "z", "v", "b", "r", "t", "f"}));
        QCOMPARE(QApplication::focusWidget(), d->EditPoids[0]);
        // Tab goes through the weights, the buttons, then the settings and
        // « Balance… »; without a scale, « Valider » is disabled and « Tarer »
        // and « Zéro » hidden.
        QStringList visited;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // « Terminer » waits for every weight.
        QCOMPARE(visited, QStringList({"EditPoids2", "ButtonRecommencer", "ButtonFermer",
                                       "EditTolerance", "EditLisibilite", "ButtonBalance"}));
        QTest::keyClick(d->EditPoids[0], Qt::Key_Escape);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
        QVERIFY(scripted().messages.isEmpty());
    }

    // Every step in pouring order, the upper bowl first, typed on target (a
    // comma for the point); « Terminer » gives the summary and the record.
    void weighingOnTarget_data()
    {
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<QString>("firstHeading");
        QTest::addColumn<QString>("secondHeading");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("A on top") << true << "1. A — bol supérieur"
                                  << "2. B — bol inférieur"
                                  << "3.96 g"
                                  << "2.64 g";
        QTest::newRow("B on top") << false << "1. B — bol supérieur"
                                  << "2. A — bol inférieur"
                                  << "2.64 g"
                                  << "3.96 g";
    }
    void weighingOnTarget()
    {
        QFETCH(bool, aOnTop);
        QFETCH(QString, firstHeading);
        QFETCH(QString, secondHeading);
        QFETCH(QString, first);
        QFETCH(QString, second);
        start(aOnTop);
        carryToResult(w, Prism, {"10", "20", "30"});
        QSignalSpy finished(w->PeseeGuidee, &GuidedWeighingWindow::weighingFinished);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);

        QCOMPARE(d->GroupBoxEtape[0]->title(), firstHeading);
        QCOMPARE(d->GroupBoxEtape[1]->title(), secondHeading);
        QCOMPARE(d->LabelObjectif[0]->text(), first);
        QCOMPARE(d->LabelObjectif[1]->text(), second);
        for (std::size_t step : {0, 1}) {
            QCOMPARE(d->LabelEtat[step]->text(), QStringLiteral("à peser"));
            QVERIFY(d->LabelEcart[step]->text().isEmpty());
            // Read from a metre away.
            QVERIFY(d->LabelObjectif[step]->font().bold());
            QVERIFY(QFontInfo(d->LabelObjectif[step]->font()).pixelSize() >= 30);
            QVERIFY(QFontInfo(d->EditPoids[step]->font()).pixelSize() >= 30);
        }
        QCOMPARE(d->EditPoids[0]->accessibleName(),
                 QStringLiteral("Poids de %1, bol supérieur").arg(firstHeading.at(3)));
        QVERIFY(d->LabelConsigne->text().startsWith(
            QStringLiteral("Verser %1 de %2").arg(first, firstHeading.at(3))));
        QVERIFY(!d->ButtonTerminer->isEnabled());

        weigh(d, 0, QString(first).replace(u'.', u',').remove(QStringLiteral(" g")));
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("dans la tolérance"));
        QCOMPARE(d->LabelEcart[0]->text(), QStringLiteral("0.00 g"));
        QCOMPARE(d->EditPoids[0]->text(), first);
        QCOMPARE(QApplication::focusWidget(), d->EditPoids[1]);
        QVERIFY(d->LabelErreur->text().isEmpty());
        // The state's colours differ as its words do.
        const QString toWeighStyle = d->LabelEtat[1]->styleSheet();
        QVERIFY(d->LabelEtat[0]->styleSheet() != toWeighStyle);

        weigh(d, 1, second);
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        QVERIFY(d->ButtonTerminer->isEnabled());
        QCOMPARE(QApplication::focusWidget(), d->ButtonTerminer);
        QVERIFY(d->LabelResume->isHidden());
        QCOMPARE(finished.count(), 0);

        QTest::keyClick(d->ButtonTerminer, Qt::Key_Space);
        QCOMPARE(finished.count(), 1);
        const auto record = finished.at(0).at(0).value<PourRecord>();
        QVERIFY(record.result);
        QVERIFY(record.result->inTolerance);
        QCOMPARE(record.weights.size(), std::size_t(2));
        QCOMPARE(record.weights[0].source, WeightSource::Typed);
        QVERIFY(!d->LabelResume->isHidden());
        const QString summary = d->LabelResume->text();
        QVERIFY2(summary.contains(QStringLiteral("Erreur de rapport A/B : 0.00 %")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("Dans la tolérance (±1 %)")), qPrintable(summary));
        QVERIFY(summary.contains(first + QStringLiteral(" pesés")));
        QVERIFY(!d->ButtonTerminer->isEnabled());
        QVERIFY(d->EditPoids[0]->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), d->ButtonFermer);

        // Finished: closing asks nothing.
        QTest::keyClick(d->ButtonFermer, Qt::Key_Space);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(w->FicheCoulee->hasWeighing());
    }

    // B on top, 3 pieces, 10 % and a residue of 5 g: B at 13.90 g moves A's
    // target; A poured at 13.60 g is over, and 0.17 g more of B corrects it.
    void overpourThenCorrection()
    {
        start(false);
        setMargins(QStringLiteral("3"), QStringLiteral("10"), QStringLiteral("5"));
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        QCOMPARE(d->LabelObjectif[0]->text(), QStringLiteral("13.71 g"));
        QCOMPARE(d->LabelObjectif[1]->text(), QStringLiteral("13.07 g"));

        weigh(d, 0, QStringLiteral("13.90"));
        QCOMPARE(d->LabelObjectif[1]->text(), QStringLiteral("13.35 g"));
        // Over the plan's B, which A follows: no fault, in a neutral colour.
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("au-dessus de l'objectif : A suit"));
        QVERIFY2(d->LabelConseil[0]->text().endsWith(QStringLiteral("l'objectif de A suit.")),
                 qPrintable(d->LabelConseil[0]->text()));
        weigh(d, 1, QStringLiteral("13.60"));
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dépassement"));
        QCOMPARE(d->LabelCorrection->text(),
                 QStringLiteral("Ajouter 0.17 g de B dans le bol supérieur."));
        QCOMPARE(d->LabelObjectif[0]->text(), QStringLiteral("14.07 g"));
        // The upper bowl is weighed again.
        QCOMPARE(QApplication::focusWidget(), d->EditPoids[0]);
        QVERIFY(d->EditPoids[0]->selectedText() == d->EditPoids[0]->text());

        weigh(d, 0, QStringLiteral("14.07"));
        QVERIFY(d->LabelCorrection->text().isEmpty());
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("dans la tolérance"));
        click(d->ButtonTerminer);
        const WeighingDialog *shown = w->PeseeGuidee->dialog();
        QVERIFY(shown);
        QVERIFY(shown->weighing().finished());
        QCOMPARE(shown->weighing().record().corrections.size(), std::size_t(1));
        QVERIFY(shown->weighing().record().corrections[0].appliedAt);
        QVERIFY(d->LabelResume->text().contains(QStringLiteral("Dans la tolérance")));
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // What is poured short tells what the mix now makes, and the operator may
    // go on; « Recommencer » forgets every weight.
    void shortPourAndRestart()
    {
        start();
        setMargins(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"));
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        QCOMPARE(d->LabelObjectif[0]->text(), QStringLiteral("7.92 g"));
        weigh(d, 0, QStringLiteral("7.20"));
        QVERIFY(d->LabelEtat[0]->text().startsWith(QStringLiteral("manque ")));
        QVERIFY2(d->LabelConseil[0]->text().startsWith(QStringLiteral("Mélange pour 1.8 pièce "
                                                                      "sur 2")),
                 qPrintable(d->LabelConseil[0]->text()));
        QCOMPARE(QApplication::focusWidget(), d->EditPoids[1]);

        // Asked first: No keeps the weight taken, Yes wipes it.
        const qsizetype asked = scripted().messages.size();
        scripted().answerMessage(MsgButton::No);
        click(d->ButtonRecommencer);
        QCOMPARE(scripted().messages.size(), asked + 1);
        QCOMPARE(scripted().messages.last().text,
                 QStringLiteral("Recommencer la pesée et effacer les poids déjà saisis ?"));
        QCOMPARE(scripted().messages.last().buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));
        QCOMPARE(d->EditPoids[0]->text(), QStringLiteral("7.20 g"));
        scripted().answerMessage(MsgButton::Yes);
        click(d->ButtonRecommencer);
        QVERIFY(d->weighing().record().weights.empty());
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("à peser"));
        QVERIFY(d->EditPoids[0]->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d->EditPoids[0]);
        QTest::keyClick(d, Qt::Key_Escape);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // A text that is not a weight, a weight of 0 or less or over 100 kg, and
    // the steps' own refusals: the message says why, nothing changes.
    void badEntriesRefused_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a number") << 0 << "abc"
                                      << "Ce n'est pas un poids : taper un nombre de grammes, par "
                                         "exemple 13.60.";
        QTest::newRow("two points") << 0 << "1,2.3"
                                    << "Ce n'est pas un poids : taper un nombre de grammes, par "
                                       "exemple 13.60.";
        QTest::newRow("empty") << 0 << ""
                               << "Taper le poids lu sur la balance, en grammes.";
        QTest::newRow("zero") << 0 << "0"
                              << "Un poids doit être supérieur à 0 g.";
        QTest::newRow("below zero") << 0 << "-3"
                                    << "Un poids doit être supérieur à 0 g.";
        QTest::newRow("over 100 kg") << 0 << "100000,01"
                                     << "Un poids ne peut pas dépasser 100 kg.";
        QTest::newRow("lower bowl first") << 1 << "2.64"
                                          << "Peser d'abord A dans le bol supérieur.";
        QTest::newRow("no more than the residue")
            << 0 << "5"
            << "Rien à mélanger : 5.00 g de A ne dépassent pas le résidu du bol "
               "supérieur (5.00 g).";
    }
    void badEntriesRefused()
    {
        QFETCH(int, step);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        start();
        setMargins(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("5"));
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        const QString before0 = d->LabelObjectif[0]->text();
        const QString before1 = d->LabelObjectif[1]->text();

        weigh(d, std::size_t(step), typed);
        QCOMPARE(d->LabelErreur->text(), message);
        QVERIFY(d->weighing().record().weights.empty());
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("à peser"));
        QCOMPARE(d->LabelEtat[1]->text(), QStringLiteral("à peser"));
        QCOMPARE(d->LabelObjectif[0]->text(), before0);
        QCOMPARE(d->LabelObjectif[1]->text(), before1);
        QVERIFY(!d->ButtonTerminer->isEnabled());
        // The text stays, selected, to be typed over.
        QCOMPARE(d->EditPoids[step]->text(), typed);
        QCOMPARE(d->EditPoids[step]->selectedText(), typed);

        // The next weight that reads is taken, and the message goes.
        weigh(d, 0, QStringLiteral("9.5"));
        QVERIFY(d->LabelErreur->text().isEmpty());
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));
        scripted().answerMessage(MsgButton::Yes);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // Once a weight is in, closing asks first: No keeps the window and its
    // weights, Yes discards the weighing, which reaches neither the sheet nor
    // the record's signal.
    void closingWithoutTerminerAsks()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        QSignalSpy finished(w->PeseeGuidee, &GuidedWeighingWindow::weighingFinished);
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        weigh(d, 0, QStringLiteral("3.96"));

        scripted().answerMessage(MsgButton::No);
        QTest::keyClick(d->EditPoids[1], Qt::Key_Escape);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].kind, MsgKind::Confirmation);
        QCOMPARE(scripted().messages[0].buttons, MsgButton::Yes | MsgButton::No);
        QVERIFY(
            scripted().messages[0].text.startsWith(QStringLiteral("La pesée n'est pas terminée.")));
        QVERIFY(d->isVisible());
        QCOMPARE(d->weighing().record().weights.size(), std::size_t(1));

        // The close box asks the same.
        scripted().answerMessage(MsgButton::Yes);
        d->close();
        QCOMPARE(scripted().messages.size(), 2);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
        QCOMPARE(finished.count(), 0);
        QVERIFY(!w->FicheCoulee->hasWeighing());

        // A new window starts from nothing.
        d = openWeighing();
        QVERIFY(d);
        QVERIFY(d->weighing().record().weights.empty());
        QCOMPARE(d->LabelEtat[0]->text(), QStringLiteral("à peser"));
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // A material with 0 % of one part has one step.
    void onePartOneStep()
    {
        start(true, 100, 0);
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        QVERIFY(d->GroupBoxEtape[0]);
        QVERIFY(!d->GroupBoxEtape[1]);
        QVERIFY(!d->EditPoids[1]);
        weigh(d, 0, QStringLiteral("6.60"));
        click(d->ButtonTerminer);
        QVERIFY(d->weighing().finished());
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // The tolerance and the readability: kept next to the margins, read-only
    // once a weight is in, and taken at once by the weighing (its warning).
    void settingsAreRemembered()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        QCOMPARE(d->EditTolerance->text(), QStringLiteral("1.00"));
        QCOMPARE(d->EditLisibilite->text(), QStringLiteral("0.1"));
        // 1 % of 2.64 g is below what the scale reads.
        QCOMPARE(d->LabelAvertissements->text(),
                 QStringLiteral("La balance (0.1 g) ne peut pas garantir ±1 % sur 2.64 g de B."));

        typeOver(d->EditLisibilite, QStringLiteral("0,5"));
        QCOMPARE(d->weighing().settings().readabilityGrams, 0.5);
        QVERIFY2(d->LabelAvertissements->text().startsWith(QStringLiteral(
                     "La balance (0.5 g) ne peut pas garantir ±1 % sur 2.64 g de B.")),
                 qPrintable(d->LabelAvertissements->text()));
        typeOver(d->EditTolerance, QStringLiteral("2"));
        QTest::keyClick(d->EditTolerance, Qt::Key_Tab);
        QCOMPARE(d->EditTolerance->text(), QStringLiteral("2.00"));
        QCOMPARE(d->weighing().settings().tolerancePercent, 2.0);
        // A key out of the bounds is refused.
        typeOver(d->EditTolerance, QStringLiteral("20"));
        QCOMPARE(d->EditTolerance->text(), QStringLiteral("2"));
        QTest::keyClick(d->EditTolerance, Qt::Key_Tab);
        {
            QSettings saved(m_fixture->settingsFile(), QSettings::IniFormat);
            QCOMPARE(saved.value(QStringLiteral("PeseeGuidee/Tolerance")).toString(),
                     QStringLiteral("2.00"));
            QCOMPARE(saved.value(QStringLiteral("PeseeGuidee/Lisibilite")).toString(),
                     QStringLiteral("0.5"));
        }
        weigh(d, 0, QStringLiteral("3.96"));
        QVERIFY(d->EditTolerance->isReadOnly());
        QVERIFY(d->EditLisibilite->isReadOnly());
        scripted().answerMessage(MsgButton::Yes);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());

        d = openWeighing();
        QVERIFY(d);
        QCOMPARE(d->EditTolerance->text(), QStringLiteral("2.00"));
        QCOMPARE(d->EditLisibilite->text(), QStringLiteral("0.5"));
        QVERIFY(!d->EditTolerance->isReadOnly());
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // Before a weighing the sheet has no weighing rows; once one ended it has
    // the real grams, the ratio error and the tolerance; a change of the plan
    // clears them, going back to the page without a change keeps them.
    void sheetCarriesTheWeighing_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("in tolerance") << "2.64"
                                      << "0.00 %"
                                      << "dans la tolérance";
        QTest::newRow("out of tolerance") << "2.50"
                                          << "+5.60 %"
                                          << "hors tolérance";
    }
    void sheetCarriesTheWeighing()
    {
        QFETCH(QString, lower);
        QFETCH(QString, error);
        QFETCH(QString, verdict);
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        const QString before = exportTo(QStringLiteral("avant.pdf"));
        const std::optional<QString> beforeText = pdfText(before);
        QVERIFY(beforeText);
        QVERIFY(!beforeText->contains(QStringLiteral("Pesée réelle")));

        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        weigh(d, 0, QStringLiteral("3.96"));
        weigh(d, 1, lower);
        click(d->ButtonTerminer);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());

        const QString path = exportTo(QStringLiteral("pesee.pdf"));
        QCOMPARE(pdfPages(path), 1);
        const QStringList lines = pdfLines(path);
        const std::optional<QString> text = pdfText(path);
        QVERIFY(text);
        for (const QString &line :
             {QStringLiteral("Pesée réelle"),
              QStringLiteral("A pesé (bol supérieur) : 3.96 g (objectif 3.96 g)"),
              QStringLiteral("B pesé (bol inférieur) : %1 g (objectif 2.64 g)")
                  .arg(QString::number(lower.toDouble(), 'f', 2)),
              QStringLiteral("Erreur de rapport A/B : ") + error,
              QStringLiteral("Tolérance ±1 % : ") + verdict})
            QVERIFY2(hasLineStartingWith(lines, line), qPrintable(line + "\n---\n" + *text));
        QVERIFY(hasLineStartingWith(lines, QStringLiteral("Pesée terminée : le ")));
        // What was there before is all there still.
        for (const QString &line : beforeText->split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(text->contains(line.trimmed()), qPrintable(line));

        // Back to the page without a change: kept.
        clickTab(w->PageControl, MaterialPage);
        clickTab(w->PageControl, ResultPage);
        QVERIFY(w->FicheCoulee->hasWeighing());
        QVERIFY(w->FicheCoulee->sheet().weighingRows.size() == 5);

        // A change of the margins clears it, even once changed back.
        w->EditPieces->setText(QStringLiteral("2"));
        QVERIFY(!w->FicheCoulee->hasWeighing());
        w->EditPieces->setText(QStringLiteral("1"));
        QVERIFY(w->FicheCoulee->sheet().weighingRows.isEmpty());
        const QString after = exportTo(QStringLiteral("apres.pdf"));
        const std::optional<QString> afterText = pdfText(after);
        QVERIFY(afterText);
        QVERIFY(!afterText->contains(QStringLiteral("Pesée réelle")));
        QVERIFY(!afterText->contains(QStringLiteral("pesé (bol")));
    }

    // A change of volume or of material clears the weighing too.
    void otherPlanClearsTheWeighing_data()
    {
        QTest::addColumn<bool>("changeVolume");
        QTest::newRow("volume") << true;
        QTest::newRow("material") << false;
    }
    void otherPlanClearsTheWeighing()
    {
        QFETCH(bool, changeVolume);
        m_fixture->writeCatalogue(
            {material("Résine PU 60-40", 1.10, 60, 40), material("Silicone 10-1", 1.10, 91, 9)});
        w = m_fixture->start();
        carryToResult(w, Prism, {"10", "20", "30"});
        WeighingDialog *d = openWeighing();
        QVERIFY(d);
        weigh(d, 0, QStringLiteral("3.96"));
        weigh(d, 1, QStringLiteral("2.64"));
        click(d->ButtonTerminer);
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
        QVERIFY(w->FicheCoulee->hasWeighing());

        if (changeVolume) {
            carryToResult(w, Prism, {"10", "20", "40"});
        } else {
            clickTab(w->PageControl, MaterialPage);
            w->ComboBoxMatiere->setCurrentIndex(1);
            emit w->ComboBoxMatiere->activated(1);
            clickTab(w->PageControl, ResultPage);
        }
        QVERIFY(w->BitBtnPeser->isEnabled());
        QVERIFY(!w->FicheCoulee->hasWeighing());
        QVERIFY(w->FicheCoulee->sheet().weighingRows.isEmpty());
    }
};

QTEST_MAIN(WeighingWindowTest)
#include "tst_weighing_window.moc"
