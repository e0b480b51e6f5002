// The journal's failures are told by its own French messages only: Qt's SQL
// drivers have nothing to say on the terminal (no connection removed while
// still in use, no prepared statement that could not be freed), whatever
// failed.

#include "JournalError.h"
#include "JournalFixtures.h"
#include "PostgresJournal.h"
#include "ServerFixtures.h"
#include "SqliteJournal.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A Qt message handler is a plain function with no argument of its own to carry a test's data, so
// the list it fills has to live outside the tests.
QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// What Qt says while `work` runs; a JournalError is expected from it.
QStringList qtMessagesOf(const std::function<void()> &work)
{
    // Cleared at each call, so that messages kept from an earlier run are not counted against this
    // one.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    try {
        work();
        // Reached only when nothing was thrown. ADD_FAILURE does not leave the function, so the
        // former handler is still put back below.
        ADD_FAILURE() << "no error";
    } catch (const JournalError &) {
    }
    qInstallMessageHandler(previous);
    return g_messages;
}

struct QuietCase
{
    const char *name;
    // Runs before the handler is installed: what Qt says while the file is being made is not
    // counted.
    std::function<void(JournalFolder &)> make; // the file given
    bool writing;
};

void PrintTo(const QuietCase &c, std::ostream *out)
{
    *out << c.name;
}

class QuietSqlite : public ::testing::TestWithParam<QuietCase>
{
};

TEST_P(QuietSqlite, FailsWithoutAWordFromQt)
{
    JournalFolder folder;
    GetParam().make(folder);
    // The journal is built and destroyed inside the lambda, so its closing is listened to as well
    // as its failed call. A connection removed while still in use would be told at that moment.
    const QStringList said = qtMessagesOf([&] {
        SqliteJournal journal(folder.journal());
        if (GetParam().writing)
            journal.append(sampleEntry(1));
        else
            journal.page({}, {}, 10);
    });
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
}

// The inner block ends the QSqlDatabase handle before removeDatabase(); with a handle left, Qt
// itself would warn that the connection is still in use.
void foreignDatabase(JournalFolder &folder)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
        db.setDatabaseName(folder.journal());
        db.open();
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, QuietSqlite,
    ::testing::Values(
        QuietCase{"ReaderOnAnEmptyFile",
                  [](JournalFolder &f) { writeBytes(f.journal().toStdString(), {}); }, false},
        QuietCase{"ReaderOnText",
                  [](JournalFolder &f) { writeBytes(f.journal().toStdString(), "texte\n"); },
                  false},
        QuietCase{"ReaderOnAForeignDatabase", foreignDatabase, false},
        QuietCase{"WriterOnAForeignDatabase", foreignDatabase, true},
        QuietCase{"WriterOnText",
                  [](JournalFolder &f) { writeBytes(f.journal().toStdString(), std::string(4096, 'x')); },
                  true}),
    [](const auto &info) { return std::string(info.param.name); });

// On the shop's server: a role refused, and a server gone after the
// connection prepared its queries.
TEST(QuietServer, RefusedRoleSaysNothingFromQt)
{
    SKIP_WITHOUT_SERVER();
    ServerDatabase database(testServerHost());
    const QStringList migrate =
        qtMessagesOf([&] { PostgresJournal(database.workstation()).migrate(); });
    EXPECT_TRUE(migrate.isEmpty()) << migrate.join(QLatin1Char('\n')).toStdString();
    // The owner makes the tables now, so that the next failure comes from the revoked SELECT and
    // not from a missing table.
    PostgresJournal(database.owner()).migrate();
    database.exec(QStringLiteral("REVOKE SELECT ON entries FROM %1").arg(database.workstationRole()));
    PostgresJournal journal(database.workstation());
    const QStringList read = qtMessagesOf([&] { journal.page({}, {}, 10); });
    EXPECT_TRUE(read.isEmpty()) << read.join(QLatin1Char('\n')).toStdString();
}

TEST(QuietServer, ServerGoneSaysNothingFromQt)
{
    SKIP_WITHOUT_SERVER();
    PrivateServer server;
    ServerDatabase database(server.host());
    PostgresJournal(database.owner()).migrate();
    PostgresJournal journal(database.workstation());
    // One write and one read succeed first: the stop then hits a connection that is already open
    // and has run its queries, not a first attempt to connect.
    journal.append(sampleEntry(1));
    ASSERT_EQ(journal.page({}, {}, 10).rows.size(), 1);
    server.stop();
    const QStringList said = qtMessagesOf([&] {
        journal.page({}, {}, 10);
    });
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
    // Started again before the locals go: journal, then database, then server are destroyed, in
    // the reverse order of their declaration.
    server.start();
}

} // namespace
