/*
 * Converts Qt paths to std::filesystem paths and finds the user's base folder, by platform; on
 * Windows an unknown Documents folder falls back to the home folder.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString workshopParentFolder()
{
#ifdef Q_OS_WIN
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return documents;
#endif
    return QDir::homePath();
}
