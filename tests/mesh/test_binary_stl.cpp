// Binary STL files, which the model reader reads itself: the same points as
// Assimp gives for every file taken as binary, the same refusals, and the same
// mesh whether the file is read from disk a slice at a time or from memory.

#include "MeshError.h"
#include "ModelFile.h"
#include "ModelFixtures.h"
#include "Scratch.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using namespace fixtures;

// A binary STL of `count` triangles announced, `written` written, each with the
// given attribute bytes; the header is padded with zeros.
std::string rawStl(const std::string &header, std::uint32_t count,
                   const std::vector<std::array<float, 9>> &written, std::uint16_t attribute = 0)
{
    std::string s = header;
    s.resize(80, '\0');
    appendRaw(s, count);
    for (const auto &t : written) {
        for (int i = 0; i < 3; ++i)
            appendRaw(s, 0.5f);
        for (float c : t)
            appendRaw(s, c);
        appendRaw(s, attribute);
    }
    return s;
}

std::vector<std::array<float, 9>> floatsOf(const std::vector<Triangle> &tris)
{
    std::vector<std::array<float, 9>> out;
    for (const Triangle &t : tris) {
        std::array<float, 9> f{};
        for (int i = 0; i < 9; ++i)
            f[i] = static_cast<float>(t[i / 3][i % 3]);
        out.push_back(f);
    }
    return out;
}

std::string stlOf(const std::string &header, const std::vector<std::array<float, 9>> &tris,
                  std::uint16_t attribute = 0)
{
    return rawStl(header, static_cast<std::uint32_t>(tris.size()), tris, attribute);
}

// The points as Assimp reads the bytes, scaled; nothing when it refuses them.
std::optional<std::vector<TMeshPoint>> assimpPoints(const std::string &bytes, double scale)
{
    Assimp::Importer importer;
    const aiScene *scene =
        importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_Triangulate, "stl");
    if (scene == nullptr)
        return std::nullopt;
    std::vector<TMeshPoint> out;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        for (unsigned v = 0; v < scene->mMeshes[m]->mNumVertices; ++v) {
            const aiVector3D &p = scene->mMeshes[m]->mVertices[v];
            const double x = p.x, y = p.y, z = p.z;
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                return std::nullopt;
            out.push_back({x * scale, y * scale, z * scale});
        }
    return out;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct StlCase
{
    const char *name;
    std::string bytes;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const StlCase &row, std::ostream *os)
{
    *os << row.name;
}

class BinaryStlTest : public testing::TestWithParam<std::tuple<StlCase, TModelUnit>>
{
};

TEST_P(BinaryStlTest, ReadsTheSamePointsAsAssimp)
{
    const auto &[c, unit] = GetParam();
    const double scale = unit == TModelUnit::Inch ? 25.4 : 1.0;
    const std::optional<std::vector<TMeshPoint>> expected = assimpPoints(c.bytes, scale);
    std::optional<TMesh> mesh;
    std::string reason;
    try {
        mesh = readModelBytes(c.bytes.data(), c.bytes.size(), "stl", unit);
    } catch (const MeshError &e) {
        reason = e.what();
    }
    if (!expected) {
        EXPECT_FALSE(mesh) << "Assimp refuses what was read as " << mesh->Points.size()
                           << " points";
        EXPECT_EQ(reason, meshmsg::Unrecognised);
        return;
    }
    // Taken by Assimp for an ASCII file of no facet. The program's own ASCII
    // reader refuses it too: for its lack of facets, or for the binary bytes in
    // what should be text.
    if (expected->empty()) {
        EXPECT_TRUE(reason == meshmsg::NoTriangle || reason == meshmsg::Unrecognised) << reason;
        return;
    }
    ASSERT_TRUE(mesh) << reason;
    ASSERT_EQ(mesh->Points.size(), expected->size());
    ASSERT_EQ(mesh->Corners.size(), expected->size());
    for (std::size_t i = 0; i < expected->size(); ++i) {
        const TMeshPoint &p = mesh->Points[i], &q = (*expected)[i];
        EXPECT_TRUE(sameBits(p.X, q.X) && sameBits(p.Y, q.Y) && sameBits(p.Z, q.Z))
            << "point " << i;
        EXPECT_EQ(mesh->Corners[i], i);
    }
}

const std::vector<std::array<float, 9>> BoxFloats = floatsOf(box({0, 0, 0}, {10, 20, 30}));
const float Nan = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// The corners of a triangle's vertices carry every kind of float that a file may hold.
const std::vector<std::array<float, 9>> OddFloats = {
    {-0.0f, 0.0f, 1e-45f, 3.4e38f, -3.4e38f, 1.17549435e-38f, 0.1f, -7.25f, 123456.789f}};

std::string withExtraByte(std::string s)
{
    return s + '\n';
}

// A count whose triangles, 50 bytes each, wrap past 32 bits to the file's size.
std::string wrappingCount(const std::string &header)
{
    const std::uint64_t wanted = 50; // the one triangle written
    for (std::uint64_t k = 1; k < 50; ++k)
        if ((wanted + (k << 32)) % 50 == 0)
            return rawStl(header, static_cast<std::uint32_t>((wanted + (k << 32)) / 50),
                          {BoxFloats[0]});
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Files, BinaryStlTest,
    testing::Combine(
        testing::Values(
            StlCase{"solid_header", stlOf("solid part", BoxFloats)},
            StlCase{"solid_header_with_high_bytes", stlOf("solid \xff\xfe\x80", BoxFloats)},
            StlCase{"plain_header", stlOf("made by a slicer", BoxFloats)},
            StlCase{"header_of_zeros", stlOf("", BoxFloats)},
            StlCase{"coloured_header_and_facets",
                    stlOf("COLOR=\x10\x20\x30\x40 MATERIAL=", BoxFloats, 0x8000 | 0x1234)},
            StlCase{"odd_floats", stlOf("solid", OddFloats)},
            StlCase{"one_triangle", stlOf("", {BoxFloats[0]})},
            StlCase{"not_a_number", stlOf("", {BoxFloats[0], {0, 0, 0, 1, Nan, 0, 0, 1, 0}})},
            StlCase{"infinite", stlOf("solid", {{0, 0, 0, 1, 0, 0, 0, 1, -Inf}})},
            StlCase{"no_triangle", stlOf("", {})},
            StlCase{"no_triangle_solid_header", stlOf("solid", {})},
            // One byte too many: not binary; Assimp reads it as ASCII or refuses it.
            StlCase{"extra_byte_plain_header", withExtraByte(stlOf("", BoxFloats))},
            StlCase{"extra_byte_solid_header", withExtraByte(stlOf("solid", BoxFloats))},
            StlCase{"fewer_triangles_than_announced",
                    rawStl("", 12, {BoxFloats.begin(), BoxFloats.begin() + 11})},
            StlCase{"count_wrapping_past_32_bits", wrappingCount("")},
            StlCase{"count_wrapping_past_32_bits_solid_header", wrappingCount("solid")}),
        testing::Values(TModelUnit::Millimetre, TModelUnit::Inch)),
    [](const testing::TestParamInfo<std::tuple<StlCase, TModelUnit>> &info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == TModelUnit::Inch ? "_inch" : "_mm");
    });

// More triangles than one slice of the file holds, and a count that is not a
// whole number of slices: every point in its place.
TEST(BinaryStl, FileReadInSlicesGivesTheBytesMesh)
{
    for (std::size_t count : {16383u, 16384u, 16385u, 40000u}) {
        std::vector<std::array<float, 9>> tris(count);
        for (std::size_t t = 0; t < count; ++t)
            for (int i = 0; i < 9; ++i)
                tris[t][i] = static_cast<float>(t) + 0.125f * static_cast<float>(i);
        const std::string bytes = stlOf("solid many", tris);
        Scratch folder;
        const TMesh fromFile =
            readModelFile(folder.write("many.stl", bytes), TModelUnit::Millimetre);
        const TMesh fromMemory =
            readModelBytes(bytes.data(), bytes.size(), "stl", TModelUnit::Millimetre);
        ASSERT_EQ(fromFile.Points.size(), 3 * count) << count;
        ASSERT_EQ(fromMemory.Points.size(), 3 * count) << count;
        for (std::size_t i = 0; i < 3 * count; ++i) {
            const std::size_t t = i / 3, c = i % 3;
            const double x = static_cast<float>(t) + 0.125f * static_cast<float>(3 * c);
            ASSERT_EQ(fromFile.Points[i].X, x) << count << " point " << i;
            ASSERT_EQ(fromMemory.Points[i].X, x) << count << " point " << i;
            ASSERT_EQ(fromFile.Points[i].Z, fromMemory.Points[i].Z) << count << " point " << i;
            ASSERT_EQ(fromFile.Corners[i], i);
        }
    }
}

// A file cut short in the middle of the triangles it announces is no binary STL.
TEST(BinaryStl, FileCutInsideASliceIsRefused)
{
    std::vector<std::array<float, 9>> tris(20000, BoxFloats[0]);
    std::string bytes = stlOf("", tris);
    bytes.resize(bytes.size() - 25);
    Scratch folder;
    EXPECT_THROW(readModelFile(folder.write("cut.stl", bytes), TModelUnit::Millimetre), MeshError);
}

} // namespace
