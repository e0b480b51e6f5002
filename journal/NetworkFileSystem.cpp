/*
 * Refuses a journal placed on a network share. refuseNetworkFileSystem() finds the nearest
 * existing folder, asks the current probe for its file system type and looks that number up in a
 * table: a match throws, anything else lets the journal through. The probe can be replaced while
 * the program runs, so a mutex guards it.
 */
#include "NetworkFileSystem.h"

#include "JournalError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

#include <sys/vfs.h>

namespace {

std::mutex g_probeMutex;
FileSystemProbe g_probe;

std::optional<quint64> statfsType(const QString &path)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<quint64>(info.f_type);
}

struct NetworkType
{
    quint64 magic;
    const char *name;
};

// The f_type values of <linux/magic.h> and of the file systems' own sources.
constexpr NetworkType NetworkTypes[] = {
    {0x6969, "nfs"},       {0x517B, "smb"},      {0xFF534D42, "cifs"},   {0xFE534D42, "smb2"},
    {0x564C, "ncp"},       {0x73757245, "coda"}, {0x5346414F, "afs"},    {0x6B414653, "afs"},
    {0x01021997, "9p"},    {0x00C36400, "ceph"}, {0x0BD00BD0, "lustre"}, {0x01161970, "gfs2"},
    {0x7461636F, "ocfs2"},
};

} // namespace

FileSystemProbe fileSystemProbe()
{
    // Returns a copy, so the probe itself runs after the lock is released. An empty g_probe stands
    // for statfsType: setting an empty probe brings the default back.
    std::lock_guard lock(g_probeMutex);
    return g_probe ? g_probe : FileSystemProbe(statfsType);
}

void setFileSystemProbe(FileSystemProbe probe)
{
    std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

std::optional<QString> networkFileSystemName(quint64 type)
{
    for (const NetworkType &t : NetworkTypes) {
        if (t.magic == type)
            return QString::fromLatin1(t.name);
    }
    return std::nullopt;
}

void refuseNetworkFileSystem(const QString &journalPath)
{
    QString folder = QFileInfo(journalPath).absolutePath();
    // statfs(2) needs an existing path, and the journal's folder may not be made yet: for
    // /mnt/a/b/j.db with only /mnt present, this climbs from /mnt/a/b to /mnt. The root is its own
    // parent and ends the climb.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    const std::optional<quint64> type = fileSystemProbe()(folder);
    // A type that cannot be read does not block the journal.
    if (!type)
        return;
    if (const std::optional<QString> name = networkFileSystemName(*type))
        throw JournalError(
            JournalError::Kind::NetworkFileSystem,
            QStringLiteral("Le journal des coulées « %1 » est sur un partage réseau (%2). "
                           "SQLite s'y corrompt quand plusieurs postes écrivent : le journal "
                           "d'un poste doit rester sur son propre disque. Pour un journal "
                           "commun à l'atelier, utilisez le serveur de l'atelier (PostgreSQL).")
                .arg(QDir::toNativeSeparators(journalPath), *name));
}
