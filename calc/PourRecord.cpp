/*
 * Turns a pour record into French sentences, reading the record without changing it. summaryLines
 * sets the order: one line per step, the mix made if it strays from the prepared weight, then the
 * ratio verdict. The ratio error and its verdict are taken from the stored result, not worked out
 * again here.
 */
#include "PourRecord.h"

#include "NumberText.h"
#include "WeighingEntry.h"

#include <cmath>

const char *bowlWords(Bowl bowl)
{
    return bowl == Bowl::Upper ? "bol supérieur" : "bol inférieur";
}

namespace {

double preparedOf(const PourRecord &record)
{
    // A plan without a prepared weight counts as 0, so summaryLines must test for it before
    // dividing.
    return record.plan.preparedWeight.value_or(0);
}

std::string stepLine(const StepResult &step, const PourRecord &record)
{
    const double readability = record.readabilityGrams;
    const PourTarget &target = step.target;
    std::string line = std::string(componentLetter(target.product)) + " (" +
                       bowlWords(target.bowl) + ") : " + gramsText(step.grams, readability) +
                       " pesés";
    if (target.bowl == Bowl::Upper && record.plan.residue != 0)
        line += " dont " + gramsText(record.plan.residue, readability) + " de résidu";
    const std::string planned = gramsText(target.plannedGrams, readability);
    const std::string final = gramsText(step.finalTarget, readability);
    line += ", objectif " + final;
    // The texts are compared, not the numbers, so the plan's figure appears only when it would
    // read differently.
    if (final != planned)
        line += " (" + planned + " au plan)";
    return line;
}

} // namespace

std::string mixMadeText(double mixGrams, const PourRecord &record)
{
    const double prepared = preparedOf(record);
    // With mixGrams at 0 or more, passing this test means prepared is above 0, so the division
    // holds.
    if (record.pieces > 1 && mixGrams < prepared) {
        // Rounded down: 1.98 pieces are not 2. The slack keeps 1.8 that the
        // arithmetic made 1.7999... from reading 1.7.
        const double made = std::floor(mixGrams / prepared * record.pieces * 10 + 1e-9) / 10;
        // French keeps the singular below 2: 18.52 g of 21.78 g for 2 pieces is 1.7006, cut to
        // "1.7 pièce sur 2".
        const char *word = made < 2 ? " pièce sur " : " pièces sur ";
        return "Mélange pour " + realToStrFixed(made, 1) + word + std::to_string(record.pieces);
    }
    return "Mélange pour " + gramsText(mixGrams, record.readabilityGrams) + " sur " +
           gramsText(prepared, record.readabilityGrams);
}

std::vector<std::string> summaryLines(const PourRecord &record)
{
    std::vector<std::string> lines;
    if (!record.result)
        return lines;
    const PourResult &result = *record.result;
    for (const StepResult &step : result.steps)
        lines.push_back(stepLine(step, record));
    const double prepared = preparedOf(record);
    // Strict and in both directions: at 5 %, 18.52 g for 21.78 g is 15 % short and gets the line.
    if (prepared > 0 && std::fabs(result.mixGrams / prepared - 1) * 100 > record.tolerancePercent)
        lines.push_back(mixMadeText(result.mixGrams, record));
    const std::string tolerance = "(±" + toleranceText(record.tolerancePercent) + " %)";
    if (!result.ratioErrorPercent) {
        lines.push_back("Un seul composant : pas de rapport de mélange à tenir");
        return lines;
    }
    lines.push_back("Erreur de rapport A/B : " + signedPercentText(*result.ratioErrorPercent));
    lines.push_back((result.inTolerance ? "Dans la tolérance " : "Hors tolérance ") + tolerance);
    return lines;
}
