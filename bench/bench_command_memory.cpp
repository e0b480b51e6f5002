// The commands' memory, measured on the programs themselves (their peak
// resident set, from the kernel's accounting of each run):
//   - ovarel-journal list of 633,000 and of 1,000,000 entries: goal < 64 MB
//     whatever the count (it streams the table);
//   - ovarel-catalogue import --dry-run of a 16 MB CSV of more than 255
//     materials: refused at the 256th, without reading the file whole.
// The journals are written once beside this program (on disk) and kept for
// the next runs. OVAREL_BENCH_JOURNAL_COMMAND and OVAREL_BENCH_CATALOGUE_COMMAND
// name other builds of the programs, to compare them.

#include "JournalBenchData.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string programPath(const char *variable, const char *built)
{
    const char *given = std::getenv(variable);
    return given != nullptr && *given != '\0' ? given : built;
}

struct Run
{
    int status = -1;
    double peakMB = 0;
};

// Runs `program` with its output to /dev/null; its exit status and peak RSS.
Run runQuietly(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Run run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMB = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    return run;
}

// A journal of `entries` entries, written once: the larger ones start from a
// copy of the smaller.
QString journalOf(int entries)
{
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/journal-bench");
    const QString path = folder + QStringLiteral("/journal-%1.sqlite").arg(entries);
    {
        SqliteJournal existing(path);
        if (existing.count({}) == entries)
            return path;
    }
    QDir().mkpath(folder);
    QFile::remove(path);
    int first = 1;
    if (entries > 633000) {
        QFile::copy(journalOf(633000), path);
        first = 633001;
    }
    std::fprintf(stderr, "Writing %d entries to %s (once)...\n", entries - first + 1,
                 qPrintable(path));
    appendBenchEntries(path, first, entries);
    return path;
}

void JournalList(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const QString path = journalOf(entries);
    const std::string program = programPath("OVAREL_BENCH_JOURNAL_COMMAND", OVAREL_JOURNAL_COMMAND);
    double peak = 0;
    for (auto _ : state) {
        const Run run = runQuietly(program, {"list", "--journal", path.toStdString()});
        if (run.status != 0)
            state.SkipWithError("ovarel-journal list failed");
        peak = std::max(peak, run.peakMB);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(JournalList)->Arg(633000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

// 16 MB of good rows, far more than 255: refused at the 256th.
QString largeCatalogueCsv()
{
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/journal-bench/catalogue-16MB.csv");
    if (QFileInfo(path).size() > 15 * 1024 * 1024)
        return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("Référence,Couleur,Transparent,A en haut,Part A %,Part B %,Densité,Description,"
               "Applications\n");
    const QByteArray row = "PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.\n";
    while (file.size() + row.size() <= 16 * 1024 * 1024 - 1024)
        file.write(row);
    return path;
}

void CatalogueImportTooMany(benchmark::State &state)
{
    const QString csv = largeCatalogueCsv();
    const std::string program =
        programPath("OVAREL_BENCH_CATALOGUE_COMMAND", OVAREL_CATALOGUE_COMMAND);
    double peak = 0;
    for (auto _ : state) {
        // Status 3: bad input, refused.
        const Run run = runQuietly(program, {"import", "--dry-run", csv.toStdString()});
        if (run.status == 0 || run.status == 127)
            state.SkipWithError("ovarel-catalogue import did not refuse the file");
        peak = std::max(peak, run.peakMB);
    }
    state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(CatalogueImportTooMany)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
