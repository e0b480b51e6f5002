// The silicone mould's box: masters written as model files and read back, and
// the compact box held to a sweep of every axis in steps of 0.1°.

#include "MeshError.h"
#include "ModelFile.h"
#include "ModelFixtures.h"
#include "MouldBox.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>

namespace {

using namespace fixtures;

const auto Box = box({0, 0, 0}, {10, 20, 30});
const auto Cylinder = prism(regularPolygon(10, 72), 30);
const double CylinderVolume = 36 * 100 * std::sin(2 * std::numbers::pi / 72) * 30;
const auto TwoBodies = joined(box({0, 0, 0}, {10, 10, 10}), box({30, 30, 0}, {10, 10, 10}));

TMouldOptions compact(TMouldOptions options = {})
{
    options.Compact = true;
    return options;
}

TMouldOptions wall(double mm)
{
    TMouldOptions options;
    options.WallMm = mm;
    return options;
}

TMouldOptions margin(double mm)
{
    TMouldOptions options;
    options.MarginMm = mm;
    return options;
}

TMouldOptions step(double mm)
{
    TMouldOptions options;
    options.StepMm = mm;
    return options;
}

struct MouldCase
{
    const char *name;
    std::vector<Triangle> master;
    TMouldOptions options;
    std::array<double, 3> inner; // length, width, height, rounded
    TAxis upright;
    double angle; // degrees
    double masterVolume;
    bool closed;
    const char *error = nullptr; // the reason, when refused
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const MouldCase &row, std::ostream *os)
{
    *os << row.name;
}

class MouldTest : public testing::TestWithParam<MouldCase>
{
};

TEST_P(MouldTest, BoxAndSiliconeFromTheFile)
{
    const MouldCase &c = GetParam();
    Scratch folder;
    const std::string file = folder.write("master.stl", binaryStl(c.master));
    if (c.error != nullptr) {
        try {
            mouldBoxOfFile(file, TModelUnit::Millimetre, c.options);
            ADD_FAILURE() << "not refused";
        } catch (const MeshError &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        return;
    }
    const TMouldBox box = mouldBoxOfFile(file, TModelUnit::Millimetre, c.options);
    EXPECT_EQ(box.Length, c.inner[0]);
    EXPECT_EQ(box.Width, c.inner[1]);
    EXPECT_EQ(box.Height, c.inner[2]);
    EXPECT_EQ(box.Upright, c.upright);
    EXPECT_NEAR(box.AngleDegrees, c.angle, 1e-3);
    EXPECT_NEAR(box.Master.Volume, c.masterVolume, 1e-6 * c.masterVolume);
    EXPECT_EQ(box.Master.Closed, c.closed);
    EXPECT_EQ(box.Master.Triangles, c.master.size());
    EXPECT_EQ(box.BoxVolume, c.inner[0] * c.inner[1] * c.inner[2]);
    EXPECT_EQ(box.SiliconeVolume, box.BoxVolume - box.Master.Volume);
    // Walls and margins on the master's own extent, rounded up by less than a step.
    const double wall = c.options.WallMm, margin = c.options.MarginMm.value_or(wall);
    EXPECT_DOUBLE_EQ(box.ExactLength, box.MasterLength + 2 * wall);
    EXPECT_DOUBLE_EQ(box.ExactWidth, box.MasterWidth + 2 * wall);
    EXPECT_DOUBLE_EQ(box.ExactHeight, box.MasterHeight + 2 * margin);
    for (auto [exact, rounded] :
         {std::pair{box.ExactLength, box.Length}, std::pair{box.ExactWidth, box.Width},
          std::pair{box.ExactHeight, box.Height}}) {
        EXPECT_GE(rounded, exact - 0.001);
        EXPECT_LT(rounded, exact + c.options.StepMm);
    }
}

const double Nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Masters, MouldTest,
    testing::Values(
        MouldCase{"box_master", Box, {}, {30, 40, 50}, TAxis::Z, 0, 6000, true},
        // Already the smallest: the model's own orientation is kept.
        MouldCase{"box_master_compact", Box, compact(), {30, 40, 50}, TAxis::Z, 0, 6000, true},
        MouldCase{"cylinder", Cylinder, {}, {40, 40, 50}, TAxis::Z, 0, CylinderVolume, true},
        // Turned by half a corner, two flats of the 72 lie along the sides:
        // 39.98 mm instead of 40, rounded up to the same box.
        MouldCase{"cylinder_compact",
                  Cylinder,
                  compact(),
                  {40, 40, 50},
                  TAxis::Z,
                  2.5,
                  CylinderVolume,
                  true},
        // Drawn at 45°, its own box is 47 % bigger than the compact one.
        MouldCase{
            "turned_45_about_z", turned(Box, 2, 45), {}, {42, 42, 50}, TAxis::Z, 0, 6000, true},
        MouldCase{"turned_45_about_z_compact",
                  turned(Box, 2, 45),
                  compact(),
                  {30, 40, 50},
                  TAxis::Z,
                  45,
                  6000,
                  true},
        MouldCase{
            "turned_45_about_x", turned(Box, 0, 45), {}, {30, 56, 56}, TAxis::Z, 0, 6000, true},
        // The x axis stands up: the length runs along y and z, the height along x.
        MouldCase{"turned_45_about_x_compact",
                  turned(Box, 0, 45),
                  compact(),
                  {40, 50, 30},
                  TAxis::X,
                  45,
                  6000,
                  true},
        MouldCase{"two_bodies", TwoBodies, {}, {60, 60, 30}, TAxis::Z, 0, 2000, true},
        // Two cubes on a diagonal: the box runs along it.
        MouldCase{
            "two_bodies_compact", TwoBodies, compact(), {77, 35, 30}, TAxis::Z, 45, 2000, true},
        // Measured as the reader measures it, about the middle of its box.
        MouldCase{"open_mesh",
                  box({0, 0, 0}, {10, 20, 30}, false, true),
                  {},
                  {30, 40, 50},
                  TAxis::Z,
                  0,
                  5000,
                  false},
        MouldCase{"wall_1_mm", Box, wall(1), {12, 22, 32}, TAxis::Z, 0, 6000, true},
        MouldCase{"wall_100_mm", Box, wall(100), {210, 220, 230}, TAxis::Z, 0, 6000, true},
        MouldCase{"wall_under_1_mm_refused",
                  Box,
                  wall(0.99),
                  {},
                  TAxis::Z,
                  0,
                  0,
                  true,
                  meshmsg::WallOutOfRange},
        MouldCase{"wall_over_100_mm_refused",
                  Box,
                  wall(100.5),
                  {},
                  TAxis::Z,
                  0,
                  0,
                  true,
                  meshmsg::WallOutOfRange},
        MouldCase{"wall_not_a_number_refused",
                  Box,
                  wall(Nan),
                  {},
                  TAxis::Z,
                  0,
                  0,
                  true,
                  meshmsg::WallOutOfRange},
        MouldCase{"margin_of_its_own", Box, margin(5), {30, 40, 40}, TAxis::Z, 0, 6000, true},
        MouldCase{"margin_under_1_mm_refused",
                  Box,
                  margin(0),
                  {},
                  TAxis::Z,
                  0,
                  0,
                  true,
                  meshmsg::MarginOutOfRange},
        MouldCase{"step_1_mm_rounds_up",
                  box({0, 0, 0}, {10.2, 20.2, 30.2}),
                  {},
                  {31, 41, 51},
                  TAxis::Z,
                  0,
                  10.2 * 20.2 * 30.2,
                  true},
        MouldCase{"step_5_mm",
                  box({0, 0, 0}, {10.2, 20.2, 30.2}),
                  step(5),
                  {35, 45, 55},
                  TAxis::Z,
                  0,
                  10.2 * 20.2 * 30.2,
                  true},
        MouldCase{"step_5_mm_on_a_multiple", Box, step(5), {30, 40, 50}, TAxis::Z, 0, 6000, true},
        MouldCase{"step_half_a_mm",
                  box({0, 0, 0}, {10.2, 20.2, 30.2}),
                  step(0.5),
                  {30.5, 40.5, 50.5},
                  TAxis::Z,
                  0,
                  10.2 * 20.2 * 30.2,
                  true},
        // A float file's last digits are no reason for a millimetre more.
        MouldCase{"float_noise_not_rounded_up",
                  box({0, 0, 0}, {10.0004, 20, 30}),
                  {},
                  {30, 40, 50},
                  TAxis::Z,
                  0,
                  10.0004 * 20 * 30,
                  true},
        MouldCase{
            "step_0_refused", Box, step(0), {}, TAxis::Z, 0, 0, true, meshmsg::StepOutOfRange},
        MouldCase{"flat_master_refused",
                  box({0, 0, 0}, {10, 20, 0}),
                  {},
                  {},
                  TAxis::Z,
                  0,
                  0,
                  false,
                  meshmsg::FlatMaster},
        MouldCase{"flat_master_compact_refused",
                  box({0, 0, 0}, {10, 20, 0}),
                  compact(),
                  {},
                  TAxis::Z,
                  0,
                  0,
                  false,
                  meshmsg::FlatMaster},
        // The same box twice encloses twice its own box: silicone would be negative.
        MouldCase{"overlapping_master_refused",
                  joined(Box, Box),
                  {},
                  {},
                  TAxis::Z,
                  0,
                  0,
                  false,
                  meshmsg::OverlappingMaster}),
    [](const testing::TestParamInfo<MouldCase> &info) { return std::string(info.param.name); });

// The options are refused before the file is read: a missing file is not
// even looked for.
TEST(MouldBox, OptionsCheckedBeforeTheFile)
{
    Scratch folder;
    try {
        mouldBoxOfFile(folder / "missing.stl", TModelUnit::Millimetre, wall(0));
        ADD_FAILURE() << "not refused";
    } catch (const MeshError &e) {
        EXPECT_STREQ(e.what(), meshmsg::WallOutOfRange);
    }
}

// The unit applies to the master; the walls stay in millimetres.
TEST(MouldBox, UnitAppliesToTheMasterNotTheWalls)
{
    Scratch folder;
    const std::string file = folder.write("master.stl", asciiStl(box({0, 0, 0}, {1, 2, 3})));
    const TMouldBox box = mouldBoxOfFile(file, TModelUnit::Centimetre, {});
    EXPECT_EQ(box.Length, 30);
    EXPECT_EQ(box.Width, 40);
    EXPECT_EQ(box.Height, 50);
    EXPECT_NEAR(box.SiliconeVolume, 54000, 1e-6);
}

// --- The compact box against a sweep -------------------------------------------

struct SweepCase
{
    const char *name;
    // Made when the row runs: each case runs in a test program of its own,
    // whose start would otherwise make every row's master.
    std::function<std::vector<Triangle>()> master;
    double wall;
    int stepsPerDegree = 10;
};

void PrintTo(const SweepCase &row, std::ostream *os)
{
    *os << row.name;
}

class SweepTest : public testing::TestWithParam<SweepCase>
{
};

// The box's length, width and height axes for a model axis upright: the two
// after it in turn, then itself.
std::array<int, 3> frameOf(TAxis upright)
{
    switch (upright) {
    case TAxis::X:
        return {1, 2, 0};
    case TAxis::Y:
        return {2, 0, 1};
    case TAxis::Z:
        break;
    }
    return {0, 1, 2};
}

// The extents of the points in the box turned by `degrees` about `upright`.
std::array<double, 3> extents(const GrowingArray<TMeshPoint> &points, TAxis upright, double degrees)
{
    const std::array<int, 3> f = frameOf(upright);
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    std::array<double, 3> low{}, high{};
    bool first = true;
    for (const TMeshPoint &m : points) {
        const Point p{m.X, m.Y, m.Z};
        const std::array<double, 3> q{c * p[f[0]] + s * p[f[1]], -s * p[f[0]] + c * p[f[1]],
                                      p[f[2]]};
        for (int k = 0; k < 3; ++k) {
            low[k] = first ? q[k] : std::min(low[k], q[k]);
            high[k] = first ? q[k] : std::max(high[k], q[k]);
        }
        first = false;
    }
    return {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
}

// Unrounded, the compact box is no bigger than the best of a sweep of the three
// axes in steps of 0.1° (nor much smaller: the sweep comes within 0.05° of any
// angle), and its sides are those of the master at the axis and angle it gives.
// The large master is swept by whole degrees, for time.
TEST_P(SweepTest, CompactBoxIsTheSmallestOfASweep)
{
    const SweepCase &c = GetParam();
    TMeshBuilder builder;
    for (const Triangle &t : c.master())
        builder.add({t[0][0], t[0][1], t[0][2]}, {t[1][0], t[1][1], t[1][2]},
                    {t[2][0], t[2][1], t[2][2]});
    const TMeshMeasure measure = builder.measure();
    TMouldOptions options = compact(wall(c.wall));
    const TMouldBox box = mouldBoxOf(builder.points(), measure, options);
    const double found = box.ExactLength * box.ExactWidth * box.ExactHeight;

    double swept = std::numeric_limits<double>::infinity();
    for (TAxis upright : {TAxis::X, TAxis::Y, TAxis::Z})
        for (int step = 0; step <= 90 * c.stepsPerDegree; ++step) {
            const std::array<double, 3> e =
                extents(builder.points(), upright, static_cast<double>(step) / c.stepsPerDegree);
            swept =
                std::min(swept, (e[0] + 2 * c.wall) * (e[1] + 2 * c.wall) * (e[2] + 2 * c.wall));
        }
    EXPECT_LE(found, swept * (1 + 1e-6));
    EXPECT_GE(found, swept * 0.99);

    const std::array<double, 3> own = extents(builder.points(), box.Upright, box.AngleDegrees);
    EXPECT_NEAR(box.MasterLength, own[0], 1e-9 * own[0]);
    EXPECT_NEAR(box.MasterWidth, own[1], 1e-9 * own[1]);
    EXPECT_NEAR(box.MasterHeight, own[2], 1e-9 * own[2]);
    EXPECT_GE(box.AngleDegrees, 0);
    EXPECT_LT(box.AngleDegrees, 90);
}

std::vector<std::array<double, 2>> star(int points, double outer, double inner)
{
    std::vector<std::array<double, 2>> out;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? outer : inner, a = std::numbers::pi * i / points;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// A flat pentagon whose smallest rectangle (34.74 x 17.10 mm) is not its
// smallest box with 10 mm walls (25.83 x 23.45 mm): the walls are part of
// what is minimised.
const auto Pentagon = prism({{-12, 12}, {-5, -9}, {4, -8}, {19, -4}, {-3, 10}}, 5);

const auto Askew = turned(turned(turned(box({-5, -10, -15}, {10, 20, 30}), 2, 17), 0, 31), 1, 8);

INSTANTIATE_TEST_SUITE_P(
    Masters, SweepTest,
    testing::Values(
        SweepCase{"turned_45_about_z", [] { return turned(Box, 2, 45); }, 10},
        SweepCase{"turned_30_about_x", [] { return turned(Box, 0, 30); }, 10},
        SweepCase{"turned_about_every_axis", [] { return Askew; }, 10},
        SweepCase{"turned_about_every_axis_thin_wall", [] { return Askew; }, 1},
        SweepCase{"turned_about_every_axis_thick_wall", [] { return Askew; }, 100},
        SweepCase{"two_bodies", [] { return TwoBodies; }, 10},
        SweepCase{"pentagon_walls_choose_the_side", [] { return Pentagon; }, 10},
        SweepCase{"star_turned_23_about_z", [] { return turned(prism(star(5, 40, 15), 8), 2, 23); },
                  10},
        SweepCase{"long_bar_turned_7_about_y",
                  [] {
                      return turned(box({0, 0, 0}, {200, 6, 4}), 1, 7);
                  },
                  10},
        SweepCase{"cylinder_lying_turned_60_about_y", [] { return turned(Cylinder, 1, 60); }, 10},
        // 20,480 points: those inside a sample's hull are never projected.
        SweepCase{"large_torus_turned_about_x_and_z",
                  [] { return turned(turned(torus(40, 15, 128, 160), 0, 35), 2, 12); }, 10, 1}),
    [](const testing::TestParamInfo<SweepCase> &info) { return std::string(info.param.name); });

} // namespace
