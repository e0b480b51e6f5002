#pragma once

// One entry of the casting journal: what a workshop must be able to show, for
// any part, about the mix it was cast in. A plain value: the journal stores
// and gives back every field as it was given, numbers as numbers.
//
// An entry is never changed once recorded. A correction is a new entry whose
// `corrects` names the entry it replaces; both stay in the journal.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Which part goes into the upper bowl.
enum class TopPart
{
    A,
    B,
};

// Where the volume came from.
enum class JournalVolumeSource
{
    Prism,
    Cylinder,
    Typed, // a known volume typed in
    Model, // read from a 3-D model file
};

// How a real weight was taken.
enum class GramsSource
{
    None,  // not weighed: the entry holds the planned grams only
    Typed, // typed by the operator
    Scale, // read from a scale
};

// The silicone mould a volume was measured for (« Moule silicone »): the box
// the silicone fills, inside, and the wall of silicone asked on each side, in
// mm. The volume is then the silicone's, its source Model and its file the
// master's.
struct SiliconeMouldBox
{
    double lengthMm = 0;
    double widthMm = 0;
    double heightMm = 0;
    double wallMm = 0;

    bool operator==(const SiliconeMouldBox &) const = default;
};

struct JournalEntry
{
    // --- when and where; set by stampEntry() when left empty
    QUuid id;
    QDateTime recordedAt;     // UTC, millisecond precision
    QByteArray timeZoneId;    // the workstation's IANA zone ("Europe/Paris")
    int utcOffsetSeconds = 0; // the zone's offset at recordedAt
    // Per workstation, 1, 2, 3... in the order the entries were written: a
    // wrong clock does not reorder them. Given by the journal when it writes
    // the entry; 0 before.
    qint64 sequence = 0;
    QString hostName;
    QString operatorName;

    // --- the material as it was at the time
    QString material;
    double density = 0; // kg/dm³
    int partA = 0;      // % by weight
    int partB = 0;
    TopPart topPart = TopPart::A;

    // --- the volume
    double volumeMm3 = 0;
    JournalVolumeSource volumeSource = JournalVolumeSource::Typed;
    QString modelFileName; // Model only: the file's name, without its folder
    QString modelSha256;   // Model only: 64 lower-case hex digits of the file's bytes
    // Model only: the volume is the silicone of a mould around that model.
    std::optional<SiliconeMouldBox> siliconeMould;

    // --- the casting margins
    int pieces = 1;
    double lossesPercent = 0;
    double upperResidueGrams = 0;

    // --- the grams
    double targetAGrams = 0;
    double targetBGrams = 0;
    std::optional<double> realAGrams; // with realASource Typed or Scale
    std::optional<double> realBGrams;
    GramsSource realASource = GramsSource::None;
    GramsSource realBSource = GramsSource::None;
    std::optional<double> ratioErrorPercent; // signed
    std::optional<double> tolerancePercent;
    std::optional<bool> inTolerance;

    // --- free texts
    QString lotA;
    QDate lotAOpened; // null: not given
    QString lotB;
    QDate lotBOpened;
    QString mould;
    QString note;

    QString programVersion;
    QUuid corrects; // null unless this entry corrects another

    bool operator==(const JournalEntry &) const = default;
};

// Fills what the workstation knows and the caller left empty: a new UUID, the
// time now (UTC, whole milliseconds), the local zone and its offset, the host
// name and this program's version. The sequence is left to the journal.
JournalEntry stampEntry(JournalEntry entry);

// Throws JournalError with the French reason when the entry cannot be
// recorded as it stands: a number that is not finite, a real weight without
// its source or a source without its weight, no material, pieces below 1, a
// model source without its file, a SHA-256 that is not 64 hex digits, or a
// missing stamp (UUID, time, host), a mould box that is not a model's or
// whose sides are not above 0, or a text holding a control character
// (U+0000 to U+001F but the tab, and U+007F; the note may also hold line
// feeds). Such a character would cut a text short or stop it on its way to
// the shop's server.
void checkEntry(const JournalEntry &entry);

// The time of the entry as the workstation's clock showed it (UTC plus the
// offset recorded with it).
QDateTime localTimeOf(const JournalEntry &entry);

// The program version the journal writes into the entries it stamps.
QString journalProgramVersion();

// The words the journal stores and exports for the enumerations, and back;
// an unknown word reads as nothing.
QString topPartWord(TopPart part);
QString volumeSourceWord(JournalVolumeSource source);
QString gramsSourceWord(GramsSource source);
std::optional<TopPart> topPartFromWord(const QString &word);
std::optional<JournalVolumeSource> volumeSourceFromWord(const QString &word);
std::optional<GramsSource> gramsSourceFromWord(const QString &word);
