// No ended weighing lost: a weighing ended with « Terminer » whose facts were
// not given stays with its plan until it is recorded or the plan changes.
// « Consigner… » records its real grams and says « pesée réelle »; closing the
// program asks about it first (Yes records, No drops, Cancel stays). On a real
// journal in the test's data folder.

#include "CastingJournal.h"
#include "CastingRecording.h"
#include "GuidedWeighingWindow.h"
#include "ImmutableFlag.h"
#include "JobSheetOutput.h"
#include "JournalPaths.h"
#include "JournalRecorder.h"
#include "MainFixture.h"
#include "PdfText.h"
#include "SqliteJournal.h"
#include "WeighingDialog.h"
#include "WindowDriving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString EndedQuestion =
    QStringLiteral("La pesée terminée n'est pas consignée au journal des coulées. La consigner "
                   "avant de quitter ?");
const QString CatalogueQuestion =
    QStringLiteral("Le fichier des Matières a été modifié, voulez-vous enregistrer ?");

} // namespace

class TestEndedWeighing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // « Résine PU » 60 : 40 on a prism of 6000 mm^3: 3.96 g of A, 2.64 g of B.
    void start()
    {
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        carryToResult(w, Prism, {"10", "20", "30"});
        scripted().clearRecord();
    }

    // Weighs A and B as typed, « Terminer », and answers the facts' dialog
    // with `result` (Rejected is Esc); the window is closed after.
    void weighAndEnd(const QString &b, int result)
    {
        click(w->BitBtnPeser);
        WeighingDialog *d = w->PeseeGuidee->dialog();
        QVERIFY(d && activateOpenedWindow(d));
        for (const auto &[step, text] : {std::pair{0, QStringLiteral("3.96")}, std::pair{1, b}}) {
            typeOver(d->EditPoids[step], text);
            QTest::keyClick(d->EditPoids[step], Qt::Key_Return);
        }
        scripted().answerModal(result);
        click(d->ButtonTerminer);
        QCOMPARE(scripted().modals.last(), QStringLiteral("CastingFactsDialog"));
        QVERIFY(d->weighing().finished());
        QVERIFY(!d->ButtonTerminer->isEnabled());
        click(d->ButtonFermer);
        QTRY_VERIFY(!w->PeseeGuidee->dialog());
    }

    // The entries of the test's journal, once every write asked was tried.
    QList<JournalEntry> journal()
    {
        w->Journal->recorder()->waitIdle(5000);
        QList<JournalEntry> entries;
        if (!QFile::exists(defaultJournalPath()))
            return entries;
        for (const JournalRow &row : SqliteJournal(defaultJournalPath()).page({}, {}, 100).rows)
            entries << row.entry;
        return entries;
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        QCOMPARE(scripted().unusedAnswers(), 0);
        QVERIFY2(scripted().unexpected.isEmpty(), qPrintable(scripted().unexpected.join('\n')));
        w = nullptr;
        m_fixture.reset();
    }

    // The repro: « Terminer », then Esc in « Consigner la coulée ». The weighing
    // stays; « Consigner… » says « pesée réelle » and records its real grams.
    void consignerRecordsTheEndedWeighing()
    {
        start();
        weighAndEnd(QStringLiteral("2.50"), QDialog::Rejected);
        QVERIFY(w->Consignation->endedWeighing());
        QCOMPARE(w->BitBtnConsigner->toolTip(),
                 QStringLiteral("Consigner la coulée au journal (pesée réelle)"));

        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        QString summary;
        scripted().answerModal(QDialog::Accepted, [&summary](QDialog &form) {
            summary = form.findChild<QLabel *>(QStringLiteral("LabelResume"))->text();
        });
        click(w->BitBtnConsigner);
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(summary.section(u'\n', 0, 0),
                 QStringLiteral("Pesée réelle — Résine PU : A 3.96 g, B 2.50 g pesés, hors "
                                "tolérance."));
        QTRY_COMPARE(w->LabelConsignation->text(),
                     QStringLiteral("Entrée écrite au journal des coulées."));
        const QList<JournalEntry> entries = journal();
        QCOMPARE(entries.size(), 1);
        const JournalEntry &e = entries[0];
        QCOMPARE(e.realAGrams, std::optional(3.96));
        QCOMPARE(e.realBGrams, std::optional(2.50));
        QCOMPARE(e.realASource, GramsSource::Typed);
        QVERIFY(e.ratioErrorPercent);
        QCOMPARE(e.inTolerance, std::optional(false));
        QCOMPARE(e.targetAGrams, 3.96);

        // Recorded: « Consigner… » is back to the planned grams, and closing asks nothing.
        QVERIFY(!w->Consignation->endedWeighing());
        QCOMPARE(w->BitBtnConsigner->toolTip(),
                 QStringLiteral("Consigner la coulée au journal (grammes prévus)"));
        QVERIFY(w->close());
        QVERIFY(scripted().messages.isEmpty());
    }

    // A weighing recorded at « Terminer » leaves nothing waiting.
    void recordedAtTerminerLeavesNothing()
    {
        start();
        weighAndEnd(QStringLiteral("2.64"), QDialog::Accepted);
        QVERIFY(!w->Consignation->endedWeighing());
        QCOMPARE(journal().size(), 1);
        QVERIFY(w->close());
        QVERIFY(scripted().messages.isEmpty());
    }

    // Another plan (the margins changed) drops it: « Consigner… » records the
    // planned grams of the plan shown, and closing asks nothing.
    void anotherPlanDropsIt()
    {
        start();
        weighAndEnd(QStringLiteral("2.64"), QDialog::Rejected);
        QVERIFY(w->Consignation->endedWeighing());
        w->EditPieces->setText(QStringLiteral("2"));
        QVERIFY(!w->Consignation->endedWeighing());
        QCOMPARE(w->BitBtnConsigner->toolTip(),
                 QStringLiteral("Consigner la coulée au journal (grammes prévus)"));
        // Changed back: still gone, it was of another plan in between.
        w->EditPieces->setText(QStringLiteral("1"));
        QVERIFY(!w->Consignation->endedWeighing());
        QVERIFY(w->close());
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(journal().size(), 0);
    }

    // Closing with an ended weighing not recorded asks first: Yes records it
    // (its facts asked; their Cancel keeps the program open), No drops it,
    // Cancel and Esc keep the program open with the weighing. Then the
    // catalogue's own question, when it was changed.
    void closingAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("facts"); // the facts' dialog after Yes
        QTest::addColumn<bool>("catalogueChanged");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("recorded");
        QTest::newRow("Yes") << int(MsgButton::Yes) << int(QDialog::Accepted) << false << true << 1;
        QTest::newRow("Yes, then the facts cancelled")
            << int(MsgButton::Yes) << int(QDialog::Rejected) << false << false << 0;
        QTest::newRow("No") << int(MsgButton::No) << -1 << false << true << 0;
        QTest::newRow("Cancel") << int(MsgButton::Cancel) << -1 << false << false << 0;
        QTest::newRow("No, then the catalogue's question")
            << int(MsgButton::No) << -1 << true << true << 0;
        QTest::newRow("Cancel, no catalogue's question")
            << int(MsgButton::Cancel) << -1 << true << false << 0;
    }
    void closingAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, facts);
        QFETCH(bool, catalogueChanged);
        QFETCH(bool, closes);
        QFETCH(int, recorded);
        start();
        weighAndEnd(QStringLiteral("2.64"), QDialog::Rejected);
        scripted().clearRecord();
        if (catalogueChanged)
            Catalogue.CatalogueModifie = true;
        scripted().answerMessage(MsgButton(answer));
        if (facts >= 0)
            scripted().answerModal(facts);
        const bool asksCatalogue = catalogueChanged && closes;
        if (asksCatalogue)
            scripted().answerMessage(MsgButton::No);

        QCOMPARE(w->close(), closes);
        QCOMPARE(w->isVisible(), !closes);
        QCOMPARE(scripted().messages.size(), asksCatalogue ? 2 : 1);
        QCOMPARE(scripted().messages[0].text, EndedQuestion);
        QCOMPARE(scripted().messages[0].buttons,
                 MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        if (asksCatalogue)
            QCOMPARE(scripted().messages[1].text, CatalogueQuestion);
        QCOMPARE(journal().size(), recorded);
        // Kept while the program stays open, unless recorded or dropped.
        QCOMPARE(w->Consignation->endedWeighing().has_value(), !closes);
        Catalogue.CatalogueModifie = false;
    }

    // Under « Journal… », what became of the entry: nothing before one, then
    // written; a journal that cannot be written keeps it waiting, and the line
    // says so with the reason, whole in its tooltip.
    void stateLineSaysWrittenOrWaiting()
    {
        start();
        QVERIFY(w->LabelConsignation->text().isEmpty());
        QVERIFY(w->LabelConsignation->isVisible());
        // In the free area under « Journal… », over no other control.
        const QRect line = w->LabelConsignation->geometry();
        QVERIFY(line.top() > w->BitBtnJournal->geometry().bottom());
        for (QWidget *other :
             w->TabSheetResultat->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != w->LabelConsignation)
                QVERIFY2(!other->geometry().intersects(line), qPrintable(other->objectName()));

        // The journal's folder cannot be written: the entry waits.
        const QString folder = QFileInfo(defaultJournalPath()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        ImmutableFlag locked(QFile::encodeName(folder).toStdString());
        if (!locked.ok())
            QSKIP("the file system cannot make a folder immutable");
        scripted().answerModal(QDialog::Accepted);
        click(w->BitBtnConsigner);
        QTRY_VERIFY_WITH_TIMEOUT(
            w->LabelConsignation->text().startsWith(QStringLiteral("Entrée en attente")), 5000);
        QVERIFY(!w->LabelConsignation->toolTip().isEmpty());
        QVERIFY(w->LabelConsignation->text().contains(w->LabelConsignation->toolTip()));

        // Writable again: the next entry writes both.
        locked.release();
        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        scripted().answerModal(QDialog::Accepted);
        click(w->BitBtnConsigner);
        QTRY_COMPARE(written.size(), 2);
        QTRY_COMPARE(w->LabelConsignation->text(),
                     QStringLiteral("Entrée écrite au journal des coulées."));
        QVERIFY(w->LabelConsignation->toolTip().isEmpty());
        QCOMPARE(journal().size(), 2);
    }

    // The job sheet of the plan, once its weighing is recorded: the grams
    // weighed in large type with the plan's beside them, the operator on the
    // initials' line and each lot beside its part. Another plan forgets them.
    void sheetSaysWhatWasDone()
    {
        start();
        weighAndEnd(QStringLiteral("2.50"), QDialog::Rejected);
        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        scripted().answerModal(QDialog::Accepted, [](QDialog &form) {
            form.findChild<QLineEdit *>(QStringLiteral("EditOperateur"))
                ->setText(QStringLiteral("C.M."));
            form.findChild<QLineEdit *>(QStringLiteral("EditLotA"))
                ->setText(QStringLiteral("LA-7"));
            form.findChild<QLineEdit *>(QStringLiteral("EditLotB"))
                ->setText(QStringLiteral("LB-9"));
        });
        click(w->BitBtnConsigner);
        QTRY_COMPARE(written.size(), 1);

        const QString path = m_fixture->path(QStringLiteral("fiche.pdf"));
        scripted().answerSaveFile(path);
        click(w->BitBtnExporterPdf);
        const QStringList lines = pdfLines(path);
        const QString flat = lines.join(u' ');
        QVERIFY2(hasLineStartingWith(lines, QStringLiteral("Opérateur (initiales) : C.M.")),
                 qPrintable(lines.join(u'\n')));
        for (const QString &piece :
             {QStringLiteral("N° de lot : A : LA-7, B : LB-9"), QStringLiteral("B : 2.50 g"),
              QStringLiteral("(B : 2.64 g au plan)"), QStringLiteral("lot LA-7"),
              QStringLiteral("lot LB-9")})
            QVERIFY2(flat.contains(piece), qPrintable(piece + QStringLiteral("\n---\n") + flat));

        // Another plan: its sheet has blank lines again.
        w->EditPieces->setText(QStringLiteral("2"));
        QVERIFY(w->FicheCoulee->sheet().operatorName.isEmpty());
        QVERIFY(w->FicheCoulee->sheet().upper.lot.isEmpty());
    }

    // When no weighing ended, the closing question is the catalogue's alone, as ever.
    void noEndedWeighingNoQuestion()
    {
        start();
        QVERIFY(w->close());
        QVERIFY(scripted().messages.isEmpty());
    }
};

QTEST_MAIN(TestEndedWeighing)
#include "tst_ended_weighing.moc"
