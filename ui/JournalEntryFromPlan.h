#pragma once

// The journal's entry of a casting, made from the plan's numbers (never from a
// shown text): the material as the plan was made with it, the volume and where
// it came from, the margins counted, the planned grams; for an ended guided
// weighing, the real grams from its record, how each was taken, the ratio
// error and the tolerance. The facts that a person gives (operator, lots,
// mould, note) come with it. The entry is not stamped yet: the journal gives
// it its id, time, workstation and number when it records it.

#include "CastingFacts.h"
#include "JournalEntry.h"

struct CastingPlan;
struct PourRecord;

// « Consigner »: the planned grams only, nothing weighed. Throws JournalError
// (InvalidEntry) unless plan.complete().
JournalEntry plannedEntry(const CastingPlan &plan, const CastingFacts &facts);

// The end of a guided weighing: the plan it weighed (record.plan), with its
// real grams. A part of 0 %, which is not weighed, has no real grams; a
// material of one part has no ratio error nor in/out of tolerance. Throws
// JournalError (InvalidEntry) before the weighing is finished, or when its
// plan is not complete.
JournalEntry weighingEntry(const PourRecord &record, const CastingFacts &facts);
