// The catalogue's costs at its largest: 255 materials, 255-character texts.
// Goals on the workshop's machine: a load within 1 ms, a save (with the flush
// to disk) within 20 ms; a CSV export or import well within the load and save
// of the file, so that the command costs no more than the window.

#include "CatalogueCsv.h"
#include "CatalogueTable.h"
#include "SentenceText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A folder of the benchmark's own, on the disk of the working folder so that the
// flush reaches a real disk (a tmpfs flush costs nothing).
class BenchFolder
{
public:
    BenchFolder()
    {
        std::string pattern = (fs::current_path() / "ovarel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path file() const { return m_path / "matiere.ref"; }

private:
    fs::path m_path;
};

std::string longText()
{
    std::string text;
    while (text.size() < 255)
        text += "Polyuréthane rigide. Dureté 80 Shore D. ";
    // 255 characters of code page 1252: count characters, not UTF-8 bytes.
    std::string cut;
    int characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < 255; ++characters) {
        const std::size_t len = (static_cast<unsigned char>(text[i]) & 0xE0) == 0xC0 ? 2 : 1;
        cut += text.substr(i, len);
        i += len;
    }
    return cut;
}

TCatalogueTable fullTable()
{
    TCatalogueTable table;
    for (int i = 0; i < MaxMatieres; ++i) {
        TMatiere m = newMatiere();
        setShortText(m.Reference, "Matière " + std::to_string(i));
        setShortText(m.Description, longText());
        setShortText(m.Applications, longText());
        m.Densite = 1.0 + i / 1000.0;
        table.addMatiere(m);
    }
    return table;
}

void BM_Load255(benchmark::State &state)
{
    BenchFolder folder;
    TCatalogueTable full = fullTable();
    full.saveCatalogue(folder.file());
    TCatalogueTable table;
    int names = 0;
    for (auto _ : state) {
        table.loadCatalogue(folder.file(), [&names](const TMatiere &) { ++names; });
        benchmark::DoNotOptimize(table.NbMatieres);
    }
    if (table.NbMatieres != MaxMatieres)
        state.SkipWithError("the load did not read 255 materials");
}
BENCHMARK(BM_Load255)->Unit(benchmark::kMicrosecond);

// A first save: the lock, the removal of stale temporary files, the write and
// its flush, the rename.
void BM_Save255(benchmark::State &state)
{
    BenchFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        TCatalogueTable table = fullTable();
        state.ResumeTiming();
        table.saveCatalogue(folder.file());
    }
}
BENCHMARK(BM_Save255)->Unit(benchmark::kMillisecond);

// Every later save also reads the file back first, to tell whether another
// program changed it since.
void BM_Save255Checked(benchmark::State &state)
{
    BenchFolder folder;
    TCatalogueTable table = fullTable();
    table.saveCatalogue(folder.file());
    for (auto _ : state)
        table.saveCatalogue(folder.file());
    if (!table.Known || !table.Known->stamp)
        state.SkipWithError("the save did not keep the file's stamp");
}
BENCHMARK(BM_Save255Checked)->Unit(benchmark::kMillisecond);

void BM_TextToMemo255(benchmark::State &state)
{
    const std::string text = longText();
    for (auto _ : state)
        benchmark::DoNotOptimize(textToMemo(text));
}
BENCHMARK(BM_TextToMemo255);

void BM_MemoToText255(benchmark::State &state)
{
    const std::vector<std::string> lines = textToMemo(longText());
    for (auto _ : state)
        benchmark::DoNotOptimize(memoToText(lines));
}
BENCHMARK(BM_MemoToText255);

// The command's export and import of a full catalogue, in memory.
void BM_ExportCsv255(benchmark::State &state)
{
    const TCatalogueTable table = fullTable();
    const std::span<const TMatiere> records(table.Matieres.data(), MaxMatieres);
    const auto form = static_cast<CsvForm>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(exportCatalogueCsv(records, form));
    state.SetBytesProcessed(
        state.iterations() *
        static_cast<std::int64_t>(exportCatalogueCsv(records, form).text.size()));
}
BENCHMARK(BM_ExportCsv255)
    ->Arg(static_cast<int>(CsvForm::Plain))
    ->Arg(static_cast<int>(CsvForm::French))
    ->Unit(benchmark::kMicrosecond);

void BM_ImportCsv255(benchmark::State &state)
{
    const TCatalogueTable table = fullTable();
    const std::string csv =
        exportCatalogueCsv({table.Matieres.data(), static_cast<std::size_t>(MaxMatieres)},
                           static_cast<CsvForm>(state.range(0)))
            .text;
    std::size_t records = 0;
    for (auto _ : state) {
        const CsvImport result = importCatalogueCsv(csv);
        records = result.records.size();
        benchmark::DoNotOptimize(result);
    }
    if (records != static_cast<std::size_t>(MaxMatieres))
        state.SkipWithError("the import did not give 255 materials");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(csv.size()));
}
BENCHMARK(BM_ImportCsv255)
    ->Arg(static_cast<int>(CsvForm::Plain))
    ->Arg(static_cast<int>(CsvForm::French))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
