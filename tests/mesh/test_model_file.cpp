// Model files written by the test, read through Assimp and measured.

#include "MeshError.h"
#include "ModelFile.h"
#include "ModelFixtures.h"
#include "NumberText.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <optional>
#include <random>

namespace {

using namespace fixtures;

// Ten by twenty by thirty millimetres makes 6000 mm^3 and twelve triangles, two to a face: the
// figures that most rows below expect. TwoBoxes is built from this one at start-up, so it has to
// stay below it in the file.
const std::vector<Triangle> Box = box({0, 0, 0}, {10, 20, 30});
// The same box with its faces turned the other way. Its rows expect +6000 too, so the sign that
// the winding gives must not reach the reported volume.
const std::vector<Triangle> InvertedBox = box({0, 0, 0}, {10, 20, 30}, true);
// Whole numbers up to 1000030 lie below 2^24, so the 32-bit floats of a binary STL hold them
// exactly and the far rows can still expect 6000.
const std::vector<Triangle> FarBox = box({1e6, 1e6, 1e6}, {10, 20, 30});
// The last argument leaves out the top face, two triangles of the twelve, which is why its rows
// expect ten triangles and a mesh that is not closed.
const std::vector<Triangle> OpenBox = box({0, 0, 0}, {10, 20, 30}, false, true);
// The second box spans 50 to 53 at most and touches nothing of the first: 6000 + 6 = 6006 mm^3, 24
// triangles, and still closed.
const std::vector<Triangle> TwoBoxes = joined(Box, box({50, 50, 50}, {1, 2, 3}));
// Millimetres in an inch. Volumes take it cubed: 6000 * 25.4^3 = 98322384 mm^3 for the box read in
// inches.
const double Inch = 25.4;

// The same box as an ASCII STL in other spellings that files use.
std::string upperCase(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for a negative char other
    // than EOF.
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Puts a carriage return before each line feed, so "a\nb" becomes "a\r\nb". It expects text with
// bare line feeds: one that already had CRLF would get a second carriage return.
std::string withCrLf(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Each face of the box as one facet of four corners.
std::string quadFacetStl()
{
    // Relies on the order in which box gives its triangles: two in a row make one face, and the
    // second one's last corner is the face's fourth. Twelve triangles become six facets, which the
    // reader has to split again to reach the twelve that the row expects.
    const std::vector<Triangle> tris = box({0, 0, 0}, {10, 20, 30});
    std::string s = "solid quads\n";
    for (std::size_t t = 0; t < tris.size(); t += 2) {
        s += "facet normal 0 0 0\nouter loop\n";
        // Three corners of the first triangle, then the one corner that only the second has, which
        // keeps the four in order around the face.
        for (const Point &p : {tris[t][0], tris[t][1], tris[t][2], tris[t + 1][2]})
            s += "vertex " + coords(p) + "\n";
        s += "endloop\nendfacet\n";
    }
    return s + "endsolid quads\n";
}

std::string withoutEndSolid(std::string text)
{
    // rfind takes the last "endsolid", so everything before it stays. Without one it returns npos,
    // and substr then gives the whole text back.
    return text.substr(0, text.rfind("endsolid"));
}

// A PLY file whose faces come as one triangle strip.
std::string triangleStripPly()
{
    // The last line is a list of six indices after its count. Read as a strip, 0 1 2 3 0 1 gives 6
    // - 2 = 4 triangles, 012, 123, 230 and 301: the four faces of a tetrahedron. A reader that
    // took the list for something else would measure a wrong shape, so the file must be refused.
    return "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
           "property float z\nelement tristrips 1\nproperty list int int vertex_indices\n"
           "end_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n6 0 1 2 3 0 1\n";
}
// An open box's volume is taken about the centre of its bounding box: the
// missing top face (10 x 20, 15 above the centre) takes its cone away.
const double OpenBoxVolume = 6000 - 10 * 20 * 15 / 3.0;

// A file that the build without Assimp, minizip and expat does not read: a
// 3MF, OBJ or PLY file, not empty (an empty file is refused as such first).
bool needsFullBuild(const std::string &fileName, const std::string &bytes)
{
#ifdef OVAREL_MESH_FULL
    (void)fileName;
    (void)bytes;
    // With the macro defined no row is set aside, and each one goes through its own checks.
    return false;
#else
    // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole name is taken as the
    // extension: "box" stays "box" and matches none of the three.
    std::string ext = fileName.substr(fileName.rfind('.') + 1);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Empty files are left out so that their rows still check for the message about an empty file,
    // whatever the build.
    return !bytes.empty() && (ext == "3mf" || ext == "obj" || ext == "ply");
#endif
}

// That build refuses such a file, from disk and from memory, saying why.
void expectNeedsFullBuild(const Scratch &folder, const std::string &fileName,
                          const std::string &bytes)
{
    // Bytes in memory have no file name, so the extension, without its dot, is handed over to tell
    // the format.
    const std::string ext = fileName.substr(fileName.rfind('.') + 1);
    for (const bool fromMemory : {false, true}) {
        try {
            if (fromMemory)
                readModelBytes(bytes.data(), bytes.size(), ext, TModelUnit::Millimetre);
            else
                measureModelFile(folder.write(fileName, bytes), TModelUnit::Millimetre);
            // Reached only when the read did not throw. An exception of another type is not caught
            // here and fails the test through GoogleTest.
            ADD_FAILURE() << fileName << " was read";
        } catch (const MeshError &e) {
            EXPECT_STREQ(e.what(), meshmsg::NeedsFullBuild);
        }
    }
}

// One model file to write, the unit to read it in, and what the measure must then give.
struct FileCase
{
    const char *name;
    // Its extension tells the reader the format, so its spelling is part of the case, as in
    // BOX.STL.
    std::string fileName;
    std::string bytes;
    // Applies to formats that name no unit; a 3MF row expects the same volume whatever stands
    // here.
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
    // In the smaller build such a row checks the refusal instead of the volume, then stops, since
    // there is nothing to measure.
    if (needsFullBuild(c.fileName, c.bytes)) {
        expectNeedsFullBuild(folder, c.fileName, c.bytes);
        return;
    }
    const TMeshMeasure m = measureModelFile(folder.write(c.fileName, c.bytes), c.unit);
    // Two decimals absorb the rounding of floats and unit factors, yet still show an error of a
    // hundredth of a mm^3.
    EXPECT_EQ(realToStr(m.Volume), realToStr(c.volume));
    EXPECT_EQ(m.Closed, c.closed);
    EXPECT_EQ(m.Triangles, c.triangles);
    // The same bytes from memory read the same.
    const std::string ext = c.fileName.substr(c.fileName.rfind('.') + 1);
    // Only the extension is passed, not the file name, so this also checks that the format is
    // found without a path.
    const TMeshMeasure fromMemory =
        measureMesh(readModelBytes(c.bytes.data(), c.bytes.size(), ext, c.unit));
    // Compared exactly, with no tolerance: both ways must give the same points in the same order,
    // or the sums could differ in their last bits.
    EXPECT_EQ(fromMemory.Volume, m.Volume);
    EXPECT_EQ(fromMemory.Closed, m.Closed);
}

const auto mm = TModelUnit::Millimetre;
const auto inch = TModelUnit::Inch;

// Expected volumes follow the unit cubed: centimetres give 6000 * 10^3 = 6000e3, and 10000 microns
// are 10 mm, so that box is 6000 again. The metre boxes have sides of 0.5, 0.25 and 0.125, exact
// in binary, for 0.015625 m^3 or 15625000 mm^3. Row names become test names, so they must be
// unique and hold only letters, digits and underscores.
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
        FileCase{"ascii_stl_upper_case", "box.stl", upperCase(asciiStl(Box)), mm, 6000, true, 12},
        FileCase{"ascii_stl_crlf", "box.stl", withCrLf(asciiStl(Box)), mm, 6000, true, 12},
        FileCase{"ascii_stl_facets_of_four_corners", "box.stl", quadFacetStl(), mm, 6000, true, 12},
        FileCase{"ascii_stl_two_solids", "two.stl",
                 asciiStl(Box) + asciiStl(box({50, 50, 50}, {1, 2, 3})), mm, 6006, true, 24},
        FileCase{"ascii_stl_without_endsolid", "box.stl", withoutEndSolid(asciiStl(Box)), mm, 6000,
                 true, 12},
        FileCase{"centimetre_stl", "box.stl", binaryStl(Box), TModelUnit::Centimetre, 6000e3, true,
                 12},
        FileCase{"centimetre_obj", "box.obj", obj(Box), TModelUnit::Centimetre, 6000e3, true, 12},
        FileCase{"metre_ply", "box.ply", ply(box({0, 0, 0}, {0.5, 0.25, 0.125})), TModelUnit::Metre,
                 0.5 * 0.25 * 0.125 * 1e9, true, 12},
        FileCase{"three_mf_in_meters", "box.3mf",
                 threeMf(box({0, 0, 0}, {0.5, 0.25, 0.125}), "meter"), mm, 0.5 * 0.25 * 0.125 * 1e9,
                 true, 12}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The standard fixes the sequence of mt19937 for a seed, so a row gets the same bytes on each run
// and platform, and a failure can be repeated.
std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &b : bytes)
        b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A file that must be refused. Name and contents are separate fields so that a row can make them
// disagree, such as a 3MF package named .obj.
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
    // In the smaller build the row's own reason does not apply: a 3MF, OBJ or PLY file is refused
    // there before its contents matter.
    if (needsFullBuild(c.fileName, c.bytes)) {
        expectNeedsFullBuild(folder, c.fileName, c.bytes);
        return;
    }
    const std::string path = folder.write(c.fileName, c.bytes);
    try {
        const TMeshMeasure m = measureModelFile(path, TModelUnit::Millimetre);
        ADD_FAILURE() << "read as " << m.Triangles << " triangles";
    } catch (const MeshError &e) {
        // The messages are compared as text, not as pointers. Where no reason is given, the
        // message must at least not be empty, as the user would otherwise learn nothing.
        if (c.reason)
            EXPECT_STREQ(e.what(), c.reason);
        else
            EXPECT_STRNE(e.what(), "");
    }
}

// The cut binary STL keeps its 84 bytes of header and count and five facets of 50 bytes, while the
// count still announces twelve. 1e999 is past the largest double, about 1.8e308. The name with
// binary bytes is built with an explicit length of 10, because a plain C string would end at its
// zero byte.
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
        BadCase{"binary_stl_cut_short", "cut.stl", binaryStl(Box).substr(0, 84 + 50 * 5), nullptr},
        BadCase{"ascii_stl_facet_of_two_corners", "two.stl",
                "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n"
                "endfacet\nendsolid x\n",
                meshmsg::Unrecognised},
        BadCase{"ascii_stl_word_for_a_number", "word.stl",
                "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 zero\nvertex 1 0 0\n"
                "vertex 0 1 0\nendloop\nendfacet\nendsolid x\n",
                meshmsg::Unrecognised},
        BadCase{"ascii_stl_infinite_coordinate", "inf.stl",
                "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 1e999\nvertex 1 0 0\n"
                "vertex 0 1 0\nendloop\nendfacet\nendsolid x\n",
                meshmsg::Unrecognised},
        BadCase{"ascii_stl_binary_bytes_in_the_name", "bin.stl",
                std::string("solid \0\x01\x02\n", 10) + asciiStl(Box).substr(10),
                meshmsg::Unrecognised},
        // Measured as one triangle before: refused rather than measured wrong.
        BadCase{"ply_triangle_strips", "strips.ply", triangleStripPly(), meshmsg::TriangleStrips},
        // Two faces of a box of no height, each the other's back.
        BadCase{"flat_stl", "flat.stl", binaryStl(box({0, 0, 0}, {10, 20, 0})), meshmsg::NoVolume},
        // Only Assimp's OBJ importer reads a file named .obj: never its 3MF one.
        BadCase{"three_mf_package_named_obj", "box.obj", threeMf(Box), nullptr},
        BadCase{"binary_stl_named_ply", "box.ply", binaryStl(Box), nullptr},
        BadCase{"point_like_obj", "point.obj", "v 0 0 0\nv 0 0 0\nv 0 0 0\nf 1 2 3\n",
                meshmsg::NoVolume}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(ModelFile, MissingFileAndFolderAreRefused)
{
    Scratch folder;
    // The folder carries a model file's extension, so it cannot be refused for its name: the
    // refusal has to come from its not being a readable file.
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

// More facets than one slice of the file holds: every word cut by a slice's end
// is read whole.
TEST(AsciiStl, FileReadInSlicesGivesTheBytesMesh)
{
    std::vector<Triangle> boxes;
    // Boxes 20 apart and 1 wide never touch. The long fraction gives words of many digits, so that
    // the end of a slice is likely to fall inside one.
    for (int i = 0; i < 300; ++i)
        boxes = joined(boxes, box({i * 20.0 + 0.123456789, 0.5, -7.25}, {1, 2, 3}));
    const std::string bytes = asciiStl(boxes);
    // Guards the test itself: above 3 * 65536 = 196608 bytes. Were the text to get shorter, the
    // test could pass without a word ever being cut.
    ASSERT_GT(bytes.size(), std::size_t{3} << 16);
    Scratch folder;
    const TMesh fromFile = readModelFile(folder.write("many.stl", bytes), TModelUnit::Millimetre);
    const TMesh fromMemory =
        readModelBytes(bytes.data(), bytes.size(), "stl", TModelUnit::Millimetre);
    // An STL read keeps three points per triangle, unmerged: 300 boxes of 12 triangles make 10800.
    // These checks must stop the test on failure, since the loop indexes both meshes by the same
    // i.
    ASSERT_EQ(fromFile.Points.size(), boxes.size() * 3);
    ASSERT_EQ(fromMemory.Points.size(), boxes.size() * 3);
    for (std::size_t i = 0; i < fromFile.Points.size(); ++i) {
        // Point i is corner i % 3 of triangle i / 3: point 7 is corner 1 of triangle 2.
        const Point &p = boxes[i / 3][i % 3];
        // Exact equality of doubles: the digits written must read back to the same value, with no
        // step through float. Stopping at the first mismatch avoids thousands of failures from one
        // lost word.
        ASSERT_EQ(fromFile.Points[i].X, p[0]) << i;
        ASSERT_EQ(fromFile.Points[i].Y, p[1]) << i;
        ASSERT_EQ(fromFile.Points[i].Z, p[2]) << i;
        ASSERT_EQ(fromMemory.Points[i].X, p[0]) << i;
    }
}

// A largest side in millimetres, the unit it was read in, and the unit that should be suggested
// instead.
struct UnitCase
{
    const char *name;
    double sideMm; // as read in `chosen`
    TModelUnit chosen;
    bool plausible;
    // Empty when no unit fits. It is not compared in rows marked plausible.
    std::optional<TModelUnit> better;
};

void PrintTo(const UnitCase &row, std::ostream *os)
{
    *os << row.name;
}

class PlausibleUnitTest : public testing::TestWithParam<UnitCase>
{
};

TEST_P(PlausibleUnitTest, NamesTheUnitThatFits)
{
    const UnitCase &c = GetParam();
    EXPECT_EQ(isPlausibleSide(c.sideMm), c.plausible);
    // A suggestion is asked for only when the size is out of range, so the rows say nothing of
    // what plausibleUnit gives for a plausible side.
    if (!c.plausible) {
        EXPECT_EQ(plausibleUnit(c.sideMm, c.chosen), c.better);
    }
}

// The rows pin the plausible range closely: 1 and 5000 mm are inside, 0.9 and 5080 mm outside. To
// try another unit, the side goes back to the file's own number first: 120000 mm read in metres is
// 120 in the file, which fits as 120 mm. The mountain is 1e9 in the file, too large even in
// millimetres, and the speck is only 1e-6 mm in metres.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PlausibleUnitTest,
    testing::Values(
        UnitCase{"part_in_mm", 120, TModelUnit::Millimetre, true, std::nullopt},
        UnitCase{"one_millimetre", 1, TModelUnit::Millimetre, true, std::nullopt},
        UnitCase{"five_metres", 5000, TModelUnit::Millimetre, true, std::nullopt},
        // A scanned bunny 0.15 m tall, read in mm.
        UnitCase{"metres_read_in_mm", 0.15, TModelUnit::Millimetre, false, TModelUnit::Metre},
        // 0.9 in: 22.86 mm, nearer 100 mm than 0.9 m is.
        UnitCase{"inches_read_in_mm", 0.9, TModelUnit::Millimetre, false, TModelUnit::Inch},
        UnitCase{"mm_read_in_metres", 120000, TModelUnit::Metre, false, TModelUnit::Millimetre},
        UnitCase{"mm_read_in_inches", 200 * 25.4, TModelUnit::Inch, false, TModelUnit::Millimetre},
        UnitCase{"mm_read_in_cm", 30000, TModelUnit::Centimetre, false, TModelUnit::Millimetre},
        UnitCase{"no_unit_fits_a_speck", 1e-9, TModelUnit::Millimetre, false, std::nullopt},
        UnitCase{"no_unit_fits_a_mountain", 1e12, TModelUnit::Metre, false, std::nullopt}),
    [](const testing::TestParamInfo<UnitCase> &info) { return std::string(info.param.name); });

TEST(ModelUnit, NamesAreTheCommandsAndTheWindows)
{
    // Each name must lead back to its own unit, so no two units can share one. A unit added to the
    // enum has to be added to this list as well.
    for (TModelUnit unit :
         {TModelUnit::Millimetre, TModelUnit::Inch, TModelUnit::Centimetre, TModelUnit::Metre})
        EXPECT_EQ(unitNamed(unitName(unit)), unit);
    EXPECT_EQ(std::string(unitName(TModelUnit::Inch)), "pouce");
    EXPECT_EQ(unitNamed("km"), std::nullopt);
    // Unit names are matched in their exact case, unlike file extensions.
    EXPECT_EQ(unitNamed("MM"), std::nullopt);
}

TEST(ModelFile, KnowsTheFourExtensions)
{
    // Case does not matter, and a dot in a folder's name must not be taken for the start of the
    // extension.
    for (const char *name : {"a.stl", "b.STL", "c.3mf", "d.obj", "e.Ply", "/x/y.z/f.stl"})
        EXPECT_TRUE(isModelFileName(name)) << name;
    // Only the last extension counts, so "a.stl.txt" is refused, and "stl" has no dot and
    // therefore no extension. The empty name must give false too.
    for (const char *name : {"a.ref", "stl", "a.stl.txt", "a.dae", ""})
        EXPECT_FALSE(isModelFileName(name)) << name;
}

} // namespace
