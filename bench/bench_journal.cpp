// The casting journal on disk (the folder of this program, never a tmpfs):
//   - record one entry, synchronous=FULL: goal ≤ 5 ms (the median per entry
//     is the "median_ms" counter);
//   - the first page of 100,000 entries, newest first;
//   - a filter over them (its first page, its count and its totals): ≤ 100 ms;
//   - their export as CSV, to a file beside this program: ≤ 1 s.

#include "JournalBenchData.h"
#include "JournalCsv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void RecordOneEntry(benchmark::State &state)
{
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/journal-bench/record");
    QDir(folder).removeRecursively();
    SqliteJournal journal(folder + QStringLiteral("/journal.sqlite"));
    journal.append(benchEntry(0)); // the file and its schema
    std::vector<double> samples;
    int n = 1;
    for (auto _ : state) {
        const JournalEntry entry = benchEntry(n++);
        QElapsedTimer timer;
        timer.start();
        journal.append(entry);
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
}
BENCHMARK(RecordOneEntry)->Unit(benchmark::kMillisecond)->Iterations(300);

void FirstPage(benchmark::State &state)
{
    const QString path = benchJournal();
    for (auto _ : state) {
        SqliteJournal journal(path);
        const JournalPage page = journal.page({}, {}, 200);
        benchmark::DoNotOptimize(page.rows.size());
    }
}
BENCHMARK(FirstPage)->Unit(benchmark::kMillisecond);

// What the window asks when a filter changes: the first page, the count and the totals.
void Filter(benchmark::State &state, JournalFilter filter)
{
    SqliteJournal journal(benchJournal());
    journal.count({}); // opened
    for (auto _ : state) {
        const JournalPage page = journal.page(filter, {}, 200);
        const JournalSummary summary = journal.summary(filter);
        benchmark::DoNotOptimize(page.rows.size() + summary.count + summary.totals.size());
    }
}

JournalFilter material()
{
    JournalFilter f;
    f.material = QStringLiteral("Silicone translucide");
    return f;
}
JournalFilter days()
{
    JournalFilter f;
    f.from = QDate(2025, 6, 1);
    f.to = QDate(2025, 6, 30);
    return f;
}
JournalFilter text()
{
    JournalFilter f;
    f.text = QStringLiteral("A-1234");
    return f;
}
JournalFilter combined()
{
    JournalFilter f = days();
    f.operatorName = QStringLiteral("Sacha");
    f.text = QStringLiteral("bulles");
    return f;
}
BENCHMARK_CAPTURE(Filter, none, JournalFilter{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, material, material())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, month, days())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, text, text())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Filter, combined, combined())->Unit(benchmark::kMillisecond);

void Export(benchmark::State &state, CsvForm form)
{
    SqliteJournal journal(benchJournal());
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/journal-bench/export.csv");
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const qint64 written = writeJournalCsv(journal, {}, form, file);
        if (written != BenchEntries)
            state.SkipWithError("not every entry was exported");
        state.counters["MB"] = file.size() / 1e6;
    }
}
BENCHMARK_CAPTURE(Export, plain, CsvForm::Plain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export, french, CsvForm::French)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return runJournalBenchmarks(argc, argv);
}
