// Meshes large enough for the measure's arrays to take their own pages, and
// shaped to reach every path of the merge and of the edge count: held to a
// plain count of every edge's triangles and a plain sum of the tetrahedra.

#include "LargeAllocator.h"
#include "MeshVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <ostream>
#include <random>
#include <tuple>

namespace {

using Position = std::tuple<double, double, double>;

Position at(const TMesh &mesh, std::uint32_t corner)
{
    const TMeshPoint &p = mesh.Points[mesh.Corners[corner]];
    return {p.X == 0 ? 0.0 : p.X, p.Y == 0 ? 0.0 : p.Y, p.Z == 0 ? 0.0 : p.Z};
}

// Closed when every edge of the non-degenerate triangles, positions compared,
// is shared by exactly two of them.
bool plainClosed(const TMesh &mesh)
{
    std::map<std::pair<Position, Position>, int> edges;
    for (std::uint32_t t = 0; t + 2 < mesh.Corners.size(); t += 3) {
        const Position p[3] = {at(mesh, t), at(mesh, t + 1), at(mesh, t + 2)};
        if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2])
            continue;
        for (int e = 0; e < 3; ++e)
            ++edges[std::minmax(p[e], p[(e + 1) % 3])];
    }
    if (edges.empty())
        return false;
    for (const auto &[edge, count] : edges)
        if (count != 2)
            return false;
    return true;
}

double plainVolume(const TMesh &mesh)
{
    long double sum = 0;
    for (std::uint32_t t = 0; t + 2 < mesh.Corners.size(); t += 3) {
        const TMeshPoint &a = mesh.Points[mesh.Corners[t]], &b = mesh.Points[mesh.Corners[t + 1]],
                         &c = mesh.Points[mesh.Corners[t + 2]];
        sum += (long double)a.X * ((long double)b.Y * c.Z - (long double)b.Z * c.Y) +
               (long double)a.Y * ((long double)b.Z * c.X - (long double)b.X * c.Z) +
               (long double)a.Z * ((long double)b.X * c.Y - (long double)b.Y * c.X);
    }
    return static_cast<double>(std::fabs(sum) / 6);
}

// A torus of rings x sides quads; `shared` gives each position one point that
// the triangles share, otherwise each triangle repeats its corners.
TMesh torus(int rings, int sides, bool shared)
{
    TMesh mesh;
    auto index = [&](int i, int j) { return (i % rings) * sides + (j % sides); };
    auto position = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % sides) / sides;
        return TMeshPoint{static_cast<float>((40 + 15 * std::cos(v)) * std::cos(u)),
                          static_cast<float>((40 + 15 * std::cos(v)) * std::sin(u)),
                          static_cast<float>(15 * std::sin(v))};
    };
    if (shared)
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < sides; ++j)
                mesh.Points.push_back(position(i, j));
    auto corner = [&](int i, int j) {
        if (shared) {
            mesh.Corners.push_back(static_cast<std::uint32_t>(index(i, j)));
        } else {
            mesh.Corners.push_back(static_cast<std::uint32_t>(mesh.Points.size()));
            mesh.Points.push_back(position(i, j));
        }
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            for (auto [a, b] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i + 1, j + 1}})
                corner(a, b);
            for (auto [a, b] : {std::pair{i, j}, std::pair{i + 1, j + 1}, std::pair{i, j + 1}})
                corner(a, b);
        }
    return mesh;
}

// Two cones on an n-sided polygon: each tip is a corner of n edges.
TMesh bipyramid(int n)
{
    TMesh mesh;
    auto add = [&](TMeshPoint p) {
        mesh.Corners.push_back(static_cast<std::uint32_t>(mesh.Points.size()));
        mesh.Points.push_back(p);
    };
    auto rim = [&](int k) {
        const double a = 2 * std::numbers::pi * (k % n) / n;
        return TMeshPoint{std::cos(a), std::sin(a), 0};
    };
    for (int k = 0; k < n; ++k) {
        add(rim(k));
        add(rim(k + 1));
        add({0, 0, 1});
        add(rim(k + 1));
        add(rim(k));
        add({0, 0, -1});
    }
    return mesh;
}

TMesh withoutLastTriangle(TMesh mesh)
{
    mesh.Corners.resize(mesh.Corners.size() - 3);
    return mesh;
}

TMesh withFirstTriangleTwice(TMesh mesh)
{
    mesh.Corners.insert(mesh.Corners.end(), mesh.Corners.begin(), mesh.Corners.begin() + 3);
    return mesh;
}

// Every corner moved to minus zero where it is at zero, in every other triangle.
TMesh withMinusZeros(TMesh mesh)
{
    for (std::size_t i = 0; i < mesh.Points.size(); i += 2)
        for (double *c : {&mesh.Points[i].X, &mesh.Points[i].Y, &mesh.Points[i].Z})
            if (*c == 0)
                *c = -0.0;
    return mesh;
}

// The triangles after the first in a fixed random order: the edges of a corner
// then come in no order at all.
TMesh shuffled(TMesh mesh)
{
    std::vector<std::uint32_t> order(mesh.Corners.size() / 3 - 1);
    for (std::uint32_t t = 0; t < order.size(); ++t)
        order[t] = t + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    TMesh out;
    out.Points = mesh.Points;
    out.Corners.assign(mesh.Corners.begin(), mesh.Corners.begin() + 3);
    for (std::uint32_t t : order)
        out.Corners.insert(out.Corners.end(), mesh.Corners.begin() + 3 * t,
                           mesh.Corners.begin() + 3 * t + 3);
    return out;
}

struct LargeCase
{
    const char *name;
    std::function<TMesh()> make;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const LargeCase &row, std::ostream *os)
{
    *os << row.name;
}

class LargeMeshTest : public testing::TestWithParam<LargeCase>
{
};

TEST_P(LargeMeshTest, MatchesThePlainCount)
{
    const TMesh mesh = GetParam().make();
    const TMeshMeasure m = measureMesh(mesh);
    EXPECT_EQ(m.Triangles, mesh.Corners.size() / 3);
    EXPECT_EQ(m.Closed, plainClosed(mesh));
    EXPECT_NEAR(m.Volume, plainVolume(mesh), 1e-9 * plainVolume(mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, LargeMeshTest,
    testing::Values(
        // 60,000 triangles, each with its own corners: a sixth of the points distinct.
        LargeCase{"torus_of_separate_triangles", [] { return torus(200, 150, false); }},
        // Every point distinct: the merge table grows several times over.
        LargeCase{"torus_of_shared_points", [] { return torus(200, 150, true); }},
        LargeCase{"torus_missing_a_triangle",
                  [] { return withoutLastTriangle(torus(200, 150, false)); }},
        LargeCase{"torus_with_a_triangle_twice",
                  [] { return withFirstTriangleTwice(torus(200, 150, false)); }},
        LargeCase{"bipyramid_of_many_sides", [] { return bipyramid(20000); }},
        LargeCase{"bipyramid_missing_a_triangle",
                  [] { return withoutLastTriangle(bipyramid(20000)); }},
        LargeCase{"bipyramid_shuffled", [] { return shuffled(bipyramid(20000)); }},
        LargeCase{"bipyramid_shuffled_missing_a_triangle",
                  [] { return withoutLastTriangle(shuffled(bipyramid(20000))); }},
        LargeCase{"bipyramid_with_minus_zeros", [] { return withMinusZeros(bipyramid(15000)); }},
        LargeCase{"small_bipyramid", [] { return bipyramid(7); }}),
    [](const testing::TestParamInfo<LargeCase> &info) { return std::string(info.param.name); });

// Blocks either side of the size that is mapped on its own: each byte can be
// written and read back, and a mapped block starts on a 2 MiB boundary.
TEST(LargeAllocator, BlocksAroundTheThresholdHoldTheirBytes)
{
    LargeAllocator<unsigned char> allocator;
    for (std::size_t size : {std::size_t{1}, largeblock::Threshold - 1, largeblock::Threshold,
                             largeblock::Threshold + 1, 3 * largeblock::Threshold + 12345}) {
        unsigned char *block = allocator.allocate(size);
        ASSERT_NE(block, nullptr) << size;
        if (size >= largeblock::Threshold) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::uintptr_t{1} << 21), 0u)
                << size;
        }
        for (std::size_t i = 0; i < size; ++i)
            block[i] = static_cast<unsigned char>(i * 7);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < size; ++i)
            wrong += block[i] != static_cast<unsigned char>(i * 7);
        EXPECT_EQ(wrong, 0u) << size;
        allocator.deallocate(block, size);
    }
}

// Grown a value at a time from the heap to mapped blocks, then remapped several
// times over: every value stays in its place.
TEST(GrowingArray, KeepsItsValuesAcrossEveryGrowth)
{
    GrowingArray<std::uint64_t> values;
    const std::size_t count = 5 * largeblock::Threshold / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(i * 0x9E3779B97F4A7C15ULL);
    ASSERT_EQ(values.size(), count);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i)
        wrong += values[i] != i * 0x9E3779B97F4A7C15ULL;
    EXPECT_EQ(wrong, 0u);
    GrowingArray<std::uint64_t> moved = std::move(values);
    EXPECT_EQ(moved.size(), count);
    EXPECT_EQ(moved[count - 1], (count - 1) * 0x9E3779B97F4A7C15ULL);
    moved.clear();
    EXPECT_TRUE(moved.empty());
}

TEST(LargeAllocator, ImpossibleSizeIsRefused)
{
    LargeAllocator<double> allocator;
    EXPECT_THROW(static_cast<void>(allocator.allocate(std::size_t(-1) / 4)), std::bad_alloc);
}

} // namespace
