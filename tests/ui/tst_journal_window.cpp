// The window « Journal des coulées » and its button on the result page: a real
// journal in the test's data folder, the window driven as a user does.

#include "CastingFactsDialog.h"
#include "CastingJournal.h"
#include "CastingRecording.h"
#include "GuidedWeighing.h"
#include "JobSheetOutput.h"
#include "JournalDialog.h"
#include "JournalPaths.h"
#include "JournalRecorder.h"
#include "JournalTableModel.h"
#include "JournalTotalsChart.h"
#include "MainFixture.h"
#include "ModelFileReading.h"
#include "NetworkFileSystem.h"
#include "SqliteJournal.h"
#include "WindowDriving.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableView>
#include <QTimeZone>
#include <QtTest>

#include <memory>

namespace {

// Entry n of a test journal: its material, operator, lots, mould and note vary with n.
JournalEntry testEntry(int n, const QDateTime &when = QDateTime::currentDateTimeUtc())
{
    JournalEntry e;
    e.hostName = QStringLiteral("poste-1");
    e.operatorName = n % 2 ? QStringLiteral("Camille") : QStringLiteral("Dominique");
    e.material = n % 3 ? QStringLiteral("Résine PU") : QStringLiteral("Silicone");
    e.density = 1.1;
    e.partA = 60;
    e.partB = 40;
    e.volumeMm3 = 1000;
    e.targetAGrams = 60;
    e.targetBGrams = 40;
    e.realAGrams = 60.5;
    e.realASource = GramsSource::Scale;
    e.realBGrams = 40.25;
    e.realBSource = GramsSource::Scale;
    e.inTolerance = true;
    e.lotA = QStringLiteral("LA-%1").arg(n);
    e.lotB = QStringLiteral("LB-%1").arg(n);
    e.mould = QStringLiteral("Moule %1").arg(n % 4);
    e.note = QStringLiteral("Note %1").arg(n);
    e.recordedAt = when;
    return stampEntry(e);
}

QString cell(JournalDialog *d, int row, ListingColumn column)
{
    return d->model()->data(d->model()->index(row, int(column))).toString();
}

} // namespace

class TestJournalWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Writes `count` entries to the journal of the test, the newest last.
    QList<JournalEntry> seed(int count)
    {
        SqliteJournal journal(defaultJournalPath());
        QList<JournalEntry> entries;
        for (int n = 1; n <= count; ++n) {
            entries.append(testEntry(n));
            journal.append(entries.last());
        }
        return entries;
    }

    void start()
    {
        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        w = m_fixture->start();
        clickTab(w->PageControl, ResultPage);
        // The splash of the first activation is not this test's concern.
        scripted().clearRecord();
    }

    // Two materials, the window on its first page.
    void startWithTwoMaterials()
    {
        m_fixture->writeCatalogue(
            {material("Résine PU", 1.10, 60, 40), material("Silicone", 1.20, 10, 90, false)});
        w = m_fixture->start();
        scripted().clearRecord();
    }

    void pick(int entry)
    {
        clickTab(w->PageControl, MaterialPage);
        w->ComboBoxMatiere->setCurrentIndex(entry);
        emit w->ComboBoxMatiere->activated(entry);
    }

    // Clicks « Consigner » with the dialog answered by `fill`, and waits for the
    // entry to be written; returns it as the journal reads it back.
    std::optional<JournalEntry> consign(const std::function<void(QDialog &)> &fill)
    {
        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        scripted().answerModal(QDialog::Accepted, fill);
        click(w->BitBtnConsigner);
        if (!QTest::qWaitFor([&] { return written.size() == 1; }, 5000))
            return std::nullopt;
        const std::optional<JournalRow> row =
            SqliteJournal(defaultJournalPath()).entry(written[0][0].value<QUuid>());
        if (!row)
            return std::nullopt;
        return row->entry;
    }

    static void setField(QDialog &form, const char *name, const QString &text)
    {
        if (auto *line = form.findChild<QLineEdit *>(QLatin1String(name)))
            line->setText(text);
        else if (auto *memo = form.findChild<QPlainTextEdit *>(QLatin1String(name)))
            memo->setPlainText(text);
        else
            QFAIL(name);
    }

    // The dialog's fields in the order they stand.
    static constexpr const char *FactFields[] = {
        "EditOperateur",  "EditLotA",  "EditOuvertureA", "EditLotB",
        "EditOuvertureB", "EditMoule", "MemoNote"};

    static void fillFacts(QDialog &form, const QStringList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            setField(form, FactFields[i], values[i]);
    }

    static QString field(QDialog &form, const char *name)
    {
        if (auto *line = form.findChild<QLineEdit *>(QLatin1String(name)))
            return line->text();
        return form.findChild<QPlainTextEdit *>(QLatin1String(name))->toPlainText();
    }

    static qint64 entriesWritten()
    {
        return QFile::exists(defaultJournalPath()) ? SqliteJournal(defaultJournalPath()).count({})
                                                   : 0;
    }

    // Opens the journal's window and waits for its first page and its summary.
    JournalDialog *openJournal()
    {
        click(w->BitBtnJournal);
        JournalDialog *d = w->Journal->window();
        if (!d)
            return nullptr;
        settle(d);
        return d;
    }

    static void settle(JournalDialog *d)
    {
        QTRY_VERIFY(d->isVisible());
        QTRY_VERIFY(!d->model()->isFetching());
        QTRY_VERIFY(!d->LabelEtat->text().startsWith(QStringLiteral("Lecture")));
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        QVERIFY2(scripted().unexpected.isEmpty(), qPrintable(scripted().unexpected.join('\n')));
        setFileSystemProbe({});
        m_fixture.reset();
    }

    // Right of the logo, inside the page, over no other control; always
    // enabled; its mnemonic is its own.
    void buttonStandsInTheFreeArea()
    {
        start();
        QPushButton *b = w->BitBtnJournal;
        QCOMPARE(b->parentWidget(), w->TabSheetResultat);
        QCOMPARE(b->geometry(), QRect(268, 368, 120, 25));
        QVERIFY(b->geometry().left() > w->Image2->geometry().right());
        QVERIFY(w->TabSheetResultat->rect().contains(b->geometry()));
        for (QWidget *other :
             w->TabSheetResultat->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != b)
                QVERIFY2(!other->geometry().intersects(b->geometry()),
                         qPrintable(other->objectName()));
        QVERIFY(b->isEnabled());
        QVERIFY(!w->FicheCoulee->ready() || b->isEnabled());
        QVERIFY(!b->autoDefault() && !b->isDefault());
        // The caption fits the button.
        QVERIFY(b->fontMetrics().horizontalAdvance(QStringLiteral("Journal…")) < b->width() - 8);

        const QStringList mnemonics = mnemonicsOf(w);
        QCOMPARE(mnemonics.count(QStringLiteral("j")), 1);
        QCOMPARE(mnemonics.count(QStringLiteral("c")), 1);
        QCOMPARE(mnemonics.count(QStringLiteral("p")), 1);
        // No two buttons of the window share a mnemonic.
        QCOMPARE(QSet<QString>(mnemonics.begin(), mnemonics.end()).size(), mnemonics.size());
    }

    // Beside « Journal… », where « Peser… » goes above it, over no control.
    void consignButtonStandsInTheFreeArea()
    {
        start();
        QPushButton *b = w->BitBtnConsigner;
        QCOMPARE(b->parentWidget(), w->TabSheetResultat);
        QCOMPARE(b->geometry(), QRect(268, 336, 120, 25));
        QCOMPARE(b->text(), QStringLiteral("&Consigner…"));
        QVERIFY(w->TabSheetResultat->rect().contains(b->geometry()));
        QVERIFY(!b->geometry().intersects(QRect(268, 304, 120, 25)));
        for (QWidget *other :
             w->TabSheetResultat->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != b)
                QVERIFY2(!other->geometry().intersects(b->geometry()),
                         qPrintable(other->objectName()));
        QVERIFY(!b->autoDefault() && !b->isDefault());
        QVERIFY(b->fontMetrics().horizontalAdvance(QStringLiteral("Consigner…")) < b->width() - 8);
        // « Journal… » keeps its place and its Tab order.
        QCOMPARE(w->BitBtnJournal->geometry(), QRect(268, 368, 120, 25));
    }

    // Enabled only while the page shows a complete result.
    void consignOnlyForACompleteResult()
    {
        m_fixture->writeCatalogue(
            {material("Résine PU", 1.10, 60, 40), material("Sans densité", 0, 60, 40)});
        w = m_fixture->start();
        scripted().clearRecord();
        QVERIFY(!w->BitBtnConsigner->isEnabled());
        clickTab(w->PageControl, ResultPage); // no volume yet
        QVERIFY(!w->BitBtnConsigner->isEnabled());
        carryToResult(w, KnownVolume, {"6000"});
        QVERIFY(w->BitBtnConsigner->isEnabled());
        QCOMPARE(w->BitBtnConsigner->isEnabled(), w->FicheCoulee->ready());
        scripted().answerMessage(MsgButton::Yes);
        carryToResult(w, KnownVolume, {"0"});
        QVERIFY(!w->BitBtnConsigner->isEnabled());
        carryToResult(w, KnownVolume, {"6000"});
        QVERIFY(w->BitBtnConsigner->isEnabled());
        pick(1);
        scripted().answerMessage(MsgButton::No); // the density of 0 kept
        clickTab(w->PageControl, ResultPage);
        QVERIFY(!w->BitBtnConsigner->isEnabled());
        // A click on the disabled button asks nothing and records nothing.
        click(w->BitBtnConsigner);
        QVERIFY(scripted().modals.isEmpty());
        QCOMPARE(entriesWritten(), qint64(0));
    }

    // The planned grams of the material the page shows, the dialog's answers,
    // the margins counted; nothing weighed.
    void consignRecordsThePageResult()
    {
        startWithTwoMaterials();
        // Shown first, then left for the other: its numbers must not stay.
        carryToResult(w, Prism, {"10", "20", "30"});
        pick(1);
        w->EditPieces->setText(QStringLiteral("2"));
        w->EditResidu->setText(QStringLiteral("1"));
        carryToResult(w, KnownVolume, {"6000"});
        QVERIFY(w->BitBtnConsigner->isEnabled());
        QString operatorShown;
        const std::optional<JournalEntry> e = consign([&](QDialog &form) {
            operatorShown = field(form, "EditOperateur");
            fillFacts(form, {"Dominique", "LA-1", "02/11/2026", "LB-2", "", "M-3 ; \"coque\"",
                             "=1+1\nbulles"});
        });
        QVERIFY(e);
        QCOMPARE(scripted().modals, QStringList{QStringLiteral("CastingFactsDialog")});
        QCOMPARE(operatorShown, loginName());
        // 6000 mm³ at 1.20: 7.2 g, 14.4 g for two pieces; 10/90 with B on top
        // and 1 g of residue: 1.44 g of A, 13.96 g of B.
        QCOMPARE(e->material, QStringLiteral("Silicone"));
        QCOMPARE(e->density, 1.20);
        QCOMPARE(e->partA, 10);
        QCOMPARE(e->partB, 90);
        QCOMPARE(e->topPart, TopPart::B);
        QCOMPARE(e->volumeMm3, 6000.0);
        QCOMPARE(e->volumeSource, JournalVolumeSource::Typed);
        QVERIFY(e->modelFileName.isEmpty() && e->modelSha256.isEmpty());
        QCOMPARE(e->pieces, 2);
        QCOMPARE(e->lossesPercent, 0.0);
        QCOMPARE(e->upperResidueGrams, 1.0);
        QVERIFY(std::abs(e->targetAGrams - 1.44) < 1e-9);
        QVERIFY(std::abs(e->targetBGrams - 13.96) < 1e-9);
        QVERIFY(!e->realAGrams && !e->realBGrams);
        QCOMPARE(e->realASource, GramsSource::None);
        QVERIFY(!e->ratioErrorPercent && !e->tolerancePercent && !e->inTolerance);
        QCOMPARE(e->operatorName, QStringLiteral("Dominique"));
        QCOMPARE(e->lotA, QStringLiteral("LA-1"));
        QCOMPARE(e->lotAOpened, QDate(2026, 11, 2));
        QCOMPARE(e->lotB, QStringLiteral("LB-2"));
        QVERIFY(e->lotBOpened.isNull());
        QCOMPARE(e->mould, QStringLiteral("M-3 ; \"coque\""));
        QCOMPARE(e->note, QStringLiteral("=1+1\nbulles"));
        QCOMPARE(e->hostName, QSysInfo::machineHostName());
        QCOMPARE(e->sequence, 1);
        QCOMPARE(e->programVersion, journalProgramVersion());
        QVERIFY(e->corrects.isNull());
        QVERIFY(scripted().errors.isEmpty());
    }

    // The operator is remembered, and the lots per material; Cancel records
    // nothing, and a wrong date is said and records nothing.
    void factsRememberedCancelRecordsNothing()
    {
        startWithTwoMaterials();
        carryToResult(w, KnownVolume, {"6000"});
        QVERIFY(consign([](QDialog &form) {
            fillFacts(form, {"Dominique", "LA-1", "2026-11-02", "LB-2", "", "M-3", "note"});
        }));

        QStringList shown;
        const auto look = [&shown](QDialog &form) {
            for (const char *name : FactFields)
                shown.append(field(form, name));
        };
        // The same material: its lots come back, the mould and the note do not.
        scripted().answerModal(QDialog::Rejected, look);
        click(w->BitBtnConsigner);
        QCOMPARE(shown, (QStringList{"Dominique", "LA-1", "2026-11-02", "LB-2", "", "", ""}));
        // Another material: the operator only.
        pick(1);
        clickTab(w->PageControl, ResultPage);
        shown.clear();
        scripted().answerModal(QDialog::Rejected, look);
        click(w->BitBtnConsigner);
        QCOMPARE(shown, (QStringList{"Dominique", "", "", "", "", "", ""}));
        // A date that does not read.
        scripted().answerModal(QDialog::Accepted, [](QDialog &form) {
            setField(form, "EditOuvertureB", QStringLiteral("hier"));
        });
        click(w->BitBtnConsigner);
        QCOMPARE(scripted().errors.size(), 1);
        QVERIFY(scripted().errors[0].contains(QStringLiteral("lot B incorrecte")));
        QCOMPARE(scripted().modals.size(), 4);
        QTest::qWait(100);
        QCOMPARE(entriesWritten(), qint64(1));
        QCOMPARE(w->Journal->recorder()->pendingCount(), 0);
    }

    // A volume read from a model: its file's name and the SHA-256 of its
    // bytes; typed over, the volume is a typed one, with neither.
    void consignRecordsTheModelsDigest()
    {
        const QString folder = m_fixture->path(QStringLiteral("modeles"));
        QVERIFY(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/volume");
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nfor last; do :; done\n"
                         "printf '%s\\t6000.00 mm^3\\tclosed\\t12\\n' \"$last\"\n");
        }
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setVolumeProgram(program);
        const QByteArray bytes = QByteArray("solid boite\n") + QByteArray(3 << 20, 'x');
        const QString model = folder + QStringLiteral("/boîte 1.stl");
        {
            QFile file(model);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }

        startWithTwoMaterials();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        scripted().answerOpenFile(model);
        click(w->ButtonModele3D);
        QTRY_VERIFY_WITH_TIMEOUT(!w->LecteurModele->isRunning(), 20000);
        QCOMPARE(w->EditVolumeConnu->text(), QStringLiteral("6000.00"));
        clickTab(w->PageControl, ResultPage);
        std::optional<JournalEntry> e = consign({});
        setVolumeProgram(QString());
        QVERIFY(e);
        QCOMPARE(e->volumeSource, JournalVolumeSource::Model);
        QCOMPARE(e->volumeMm3, 6000.0);
        QCOMPARE(e->modelFileName, QStringLiteral("boîte 1.stl"));
        QCOMPARE(e->modelSha256,
                 QString::fromLatin1(
                     QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(e->material, QStringLiteral("Résine PU"));

        carryToResult(w, KnownVolume, {"7000"});
        e = consign({});
        QVERIFY(e);
        QCOMPARE(e->volumeSource, JournalVolumeSource::Typed);
        QCOMPARE(e->volumeMm3, 7000.0);
        QVERIFY(e->modelFileName.isEmpty() && e->modelSha256.isEmpty());
        QVERIFY(scripted().errors.isEmpty());
    }

    // The end of a guided weighing: a whole pour of typed weights with one
    // correction, every field of the entry read back from the journal.
    void weighingRecorded()
    {
        start();
        CastingJob job;
        job.volumeRetenu = "500000";
        job.materialName = "Résine PU";
        job.densityText = "1.10";
        job.percentA = 60;
        job.percentB = 40;
        job.aOnTop = true;
        job.margins = {1, 0, 5};
        job.volumeSource.origin = VolumeOrigin::Model;
        job.volumeSource.modelFile = "carter.3mf";
        job.volumeSource.modelSha256 = std::string(64, 'a');
        GuidedWeighing weighing(makeCastingPlan(job), {0.5, 0.1});
        // 335 g of A planned (5 g of residue); 226 g of B asks 9 g more of A.
        weighing.enterTypedWeight(0, "335");
        weighing.enterTypedWeight(1, "226");
        weighing.enterTypedWeight(0, "344");
        const PourRecord &record = weighing.finish();
        QCOMPARE(record.corrections.size(), std::size_t(1));

        QSignalSpy written(w->Journal->recorder(), &JournalRecorder::recorded);
        QString summary;
        scripted().answerModal(QDialog::Accepted, [&summary](QDialog &form) {
            summary = form.findChild<QLabel *>(QStringLiteral("LabelResume"))->text();
            setField(form, "EditLotA", QStringLiteral("LA-9"));
            setField(form, "EditOuvertureB", QStringLiteral("2026-10-30"));
        });
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const std::optional<JournalEntry> returned = w->Consignation->recordWeighing(record);
        QVERIFY(returned);
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(summary.section(u'\n', 0, 0),
                 QStringLiteral("Résine PU : A 344.00 g, B 226.00 g pesés, dans la tolérance."));
        const std::optional<JournalRow> row =
            SqliteJournal(defaultJournalPath()).entry(returned->id);
        QVERIFY(row);
        const JournalEntry &e = row->entry;
        QCOMPARE(e.id, returned->id);
        QVERIFY(e.recordedAt >= before && e.recordedAt <= QDateTime::currentDateTimeUtc());
        QCOMPARE(e.timeZoneId, QTimeZone::systemTimeZoneId());
        QCOMPARE(e.sequence, 1);
        QCOMPARE(e.hostName, QSysInfo::machineHostName());
        QCOMPARE(e.operatorName, loginName());
        QCOMPARE(e.material, QStringLiteral("Résine PU"));
        QCOMPARE(e.density, 1.10);
        QCOMPARE(e.partA, 60);
        QCOMPARE(e.partB, 40);
        QCOMPARE(e.topPart, TopPart::A);
        QCOMPARE(e.volumeMm3, 500000.0);
        QCOMPARE(e.volumeSource, JournalVolumeSource::Model);
        QCOMPARE(e.modelFileName, QStringLiteral("carter.3mf"));
        QCOMPARE(e.modelSha256, QString(64, u'a'));
        QCOMPARE(e.pieces, 1);
        QCOMPARE(e.lossesPercent, 0.0);
        QCOMPARE(e.upperResidueGrams, 5.0);
        QCOMPARE(e.targetAGrams, 335.0);
        QCOMPARE(e.targetBGrams, 220.0);
        QCOMPARE(e.realAGrams, std::optional<double>(344.0));
        QCOMPARE(e.realASource, GramsSource::Typed);
        QCOMPARE(e.realBGrams, std::optional<double>(226.0));
        QCOMPARE(e.realBSource, GramsSource::Typed);
        QCOMPARE(e.ratioErrorPercent, record.result->ratioErrorPercent);
        QVERIFY(std::abs(*e.ratioErrorPercent) < 0.005);
        QCOMPARE(e.tolerancePercent, std::optional<double>(0.5));
        QCOMPARE(e.inTolerance, std::optional<bool>(true));
        QCOMPARE(e.lotA, QStringLiteral("LA-9"));
        QVERIFY(e.lotAOpened.isNull());
        QVERIFY(e.lotB.isEmpty());
        QCOMPARE(e.lotBOpened, QDate(2026, 10, 30));
        QVERIFY(e.mould.isEmpty() && e.note.isEmpty());
        QCOMPARE(e.programVersion, journalProgramVersion());
        QVERIFY(e.corrects.isNull());
        // What the recorder returned is what the journal holds, with its number.
        JournalEntry expected = *returned;
        expected.sequence = e.sequence;
        QVERIFY(e == expected);

        // Cancelled, nothing more is recorded.
        scripted().answerModal(QDialog::Rejected);
        QVERIFY(!w->Consignation->recordWeighing(record));
        QTest::qWait(100);
        QCOMPARE(entriesWritten(), qint64(1));
    }

    // Tab from the last field of the page reaches it; Alt+J opens the journal.
    void reachedFromTheKeyboard()
    {
        seed(3);
        start();
        w->EditResidu->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->EditResidu->hasFocus());
        QTest::keyClick(w->EditResidu, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->BitBtnJournal);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::AltModifier);
        QTRY_VERIFY(w->Journal->window() && w->Journal->window()->isVisible());
        JournalDialog *d = w->Journal->window();
        settle(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Journal des coulées"));
        QCOMPARE(d->model()->rowCount(), 3);
    }

    // Newest first, the count, the first entry's details, the totals.
    void opensNewestFirst()
    {
        const QList<JournalEntry> entries = seed(7);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QCOMPARE(d->model()->rowCount(), 7);
        for (int row = 0; row < 7; ++row)
            QCOMPARE(d->model()->rowAt(row)->entry.id, entries[6 - row].id);
        QCOMPARE(cell(d, 0, ListingColumn::Sequence), QStringLiteral("7"));
        QCOMPARE(cell(d, 0, ListingColumn::GramsA), QStringLiteral("60.50"));
        QCOMPARE(cell(d, 0, ListingColumn::Weighing), QStringLiteral("balance"));
        QCOMPARE(d->model()->headerData(int(ListingColumn::Operator), Qt::Horizontal),
                 QVariant(QStringLiteral("Opérateur")));
        QTRY_COMPARE(d->LabelEtat->text(), QStringLiteral("7 entrées."));
        QTRY_VERIFY(d->MemoDetails->toPlainText().startsWith(
            QStringLiteral("Entrée n° 7 du poste poste-1")));
        QVERIFY(d->ButtonCorriger->isEnabled());
        const QList<MaterialTotal> totals = d->Chart->totals();
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals[0].material, QStringLiteral("Résine PU"));
        QCOMPARE(totals[0].entries, 5);
        QCOMPARE(totals[0].gramsA, 5 * 60.5);
        QCOMPARE(d->Chart->accessibleDescription(),
                 QStringLiteral("Résine PU : A 302.50 g, B 201.25 g ; Silicone : A 121.00 g, B "
                                "80.50 g"));
        QCOMPARE(d->ComboMatiere->count(), 3); // "Toutes" and the two materials
        QCOMPARE(d->ComboOperateur->itemText(0), QStringLiteral("Tous"));
    }

    // An empty journal, or none yet: the window opens on nothing and creates nothing.
    void opensOnNoJournal()
    {
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QCOMPARE(d->model()->rowCount(), 0);
        QTRY_COMPARE(d->LabelEtat->text(), QStringLiteral("Aucune entrée."));
        QVERIFY(!d->ButtonCorriger->isEnabled());
        QVERIFY(!QFile::exists(defaultJournalPath()));
    }

    // The table holds a page at first, and fetches the next ones as it is
    // scrolled down, never all at once.
    void fetchesPagesAsItScrolls()
    {
        const int total = 2 * JournalTableModel::PageSize + 30;
        seed(total);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QCOMPARE(d->model()->rowCount(), JournalTableModel::PageSize);
        QVERIFY(!d->model()->atEnd());
        QTRY_COMPARE(d->LabelEtat->text(), QStringLiteral("%1 entrées.").arg(total));
        for (int page = 2; page <= 3; ++page) {
            d->Table->scrollToBottom();
            QScrollBar *bar = d->Table->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTRY_COMPARE(d->model()->rowCount(),
                         std::min(total, page * JournalTableModel::PageSize));
        }
        QTRY_VERIFY(d->model()->atEnd());
        QCOMPARE(cell(d, total - 1, ListingColumn::Sequence), QStringLiteral("1"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::newRow("material") << "ComboMatiere"
                                  << "Silicone" << 3;
        QTest::newRow("operator") << "ComboOperateur"
                                  << "Dominique" << 4;
        QTest::newRow("from, ISO") << "EditDu"
                                   << "2026-12-05" << 5;
        QTest::newRow("to, French form") << "EditAu"
                                         << "03/12/2026" << 3;
        QTest::newRow("text in a lot") << "EditTexte"
                                       << "LB-7" << 1;
        QTest::newRow("text in the mould") << "EditTexte"
                                           << "moule 1" << 3;
        QTest::newRow("text nowhere") << "EditTexte"
                                      << "introuvable" << 0;
    }

    // Each filter, set as a user does, narrows the table, the count and the
    // totals to the entries it lets through.
    void filters()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, rows);
        {
            SqliteJournal journal(defaultJournalPath());
            for (int n = 1; n <= 9; ++n)
                journal.append(
                    testEntry(n, QDateTime(QDate(2026, 12, n), QTime(12, 0), QTimeZone::utc())));
        }
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QCOMPARE(d->model()->rowCount(), 9);

        QWidget *control = d->findChild<QWidget *>(field);
        QVERIFY(control);
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            const int at = combo->findText(value);
            QVERIFY(at > 0);
            combo->setCurrentIndex(at);
        } else {
            auto *edit = qobject_cast<QLineEdit *>(control);
            edit->setFocus();
            QTest::keyClicks(edit, value);
            QTest::keyClick(edit, Qt::Key_Return);
        }
        QTRY_COMPARE(d->model()->rowCount(), rows);
        settle(d);
        QTRY_COMPARE(d->LabelEtat->text(), rows == 0   ? QStringLiteral("Aucune entrée.")
                                           : rows == 1 ? QStringLiteral("1 entrée.")
                                                       : QStringLiteral("%1 entrées.").arg(rows));
        qint64 counted = 0;
        for (const MaterialTotal &t : d->Chart->totals())
            counted += t.entries;
        QCOMPARE(counted, qint64(rows));
    }

    // A date that cannot be read is said, and the table stays as it was.
    void wrongDateIsSaid()
    {
        seed(4);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        d->EditDu->setFocus();
        QTest::keyClicks(d->EditDu, QStringLiteral("2026-13-01"));
        QTest::keyClick(d->EditDu, Qt::Key_Return);
        QTRY_VERIFY(
            d->LabelEtat->text().contains(QStringLiteral("Date « 2026-13-01 » incorrecte")));
        QCOMPARE(d->model()->rowCount(), 4);
    }

    // The details of the entry chosen, every fact of it.
    void detailsOfTheSelectedEntry()
    {
        seed(5);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        d->Table->setFocus();
        d->Table->selectRow(2);
        const QString details = d->MemoDetails->toPlainText();
        for (const QString &piece :
             {QStringLiteral("Entrée n° 3 du poste poste-1"), QStringLiteral("Opérateur : Camille"),
              QStringLiteral("Matière : Silicone"), QStringLiteral("Lot A : LA-3"),
              QStringLiteral("Lot B : LB-3"), QStringLiteral("Moule : Moule 3"),
              QStringLiteral("Note : Note 3"),
              QStringLiteral("Réel : A 60.50 g (balance), B 40.25 g (balance)"),
              QStringLiteral("Prévu : A 60.00 g, B 40.00 g")})
            QVERIFY2(details.contains(piece), qPrintable(piece + "\n---\n" + details));
        QCOMPARE(d->MemoDetails->accessibleName(), QStringLiteral("Détails de l'entrée"));
        QVERIFY(d->MemoDetails->isReadOnly());
    }

    // « Corriger… » records a new entry naming the one it corrects, through
    // the program's recorder; the window shows both, the first marked.
    void correctionIsANewEntry()
    {
        const QList<JournalEntry> entries = seed(3);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        d->Table->selectRow(1); // entry 2
        scripted().answerModal(QDialog::Accepted, [](QDialog &form) {
            form.findChild<QLineEdit *>(QStringLiteral("EditLotA"))
                ->setText(QStringLiteral("LA-2bis"));
            form.findChild<QLineEdit *>(QStringLiteral("EditOuvertureA"))
                ->setText(QStringLiteral("01/12/2026"));
            form.findChild<QPlainTextEdit *>(QStringLiteral("MemoNote"))
                ->setPlainText(QStringLiteral("Lot A mal lu ; \"corrigé\"\n=1+1"));
        });
        click(d->ButtonCorriger);
        QCOMPARE(scripted().modals, QStringList{QStringLiteral("JournalCorrectionDialog")});
        QTRY_COMPARE(d->model()->rowCount(), 4);
        settle(d);

        const JournalRow *correction = d->model()->rowAt(0);
        QCOMPARE(correction->entry.corrects, entries[1].id);
        QCOMPARE(correction->entry.lotA, QStringLiteral("LA-2bis"));
        QCOMPARE(correction->entry.lotAOpened, QDate(2026, 12, 1));
        QCOMPARE(correction->entry.note, QStringLiteral("Lot A mal lu ; \"corrigé\"\n=1+1"));
        QCOMPARE(correction->entry.realAGrams, entries[1].realAGrams);
        // Recorded by this workstation, numbered among its own entries.
        QCOMPARE(correction->entry.hostName, QSysInfo::machineHostName());
        QCOMPARE(correction->entry.sequence, 1);
        QCOMPARE(cell(d, 0, ListingColumn::State), QStringLiteral("correction"));
        const int original = d->model()->rowOf(entries[1].id);
        QVERIFY(original > 0);
        QCOMPARE(cell(d, original, ListingColumn::State), QStringLiteral("corrigée"));
        QVERIFY(d->model()
                    ->data(d->model()->index(original, 0), Qt::FontRole)
                    .value<QFont>()
                    .strikeOut());
        // The correction is selected, and says what it corrects.
        QTRY_VERIFY(d->MemoDetails->toPlainText().contains(
            QStringLiteral("Corrige l'entrée %1")
                .arg(entries[1].id.toString(QUuid::WithoutBraces))));
        // Only the correction counts in the totals.
        QTRY_COMPARE(d->LabelEtat->text(), QStringLiteral("4 entrées."));
        qint64 counted = 0;
        for (const MaterialTotal &t : d->Chart->totals())
            counted += t.entries;
        QCOMPARE(counted, qint64(3));
        QVERIFY(scripted().errors.isEmpty());

        // A corrected entry is not corrected again: its correction is.
        d->Table->selectRow(original);
        scripted().answerMessage(MsgButton::Ok);
        click(d->ButtonCorriger);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.contains(QStringLiteral("déjà été corrigée")));
        QCOMPARE(scripted().modals.size(), 1);
    }

    // Closing the form unchanged, or cancelling it, records nothing.
    void correctionWithoutChangeRecordsNothing()
    {
        seed(2);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        scripted().answerModal(QDialog::Rejected);
        click(d->ButtonCorriger);
        scripted().answerModal(QDialog::Accepted);
        scripted().answerMessage(MsgButton::Ok);
        click(d->ButtonCorriger);
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.startsWith(QStringLiteral("Rien n'a été changé")));
        // A wrong date is said, and nothing recorded.
        scripted().answerModal(QDialog::Accepted, [](QDialog &form) {
            form.findChild<QLineEdit *>(QStringLiteral("EditOuvertureB"))
                ->setText(QStringLiteral("hier"));
        });
        click(d->ButtonCorriger);
        QCOMPARE(scripted().errors.size(), 1);
        QVERIFY(scripted().errors[0].contains(QStringLiteral("lot B incorrecte")));
        QTest::qWait(100);
        QCOMPARE(SqliteJournal(defaultJournalPath()).count({}), qint64(2));
    }

    void export_data()
    {
        QTest::addColumn<bool>("french");
        QTest::newRow("plain") << false;
        QTest::newRow("French spreadsheet") << true;
    }

    // The filtered entries, through the file dialog of the seam; a name typed
    // without ".csv" gets it.
    void exportFilteredEntries()
    {
        seed(6);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        d->ComboMatiere->setCurrentIndex(d->ComboMatiere->findText(QStringLiteral("Silicone")));
        QTRY_COMPARE(d->model()->rowCount(), 2);
        const QString path = m_fixture->path(QStringLiteral("silicone"));
        scripted().answerSaveFile(path);
        QSignalSpy ended(d, &JournalDialog::exportEnded);
        click(d->ButtonExporter);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(scripted().saveFiles.size(), 1);
        QVERIFY(scripted().saveFiles[0].suggested.endsWith(QStringLiteral(".csv")));
        QFile file(path + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes.count('\n'), 3); // the header and two entries
        QVERIFY(bytes.contains(",Silicone,"));
        QVERIFY(!bytes.contains("Résine PU"));
        QVERIFY(d->LabelEtat->text().contains(QStringLiteral("2 entrées exportée(s)")));
        QVERIFY(scripted().errors.isEmpty());
    }

    void exportInFrenchFormAndReplaceOnlyWhenAsked()
    {
        seed(2);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        const QString path = m_fixture->path(QStringLiteral("journal.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("ancien");
        }
        QSignalSpy ended(d, &JournalDialog::exportEnded);
        // No: the file stays as it was.
        scripted().answerSaveFile(path);
        scripted().answerMessage(MsgButton::No);
        click(d->ButtonExporter);
        QTest::qWait(100);
        QCOMPARE(ended.size(), 0);
        QFile unchanged(path);
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), QByteArray("ancien"));
        unchanged.close();
        // Yes, in the French form.
        d->CheckTableur->setChecked(true);
        scripted().answerSaveFile(path);
        scripted().answerMessage(MsgButton::Yes);
        click(d->ButtonExporter);
        QTRY_COMPARE(ended.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "UUID;Date UTC;"));
        QCOMPARE(bytes.count("\r\n"), 3);
        QVERIFY(bytes.contains(";1,10;")); // the density, with a decimal comma
    }

    // An export that cannot be written is said in the error box.
    void failedExportIsSaid()
    {
        seed(1);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QSignalSpy ended(d, &JournalDialog::exportEnded);
        scripted().answerSaveFile(m_fixture->path(QStringLiteral("absent/journal.csv")));
        click(d->ButtonExporter);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(scripted().errors.size(), 1);
        QVERIFY(scripted().errors[0].contains(QStringLiteral("journal.csv")));
        QVERIFY(d->ButtonExporter->isEnabled());
    }

    // A journal on a network share is not read: the window says why, and
    // points to the shop's server.
    void networkShareIsSaid()
    {
        seed(2);
        setFileSystemProbe([](const QString &) -> std::optional<quint64> { return 0xFF534D42; });
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QTRY_VERIFY(d->LabelEtat->text().contains(QStringLiteral("partage réseau")));
        QVERIFY(d->LabelEtat->text().contains(QStringLiteral("PostgreSQL")));
        QCOMPARE(d->model()->rowCount(), 0);
    }

    // An entry that cannot be written is said in the error box and kept; one
    // that could be kept nowhere is asked about before the program ends.
    void unwrittenEntryIsSaidAndAskedAboutAtExit()
    {
        start();
        // The spool's folder cannot be made: a file stands in its place.
        const QString path = defaultJournalPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            QFile blocker(spoolFolderFor(path));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        setFileSystemProbe([](const QString &) -> std::optional<quint64> { return 0x6969; });
        w->Journal->record(testEntry(1));
        QTRY_COMPARE(scripted().errors.size(), 1);
        QVERIFY(scripted().errors[0].contains(QStringLiteral("partage réseau")));
        QVERIFY(scripted().errors[0].contains(QStringLiteral("gardée en mémoire seulement")));
        QVERIFY(
            scripted().errors[0].contains(QStringLiteral("un fichier est à la place du dossier")));
        QCOMPARE(w->Journal->recorder()->unsavedCount(), 1);

        scripted().answerMessage(MsgButton::No);
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(scripted().messages.size(), 1);
        QVERIFY(scripted().messages[0].text.startsWith(
            QStringLiteral("Une entrée du journal des coulées n'a pu être écrite")));

        // The share is gone: the last try at exit writes it, and nothing is asked.
        setFileSystemProbe({});
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(SqliteJournal(path).count({}), qint64(1));
    }

    // Every control is named for screen readers, and Tab goes through them in
    // the order they stand.
    void keyboardAndScreenReaders()
    {
        seed(2);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        const QList<QWidget *> order = {d->ComboMatiere,   d->ComboOperateur, d->EditDu,
                                        d->EditAu,         d->EditTexte,      d->Table,
                                        d->MemoDetails,    d->Chart,          d->ButtonCorriger,
                                        d->ButtonExporter, d->CheckTableur,   d->ButtonServeur,
                                        d->ButtonFermer};
        for (QWidget *widget : order) {
            if (!widget->inherits("QAbstractButton"))
                QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
        }
        d->activateWindow();
        QTRY_VERIFY(d->isActiveWindow());
        d->ComboMatiere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(d->ComboMatiere->hasFocus());
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        // Enter in a field presses no button; Escape closes the window.
        d->EditTexte->setFocus();
        QTest::keyClick(d->EditTexte, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(scripted().modals.isEmpty());
        QTest::keyClick(d->EditTexte, Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
    }

    // A second opening reads the journal afresh.
    void reopeningShowsNewEntries()
    {
        seed(1);
        start();
        JournalDialog *d = openJournal();
        QVERIFY(d);
        QCOMPARE(d->model()->rowCount(), 1);
        click(d->ButtonFermer);
        QTRY_VERIFY(!d->isVisible());
        SqliteJournal(defaultJournalPath()).append(testEntry(2));
        QCOMPARE(openJournal(), d);
        QTRY_COMPARE(d->model()->rowCount(), 2);
    }
};

QTEST_MAIN(TestJournalWindow)
#include "tst_journal_window.moc"
