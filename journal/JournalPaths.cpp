/*
 * Works out the journal's path and its waiting folder as strings; nothing is created on disk.
 */
#include "JournalPaths.h"

#include <QDir>
#include <QFileInfo>

QString defaultJournalPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/ovarel/journal.sqlite"));
}

QString spoolFolderFor(const QString &journalPath)
{
    // A relative journal path is first resolved against the current directory.
    return QFileInfo(journalPath).absoluteDir().filePath(QStringLiteral("journal-en-attente"));
}
