// Model files written by the test, read through Assimp and measured.

#include "MeshError.h"
#include "ModelFile.h"
#include "ModelFixtures.h"
#include "NumberText.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <ostream>

#include <random>

namespace {

using namespace fixtures;

const std::vector<Triangle> Box = box({0, 0, 0}, {10, 20, 30});
const std::vector<Triangle> InvertedBox = box({0, 0, 0}, {10, 20, 30}, true);
const std::vector<Triangle> FarBox = box({1e6, 1e6, 1e6}, {10, 20, 30});
const std::vector<Triangle> OpenBox = box({0, 0, 0}, {10, 20, 30}, false, true);
const std::vector<Triangle> TwoBoxes = joined(Box, box({50, 50, 50}, {1, 2, 3}));
const double Inch = 25.4;
// An open box's volume is taken about the centre of its bounding box: the
// missing top face (10 x 20, 15 above the centre) takes its cone away.
const double OpenBoxVolume = 6000 - 10 * 20 * 15 / 3.0;

struct FileCase
{
    const char *name;
    std::string fileName;
    std::string bytes;
    TModelUnit unit;
    double volume; // mm^3
    bool closed;
    std::size_t triangles;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const FileCase &row, std::ostream *os)
{
    *os << row.name;
}

class ModelFileTest : public testing::TestWithParam<FileCase>
{
};

// The volume is compared as the two-decimal text that the user sees.
TEST_P(ModelFileTest, ReadsTheVolumeOfTheFile)
{
    const FileCase &c = GetParam();
    Scratch folder;
    const TMeshMeasure m = measureModelFile(folder.write(c.fileName, c.bytes), c.unit);
    EXPECT_EQ(realToStr(m.Volume), realToStr(c.volume));
    EXPECT_EQ(m.Closed, c.closed);
    EXPECT_EQ(m.Triangles, c.triangles);
    // The same bytes from memory read the same.
    const std::string ext = c.fileName.substr(c.fileName.rfind('.') + 1);
    const TMeshMeasure fromMemory =
        measureMesh(readModelBytes(c.bytes.data(), c.bytes.size(), ext, c.unit));
    EXPECT_EQ(fromMemory.Volume, m.Volume);
    EXPECT_EQ(fromMemory.Closed, m.Closed);
}

const auto mm = TModelUnit::Millimetre;
const auto inch = TModelUnit::Inch;

INSTANTIATE_TEST_SUITE_P(
    Files, ModelFileTest,
    testing::Values(
        FileCase{"ascii_stl", "box.stl", asciiStl(Box), mm, 6000, true, 12},
        FileCase{"binary_stl_with_solid_header", "box.stl", binaryStl(Box), mm, 6000, true, 12},
        FileCase{"binary_stl_plain_header", "box.stl", binaryStl(Box, "made by a slicer"), mm, 6000,
                 true, 12},
        FileCase{"obj", "box.obj", obj(Box), mm, 6000, true, 12},
        FileCase{"ply", "box.ply", ply(Box), mm, 6000, true, 12},
        FileCase{"three_mf", "box.3mf", threeMf(Box), mm, 6000, true, 12},
        FileCase{"upper_case_extension", "BOX.STL", binaryStl(Box), mm, 6000, true, 12},
        FileCase{"inverted_ascii_stl", "box.stl", asciiStl(InvertedBox), mm, 6000, true, 12},
        FileCase{"inverted_binary_stl", "box.stl", binaryStl(InvertedBox), mm, 6000, true, 12},
        FileCase{"inverted_obj", "box.obj", obj(InvertedBox), mm, 6000, true, 12},
        FileCase{"inverted_3mf", "box.3mf", threeMf(InvertedBox), mm, 6000, true, 12},
        FileCase{"far_binary_stl", "far.stl", binaryStl(FarBox), mm, 6000, true, 12},
        FileCase{"far_ascii_stl", "far.stl", asciiStl(FarBox), mm, 6000, true, 12},
        FileCase{"far_obj", "far.obj", obj(FarBox), mm, 6000, true, 12},
        FileCase{"open_stl", "open.stl", binaryStl(OpenBox), mm, OpenBoxVolume, false, 10},
        FileCase{"open_obj", "open.obj", obj(OpenBox), mm, OpenBoxVolume, false, 10},
        FileCase{"two_boxes_stl", "two.stl", asciiStl(TwoBoxes), mm, 6006, true, 24},
        FileCase{"two_boxes_obj", "two.obj", obj(TwoBoxes), mm, 6006, true, 24},
        FileCase{"two_boxes_3mf", "two.3mf", threeMf(TwoBoxes), mm, 6006, true, 24},
        FileCase{"inch_stl", "box.stl", binaryStl(Box), inch, 6000 * Inch *Inch *Inch, true, 12},
        FileCase{"inch_obj", "box.obj", obj(Box), inch, 6000 * Inch *Inch *Inch, true, 12},
        FileCase{"inch_ply", "box.ply", ply(Box), inch, 6000 * Inch *Inch *Inch, true, 12},
        // A 3MF package names its unit, which the unit chosen for the others never changes.
        FileCase{"three_mf_millimeter_kept_in_inch_mode", "box.3mf", threeMf(Box, "millimeter"),
                 inch, 6000, true, 12},
        FileCase{"three_mf_in_inches", "box.3mf", threeMf(Box, "inch"), mm, 6000 * Inch *Inch *Inch,
                 true, 12},
        FileCase{"three_mf_in_centimeters", "box.3mf", threeMf(Box, "centimeter"), mm, 6000e3, true,
                 12},
        FileCase{"three_mf_in_microns", "box.3mf",
                 threeMf(box({0, 0, 0}, {1e4, 2e4, 3e4}), "micron"), mm, 6000, true, 12},
        FileCase{"three_mf_in_meters", "box.3mf",
                 threeMf(box({0, 0, 0}, {0.5, 0.25, 0.125}), "meter"), mm, 0.5 * 0.25 * 0.125 * 1e9,
                 true, 12}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

struct BadCase
{
    const char *name;
    std::string fileName;
    std::string bytes;
    const char *reason; // nullptr: any reason, so long as the file is refused
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const BadCase &row, std::ostream *os)
{
    *os << row.name;
}

class BadFileTest : public testing::TestWithParam<BadCase>
{
};

TEST_P(BadFileTest, IsRefusedWithItsReason)
{
    const BadCase &c = GetParam();
    Scratch folder;
    const std::string path = folder.write(c.fileName, c.bytes);
    try {
        const TMeshMeasure m = measureModelFile(path, TModelUnit::Millimetre);
        ADD_FAILURE() << "read as " << m.Triangles << " triangles";
    } catch (const MeshError &e) {
        if (c.reason)
            EXPECT_STREQ(e.what(), c.reason);
        else
            EXPECT_STRNE(e.what(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(
        BadCase{"empty_stl", "empty.stl", "", meshmsg::Empty},
        BadCase{"empty_3mf", "empty.3mf", "", meshmsg::Empty},
        BadCase{"empty_obj", "empty.obj", "", meshmsg::Empty},
        BadCase{"random_stl", "random.stl", randomBytes(4000, 1), meshmsg::Unrecognised},
        BadCase{"random_3mf", "random.3mf", randomBytes(4000, 2), meshmsg::Unrecognised},
        BadCase{"random_ply", "random.ply", randomBytes(4000, 3), meshmsg::Unrecognised},
        BadCase{"random_obj", "random.obj", randomBytes(4000, 4), nullptr},
        BadCase{"stl_without_facets", "none.stl", "solid x\nendsolid x\n", meshmsg::NoTriangle},
        BadCase{"obj_of_lines_only", "lines.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n",
                meshmsg::NoTriangle},
        BadCase{"unknown_extension", "box.dae", asciiStl(Box), meshmsg::Unrecognised},
        BadCase{"no_extension", "box", asciiStl(Box), meshmsg::Unrecognised},
        BadCase{"three_mf_unknown_unit", "box.3mf", threeMf(Box, "furlong"), meshmsg::BadUnit},
        BadCase{"binary_stl_cut_short", "cut.stl", binaryStl(Box).substr(0, 84 + 50 * 5), nullptr}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(ModelFile, MissingFileAndFolderAreRefused)
{
    Scratch folder;
    std::filesystem::create_directory(folder / "folder.stl");
    struct
    {
        std::string name;
        const char *reason;
    } cases[] = {{"missing.stl", meshmsg::NotFound}, {"folder.stl", meshmsg::Unreadable}};
    for (const auto &c : cases) {
        try {
            measureModelFile(folder / c.name, TModelUnit::Millimetre);
            ADD_FAILURE() << c.name;
        } catch (const MeshError &e) {
            EXPECT_STREQ(e.what(), c.reason) << c.name;
        }
    }
}

TEST(ModelFile, KnowsTheFourExtensions)
{
    for (const char *name : {"a.stl", "b.STL", "c.3mf", "d.obj", "e.Ply", "/x/y.z/f.stl"})
        EXPECT_TRUE(isModelFileName(name)) << name;
    for (const char *name : {"a.ref", "stl", "a.stl.txt", "a.dae", ""})
        EXPECT_FALSE(isModelFileName(name)) << name;
}

} // namespace
