// The convex hull of plane points and the rectangles along its edges, held to
// a look at every point.

#include "ConvexHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>

namespace {

using Points = std::vector<TPlanePoint>;

std::vector<TPlanePoint> circle(int count, double radius, double turn = 0)
{
    std::vector<TPlanePoint> out;
    for (int i = 0; i < count; ++i) {
        const double a = turn + 2 * std::numbers::pi * i / count;
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

// `count` points spread normally about (x, y), the same for each seed.
std::vector<TPlanePoint> cloud(int count, double x, double y, double spread, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, spread);
    std::vector<TPlanePoint> out;
    for (int i = 0; i < count; ++i)
        out.push_back({x + normal(random), y + 0.3 * normal(random)});
    return out;
}

std::vector<TPlanePoint> operator+(std::vector<TPlanePoint> a, const std::vector<TPlanePoint> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct HullCase
{
    const char *name;
    // Made when the row runs: each case runs in a test program of its own,
    // whose start would otherwise make every row's points.
    std::function<std::vector<TPlanePoint>()> points;
    int corners; // -1: not known in advance
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const HullCase &row, std::ostream *os)
{
    *os << row.name;
}

class HullTest : public testing::TestWithParam<HullCase>
{
};

double cross(const TPlanePoint &o, const TPlanePoint &a, const TPlanePoint &b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

TEST_P(HullTest, HoldsEveryPointWithStrictlyConvexCorners)
{
    const HullCase &c = GetParam();
    const std::vector<TPlanePoint> points = c.points();
    const std::vector<TPlanePoint> hull = convexHull(points);
    if (c.corners >= 0) {
        EXPECT_EQ(hull.size(), static_cast<std::size_t>(c.corners));
    }
    const std::size_t n = hull.size();
    if (n < 3) {
        EXPECT_TRUE(edgeRectangles(hull).empty());
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TPlanePoint &a = hull[i], &b = hull[(i + 1) % n], &next = hull[(i + 2) % n];
        EXPECT_GT(cross(a, b, next), 0) << "corner " << i + 1 << " is not a strict left turn";
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        for (const TPlanePoint &p : points) {
            ASSERT_GE(cross(a, b, p) / length, -1e-9) << "a point outside edge " << i;
        }
    }
}

// Each rectangle is the one that a look at every point gives at its angle,
// and it has a side along its edge.
TEST_P(HullTest, EdgeRectanglesAreThoseOfEveryPoint)
{
    const HullCase &c = GetParam();
    const std::vector<TPlanePoint> points = c.points();
    const std::vector<TPlanePoint> hull = convexHull(points);
    const std::vector<TTurnedRectangle> rectangles = edgeRectangles(hull);
    ASSERT_EQ(rectangles.size(), hull.size() < 3 ? 0 : hull.size());
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const TTurnedRectangle &r = rectangles[i];
        EXPECT_GE(r.Angle, 0);
        EXPECT_LT(r.Angle, std::numbers::pi / 2);
        const TTurnedRectangle all = rectangleAt(points, r.Angle);
        const double size = std::max(all.Width, all.Depth);
        EXPECT_NEAR(r.Width, all.Width, 1e-9 * size) << "edge " << i;
        EXPECT_NEAR(r.Depth, all.Depth, 1e-9 * size) << "edge " << i;
        const TPlanePoint &a = hull[i], &b = hull[(i + 1) % hull.size()];
        const double edge = std::atan2(b.Y - a.Y, b.X - a.X);
        const double quarters = (edge - r.Angle) / (std::numbers::pi / 2);
        EXPECT_NEAR(quarters, std::round(quarters), 1e-9) << "edge " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, HullTest,
    testing::Values(
        HullCase{"no_point", [] { return Points{}; }, 0},
        HullCase{"one_point_three_times",
                 [] {
                     return Points{{1, 2}, {1, 2}, {1, 2}};
                 },
                 1},
        HullCase{"on_one_line",
                 [] {
                     return Points{{0, 0}, {3, 3}, {1, 1}, {2, 2}};
                 },
                 2},
        HullCase{"triangle",
                 [] {
                     return Points{{0, 0}, {4, 0}, {0, 3}};
                 },
                 3},
        // The points on the sides are no corners.
        HullCase{"square_with_points_on_its_sides_and_inside",
                 [] {
                     return Points{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2},
                                   {1, 2}, {0, 2}, {0, 1}, {1, 1}};
                 },
                 4},
        HullCase{"square_turned_45_degrees", [] { return circle(4, 5, std::numbers::pi / 4); }, 4},
        HullCase{"cloud", [] { return cloud(5000, 100, -40, 10, 2); }, -1},
        // From 16,384 points the points inside a sample's hull are dropped first.
        HullCase{"ring_round_a_large_cloud",
                 [] { return circle(200, 50) + cloud(20000, 0, 0, 5, 1); }, 200},
        HullCase{"large_cloud", [] { return cloud(30000, 100, -40, 10, 2); }, -1},
        HullCase{"large_cloud_far_from_the_origin", [] { return cloud(30000, 1e6, 1e6, 10, 3); },
                 -1},
        HullCase{"two_large_clouds",
                 [] { return cloud(10000, 0, 0, 5, 4) + cloud(10000, 60, 40, 5, 5); }, -1}),
    [](const testing::TestParamInfo<HullCase> &info) { return std::string(info.param.name); });

} // namespace
