// 3MF packages, read by the program's own reader: each construct of the core
// and of the production extension in a package written by the test, and the
// packages it refuses, each with its reason.

#include "MeshError.h"
#include "ModelFile.h"
#include "ModelFixtures.h"
#include "NumberText.h"
#include "Scratch.h"
#include "ThreeMfFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace fixtures;

// model() makes this the default namespace, so unprefixed elements belong to it. The row
// root_not_a_3mf_model leaves it out and expects a refusal.
const std::string Core = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
// Bound to the prefix p in the root element that model() writes. The attributes p:UUID and p:path
// further down mean nothing without that binding.
const std::string Production = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

// The mesh element of an object holding `tris`.
std::string meshXml(const std::vector<Triangle> &tris)
{
    // The points are written in list order and the faces as they come, because a 3MF triangle
    // names its corners by zero-based position in the vertex list. Reordering or skipping a point
    // here would shift every later index.
    const Indexed m = indexed(tris);
    std::string xml = "<mesh><vertices>";
    for (const Point &p : m.points)
        xml += "<vertex x=\"" + number(p[0]) + "\" y=\"" + number(p[1]) + "\" z=\"" + number(p[2]) +
               "\"/>";
    xml += "</vertices><triangles>";
    for (const auto &f : m.faces)
        xml += "<triangle v1=\"" + std::to_string(f[0]) + "\" v2=\"" + std::to_string(f[1]) +
               "\" v3=\"" + std::to_string(f[2]) + "\"/>";
    return xml + "</triangles></mesh>";
}

// The attributes are pasted in as they stand, right after type="model", so a non-empty string has
// to begin with a space. The content is either a mesh from meshXml() or a list from components().
std::string object(int id, const std::string &content, const std::string &attributes = "")
{
    return "<object id=\"" + std::to_string(id) + "\" type=\"model\"" + attributes + ">" + content +
           "</object>";
}

// A model part: the root element with the core and production namespaces.
std::string model(const std::string &resources, const std::string &build,
                  const std::string &rootAttributes = "", const std::string &buildAttributes = "")
{
    // The XML declaration and its newline are exactly 39 characters. The row
    // document_type_with_entities cuts them off with substr(39) to put a declaration and a DOCTYPE
    // of its own in front, so a change to this text needs the same change there.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model xmlns=\"" + Core + "\" xmlns:p=\"" +
           Production + "\"" + rootAttributes + "><resources>" + resources + "</resources><build" +
           buildAttributes + ">" + build + "</build></model>\n";
}

// Changes the first occurrence only. The text looked for has to be present: find() would otherwise
// give npos, and replace() throws std::out_of_range for it.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    return text.replace(text.find(from), from.size(), to);
}

// Places an object in the build. A second item with the same id is a second copy, which adds its
// own volume and triangles to the totals.
std::string item(int id, const std::string &attributes = "")
{
    return "<item objectid=\"" + std::to_string(id) + "\"" + attributes + "/>";
}

// Without a p:path among the attributes the id is looked up in the model part that holds the
// component; with one, in the part named.
std::string component(int id, const std::string &attributes = "")
{
    return "<component objectid=\"" + std::to_string(id) + "\"" + attributes + "/>";
}

std::string components(const std::string &content)
{
    return "<components>" + content + "</components>";
}

// A package of the root model and other model parts, stored or deflated.
std::string package(const std::string &root,
                    const std::vector<std::pair<std::string, std::string>> &parts = {},
                    bool deflate = false)
{
    // The root model sits at a fixed name, which the row component_cycle_across_parts points back
    // to as /3D/3dmodel.model. The deflate flag reaches the model parts only; the first two
    // entries keep the default.
    std::vector<ZipEntry> entries{{"[Content_Types].xml", ThreeMfTypes},
                                  {"_rels/.rels", threeMfRels()},
                                  {"3D/3dmodel.model", root, deflate}};
    // These names go into the archive without a leading slash, while a p:path that refers to them
    // has one.
    for (const auto &[name, xml] : parts)
        entries.push_back({name, xml, deflate});
    return zip(entries);
}

// 10 x 20 x 30 mm, so 6000 mm^3 in 12 triangles: the expected figures of the good rows are built
// up from these two.
const std::string BoxMesh = meshXml(box({0, 0, 0}, {10, 20, 30}));
// Twelve numbers: three rows of the matrix, then the shift. The box is 10 mm long in x, so a copy
// moved by 100 stands clear of the plain one and the two volumes simply add up.
const std::string Moved = " transform=\"1 0 0 0 1 0 0 0 1 100 0 0\"";
// Twice the size on each axis is eight times the volume: 6000 becomes 48000 mm^3, still in 12
// triangles.
const std::string Doubled = " transform=\"2 0 0 0 2 0 0 0 2 0 0 0\"";
// x -> -x: a mirror, whose determinant is negative.
const std::string Mirrored = " transform=\"-1 0 0 0 1 0 0 0 1 -50 0 0\"";
// One value serves the object, the item and the build alike, so the row production_uuids would
// fail with a reader that insisted on different ones.
const std::string Uuid = " p:UUID=\"0c8f2b4e-1d2a-4c3b-9f5e-6a7b8c9d0e1f\"";
// The archive entry's name. It has to stay the same as the path in PartPath, less the leading
// slash, or the component would point at an absent part.
const std::string PartName = "3D/Objects/part.model";
const std::string PartPath = " p:path=\"/3D/Objects/part.model\"";

// A package that must be read, with what its build must measure once units and transforms are
// applied.
struct GoodCase
{
    const char *name;
    std::string bytes;
    double volume; // mm^3
    bool closed;
    // Counted per placed copy: a box placed twice gives 24, although its mesh is stored once.
    std::size_t triangles;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodCase. Without it a row would be printed as a dump of its bytes.
void PrintTo(const GoodCase &row, std::ostream *os)
{
    *os << row.name;
}

class ThreeMfTest : public testing::TestWithParam<GoodCase>
{
};

// Reads each package through a file and again from memory, and expects the same result from both.
TEST_P(ThreeMfTest, ReadsTheBuild)
{
    const GoodCase &c = GetParam();
    Scratch folder;
    // The unit passed is inches, yet the expected volumes are those of the package's own unit,
    // millimetres when it names none. If the argument were applied, 6000 would come out 25.4^3
    // times bigger, about 98.3 million.
    const TMeshMeasure m = measureModelFile(folder.write("model.3mf", c.bytes), TModelUnit::Inch);
    // Compared as text, so two volumes pass when realToStr() writes them alike.
    EXPECT_EQ(realToStr(m.Volume), realToStr(c.volume));
    EXPECT_EQ(m.Closed, c.closed);
    EXPECT_EQ(m.Triangles, c.triangles);
    // From memory alike.
    const TMeshMeasure fromMemory =
        measureMesh(readModelBytes(c.bytes.data(), c.bytes.size(), "3mf", TModelUnit::Inch));
    // Exact this time, with no tolerance: both routes have to arrive at the very same double.
    EXPECT_EQ(fromMemory.Volume, m.Volume);
    EXPECT_EQ(fromMemory.Triangles, m.Triangles);
}

// A shift or a mirror leaves a copy's volume as it is, and Doubled makes it eightfold wherever it
// stands, on an item or a component. Centimetres multiply by 10^3, hence 6000e3. In
// part_with_its_own_components, the component 1 inside the part has no path and so means the
// part's own object 1. The last argument names the tests, so row names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Packages, ThreeMfTest,
    testing::Values(
        GoodCase{"core_mesh", package(model(object(1, BoxMesh), item(1))), 6000, true, 12},
        GoodCase{"deflated", package(model(object(1, BoxMesh), item(1)), {}, true), 6000, true, 12},
        GoodCase{"item_scaled", package(model(object(1, BoxMesh), item(1, Doubled))), 48000, true,
                 12},
        GoodCase{"two_items_placed_apart",
                 package(model(object(1, BoxMesh), item(1) + item(1, Moved))), 12000, true, 24},
        // Turned back: the mirrored copy adds its volume rather than taking it away.
        GoodCase{"mirrored_item_beside_a_plain_one",
                 package(model(object(1, BoxMesh), item(1) + item(1, Mirrored))), 12000, true, 24},
        GoodCase{"component_scaled_in_a_moved_item",
                 package(model(object(1, BoxMesh) + object(2, components(component(1, Doubled))),
                               item(2, Moved))),
                 48000, true, 12},
        GoodCase{"mirrored_component",
                 package(model(object(1, BoxMesh) +
                                   object(2, components(component(1) + component(1, Mirrored))),
                               item(2))),
                 12000, true, 24},
        GoodCase{"object_outside_the_build_is_not_counted",
                 package(model(object(1, BoxMesh) + object(2, meshXml(box({0, 0, 0}, {1, 1, 1}))),
                               item(1))),
                 6000, true, 12},
        GoodCase{"production_uuids",
                 package(model(object(1, BoxMesh, Uuid), item(1, Uuid), " requiredextensions=\"p\"",
                               Uuid)),
                 6000, true, 12},
        GoodCase{"part_in_another_model_file",
                 package(model(object(2, components(component(1, PartPath + Uuid))), item(2),
                               " requiredextensions=\"p\""),
                         {{PartName, model(object(1, BoxMesh), "")}}),
                 6000, true, 12},
        GoodCase{"part_referenced_twice",
                 package(model(object(2, components(component(1, PartPath) +
                                                    component(1, PartPath + Moved))),
                               item(2)),
                         {{PartName, model(object(1, BoxMesh), "")}}),
                 12000, true, 24},
        GoodCase{"part_with_its_own_components",
                 package(model(object(2, components(component(5, PartPath))), item(2)),
                         {{PartName,
                           model(object(1, BoxMesh) + object(5, components(component(1, Doubled))),
                                 "")}}),
                 48000, true, 12},
        GoodCase{"centimetres_in_every_part",
                 package(model(object(2, components(component(1, PartPath))), item(2),
                               " unit=\"centimeter\""),
                         {{PartName, model(object(1, BoxMesh), "", " unit=\"centimeter\"")}}),
                 6000e3, true, 12},
        GoodCase{"materials_extension_required",
                 package(model(object(1, BoxMesh), item(1),
                               " xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/"
                               "2015/02\" requiredextensions=\"m p\"")),
                 6000, true, 12}),
    [](const testing::TestParamInfo<GoodCase> &info) { return std::string(info.param.name); });

// A package that must be refused. The reason is the whole message, compared in full, so
// missing_part also has to spell out the absent path.
struct BadCase
{
    const char *name;
    std::string bytes;
    std::string reason; // empty: any reason, so long as the package is refused
};

void PrintTo(const BadCase &row, std::ostream *os)
{
    *os << row.name;
}

class RefusedThreeMfTest : public testing::TestWithParam<BadCase>
{
};

// Only a MeshError counts as a refusal. An exception of another type passes the catch by and fails
// the test.
TEST_P(RefusedThreeMfTest, IsRefusedWithItsReason)
{
    const BadCase &c = GetParam();
    Scratch folder;
    // Both routes run for each row; the file is written only on the first pass.
    for (bool fromFile : {true, false}) {
        try {
            const TMeshMeasure m =
                fromFile
                    ? measureModelFile(folder.write("model.3mf", c.bytes), TModelUnit::Millimetre)
                    : measureMesh(readModelBytes(c.bytes.data(), c.bytes.size(), "3mf",
                                                 TModelUnit::Millimetre));
            // A mesh without volume may come back from the in-memory route, so that row does not
            // fail there. Through the file it has to be refused, and if the in-memory route does
            // throw, the reason must still match.
            if (!(c.reason == meshmsg::NoVolume && !fromFile))
                ADD_FAILURE() << "read as " << m.Triangles << " triangles";
        } catch (const MeshError &e) {
            // The inner braces keep the macro, which expands to an if and else of its own, from
            // pairing with this if.
            if (!c.reason.empty()) {
                EXPECT_EQ(e.what(), c.reason) << (fromFile ? "file" : "bytes");
            }
        }
    }
}

// A chain of `levels` objects, each holding the one below ten times over, on a box.
std::string tenfold(int levels)
{
    // Object 1 is the box, and objects 2 to levels + 1 are the levels above it.
    std::string resources = object(1, BoxMesh);
    // Each level refers only to the one just below, so there is no cycle to refuse: the sheer
    // number of copies is what is left. For 8 levels, 80 component elements stand for 10^8 boxes,
    // or 1.2 billion triangles.
    for (int level = 2; level <= levels + 1; ++level) {
        std::string tens;
        for (int k = 0; k < 10; ++k)
            tens += component(level - 1);
        resources += object(level, components(tens));
    }
    // The item places the topmost object, whose id is one more than the number of levels: object 9
    // for tenfold(8).
    return package(model(resources, item(levels + 1)));
}

// Most rows spoil one thing in a package that would otherwise be read. In component_cycle object 2
// holds 3 and 3 holds 2; across parts, the root's object 2 leads to the part's object 1 and back.
// Corner 99 is out of range however the vertices are shared, since 12 triangles have at most 36
// corners. In parts_in_different_units the root names no unit, which means millimetres, against
// the part's inches. size_declared_too_small declares 100 bytes for a longer model and accepts any
// reason.
INSTANTIATE_TEST_SUITE_P(
    Packages, RefusedThreeMfTest,
    testing::Values(
        BadCase{"beam_lattice",
                package(model(object(1, replaced(BoxMesh, "</mesh>",
                                                 "<b:beamlattice xmlns:b=\"http://schemas."
                                                 "microsoft.com/3dmanufacturing/beamlattice/"
                                                 "2017/02\" minlength=\"0.1\" radius=\"1\"/>"
                                                 "</mesh>")),
                              item(1))),
                meshmsg::BeamLattice},
        BadCase{"beam_lattice_required",
                package(model(object(1, BoxMesh), item(1),
                              " xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/"
                              "beamlattice/2017/02\" requiredextensions=\"b\"")),
                meshmsg::BeamLattice},
        BadCase{"unknown_extension_required",
                package(model(object(1, BoxMesh), item(1),
                              " xmlns:v=\"http://example.org/volumetric\" "
                              "requiredextensions=\"v\"")),
                meshmsg::Extension},
        BadCase{"missing_part",
                package(model(object(2, components(component(1, " p:path=\"/3D/absent.model\""))),
                              item(2))),
                std::string(meshmsg::MissingPart) + " : /3D/absent.model"},
        BadCase{"missing_object", package(model(object(1, BoxMesh), item(7))),
                meshmsg::MissingObject},
        BadCase{"component_of_itself", package(model(object(1, components(component(1))), item(1))),
                meshmsg::ComponentCycle},
        BadCase{
            "component_cycle",
            package(model(object(1, BoxMesh) + object(2, components(component(1) + component(3))) +
                              object(3, components(component(2, Moved))),
                          item(2))),
            meshmsg::ComponentCycle},
        BadCase{
            "component_cycle_across_parts",
            package(model(object(2, components(component(1, PartPath))), item(2)),
                    {{PartName,
                      model(object(1, components(component(2, " p:path=\"/3D/3dmodel.model\""))),
                            "")}}),
            meshmsg::ComponentCycle},
        BadCase{"parts_in_different_units",
                package(model(object(2, components(component(1, PartPath))), item(2)),
                        {{PartName, model(object(1, BoxMesh), "", " unit=\"inch\"")}}),
                meshmsg::MixedUnits},
        BadCase{"zip_bomb", zipBombThreeMf(8 << 20), meshmsg::TooLarge},
        // Inflated 1,000 times from a package of 1.5 kB (below the 1 MiB floor).
        BadCase{"ten_to_the_eighth_copies", tenfold(8), meshmsg::TooLarge},
        BadCase{"size_declared_too_small",
                zip({{"[Content_Types].xml", ThreeMfTypes},
                     {"_rels/.rels", threeMfRels()},
                     {"3D/3dmodel.model", model(object(1, BoxMesh), item(1)), true, 100}}),
                ""},
        BadCase{"document_type_with_entities",
                package("<?xml version=\"1.0\"?><!DOCTYPE model [<!ENTITY a \"aaaaaaaaaa\">]>" +
                        model(object(1, BoxMesh), item(1)).substr(39)),
                meshmsg::Unrecognised},
        BadCase{"corner_beyond_the_vertices",
                package(model(object(1, replaced(BoxMesh, "</triangles>",
                                                 "<triangle v1=\"0\" v2=\"1\" v3=\"99\"/>"
                                                 "</triangles>")),
                              item(1))),
                meshmsg::Unrecognised},
        BadCase{"transform_of_eleven_numbers",
                package(model(object(1, BoxMesh), item(1, " transform=\"1 0 0 0 1 0 0 0 1 0 0\""))),
                meshmsg::Unrecognised},
        BadCase{"coordinate_not_a_number",
                package(model(object(1, "<mesh><vertices><vertex x=\"nan\" y=\"0\" z=\"0\"/>"
                                        "</vertices></mesh>"),
                              item(1))),
                meshmsg::Unrecognised},
        BadCase{"root_not_a_3mf_model",
                package("<?xml version=\"1.0\"?><model><resources/><build/></model>"),
                meshmsg::Unrecognised},
        BadCase{"empty_build", package(model(object(1, BoxMesh), "")), meshmsg::NoTriangle},
        BadCase{
            "every_vertex_at_the_origin",
            package(model(object(1, meshXml({{Point{0, 0, 0}, Point{0, 0, 0}, Point{0, 0, 0}}})),
                          item(1))),
            meshmsg::NoVolume},
        BadCase{"unknown_unit", package(model(object(1, BoxMesh), item(1), " unit=\"furlong\"")),
                meshmsg::BadUnit}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// The limit is 100 times the package's size, held between a floor and a ceiling.
TEST(ThreeMf, InflatedLimitFollowsThePackageSize)
{
    EXPECT_EQ(threemf::inflatedLimit(0), threemf::InflatedFloor);
    // 100 times 5000 is 500,000 bytes, still under the floor of 1 MiB, so the floor applies.
    EXPECT_EQ(threemf::inflatedLimit(5000), threemf::InflatedFloor);
    // Between the two bounds the factor shows: a package of 1 MiB may inflate to 100 MiB.
    EXPECT_EQ(threemf::inflatedLimit(1 << 20), std::uint64_t{100} << 20);
    // The shift needs the 64-bit type, as 1 << 40 would overflow an int.
    EXPECT_EQ(threemf::inflatedLimit(std::uint64_t{1} << 40), threemf::InflatedMost);
    // 100 times the largest 64-bit size does not fit in 64 bits; the answer must be the ceiling
    // all the same.
    EXPECT_EQ(threemf::inflatedLimit(~std::uint64_t{0}), threemf::InflatedMost);
}

} // namespace
