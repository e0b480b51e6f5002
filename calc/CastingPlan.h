#pragma once

// The casting plan: the job's numbers, computed once from what the pages hold,
// at each entry into the result page and at each change of the margins. The
// result page, the job sheet, the weighing and the journal all read the plan;
// each makes its own texts from its numbers where it shows them, and nothing
// reads a shown text back into a number.

#include "CastingMargins.h"
#include "VolumeRules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The two components of a material.
enum class Component
{
    A,
    B
};

// "A" or "B".
const char *componentLetter(Component component);

// Where the volume carried on to the result page came from.
enum class VolumeOrigin
{
    None,     // the volume page was never left
    Prisme,   // the sides of a prism
    Cylindre, // the diameter and height of a cylinder
    Typed,    // typed into "Volume connu"
    Model,    // read from a 3-D model file into "Volume connu"
    Mould     // the silicone of a master's mould, put into "Volume connu"
};

// The inner sides of a mould box in mm: its length, width and height.
struct MouldBoxSides
{
    double length = 0;
    double width = 0;
    double height = 0;
};

struct VolumeSource
{
    VolumeOrigin origin = VolumeOrigin::None;
    // The dimensions in mm as they were typed: length, width and height of a
    // prism, diameter and height of a cylinder. Empty when the volume carried on
    // was not computed from the dimensions the page held (a side whose number
    // overflowed leaves the volume as it was).
    std::vector<std::string> dimensions{};
    // For a model, or a mould's master: its file's name, its triangles, and
    // whether its mesh is closed (an open mesh gives an approximate volume).
    std::string modelFile{};
    std::uint64_t triangles = 0;
    bool closed = true;
    // For a model: the SHA-256 of the file's bytes, 64 lower-case hex digits;
    // empty when the file could not be read whole for it.
    std::string modelSha256{};
    // For a mould: the box the silicone fills, and the wall of silicone asked
    // on each side of the master, in mm.
    MouldBoxSides mouldBox{};
    double mouldWallMm = 0;
};

// What the result page reads from the pages, as it reads it. The volume and the
// density are texts, read once with strToReal as the page always read them.
struct CastingJob
{
    std::string volumeRetenu; // VolumeRetenu: empty until the volume page is left
    std::string formeRetenue; // FormeRetenue: " prismatique", " cylindrique" or empty
    VolumeSource volumeSource;
    std::string materialName; // the drop-down's text
    std::string densityText;  // kg/dm^3, as the density edit shows it
    int percentA = 0;
    int percentB = 0;
    bool aOnTop = true; // part A goes into the upper bowl
    CastingMargins margins;
};

// The same job, whatever was done between: the volume, the material with its
// density, ratio and bowls, and the margins, as a plan is made from them.
bool sameJob(const CastingJob &a, const CastingJob &b);

// The steps of the plan, in the order they are made; each needs the one before.
enum class PlanStep
{
    Weight,         // the part's weight, from the volume and the density
    PreparedWeight, // the weight to prepare, with the margins
    Split           // the grams of A and B
};

struct PlanFailure
{
    PlanStep step;
    std::string message; // the calculation error's text, as the error box shows it
};

// What one bowl receives.
struct BowlShare
{
    Component component;
    int percent;  // the component's part of the mix
    double grams; // to weigh into this bowl, the residue included for the upper bowl
};

struct CastingPlan
{
    CastingJob job;

    // The job's texts as numbers (0 for a text that does not read); set once the
    // Weight step has read them.
    double volume = 0;  // mm^3
    double density = 0; // kg/dm^3

    // Each number is there once its step is made; a failed step leaves it and
    // the ones after it empty.
    std::optional<double> partWeight;     // g: one part, without margins
    std::optional<double> preparedWeight; // g: with pieces and losses
    std::optional<PartsInGrams> grams;    // to weigh, the residue in the upper bowl's part

    // The margins count only when they are not the defaults and the part's
    // weight is above 0: without a volume, or with a volume of 0 or below, the
    // page reads as at the default margins, so that no residue is ever weighed
    // for nothing nor shown beside a weight that cannot be weighed.
    bool marginsCounted = false;
    // The residue counted in the upper bowl's grams (0 when the margins do not count).
    double residue = 0;

    // The step that failed, and why; none when every number was made.
    std::optional<PlanFailure> failure;

    // A result that can be weighed, printed and recorded: a volume and a density
    // above 0, and a split that worked (neither part below 0, their sum above 0).
    bool complete() const;

    // The margins the numbers were made with: the job's when they count, the
    // defaults otherwise.
    CastingMargins countedMargins() const;

    // What goes into each bowl, once the split is made.
    BowlShare upper() const;
    BowlShare lower() const;
    // A + B once the split is made: the weight to prepare plus the residue.
    double totalToWeigh() const;
};

// Makes the plan of a job. It never throws a calculation error: a step that
// fails is recorded in the plan with its message, and the steps after it are
// not made.
CastingPlan makeCastingPlan(CastingJob job);

// The texts of the result page, one per label.
struct ResultTexts
{
    std::string RecapVol;
    std::string RecapForme;
    std::string RecapMatiere;
    std::string RecapDensite;
    std::string RecapPoids;
    std::string ResSup; // beside the upper bowl
    std::string ResInf; // beside the lower bowl
    // The weight to prepare with the casting margins; empty when they do not count.
    std::string RecapMarges{};
    // The red reminder about the upper bowl's residue.
    std::string Rappel{};
};

// Writes the plan's texts into `texts`, field by field in declaration order, up
// to the step that failed: the four recap texts always, RecapPoids once the
// weight is made, RecapMarges once the weight to prepare is, and the two bowls
// with the reminder together once the split is. A field not reached keeps what
// it held.
void makeResultTexts(const CastingPlan &plan, ResultTexts &texts);

// Every text the result page shows for a plan. Where a step failed, the numbers
// it did not make show a dash ("Poids à obtenir : —", "A : —") and the margins
// line is empty, so that no number of an earlier result stays beside this
// material's name; the reminder keeps `shownReminder`.
ResultTexts resultPageTexts(const CastingPlan &plan, std::string_view shownReminder);

// The same texts from the page's values, as one call: when a step fails, its
// CalcError leaves after the fields before it were written. RecapPoids keeps
// the part's own weight; at the default margins every text is the one the call
// without margins makes.
void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, ResultTexts &texts);
void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, const CastingMargins &margins, ResultTexts &texts);
