// The ovarel-volume command, run as a child process as scripts run it.

#include "ChildProcess.h"
#include "MeshError.h"
#include "ModelFixtures.h"
#include "NumberText.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include <cstdint>

namespace {

// Runs the command with `args` in the folder, never through a shell; `home`,
// when given, is its $HOME; under a limit of its address space when one is
// given (POSIX only).
ProgramRun run(const Scratch &folder, const std::vector<std::string> &args,
               const std::string &home = {}, std::uint64_t addressSpace = 0)
{
    // An empty `home` adds no HOME entry at all, so a caller cannot ask for a HOME that is set but
    // empty.
    ProgramSetting setting;
    if (!home.empty())
        setting.environment.emplace_back("HOME", home);
    // The default 0 is handed on as it is and stands for no limit.
    setting.addressSpace = addressSpace;
    // The folder is the child's working directory, so tests may pass bare names such as "box.stl"
    // and expect them echoed bare; the rows that use "@name" pass whole paths instead.
    return runProgram(OVAREL_VOLUME_COMMAND, args, folder.path(), setting);
}

// An input file of a row, written into the scratch folder before the command starts.
struct File
{
    // Also what expand() is given after "@". The extension matters: a build without the full
    // readers runs only the rows whose names all end in ".stl".
    std::string name;
    // May hold NUL bytes, as a binary STL does, hence a std::string and not a C string.
    std::string bytes;
};

// One run of the command: the test writes `files`, passes `args`, then compares the exit status
// and the whole of both output streams, so an extra or missing line fails the row.
struct CommandCase
{
    // Becomes part of the GoogleTest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    // May leave out a file that `args` names: "@missing.obj" is how a row asks for a file that is
    // not there.
    std::vector<File> files;
    std::vector<std::string> args; // "@name" stands for the path of file `name`
    // 0 when the files were all measured, 1 when at least one was refused; a refused file does not
    // keep the good ones from being printed.
    int status;
    // In the order of the arguments, without line ends: lines() adds them.
    std::vector<std::string> out; // "@name" likewise, at the start of a line
    // Also in argument order, and it holds warnings too: a file whose size looks wrong gets a line
    // here while the status stays 0.
    std::vector<std::string> err;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const CommandCase &row, std::ostream *os)
{
    *os << row.name;
}

// An empty fixture that only ties the row type to the suite; TEST_P and the table below refer to
// it by this name.
class CommandTest : public testing::TestWithParam<CommandCase>
{
};

// Turns a leading "@name" into the file's path in the scratch folder, whose place is known only at
// run time. Arguments, output lines and error lines all pass through here, which keeps what is
// passed and what is expected in step.
std::string expand(const Scratch &folder, const std::string &text)
{
    // The empty test comes first because front() on an empty string is undefined. An "@" further
    // along is left alone.
    if (text.empty() || text.front() != '@')
        return text;
    // The name ends at the first tab. In "@box.stl\tclosed" the tab is at 8, so 7 characters are
    // taken from index 1, "box.stl", and "\tclosed" is put back after the path. Without a tab the
    // rest of the text counts as the name; an error line such as "@empty.stl: fichier vide" still
    // comes out right, since its tail is simply joined on behind the path.
    const std::size_t end = text.find('\t');
    const std::string name = text.substr(1, end == std::string::npos ? end : end - 1);
    return (folder / name) + (end == std::string::npos ? "" : text.substr(end));
}

// Builds the full text expected on a stream, each line closed by a newline. An empty list gives an
// empty string, which is how a row demands that the stream stay silent.
std::string lines(const Scratch &folder, const std::vector<std::string> &texts)
{
    std::string all;
    for (const std::string &t : texts)
        all += expand(folder, t) + "\n";
    return all;
}

// Runs each row in a folder of its own and checks status, output and errors together.
TEST_P(CommandTest, PrintsOneLinePerFile)
{
#ifndef OVAREL_MESH_FULL
    // Done before anything is written or run, since GTEST_SKIP leaves the test at once. One file
    // that is not an STL skips the whole row, even when the others could be read:
    // "bad_files_among_good_ones" is skipped here for its PLY file.
    for (const File &f : GetParam().files) {
        if (!f.name.ends_with(".stl"))
            GTEST_SKIP() << "3MF, OBJ and PLY files need the full build (Assimp, minizip, expat)";
    }
#endif
    const CommandCase &c = GetParam();
    // Made afresh for each row, so the many rows that write a "box.stl" do not see one another's.
    Scratch folder;
    for (const File &f : c.files)
        folder.write(f.name, f.bytes);
    // Options have no "@" and go through unchanged; file arguments become paths, which the command
    // then prints back as it got them.
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(expand(folder, a));
    const ProgramRun r = run(folder, args);
    // EXPECT and not ASSERT: when the status is wrong, the two streams are still compared and
    // shown, and they usually tell why.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lines(folder, c.out));
    EXPECT_EQ(r.err, lines(folder, c.err));
}

using namespace fixtures;
// The part most rows measure: 10 x 20 x 30 gives 6000 mm^3, and two triangles on each of six faces
// give the 12 in the expected lines.
const auto Box = box({0, 0, 0}, {10, 20, 30});
// The sides are powers of two, held exactly in binary floating point. Read in millimetres the
// longest is 0.25 mm, which brings the warning that offers metres.
const auto Bunny = box({0, 0, 0}, {0.125, 0.25, 0.0625}); // a scan drawn in metres
// Read in metres it is 0.015625 m^3, or 15,625,000 mm^3, with a longest side of 500 mm, so its row
// expects no warning.
const auto SmallBox = box({0, 0, 0}, {0.5, 0.25, 0.125});
// A unit scales the sides, so a volume grows by its cube: 25.4 cubed is 16387.064 mm^3, and the
// 6000 of Box become 98,322,384 mm^3.
const double CubicInch = 25.4 * 25.4 * 25.4;

// The expected output line of a file measured without a mould. It starts with "@", so it must
// still go through lines() or expand() before it is compared.
std::string line(const std::string &file, double volume, const char *closed, int triangles)
{
    // The volume is formatted by realToStr, which lets rows give it as a formula. line("box.stl",
    // 6000, "closed", 12) gives "@box.stl", "6000.00 mm^3", "closed" and "12", parted by tabs.
    return "@" + file + "\t" + realToStr(volume) + " mm^3\t" + closed + "\t" +
           std::to_string(triangles);
}

// The open box lacks a 10 x 20 face. Seen from the box's middle, 15 mm away, that face closes a
// pyramid of 10 * 20 * 15 / 3 = 1000, so 5000 is left. A mould adds the wall on both sides of
// length and width, and the margin, or the wall when none is given, above and below: 30 x 40 x 50
// = 60000, less 6000, is 54000 of silicone, or 55000 around the open box. The unit options leave a
// 3MF file alone: "--inch" scales box.stl but not box.3mf.
INSTANTIATE_TEST_SUITE_P(
    Calls, CommandTest,
    testing::Values(CommandCase{"one_file",
                                {{"box.stl", binaryStl(Box)}},
                                {"@box.stl"},
                                0,
                                {line("box.stl", 6000, "closed", 12)},
                                {}},
                    CommandCase{"inch",
                                {{"box.stl", asciiStl(Box)}, {"box.3mf", threeMf(Box)}},
                                {"--inch", "@box.stl", "@box.3mf"},
                                0,
                                {line("box.stl", 6000 * CubicInch, "closed", 12),
                                 line("box.3mf", 6000, "closed", 12)},
                                {}},
                    CommandCase{"open_mesh",
                                {{"open.obj", obj(box({0, 0, 0}, {10, 20, 30}, false, true))}},
                                {"@open.obj"},
                                0,
                                {line("open.obj", 6000 - 10 * 20 * 15 / 3.0, "open", 10)},
                                {}},
                    CommandCase{"bad_files_among_good_ones",
                                {{"box.ply", ply(Box)}, {"empty.stl", ""}, {"notes.txt", "x"}},
                                {"@empty.stl", "@box.ply", "@notes.txt", "@missing.obj"},
                                1,
                                {line("box.ply", 6000, "closed", 12)},
                                {"@empty.stl: fichier vide", "@notes.txt: format non reconnu",
                                 "@missing.obj: fichier introuvable"}},
                    CommandCase{"unite_cm",
                                {{"box.obj", obj(Box)}},
                                {"--unite", "cm", "@box.obj"},
                                0,
                                {line("box.obj", 6000e3, "closed", 12)},
                                {}},
                    CommandCase{"unite_m_in_one_argument",
                                {{"box.ply", ply(SmallBox)}},
                                {"--unite=m", "@box.ply"},
                                0,
                                {line("box.ply", 0.5 * 0.25 * 0.125 * 1e9, "closed", 12)},
                                {}},
                    CommandCase{"unite_pouce_as_inch",
                                {{"box.stl", binaryStl(Box)}},
                                {"--unite", "pouce", "@box.stl"},
                                0,
                                {line("box.stl", 6000 * CubicInch, "closed", 12)},
                                {}},
                    // Read, with a warning that names the unit that fits.
                    CommandCase{"scan_in_metres_read_in_mm",
                                {{"lapin.ply", ply(Bunny)}},
                                {"@lapin.ply"},
                                0,
                                {line("lapin.ply", 0.125 * 0.25 * 0.0625, "closed", 12)},
                                {"@lapin.ply: attention : plus grand côté 0.25 mm ; le fichier "
                                 "serait-il en m ?"}},
                    CommandCase{"millimetres_read_in_metres",
                                {{"box.stl", binaryStl(Box)}},
                                {"--unite", "m", "@box.stl"},
                                0,
                                {line("box.stl", 6000e9, "closed", 12)},
                                {"@box.stl: attention : plus grand côté 30000.00 mm ; le "
                                 "fichier serait-il en mm ?"}},
                    // A 3MF file names its own unit: none other is offered.
                    CommandCase{"three_mf_in_microns_too_small",
                                {{"box.3mf", threeMf(Box, "micron")}},
                                {"@box.3mf"},
                                0,
                                {line("box.3mf", 6000e-9, "closed", 12)},
                                {"@box.3mf: attention : plus grand côté 0.03 mm, taille "
                                 "invraisemblable"}},
                    CommandCase{"flat_model",
                                {{"flat.stl", binaryStl(box({0, 0, 0}, {10, 20, 0}))}},
                                {"@flat.stl"},
                                1,
                                {},
                                {"@flat.stl: volume nul"}},
                    CommandCase{"zip_bomb",
                                {{"bomb.3mf", zipBombThreeMf(8 << 20)}},
                                {"@bomb.3mf"},
                                1,
                                {},
                                {"@bomb.3mf: modèle trop grand"}},
                    // The mould: the silicone, the box's inside, then as without it.
                    CommandCase{"mould",
                                {{"box.stl", binaryStl(Box)}},
                                {"--moule", "10", "@box.stl"},
                                0,
                                {"@box.stl\t54000.00 mm^3\t30 x 40 x 50 mm\tclosed\t12"},
                                {}},
                    CommandCase{"mould_compact_turned_45_about_z",
                                {{"box.stl", asciiStl(turned(Box, 2, 45))}},
                                {"--moule=10", "--compact", "@box.stl"},
                                0,
                                {"@box.stl\t54000.00 mm^3\t30 x 40 x 50 mm\tclosed\t12\tz 45.00°"},
                                {}},
                    CommandCase{"mould_compact_turned_45_about_x",
                                {{"box.stl", asciiStl(turned(Box, 0, 45))}},
                                {"--compact", "--moule", "10", "@box.stl"},
                                0,
                                {"@box.stl\t54000.00 mm^3\t40 x 50 x 30 mm\tclosed\t12\tx 45.00°"},
                                {}},
                    CommandCase{"mould_compact_of_a_box_as_drawn",
                                {{"box.stl", binaryStl(Box)}},
                                {"--moule", "10", "--compact", "@box.stl"},
                                0,
                                {"@box.stl\t54000.00 mm^3\t30 x 40 x 50 mm\tclosed\t12\tz 0.00°"},
                                {}},
                    // 34 x 44 x 35 mm rounded up to 5 mm.
                    CommandCase{"mould_margin_and_step",
                                {{"box.stl", binaryStl(Box)}},
                                {"--moule", "12", "--marge", "2.5", "--pas=5", "@box.stl"},
                                0,
                                {"@box.stl\t49125.00 mm^3\t35 x 45 x 35 mm\tclosed\t12"},
                                {}},
                    // 30.2 x 40.2 x 50.8 mm rounded up to half a millimetre.
                    CommandCase{"mould_half_millimetre_step",
                                {{"box.stl", binaryStl(Box)}},
                                {"--moule", "10.1", "--marge=10.4", "--pas", "0.5", "@box.stl"},
                                0,
                                {"@box.stl\t56997.75 mm^3\t30.5 x 40.5 x 51 mm\tclosed\t12"},
                                {}},
                    // The unit is the master's; the walls stay in millimetres.
                    CommandCase{"mould_inch",
                                {{"box.stl", asciiStl(box({0, 0, 0}, {1, 2, 3}))}},
                                {"--inch", "--moule", "10", "@box.stl"},
                                0,
                                {"@box.stl\t" + realToStr(46 * 71 * 97 - 6 * CubicInch) +
                                 " mm^3\t46 x 71 x 97 mm\tclosed\t12"},
                                {}},
                    CommandCase{"mould_open_mesh",
                                {{"open.obj", obj(box({0, 0, 0}, {10, 20, 30}, false, true))}},
                                {"--moule", "10", "@open.obj"},
                                0,
                                {"@open.obj\t55000.00 mm^3\t30 x 40 x 50 mm\topen\t10"},
                                {}},
                    CommandCase{"mould_flat_master_among_good_ones",
                                {{"flat.stl", binaryStl(box({0, 0, 0}, {10, 20, 0}))},
                                 {"box.ply", ply(Box)}},
                                {"--moule", "10", "@flat.stl", "@box.ply"},
                                1,
                                {"@box.ply\t54000.00 mm^3\t30 x 40 x 50 mm\tclosed\t12"},
                                {"@flat.stl: modèle plat ou sans volume : rien à mouler"}},
                    // After "--", a name that starts with "-" is a file, not an option.
                    CommandCase{"dash_file_after_double_dash",
                                {{"-inch.stl", binaryStl(Box)}},
                                {"--", "-inch.stl", "--inch"},
                                1,
                                {"-inch.stl\t6000.00 mm^3\tclosed\t12"},
                                {"--inch: fichier introuvable"}}),
    [](const testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

// A call that ends in the help text or in a refusal of its arguments, checked by one fragment of
// the text and not by the whole.
struct UsageCase
{
    // Part of the test's name, under the same rules as in CommandCase.
    const char *name;
    // Passed as written: "@" has no meaning in this table.
    std::vector<std::string> args;
    // 0 for the help, 2 for arguments the command cannot use. It also chooses the stream that is
    // searched.
    int status;
    // A fragment, so the rest of the help can be reworded without touching the row. Several rows
    // run the same "--help" and each looks for one thing, which makes a failure name what is gone.
    const char *expected; // a text the output holds (stdout for 0, stderr otherwise)
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const UsageCase &row, std::ostream *os)
{
    *os << row.name;
}

// Kept apart from CommandTest because its rows have another type.
class UsageTest : public testing::TestWithParam<UsageCase>
{
};

// Checks the exit status, then looks for the row's fragment in the one stream that should hold it.
TEST_P(UsageTest, ExplainsItself)
{
    const UsageCase &c = GetParam();
    // Left empty on purpose: no row here gets as far as measuring a file.
    Scratch folder;
    const ProgramRun r = run(folder, c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the chosen stream is searched, so a refusal printed on standard output would fail. Both
    // streams are shown on failure, so that a text on the wrong one is easy to spot.
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.expected), std::string::npos)
        << r.out << r.err;
}

// No "a.stl" exists in the folder, so status 2 instead of 1 shows that the arguments are judged
// before the files are looked for. The lengths sit just past their limits: 0.5 and 100.01 for a
// wall of 1 to 100 mm, 0 for a step that starts at 0.1 mm. "nan" must be refused as unreadable,
// since a NaN compares false with both bounds and could slip through a range test.
INSTANTIATE_TEST_SUITE_P(
    Calls, UsageTest,
    testing::Values(UsageCase{"help", {"--help"}, 0, "FICHIER<TAB>VOLUME mm^3<TAB>closed|open"},
                    UsageCase{"help_tells_inch", {"--help"}, 0, "--inch"},
                    UsageCase{"help_tells_atelier", {"--help"}, 0, "--atelier"},
                    UsageCase{"help_tells_status", {"--help"}, 0, "0 quand chaque fichier"},
                    UsageCase{"no_file", {}, 2, "aucun fichier"},
                    UsageCase{"unknown_option", {"--cm", "a.stl"}, 2, "option inconnue : --cm"},
                    UsageCase{"help_tells_units", {"--help"}, 0, "--unite U"},
                    UsageCase{"unknown_unit", {"--unite", "km", "a.stl"}, 2, "unité inconnue : km"},
                    UsageCase{"unit_without_value", {"a.stl", "--unite"}, 2, "--unite attend"},
                    UsageCase{"help_tells_mould", {"--help"}, 0, "--moule MUR"},
                    UsageCase{"help_tells_mould_line",
                              {"--help"},
                              0,
                              "FICHIER<TAB>SILICONE mm^3<TAB>L x l x h mm<TAB>closed|open"},
                    UsageCase{"wall_under_1_mm",
                              {"--moule", "0.5", "a.stl"},
                              2,
                              "épaisseur de paroi hors limites (de 1 à 100 mm)"},
                    UsageCase{"wall_over_100_mm",
                              {"--moule=100.01", "a.stl"},
                              2,
                              "épaisseur de paroi hors limites (de 1 à 100 mm)"},
                    UsageCase{"wall_unreadable",
                              {"--moule", "dix", "a.stl"},
                              2,
                              "longueur illisible pour --moule : dix"},
                    UsageCase{"wall_not_a_number",
                              {"--moule", "nan", "a.stl"},
                              2,
                              "longueur illisible pour --moule : nan"},
                    UsageCase{"wall_without_value", {"a.stl", "--moule"}, 2, "--moule attend"},
                    UsageCase{"margin_out_of_range",
                              {"--moule", "10", "--marge", "200", "a.stl"},
                              2,
                              "marge hors limites (de 1 à 100 mm)"},
                    UsageCase{"step_out_of_range",
                              {"--moule", "10", "--pas", "0", "a.stl"},
                              2,
                              "pas d'arrondi hors limites (de 0.1 à 100 mm)"},
                    UsageCase{"compact_without_mould",
                              {"--compact", "a.stl"},
                              2,
                              "--marge, --pas et --compact vont avec --moule"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// A name outside the ANSI code page reaches the command whole, and is printed
// back whole (on Windows the narrow arguments would lose it).
TEST(VolumeCommand, NameOutsideTheCodePageIsReadAndPrinted)
{
    // The name mixes accented Latin and Cyrillic letters, which no single-byte Windows code page
    // holds together.
    Scratch folder;
    folder.write("Résine Мастер.stl", asciiStl(Box));
    const ProgramRun r = run(folder, {"Résine Мастер.stl"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The name was given bare, so it must come back bare, without the folder's path.
    EXPECT_EQ(r.out, "Résine Мастер.stl\t6000.00 mm^3\tclosed\t12\n");
}

#ifndef OVAREL_MESH_FULL
// The build without Assimp, minizip and expat names what it lacks.
TEST(VolumeCommand, OtherFormatsNeedTheFullBuild)
{
    // Two formats in one call: the refusal of the first must not keep the second from being
    // reported.
    Scratch folder;
    folder.write("box.3mf", threeMf(Box));
    folder.write("box.obj", obj(Box));
    const ProgramRun r = run(folder, {"box.3mf", "box.obj"});
    EXPECT_EQ(r.status, 1);
    // Nothing may be printed for a file that was not measured.
    EXPECT_EQ(r.out, "");
    // Built from the shared message constant, so the test follows its wording; what it pins down
    // is the "name: message" form and the order.
    EXPECT_EQ(r.err, "box.3mf: " + std::string(meshmsg::NeedsFullBuild) +
                         "\nbox.obj: " + meshmsg::NeedsFullBuild + "\n");
}
#endif

// Under a limit of its address space, as the window runs it, the command
// reports a model it has no room for as too big. A build with sanitizers
// cannot start under such a limit (their shadow memory is reserved first), and
// tells out-of-memory as a fault of its own: there the bound on a package's
// inflated size is what refuses a ZIP bomb.
TEST(VolumeCommand, OutOfMemoryIsATooBigModel)
{
#if !defined(OVAREL_MESH_FULL) || defined(_WIN32)
    // Ends the test here at run time; the code below is still compiled in such builds.
    GTEST_SKIP() << "needs a limit of the address space (POSIX) and the 3MF reader";
#endif
    // 256 MiB, that is 268,435,456 bytes. The braces make the shift a 64-bit one.
    const std::uint64_t limit = std::uint64_t{256} << 20;
    {
        // A trial run with a plain 12-triangle box under the same limit. Without it, a build that
        // cannot start at all would look like one that mishandles the big model.
        Scratch folder;
        folder.write("box.stl", binaryStl(Box));
        if (run(folder, {"box.stl"}, {}, limit).status != 0)
            GTEST_SKIP() << "this build of the command cannot start under a memory limit";
    }
    // 12 triangles placed 1,000,000 times, in a package of a few kB.
    std::string thousand1, thousand2;
    // Two levels of 1000 references: object 2 places the box 1000 times and object 3 places object
    // 2 1000 times. The 2000 short elements thus stand for 12,000,000 triangles. Stored as nine
    // 4-byte floats each, those would take 432 MB, well past the limit.
    for (int k = 0; k < 1000; ++k) {
        // The ids must match the objects in `model` below, where an object is declared before the
        // one that refers to it.
        thousand1 += "<component objectid=\"1\"/>";
        thousand2 += "<component objectid=\"2\"/>";
    }
    // Points and faces apart, the way 3MF wants a mesh written.
    const Indexed m = indexed(Box);
    std::string vertices, triangles;
    for (const Point &p : m.points)
        vertices += "<vertex x=\"" + number(p[0]) + "\" y=\"" + number(p[1]) + "\" z=\"" +
                    number(p[2]) + "\"/>";
    // The indices go in unchanged because 3MF also counts vertices from zero.
    for (const auto &f : m.faces)
        triangles += "<triangle v1=\"" + std::to_string(f[0]) + "\" v2=\"" + std::to_string(f[1]) +
                     "\" v3=\"" + std::to_string(f[2]) + "\"/>";
    // Only object 3 is in the build section. Objects 1 and 2 are reached through it, so the box
    // counts exactly 1000 * 1000 times.
    const std::string model =
        "<?xml version=\"1.0\"?><model "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>"
        "<object id=\"1\"><mesh><vertices>" +
        vertices + "</vertices><triangles>" + triangles +
        "</triangles></mesh></object><object id=\"2\"><components>" + thousand1 +
        "</components></object><object id=\"3\"><components>" + thousand2 +
        "</components></object></resources><build><item objectid=\"3\"/></build></model>";
    Scratch folder;
    // The content types and the relationships are what make the archive a 3MF package and lead the
    // reader to the model part.
    folder.write("many.3mf", zip({{"[Content_Types].xml", ThreeMfTypes},
                                  {"_rels/.rels", threeMfRels()},
                                  {"3D/3dmodel.model", model, true}}));
    const ProgramRun r = run(folder, {"many.3mf"}, {}, limit);
    // An ordinary refusal with status 1: being killed or aborting for lack of memory would not
    // give this status together with the exact message below.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "many.3mf: modèle trop grand\n");
}

// --atelier: a relative name is read in ~/Ovarel, which is never created; an
// error says where the command looked.
struct WorkshopCase
{
    // Part of the test's name, so letters, digits and underscores only.
    const char *name;
    // Whether ~/Ovarel is made before the run. It is also the state expected afterwards.
    bool folderThere;
    // A bare name is looked for in the workshop; "@name" gives a whole path, which --atelier must
    // leave as it is.
    std::vector<std::string> args; // "@name" stands for the path of file `name` in the folder
    int status;
    // Bare names are echoed bare, although the file was read elsewhere.
    std::vector<std::string> out;
    // Only the first "~" of a line is replaced, and "@" has no meaning here.
    std::vector<std::string> err; // "~" stands for the workshop folder
};

void PrintTo(const WorkshopCase &row, std::ostream *os)
{
    *os << row.name;
}

// Its rows need a HOME of their own, which CommandTest does not set up.
class WorkshopTest : public testing::TestWithParam<WorkshopCase>
{
};

// Gives the command a HOME inside the scratch folder, so the real home directory takes no part in
// the run.
TEST_P(WorkshopTest, ReadsRelativeNamesInTheWorkshop)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: on Windows the workshop is in the Documents known folder, which "
                    "no variable moves, and a test never writes in the user's own";
#endif
    const WorkshopCase &c = GetParam();
    Scratch folder;
    // Only named at this point. When the row wants no workshop, this folder does not exist either.
    const std::string home = folder / "maison";
    const std::string workshop = home + "/Ovarel";
    // Lies outside the workshop and is reached by its whole path.
    folder.write("outside.stl", binaryStl(box({0, 0, 0}, {10, 20, 30})));
    // The same name in the working folder holds another part: never the one read.
    folder.write("box.stl", binaryStl(box({0, 0, 0}, {1, 1, 1})));
    // The workshop's box is 6000 mm^3 and the decoy in the working folder 1 mm^3, so the printed
    // volume tells which one was read. create_directories makes the home folder as well as Ovarel
    // in it.
    if (c.folderThere) {
        std::filesystem::create_directories(workshop);
        writeBytes(workshop + "/box.stl", binaryStl(box({0, 0, 0}, {10, 20, 30})));
    }
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(expand(folder, a));
    const ProgramRun r = run(folder, args, home);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lines(folder, c.out));
    std::string err;
    // Copied, not referenced, because the line is edited while the row is const.
    for (std::string line : c.err) {
        if (const std::size_t at = line.find('~'); at != std::string::npos)
            line.replace(at, 1, workshop);
        err += line + "\n";
    }
    EXPECT_EQ(r.err, err);
    // Checked after the run: a workshop that was missing must still be missing, and one that was
    // there must remain.
    EXPECT_EQ(std::filesystem::exists(workshop), c.folderThere);
}

// "missing_file" names the absent file first, to show that the next one is still measured.
// "no_workshop_folder" puts the option after the file: its place must not matter, and one message
// speaks for the whole call instead of one for each file.
INSTANTIATE_TEST_SUITE_P(
    Atelier, WorkshopTest,
    testing::Values(WorkshopCase{"relative_name",
                                 true,
                                 {"--atelier", "box.stl"},
                                 0,
                                 {"box.stl\t6000.00 mm^3\tclosed\t12"},
                                 {}},
                    WorkshopCase{"absolute_name_as_given",
                                 true,
                                 {"--atelier", "@outside.stl"},
                                 0,
                                 {line("outside.stl", 6000, "closed", 12)},
                                 {}},
                    WorkshopCase{"missing_file",
                                 true,
                                 {"--atelier", "absent.stl", "box.stl"},
                                 1,
                                 {"box.stl\t6000.00 mm^3\tclosed\t12"},
                                 {"absent.stl: fichier introuvable dans « ~ »"}},
                    WorkshopCase{
                        "no_workshop_folder",
                        false,
                        {"box.stl", "--atelier"},
                        1,
                        {},
                        {"ovarel-volume: pas de dossier de l'atelier « ~ » : ovarel --atelier le "
                         "crée à son premier lancement"}}),
    [](const testing::TestParamInfo<WorkshopCase> &info) { return std::string(info.param.name); });

} // namespace
