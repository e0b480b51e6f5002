#pragma once

// What a person says of a casting, as against what the program measured and
// computed: who, the lots of A and of B with their opening dates, the mould
// and a note. Every field may be empty.

#include "JournalEntry.h"

#include <QDate>
#include <QString>

struct CastingFacts
{
    QString operatorName;
    QString lotA;
    QDate lotAOpened; // null: not given
    QString lotB;
    QDate lotBOpened;
    QString mould;
    QString note;

    bool operator==(const CastingFacts &) const = default;
};

inline CastingFacts factsOf(const JournalEntry &e)
{
    return {e.operatorName, e.lotA, e.lotAOpened, e.lotB, e.lotBOpened, e.mould, e.note};
}

inline void setFacts(JournalEntry &e, const CastingFacts &facts)
{
    e.operatorName = facts.operatorName;
    e.lotA = facts.lotA;
    e.lotAOpened = facts.lotAOpened;
    e.lotB = facts.lotB;
    e.lotBOpened = facts.lotBOpened;
    e.mould = facts.mould;
    e.note = facts.note;
}
