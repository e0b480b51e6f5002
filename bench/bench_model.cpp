// Reading a 1,000,000-triangle binary STL (about 50 MB) with the model reader,
// beside the floor: a plain loop that only reads the same file's bytes and sums
// the tetrahedra. Goal: the reader within 5 times the floor.
//
// The compact mould box of the same 1,000,000-triangle file, read included,
// beside the plain read. Goal: within 2 times the plain read. And the box alone
// from the mesh already read, which is what it adds.
//
// Then a 5,000,000-triangle one (about 250 MB), with the peak resident memory
// that reading adds (mapped files count) beside the file's size. Goal: the
// added peak at most the file's size.

#include "ModelFile.h"
#include "MouldBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include <fstream>
#include <sstream>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A closed torus of `rings` x `sides` quads, two triangles each.
std::string torusStl(int rings, int sides)
{
    const double R = 40, r = 15;
    auto point = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % sides) / sides;
        return std::array<float, 3>{static_cast<float>((R + r * std::cos(v)) * std::cos(u)),
                                    static_cast<float>((R + r * std::cos(v)) * std::sin(u)),
                                    static_cast<float>(r * std::sin(v))};
    };
    const std::uint32_t count = static_cast<std::uint32_t>(rings) * sides * 2;
    std::string out(80, ' ');
    out.replace(0, 5, "solid");
    out.append(reinterpret_cast<const char *>(&count), 4);
    out.reserve(84 + std::size_t{count} * 50);
    auto facet = [&](const std::array<float, 3> &a, const std::array<float, 3> &b,
                     const std::array<float, 3> &c) {
        const float normal[3] = {0, 0, 0};
        out.append(reinterpret_cast<const char *>(normal), 12);
        for (const auto *p : {&a, &b, &c})
            out.append(reinterpret_cast<const char *>(p->data()), 12);
        out.append(2, '\0');
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const auto a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                       d = point(i, j + 1);
            facet(a, b, c);
            facet(a, c, d);
        }
    return out;
}

class ModelFile
{
public:
    ModelFile(const char *name, int rings, int sides)
    {
        m_path = fs::temp_directory_path() / name;
        const std::string bytes = torusStl(rings, sides);
        std::ofstream(m_path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~ModelFile()
    {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    std::string path() const { return m_path.string(); }

private:
    fs::path m_path;
};

const ModelFile &millionTriangles()
{
    static const ModelFile file("ovarel-bench-million.stl", 1000, 500);
    return file;
}

const ModelFile &fiveMillionTriangles()
{
    static const ModelFile file("ovarel-bench-five-million.stl", 2500, 1000);
    return file;
}

// A field of /proc/self/status, in kB.
long statusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) {
            std::istringstream value(line.substr(field.size() + 1));
            long kb = 0;
            value >> kb;
            return kb;
        }
    return -1;
}

void BM_ReadModel_MillionTriangleStl(benchmark::State &state)
{
    const std::string path = millionTriangles().path();
    for (auto _ : state) {
        const TMeshMeasure m = measureModelFile(path, TModelUnit::Millimetre);
        if (!m.Closed || m.Triangles != 1000000)
            std::abort();
        benchmark::DoNotOptimize(m.Volume);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The torus of 500,000 distinct points projected three times: a hull each, then
// a walk round it.
void BM_CompactMouldBox_MillionTriangleStl(benchmark::State &state)
{
    const std::string path = millionTriangles().path();
    TMouldOptions options;
    options.Compact = true;
    for (auto _ : state) {
        const TMouldBox box = mouldBoxOfFile(path, TModelUnit::Millimetre, options);
        if (!box.Master.Closed || box.Master.Triangles != 1000000)
            std::abort();
        benchmark::DoNotOptimize(box.SiliconeVolume);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The same box from the mesh already read: what the box adds to the read.
void BM_CompactMouldBox_OfTheMeshRead(benchmark::State &state)
{
    TMeshBuilder builder;
    readModelFile(millionTriangles().path(), TModelUnit::Millimetre, builder);
    const TMeshMeasure master = builder.measure();
    TMouldOptions options;
    options.Compact = true;
    for (auto _ : state) {
        const TMouldBox box = mouldBoxOf(builder.points(), master, options);
        benchmark::DoNotOptimize(box.SiliconeVolume);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

// The peak resident memory that one reading adds: the peak (VmHWM) is set back
// to the current resident size first. Resident pages of mapped files count.
void BM_ReadModel_FiveMillionTriangleStl(benchmark::State &state)
{
    const std::string path = fiveMillionTriangles().path();
    double added = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKb("VmRSS");
        const TMeshMeasure m = measureModelFile(path, TModelUnit::Millimetre);
        added = std::max<double>(added, statusKb("VmHWM") - before);
        if (!m.Closed || m.Triangles != 5000000)
            std::abort();
        benchmark::DoNotOptimize(m.Volume);
    }
    state.SetItemsProcessed(state.iterations() * 5000000);
    state.counters["peak_added_MB"] = added / 1024;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / (1024 * 1024);
}

// The floor: the file's bytes read whole, then the signed tetrahedra summed.
void BM_Floor_ReadBytesAndSumTetrahedra(benchmark::State &state)
{
    const std::string path = millionTriangles().path();
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const auto size = static_cast<std::size_t>(fs::file_size(path));
        std::vector<char> bytes(size);
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        std::uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 80, 4);
        double sixTimes = 0;
        for (std::uint32_t t = 0; t < count; ++t) {
            float v[9];
            std::memcpy(v, bytes.data() + 84 + std::size_t{t} * 50 + 12, sizeof v);
            sixTimes += v[0] * (double(v[4]) * v[8] - double(v[5]) * v[7]) +
                        v[1] * (double(v[5]) * v[6] - double(v[3]) * v[8]) +
                        v[2] * (double(v[3]) * v[7] - double(v[4]) * v[6]);
        }
        benchmark::DoNotOptimize(sixTimes);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(BM_Floor_ReadBytesAndSumTetrahedra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModel_MillionTriangleStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactMouldBox_MillionTriangleStl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactMouldBox_OfTheMeshRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadModel_FiveMillionTriangleStl)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
