/*
 * Opens the user's settings and reads them with a fallback to earlier key names. Values are
 * written under the current keys alone, and those are looked up first, so one save is enough to
 * make the earlier names irrelevant here. Ranges are checked on loading, not on saving.
 */
#include "UserSettings.h"

namespace {

struct EarlierName
{
    const char *key;
    const char *earlier;
};

// Keys that earlier versions wrote under another name.
constexpr EarlierName EarlierNames[] = {
    {SettingKey::ServerHost, "journal/serveur/hote"},
    {SettingKey::ServerPort, "journal/serveur/port"},
    {SettingKey::ServerDatabase, "journal/serveur/base"},
    {SettingKey::ServerRole, "journal/serveur/role"},
    {SettingKey::ServerTimeoutS, "journal/serveur/delai_s"},
};

QString text(const char *key)
{
    return QLatin1String(key);
}

} // namespace

QSettings userSettings()
{
    // QSettings cannot be copied; returning the temporary itself builds it directly in the caller.
    return QSettings(QSettings::UserScope, QStringLiteral("Ovarel"), QStringLiteral("Ovarel"));
}

QVariant readSetting(const QSettings &settings, const char *key, const QVariant &fallback)
{
    // Presence counts, not content: a host saved as empty stays empty and does not bring back the
    // earlier name's value.
    if (settings.contains(text(key)))
        return settings.value(text(key));
    for (const EarlierName &name : EarlierNames) {
        if (qstrcmp(name.key, key) == 0 && settings.contains(text(name.earlier)))
            return settings.value(text(name.earlier));
    }
    return fallback;
}

ServerSettings loadServerSettings()
{
    const QSettings settings = userSettings();
    ServerSettings server;
    server.host = readSetting(settings, SettingKey::ServerHost).toString().trimmed();
    const int port = readSetting(settings, SettingKey::ServerPort, server.port).toInt();
    // Text that is no number reads as 0, so it keeps the default port, as 65536 does.
    if (port > 0 && port < 65536)
        server.port = port;
    server.database = readSetting(settings, SettingKey::ServerDatabase).toString().trimmed();
    server.user = readSetting(settings, SettingKey::ServerRole).toString().trimmed();
    const int timeout =
        readSetting(settings, SettingKey::ServerTimeoutS, server.connectTimeoutS).toInt();
    // Both ends count: 2 and 60 are taken, 1 and 61 leave the default.
    if (timeout >= 2 && timeout <= 60)
        server.connectTimeoutS = timeout;
    return server;
}

void saveServerSettings(const ServerSettings &server)
{
    QSettings settings = userSettings();
    settings.setValue(text(SettingKey::ServerHost), server.host);
    settings.setValue(text(SettingKey::ServerPort), server.port);
    settings.setValue(text(SettingKey::ServerDatabase), server.database);
    settings.setValue(text(SettingKey::ServerRole), server.user);
    settings.setValue(text(SettingKey::ServerTimeoutS), server.connectTimeoutS);
}
