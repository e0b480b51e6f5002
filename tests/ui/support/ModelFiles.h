#pragma once

// Model files, and programs standing in for the ovarel-volume command, written
// for a window test in a folder of their own, never the working folder.

#include "MainFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <string>

inline QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Writes `content` as "modeles/<name>" in the fixture's folder; returns its path.
inline QString writeModelFile(const MainFixture &fixture, const QString &name,
                              const QByteArray &content)
{
    QDir(fixture.folder()).mkpath(QStringLiteral("modeles"));
    const QString path = fixture.path(QStringLiteral("modeles/") + name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The same as a program the owner may run.
inline QString writeProgramFile(const MainFixture &fixture, const QString &name,
                                const QByteArray &script)
{
    const QString path = writeModelFile(fixture, name, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
