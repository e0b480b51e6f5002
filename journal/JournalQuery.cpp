/*
 * Turns a filter's local days into UTC bounds and flags doubtful clocks.
 */
#include "JournalQuery.h"

std::optional<QDateTime> filterStartUtc(const JournalFilter &filter)
{
    if (!filter.from || !filter.from->isValid())
        return std::nullopt;
    return filter.from->startOfDay().toUTC();
}

std::optional<QDateTime> filterEndUtc(const JournalFilter &filter)
{
    if (!filter.to || !filter.to->isValid())
        return std::nullopt;
    // Stepping by calendar day keeps days of 23 or 25 hours whole.
    return filter.to->addDays(1).startOfDay().toUTC();
}

bool JournalRow::clocksDiffer() const
{
    // A gap of exactly 300000 ms either way is not flagged.
    return clockGapMs && (*clockGapMs > ClockGapFlaggedMs || *clockGapMs < -ClockGapFlaggedMs);
}
