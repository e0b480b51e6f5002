// Reading a 1,000,000-triangle binary STL (about 50 MB) with the model reader,
// beside the floor: a plain loop that only reads the same file's bytes and sums
// the tetrahedra. Goal: the reader within 5 times the floor.

#include "ModelFile.h"

#include <benchmark/benchmark.h>

#include <array>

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
    ModelFile()
    {
        m_path = fs::temp_directory_path() / "ovarel-bench-million.stl";
        const std::string bytes = torusStl(1000, 500);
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
    static const ModelFile file;
    return file;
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
BENCHMARK_MAIN();
