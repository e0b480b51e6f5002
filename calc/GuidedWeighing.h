#pragma once

// Guided weighing: the operator weighs the upper bowl's product first, then the
// lower bowl's, whose target follows what was really poured into the upper one:
//   L target = (U weighed - r) x pL / pU
// (U, L the upper and lower bowls' products, pU, pL their parts, r the upper
// bowl's residue). A lower bowl poured over is corrected by adding to the upper
// one. Each step's weight is what its bowl holds in all, however many pours it
// took. The weighing holds every decision (steps, targets, states, messages,
// corrections, warnings, summary); a window shows them and forwards weights.

#include "CastingPlan.h"
#include "PourRecord.h"
#include "WeighingEntry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state of a step; stateText gives it in words, which carry it alone.
enum class StepState
{
    ToWeigh,     // « à peser »
    Short,       // « manque X g »
    InTolerance, // « dans la tolérance »
    Over,        // « dépassement »
    // The upper bowl over its target while the lower one follows it: no fault,
    // « au-dessus de l'objectif : A suit ».
    AboveFollowed
};

// One step as the window shows it.
struct WeighingStep
{
    PourTarget planned;
    // The target now: the plan's, followed by the lower bowl, and for the upper
    // bowl the goal of its last correction.
    double target = 0;
    std::optional<double> weight; // what the bowl holds in all
    StepState state = StepState::ToWeigh;
    double missing = 0; // g to add while Short

    std::string heading;        // "1. B — bol supérieur"
    std::string targetText;     // "13.71 g"
    std::string weightText;     // "13.90 g", "—" before it is weighed
    std::string differenceText; // "+0.19 g": weight - target, empty before
    std::string stateText;      // "à peser", "manque 0.17 g", "dans la tolérance", "dépassement",
                                // "au-dessus de l'objectif : A suit"
    std::string advice;         // what the step's weight means, empty when nothing to say
};

// The correction waiting to be made: add `grams` of the upper bowl's product.
struct Correction
{
    Component product;
    double grams;
    std::string text; // "Ajouter 0.17 g de B dans le bol supérieur."
};

namespace weighmsg {
inline constexpr const char *PlanNotComplete = "Le résultat n'est pas complet : rien à peser.";
inline constexpr const char *AlreadyFinished =
    "La pesée est terminée : « Recommencer » pour une nouvelle pesée.";
} // namespace weighmsg

class GuidedWeighing
{
public:
    using Clock = std::function<WeighingTime()>;

    // Throws CalcError(weighmsg::PlanNotComplete) unless plan.complete(), and
    // std::invalid_argument for settings out of their bounds. `clock` stamps the
    // weights (the system clock when empty).
    GuidedWeighing(CastingPlan plan, WeighingSettings settings, Clock clock = {});

    // The steps in pouring order: the upper bowl first, then the lower one; a
    // single step for a material with 0 % of one part.
    const std::vector<WeighingStep> &steps() const { return m_steps; }

    // The step the operator is expected to weigh next, none when every step is
    // weighed as far as the scale can tell or the weighing is finished.
    std::optional<std::size_t> currentStep() const;

    // What to do now, in one sentence ("Verser 13.71 g de B dans le bol
    // supérieur, puis taper le poids du bol."). With a scale connected, the
    // weight is validated rather than typed: "…, puis valider le poids stable.".
    const std::string &instruction(bool withScale = false) const
    {
        return withScale ? m_scaleInstruction : m_instruction;
    }

    // The correction waiting for a new weight of the upper bowl, if any.
    const std::optional<Correction> &correction() const { return m_correction; }

    // What the operator should know: the scale that cannot tell the tolerance on
    // so few grams, a mix grown more than 10 % over the weight to prepare.
    const std::vector<std::string> &warnings() const { return m_warnings; }

    // Takes a typed weight as the bowl's total ("," read as "."). A text that is
    // not a weight, or a weight the step refuses, throws CalcError with the
    // message to show, and nothing changes.
    void enterTypedWeight(std::size_t step, std::string_view text);

    // The same for a weight read elsewhere (a scale). std::out_of_range for a
    // step that does not exist.
    void enterWeight(std::size_t step, double grams, WeightSource source);

    // True once every step has a weight, until the weighing is finished.
    bool canFinish() const;
    bool finished() const { return m_record.result.has_value(); }

    // « Terminer »: records the result and returns the record. Throws CalcError
    // while a step has no weight, or once finished.
    const PourRecord &finish();

    // The summary of a finished weighing (summaryLines of the record).
    std::vector<std::string> summary() const { return summaryLines(m_record); }

    // « Recommencer »: a new record from the plan, no weight, no correction.
    void restart();

    const PourRecord &record() const { return m_record; }
    const WeighingSettings &settings() const { return m_settings; }

private:
    WeighingTime now() const;
    bool twoSteps() const;
    double residueOf(std::size_t step) const;
    double targetOf(std::size_t step) const;
    std::optional<double> ratioError() const;
    double correctionGrams() const;
    double mixGrams() const;
    StepState judge(std::size_t step, double &missing) const;
    std::string adviceOf(const WeighingStep &step, std::size_t index) const;
    void offerCorrection(WeighingTime at);
    void update();

    WeighingSettings m_settings;
    Clock m_clock;
    PourRecord m_record;
    std::vector<std::optional<double>> m_weights; // per step
    // The upper bowl's goal while a correction waits, and once one was applied.
    std::optional<double> m_pendingGoal;
    std::optional<double> m_appliedGoal;

    std::vector<WeighingStep> m_steps;
    std::optional<Correction> m_correction;
    std::vector<std::string> m_warnings;
    std::string m_instruction;
    std::string m_scaleInstruction;
};
