#pragma once

// The record of one pour: what the plan asked for, every weight entered with its
// time and whether it was typed or read from the scale, the corrections offered
// and applied, and at « Terminer » the real grams and the ratio error. The
// weighing window, the scale and the casting journal share it; it holds numbers,
// and its texts are made from them where they are shown.

#include "CastingPlan.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

enum class Bowl
{
    Upper,
    Lower
};

// "bol supérieur" or "bol inférieur".
const char *bowlWords(Bowl bowl);

enum class WeightSource
{
    Typed,
    Scale
};

using WeighingTime = std::chrono::system_clock::time_point;

// One product to weigh into one bowl, as the plan asks.
struct PourTarget
{
    Component product;
    Bowl bowl;
    int percent;
    double plannedGrams; // the plan's, the residue included for the upper bowl
};

// One weight entered: what the bowl of a step holds in all at that time. A new
// weight of a step replaces the one before; both stay here.
struct WeightEntry
{
    std::size_t step; // in pouring order
    double grams;
    WeighingTime at;
    WeightSource source;
};

// An overpour of the lower bowl corrected by adding to the upper one.
struct CorrectionRecord
{
    Component product;  // the upper bowl's
    double grams;       // to add to the upper bowl
    double upperBefore; // the upper bowl's weight when it was offered
    double lowerWeight; // the lower bowl's weight that asked for it
    WeighingTime offeredAt;
    // The next weight of the upper bowl, whatever was really added. A correction
    // that another weight of the lower bowl made needless is never applied.
    std::optional<WeighingTime> appliedAt;
    std::optional<double> upperAfter;
};

// What a step ended at.
struct StepResult
{
    PourTarget target;
    double finalTarget; // the target it had at the end: followed, or corrected
    double grams;       // its last weight
};

struct PourResult
{
    WeighingTime finishedAt;
    std::vector<StepResult> steps; // in pouring order
    // The last weights of A and of B; 0 for a part of 0 %, which is not weighed.
    double gramsA = 0;
    double gramsB = 0;
    // What the mix makes: both parts without the upper bowl's residue.
    double mixGrams = 0;
    // (A / B) / (pA / pB) - 1 in %, the residue taken off the upper part: + is too
    // much A. None for a material of one part, which has no ratio to keep.
    std::optional<double> ratioErrorPercent;
    bool inTolerance = true;
};

struct PourRecord
{
    CastingPlan plan;                // the plan weighed, with its job
    std::vector<PourTarget> targets; // in pouring order: the upper bowl first
    double tolerancePercent = 0;
    double readabilityGrams = 0;
    // The pieces the mix is counted in: the margins' pieces when they count, else 1.
    int pieces = 1;
    WeighingTime startedAt;
    std::vector<WeightEntry> weights; // in the order they were entered
    std::vector<CorrectionRecord> corrections;
    std::optional<PourResult> result; // set by « Terminer »
};

// What a mix makes: "Mélange pour 1.8 pièce sur 2" when it is short of the plan
// and the margins count several pieces (the pieces made rounded down to a tenth,
// never promising a piece that is not there), else "Mélange pour 18.52 g sur
// 21.78 g".
std::string mixMadeText(double mixGrams, const PourRecord &record);

// The summary shown at « Terminer »: each step's product, bowl, real grams and
// target, the mix made when it is not the plan's, the ratio error and whether it
// is within the tolerance. Empty before the record has a result.
std::vector<std::string> summaryLines(const PourRecord &record);
