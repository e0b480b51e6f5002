/*
 * Calculates a casting job into a plan and words that plan for the result page. The calculation
 * goes from part weight to prepared weight to split, and notes the step at which it fails instead
 * of throwing. The texts are then written up to that step, so a partial plan still shows what is
 * known. The overloads that take separate values build a job, go through the same plan, and throw
 * the failure once the texts are written.
 */
#include "CastingPlan.h"

#include "CalcError.h"
#include "CheckedMath.h"
#include "NumberText.h"

#include <utility>

const char *componentLetter(Component component)
{
    return component == Component::A ? "A" : "B";
}

// The percentages are added as long long because two large int values could overflow. As neither
// may be negative, a sum above 0 only rules out 0 and 0.
bool CastingPlan::complete() const
{
    const long long sum = static_cast<long long>(job.percentA) + job.percentB;
    return !failure && grams && volume > 0 && density > 0 && job.percentA >= 0 &&
           job.percentB >= 0 && sum > 0;
}

// Without grams the share falls back on a default PartsInGrams, while its letter and percentage
// still come from the job. Check complete() before relying on the weight.
BowlShare CastingPlan::upper() const
{
    const PartsInGrams parts = grams.value_or(PartsInGrams{});
    return job.aOnTop ? BowlShare{Component::A, job.percentA, parts.A}
                      : BowlShare{Component::B, job.percentB, parts.B};
}

BowlShare CastingPlan::lower() const
{
    const PartsInGrams parts = grams.value_or(PartsInGrams{});
    return job.aOnTop ? BowlShare{Component::B, job.percentB, parts.B}
                      : BowlShare{Component::A, job.percentA, parts.A};
}

// Anything that shows or applies margins should ask here rather than read job.margins, which keeps
// what was entered even when it is not counted.
CastingMargins CastingPlan::countedMargins() const
{
    return marginsCounted ? job.margins : CastingMargins{};
}

double CastingPlan::totalToWeigh() const
{
    const PartsInGrams parts = grams.value_or(PartsInGrams{});
    return parts.A + parts.B;
}

CastingPlan makeCastingPlan(CastingJob job)
{
    CastingPlan plan;
    plan.job = std::move(job);
    // Refers to the plan's job, since the parameter has been moved from.
    const CastingJob &j = plan.job;
    // Set ahead of each stage, so that the handler below knows which one threw. Values stored by
    // earlier stages stay in the plan.
    PlanStep step = PlanStep::Weight;
    try {
        plan.volume = strToReal(j.volumeRetenu);
        plan.density = strToReal(j.densityText);
        plan.partWeight = weightToObtain(plan.volume, plan.density);

        step = PlanStep::PreparedWeight;
        // Must be set before countedMargins() is called, which reads it. For a weight of 0 the
        // margins do not count, so a 50 g residue is not added to a bowl that gets no mix.
        plan.marginsCounted = !isDefaultMargins(j.margins) && *plan.partWeight > 0;
        const CastingMargins counted = plan.countedMargins();
        plan.preparedWeight = preparedWeight(*plan.partWeight, counted);

        step = PlanStep::Split;
        plan.residue = counted.upperResidueGrams;
        const PartsInGrams parts = withUpperResidue(
            splitParts(*plan.preparedWeight, j.percentA, j.percentB), j.aOnTop, plan.residue);
        // The total is shown with the margins only; there it must be a number too.
        if (plan.marginsCounted)
            checked::add(parts.A, parts.B);
        // Stored last: if the split, the residue or the checked total throws, grams stays empty
        // and the plan is not complete.
        plan.grams = parts;
    } catch (const CalcError &error) {
        // Only calculation errors become a failure of the plan; other exceptions pass through to
        // the caller.
        plan.failure = PlanFailure{step, error.what()};
    }
    return plan;
}

namespace {

// Relies on PlanStep's values being declared in the order of calculation. After a failure at
// PreparedWeight, Weight is reached, PreparedWeight and Split are not.
bool reached(const CastingPlan &plan, PlanStep step)
{
    return !plan.failure || plan.failure->step > step;
}

std::string bowlText(const char *letter, const std::string &value)
{
    return std::string(letter) + " : " + value;
}

} // namespace

// Each early return leaves the remaining texts as the caller passed them, so they must hold
// something fit to show beforehand. The reached() tests also guard the optionals read after them.
void makeResultTexts(const CastingPlan &plan, ResultTexts &texts)
{
    const CastingJob &job = plan.job;
    texts.RecapVol = "Volume : " + volumeWithUnit(job.volumeRetenu);
    texts.RecapForme = "Forme : " + job.formeRetenue;
    texts.RecapMatiere = "Matiere : " + job.materialName;
    texts.RecapDensite = "Densité : " + densityWithUnit(job.densityText);
    if (!reached(plan, PlanStep::Weight))
        return;
    texts.RecapPoids = "Poids à obtenir : " + gramsText(*plan.partWeight);
    if (!reached(plan, PlanStep::PreparedWeight))
        return;
    // Cleared when no margins count, or the line of an earlier job would remain in texts that are
    // used again.
    texts.RecapMarges =
        plan.marginsCounted ? preparedWeightLine(job.margins, *plan.preparedWeight) : std::string();
    if (!reached(plan, PlanStep::Split))
        return;
    const BowlShare upper = plan.upper();
    const BowlShare lower = plan.lower();
    texts.ResSup = bowlText(componentLetter(upper.component), gramsText(upper.grams));
    texts.ResInf = bowlText(componentLetter(lower.component), gramsText(lower.grams));
    texts.Rappel = residueReminder(plan.countedMargins());
}

// The dashes are put in first and overwritten as far as the plan got: if only the split failed,
// the weight is shown but the bowls read "A : —" and "B : —". The reminder already on the page
// likewise stays until the split succeeds.
ResultTexts resultPageTexts(const CastingPlan &plan, std::string_view shownReminder)
{
    const char *dash = "—";
    const bool aOnTop = plan.job.aOnTop;
    ResultTexts texts;
    texts.RecapPoids = std::string("Poids à obtenir : ") + dash;
    texts.ResSup = bowlText(aOnTop ? "A" : "B", dash);
    texts.ResInf = bowlText(aOnTop ? "B" : "A", dash);
    texts.Rappel.assign(shownReminder);
    makeResultTexts(plan, texts);
    return texts;
}

namespace {

CastingJob jobOf(std::string_view volumeRetenu, std::string_view formeRetenue,
                 std::string_view materialName, std::string_view densityText, int percentA,
                 int percentB, bool aOnTop, const CastingMargins &margins)
{
    CastingJob job;
    job.volumeRetenu.assign(volumeRetenu);
    job.formeRetenue.assign(formeRetenue);
    job.materialName.assign(materialName);
    job.densityText.assign(densityText);
    job.percentA = percentA;
    job.percentB = percentB;
    job.aOnTop = aOnTop;
    job.margins = margins;
    return job;
}

} // namespace

void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, ResultTexts &texts)
{
    // Default margins are never counted, so the margins line comes out empty and the reminder is
    // the general one.
    makeResultTexts(volumeRetenu, formeRetenue, materialName, densityText, percentA, percentB,
                    aOnTop, CastingMargins{}, texts);
}

void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, const CastingMargins &margins, ResultTexts &texts)
{
    const CastingPlan plan =
        makeCastingPlan(jobOf(volumeRetenu, formeRetenue, materialName, densityText, percentA,
                              percentB, aOnTop, margins));
    // The texts are written before the throw, so a caller that catches the error still has the
    // lines reached.
    makeResultTexts(plan, texts);
    if (plan.failure)
        throw CalcError(plan.failure->message);
}

// Numbers held as text are compared as text: densities "1.1" and "1.10" make two different jobs.
// Margins count here even when the plan leaves them out. A field added to CastingJob must be added
// here too, or a change to it goes unnoticed.
bool sameJob(const CastingJob &a, const CastingJob &b)
{
    return a.volumeRetenu == b.volumeRetenu && a.formeRetenue == b.formeRetenue &&
           a.materialName == b.materialName && a.densityText == b.densityText &&
           a.percentA == b.percentA && a.percentB == b.percentB && a.aOnTop == b.aOnTop &&
           a.margins.pieces == b.margins.pieces &&
           a.margins.lossesPercent == b.margins.lossesPercent &&
           a.margins.upperResidueGrams == b.margins.upperResidueGrams;
}
