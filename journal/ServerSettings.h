#pragma once

// Where the shop's journal server is: host, port, database and role. The
// password is never kept here: libpq reads it from ~/.pgpass (or the file
// PGPASSFILE names) or from PGPASSWORD.

#include <QString>

struct ServerSettings
{
    // A host name, an address, or the folder of a Unix socket ("/run/postgresql").
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // How long a connection may take before the server counts as unreachable.
    int connectTimeoutS = 5;

    // No host or no database: the workstation's own journal is used.
    bool isSet() const { return !host.isEmpty() && !database.isEmpty(); }
    // "user@host:port/database", as the user knows it.
    QString shown() const;

    bool operator==(const ServerSettings &) const = default;
};
