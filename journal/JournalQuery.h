#pragma once

// What a reader asks of the journal, and what it gets back.

#include "JournalEntry.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// The entries a reader wants; an empty field lets every entry through.
struct JournalFilter
{
    QString material;     // the material's name, exactly
    QString operatorName; // the operator, exactly
    // Days of the reader's local calendar, both included.
    std::optional<QDate> from;
    std::optional<QDate> to;
    // Found, ignoring case, anywhere in a lot number, the mould or the note.
    QString text;

    bool operator==(const JournalFilter &) const = default;
};

// An entry as the journal lists it.
struct JournalRow
{
    JournalEntry entry;
    // The newest entry that corrects this one; null while nothing does.
    QUuid correctedBy;
    // On the shop's server only: the server's own time when the entry reached
    // it, and how far the server's clock was ahead of the workstation's then
    // (milliseconds; negative when behind).
    QDateTime serverTime;
    std::optional<qint64> clockGapMs;
    // On the shop's server only: the server's role that sent it (the
    // workstation's, when each has its own); empty before the server kept it.
    QString recordedBy;
    // On the workstation only: the shop's server refused this entry for what it
    // holds, for this reason (its own words); it is kept on the workstation
    // and was never sent again. Empty otherwise.
    QString serverRefusal;

    bool isRefusedByServer() const { return !serverRefusal.isEmpty(); }

    bool isCorrected() const { return !correctedBy.isNull(); }
    // The two clocks differed by more than ClockGapFlaggedMs when it was sent.
    bool clocksDiffer() const;
};

// Beyond this gap between the workstation's clock and the server's, an entry's
// time is flagged as doubtful.
inline constexpr qint64 ClockGapFlaggedMs = 5 * 60 * 1000;

// Where a page ends, in the journal's own sort order: hand it back to fetch
// the next page. Opaque to the callers; a null key starts at the newest entry.
struct JournalPageKey
{
    QVariantList values;

    bool isNull() const { return values.isEmpty(); }
};

// A page of entries, newest first.
struct JournalPage
{
    QList<JournalRow> rows;
    JournalPageKey next; // after the last row
    bool atEnd = false;  // no entry after these
};

// The grams of A and B used of one material over a filter. An entry that a
// later entry corrects is not counted (its correction is); an entry without
// real weights counts its planned grams.
struct MaterialTotal
{
    QString material;
    double gramsA = 0;
    double gramsB = 0;
    qint64 entries = 0;

    bool operator==(const MaterialTotal &) const = default;
};

// The entries a filter lets through, and the grams per material over them.
struct JournalSummary
{
    qint64 count = 0;
    QList<MaterialTotal> totals; // by material name
};

// The first and the last instant a filter's days cover, in the reader's local
// time zone: [start of `from`, start of the day after `to`), in UTC; nothing
// where the filter leaves that end open.
std::optional<QDateTime> filterStartUtc(const JournalFilter &filter);
std::optional<QDateTime> filterEndUtc(const JournalFilter &filter);
