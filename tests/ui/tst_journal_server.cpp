// The window's side of the shop's journal on PostgreSQL: « Journal hors
// ligne », the flag of a workstation whose clock was off, and « Serveur… »
// with « Tester », against the server ./test.sh starts (OVAREL_TEST_PGHOST;
// the server rows are skipped without it).

#include "JournalDetails.h"
#include "JournalDialog.h"
#include "JournalListing.h"
#include "JournalServerDialog.h"
#include "JournalTableModel.h"
#include "PostgresJournal.h"
#include "ScriptedDialogs.h"
#include "SqliteJournal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks what the journal shows about the server: the clock flag, a refused entry, the count of
// waiting entries and the connection settings. The clock tests pass a row from rowWithGap straight
// to listingCells and journalDetailsText; the refused entry goes through a SQLite file that the
// dialog reads back. Reading and connecting end after the call that starts them, so those tests
// wait with the QTRY macros. The last test runs its first half without a server, then creates a
// database of its own and drops it before judging the result.
JournalRow rowWithGap(std::optional<qint64> gapMs)
{
    JournalEntry e;
    e.hostName = QStringLiteral("poste-3");
    e.material = QStringLiteral("Résine PU");
    e.density = 1.1;
    e.partA = 60;
    e.partB = 40;
    e.volumeMm3 = 1000;
    e.targetAGrams = 60;
    e.targetBGrams = 40;
    JournalRow row;
    row.entry = stampEntry(e);
    // The same time as the entry's, whatever the gap: the flag expected by the tests comes from
    // clockGapMs, not from the difference of these two times. The entry must be stamped first to
    // have a time to copy.
    row.serverTime = row.entry.recordedAt;
    row.clockGapMs = gapMs;
    return row;
}

} // namespace

class TestJournalServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each of its rows, and cleanup after it, so
    // no dialog script passes from one to the next.
    void init() { m_dialogs = std::make_unique<ScriptedDialogs>(); }
    void cleanup() { m_dialogs.reset(); }

    // The state column and the details of an entry, by the gap between the
    // workstation's clock and the server's when it was sent.
    void clockGapIsFlagged_data()
    {
        // Milliseconds, negative when the workstation is ahead: -3600000 reads as 60 min « EN
        // AVANCE », 7 x 60000 as 7 min « EN RETARD ».
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<bool>("flagged");
        QTest::addColumn<QString>("detail");
        QTest::newRow("in-step") << qint64(1200) << false << QString();
        // 300000 ms is exactly five minutes, the last value without a flag; the limit itself does
        // not count as a gap.
        QTest::newRow("five-minutes-is-not-more") << qint64(-300000) << false << QString();
        QTest::newRow("workstation-an-hour-ahead")
            << qint64(-3600000) << true << QStringLiteral("EN AVANCE de 60 min");
        QTest::newRow("workstation-behind")
            << qint64(7 * 60000) << true << QStringLiteral("EN RETARD de 7 min");
    }
    void clockGapIsFlagged()
    {
        QFETCH(qint64, gapMs);
        QFETCH(bool, flagged);
        QFETCH(QString, detail);
        const JournalRow row = rowWithGap(gapMs);
        const QStringList cells = listingCells(row, [](double g) { return QString::number(g); });
        // Compared with the flag rather than just verified, so a row in step also fails if the
        // words appear.
        QCOMPARE(cells.at(int(ListingColumn::State)).contains(QStringLiteral("horloge décalée")),
                 flagged);
        const QString details = journalDetailsText(row);
        // Expected in every row, as the line on reception does not depend on the gap.
        QVERIFY(details.contains(QStringLiteral("Reçue par le serveur")));
        QCOMPARE(details.contains(QStringLiteral("HORLOGE DU POSTE")), flagged);
        if (flagged)
            QVERIFY2(details.contains(detail), qPrintable(details));
    }

    // An entry of the workstation's own journal has no server time: no flag.
    void workstationEntryIsNeverFlagged()
    {
        const JournalRow row = rowWithGap(std::nullopt);
        QVERIFY(!row.clocksDiffer());
        QVERIFY(!journalDetailsText(row).contains(QStringLiteral("HORLOGE")));
    }

    // An entry the server refused, kept on the workstation: its state says
    // so, its details give the server's reason, the other entry is as before.
    void refusedEntryIsShown()
    {
        // Declared before the dialog, so it is destroyed after it and the journal's file is still
        // there while the window lives.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("j.sqlite"));
        // Handed to appendRefused as plain text; no server or constraint takes part in this test.
        const QString reason = QStringLiteral(
            "ERROR: new row for relation \"entries\" violates check constraint \"pas_de_lot_z\"");
        const JournalEntry sent = rowWithGap(std::nullopt).entry;
        JournalEntry refused = rowWithGap(std::nullopt).entry;
        refused.lotB = QStringLiteral("Z");
        {
            // The scope ends this journal before the dialog opens the same file through its own
            // factory.
            SqliteJournal local(path);
            // Appended first, so it is the older one: the window lists the newest first, which
            // puts the refused entry in row 0 and this one in row 1.
            local.append(sent);
            local.appendRefused(refused, reason);
        }
        JournalDialog dialog(sqliteJournalFactory(path), [](const JournalEntry &e) { return e; });
        dialog.show();
        QTRY_COMPARE(dialog.model()->rowCount(), 2);
        const auto state = [&dialog](int row) {
            return dialog.model()
                ->data(dialog.model()->index(row, int(ListingColumn::State)))
                .toString();
        };
        QCOMPARE(state(0), QStringLiteral("refusée par le serveur"));
        QCOMPARE(state(1), QString());
        dialog.Table->selectRow(0);
        // The server's reason must follow the label word for word.
        QTRY_VERIFY(dialog.MemoDetails->toPlainText().contains(
            QStringLiteral("REFUSÉE PAR LE SERVEUR, gardée sur ce poste : ") + reason));
        dialog.Table->selectRow(1);
        QTRY_VERIFY(!dialog.MemoDetails->toPlainText().isEmpty());
        QVERIFY(!dialog.MemoDetails->toPlainText().contains(QStringLiteral("REFUSÉE")));
    }

    void offlineCountIsShown()
    {
        QTemporaryDir folder;
        JournalDialog dialog(sqliteJournalFactory(folder.filePath(QStringLiteral("j.sqlite"))),
                             [](const JournalEntry &e) { return e; });
        dialog.setServerWaiting(3, QStringLiteral("Le serveur ne répond pas."));
        QVERIFY2(dialog.LabelEtat->text().contains(
                     QStringLiteral("Journal hors ligne : 3 entrées en attente.")),
                 qPrintable(dialog.LabelEtat->text()));
        QCOMPARE(dialog.LabelEtat->toolTip(), QStringLiteral("Le serveur ne répond pas."));
        // With nothing waiting, the offline message has to go away.
        dialog.setServerWaiting(0, {});
        QVERIFY(!dialog.LabelEtat->text().contains(QStringLiteral("hors ligne")));
        // Attached before the click, as a spy counts only what is emitted after it is made.
        QSignalSpy asked(&dialog, &JournalDialog::serverSettingsAsked);
        dialog.ButtonServeur->click();
        QCOMPARE(asked.count(), 1);
    }

    // The fields are saved as typed; a host without its database is refused.
    void settingsAreSavedWithoutPassword()
    {
        // Stays empty until the dialog calls back, which tells a refused save from one with empty
        // fields.
        std::optional<ServerSettings> saved;
        JournalServerDialog dialog({}, [&saved](const ServerSettings &s) { saved = s; });
        dialog.EditHote->setText(QStringLiteral("db.atelier"));
        dialog.ButtonEnregistrer->click();
        // The host alone is not enough: nothing was handed over, and the label names the field
        // that is missing.
        QVERIFY(!saved);
        QVERIFY(dialog.LabelResultat->text().contains(QStringLiteral("base")));
        // Not PostgreSQL's usual 5432, so a port left at that default would be noticed.
        dialog.EditPort->setValue(5433);
        dialog.EditBase->setText(QStringLiteral("ovarel"));
        dialog.EditRole->setText(QStringLiteral("ovarel_poste"));
        dialog.ButtonEnregistrer->click();
        QVERIFY(saved);
        QCOMPARE(saved->host, QStringLiteral("db.atelier"));
        QCOMPARE(saved->port, 5433);
        QCOMPARE(saved->database, QStringLiteral("ovarel"));
        QCOMPARE(saved->user, QStringLiteral("ovarel_poste"));
    }

    // « Tester » answers without holding up the window, from a server that
    // is not there and from the real one.
    void testerTriesTheSettings()
    {
        JournalServerDialog dialog({}, [](const ServerSettings &) {});
        QSignalSpy tested(&dialog, &JournalServerDialog::tested);
        // PostgreSQL's client library takes a host beginning with a slash as a folder of Unix
        // sockets, so this attempt needs no network or name lookup.
        dialog.EditHote->setText(QStringLiteral("/tmp/ovarel-pas-de-serveur"));
        dialog.EditBase->setText(QStringLiteral("ovarel"));
        dialog.ButtonTester->click();
        QVERIFY(!dialog.ButtonTester->isEnabled()); // the window's thread did not wait
        QTRY_COMPARE_WITH_TIMEOUT(tested.count(), 1, 20000);
        QCOMPARE(tested.at(0).at(0).toBool(), false);
        QVERIFY2(dialog.LabelResultat->text().contains(QStringLiteral("ne répond pas")),
                 qPrintable(dialog.LabelResultat->text()));

        // Asked for only now, so that the unreachable case above is tested on machines without a
        // server too.
        const QString host = qEnvironmentVariable("OVAREL_TEST_PGHOST");
        if (host.isEmpty())
            QSKIP("OVAREL_TEST_PGHOST is not set: no PostgreSQL server (./test.sh starts one)");
        // The process number keeps two runs on the same server from sharing a database.
        const QString database =
            QStringLiteral("ovarel_ui_%1").arg(QCoreApplication::applicationPid());
        {
            // The connection object and its query must be gone before removeDatabase, hence the
            // braces; the name "admin" can then be used again below.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
            admin.setHostName(host);
            // The new database does not exist yet, so it is created from a connection to another
            // one.
            admin.setDatabaseName(QStringLiteral("postgres"));
            admin.setUserName(QStringLiteral("ovarel_admin"));
            QVERIFY(admin.open());
            QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE %1").arg(database));
        }
        QSqlDatabase::removeDatabase("admin");
        ServerSettings server;
        server.host = host;
        server.database = database;
        server.user = QStringLiteral("ovarel_admin");
        // Makes the journal's tables before the dialog looks: the answer expected is a journal
        // with 0 entries.
        PostgresJournal(server).migrate();

        dialog.EditHote->setText(host);
        dialog.EditBase->setText(database);
        dialog.EditRole->setText(server.user);
        dialog.ButtonTester->click();
        // The spy keeps the first attempt, so the second answer is number 2, at index 1.
        QTRY_COMPARE_WITH_TIMEOUT(tested.count(), 2, 20000);
        // Result and text are copied here and judged after the DROP, because a failing QVERIFY2
        // returns at once and would leave the database behind.
        const bool ok = tested.at(1).at(0).toBool();
        const QString text = dialog.LabelResultat->text();
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
            admin.setHostName(host);
            admin.setDatabaseName(QStringLiteral("postgres"));
            admin.setUserName(QStringLiteral("ovarel_admin"));
            // An if and not a QVERIFY, so that a failure to clean up does not hide the result
            // below. FORCE ends the connections still open on the database, which would otherwise
            // block the DROP.
            if (admin.open())
                QSqlQuery(admin).exec(
                    QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
        }
        QSqlDatabase::removeDatabase("admin");
        QVERIFY2(ok, qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Connexion réussie : 0 entrée(s)")),
                 qPrintable(text));
    }

private:
    // Held for the length of a test by init and cleanup; no test here calls it directly.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

QTEST_MAIN(TestJournalServer)
#include "tst_journal_server.moc"
