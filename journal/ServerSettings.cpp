/*
 * Joins the server settings into one line of text.
 */
#include "ServerSettings.h"

QString ServerSettings::shown() const
{
    // An empty user drops the "@" too: "host:5432/db".
    QString where = user.isEmpty() ? QString() : user + QLatin1Char('@');
    where += host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database;
    return where;
}
