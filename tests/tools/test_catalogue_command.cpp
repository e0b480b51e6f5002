/*
 * Runs the catalogue command on real files in a scratch folder and checks its exit status, both
 * output streams and the bytes left on disk. Most tests call the command inside the test process
 * through `runCommand`; the last group starts the built program through `runProgram`. The fixtures
 * build on one another: the base one moves the working folder and the state variable, and the
 * workshop one also moves HOME. Those are settings of the whole process, so each SetUp saves what
 * it changes and TearDown puts it back. Tables of rows feed the parameterised tests, whose shared
 * body holds the checks common to the rows.
 */
#include "CatalogueCommand.h"

#include "CatalogueCsv.h"
#include "CatalogueFile.h"
#include "ChildProcess.h"
#include "ImmutableFlag.h"
#include "TempFolder.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// What one call of the command left behind, copied out of the streams so that a test can look at
// it after they are gone.
struct CommandRun
{
    // Stays -1 until `runCommand` stores the command's own result.
    int status = -1;
    std::string out;
    std::string err;
};

// Calls the command in this process, with string streams in place of standard output and error. It
// therefore sees the working folder and the environment variables the fixture has set, and a
// relative name in `args` is looked up in the scratch folder.
CommandRun runCommand(const std::vector<std::string> &args)
{
    std::ostringstream out, err;
    CommandRun run;
    run.status = runCatalogueCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The content the base fixture gives the working folder's catalogue. Tests that look for "PU
// rigide" in an output rely on that name being here and not in `threeOthers`.
std::vector<TMatiere> twoMaterials()
{
    return {sampleMatiere("PU rigide", 1), sampleMatiere("Élastomère", 2)};
}

// Shares no name with `twoMaterials`, so the content of a file shows which list it came from. "PU"
// is the beginning of "PU rigide", which is why the tests search for the longer name: finding "PU"
// would not tell the two lists apart.
std::vector<TMatiere> threeOthers()
{
    return {sampleMatiere("Silicone", 3), sampleMatiere("Époxy", 4), sampleMatiere("PU", 5)};
}

// The import's copies of replaced catalogues in `folder`.
std::vector<fs::path> importCopiesIn(const fs::path &folder)
{
    // Stays empty when the folder does not exist: the iterator then reports through `ec` instead
    // of throwing. Tests that expect no copy need this, since the state folder may not have been
    // made. The order of the result is the directory's own, which is unspecified.
    std::vector<fs::path> copies;
    std::error_code ec;
    // `increment(ec)` is used because the plain `++` throws on a failed read. An error ends the
    // loop with the copies found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().ends_with(".import.bak"))
            copies.push_back(it->path());
    }
    return copies;
}

// The variable that names the user's state folder, and setting it (unset: nullopt).
#ifdef _WIN32
constexpr const char *StateVariable = "LOCALAPPDATA";
#else
constexpr const char *StateVariable = "XDG_STATE_HOME";
#endif

// Acts on the whole process, so it is called from SetUp and TearDown, outside the test bodies. The
// text is copied into the environment, so the caller's string may go away afterwards.
void setStateVariable(const std::optional<std::string> &value)
{
#ifdef _WIN32
    // An empty value removes it.
    const std::string text = value.value_or("");
    ::_putenv_s(StateVariable, text.c_str());
    ::_wputenv_s(L"LOCALAPPDATA", fs::path(text).wstring().c_str());
#else
    // Unset and empty are two different states here: nullopt removes the variable, while an empty
    // text would leave it defined. The last argument, 1, lets setenv replace a value that is
    // already there.
    if (value)
        ::setenv(StateVariable, value->c_str(), 1);
    else
        ::unsetenv(StateVariable);
#endif
}

// Works in a fresh folder, which is also the working folder (the default
// catalogue is "matiere.ref" there), holding a catalogue of two materials. The
// user's state folder, where an import keeps the catalogue it replaces, is
// "state" there.
class CatalogueCommand : public ::testing::Test
{
protected:
    // The order matters: the old working folder is read before it is left, and the relative names
    // below depend on the move having been made.
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(folder.path());
        writeBytes("matiere.ref", bytesOf(twoMaterials()));
        // Read back from the disk, so later comparisons are between two readings of the file.
        original = readBytes("matiere.ref");
        // The old value is copied into a string before the variable is changed, because the
        // pointer from getenv may not outlive a later setenv.
        if (const char *state = std::getenv(StateVariable))
            m_previousState = state;
        setStateVariable((folder / "state").string());
    }
    // Runs before the members are destroyed, so the process has left the scratch folder by the
    // time `folder` removes it. Windows refuses to delete a folder that is some process's working
    // folder.
    void TearDown() override
    {
        fs::current_path(m_previous);
        setStateVariable(m_previousState);
    }

    // Must stay declared before `copies`, whose initial value is computed from it: members are
    // initialised in the order of their declaration.
    TempFolder folder;
    // The catalogue's bytes as SetUp wrote them, the yardstick for "nothing was touched".
    std::string original;
    // Where the command is expected to put its copies, given the state variable set in SetUp.
    // Nothing here creates it; a test may find it absent.
    fs::path copies = folder / "state" / "ovarel";

private:
    fs::path m_previous;
    // Holds nothing when the variable was not set before the test, so that TearDown removes it
    // again instead of leaving it defined and empty.
    std::optional<std::string> m_previousState;
};

// --- Exit statuses and messages ----------------------------------------------

struct StatusCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // ASCII letters and digits, as GoogleTest requires.
    const char *name;
    // May be empty, written `{}` in the table; the test asks before calling it. It runs after
    // SetUp, and must leave matiere.ref alone because the test compares that file with `original`.
    std::function<void()> setup; // in the working folder
    std::vector<std::string> args;
    int status;
    // Searched for, not compared whole. An empty text is found in whatever was printed, so it puts
    // no condition on the stream.
    std::string outHas; // a part of what standard output must hold
    std::string errHas; // a part of what standard error must hold
};

// GoogleTest finds this through the type's namespace and uses it to show the row in a failure.
// Without it the row would be shown as raw bytes, since a std::function has no printed form.
void PrintTo(const StatusCase &row, std::ostream *os)
{
    *os << row.name;
}

// Adds the parameter in a class of its own, so that the plain TEST_F tests can go on using the
// base fixture, which has none.
class CatalogueCommandStatus : public CatalogueCommand,
                               public ::testing::WithParamInterface<StatusCase>
{
};

// Every failure names its cause, and none of them touches the catalogue.
TEST_P(CatalogueCommandStatus, ExitsWithItsStatusAndLeavesTheCatalogue)
{
    if (GetParam().setup)
        GetParam().setup();
    const CommandRun run = runCommand(GetParam().args);
    // The command's error text is attached, so a wrong status is reported together with the reason
    // the command gave.
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.out.find(GetParam().outHas), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(GetParam().errHas), std::string::npos) << run.err;
    // Checked for the successful rows too: help and --dry-run must leave the catalogue byte for
    // byte as it was. A row that really replaces matiere.ref does not belong in this table.
    EXPECT_EQ(readBytes("matiere.ref"), original);
}

// The CSV comes from the exporter itself, so it follows the format if the columns change. An
// import of it should give back exactly `threeOthers`.
void writeGoodCsv()
{
    writeBytes("bon.csv", exportCatalogueCsv(threeOthers()).text);
}

// Exporting an empty list leaves the column titles and no material, the case in which an import
// would empty the catalogue.
void writeHeaderOnlyCsv()
{
    writeBytes("vide.csv", exportCatalogueCsv({}).text);
}

void writeBadCsv()
{
    std::string csv = exportCatalogueCsv(threeOthers()).text;
    csv += "PU,#E8DCC0,0,1,50,50,1.1,Rigide.\n"; // line 5: a column short
    writeBytes("mauvais.csv", csv);
}

// Each row gives a name, a preparation, the arguments, the status and a part of each stream. Rows
// differing by platform sit under the #ifdef, with the same kind of refusal expected on both
// sides. The oversized CSV is 16 × 1024 × 1024 + 1 = 16777217 bytes, one more than the limit, so
// it also fixes on which side of the limit the refusal starts.
INSTANTIATE_TEST_SUITE_P(
    Commands, CatalogueCommandStatus,
    ::testing::Values(
        StatusCase{"NoArguments", {}, {}, CommandBadInput, "", "Usage : ovarel-catalogue"},
        StatusCase{"Help", {}, {"--help"}, CommandSucceeded, "Usage : ovarel-catalogue COMMANDE",
                   ""},
        StatusCase{"ExportHelp",
                   {},
                   {"export", "--help"},
                   CommandSucceeded,
                   "Usage : ovarel-catalogue export",
                   ""},
        StatusCase{"ImportHelp",
                   {},
                   {"import", "--help"},
                   CommandSucceeded,
                   "Usage : ovarel-catalogue import",
                   ""},
        StatusCase{"ListHelp", {}, {"list", "-h"}, CommandSucceeded,
                   "Usage : ovarel-catalogue list", ""},
        StatusCase{"UnknownCommand", {}, {"exporter"}, CommandBadInput, "",
                   "commande inconnue « exporter »"},
        StatusCase{"UnknownOption", {}, {"export", "--sep"}, CommandBadInput, "",
                   "option inconnue « --sep »"},
        StatusCase{"DryRunIsForImport", {}, {"export", "--dry-run"}, CommandBadInput, "",
                   "option inconnue « --dry-run »"},
        StatusCase{"SeparatorOtherThanCommaOrSemicolon",
                   {},
                   {"export", "--separateur", "|"},
                   CommandBadInput,
                   "",
                   "--separateur attend « , » ou « ; », pas « | »"},
        StatusCase{"SeparatorWithoutValue", {}, {"export", "--separateur"}, CommandBadInput, "",
                   "--separateur attend « , » ou « ; »"},
        StatusCase{"ExportTwoCatalogues",
                   {},
                   {"export", "a.ref", "b.ref"},
                   CommandBadInput,
                   "",
                   "export prend au plus un CATALOGUE"},
        StatusCase{"ExportMissingCatalogue",
                   {},
                   {"export", "absent.ref"},
                   CommandFileFailed,
                   "",
                   "impossible d'ouvrir « absent.ref » : fichier introuvable"},
        StatusCase{"ExportFolder", [] { fs::create_directory("dossier"); },
                   std::vector<std::string>{"export", "dossier"}, CommandFileFailed, "",
                   "impossible d'ouvrir « dossier » : c'est un dossier"},
        StatusCase{"ExportCutCatalogue",
                   [] { writeBytes("court.ref", bytesOf(twoMaterials()).substr(0, 800)); },
                   std::vector<std::string>{"export", "court.ref"}, CommandFileFailed, "",
                   "lecture de « court.ref » : le fichier se termine au milieu d'une matière"},
        StatusCase{"ExportDensityNotFinite",
                   [] {
                       std::vector<TMatiere> records = twoMaterials();
                       records[1].Densite = std::numeric_limits<double>::infinity();
                       writeBytes("infini.ref", bytesOf(records));
                   },
                   std::vector<std::string>{"export", "infini.ref"}, CommandBadInput,
                   "Élastomère,#322010,0,1,2,98,inf,",
                   "avertissement, ligne 3 : Densité « inf » : ce n'est pas un nombre fini"},
        StatusCase{"ImportWithoutFile", {}, {"import"}, CommandBadInput, "",
                   "import attend FICHIER.csv"},
        StatusCase{"ImportMissingCsv",
                   {},
                   {"import", "absent.csv"},
                   CommandFileFailed,
                   "",
                   "lecture de « absent.csv » : fichier introuvable"},
        StatusCase{"ImportCsvIsFolder", [] { fs::create_directory("d.csv"); },
                   std::vector<std::string>{"import", "d.csv"}, CommandFileFailed, "",
                   "lecture de « d.csv » : c'est un dossier"},
        StatusCase{"ImportBadRow", writeBadCsv, std::vector<std::string>{"import", "mauvais.csv"},
                   CommandBadInput, "",
                   "mauvais.csv : ligne 5 : colonne manquante (8 au lieu de 9)\n"
                   "ovarel-catalogue : 1 erreur ; rien n'a été écrit\n"},
        StatusCase{"ImportDryRun", writeGoodCsv,
                   std::vector<std::string>{"import", "--dry-run", "bon.csv"}, CommandSucceeded,
                   "bon.csv : 3 matières valides ; rien n'a été écrit (--dry-run)", ""},
        StatusCase{"ImportIntoMissingFolder", writeGoodCsv,
                   std::vector<std::string>{"import", "bon.csv", "absent/matiere.ref"},
                   CommandFileFailed, "",
                   "impossible d'écrire « absent/matiere.ref » : nom de fichier incorrect ou "
                   "dossier absent ; le fichier est resté tel qu'il était"},
        StatusCase{"ImportOverAFolder",
                   [] {
                       writeGoodCsv();
                       // A folder bearing the target's name: the import has a good CSV and a place
                       // to write in, so the kind of the target is the one reason left for the
                       // refusal.
                       fs::create_directory("dossier.ref");
                   },
                   std::vector<std::string>{"import", "bon.csv", "dossier.ref"}, CommandFileFailed,
                   "", "impossible d'écrire « dossier.ref » : c'est un dossier ; le fichier"},
#ifdef _WIN32
        StatusCase{"ImportOverADevice", writeGoodCsv,
                   std::vector<std::string>{"import", "bon.csv", "NUL"}, CommandFileFailed, "",
                   "impossible d'écrire « NUL » : c'est un périphérique ; le fichier"},
        StatusCase{"ListDevice", {}, {"list", "NUL"}, CommandFileFailed, "",
                   "impossible d'ouvrir « NUL » : c'est un périphérique\n"},
#else
        StatusCase{"ImportOverAFifo",
                   [] {
                       writeGoodCsv();
                       // Nothing opens the other end of this pipe. An ordinary open for writing
                       // would wait for a reader without end, so the test also hangs, rather than
                       // passes, if the command opens the target before looking at its kind.
                       ASSERT_EQ(::mkfifo("tube.ref", 0600), 0);
                   },
                   std::vector<std::string>{"import", "bon.csv", "tube.ref"}, CommandFileFailed, "",
                   "impossible d'écrire « tube.ref » : c'est un tube nommé (FIFO) ; le fichier"},
        StatusCase{"ImportOverADevice", writeGoodCsv,
                   std::vector<std::string>{"import", "bon.csv", "/dev/null"}, CommandFileFailed,
                   "", "impossible d'écrire « /dev/null » : c'est un périphérique ; le fichier"},
        StatusCase{"ImportThroughALinkToAFifo",
                   [] {
                       writeGoodCsv();
                       ASSERT_EQ(::mkfifo("tube", 0600), 0);
                       // The link's target is relative and is resolved from the link's own folder,
                       // here the same one. The expected message names the link but gives the kind
                       // of what it points to, so the command must follow the link when it looks.
                       fs::create_symlink("tube", "lien.ref");
                   },
                   std::vector<std::string>{"import", "bon.csv", "lien.ref"}, CommandFileFailed, "",
                   "impossible d'écrire « lien.ref » : c'est un tube nommé (FIFO)"},
        StatusCase{"ExportFifo", [] { ASSERT_EQ(::mkfifo("tube.ref", 0600), 0); },
                   std::vector<std::string>{"export", "tube.ref"}, CommandFileFailed, "",
                   "impossible d'ouvrir « tube.ref » : c'est un tube nommé (FIFO)\n"},
        StatusCase{"ListDevice",
                   {},
                   {"list", "/dev/null"},
                   CommandFileFailed,
                   "",
                   "impossible d'ouvrir « /dev/null » : c'est un périphérique\n"},
#endif
        StatusCase{"ImportHeaderOnly", writeHeaderOnlyCsv,
                   std::vector<std::string>{"import", "vide.csv"}, CommandBadInput, "",
                   "« vide.csv » ne contient aucune matière : l'import viderait le catalogue ; "
                   "rien n'a été écrit (--vider pour le vider quand même)"},
        StatusCase{"ImportHeaderOnlyDryRun", writeHeaderOnlyCsv,
                   std::vector<std::string>{"import", "--dry-run", "vide.csv"}, CommandBadInput,
                   "", "« vide.csv » ne contient aucune matière"},
        StatusCase{"ImportOnlyEmptyRows",
                   [] { writeBytes("vide.csv", exportCatalogueCsv({}).text + ",,,,,,,,\n\n"); },
                   std::vector<std::string>{"import", "vide.csv"}, CommandBadInput, "",
                   "« vide.csv » ne contient aucune matière"},
        StatusCase{"EmptyingOptionIsForImport", {}, {"export", "--vider"}, CommandBadInput, "",
                   "option inconnue « --vider »"},
        StatusCase{"ImportWhenNoCopyCanBeKept",
                   [] {
                       writeGoodCsv();
                       fs::create_directory("state");
                       // A plain file takes the name of the copies' folder, so that folder cannot
                       // be created. The import must then fail before replacing anything: losing
                       // the old catalogue without a copy is what this row rules out.
                       writeBytes("state/ovarel", "a file where the folder would be");
                   },
                   std::vector<std::string>{"import", "bon.csv"}, CommandFileFailed, "",
                   "impossible de garder une copie de « matiere.ref » dans « "},
        StatusCase{"ImportFileTooLarge",
                   [] { writeBytes("gros.csv", std::string(16 * 1024 * 1024 + 1, 'a')); },
                   std::vector<std::string>{"import", "gros.csv"}, CommandBadInput, "",
                   "« gros.csv » dépasse 16 Mo : ce n'est pas un catalogue ; rien n'a été écrit"},
        StatusCase{"ListMissingCatalogue",
                   {},
                   {"list", "absent.ref"},
                   CommandFileFailed,
                   "",
                   "impossible d'ouvrir « absent.ref » : fichier introuvable"},
        StatusCase{"NamesShownWithoutControls",
                   {},
                   {"list", "a\x1B[2J.ref"},
                   CommandFileFailed,
                   "",
                   "« a\xEF\xBF\xBD[2J.ref »"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Successful runs ---------------------------------------------------------

TEST_F(CatalogueCommand, ExportsTheWorkingFoldersCatalogueInEitherForm)
{
    // No catalogue is named, so the command falls back on the default one in the working folder.
    const CommandRun plain = runCommand({"export"});
    EXPECT_EQ(plain.status, CommandSucceeded);
    EXPECT_EQ(plain.out, exportCatalogueCsv(twoMaterials(), CsvForm::Plain).text);
    EXPECT_EQ(plain.err, "");

    // The option's value is accepted as the next argument and after an equals sign. The first list
    // also names the catalogue and the second leaves it to the default; the output must be the
    // same.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"export", "--separateur", ";", "matiere.ref"},
          std::vector<std::string>{"export", "--separateur=;"}}) {
        const CommandRun french = runCommand(args);
        EXPECT_EQ(french.status, CommandSucceeded);
        EXPECT_EQ(french.out, exportCatalogueCsv(twoMaterials(), CsvForm::French).text);
    }
}

// The replaced catalogue is kept in the state folder first, and stays there.
TEST_F(CatalogueCommand, ImportReplacesTheWorkingFoldersCatalogue)
{
    writeGoodCsv();
    const CommandRun run = runCommand({"import", "bon.csv"});
    EXPECT_EQ(run.status, CommandSucceeded) << run.err;
    const std::vector<fs::path> kept = importCopiesIn(copies);
    // An ASSERT, since the lines below index `kept[0]`: going on with an empty list would read
    // past its end.
    ASSERT_EQ(kept.size(), 1u);
    // The output is compared whole, with the path of the copy as found on disk. The message must
    // therefore name the file that was really written.
    EXPECT_EQ(run.out, "3 matières écrites dans « matiere.ref »\n"
                       "L'ancien catalogue est conservé dans « " +
                           kept[0].string() + " »\n");
    // `importCopiesIn` has already checked the end of the name, ".import.bak"; this checks its
    // beginning.
    EXPECT_TRUE(kept[0].filename().string().starts_with("matiere.ref."));
    EXPECT_EQ(readBytes(kept[0]), original);
    EXPECT_EQ(readBytes("matiere.ref"), bytesOf(threeOthers()));
}

// Two catalogues of one name in two folders: each import keeps its own copy,
// named after the catalogue, and the names tell the two apart.
TEST_F(CatalogueCommand, ImportCopiesAreNamedPerCatalogue)
{
    writeGoodCsv();
    fs::create_directory("autre");
    // This catalogue already holds what bon.csv brings. Its import changes no content, and a copy
    // is expected all the same.
    writeBytes("autre/matiere.ref", bytesOf(threeOthers()));
    ASSERT_EQ(runCommand({"import", "bon.csv"}).status, CommandSucceeded);
    ASSERT_EQ(runCommand({"import", "bon.csv", "autre/matiere.ref"}).status, CommandSucceeded);
    const std::vector<fs::path> kept = importCopiesIn(copies);
    ASSERT_EQ(kept.size(), 2u);
    // Keeps the name up to the first dot after "matiere.ref.", which is 12 characters long: a name
    // beginning "matiere.ref.1a2b." gives "matiere.ref.1a2b". The part that tells the catalogues
    // apart must thus come right after the catalogue's name; a difference further on does not
    // count.
    const auto stem = [](const fs::path &p) {
        const std::string name = p.filename().string();
        return name.substr(0, name.find('.', std::string("matiere.ref.").size()));
    };
    EXPECT_NE(stem(kept[0]), stem(kept[1]));
    // A set, because the order in which the folder lists the two copies is not fixed.
    std::set<std::string> contents = {readBytes(kept[0]), readBytes(kept[1])};
    EXPECT_EQ(contents, (std::set<std::string>{original, bytesOf(threeOthers())}));
}

// Only --vider lets a CSV without material empty the catalogue; the copy
// keeps what it held.
TEST_F(CatalogueCommand, ImportOfNoMaterialEmptiesOnlyWhenAsked)
{
    writeHeaderOnlyCsv();
    const CommandRun run = runCommand({"import", "--vider", "vide.csv"});
    EXPECT_EQ(run.status, CommandSucceeded) << run.err;
    // French keeps the singular for 0 and 1: "0 matière écrite", "1 matière écrite", but "3
    // matières écrites". Only the beginning is compared, as the line about the copy follows.
    EXPECT_TRUE(run.out.starts_with("0 matière écrite dans « matiere.ref »\n")) << run.out;
    EXPECT_EQ(readBytes("matiere.ref"), "");
    const std::vector<fs::path> kept = importCopiesIn(copies);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readBytes(kept[0]), original);
}

// A new catalogue replaces nothing: there is nothing to keep.
TEST_F(CatalogueCommand, ImportOfANewCatalogueKeepsNoCopy)
{
    writeGoodCsv();
    const CommandRun run = runCommand({"import", "bon.csv", "neuf.ref"});
    EXPECT_EQ(run.status, CommandSucceeded) << run.err;
    // The whole output is compared, so a second line announcing a copy would fail the test.
    EXPECT_EQ(run.out, "3 matières écrites dans « neuf.ref »\n");
    EXPECT_TRUE(importCopiesIn(copies).empty());
}

// Covers the singular form of the message for one material, and shows that naming a catalogue
// leaves the default one alone.
TEST_F(CatalogueCommand, ImportCreatesANamedCatalogue)
{
    // The pointer and the count 1 pass just the first of the three materials. The temporary vector
    // lives until the end of the whole statement, so the pointer stays valid during the export.
    writeBytes("un.csv", exportCatalogueCsv({threeOthers().data(), 1}).text);
    const CommandRun run = runCommand({"import", "un.csv", "nouveau.ref"});
    EXPECT_EQ(run.status, CommandSucceeded) << run.err;
    EXPECT_EQ(run.out, "1 matière écrite dans « nouveau.ref »\n");
    EXPECT_EQ(readBytes("nouveau.ref"), bytesOf({threeOthers()[0]}));
    EXPECT_EQ(readBytes("matiere.ref"), original);
}

// Another program saves the catalogue while the import reads its CSV (here a
// pipe, as `import <(...)` gives): the import writes nothing over that save.
TEST_F(CatalogueCommand, ImportDoesNotOverwriteASaveMadeMeanwhile)
{
#ifdef _WIN32
    GTEST_SKIP() << "POSIX only: a FIFO as the CSV";
#else
    // Made before the thread starts, so that both sides find the pipe by name.
    ASSERT_EQ(::mkfifo("flux.csv", 0600), 0);
    // One material, "PU", unlike both the starting catalogue and the CSV: the final content tells
    // whose write came last.
    const std::vector<TMatiere> theirs = {threeOthers()[2]};
    std::thread otherProgram([&] {
        // Opening a pipe for writing waits until someone opens it for reading. That makes the
        // import's own opening of the CSV the signal, with no sleep or guess about timing.
        const int fd = ::open("flux.csv", O_WRONLY | O_CLOEXEC); // once the import reads it
        // Saved before a byte of CSV is sent, while the import is still waiting for its input. The
        // import can notice the change only if it took note of the catalogue before reading the
        // CSV and compares again before writing.
        writeCatalogueFile(theirs, "matiere.ref");
        const std::string csv = exportCatalogueCsv(threeOthers()).text;
        // The import reads until the end of the pipe, which comes when the descriptor is closed
        // just after this. Without the close it would go on waiting and the test would not end.
        EXPECT_EQ(::write(fd, csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
        ::close(fd);
    });
    const CommandRun run = runCommand({"import", "flux.csv"});
    // Comes before the checks: the thread must be finished before its results are judged, and
    // destroying a std::thread that has not been joined ends the program. For the same reason no
    // ASSERT may be put between the thread's start and this line.
    otherProgram.join();
    EXPECT_EQ(run.status, CommandFileFailed);
    EXPECT_EQ(run.err, "ovarel-catalogue : « matiere.ref » a été modifié par un autre programme "
                       "pendant l'import ; rien n'a été écrit\n");
    EXPECT_EQ(readBytes("matiere.ref"), bytesOf(theirs));
#endif
}

// Even root cannot replace an immutable file: the save fails and says so.
TEST_F(CatalogueCommand, RefusedWriteLeavesTheCatalogueAsItWas)
{
    writeGoodCsv();
    // Set after the CSV is written and on the catalogue alone, so the import can read everything
    // it needs and is stopped at the replacement.
    ImmutableFlag locked("matiere.ref");
    // Setting the flag takes a privilege and a file system that knows it; where either is lacking
    // the test is skipped, not failed.
    if (!locked.ok())
        GTEST_SKIP() << "the immutable flag cannot be set here";
    const CommandRun run = runCommand({"import", "bon.csv"});
    // Released before the checks. An immutable file cannot be deleted either, so the scratch
    // folder could not be removed while the flag is on.
    locked.release();
    EXPECT_EQ(run.status, CommandFileFailed);
    EXPECT_EQ(run.err, "ovarel-catalogue : impossible d'écrire « matiere.ref » : accès refusé ; "
                       "le fichier est resté tel qu'il était\n");
    EXPECT_EQ(readBytes("matiere.ref"), original);
}

// The columns are measured in characters, not bytes. "Élastomère souple" is 17 characters but 19
// bytes in UTF-8, and it sets the width of the first column; after two spaces come 7 places for
// "Densité". A count in bytes would shift the accented rows against the others.
TEST_F(CatalogueCommand, ListAlignsItsColumns)
{
    std::vector<TMatiere> records = {sampleMatiere("PU", 0), sampleMatiere("Élastomère souple", 0),
                                     sampleMatiere("A\x1B[31m", 0)};
    // Densities are shown with two decimals and aligned to the right: 1.1 becomes "1.10" and ends
    // in the same column as "12.50".
    records[0].Densite = 1.1;
    records[0].PartA = 50;
    records[0].PartB = 50;
    records[0].AEnHaut = 1;
    records[1].Densite = 12.5;
    // Parts outside 0 to 100 are listed as they stand. "-5:127" is the longest ratio, 6
    // characters, and so sets the width of its column.
    records[1].PartA = -5;
    records[1].PartB = 127;
    records[1].AEnHaut = 0;
    // A density that is not a number appears as "nan" and the listing still succeeds, unlike the
    // export, which reports bad input for an infinite one.
    records[2].Densite = std::numeric_limits<double>::quiet_NaN();
    records[2].PartA = 100;
    records[2].PartB = 0;
    // Neither 0 nor 1: a value other than 0 is listed as A, so 7 gives the same letter as 1, and 0
    // gives B.
    records[2].AEnHaut = 7;
    writeBytes("matiere.ref", bytesOf(records));

    const CommandRun run = runCommand({"list"});
    EXPECT_EQ(run.status, CommandSucceeded);
    // The third name holds an escape character, which would otherwise reach the terminal as a
    // command. It is replaced by U+FFFD, the three bytes EF BF BD, which counts as one character
    // in the alignment: the name takes 6.
    EXPECT_EQ(run.out, "Référence          Densité     A:B  Bol du haut\n"
                       "PU                    1.10   50:50  A\n"
                       "Élastomère souple    12.50  -5:127  B\n"
                       "A\xEF\xBF\xBD[31m                 nan   100:0  A\n");
}

// An empty file is a valid catalogue with no material, so the status is success and a sentence
// takes the place of the table.
TEST_F(CatalogueCommand, ListSaysWhenTheCatalogueIsEmpty)
{
    writeBytes("matiere.ref", "");
    const CommandRun run = runCommand({"list"});
    EXPECT_EQ(run.status, CommandSucceeded);
    EXPECT_EQ(run.out, "Aucune matière dans « matiere.ref ».\n");
}

// --- The workshop's catalogue: --atelier -----------------------------------------

// $HOME is a folder of the test, whose "Ovarel" holds a catalogue of its own,
// other than the working folder's.
class WorkshopCatalogue : public CatalogueCommand
{
protected:
    void SetUp() override
    {
        // Comes first: the relative "maison" below must be resolved in the scratch folder, not in
        // the folder the tests were started from.
        CatalogueCommand::SetUp();
#ifdef _WIN32
        // A skip in SetUp leaves out the test's body but TearDown still runs, so what the base
        // SetUp changed is put back.
        GTEST_SKIP() << "POSIX only: on Windows the workshop is in the Documents known folder, "
                        "which no variable moves, and a test never writes in the user's own";
#else
        // This `home` is a local pointer that hides the member of that name inside the `if`; the
        // lines after it use the member.
        if (const char *home = std::getenv("HOME"))
            m_home = home;
        // Made absolute, so that HOME still names the same folder if the working folder changes.
        home = fs::absolute("maison");
        workshop = home / "Ovarel";
        fs::create_directories(workshop);
        ::setenv("HOME", home.c_str(), 1);
        // Other materials than in the working folder's catalogue, so that a test can tell which of
        // the two was read or replaced.
        writeBytes(workshop / "matiere.ref", bytesOf(threeOthers()));
#endif
    }
    void TearDown() override
    {
#ifndef _WIN32
        // Same rule as for the state variable: a HOME that did not exist is removed again, not
        // left empty.
        if (m_home)
            ::setenv("HOME", m_home->c_str(), 1);
        else
            ::unsetenv("HOME");
#endif
        // Undone in the reverse order of SetUp, the base fixture last.
        CatalogueCommand::TearDown();
    }

    fs::path home;
    fs::path workshop;

private:
    // The HOME the process had before the test, or nothing if it had none.
    std::optional<std::string> m_home;
};

// Puts a path between the French quotation marks the messages use.
std::string shownPath(const fs::path &path)
{
    return "« " + path.string() + " »";
}

TEST_F(WorkshopCatalogue, EachCommandReadsTheWorkshopsCatalogue)
{
    // The control for the loop below: this listing names the working folder's catalogue and must
    // contain "PU rigide". Without that check at the end, the absence of the name under --atelier
    // would prove nothing.
    const std::string table = runCommand({"list", CatalogueFileName}).out;
    // The option is accepted on either side of the command's name.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"list", "--atelier"},
                                                 std::vector<std::string>{"--atelier", "list"}}) {
        const CommandRun run = runCommand(args);
        EXPECT_EQ(run.status, CommandSucceeded) << run.err;
        EXPECT_NE(run.out.find("Silicone"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("PU rigide"), std::string::npos) << run.out;
    }
    const CommandRun exported = runCommand({"export", "--atelier", "--separateur", ";"});
    EXPECT_EQ(exported.status, CommandSucceeded) << exported.err;
    EXPECT_EQ(exported.out, exportCatalogueCsv(threeOthers(), CsvForm::French).text);
    EXPECT_NE(table.find("PU rigide"), std::string::npos);
}

// The CSV is the working folder's; the catalogue replaced is the workshop's.
TEST_F(WorkshopCatalogue, ImportReplacesTheWorkshopsCatalogue)
{
    writeBytes("deux.csv", exportCatalogueCsv(twoMaterials()).text);
    const CommandRun run = runCommand({"import", "--atelier", "deux.csv"});
    EXPECT_EQ(run.status, CommandSucceeded) << run.err;
    // The workshop's catalogue replaced is the one kept in the state folder.
    EXPECT_TRUE(run.out.starts_with("2 matières écrites dans " +
                                    shownPath(workshop / "matiere.ref") + "\n" +
                                    "L'ancien catalogue est conservé dans « " + copies.string()))
        << run.out;
    EXPECT_EQ(readBytes(workshop / "matiere.ref"), bytesOf(twoMaterials()));
    // The default catalogue has the same file name as the workshop's; it must not be the one
    // written.
    EXPECT_EQ(readBytes("matiere.ref"), original);
}

// A row arranges a broken workshop and gives the exact message, where StatusCase gives just a part
// of one.
struct WorkshopFault
{
    const char *name;
    // Receives the workshop's path because it is known only once the fixture has run, long after
    // the table was built.
    std::function<void(const fs::path &workshop)> arrange;
    std::vector<std::string> args;
    int status;
    // Only the first "@" is replaced, so a message can name the folder once.
    std::string err; // "@" stands for the workshop folder
};

void PrintTo(const WorkshopFault &row, std::ostream *os)
{
    *os << row.name;
}

class WorkshopCatalogueFault : public WorkshopCatalogue,
                               public ::testing::WithParamInterface<WorkshopFault>
{
};

// Every failure says where the command looked, and nothing is created or
// written, neither in the workshop nor in the working folder.
TEST_P(WorkshopCatalogueFault, SaysWhereItLookedAndCreatesNothing)
{
    const WorkshopFault &row = GetParam();
    // The CSV is in place for the import rows, so their failure comes from the workshop and not
    // from a missing input.
    writeGoodCsv();
    row.arrange(workshop);
    // Noted after `arrange` and before the command, so the comparison below shows what the command
    // did and not what the row prepared. When the folder was removed this is false, and must still
    // be false afterwards.
    const bool folderThere = fs::exists(workshop);
    const fs::path catalogue = workshop / "matiere.ref";
    // Asks first whether there is a regular file: in some rows the catalogue is gone, or the
    // workshop is itself a file.
    const std::string before = fs::is_regular_file(catalogue) ? readBytes(catalogue) : "";
    const CommandRun run = runCommand(row.args);
    EXPECT_EQ(run.status, row.status);
    std::string expected = row.err;
    // The path is known only at run time, so it is put into the expected text here.
    if (const std::size_t at = expected.find('@'); at != std::string::npos)
        expected.replace(at, 1, workshop.string());
    EXPECT_EQ(run.err, "ovarel-catalogue : " + expected + "\n");
    EXPECT_EQ(fs::exists(workshop), folderThere);
    EXPECT_EQ(fs::is_regular_file(catalogue) ? readBytes(catalogue) : "", before);
    EXPECT_EQ(readBytes("matiere.ref"), original);
}

// The rows cover a workshop that is absent, one that is a file, one without a catalogue, and
// --atelier given together with a named catalogue. That last one is a fault in the arguments,
// hence CommandBadInput where the others have CommandFileFailed.
INSTANTIATE_TEST_SUITE_P(
    Faults, WorkshopCatalogueFault,
    ::testing::Values(
        WorkshopFault{"ListWithoutTheFolder", [](const fs::path &w) { fs::remove_all(w); },
                      std::vector<std::string>{"list", "--atelier"}, CommandFileFailed,
                      "pas de dossier de l'atelier « @ » : ovarel --atelier le crée à son "
                      "premier lancement"},
        WorkshopFault{"ImportWithoutTheFolder", [](const fs::path &w) { fs::remove_all(w); },
                      std::vector<std::string>{"import", "--atelier", "bon.csv"}, CommandFileFailed,
                      "pas de dossier de l'atelier « @ » : ovarel --atelier le crée à son "
                      "premier lancement"},
        WorkshopFault{"FolderIsAFile",
                      [](const fs::path &w) {
                          // The folder must go first: a file cannot be created under a name a
                          // folder still holds.
                          fs::remove_all(w);
                          writeBytes(w, "not a folder");
                      },
                      std::vector<std::string>{"export", "--atelier"}, CommandFileFailed,
                      "pas de dossier de l'atelier « @ » : ce n'est pas un dossier"},
        WorkshopFault{"NoCatalogueInTheFolder",
                      [](const fs::path &w) { fs::remove(w / "matiere.ref"); },
                      std::vector<std::string>{"list", "--atelier"}, CommandFileFailed,
                      "impossible d'ouvrir « @/matiere.ref » : fichier introuvable"},
        WorkshopFault{"CatalogueNamedToo", [](const fs::path &) {},
                      std::vector<std::string>{"list", "--atelier", "autre.ref"}, CommandBadInput,
                      "--atelier désigne déjà le catalogue : pas de CATALOGUE avec lui"}),
    [](const auto &info) { return std::string(info.param.name); });

// Without --atelier, a catalogue not found says in which folder it was looked
// for, and names the workshop's when there is one.
TEST_F(WorkshopCatalogue, MissingCatalogueSaysWhereAndNamesTheWorkshops)
{
    // The working folder as the system reports it, which can be spelled otherwise than the
    // fixture's path if a symbolic link leads there. This local name hides the fixture's `folder`.
    const fs::path folder = fs::current_path();
    fs::remove("matiere.ref");
    const CommandRun run = runCommand({"list"});
    EXPECT_EQ(run.status, CommandFileFailed);
    EXPECT_EQ(run.err, "ovarel-catalogue : impossible d'ouvrir « matiere.ref » : fichier "
                       "introuvable dans le dossier " +
                           shownPath(folder) +
                           "\n"
                           "ovarel-catalogue : le catalogue de l'atelier est " +
                           shownPath(workshop / "matiere.ref") + " : --atelier le lit\n");

    // The workshop folder itself stays, without a catalogue in it. The second line of the message
    // must then disappear, so the hint depends on the file and not on the folder.
    fs::remove(workshop / "matiere.ref");
    const CommandRun noWorkshop = runCommand({"export"});
    EXPECT_EQ(noWorkshop.err, "ovarel-catalogue : impossible d'ouvrir « matiere.ref » : fichier "
                              "introuvable dans le dossier " +
                                  shownPath(folder) + "\n");
}

// --- The starter catalogue and its source --------------------------------------

// data/matiere.csv is the export of data/matiere.ref, and builds it back.
TEST_F(CatalogueCommand, StarterSourceIsTheExportOfTheStarterCatalogue)
{
    // OVAREL_DATA_DIR is a string literal from the build, joined to the file name by the compiler.
    // Comparing the export byte for byte means a change to either data file must be matched in the
    // other.
    const CommandRun exported = runCommand({"export", OVAREL_DATA_DIR "/matiere.ref"});
    EXPECT_EQ(exported.status, CommandSucceeded);
    EXPECT_EQ(exported.out, readBytes(OVAREL_DATA_DIR "/matiere.csv"));

    // Written to a new name in the scratch folder, so the data folder is read and not changed.
    const CommandRun imported =
        runCommand({"import", OVAREL_DATA_DIR "/matiere.csv", "starter.ref"});
    EXPECT_EQ(imported.status, CommandSucceeded) << imported.err;
    EXPECT_EQ(readBytes("starter.ref"), readBytes(OVAREL_DATA_DIR "/matiere.ref"));
}

// --- The program itself --------------------------------------------------------

struct ProgramCase
{
    // Like the other tables, but with the status alone: the messages are already checked in this
    // process, and these rows test the way through the program.
    const char *name;
    std::vector<std::string> args;
    int status;
};

void PrintTo(const ProgramCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueProgram : public CatalogueCommand, public ::testing::WithParamInterface<ProgramCase>
{
};

// The installed command hands its arguments on and exits with the status.
TEST_P(CatalogueProgram, ExitsWithTheCommandsStatus)
{
    // Starts a separate process with the scratch folder as its working folder, so the program's
    // own handling of arguments, streams and exit status is what gets tested.
    const ProgramRun run = runProgram(OVAREL_CATALOGUE_COMMAND, GetParam().args, folder.path());
    EXPECT_EQ(run.status, GetParam().status) << run.out << run.err;
    // Holds because the one successful row exports the starter catalogue. Another successful row
    // with a different output would need an expected text of its own.
    if (GetParam().status == CommandSucceeded) {
        // Byte for byte: no line end is changed on the way out.
        EXPECT_EQ(run.out, readBytes(OVAREL_DATA_DIR "/matiere.csv"));
        EXPECT_EQ(run.err, "");
    }
}

// A catalogue in a folder whose names lie outside the ANSI code page: the
// arguments reach the command whole, and its messages name the file whole.
TEST_F(CatalogueCommand, ProgramTakesNamesOutsideTheCodePage)
{
    // The u8 literal tells the path its text is UTF-8, so the folder gets the right name whatever
    // the code page.
    const fs::path place = folder.path() / fs::path(u8"Résine Мастерская");
    fs::create_directory(place);
    fs::copy_file(OVAREL_DATA_DIR "/matiere.ref", place / "matiere.ref");
    // The same folder as above, spelled as the plain text an argument carries. The two literals
    // must stay alike, or the program would look for a folder that was not made.
    const std::string name = "Résine Мастерская/matiere.ref";
    const ProgramRun exported =
        runProgram(OVAREL_CATALOGUE_COMMAND, {"export", name}, folder.path());
    EXPECT_EQ(exported.status, CommandSucceeded) << exported.err;
    EXPECT_EQ(exported.out, readBytes(OVAREL_DATA_DIR "/matiere.csv"));
    // The folder exists and the file does not, so the message has to show the name that was
    // received; a character lost on the way in or out would make the comparison fail.
    const ProgramRun missing = runProgram(OVAREL_CATALOGUE_COMMAND,
                                          {"list", "Résine Мастерская/absente.ref"}, folder.path());
    EXPECT_EQ(missing.status, CommandFileFailed);
    EXPECT_EQ(missing.err,
              "ovarel-catalogue : impossible d'ouvrir « Résine Мастерская/absente.ref » : "
              "fichier introuvable dans le dossier « " +
                  utf8Of(folder.path()) + " »\n");
}

// One row for each of the three statuses the tests use, so a program that returned a fixed status,
// or just success or failure, would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CatalogueProgram,
    ::testing::Values(
        ProgramCase{"Success", {"export", OVAREL_DATA_DIR "/matiere.ref"}, CommandSucceeded},
        ProgramCase{"BadInput", {"exporter"}, CommandBadInput},
        ProgramCase{"FileError", {"export", "absent.ref"}, CommandFileFailed}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
