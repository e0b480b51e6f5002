// The shop's journal on a PostgreSQL server on this machine, reached by its
// Unix socket: the one OVAREL_TEST_PGHOST names, or a scratch one of its own
// (tests/journal/pg_server.sh), filled with 100,000 entries at each run.
//   - record one entry (one transaction, committed on the server's disk):
//     goal ≤ 20 ms median (the "median_ms" counter);
//   - the window « Journal des coulées » opened on the 100,000 entries, until
//     its first page is shown: goal ≤ 300 ms; then until its count and the
//     grams per material over them are shown too. The window fetches pages
//     keyed on the sort column, never every row at once.

#include "JournalBenchData.h"
#include "JournalDialog.h"
#include "JournalRows.h"
#include "JournalTableModel.h"
#include "PostgresJournal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString BenchDatabase = QStringLiteral("ovarel_bench");

ServerSettings g_server;

QString serverScript(const QStringList &arguments)
{
    QProcess script;
    script.start(QStringLiteral(OVAREL_PG_SERVER_SCRIPT), arguments);
    script.waitForFinished(120000);
    if (script.exitCode() != 0)
        std::fprintf(stderr, "pg_server.sh: %s\n", script.readAllStandardError().constData());
    return QString::fromLocal8Bit(script.readAllStandardOutput()).trimmed();
}

bool run(const QString &connection, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// A new database with the journal's schema and 100,000 entries made on the
// server itself (a few seconds instead of 100,000 round trips).
bool fillServer(const QString &host)
{
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
        admin.setHostName(host);
        admin.setDatabaseName(QStringLiteral("postgres"));
        admin.setUserName(QStringLiteral("ovarel_admin"));
        if (!admin.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(admin.lastError().text()));
            return false;
        }
        run("admin", QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(BenchDatabase));
        if (!run("admin", QStringLiteral("CREATE DATABASE %1").arg(BenchDatabase)))
            return false;
    }
    QSqlDatabase::removeDatabase("admin");
    g_server.host = host;
    g_server.database = BenchDatabase;
    g_server.user = QStringLiteral("ovarel_admin");
    PostgresJournal(g_server).migrate();
    std::fprintf(stderr, "Writing %d entries to the server...\n", BenchEntries);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "fill");
        db.setHostName(host);
        db.setDatabaseName(BenchDatabase);
        db.setUserName(QStringLiteral("ovarel_admin"));
        ok = db.open() &&
             run("fill",
                 QStringLiteral(
                     "INSERT INTO entries (%1, sent_utc) SELECT gen_random_uuid(),"
                     " timestamptz '2024-01-01 08:00Z' + n * interval '15 min', 'Europe/Paris',"
                     " 3600, n, 'atelier-' || (1 + n % 3),"
                     " (ARRAY['Camille', 'Dominique', 'Sacha', 'Alix'])[1 + n % 4],"
                     " (ARRAY['Résine PU 60-40', 'Silicone translucide', 'Élastomère shore 80',"
                     " 'Époxy coulée', 'PU souple'])[1 + n % 5], 1.1, 60, 40, 'A',"
                     " 20000 + n % 1000, 'modele', 'piece-' || n % 200 || '.stl',"
                     " repeat((n % 10)::text, 64), 1 + n % 4, 8, 12, 60 + n % 50, 40 + n % 30,"
                     " 60 + n % 50 + 0.5, 'balance', 40 + n % 30 - 0.25, 'balance', 0.4, 1, 1,"
                     " 'A-' || n / 40, date '2024-01-01' + n / 100, 'B-' || n / 60,"
                     " date '2024-01-01' + n / 120, 'Moule ' || n % 37,"
                     " CASE WHEN n % 10 = 0 THEN 'Bulles en surface, dégazage prolongé' ELSE ''"
                     " END, '1.0', NULL, timestamptz '2024-01-01 08:00Z' + n * interval '15 min'"
                     " FROM generate_series(1, %2) n")
                     .arg(QLatin1String(EntryColumns))
                     .arg(BenchEntries)) &&
             run("fill", QStringLiteral("INSERT INTO entry_search (id, text) SELECT id,"
                                        " lower(lot_a || chr(31) || lot_b || chr(31) || mould ||"
                                        " chr(31) || note) FROM entries")) &&
             run("fill", QStringLiteral("ANALYZE"));
    }
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

void RecordOneEntryOnServer(benchmark::State &state)
{
    PostgresJournal journal(g_server);
    journal.append(benchEntry(0)); // the connection and the prepared statements
    std::vector<double> samples;
    for (auto _ : state) {
        const JournalEntry entry = stampEntry(benchEntry(1));
        QElapsedTimer timer;
        timer.start();
        journal.append(entry);
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(RecordOneEntryOnServer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <typename Condition> void until(Condition done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Until the first page is shown, or (`withSummary`) also the count and the
// grams per material over the 100,000 entries.
void OpenWindowOnServer(benchmark::State &state, bool withSummary)
{
    const JournalStoreFactory factory = postgresJournalFactory(g_server);
    for (auto _ : state) {
        auto dialog =
            std::make_unique<JournalDialog>(factory, [](const JournalEntry &e) { return e; });
        bool summary = false;
        QObject::connect(dialog.get(), &JournalDialog::summaryShown,
                         [&summary] { summary = true; });
        dialog->show();
        until([&] { return (summary || !withSummary) && dialog->model()->rowCount() > 0; });
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(OpenWindowOnServer, FirstPage, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(OpenWindowOnServer, FirstPageAndTotals, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    QString host = qEnvironmentVariable("OVAREL_TEST_PGHOST");
    const bool own = host.isEmpty();
    if (own)
        host = serverScript({QStringLiteral("start")});
    int status = 1;
    if (!host.isEmpty() && fillServer(host)) {
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
            benchmark::RunSpecifiedBenchmarks();
            status = 0;
        }
        benchmark::Shutdown();
    }
    if (own && !host.isEmpty())
        serverScript({QStringLiteral("remove"), host});
    return status;
}
