#include "ServerSettings.h"

#include <QSettings>

namespace {

const QString Group = QStringLiteral("journal/serveur");

} // namespace

QString ServerSettings::shown() const
{
    QString where = user.isEmpty() ? QString() : user + QLatin1Char('@');
    where += host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
    return where;
}

ServerSettings loadServerSettings(QSettings &settings)
{
    ServerSettings server;
    settings.beginGroup(Group);
    server.host = settings.value(QStringLiteral("hote")).toString().trimmed();
    const int port = settings.value(QStringLiteral("port"), server.port).toInt();
    if (port > 0 && port < 65536)
        server.port = port;
    server.database = settings.value(QStringLiteral("base")).toString().trimmed();
    server.user = settings.value(QStringLiteral("role")).toString().trimmed();
    const int timeout = settings.value(QStringLiteral("delai_s"), server.connectTimeoutS).toInt();
    if (timeout >= 2 && timeout <= 60)
        server.connectTimeoutS = timeout;
    settings.endGroup();
    return server;
}

void saveServerSettings(QSettings &settings, const ServerSettings &server)
{
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("hote"), server.host);
    settings.setValue(QStringLiteral("port"), server.port);
    settings.setValue(QStringLiteral("base"), server.database);
    settings.setValue(QStringLiteral("role"), server.user);
    settings.setValue(QStringLiteral("delai_s"), server.connectTimeoutS);
    settings.endGroup();
}
