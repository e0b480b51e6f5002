#pragma once

// SQLite's locks do not hold on a network file system: two workstations
// writing one journal there corrupt it. A journal whose folder lies on one is
// refused. The file system is told by the f_type of statfs(2), read through a
// probe that the tests replace.

#include <QString>

#include <functional>
#include <optional>

// The statfs(2) f_type of the file system holding `path`, or nothing when it
// cannot be told.
using FileSystemProbe = std::function<std::optional<quint64>(const QString &path)>;

// The probe in use: statfs(2) unless a test installed another.
FileSystemProbe fileSystemProbe();
// Installs `probe` in place of statfs(2); an empty one restores it.
void setFileSystemProbe(FileSystemProbe probe);

// The name of a network file system type ("nfs", "smb", "cifs"...), or
// nothing for a local one.
std::optional<QString> networkFileSystemName(quint64 type);

// Throws JournalError (NetworkFileSystem) when the folder that holds, or will
// hold, `journalPath` is on a network file system. The folder is the nearest
// one of the path's parents that exists.
void refuseNetworkFileSystem(const QString &journalPath);
