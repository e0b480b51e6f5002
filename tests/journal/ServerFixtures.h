#pragma once

// The shop server's tests reach a real PostgreSQL: the one ./test.sh started
// (its socket folder in OVAREL_TEST_PGHOST), or one of their own started by
// tests/journal/pg_server.sh when they stop and start it. Without
// OVAREL_TEST_PGHOST they are skipped, so that a ctest run without a server
// still passes.

#include "ServerSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>

#define SKIP_WITHOUT_SERVER()                                                                      \
    do {                                                                                           \
        if (testServerHost().isEmpty())                                                            \
            GTEST_SKIP() << "OVAREL_TEST_PGHOST is not set: no PostgreSQL server to test "         \
                            "against (./test.sh starts one)";                                      \
    } while (false)

inline QString testServerHost()
{
    return qEnvironmentVariable("OVAREL_TEST_PGHOST");
}

// The password of every role the tests make; libpq finds it in the
// ~/.pgpass-like file PGPASSFILE names, as a shop's workstation would.
inline const QString TestPassword = QStringLiteral("essai-coulee-42");

inline void useTestPasswordFile()
{
    const QString path = QDir::temp().filePath(
        QStringLiteral("ovarel-pgpass-%1").arg(QCoreApplication::applicationPid()));
    if (qEnvironmentVariable("PGPASSFILE") == path)
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(QStringLiteral("*:*:*:*:%1\n").arg(TestPassword).toUtf8());
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("PGPASSFILE", path.toLocal8Bit());
}

// Runs SQL as the server's superuser (trusted on the socket).
class AdminConnection
{
public:
    AdminConnection(const QString &host, const QString &database)
        : m_name(QStringLiteral("ovarel-test-admin-%1").arg(++counter()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(host);
        db.setDatabaseName(database);
        db.setUserName(QStringLiteral("ovarel_admin"));
        if (!db.open())
            ADD_FAILURE() << "admin connection: " << db.lastError().text().toStdString();
    }
    ~AdminConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminConnection(const AdminConnection &) = delete;
    AdminConnection &operator=(const AdminConnection &) = delete;

    // Runs `sql`; the error's text, or empty.
    QString exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) ? QString() : q.lastError().text();
    }
    QVariant value(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }

    static std::atomic<int> &counter()
    {
        static std::atomic<int> n{0};
        return n;
    }

private:
    QString m_name;
};

// A database of its own on the server, as a shop sets it up (README): an
// owner role that migrates, a workstation role with SELECT and INSERT only.
// Dropped with its roles at the end.
class ServerDatabase
{
public:
    explicit ServerDatabase(const QString &host) : m_host(host)
    {
        useTestPasswordFile();
        const QString tag = QStringLiteral("%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(++AdminConnection::counter());
        m_database = QStringLiteral("ovarel_t_") + tag;
        m_owner = QStringLiteral("ovarel_owner_") + tag;
        m_workstation = QStringLiteral("ovarel_poste_") + tag;
        AdminConnection admin(host, QStringLiteral("postgres"));
        for (const QString &role : {m_owner, m_workstation})
            EXPECT_EQ(
                admin.exec(
                    QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, TestPassword)),
                QString());
        EXPECT_EQ(
            admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(m_database, m_owner)),
            QString());
        AdminConnection inside(host, m_database);
        EXPECT_EQ(inside.exec(QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA public"
                                             " GRANT SELECT, INSERT ON TABLES TO %2")
                                  .arg(m_owner, m_workstation)),
                  QString());
    }
    ~ServerDatabase()
    {
        AdminConnection admin(m_host, QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1, %2").arg(m_owner, m_workstation));
    }
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    ServerSettings owner() const { return settings(m_owner); }
    ServerSettings workstation() const { return settings(m_workstation); }
    QString name() const { return m_database; }
    QString workstationRole() const { return m_workstation; }
    // Runs SQL in the database as the superuser.
    QString exec(const QString &sql) { return AdminConnection(m_host, m_database).exec(sql); }
    QVariant value(const QString &sql) { return AdminConnection(m_host, m_database).value(sql); }

private:
    ServerSettings settings(const QString &role) const
    {
        ServerSettings s;
        s.host = m_host;
        s.database = m_database;
        s.user = role;
        s.connectTimeoutS = 2;
        return s;
    }

    QString m_host;
    QString m_database;
    QString m_owner;
    QString m_workstation;
};

// A server of the test's own, that it may stop and start: a folder of its own
// under /tmp, removed at the end.
class PrivateServer
{
public:
    PrivateServer() { m_folder = run({QStringLiteral("start")}).trimmed(); }
    ~PrivateServer()
    {
        if (!m_folder.isEmpty())
            run({QStringLiteral("remove"), m_folder});
    }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    QString host() const { return m_folder; }
    void stop() { run({QStringLiteral("stop"), m_folder}); }
    void start() { run({QStringLiteral("start"), m_folder}); }

private:
    static QString run(const QStringList &arguments)
    {
        QProcess script;
        script.start(QStringLiteral(OVAREL_PG_SERVER_SCRIPT), arguments);
        if (!script.waitForFinished(60000) || script.exitCode() != 0)
            ADD_FAILURE() << "pg_server.sh " << arguments.join(QLatin1Char(' ')).toStdString()
                          << ": " << script.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(script.readAllStandardOutput());
    }

    QString m_folder;
};
