/*
 * Completes, validates and names the contents of a journal entry before it is stored. stampEntry()
 * fills the blanks, checkEntry() then throws a JournalError through refuse() at the first rule
 * broken, and localTimeOf() rebuilds the wall-clock time from what the stamp recorded. The
 * enumerations become stored words and back through one table per enumeration, read in both
 * directions by wordOf() and valueOf(). Nothing here keeps state or touches the journal itself.
 */
#include "JournalEntry.h"

#include "JournalError.h"

#include <QSysInfo>
#include <QTimeZone>

#include <cmath>

namespace {

// One line of a word table. The enumerator is held as an int so that the same two lookup templates
// serve the three enumerations.
struct Word
{
    int value;
    const char *text;
};

// These words are what the journal stores, so changing one makes the entries already written with
// it unreadable. A new enumerator needs its line here, or wordOf() gives a null string for it.
constexpr Word TopPartWords[] = {{int(TopPart::A), "A"}, {int(TopPart::B), "B"}};
constexpr Word VolumeSourceWords[] = {{int(JournalVolumeSource::Prism), "prisme"},
                                      {int(JournalVolumeSource::Cylinder), "cylindre"},
                                      {int(JournalVolumeSource::Typed), "saisi"},
                                      {int(JournalVolumeSource::Model), "modele"}};
constexpr Word GramsSourceWords[] = {{int(GramsSource::None), ""},
                                     {int(GramsSource::Typed), "saisie"},
                                     {int(GramsSource::Scale), "balance"}};

template <std::size_t N> QString wordOf(const Word (&words)[N], int value)
{
    for (const Word &w : words) {
        if (w.value == value)
            return QString::fromLatin1(w.text);
    }
    return {};
}

// The match is exact, case included: "Prisme" finds nothing, where "prisme" gives Prism.
template <std::size_t N> std::optional<int> valueOf(const Word (&words)[N], const QString &text)
{
    for (const Word &w : words) {
        if (text == QLatin1String(w.text))
            return w.value;
    }
    return std::nullopt;
}

void refuse(const QString &reason)
{
    throw JournalError(JournalError::Kind::InvalidEntry,
                       QStringLiteral("Entrée du journal refusée : %1.").arg(reason));
}

void checkFinite(double value, const QString &what)
{
    // Turns away NaN and both infinities; zero and negative numbers pass.
    if (!std::isfinite(value))
        refuse(QStringLiteral("%1 n'est pas un nombre").arg(what));
}

void checkReal(const std::optional<double> &grams, GramsSource source, const char *part)
{
    // Both sides are booleans, so they differ in just the two bad cases: a weight with source
    // None, or a source Typed or Scale with no weight.
    if (grams.has_value() != (source != GramsSource::None))
        refuse(QStringLiteral("le poids réel de %1 et sa provenance (saisi ou balance) vont "
                              "ensemble")
                   .arg(QLatin1String(part)));
    if (grams)
        checkFinite(*grams, QStringLiteral("le poids réel de %1").arg(QLatin1String(part)));
}

bool isSha256(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        // Upper-case hex is turned away too, so one digest has a single spelling in the journal.
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

// A control character other than the tab (and the line feed where `lines`),
// as "U+0000"; empty when there is none.
QString refusedControl(const QString &text, bool lines)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // arg() writes the hex digits in lower case, hence toUpper(): an escape character, 0x1B,
        // comes out as "U+001B".
        if ((u < 0x20 || u == 0x7F) && u != u'\t' && !(lines && u == u'\n'))
            return QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper();
    }
    return {};
}

void checkText(const QString &text, const char *what, bool lines = false)
{
    const QString control = refusedControl(text, lines);
    if (!control.isEmpty())
        refuse(QStringLiteral("%1 : le caractère de contrôle %2 n'est pas admis")
                   .arg(QString::fromUtf8(what), control));
}

} // namespace

QString journalProgramVersion()
{
    return QStringLiteral(OVAREL_JOURNAL_PROGRAM_VERSION);
}

JournalEntry stampEntry(JournalEntry entry)
{
    if (entry.id.isNull())
        entry.id = QUuid::createUuid();
    if (!entry.recordedAt.isValid())
        entry.recordedAt = QDateTime::currentDateTimeUtc();
    // Also converts a time the caller gave in another zone, before the offset below is worked out
    // from it.
    entry.recordedAt = entry.recordedAt.toUTC();
    // Zone and offset are filled together: a caller that names its zone keeps its own offset as
    // well. The offset is the one in force at recordedAt, not now, so a July time in Europe/Paris
    // gets 7200 seconds even when stamped in winter.
    if (entry.timeZoneId.isEmpty()) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        entry.timeZoneId = zone.id();
        entry.utcOffsetSeconds = zone.offsetFromUtc(entry.recordedAt);
    }
    if (entry.hostName.isEmpty())
        entry.hostName = QSysInfo::machineHostName();
    if (entry.programVersion.isEmpty())
        entry.programVersion = journalProgramVersion();
    return entry;
}

void checkEntry(const JournalEntry &e)
{
    if (e.id.isNull() || !e.recordedAt.isValid() || e.hostName.isEmpty())
        refuse(QStringLiteral("identifiant, heure ou poste manquant"));
    if (e.material.isEmpty())
        refuse(QStringLiteral("aucune matière"));
    if (e.pieces < 1)
        refuse(QStringLiteral("%1 pièce, 1 au moins").arg(e.pieces));
    checkFinite(e.density, QStringLiteral("la densité"));
    checkFinite(e.volumeMm3, QStringLiteral("le volume"));
    checkFinite(e.lossesPercent, QStringLiteral("les pertes"));
    checkFinite(e.upperResidueGrams, QStringLiteral("le résidu"));
    checkFinite(e.targetAGrams, QStringLiteral("le poids prévu de A"));
    checkFinite(e.targetBGrams, QStringLiteral("le poids prévu de B"));
    checkReal(e.realAGrams, e.realASource, "A");
    checkReal(e.realBGrams, e.realBSource, "B");
    if (e.ratioErrorPercent)
        checkFinite(*e.ratioErrorPercent, QStringLiteral("l'écart de rapport"));
    if (e.tolerancePercent)
        checkFinite(*e.tolerancePercent, QStringLiteral("la tolérance"));
    if (e.volumeSource == JournalVolumeSource::Model && e.modelFileName.isEmpty())
        refuse(QStringLiteral("volume lu d'un modèle sans le nom du fichier"));
    // The digest is optional, even for a model; its form is tested when there is one.
    if (!e.modelSha256.isEmpty() && !isSha256(e.modelSha256))
        refuse(QStringLiteral("empreinte SHA-256 du modèle mal formée"));
    if (const std::optional<SiliconeMouldBox> &box = e.siliconeMould) {
        // With the file-name rule above, a box therefore implies a named model file.
        if (e.volumeSource != JournalVolumeSource::Model)
            refuse(QStringLiteral("moule silicone sans le modèle de son maître"));
        for (const double side : {box->lengthMm, box->widthMm, box->heightMm, box->wallMm}) {
            // Must come before the comparison: NaN <= 0 is false, so a NaN side would slip past
            // it.
            checkFinite(side, QStringLiteral("une cote du moule silicone"));
            if (side <= 0)
                refuse(QStringLiteral("une cote du moule silicone n'est pas au-dessus de 0 mm"));
        }
    }
    // Every text the entry holds, with the name the window gives it.
    checkText(QString::fromUtf8(e.timeZoneId), "le fuseau horaire");
    checkText(e.hostName, "le poste");
    checkText(e.operatorName, "l'opérateur");
    checkText(e.material, "la matière");
    checkText(e.modelFileName, "le fichier du modèle");
    checkText(e.lotA, "le lot de A");
    checkText(e.lotB, "le lot de B");
    checkText(e.mould, "le moule");
    checkText(e.note, "la note", true);
    checkText(e.programVersion, "la version du programme");
}

QDateTime localTimeOf(const JournalEntry &entry)
{
    // Uses the recorded offset, not the reading machine's zone: 10:00 UTC with 7200 seconds shows
    // as 12:00 anywhere.
    return entry.recordedAt.toOffsetFromUtc(entry.utcOffsetSeconds);
}

QString topPartWord(TopPart part)
{
    return wordOf(TopPartWords, int(part));
}

QString volumeSourceWord(JournalVolumeSource source)
{
    return wordOf(VolumeSourceWords, int(source));
}

QString gramsSourceWord(GramsSource source)
{
    return wordOf(GramsSourceWords, int(source));
}

std::optional<TopPart> topPartFromWord(const QString &word)
{
    const std::optional<int> v = valueOf(TopPartWords, word);
    // The cast yields a declared enumerator because the int came from the table of the same
    // enumeration.
    return v ? std::optional<TopPart>(TopPart(*v)) : std::nullopt;
}

std::optional<JournalVolumeSource> volumeSourceFromWord(const QString &word)
{
    const std::optional<int> v = valueOf(VolumeSourceWords, word);
    return v ? std::optional<JournalVolumeSource>(JournalVolumeSource(*v)) : std::nullopt;
}

std::optional<GramsSource> gramsSourceFromWord(const QString &word)
{
    const std::optional<int> v = valueOf(GramsSourceWords, word);
    return v ? std::optional<GramsSource>(GramsSource(*v)) : std::nullopt;
}
