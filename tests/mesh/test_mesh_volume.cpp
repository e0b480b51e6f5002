// The mesh measure on triangles handed directly: volume, closedness, count.

#include "MeshVolume.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <stdexcept>

namespace {

using fixtures::Point;
using fixtures::Triangle;

// Every triangle with its own three corners, as an STL file gives them.
TMesh soup(const std::vector<Triangle> &tris)
{
    TMesh mesh;
    for (const Triangle &t : tris)
        for (const Point &p : t) {
            mesh.Corners.push_back(static_cast<std::uint32_t>(mesh.Points.size()));
            mesh.Points.push_back({p[0], p[1], p[2]});
        }
    return mesh;
}

struct MeasureCase
{
    const char *name;
    std::vector<Triangle> triangles;
    double volume;
    bool closed;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const MeasureCase &row, std::ostream *os)
{
    *os << row.name;
}

class MeasureTest : public testing::TestWithParam<MeasureCase>
{
};

TEST_P(MeasureTest, VolumeClosednessAndCount)
{
    const MeasureCase &c = GetParam();
    const TMeshMeasure m = measureMesh(soup(c.triangles));
    EXPECT_NEAR(m.Volume, c.volume, 1e-9 * std::max(1.0, c.volume));
    EXPECT_EQ(m.Closed, c.closed);
    EXPECT_EQ(m.Triangles, c.triangles.size());
}

// A tetrahedron with corners at the origin and on the three axes: a*b*c/6.
std::vector<Triangle> tetrahedron(double a, double b, double c)
{
    const Point o{0, 0, 0}, x{a, 0, 0}, y{0, b, 0}, z{0, 0, c};
    return {{o, y, x}, {o, x, z}, {o, z, y}, {x, y, z}};
}

const double Far = 1e6;

INSTANTIATE_TEST_SUITE_P(
    Meshes, MeasureTest,
    testing::Values(
        MeasureCase{"box", fixtures::box({0, 0, 0}, {10, 20, 30}), 6000, true},
        MeasureCase{"inverted_box", fixtures::box({0, 0, 0}, {10, 20, 30}, true), 6000, true},
        MeasureCase{"box_far_from_origin", fixtures::box({Far, Far, Far}, {10, 20, 30}), 6000,
                    true},
        MeasureCase{"box_far_on_the_negative_side",
                    fixtures::box({-Far, -2 * Far, -3 * Far}, {10, 20, 30}, true), 6000, true},
        // Taken about the bounding box's centre, the missing top face (10 x 20, 15
        // above the centre) takes its cone away.
        MeasureCase{"open_box", fixtures::box({0, 0, 0}, {10, 20, 30}, false, true),
                    6000 - 10 * 20 * 15 / 3.0, false},
        MeasureCase{"two_boxes",
                    fixtures::joined(fixtures::box({0, 0, 0}, {10, 20, 30}),
                                     fixtures::box({100, 0, 0}, {1, 2, 3})),
                    6006, true},
        MeasureCase{"tetrahedron", tetrahedron(3, 4, 5), 10, true},
        // Three boxes sharing one edge make it an edge of four triangles.
        MeasureCase{"edge_of_four_triangles",
                    fixtures::joined(fixtures::box({0, 0, 0}, {1, 1, 1}),
                                     fixtures::box({1, 1, 0}, {1, 1, 1})),
                    2, false},
        MeasureCase{"one_triangle", {{Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}}}, 0, false}),
    [](const testing::TestParamInfo<MeasureCase> &info) { return std::string(info.param.name); });

// Coordinates near 10^6 cubed run past the 53 bits of a double: taken about the
// origin, the box would be off by far more than a cent of a mm^3.
TEST(MeasureMesh, FarBoxKeepsEveryDecimal)
{
    for (double at : {1e6, 1e7, -5e6}) {
        const TMeshMeasure m = measureMesh(soup(fixtures::box({at, at + 0.25, at}, {10, 20, 30})));
        EXPECT_EQ(m.Volume, 6000.0) << at;
    }
}

TEST(MeasureMesh, NoTriangleIsNotClosed)
{
    const TMeshMeasure m = measureMesh(TMesh{});
    EXPECT_EQ(m.Triangles, 0u);
    EXPECT_EQ(m.Volume, 0.0);
    EXPECT_FALSE(m.Closed);
}

// A degenerate triangle encloses nothing and matches no edge; it still counts.
TEST(MeasureMesh, DegenerateTriangleCountsButTakesNoEdge)
{
    auto tris = fixtures::box({0, 0, 0}, {10, 20, 30});
    tris.push_back({Point{0, 0, 0}, Point{0, 0, 0}, Point{10, 0, 0}});
    const TMeshMeasure m = measureMesh(soup(tris));
    EXPECT_EQ(m.Triangles, 13u);
    EXPECT_TRUE(m.Closed);
    EXPECT_NEAR(m.Volume, 6000, 1e-9);
}

// Points are merged by position only: minus zero is the same place as zero.
TEST(MeasureMesh, MinusZeroMergesWithZero)
{
    auto tris = fixtures::box({0, 0, 0}, {10, 20, 30});
    for (Triangle &t : tris)
        for (Point &p : t)
            for (double &c : p)
                if (c == 0 && (&t - tris.data()) % 2 == 0)
                    c = -0.0;
    EXPECT_TRUE(measureMesh(soup(tris)).Closed);
}

TEST(MeasureMesh, CornerBeyondThePointsIsRefused)
{
    TMesh mesh = soup(fixtures::box({0, 0, 0}, {1, 1, 1}));
    mesh.Corners.back() = static_cast<std::uint32_t>(mesh.Points.size());
    EXPECT_THROW(measureMesh(mesh), std::out_of_range);
}

// The builder keeps each distinct position once, in the order first met, and
// three numbers into them per triangle; the measure gives the bounding box.
TEST(MeshBuilder, KeepsEachDistinctPointOnce)
{
    const std::vector<Triangle> tris = fixtures::box({-1, 2, 3}, {10, 20, 30});
    TMeshBuilder builder;
    for (const Triangle &t : tris)
        builder.add({t[0][0], t[0][1], t[0][2]}, {t[1][0], t[1][1], t[1][2]},
                    {t[2][0], t[2][1], t[2][2]});
    const TMeshMeasure m = builder.measure();
    EXPECT_EQ(builder.points().size(), 8u);
    ASSERT_EQ(builder.corners().size(), 36u);
    for (std::size_t i = 0; i < 36; ++i) {
        const TMeshPoint &p = builder.points()[builder.corners()[i]];
        const Point &q = tris[i / 3][i % 3];
        EXPECT_TRUE(p.X == q[0] && p.Y == q[1] && p.Z == q[2]) << i;
    }
    EXPECT_EQ(m.Low.X, -1);
    EXPECT_EQ(m.Low.Z, 3);
    EXPECT_EQ(m.High.Y, 22);
    EXPECT_EQ(largestSide(m), 30);
    EXPECT_FALSE(enclosesNoVolume(m));
    // Measured, it takes no more triangles.
    EXPECT_THROW(builder.add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), std::logic_error);
}

TEST(MeshBuilder, FlatAndPointLikeMeshesEncloseNoVolume)
{
    EXPECT_TRUE(enclosesNoVolume(measureMesh(TMesh{})));
    EXPECT_TRUE(enclosesNoVolume(measureMesh(soup(fixtures::box({0, 0, 0}, {10, 20, 0})))));
    EXPECT_TRUE(
        enclosesNoVolume(measureMesh(soup({{Point{1, 1, 1}, Point{1, 1, 1}, Point{1, 1, 1}}}))));
    // A thin but real plate keeps its volume.
    EXPECT_FALSE(enclosesNoVolume(measureMesh(soup(fixtures::box({0, 0, 0}, {100, 100, 0.01})))));
}

} // namespace
