/*
 * Leads the weighing of a casting plan bowl by bowl, following what was really poured and not only
 * what was planned. The upper bowl's weight sets the lower bowl's target, and too much in the
 * lower bowl can lead to a correction offered for the upper one. Each accepted weight goes into
 * the record, replaces the current weight of its step, may open a correction, and ends in
 * update(), which rebuilds the steps, warnings and instructions from that state. The arithmetic
 * counts the upper bowl's residue in the weight to reach but takes it off wherever the ratio or
 * the mix is computed. finish() closes the record, and restart() begins again with the same plan.
 */
#include "GuidedWeighing.h"

#include "CalcError.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// Comparisons allow for the rounding of the arithmetic: a weight exactly at the
// tolerance, or a correction of exactly the readability, counts as reached.
constexpr double Slack = 1e-9;

// A mix more than this over the weight to prepare outgrows the bowl and the pot life.
constexpr double OversizePercent = 10;

const char *letter(const PourTarget &target)
{
    return componentLetter(target.product);
}

// "B dans le bol supérieur"
std::string productInBowl(const PourTarget &target)
{
    return std::string(letter(target)) + " dans le " + bowlWords(target.bowl);
}

// (A / B) / (pA / pB) - 1, in %; + is too much A.
double ratioErrorPercent(double gramsA, double gramsB, int percentA, int percentB)
{
    // The cast avoids an integer division, which would turn 60 / 40 into 1. For a 60:40 mix, 62 g
    // of A with 40 g of B give 1.55 / 1.5 - 1, about +3.33 %. Both percents must be above 0, which
    // holds when both bowls have a step.
    return (gramsA / gramsB / (static_cast<double>(percentA) / percentB) - 1) * 100;
}

bool withinTolerance(double errorPercent, double tolerancePercent)
{
    return std::fabs(errorPercent) <= tolerancePercent + Slack;
}

} // namespace

// Refuses an incomplete plan or settings out of bounds before anything is built from them, so the
// targets rest on a finished split.
GuidedWeighing::GuidedWeighing(CastingPlan plan, WeighingSettings settings, Clock clock)
    : m_settings(settings), m_clock(std::move(clock))
{
    if (!plan.complete())
        throw CalcError(weighmsg::PlanNotComplete);
    if (!isValidWeighingSettings(settings))
        throw std::invalid_argument("weighing settings out of their bounds");
    // Both shares are read before the plan is moved into the record, because the move may leave
    // `plan` without its job and numbers.
    const BowlShare upper = plan.upper();
    const BowlShare lower = plan.lower();
    m_record.plan = std::move(plan);
    // A part of 0 % is not weighed: its bowl has no step.
    if (upper.percent > 0)
        m_record.targets.push_back({upper.component, Bowl::Upper, upper.percent, upper.grams});
    // The upper bowl is pushed first, so with two targets index 0 is the upper bowl and index 1
    // the lower one; the tests on `step == 1` rely on it. If the upper part is 0 %, the lower bowl
    // becomes step 0 and carries no residue.
    if (lower.percent > 0)
        m_record.targets.push_back({lower.component, Bowl::Lower, lower.percent, lower.grams});
    m_record.tolerancePercent = settings.tolerancePercent;
    m_record.readabilityGrams = settings.readabilityGrams;
    m_record.pieces = m_record.plan.marginsCounted ? m_record.plan.job.margins.pieces : 1;
    // Comes last, since it sizes the weights from the targets and makes the first texts from the
    // tolerance and readability.
    restart();
}

WeighingTime GuidedWeighing::now() const
{
    return m_clock ? m_clock() : std::chrono::system_clock::now();
}

// Keeps the plan, the targets and the settings, and drops the weights, corrections, result and
// both goals. The goals must be gone before update(), because targetOf() prefers them to the
// planned grams.
void GuidedWeighing::restart()
{
    m_record.startedAt = now();
    m_record.weights.clear();
    m_record.corrections.clear();
    m_record.result.reset();
    m_weights.assign(m_record.targets.size(), std::nullopt);
    m_appliedGoal.reset();
    m_pendingGoal.reset();
    update();
}

double GuidedWeighing::residueOf(std::size_t step) const
{
    return m_record.targets[step].bowl == Bowl::Upper ? m_record.plan.residue : 0;
}

bool GuidedWeighing::twoSteps() const
{
    return m_record.targets.size() == 2;
}

// The target is the whole weight the bowl should show, residue included for the upper one. With a
// 60:40 mix, a residue of 3 g and 63 g in the upper bowl, the lower target is (63 - 3) x 40 / 60 =
// 40 g.
double GuidedWeighing::targetOf(std::size_t step) const
{
    const PourTarget &planned = m_record.targets[step];
    if (step == 1) {
        // The lower bowl follows what the upper one really holds.
        const PourTarget &upper = m_record.targets[0];
        if (!m_weights[0])
            return planned.plannedGrams;
        return (*m_weights[0] - residueOf(0)) * planned.percent / upper.percent;
    }
    // A waiting correction comes first, then the last one applied, then the plan. Keeping the
    // applied goal stops a corrected bowl from being judged against the smaller planned weight.
    if (m_pendingGoal)
        return *m_pendingGoal;
    return m_appliedGoal.value_or(planned.plannedGrams);
}

// Empty unless there are two steps and both are weighed; callers that dereference it must have
// made sure of that.
std::optional<double> GuidedWeighing::ratioError() const
{
    if (!twoSteps() || !m_weights[0] || !m_weights[1])
        return std::nullopt;
    double grams[2] = {};
    int percents[2] = {};
    for (std::size_t step = 0; step < 2; ++step) {
        const PourTarget &target = m_record.targets[step];
        // Grams are sorted by component and not by bowl, so a positive error means too much A even
        // when A is in the lower bowl.
        const int index = target.product == Component::A ? 0 : 1;
        grams[index] = *m_weights[step] - residueOf(step);
        percents[index] = target.percent;
    }
    return ratioErrorPercent(grams[0], grams[1], percents[0], percents[1]);
}

double GuidedWeighing::correctionGrams() const
{
    // X = L x pU / pL + r - U: what brings the upper bowl to the lower one's ratio.
    const PourTarget &upper = m_record.targets[0];
    const PourTarget &lower = m_record.targets[1];
    // With 60:40, a residue of 3 g, 63 g above and 42 g below: 42 x 60 / 40 + 3 - 63 = 3 g to add.
    // The upper bowl then holds 66 g, and 63 g without the residue against 42 g is the ratio
    // again.
    return *m_weights[1] * upper.percent / lower.percent + residueOf(0) - *m_weights[0];
}

// Foretells the whole mix from the upper bowl alone, as if the lower one were at its exact ratio.
// With 60:40 and a residue of 3 g, 63 g above gives 100 g; a waiting goal of 66 g gives 105 g. Ask
// for it once the first weight is in, as without one the residue would make it negative.
double GuidedWeighing::mixGrams() const
{
    // The upper bowl's product, the residue off, and the lower one at its ratio.
    const PourTarget &first = m_record.targets[0];
    const double upper = m_pendingGoal ? *m_pendingGoal : m_weights[0].value_or(0);
    const double made = upper - residueOf(0);
    if (!twoSteps())
        return made;
    const PourTarget &lower = m_record.targets[1];
    return made * (first.percent + lower.percent) / first.percent;
}

// Reads m_steps, so update() must have rebuilt the steps before calling it.
std::optional<std::size_t> GuidedWeighing::currentStep() const
{
    if (finished())
        return std::nullopt;
    // A waiting correction sends the user back to the first bowl although it already has a weight.
    // A first bowl that is merely short does not, since completing it is left to the user.
    if (!m_weights[0] || m_pendingGoal)
        return 0;
    if (twoSteps()) {
        const WeighingStep &lower = m_steps[1];
        // A lack smaller than the readability no longer holds the step open: with a readability of
        // 0.1 g, 0.06 g missing counts as nothing left to pour.
        if (!lower.weight || (lower.state == StepState::Short &&
                              lower.missing + Slack >= m_settings.readabilityGrams))
            return 1;
    }
    return std::nullopt;
}

// Asks only that each step has a weight; neither a result out of tolerance nor a waiting
// correction prevents finishing.
bool GuidedWeighing::canFinish() const
{
    if (finished())
        return false;
    for (const std::optional<double> &weight : m_weights)
        if (!weight)
            return false;
    return true;
}

void GuidedWeighing::enterTypedWeight(std::size_t step, std::string_view text)
{
    if (step >= m_weights.size())
        throw std::out_of_range("no such weighing step");
    enterWeight(step, readTypedWeight(text), WeightSource::Typed);
}

// Takes the bowl's whole new weight, not the grams just added. The checks come before the first
// change, so a refused weight leaves the record and the steps as they were. A step may be weighed
// again until the weighing is finished.
void GuidedWeighing::enterWeight(std::size_t step, double grams, WeightSource source)
{
    if (step >= m_weights.size())
        throw std::out_of_range("no such weighing step");
    if (finished())
        throw CalcError(weighmsg::AlreadyFinished);
    checkWeight(grams);
    const PourTarget &target = m_record.targets[step];
    // The lower target and the ratio both need the upper weight; judge() counts on this order when
    // it dereferences the ratio error of step 1.
    if (step == 1 && !m_weights[0])
        throw CalcError("Peser d'abord " + productInBowl(m_record.targets[0]) + ".");
    const double residue = residueOf(step);
    // A weight equal to the residue is refused too: it would leave 0 g for the mix, and the ratio
    // could not be formed from it.
    if (target.bowl == Bowl::Upper && grams <= residue) {
        const double readability = m_settings.readabilityGrams;
        throw CalcError("Rien à mélanger : " + gramsText(grams, readability) + " de " +
                        letter(target) + " ne dépassent pas le résidu du bol supérieur (" +
                        gramsText(residue, readability) + ").");
    }

    const WeighingTime at = now();
    // The record keeps each accepted weight in order, including those later replaced, while
    // m_weights holds just the latest one per step.
    m_record.weights.push_back({step, grams, at, source});
    m_weights[step] = grams;
    // While a goal is waiting, the last correction record is the one it belongs to, which is why
    // back() is the entry to complete. Any accepted weight of step 0 marks it applied, even one
    // that misses the goal; the new weight is then judged against that goal.
    if (m_pendingGoal) {
        CorrectionRecord &pending = m_record.corrections.back();
        if (step == 0) {
            pending.appliedAt = at;
            pending.upperAfter = grams;
            m_appliedGoal = m_pendingGoal;
        }
        // A new weight of the lower bowl makes it needless; it is offered anew
        // below if the new weight still asks for it.
        m_pendingGoal.reset();
    }
    // The old goal had to be cleared first, because offerCorrection() can return without touching
    // it. update() follows so that the targets and texts include a new offer.
    offerCorrection(at);
    update();
}

// Offers to add to the upper bowl only when the lower one holds too much. Too little in the lower
// bowl needs no correction here, since pouring more into that same bowl restores the ratio.
void GuidedWeighing::offerCorrection(WeighingTime at)
{
    if (!twoSteps() || !m_weights[0] || !m_weights[1])
        return;
    const std::optional<double> error = ratioError();
    // The error is positive for too much A, so its sign is read according to the component in the
    // lower bowl.
    const bool tooMuchLower = m_record.targets[1].product == Component::A ? *error > 0 : *error < 0;
    if (withinTolerance(*error, m_settings.tolerancePercent) || !tooMuchLower)
        return;
    // A correction the scale cannot weigh is not offered.
    const double grams = correctionGrams();
    if (grams + Slack < m_settings.readabilityGrams)
        return;
    const double upper = *m_weights[0];
    const double lower = *m_weights[1];
    // Set before the search for an identical offer, so that a repeated offer waits again without
    // adding a second record.
    m_pendingGoal = upper + grams;
    // The same offer again, for the same weights typed anew, is the one already made.
    if (!m_record.corrections.empty()) {
        const CorrectionRecord &last = m_record.corrections.back();
        if (!last.appliedAt && last.upperBefore == upper && last.lowerWeight == lower)
            return;
    }
    m_record.corrections.push_back(
        {m_record.targets[0].product, grams, upper, lower, at, std::nullopt, std::nullopt});
}

// Returns a reference to the live record, which restart() empties; a caller that needs the result
// beyond that must copy it.
const PourRecord &GuidedWeighing::finish()
{
    if (finished())
        throw CalcError(weighmsg::AlreadyFinished);
    for (std::size_t step = 0; step < m_weights.size(); ++step)
        if (!m_weights[step])
            throw CalcError("Peser d'abord " + productInBowl(m_record.targets[step]) + ".");

    PourResult result;
    result.finishedAt = now();
    // The step targets are the ones in force now, including a correction goal not yet applied. The
    // mix is the sum of what was really poured less the residue, whereas mixGrams() foretells it
    // from the upper bowl.
    for (std::size_t step = 0; step < m_weights.size(); ++step) {
        const PourTarget &target = m_record.targets[step];
        result.steps.push_back({target, targetOf(step), *m_weights[step]});
        (target.product == Component::A ? result.gramsA : result.gramsB) = *m_weights[step];
        result.mixGrams += *m_weights[step] - residueOf(step);
    }
    // With a single step there is no ratio error, and the result counts as in tolerance.
    result.ratioErrorPercent = ratioError();
    result.inTolerance = !result.ratioErrorPercent ||
                         withinTolerance(*result.ratioErrorPercent, m_settings.tolerancePercent);
    // A correction still waiting stays in the record as offered, not applied.
    m_record.result = std::move(result);
    update();
    return m_record;
}

// Sets `missing` above 0 only for a short step: the grams that would bring the bowl to its target.
StepState GuidedWeighing::judge(std::size_t step, double &missing) const
{
    missing = 0;
    if (!m_weights[step])
        return StepState::ToWeigh;
    const double weight = *m_weights[step];
    const double target = targetOf(step);
    const double tolerance = m_settings.tolerancePercent;
    if (step == 1) {
        // The lower bowl is judged by the ratio it makes with the upper one.
        const double error = *ratioError();
        if (withinTolerance(error, tolerance))
            return StepState::InTolerance;
        const bool tooMuch = m_record.targets[1].product == Component::A ? error > 0 : error < 0;
        if (tooMuch)
            return StepState::Over;
        missing = target - weight;
        return StepState::Short;
    }
    // The first bowl by what it brings to the mix: its grams without the residue.
    const double residue = residueOf(step);
    // The residue leaves both sides, otherwise it would hide part of the deviation. With a target
    // of 63 g, a residue of 3 g and a tolerance of 2 %, 61.77 g is 2.05 % short (58.77 / 60),
    // although the whole weights differ by only 1.95 %.
    const double deviation = ((weight - residue) / (target - residue) - 1) * 100;
    if (withinTolerance(deviation, tolerance))
        return StepState::InTolerance;
    // Over the target of an upper bowl that the lower one follows: the plan
    // follows it, nothing to correct.
    if (deviation > 0)
        return twoSteps() ? StepState::AboveFollowed : StepState::Over;
    missing = target - weight;
    return StepState::Short;
}

namespace {

// "ajouter 0.17 g de B dans le bol supérieur", with `verb` first.
std::string actionText(const char *verb, double grams, const PourTarget &target, double readability)
{
    // The parentheses make the first sum a std::string; `verb + " "` alone would add two pointers
    // and not compile.
    return verb + (" " + gramsText(grams, readability)) + " de " + letter(target) + " dans le " +
           bowlWords(target.bowl);
}

} // namespace

std::string GuidedWeighing::adviceOf(const WeighingStep &step, std::size_t index) const
{
    const double readability = m_settings.readabilityGrams;
    const std::string scale =
        "la lisibilité de la balance (" + readabilityText(readability) + " g)";
    if (index == 1) {
        const PourTarget &upper = m_record.targets[0];
        switch (step.state) {
        case StepState::Over:
            // A lower bowl over its target either has a waiting correction or needs one too small
            // for the scale, so the second text covers the case without a goal.
            if (m_pendingGoal)
                return "Trop de " + std::string(letter(step.planned)) + " pour le " +
                       letter(upper) +
                       " pesé : " + actionText("ajouter", correctionGrams(), upper, readability) +
                       ".";
            return "La correction (" + gramsText(correctionGrams(), readability) + " de " +
                   letter(upper) + ") est sous " + scale + " : elle n'est pas proposée.";
        case StepState::Short:
            // The same threshold as in currentStep(), so the advice asks for more exactly when the
            // step stays open for that lack.
            if (step.missing + Slack >= readability)
                return actionText("Ajouter", step.missing, step.planned, readability) + ".";
            return "Le manque est sous " + scale + " : vous pouvez continuer.";
        case StepState::ToWeigh:
        case StepState::InTolerance:
        case StepState::AboveFollowed:
            break;
        }
        return {};
    }
    // A waiting correction replaces the advice drawn from the first bowl's own state.
    if (m_pendingGoal)
        return actionText("Ajouter", *m_pendingGoal - *m_weights[0], m_record.targets[0],
                          readability) +
               ".";
    switch (step.state) {
    case StepState::Short:
        return mixMadeText(mixGrams(), m_record) + " : vous pouvez compléter ou continuer.";
    // This state arises only with two steps, so the second target exists.
    case StepState::AboveFollowed:
        return mixMadeText(mixGrams(), m_record) + " : l'objectif de " +
               letter(m_record.targets[1]) + " suit.";
    case StepState::Over:
        return mixMadeText(mixGrams(), m_record) + ".";
    case StepState::ToWeigh:
    case StepState::InTolerance:
        break;
    }
    return {};
}

// Rebuilds what is shown from the weights, goals and result, so it must run after each change to
// them. The order inside matters: the instruction at the end reads the correction and the steps
// made above it.
void GuidedWeighing::update()
{
    const double readability = m_settings.readabilityGrams;
    const double tolerance = m_settings.tolerancePercent;

    m_correction.reset();
    if (m_pendingGoal && !finished()) {
        const PourTarget &upper = m_record.targets[0];
        const double grams = *m_pendingGoal - *m_weights[0];
        m_correction = Correction{upper.product, grams,
                                  actionText("Ajouter", grams, upper, readability) + "."};
    }

    m_steps.clear();
    for (std::size_t index = 0; index < m_record.targets.size(); ++index) {
        WeighingStep step;
        step.planned = m_record.targets[index];
        step.target = targetOf(index);
        step.weight = m_weights[index];
        step.state = judge(index, step.missing);
        step.heading = std::to_string(index + 1) + ". " + letter(step.planned) + " — " +
                       bowlWords(step.planned.bowl);
        step.targetText = gramsText(step.target, readability);
        step.weightText = step.weight ? gramsText(*step.weight, readability) : "—";
        if (step.weight)
            step.differenceText = signedGramsText(*step.weight - step.target, readability);
        switch (step.state) {
        case StepState::ToWeigh:
            step.stateText = "à peser";
            break;
        case StepState::Short:
            step.stateText = "manque " + gramsText(step.missing, readability);
            break;
        case StepState::InTolerance:
            step.stateText = "dans la tolérance";
            break;
        case StepState::Over:
            step.stateText = "dépassement";
            break;
        case StepState::AboveFollowed:
            step.stateText = std::string("au-dessus de l'objectif : ") +
                             letter(m_record.targets[1]) + " suit";
            break;
        }
        m_steps.push_back(std::move(step));
    }
    for (std::size_t index = 0; index < m_steps.size(); ++index)
        m_steps[index].advice = adviceOf(m_steps[index], index);

    m_warnings.clear();
    if (twoSteps()) {
        // Before the first pour: the least of the two parts the ratio is made of.
        const PourTarget &upper = m_record.targets[0];
        const PourTarget &lower = m_record.targets[1];
        const double upperPart = upper.plannedGrams - residueOf(0);
        const bool upperLeast = upperPart <= lower.plannedGrams;
        const double least = upperLeast ? upperPart : lower.plannedGrams;
        // With a tolerance of 2 % and a readability of 0.1 g, 4 g allows 0.08 g of error and
        // brings the warning, while 5 g allows 0.1 g and does not. The planned grams are used, so
        // the warning does not change as weights come in.
        if (least * tolerance / 100 < readability)
            m_warnings.push_back("La balance (" + readabilityText(readability) +
                                 " g) ne peut pas garantir ±" + toleranceText(tolerance) +
                                 " % sur " + gramsText(least, readability) + " de " +
                                 letter(upperLeast ? upper : lower) + ".");
    }
    const double prepared = m_record.plan.preparedWeight.value_or(0);
    // mixGrams() counts a waiting correction, so the warning appears before the extra product is
    // poured. With 100 g to prepare, a mix of 112 g brings it.
    if (!finished() && m_weights[0] && mixGrams() > prepared * (1 + OversizePercent / 100) + Slack)
        m_warnings.push_back(std::string(m_pendingGoal ? "Avec la correction, le" : "Le") +
                             " mélange fera " + gramsText(mixGrams(), readability) +
                             ", plus de 10 % au-dessus des " + gramsText(prepared, readability) +
                             " à préparer : le bol et la durée de vie en pot sont prévus pour "
                             "le plan.");

    const std::optional<std::size_t> current = currentStep();
    // The action, then how its weight comes in: typed, or validated on the scale.
    std::string action;
    bool newWeight = true;
    // A correction comes before an unfinished step. The branches that leave `action` empty set a
    // closing sentence instead, which then serves for both ways of entering a weight.
    if (finished())
        m_instruction = "Pesée terminée.";
    else if (m_correction)
        action = actionText("Ajouter", m_correction->grams, m_record.targets[0], readability);
    else if (current && !m_steps[*current].weight) {
        action =
            actionText("Verser", m_steps[*current].target, m_steps[*current].planned, readability);
        newWeight = false;
    } else if (current)
        action = actionText("Ajouter", m_steps[*current].missing, m_steps[*current].planned,
                            readability);
    else
        m_instruction = "Tout est pesé : « Terminer » pour le résumé.";
    if (action.empty()) {
        m_scaleInstruction = m_instruction;
        return;
    }
    // The action names the grams to pour, but the weight entered afterwards is the bowl's whole
    // content; "nouveau" marks a bowl that was already weighed.
    m_instruction = action + (newWeight ? ", puis taper le nouveau poids du bol."
                                        : ", puis taper le poids du bol.");
    m_scaleInstruction = action + ", puis valider le poids stable.";
}
