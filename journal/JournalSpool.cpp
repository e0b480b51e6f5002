/*
 * Keeps journal entries as JSON files in a waiting folder until the journal has taken them. keep()
 * turns an entry into JSON, writes and syncs it under a hidden temporary name, links it to its
 * final name and syncs the folder, so that a program listing the final names meets whole files.
 * load() reads them back in name order, checks each entry and renames what it cannot use;
 * release() deletes a file once its entry is stored. The object holds nothing but the folder's
 * path: the state programs share is the folder itself.
 */
#include "JournalSpool.h"

#include "JournalError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimeZone>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The listings here look for "*.json": a name ending in ".json.illisible" or ".tmp" falls outside
// that pattern, so a file set aside is neither read again nor counted.
const QString Suffix = QStringLiteral(".json");
const QString SetAsideSuffix = QStringLiteral(".illisible");
// An unfinished temporary file this old belongs to no running program.
constexpr qint64 StaleTemporarySeconds = 24 * 3600;

// A missing value is written as null, not as 0, so that "no value" and a value of 0 stay apart
// when read back.
QJsonValue optionalJson(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue dateJson(const QDate &date)
{
    return date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

// An absent key reads like a null: both give no value.
std::optional<double> optionalFrom(const QJsonValue &value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

// Null, absent or malformed text gives an invalid date, which dateJson() writes back as null.
QDate dateFrom(const QJsonValue &value)
{
    return value.isString() ? QDate::fromString(value.toString(), Qt::ISODate) : QDate();
}

// The number that orders the kept entries: one more than the highest name in
// the folder.
quint64 nextNumber(const QDir &dir)
{
    // Starting from 0 makes the first entry of an empty folder number 1.
    quint64 highest = 0;
    const QStringList names = dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        // The digits before the first dash are the number: a name starting with
        // "0000000000000041-" gives 41, so the next is 42. A name that does not start with a
        // number leaves ok false and is passed over.
        const quint64 n = name.section(QLatin1Char('-'), 0, 0).toULongLong(&ok);
        if (ok && n > highest)
            highest = n;
    }
    return highest + 1;
}

// The reason of a failed write, in the program's language.
QString reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disque plein");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("disque en lecture seule");
    case EEXIST:
    case ENOTDIR:
        return QStringLiteral("un fichier est à la place du dossier");
    default:
        return QStringLiteral("erreur système %1").arg(error);
    }
}

// Always throws, so keep() needs no path after it. A quota reached counts as a full disk, as in
// reasonOf().
[[noreturn]] void keepFailed(const QString &folder, int error)
{
    const bool full = error == ENOSPC || error == EDQUOT;
    throw JournalError(full ? JournalError::Kind::DiskFull : JournalError::Kind::WriteFailed,
                       QStringLiteral("le dossier d'attente « %1 » n'a pas pu être écrit (%2)")
                           .arg(QDir::toNativeSeparators(folder), reasonOf(error)));
}

// Makes `folder` and its missing parents; false with the reason in `error`.
bool makeFolder(const QString &folder, int &error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // Parents come first, up to the root, which is its own parent and ends the recursion. The
    // first failure stops the whole chain and its errno is the one reported.
    if (parent != folder && !makeFolder(parent, error))
        return false;
    // Another program may have made the folder since the test above: EEXIST is a success when a
    // folder is there, a failure when it is something else.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 ||
        (errno == EEXIST && QFileInfo(folder).isDir()))
        return true;
    error = errno;
    return false;
}

// Writes `bytes` to `path` and syncs it; false with errno set on failure.
bool writeSynced(const QString &path, const QByteArray &bytes)
{
    // O_EXCL refuses a name already there instead of writing over it; keep() sees EEXIST and tries
    // another number.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    // write(2) may take fewer bytes than asked: of 1000 bytes, a first call taking 600 leaves done
    // at 600, and the next asks for the other 400. A call interrupted before it wrote anything is
    // made again.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close(2) may change errno, so the code is put by first and restored after. A write
            // of 0 bytes sets no errno, hence EIO.
            const int error = n == 0 ? EIO : errno;
            ::close(fd);
            errno = error;
            return false;
        }
        done += n;
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // An error can still surface at close, so its result decides too.
    return ::close(fd) == 0;
}

// Syncing a file does not make its name durable: the folder needs its own sync after a link or a
// removal. The caller is not told of a failure here.
void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QByteArray entryToJson(const JournalEntry &e)
{
    QJsonObject o;
    o[QLatin1String("uuid")] = e.id.toString(QUuid::WithoutBraces);
    // The instant is stored in UTC to the millisecond; the zone and the offset go beside it, since
    // UTC alone would lose the local time.
    o[QLatin1String("recorded_utc")] = e.recordedAt.toUTC().toString(Qt::ISODateWithMs);
    o[QLatin1String("time_zone")] = QString::fromUtf8(e.timeZoneId);
    o[QLatin1String("utc_offset_s")] = e.utcOffsetSeconds;
    o[QLatin1String("host")] = e.hostName;
    o[QLatin1String("operator")] = e.operatorName;
    o[QLatin1String("material")] = e.material;
    o[QLatin1String("density")] = e.density;
    o[QLatin1String("part_a")] = e.partA;
    o[QLatin1String("part_b")] = e.partB;
    o[QLatin1String("top_part")] = topPartWord(e.topPart);
    o[QLatin1String("volume_mm3")] = e.volumeMm3;
    o[QLatin1String("volume_source")] = volumeSourceWord(e.volumeSource);
    o[QLatin1String("model_file")] = e.modelFileName;
    o[QLatin1String("model_sha256")] = e.modelSha256;
    // Without a mould box the four keys are left out altogether; entryFromJson() tells from
    // mould_wall_mm whether there was one.
    if (e.siliconeMould) {
        o[QLatin1String("mould_length_mm")] = e.siliconeMould->lengthMm;
        o[QLatin1String("mould_width_mm")] = e.siliconeMould->widthMm;
        o[QLatin1String("mould_height_mm")] = e.siliconeMould->heightMm;
        o[QLatin1String("mould_wall_mm")] = e.siliconeMould->wallMm;
    }
    o[QLatin1String("pieces")] = e.pieces;
    o[QLatin1String("losses_percent")] = e.lossesPercent;
    o[QLatin1String("residue_g")] = e.upperResidueGrams;
    o[QLatin1String("target_a_g")] = e.targetAGrams;
    o[QLatin1String("target_b_g")] = e.targetBGrams;
    o[QLatin1String("real_a_g")] = optionalJson(e.realAGrams);
    o[QLatin1String("real_a_source")] = gramsSourceWord(e.realASource);
    o[QLatin1String("real_b_g")] = optionalJson(e.realBGrams);
    o[QLatin1String("real_b_source")] = gramsSourceWord(e.realBSource);
    o[QLatin1String("ratio_error_percent")] = optionalJson(e.ratioErrorPercent);
    o[QLatin1String("tolerance_percent")] = optionalJson(e.tolerancePercent);
    o[QLatin1String("in_tolerance")] =
        e.inTolerance ? QJsonValue(*e.inTolerance) : QJsonValue(QJsonValue::Null);
    o[QLatin1String("lot_a")] = e.lotA;
    o[QLatin1String("lot_a_opened")] = dateJson(e.lotAOpened);
    o[QLatin1String("lot_b")] = e.lotB;
    o[QLatin1String("lot_b_opened")] = dateJson(e.lotBOpened);
    o[QLatin1String("mould")] = e.mould;
    o[QLatin1String("note")] = e.note;
    o[QLatin1String("program_version")] = e.programVersion;
    o[QLatin1String("corrects")] = e.corrects.isNull()
                                       ? QJsonValue(QJsonValue::Null)
                                       : QJsonValue(e.corrects.toString(QUuid::WithoutBraces));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<JournalEntry> entryFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // An absent key, or one of another type, reads as empty text or 0, so a file lacking such a
    // field still parses. load() then leaves it to checkEntry() to judge the result.
    const auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toString(); };
    const auto number = [&o](const char *key) { return o.value(QLatin1String(key)).toDouble(); };
    const auto integer = [&o](const char *key) { return o.value(QLatin1String(key)).toInt(); };

    JournalEntry e;
    e.id = QUuid::fromString(text("uuid"));
    e.recordedAt = QDateTime::fromString(text("recorded_utc"), Qt::ISODateWithMs).toUTC();
    e.timeZoneId = text("time_zone").toUtf8();
    e.utcOffsetSeconds = integer("utc_offset_s");
    e.hostName = text("host");
    e.operatorName = text("operator");
    e.material = text("material");
    e.density = number("density");
    e.partA = integer("part_a");
    e.partB = integer("part_b");
    const std::optional<TopPart> top = topPartFromWord(text("top_part"));
    const std::optional<JournalVolumeSource> volume = volumeSourceFromWord(text("volume_source"));
    const std::optional<GramsSource> sourceA = gramsSourceFromWord(text("real_a_source"));
    const std::optional<GramsSource> sourceB = gramsSourceFromWord(text("real_b_source"));
    // An unknown or absent word has no default to fall back on: the whole entry is refused, and
    // load() sets its file aside.
    if (!top || !volume || !sourceA || !sourceB)
        return std::nullopt;
    e.topPart = *top;
    e.volumeMm3 = number("volume_mm3");
    e.volumeSource = *volume;
    e.modelFileName = text("model_file");
    e.modelSha256 = text("model_sha256");
    // Kept by a program that knew no mould: none.
    if (o.value(QLatin1String("mould_wall_mm")).isDouble())
        e.siliconeMould = SiliconeMouldBox{number("mould_length_mm"), number("mould_width_mm"),
                                           number("mould_height_mm"), number("mould_wall_mm")};
    e.pieces = integer("pieces");
    e.lossesPercent = number("losses_percent");
    e.upperResidueGrams = number("residue_g");
    e.targetAGrams = number("target_a_g");
    e.targetBGrams = number("target_b_g");
    e.realAGrams = optionalFrom(o.value(QLatin1String("real_a_g")));
    e.realASource = *sourceA;
    e.realBGrams = optionalFrom(o.value(QLatin1String("real_b_g")));
    e.realBSource = *sourceB;
    e.ratioErrorPercent = optionalFrom(o.value(QLatin1String("ratio_error_percent")));
    e.tolerancePercent = optionalFrom(o.value(QLatin1String("tolerance_percent")));
    // Three states: true, false, and null for no verdict, which toBool() alone would turn into
    // false.
    const QJsonValue inTolerance = o.value(QLatin1String("in_tolerance"));
    if (inTolerance.isBool())
        e.inTolerance = inTolerance.toBool();
    e.lotA = text("lot_a");
    e.lotAOpened = dateFrom(o.value(QLatin1String("lot_a_opened")));
    e.lotB = text("lot_b");
    e.lotBOpened = dateFrom(o.value(QLatin1String("lot_b_opened")));
    e.mould = text("mould");
    e.note = text("note");
    e.programVersion = text("program_version");
    const QJsonValue corrects = o.value(QLatin1String("corrects"));
    if (corrects.isString())
        e.corrects = QUuid::fromString(corrects.toString());
    return e;
}

// Only tidies the path (a trailing slash goes, for instance). The disk is not touched: keep()
// makes the folder when first needed.
JournalSpool::JournalSpool(const QString &folder) : m_folder(QDir::cleanPath(folder))
{
}

QString JournalSpool::keep(const JournalEntry &entry)
{
    int error = 0;
    if (!makeFolder(m_folder, error))
        keepFailed(m_folder, error);
    const QDir dir(m_folder);
    const QByteArray bytes = entryToJson(entry);
    const QString uuid = entry.id.toString(QUuid::WithoutBraces);
    // Two programs keeping an entry at once may pick one number: the UUID
    // keeps the names apart.
    for (int attempt = 0;; ++attempt) {
        // Sixteen digits with leading zeros make name order the same as number order: unpadded, 10
        // would sort before 9. Adding attempt moves a retry on even if the listing has not
        // changed: with 41 the highest, the tries take 42, then 43.
        const QString name = QStringLiteral("%1-%2")
                                 .arg(nextNumber(dir) + quint64(attempt), 16, 10, QLatin1Char('0'))
                                 .arg(uuid) +
                             Suffix;
        const QString path = dir.filePath(name);
        // In the same folder as the final name, since a hard link cannot cross file systems. The
        // leading dot and ".tmp" match the pattern by which load() finds old leftovers.
        const QString temporary = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".tmp"));
        if (!writeSynced(temporary, bytes)) {
            // errno is read before the removal can change it. Only a name already taken is worth
            // another try: attempts 0 to 99 may go round again, attempt 100 throws.
            const int error = errno;
            QFile::remove(temporary);
            if (error == EEXIST && attempt < 100)
                continue;
            keepFailed(m_folder, error);
        }
        // rename(2) would replace a file of the same name: link(2) never does.
        if (::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) !=
            0) {
            const int error = errno;
            QFile::remove(temporary);
            if (error == EEXIST && attempt < 100)
                continue;
            keepFailed(m_folder, error);
        }
        // The bytes now have two names, and dropping the temporary one leaves the final file
        // intact. The folder sync comes last so that it covers both changes.
        QFile::remove(temporary);
        syncFolder(m_folder);
        return path;
    }
}

QList<JournalSpool::Kept> JournalSpool::load(QStringList *setAside) const
{
    QList<Kept> kept;
    QDir dir(m_folder);
    if (!dir.exists())
        return kept;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo &temporary :
         dir.entryInfoList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden)) {
        // A younger file may belong to a keep() still under way in another program. At exactly
        // 86400 seconds it stays; at 86401 it goes.
        if (temporary.lastModified().secsTo(now) > StaleTemporarySeconds)
            QFile::remove(temporary.filePath());
    }
    const QStringList names =
        dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        QFile file(path);
        std::optional<JournalEntry> entry;
        // A file that is there but cannot be opened leaves entry empty, and so is set aside like
        // one that does not parse.
        if (file.open(QIODevice::ReadOnly))
            entry = entryFromJson(file.readAll());
        else if (!file.exists())
            continue; // written meanwhile by another program
        bool valid = false;
        if (entry) {
            // checkEntry() reports by throwing: catching JournalError here lets one bad entry be
            // set aside without losing the others.
            try {
                checkEntry(*entry);
                valid = true;
            } catch (const JournalError &) {
            }
        }
        if (valid) {
            kept.append({path, *entry});
            continue;
        }
        const QString aside = path + SetAsideSuffix;
        // The rename stands first in the test, so it is done even when the caller wants no list.
        // If it fails, the file keeps its name, that path is reported, and the next load() meets
        // it again.
        if (QFile::rename(path, aside) && setAside)
            setAside->append(aside);
        else if (setAside)
            setAside->append(path);
    }
    return kept;
}

// Goes by names alone, without opening the files: one that load() would set aside still counts.
bool JournalSpool::hasEntries() const
{
    const QDir dir(m_folder);
    return dir.exists() && !dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files).isEmpty();
}

// Call it only after the journal holds the entry, as this file may be its last copy. Should the
// removal be lost in a power cut, the entry would load again, and JournalStore::append() writes a
// UUID only once.
void JournalSpool::release(const QString &file)
{
    QFile::remove(file);
    syncFolder(m_folder);
}
