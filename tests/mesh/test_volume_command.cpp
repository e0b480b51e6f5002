// The ovarel-volume command, run as a child process as scripts run it.

#include "ModelFixtures.h"
#include "NumberText.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CommandRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command with `args`, never through a shell; `home`, when given, is its $HOME.
CommandRun run(const Scratch &folder, const std::vector<std::string> &args,
               const std::string &home = {})
{
    const std::string outPath = folder / "stdout.txt", errPath = folder / "stderr.txt";
    std::vector<char *> argv{const_cast<char *>(OVAREL_VOLUME_COMMAND)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Relative names are the folder's.
        if (::chdir((folder / "").c_str()) != 0)
            ::_exit(126);
        if (!home.empty() && ::setenv("HOME", home.c_str(), 1) != 0)
            ::_exit(126);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    CommandRun r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Scratch::read(outPath);
    r.err = Scratch::read(errPath);
    return r;
}

struct File
{
    std::string name;
    std::string bytes;
};

struct CommandCase
{
    const char *name;
    std::vector<File> files;
    std::vector<std::string> args; // "@name" stands for the path of file `name`
    int status;
    std::vector<std::string> out; // "@name" likewise, at the start of a line
    std::vector<std::string> err;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const CommandCase &row, std::ostream *os)
{
    *os << row.name;
}

class CommandTest : public testing::TestWithParam<CommandCase>
{
};

std::string expand(const Scratch &folder, const std::string &text)
{
    if (text.empty() || text.front() != '@')
        return text;
    const std::size_t end = text.find('\t');
    const std::string name = text.substr(1, end == std::string::npos ? end : end - 1);
    return (folder / name) + (end == std::string::npos ? "" : text.substr(end));
}

std::string lines(const Scratch &folder, const std::vector<std::string> &texts)
{
    std::string all;
    for (const std::string &t : texts)
        all += expand(folder, t) + "\n";
    return all;
}

TEST_P(CommandTest, PrintsOneLinePerFile)
{
    const CommandCase &c = GetParam();
    Scratch folder;
    for (const File &f : c.files)
        folder.write(f.name, f.bytes);
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(expand(folder, a));
    const CommandRun r = run(folder, args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lines(folder, c.out));
    EXPECT_EQ(r.err, lines(folder, c.err));
}

using namespace fixtures;
const auto Box = box({0, 0, 0}, {10, 20, 30});
const double CubicInch = 25.4 * 25.4 * 25.4;

std::string line(const std::string &file, double volume, const char *closed, int triangles)
{
    return "@" + file + "\t" + realToStr(volume) + " mm^3\t" + closed + "\t" +
           std::to_string(triangles);
}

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
                    // After "--", a name that starts with "-" is a file, not an option.
                    CommandCase{"dash_file_after_double_dash",
                                {{"-inch.stl", binaryStl(Box)}},
                                {"--", "-inch.stl", "--inch"},
                                1,
                                {"-inch.stl\t6000.00 mm^3\tclosed\t12"},
                                {"--inch: fichier introuvable"}}),
    [](const testing::TestParamInfo<CommandCase> &info) { return std::string(info.param.name); });

struct UsageCase
{
    const char *name;
    std::vector<std::string> args;
    int status;
    const char *expected; // a text the output holds (stdout for 0, stderr otherwise)
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const UsageCase &row, std::ostream *os)
{
    *os << row.name;
}

class UsageTest : public testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageTest, ExplainsItself)
{
    const UsageCase &c = GetParam();
    Scratch folder;
    const CommandRun r = run(folder, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.expected), std::string::npos)
        << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, UsageTest,
    testing::Values(UsageCase{"help", {"--help"}, 0, "FICHIER<TAB>VOLUME mm^3<TAB>closed|open"},
                    UsageCase{"help_tells_inch", {"--help"}, 0, "--inch"},
                    UsageCase{"help_tells_atelier", {"--help"}, 0, "--atelier"},
                    UsageCase{"help_tells_status", {"--help"}, 0, "0 quand chaque fichier"},
                    UsageCase{"no_file", {}, 2, "aucun fichier"},
                    UsageCase{"unknown_option", {"--cm", "a.stl"}, 2, "option inconnue : --cm"}),
    [](const testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.name); });

// --atelier: a relative name is read in ~/Ovarel, which is never created; an
// error says where the command looked.
struct WorkshopCase
{
    const char *name;
    bool folderThere;
    std::vector<std::string> args; // "@name" stands for the path of file `name` in the folder
    int status;
    std::vector<std::string> out;
    std::vector<std::string> err; // "~" stands for the workshop folder
};

void PrintTo(const WorkshopCase &row, std::ostream *os)
{
    *os << row.name;
}

class WorkshopTest : public testing::TestWithParam<WorkshopCase>
{
};

TEST_P(WorkshopTest, ReadsRelativeNamesInTheWorkshop)
{
    const WorkshopCase &c = GetParam();
    Scratch folder;
    const std::string home = folder / "maison";
    const std::string workshop = home + "/Ovarel";
    folder.write("outside.stl", binaryStl(box({0, 0, 0}, {10, 20, 30})));
    // The same name in the working folder holds another part: never the one read.
    folder.write("box.stl", binaryStl(box({0, 0, 0}, {1, 1, 1})));
    if (c.folderThere) {
        std::filesystem::create_directories(workshop);
        writeBytes(workshop + "/box.stl", binaryStl(box({0, 0, 0}, {10, 20, 30})));
    }
    std::vector<std::string> args;
    for (const std::string &a : c.args)
        args.push_back(expand(folder, a));
    const CommandRun r = run(folder, args, home);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, lines(folder, c.out));
    std::string err;
    for (std::string line : c.err) {
        if (const std::size_t at = line.find('~'); at != std::string::npos)
            line.replace(at, 1, workshop);
        err += line + "\n";
    }
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(std::filesystem::exists(workshop), c.folderThere);
}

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
