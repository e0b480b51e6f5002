/*
 * Exercises the journal command at two levels: called in process through runJournalCommand, with
 * its output and errors caught in strings, and run as a separate program, where exit status,
 * environment and user rights count too. A typical test writes a journal in a temporary folder,
 * lets the store close, runs list or export, then compares status, text and sometimes the folder's
 * contents before and after. Parameterised tables hold the filters, wrong calls, foreign files and
 * file modes. The server tests need a PostgreSQL host: one is skipped without it, another leaves
 * out its server calls.
 */
#include "JournalCommand.h"

#include "ChildProcess.h"
#include "JournalCsv.h"
#include "JournalFixtures.h"
#include "NetworkFileSystem.h"
#include "PostgresJournal.h"
#include "ServerFixtures.h"
#include "SqliteJournal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

#include <filesystem>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What one call gave back, in process: the status and the two streams kept apart, so that a test
// can require one to be empty while it reads the other.
struct CommandRun
{
    // Starts at a value that is none of the expected statuses 0, 1 and 2.
    int status = -1;
    std::string out;
    std::string err;
};

CommandRun runCommand(std::vector<std::string> args)
{
    // String streams take the place of the terminal, so this sees only what the command writes to
    // the streams it is handed. Text that a library sends straight to stderr escapes it; the tests
    // that care about that use runProgram.
    std::ostringstream out, err;
    CommandRun run;
    run.status = runJournalCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

int lineCount(const std::string &text)
{
    // Counts line ends, not lines: a last line without its newline is not counted, so an expected
    // count also requires the final newline.
    return int(std::count(text.begin(), text.end(), '\n'));
}

// For tests that own their JournalFolder instead of inheriting one. The arguments come by value,
// so the caller's list is left alone.
std::vector<std::string> with(const JournalFolder &folder, std::vector<std::string> args)
{
    args.push_back("--journal");
    args.push_back(folder.journal().toStdString());
    return args;
}

// Gives each test a fresh folder with a closed journal of four entries. The counts in the filter
// table depend on exactly these entries.
class JournalCommandTest : public ::testing::Test
{
protected:
    JournalFolder folder;
    QList<JournalEntry> entries;

    void SetUp() override
    {
        // Local to SetUp, so the store is destroyed before the test body runs and the command
        // opens a journal nobody else holds.
        SqliteJournal journal(folder.journal());
        const char *materials[] = {"Résine PU", "Silicone", "Résine PU", "Époxy"};
        for (int n = 1; n <= 4; ++n) {
            JournalEntry e = sampleEntry(n, QString::fromUtf8(materials[n - 1]));
            // Entries 1 to 4 fall on the 14th to the 17th of the month, one a day. At 10:00 UTC it
            // is 11:00 in Paris in winter, so the day is the same in both zones and the date
            // filters do not depend on the conversion.
            e.recordedAt = QDateTime(QDate(2026, 12, 13 + n), QTime(10, 0), QTimeZone::utc());
            journal.append(e);
            entries.append(e);
        }
    }

    // Hides the free function of the same name inside the fixture's tests and supplies the
    // fixture's own folder. It works on a copy, which lets a test reuse its list without gathering
    // a second --journal.
    std::vector<std::string> with(std::vector<std::string> args)
    {
        args.push_back("--journal");
        args.push_back(folder.journal().toStdString());
        return args;
    }
};

// The last entry appended, number 4 of the 17th, must come right under the header.
TEST_F(JournalCommandTest, ListShowsEveryEntryNewestFirst)
{
    const CommandRun run = runCommand(with({"list"}));
    EXPECT_EQ(run.status, JournalCommandSucceeded) << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::string header, newest;
    std::getline(lines, header);
    std::getline(lines, newest);
    EXPECT_TRUE(header.starts_with("Date")) << header;
    EXPECT_NE(header.find("Opérateur"), std::string::npos);
    EXPECT_TRUE(newest.starts_with("2026-12-17")) << newest;
    EXPECT_NE(newest.find("Époxy"), std::string::npos);
    // The real grams, two decimals and a point, as the window shows numbers.
    EXPECT_NE(newest.find("104.50"), std::string::npos) << newest;
    EXPECT_NE(run.out.find("4 entrées\n"), std::string::npos);
    // One header, four entries and the closing count line make six.
    EXPECT_EQ(lineCount(run.out), 6);
}

struct FilterCase
{
    // Becomes the test's name through the generator at the end of the table, so it must be unique
    // there and hold only letters, digits and underscores, as GoogleTest requires.
    const char *name;
    std::vector<std::string> options;
    // Entries expected to pass the filter, without the header or the count line.
    int entries;
};

// Takes WithParamInterface beside the fixture, not TestWithParam, which would bring in a second
// ::testing::Test base.
class JournalCommandFilterTest : public JournalCommandTest,
                                 public ::testing::WithParamInterface<FilterCase>
{
};

// The same filters for list and export.
TEST_P(JournalCommandFilterTest, ListAndExportFollowTheFilter)
{
    std::vector<std::string> args = {"list"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const CommandRun list = runCommand(with(args));
    EXPECT_EQ(list.status, JournalCommandSucceeded) << list.err;
    // The header and the count line are printed even when nothing matches: the Operator row
    // expects 0 + 2 = 2 lines.
    EXPECT_EQ(lineCount(list.out), GetParam().entries + 2) << list.out;

    // Only the command word changes, so export gets exactly the options list had.
    args[0] = "export";
    const CommandRun csv = runCommand(with(args));
    EXPECT_EQ(csv.status, JournalCommandSucceeded) << csv.err;
    // Records are counted after parsing, since a quoted CSV field may itself contain line ends.
    // The header is one record, so the Operator row, with no match, still expects one.
    EXPECT_EQ(readCsv(csv.out, ',').size(), std::size_t(GetParam().entries + 1)) << csv.out;
}

// Both bounds include their day: from the 16th leaves entries 3 and 4, up to the 15th leaves 1 and
// 2, and the 15th to the 15th leaves entry 2 alone. Material matches entries 1 and 3, while
// MaterialJoined covers the --option=value spelling.
INSTANTIATE_TEST_SUITE_P(
    Filters, JournalCommandFilterTest,
    ::testing::Values(FilterCase{"None", {}, 4},
                      FilterCase{"Material", {"--matiere", "Résine PU"}, 2},
                      FilterCase{"MaterialJoined", {"--matiere=Silicone"}, 1},
                      FilterCase{"From", {"--depuis", "2026-12-16"}, 2},
                      FilterCase{"To", {"--jusqu-a", "2026-12-15"}, 2},
                      FilterCase{"Range", {"--depuis", "2026-12-15", "--jusqu-a", "2026-12-15"}, 1},
                      FilterCase{"Text", {"--texte", "LB-3"}, 1},
                      FilterCase{"Operator", {"--operateur", "Personne"}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The export is the journal's own CSV: the same bytes as writeJournalCsv.
TEST_F(JournalCommandTest, ExportIsTheJournalCsv)
{
    // Ties each separator to the form it must select: the comma to Plain, the semicolon to French.
    // A new form needs its pair here.
    for (const auto &[separator, form] :
         {std::pair{",", CsvForm::Plain}, std::pair{";", CsvForm::French}}) {
        const CommandRun run = runCommand(with({"export", "--separateur", separator}));
        EXPECT_EQ(run.status, JournalCommandSucceeded) << run.err;
        SqliteJournal journal(folder.journal());
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        // The empty filter matches the command line above, which gives none, so both sides cover
        // all four entries.
        writeJournalCsv(journal, {}, form, buffer);
        EXPECT_EQ(run.out, expected.toStdString());
    }
}

struct WrongCall
{
    const char *name;
    std::vector<std::string> args;
    const char *says;
};

// Has no journal folder: the calls must be refused for their arguments alone, whatever journals
// the machine has.
class JournalCommandWrongCallTest : public ::testing::TestWithParam<WrongCall>
{
};

TEST_P(JournalCommandWrongCallTest, IsRefusedWithStatus2)
{
    const CommandRun run = runCommand(GetParam().args);
    EXPECT_EQ(run.status, JournalCommandWrongCall);
    // Nothing may reach the output, so a script that redirects an export does not take an error
    // message for data.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos);
}

// Each row holds one mistake. ImpossibleDate has the right form but names a 30th of February, so
// checking the pattern is not enough. ReversedRange starts one day after it ends, where the Range
// filter above, with equal bounds, is accepted. BadPort is a number, but above 65535.
INSTANTIATE_TEST_SUITE_P(
    Calls, JournalCommandWrongCallTest,
    ::testing::Values(
        WrongCall{"NoCommand", {}, "commande manquante"},
        WrongCall{"UnknownCommand", {"lister"}, "commande inconnue « lister »"},
        WrongCall{"UnknownOption", {"list", "--matière", "x"}, "option inconnue"},
        WrongCall{"BadDate", {"list", "--depuis", "16/12/2026"}, "AAAA-MM-JJ"},
        WrongCall{"ImpossibleDate", {"list", "--jusqu-a", "2026-02-30"}, "AAAA-MM-JJ"},
        WrongCall{"MissingValue", {"export", "--matiere"}, "attend une valeur"},
        WrongCall{"BadSeparator", {"export", "--separateur", "\t"}, "« , » ou « ; »"},
        WrongCall{"SeparatorForList", {"list", "--separateur", ";"}, "que pour export"},
        WrongCall{"ReversedRange",
                  {"list", "--depuis", "2026-12-17", "--jusqu-a", "2026-12-16"},
                  "après"},
        WrongCall{"TwoCommands", {"list", "export"}, "en trop"},
        WrongCall{"MigrateWithoutServer", {"migrer"}, "--hote et --base"},
        WrongCall{"ServerWithoutDatabase", {"list", "--hote", "/tmp"}, "--hote et --base"},
        WrongCall{"ServerAndFile",
                  {"list", "--hote", "h", "--base", "b", "--journal", "j"},
                  "s'excluent"},
        WrongCall{"MigrateWithFilter",
                  {"migrer", "--hote", "h", "--base", "b", "--matiere", "x"},
                  "pas de filtre"},
        WrongCall{
            "BadPort", {"list", "--hote", "h", "--base", "b", "--port", "99999"}, "1 à 65535"}),
    [](const auto &info) { return std::string(info.param.name); });

// The pieces are looked for one by one in the output stream, in any order, so the help may be laid
// out anew as long as they all remain.
TEST(JournalCommand, HelpTellsTheCommandsOptionsAndStatuses)
{
    const CommandRun run = runCommand({"--help"});
    EXPECT_EQ(run.status, JournalCommandSucceeded);
    for (const char *piece :
         {"list", "export", "--depuis", "--jusqu-a", "--matiere", "--separateur ';'",
          "Code de sortie : 0 réussite, 1 journal", "2 appel incorrect", "journal.sqlite"})
        EXPECT_NE(run.out.find(piece), std::string::npos) << piece;
}

TEST(JournalCommand, MissingJournalIsStatus1AndIsNotCreated)
{
    JournalFolder folder;
    const CommandRun run = runCommand({"list", "--journal", folder.journal().toStdString()});
    EXPECT_EQ(run.status, JournalCommandUnreadable);
    EXPECT_NE(run.err.find("aucun journal des coulées"), std::string::npos) << run.err;
    // Opening a SQLite file for reading and writing can create it, so a mistyped path would leave
    // an empty journal behind; the command must report the absence and leave nothing.
    EXPECT_FALSE(QFile::exists(folder.journal()));
}

TEST(JournalCommand, UnreadableJournalIsStatus1)
{
    JournalFolder folder;
    // Not empty, so this reaches the refusal of foreign content and not the separate message for
    // an empty file.
    writeBytes(folder.journal().toStdString(), std::string(4096, 'x'));
    const CommandRun run = runCommand({"export", "--journal", folder.journal().toStdString()});
    EXPECT_EQ(run.status, JournalCommandUnreadable);
    EXPECT_NE(run.err.find("n'est pas un journal des coulées"), std::string::npos) << run.err;
}

TEST_F(JournalCommandTest, JournalOnANetworkShareIsStatus1)
{
    // Replaces the file system query with a fixed answer for any path, so the refusal can be
    // tested on a local folder without mounting a share.
    setFileSystemProbe([](const QString &) -> std::optional<quint64> { return 0x6969; });
    const CommandRun run = runCommand(with({"list"}));
    // The probe is cleared before the checks, so that the fake answer is not left for the tests
    // that follow in this process.
    setFileSystemProbe({});
    EXPECT_EQ(run.status, JournalCommandUnreadable);
    EXPECT_NE(run.err.find("partage réseau"), std::string::npos) << run.err;
}

// The program itself: its exit statuses as a script sees them, and the
// journal of $XDG_DATA_HOME by default.
struct ProgramCase
{
    const char *name;
    // Pasted unquoted into a shell line, so the shell splits it into words: a value with a space
    // would need its own quotes.
    const char *args;
    int status;
};

class JournalProgram : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(JournalProgram, ExitStatus)
{
    JournalFolder folder;
    const QString journal = folder.file(QStringLiteral("ovarel/journal.sqlite"));
    {
        // The inner block closes the store before the program starts in another process.
        SqliteJournal store(journal);
        store.append(sampleEntry(1));
    }
    // The variable is set for this one command only and points at the test's folder, so rows
    // without --journal find the journal made above. The folder and the program are quoted against
    // spaces, and errors are merged into the output for the failure message.
    const std::string line = "XDG_DATA_HOME='" + folder.path().string() + "' '" +
                             OVAREL_JOURNAL_COMMAND + "' " + GetParam().args + " 2>&1";
    std::FILE *pipe = ::popen(line.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads to the end before pclose: closing early could break the pipe under a program still
    // writing and change the status being tested.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose returns a wait status, not the exit code. It has to be checked with WIFEXITED before
    // WEXITSTATUS has a meaning.
    const int wait = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), GetParam().status) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, JournalProgram,
    ::testing::Values(ProgramCase{"Success", "export", JournalCommandSucceeded},
                      ProgramCase{"Help", "--help", JournalCommandSucceeded},
                      ProgramCase{"Unreadable", "list --journal /nulle-part/journal.sqlite",
                                  JournalCommandUnreadable},
                      ProgramCase{"WrongCall", "lister", JournalCommandWrongCall}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Reading never writes --------------------------------------------------------

namespace fs = std::filesystem;

// The names and bytes of every file in a folder.
std::map<std::string, std::string> folderState(const fs::path &folder)
{
    // A map sorts by name, so two states compare equal whatever order the folder is listed in, and
    // a file left beside the journal shows up as one more key.
    std::map<std::string, std::string> state;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        state[entry.path().filename().string()] = readBytes(entry.path());
    return state;
}

// A file that is not a journal: the command says so in one line, status 1,
// and the folder is as it was.
struct NotAJournal
{
    const char *name;
    std::string bytes; // empty: an empty file
    const char *sql;   // else another program's database made by this statement
    const char *says;
};

// GoogleTest finds this by argument lookup, so it must stay in the type's namespace. Without it a
// failing case would be printed as the raw bytes of the struct.
void PrintTo(const NotAJournal &c, std::ostream *out)
{
    *out << c.name;
}

class JournalCommandNotAJournal : public ::testing::TestWithParam<NotAJournal>
{
};

TEST_P(JournalCommandNotAJournal, IsRefusedInOneLineAndLeftAsItWas)
{
    JournalFolder folder;
    if (GetParam().sql == nullptr) {
        writeBytes(folder.journal().toStdString(), GetParam().bytes);
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(folder.journal());
        ASSERT_TRUE(db.open());
        // The query is a temporary, gone at the end of the statement, so none is left holding the
        // connection when it is closed.
        QSqlQuery(db).exec(QString::fromUtf8(GetParam().sql));
        db.close();
        // Lets go of the last handle before removeDatabase, which otherwise warns that the
        // connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    // Taken once the other database is closed, so that its own side files cannot be mistaken for
    // something the command did.
    const auto before = folderState(folder.path());
    for (const char *command : {"list", "export"}) {
        const CommandRun run = runCommand(with(folder, {command}));
        EXPECT_EQ(run.status, JournalCommandUnreadable) << command;
        EXPECT_EQ(run.out, "") << command;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_TRUE(run.err.starts_with("ovarel-journal : Le fichier « ")) << run.err;
        EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
        // Compared inside EXPECT_TRUE so that a failure names the command instead of printing the
        // files' bytes.
        EXPECT_TRUE(folderState(folder.path()) == before) << command << ": the folder changed";
    }
}

// TableNamedEntries is a valid SQLite database with a table called entries but other columns, so
// neither the file format nor that table name is enough to pass for a journal.
INSTANTIATE_TEST_SUITE_P(
    Files, JournalCommandNotAJournal,
    ::testing::Values(
        NotAJournal{"Empty", "", nullptr, "est vide : ce n'est pas un journal des coulées."},
        NotAJournal{"TableNamedEntries", "",
                    "CREATE TABLE entries (id INTEGER PRIMARY KEY, amount REAL)",
                    "n'est pas un journal des coulées."},
        NotAJournal{"Text", std::string(4096, 'x'), nullptr, "n'est pas un journal des coulées"}),
    [](const auto &info) { return std::string(info.param.name); });

// list and export of a journal written and closed: not a byte nor a file more.
TEST_F(JournalCommandTest, ListAndExportLeaveTheFolderAsItWas)
{
    const auto before = folderState(folder.path());
    // The journal must be alone at the start: a side file left over from SetUp would hide one the
    // command leaves.
    ASSERT_EQ(before.size(), 1u);
    for (const char *command : {"list", "export"}) {
        const CommandRun run = runCommand(with({command}));
        EXPECT_EQ(run.status, JournalCommandSucceeded) << run.err;
        EXPECT_TRUE(folderState(folder.path()) == before) << command << ": the folder changed";
    }
}

// A journal the reader may not write, in a folder it may not write: the
// program run as an unprivileged user. Cleanly closed and written by no one,
// it is read as it is; one that its owner may still write cannot be read
// safely without the files SQLite would make beside it, and is refused so.
struct ReadOnlyCase
{
    const char *name;
    mode_t fileMode;
    int status;
    const char *says; // in the output, or in the error
};

void PrintTo(const ReadOnlyCase &c, std::ostream *out)
{
    *out << c.name;
}

class JournalProgramReadOnly : public ::testing::TestWithParam<ReadOnlyCase>
{
};

TEST_P(JournalProgramReadOnly, ReadsWhatNoOneCanWrite)
{
    // Only root may switch to another user, and root itself ignores the mode bits under test, so
    // the case means nothing without setpriv.
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    JournalFolder folder;
    const fs::path shelf = folder.path() / "lecture";
    fs::create_directory(shelf);
    const QString path = QString::fromStdString((shelf / "journal.sqlite").string());
    {
        SqliteJournal journal(path);
        journal.append(sampleEntry(1));
        journal.append(sampleEntry(2));
    }
    // The other user must be able to pass through the outer folder to reach the shelf.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.toStdString().c_str(), GetParam().fileMode), 0);
    // Comes after the journal is written and closed. With 0555 the unprivileged program can list
    // the shelf and open its files but cannot create any there.
    ASSERT_EQ(::chmod(shelf.c_str(), 0555), 0);
    const auto before = folderState(shelf);
    for (const char *command : {"list", "export"}) {
        // User, group and supplementary groups are all changed: a group kept from root could still
        // grant access.
        const ProgramRun run =
            runProgram("/usr/bin/setpriv",
                       {"--reuid=65534", "--regid=65534", "--clear-groups",
                        OVAREL_JOURNAL_COMMAND, command, "--journal", path.toStdString()},
                       folder.path());
        EXPECT_EQ(run.status, GetParam().status) << command << ": " << run.err;
        EXPECT_NE((run.status == 0 ? run.out : run.err).find(GetParam().says), std::string::npos)
            << command << ": " << run.out << run.err;
        if (run.status != 0) {
            EXPECT_EQ(lineCount(run.err), 1) << run.err;
        }
        EXPECT_TRUE(folderState(shelf) == before) << command << ": the folder changed";
    }
    ::chmod(shelf.c_str(), 0755);
}

// The program's user can write to neither file. What differs is the owner's write bit: 0444 is
// read, 0644 is refused.
INSTANTIATE_TEST_SUITE_P(
    Modes, JournalProgramReadOnly,
    ::testing::Values(ReadOnlyCase{"NoOneMayWrite", 0444, JournalCommandSucceeded, "LA-2"},
                      ReadOnlyCase{"ItsOwnerMayWrite", 0644, JournalCommandUnreadable,
                                   "ne peut pas être lu d'ici"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every error of the program is one French line: nothing from Qt or libpq
// before it, on the workstation's journal as on the shop's server.
TEST(JournalProgramErrors, AreOneFrenchLine)
{
    JournalFolder folder;
    writeBytes(folder.journal().toStdString(), {});
    std::vector<std::vector<std::string>> calls = {
        {"list", "--journal", folder.journal().toStdString()},
        {"export", "--journal", folder.file(QStringLiteral("absent.sqlite")).toStdString()}};
    // Stays null without a test server; the two local calls are then still checked.
    std::unique_ptr<ServerDatabase> database;
    if (!testServerHost().isEmpty()) {
        database = std::make_unique<ServerDatabase>(testServerHost());
        const ServerSettings poste = database->workstation();
        const std::vector<std::string> server = {"--hote", poste.host.toStdString(), "--base",
                                                 poste.database.toStdString(), "--role",
                                                 poste.user.toStdString()};
        // Refused the schema's tables, then after the owner's migration, its
        // notices (tables already there) kept off the terminal, then refused
        // the reading.
        calls.push_back({"migrer"});
        calls.back().insert(calls.back().end(), server.begin(), server.end());
        calls.push_back({"list", "--hote", poste.host.toStdString(), "--base", "ovarel_aucune",
                         "--role", poste.user.toStdString()});
    }
    for (const auto &args : calls) {
        // Run as a real process, so that anything a library prints directly to stderr is caught
        // and breaks the count of one line.
        const ProgramRun run = runProgram(OVAREL_JOURNAL_COMMAND, args, folder.path());
        EXPECT_EQ(run.status, JournalCommandUnreadable) << args.front() << ": " << run.err;
        EXPECT_EQ(run.out, "") << args.front();
        EXPECT_EQ(lineCount(run.err), 1) << args.front() << ": " << run.err;
        EXPECT_TRUE(run.err.starts_with("ovarel-journal : ")) << run.err;
    }
    // Comes after the refused calls, which are expected to meet a database whose schema is not
    // there yet.
    if (database) {
        const ServerSettings owner = database->owner();
        const std::vector<std::string> migrate = {"migrer",
                                                  "--hote",
                                                  owner.host.toStdString(),
                                                  "--base",
                                                  owner.database.toStdString(),
                                                  "--role",
                                                  owner.user.toStdString()};
        // The same command twice, and the order matters: the first run applies the steps, the
        // second finds nothing left to do.
        for (const char *expected : {"étapes appliquées", "est à jour"}) {
            const ProgramRun run = runProgram(OVAREL_JOURNAL_COMMAND, migrate, folder.path());
            EXPECT_EQ(run.status, JournalCommandSucceeded) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
        }
    }
}

// migrer on a real server: the owner makes the schema once, the
// workstation's role may not, and list reads the server's entries.
TEST(JournalCommandServer, MigrateThenList)
{
    SKIP_WITHOUT_SERVER();
    ServerDatabase database(testServerHost());
    const auto call = [](const std::string &command, const ServerSettings &s) {
        return runCommand({command, "--hote", s.host.toStdString(), "--base",
                           s.database.toStdString(), "--role", s.user.toStdString()});
    };
    // The refusal is tried first, on a database nobody has migrated, so there is still work that
    // the role lacks the rights to do.
    const CommandRun refused = call("migrer", database.workstation());
    EXPECT_EQ(refused.status, JournalCommandUnreadable);
    EXPECT_NE(refused.err.find("droits insuffisants"), std::string::npos) << refused.err;

    const CommandRun first = call("migrer", database.owner());
    EXPECT_EQ(first.status, JournalCommandSucceeded) << first.err;
    EXPECT_NE(first.out.find("étapes appliquées : 1, 2"), std::string::npos) << first.out;
    const CommandRun again = call("migrer", database.owner());
    EXPECT_EQ(again.status, JournalCommandSucceeded) << again.err;
    EXPECT_NE(again.out.find("est à jour"), std::string::npos) << again.out;

    // Written with the workstation's role: it may add and read entries although it was refused the
    // migration.
    PostgresJournal(database.workstation()).append(sampleEntry(1));
    const CommandRun listed = call("list", database.workstation());
    EXPECT_EQ(listed.status, JournalCommandSucceeded) << listed.err;
    EXPECT_NE(listed.out.find("1 entrée"), std::string::npos) << listed.out;
}
} // namespace

// In the Paris time zone, as the journal's own tests, whatever the machine's.
int main(int argc, char **argv)
{
    // Set before the application object and any date conversion, so the C library and Qt both work
    // in the same zone.
    qputenv("TZ", "Europe/Paris");
    tzset();
    // Qt needs an application object before its SQL drivers are used, which is why the tests have
    // their own main.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
