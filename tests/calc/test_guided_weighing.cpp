#include "GuidedWeighing.h"
#include "NumberText.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Entry
{
    std::size_t Step;
    std::string Text;
};

// A step as one line: heading | target | weight | difference | state | advice.
std::string line(const WeighingStep &step)
{
    return step.heading + " | " + step.targetText + " | " + step.weightText + " | " +
           step.differenceText + " | " + step.stateText + " | " + step.advice;
}

std::vector<std::string> lines(const GuidedWeighing &weighing)
{
    std::vector<std::string> out;
    for (const WeighingStep &step : weighing.steps())
        out.push_back(line(step));
    return out;
}

// The corrections of the record: "A 9.00 appliquée à 344.00" or "A 9.00 proposée".
std::vector<std::string> corrections(const PourRecord &record)
{
    std::vector<std::string> out;
    for (const CorrectionRecord &c : record.corrections)
        out.push_back(std::string(componentLetter(c.product)) + " " + realToStr(c.grams) +
                      (c.appliedAt ? " appliquée à " + realToStr(*c.upperAfter) : " proposée"));
    return out;
}

void enter(GuidedWeighing &weighing, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries)
        weighing.enterTypedWeight(entry.Step, entry.Text);
}

// 500 000 mm^3 at 1.10: 550 g, 330 g of A and 220 g of B at 60/40.
const char *const Big = "500000";
const char *const Density = "1.10";
const char *const AllWeighed = "Tout est pesé : « Terminer » pour le résumé.";
const char *const WithinOne = "Dans la tolérance (±1 %)";
const char *const OutsideOne = "Hors tolérance (±1 %)";

// 330 g of A on top and 220 g of B, however they were reached.
const std::vector<std::string> OnTargetSteps = {
    "1. A — bol supérieur | 330.00 g | 330.00 g | 0.00 g | dans la tolérance | ",
    "2. B — bol inférieur | 220.00 g | 220.00 g | 0.00 g | dans la tolérance | "};
const std::vector<std::string> OnTargetSummary = {
    "A (bol supérieur) : 330.00 g pesés, objectif 330.00 g",
    "B (bol inférieur) : 220.00 g pesés, objectif 220.00 g", "Erreur de rapport A/B : 0.00 %",
    WithinOne};

// ---------------------------------------------------------------- the rules

struct WeighingCase
{
    const char *Name;
    friend void PrintTo(const WeighingCase &c, std::ostream *os) { *os << c.Name; }
    CastingJob Job;
    WeighingSettings Settings;
    std::vector<Entry> Entries;
    std::vector<std::string> Steps;
    std::string Instruction;
    std::vector<std::string> Warnings;
    std::vector<std::string> Corrections;
    std::vector<std::string> Summary; // at « Terminer », empty while a step has no weight
};

class GuidedWeighingTest : public testing::TestWithParam<WeighingCase>
{
};

TEST_P(GuidedWeighingTest, StepsStatesCorrectionsAndSummary)
{
    const WeighingCase &c = GetParam();
    GuidedWeighing weighing(makeCastingPlan(c.Job), c.Settings);
    enter(weighing, c.Entries);
    EXPECT_EQ(lines(weighing), c.Steps);
    EXPECT_EQ(weighing.instruction(), c.Instruction);
    // With a scale connected the same action ends by validating the weight.
    std::string withScale = c.Instruction;
    for (const std::string typed : {", puis taper le nouveau poids du bol.",
                                    ", puis taper le poids du bol."})
        if (const std::size_t at = withScale.find(typed); at != std::string::npos)
            withScale.replace(at, typed.size(), ", puis valider le poids stable.");
    EXPECT_EQ(weighing.instruction(true), withScale);
    EXPECT_EQ(weighing.warnings(), c.Warnings);
    EXPECT_EQ(corrections(weighing.record()), c.Corrections);
    ASSERT_EQ(weighing.canFinish(), !c.Summary.empty());
    if (weighing.canFinish()) {
        weighing.finish();
        EXPECT_EQ(weighing.summary(), c.Summary);
        // The summary and the record say the same: in tolerance or not.
        EXPECT_EQ(weighing.record().result->inTolerance,
                  c.Summary.back().rfind("Hors", 0) == std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pours, GuidedWeighingTest,
    testing::Values(
        WeighingCase{"NothingWeighed",
                     job(Big, Density, 60, 40, true),
                     {},
                     {},
                     {"1. A — bol supérieur | 330.00 g | — |  | à peser | ",
                      "2. B — bol inférieur | 220.00 g | — |  | à peser | "},
                     "Verser 330.00 g de A dans le bol supérieur, puis taper le poids du bol.",
                     {},
                     {},
                     {}},
        WeighingCase{"AOnTopOnTarget",
                     job(Big, Density, 60, 40, true),
                     {},
                     {{0, "330"}, {1, "220"}},
                     OnTargetSteps,
                     AllWeighed,
                     {},
                     {},
                     OnTargetSummary},
        // 1210 g to prepare: A 726 g, B 484 g + 12 g of residue.
        WeighingCase{"BOnTopWithResidueOnTarget",
                     job(Big, Density, 60, 40, false, {2, 10, 12}),
                     {},
                     {{0, "496"}, {1, "726,0"}},
                     {"1. B — bol supérieur | 496.00 g | 496.00 g | 0.00 g | dans la tolérance | ",
                      "2. A — bol inférieur | 726.00 g | 726.00 g | 0.00 g | dans la tolérance | "},
                     AllWeighed,
                     {},
                     {},
                     {"B (bol supérieur) : 496.00 g pesés dont 12.00 g de résidu, objectif "
                      "496.00 g",
                      "A (bol inférieur) : 726.00 g pesés, objectif 726.00 g",
                      "Erreur de rapport A/B : 0.00 %", WithinOne}},
        // 550 g of A poured for 660 g: the mix makes 916.67 g of 1100 g, 1.67 pieces.
        WeighingCase{
            "UpperShortWithResidue",
            job(Big, Density, 60, 40, true, {2, 0, 10}),
            {},
            {{0, "560"}, {1, "366.7"}},
            {"1. A — bol supérieur | 670.00 g | 560.00 g | -110.00 g | manque 110.00 g | Mélange "
             "pour 1.6 pièce sur 2 : vous pouvez compléter ou continuer.",
             "2. B — bol inférieur | 366.67 g | 366.70 g | +0.03 g | dans la tolérance | "},
            AllWeighed,
            {},
            {},
            {"A (bol supérieur) : 560.00 g pesés dont 10.00 g de résidu, objectif 670.00 g",
             "B (bol inférieur) : 366.70 g pesés, objectif 366.67 g (440.00 g au plan)",
             "Mélange pour 1.6 pièce sur 2", "Erreur de rapport A/B : -0.01 %", WithinOne}},
        WeighingCase{"LowerShort",
                     job(Big, Density, 60, 40, true),
                     {},
                     {{0, "330"}, {1, "215"}},
                     {"1. A — bol supérieur | 330.00 g | 330.00 g | 0.00 g | dans la tolérance | ",
                      "2. B — bol inférieur | 220.00 g | 215.00 g | -5.00 g | manque 5.00 g | "
                      "Ajouter 5.00 g de B dans le bol inférieur."},
                     "Ajouter 5.00 g de B dans le bol inférieur, puis taper le nouveau poids du "
                     "bol.",
                     {},
                     {},
                     {"A (bol supérieur) : 330.00 g pesés, objectif 330.00 g",
                      "B (bol inférieur) : 215.00 g pesés, objectif 220.00 g",
                      "Erreur de rapport A/B : +2.33 %", OutsideOne}},
        // The lower bowl's weight is its total: 220 g, not 215 + 220.
        WeighingCase{"LowerShortThenToppedUp",
                     job(Big, Density, 60, 40, true),
                     {},
                     {{0, "330"}, {1, "215"}, {1, "220"}},
                     OnTargetSteps,
                     AllWeighed,
                     {},
                     {},
                     OnTargetSummary},
        // 226 g of B asks for 339 g of A: 9 g more.
        WeighingCase{
            "AOnTopOver",
            job(Big, Density, 60, 40, true),
            {},
            {{0, "330"}, {1, "226"}},
            {"1. A — bol supérieur | 339.00 g | 330.00 g | -9.00 g | manque 9.00 g | Ajouter 9.00 "
             "g de A dans le bol supérieur.",
             "2. B — bol inférieur | 220.00 g | 226.00 g | +6.00 g | dépassement | Trop de B pour "
             "le A pesé : ajouter 9.00 g de A dans le bol supérieur."},
            "Ajouter 9.00 g de A dans le bol supérieur, puis taper le nouveau poids du bol.",
            {},
            {"A 9.00 proposée"},
            {"A (bol supérieur) : 330.00 g pesés, objectif 339.00 g (330.00 g au plan)",
             "B (bol inférieur) : 226.00 g pesés, objectif 220.00 g",
             "Mélange pour 556.00 g sur 550.00 g", "Erreur de rapport A/B : -2.65 %", OutsideOne}},
        // X = 226 x 60 / 40 + 5 - 335 = 9 g; then 339 g of A to 226 g of B is 60:40.
        WeighingCase{"AOnTopOverThenCorrectedWithResidue",
                     job(Big, Density, 60, 40, true, {1, 0, 5}),
                     {},
                     {{0, "335"}, {1, "226"}, {0, "344"}},
                     {"1. A — bol supérieur | 344.00 g | 344.00 g | 0.00 g | dans la tolérance | ",
                      "2. B — bol inférieur | 226.00 g | 226.00 g | 0.00 g | dans la tolérance | "},
                     AllWeighed,
                     {},
                     {"A 9.00 appliquée à 344.00"},
                     {"A (bol supérieur) : 344.00 g pesés dont 5.00 g de résidu, objectif 344.00 g "
                      "(335.00 g au plan)",
                      "B (bol inférieur) : 226.00 g pesés, objectif 226.00 g (220.00 g au plan)",
                      "Mélange pour 565.00 g sur 550.00 g", "Erreur de rapport A/B : 0.00 %",
                      WithinOne}},
        // The worked example, typed: 14.07 g of B, 9.07 g once the residue is off.
        WeighingCase{
            "BOnTopOverThenCorrectedWithResidue",
            job("6000.00", Density, 60, 40, false, {3, 10, 5}),
            {},
            {{0, "13,90"}, {1, "13.60"}, {0, "14.07"}},
            {"1. B — bol supérieur | 14.07 g | 14.07 g | 0.00 g | dans la tolérance | ",
             "2. A — bol inférieur | 13.61 g | 13.60 g | -0.01 g | dans la tolérance | "},
            AllWeighed,
            {"La balance (0.1 g) ne peut pas garantir ±1 % sur 8.71 g de B."},
            {"B 0.17 appliquée à 14.07"},
            {"B (bol supérieur) : 14.07 g pesés dont 5.00 g de résidu, objectif 14.07 g (13.71 g "
             "au plan)",
             "A (bol inférieur) : 13.60 g pesés, objectif 13.61 g (13.07 g au plan)",
             "Mélange pour 22.67 g sur 21.78 g", "Erreur de rapport A/B : -0.04 %", WithinOne}},
        // 5 g of A added where 9 g were asked: still too much B, 4.xx g more asked.
        WeighingCase{
            "CorrectionFallsShort",
            job(Big, Density, 60, 40, true, {1, 0, 5}),
            {},
            {{0, "335"}, {1, "226"}, {0, "339"}},
            {"1. A — bol supérieur | 344.00 g | 339.00 g | -5.00 g | manque 5.00 g | Ajouter 5.00 "
             "g de A dans le bol supérieur.",
             "2. B — bol inférieur | 222.67 g | 226.00 g | +3.33 g | dépassement | Trop de B pour "
             "le A pesé : ajouter 5.00 g de A dans le bol supérieur."},
            "Ajouter 5.00 g de A dans le bol supérieur, puis taper le nouveau poids du bol.",
            {},
            {"A 9.00 appliquée à 339.00", "A 5.00 proposée"},
            {"A (bol supérieur) : 339.00 g pesés dont 5.00 g de résidu, objectif 344.00 g "
             "(335.00 g au plan)",
             "B (bol inférieur) : 226.00 g pesés, objectif 222.67 g (220.00 g au plan)",
             "Mélange pour 560.00 g sur 550.00 g", "Erreur de rapport A/B : -1.47 %", OutsideOne}},
        // A mistyped lower weight typed again: the correction it asked for is withdrawn.
        WeighingCase{"LowerRetypedWithdrawsTheCorrection",
                     job(Big, Density, 60, 40, true),
                     {},
                     {{0, "330"}, {1, "226"}, {1, "220"}},
                     OnTargetSteps,
                     AllWeighed,
                     {},
                     {"A 9.00 proposée"},
                     OnTargetSummary},
        // The upper bowl weighed again after the lower one: the lower target follows.
        WeighingCase{
            "UpperRetypedAfterLower",
            job(Big, Density, 60, 40, true),
            {},
            {{0, "330"}, {1, "220"}, {0, "340"}},
            {"1. A — bol supérieur | 330.00 g | 340.00 g | +10.00 g | "
             "au-dessus de l'objectif : B suit | Mélange pour "
             "566.67 g sur 550.00 g : l'objectif de B suit.",
             "2. B — bol inférieur | 226.67 g | 220.00 g | -6.67 g | manque 6.67 g | Ajouter 6.67 "
             "g de B dans le bol inférieur."},
            "Ajouter 6.67 g de B dans le bol inférieur, puis taper le nouveau poids du bol.",
            {},
            {},
            {"A (bol supérieur) : 340.00 g pesés, objectif 330.00 g",
             "B (bol inférieur) : 220.00 g pesés, objectif 226.67 g (220.00 g au plan)",
             "Mélange pour 560.00 g sur 550.00 g", "Erreur de rapport A/B : +3.03 %", OutsideOne}},
        // 333.3 g of A to 220 g of B is +1.00 %: at the tolerance, within it.
        WeighingCase{
            "LowerAtTheToleranceEdge",
            job(Big, Density, 60, 40, false),
            {},
            {{0, "220"}, {1, "333.3"}},
            {"1. B — bol supérieur | 220.00 g | 220.00 g | 0.00 g | dans la tolérance | ",
             "2. A — bol inférieur | 330.00 g | 333.30 g | +3.30 g | dans la tolérance | "},
            AllWeighed,
            {},
            {},
            {"B (bol supérieur) : 220.00 g pesés, objectif 220.00 g",
             "A (bol inférieur) : 333.30 g pesés, objectif 330.00 g",
             "Erreur de rapport A/B : +1.00 %", WithinOne}},
        WeighingCase{
            "WiderTolerance",
            job(Big, Density, 60, 40, true),
            {5, 0.1},
            {{0, "330"}, {1, "226"}},
            {"1. A — bol supérieur | 330.00 g | 330.00 g | 0.00 g | dans la tolérance | ",
             "2. B — bol inférieur | 220.00 g | 226.00 g | +6.00 g | dans la tolérance | "},
            AllWeighed,
            {},
            {},
            {"A (bol supérieur) : 330.00 g pesés, objectif 330.00 g",
             "B (bol inférieur) : 226.00 g pesés, objectif 220.00 g",
             "Erreur de rapport A/B : -2.65 %", "Dans la tolérance (±5 %)"}},
        WeighingCase{"OnlyPartInTheUpperBowl",
                     job("10000", "1.00", 100, 0, true, {1, 0, 2}),
                     {},
                     {{0, "12"}},
                     {"1. A — bol supérieur | 12.00 g | 12.00 g | 0.00 g | dans la tolérance | "},
                     AllWeighed,
                     {},
                     {},
                     {"A (bol supérieur) : 12.00 g pesés dont 2.00 g de résidu, objectif 12.00 g",
                      "Un seul composant : pas de rapport de mélange à tenir"}},
        // A on top at 0 %: the one step is B's, in the lower bowl, without the residue.
        WeighingCase{"OnlyPartInTheLowerBowl",
                     job("10000", "1.00", 0, 100, true, {1, 0, 2}),
                     {},
                     {{0, "9"}},
                     {"1. B — bol inférieur | 10.00 g | 9.00 g | -1.00 g | manque 1.00 g | "
                      "Mélange pour 9.00 g sur 10.00 g : vous pouvez compléter ou continuer."},
                     AllWeighed,
                     {},
                     {},
                     {"B (bol inférieur) : 9.00 g pesés, objectif 10.00 g",
                      "Mélange pour 9.00 g sur 10.00 g",
                      "Un seul composant : pas de rapport de mélange à tenir"}},
        // 8 g at 60/40 with B on top: 3.20 g x 1 % is below 0.1 g. The overpour asks
        // for 0.03 g of B, which the scale cannot weigh.
        WeighingCase{"ReadabilityWarningAndCorrectionUnderIt",
                     job("8000", "1.00", 60, 40, false),
                     {},
                     {{0, "3.2"}, {1, "4.85"}},
                     {"1. B — bol supérieur | 3.20 g | 3.20 g | 0.00 g | dans la tolérance | ",
                      "2. A — bol inférieur | 4.80 g | 4.85 g | +0.05 g | dépassement | La "
                      "correction (0.03 g de B) est sous la lisibilité de la balance (0.1 g) : "
                      "elle n'est pas proposée."},
                     AllWeighed,
                     {"La balance (0.1 g) ne peut pas garantir ±1 % sur 3.20 g de B."},
                     {},
                     {"B (bol supérieur) : 3.20 g pesés, objectif 3.20 g",
                      "A (bol inférieur) : 4.85 g pesés, objectif 4.80 g",
                      "Erreur de rapport A/B : +1.04 %", OutsideOne}},
        WeighingCase{"ShortUnderTheReadability",
                     job("8000", "1.00", 60, 40, false),
                     {},
                     {{0, "3.2"}, {1, "4.75"}},
                     {"1. B — bol supérieur | 3.20 g | 3.20 g | 0.00 g | dans la tolérance | ",
                      "2. A — bol inférieur | 4.80 g | 4.75 g | -0.05 g | manque 0.05 g | Le "
                      "manque est sous la lisibilité de la balance (0.1 g) : vous pouvez "
                      "continuer."},
                     AllWeighed,
                     {"La balance (0.1 g) ne peut pas garantir ±1 % sur 3.20 g de B."},
                     {},
                     {"B (bol supérieur) : 3.20 g pesés, objectif 3.20 g",
                      "A (bol inférieur) : 4.75 g pesés, objectif 4.80 g",
                      "Erreur de rapport A/B : -1.04 %", OutsideOne}},
        // 4.95 g of A asks for exactly the readability: offered.
        WeighingCase{
            "CorrectionOfTheReadability",
            job("8000", "1.00", 60, 40, false),
            {},
            {{0, "3.2"}, {1, "4.95"}},
            {"1. B — bol supérieur | 3.30 g | 3.20 g | -0.10 g | manque 0.10 g | Ajouter 0.10 g "
             "de B dans le bol supérieur.",
             "2. A — bol inférieur | 4.80 g | 4.95 g | +0.15 g | dépassement | Trop de A pour le "
             "B pesé : ajouter 0.10 g de B dans le bol supérieur."},
            "Ajouter 0.10 g de B dans le bol supérieur, puis taper le nouveau poids du bol.",
            {"La balance (0.1 g) ne peut pas garantir ±1 % sur 3.20 g de B."},
            {"B 0.10 proposée"},
            {"B (bol supérieur) : 3.20 g pesés, objectif 3.30 g (3.20 g au plan)",
             "A (bol inférieur) : 4.95 g pesés, objectif 4.80 g", "Mélange pour 8.15 g sur 8.00 g",
             "Erreur de rapport A/B : +3.13 %", OutsideOne}},
        // A scale of 5 mg shows three decimals and tells 1 % of 3.2 g.
        WeighingCase{"FineScale",
                     job("8000", "1.00", 60, 40, false),
                     {1, 0.005},
                     {{0, "3,2"}, {1, "4.81"}},
                     {"1. B — bol supérieur | 3.200 g | 3.200 g | 0.000 g | dans la tolérance | ",
                      "2. A — bol inférieur | 4.800 g | 4.810 g | +0.010 g | dans la tolérance | "},
                     AllWeighed,
                     {},
                     {},
                     {"B (bol supérieur) : 3.200 g pesés, objectif 3.200 g",
                      "A (bol inférieur) : 4.810 g pesés, objectif 4.800 g",
                      "Erreur de rapport A/B : +0.21 %", WithinOne}},
        // 260 g of B asks for 60 g more of A: a mix of 650 g for 550 g.
        WeighingCase{
            "CorrectionOverTenPercent",
            job(Big, Density, 60, 40, true),
            {},
            {{0, "330"}, {1, "260"}},
            {"1. A — bol supérieur | 390.00 g | 330.00 g | -60.00 g | manque 60.00 g | Ajouter "
             "60.00 g de A dans le bol supérieur.",
             "2. B — bol inférieur | 220.00 g | 260.00 g | +40.00 g | dépassement | Trop de B "
             "pour le A pesé : ajouter 60.00 g de A dans le bol supérieur."},
            "Ajouter 60.00 g de A dans le bol supérieur, puis taper le nouveau poids du bol.",
            {"Avec la correction, le mélange fera 650.00 g, plus de 10 % au-dessus des 550.00 g "
             "à préparer : le bol et la durée de vie en pot sont prévus pour le plan."},
            {"A 60.00 proposée"},
            {"A (bol supérieur) : 330.00 g pesés, objectif 390.00 g (330.00 g au plan)",
             "B (bol inférieur) : 260.00 g pesés, objectif 220.00 g",
             "Mélange pour 590.00 g sur 550.00 g", "Erreur de rapport A/B : -15.38 %", OutsideOne}},
        WeighingCase{
            "UpperOverTenPercent",
            job(Big, Density, 60, 40, true),
            {},
            {{0, "400"}},
            {"1. A — bol supérieur | 330.00 g | 400.00 g | +70.00 g | "
             "au-dessus de l'objectif : B suit | Mélange pour "
             "666.67 g sur 550.00 g : l'objectif de B suit.",
             "2. B — bol inférieur | 266.67 g | — |  | à peser | "},
            "Verser 266.67 g de B dans le bol inférieur, puis taper le poids du bol.",
            {"Le mélange fera 666.67 g, plus de 10 % au-dessus des 550.00 g à préparer : le bol "
             "et la durée de vie en pot sont prévus pour le plan."},
            {},
            {}}),
    rowName<WeighingCase>);

// ---------------------------------------------------------------- refusals

struct RefusalCase
{
    const char *Name;
    friend void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.Name; }
    CastingJob Job;
    std::vector<Entry> Before; // accepted
    bool Finished;             // « Terminer » before the refused entry
    Entry Refused;
    std::string Message;
};

class RefusedEntryTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusedEntryTest, SaysWhyAndChangesNothing)
{
    const RefusalCase &c = GetParam();
    GuidedWeighing weighing(makeCastingPlan(c.Job), {});
    enter(weighing, c.Before);
    if (c.Finished)
        weighing.finish();
    const std::vector<std::string> steps = lines(weighing);
    const std::string instruction = weighing.instruction();
    const std::size_t weights = weighing.record().weights.size();

    expectCalcError([&] { weighing.enterTypedWeight(c.Refused.Step, c.Refused.Text); }, c.Message);
    EXPECT_EQ(lines(weighing), steps);
    EXPECT_EQ(weighing.instruction(), instruction);
    EXPECT_EQ(weighing.record().weights.size(), weights);
}

const CastingJob Plain = job(Big, Density, 60, 40, true);
const CastingJob WithResidue = job(Big, Density, 60, 40, false, {1, 0, 5});

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    testing::Values(
        RefusalCase{"Empty", Plain, {}, false, {0, ""}, weighmsg::EmptyWeight},
        RefusalCase{"Blanks", Plain, {}, false, {0, "  "}, weighmsg::EmptyWeight},
        RefusalCase{"GramsAlone", Plain, {}, false, {0, "g"}, weighmsg::EmptyWeight},
        RefusalCase{"Letters", Plain, {}, false, {0, "abc"}, weighmsg::NotAWeight},
        RefusalCase{"TwoCommas", Plain, {}, false, {0, "12,5,3"}, weighmsg::NotAWeight},
        RefusalCase{"PointAndComma", Plain, {}, false, {0, "1.200,5"}, weighmsg::NotAWeight},
        RefusalCase{"ThousandsBlank", Plain, {}, false, {0, "1 000"}, weighmsg::NotAWeight},
        RefusalCase{"Exponent", Plain, {}, false, {0, "1e3"}, weighmsg::NotAWeight},
        RefusalCase{"Hexadecimal", Plain, {}, false, {0, "0x10"}, weighmsg::NotAWeight},
        RefusalCase{"Infinity", Plain, {}, false, {0, "inf"}, weighmsg::NotAWeight},
        RefusalCase{"NotANumber", Plain, {}, false, {0, "nan"}, weighmsg::NotAWeight},
        // Kilograms are not grams: never read as 12 g.
        RefusalCase{"Kilograms", Plain, {}, false, {0, "12 kg"}, weighmsg::NotAWeight},
        RefusalCase{"UnitInside", Plain, {}, false, {0, "12g5"}, weighmsg::NotAWeight},
        RefusalCase{"LonePoint", Plain, {}, false, {0, ","}, weighmsg::NotAWeight},
        RefusalCase{"LoneSign", Plain, {}, false, {0, "+"}, weighmsg::NotAWeight},
        RefusalCase{"Zero", Plain, {}, false, {0, "0"}, weighmsg::WeightNotAboveZero},
        RefusalCase{
            "ZeroWithDecimals", Plain, {}, false, {0, "0,00"}, weighmsg::WeightNotAboveZero},
        RefusalCase{"MinusZero", Plain, {}, false, {0, "-0"}, weighmsg::WeightNotAboveZero},
        RefusalCase{"Negative", Plain, {}, false, {0, "-3.5"}, weighmsg::WeightNotAboveZero},
        RefusalCase{"BelowAnyDouble",
                    Plain,
                    {},
                    false,
                    {0, "0." + std::string(400, '0') + "1"},
                    weighmsg::WeightNotAboveZero},
        RefusalCase{
            "OverHundredKilograms", Plain, {}, false, {0, "100000.01"}, weighmsg::WeightOverMax},
        RefusalCase{"BeyondAnyDouble",
                    Plain,
                    {},
                    false,
                    {0, std::string(400, '9')},
                    weighmsg::WeightOverMax},
        // A refused second weight leaves the first and the lower target as they were.
        RefusalCase{
            "LowerNotANumber", Plain, {{0, "340"}}, false, {1, "22O"}, weighmsg::NotAWeight},
        RefusalCase{"LowerBeforeUpper",
                    Plain,
                    {},
                    false,
                    {1, "220"},
                    "Peser d'abord A dans le bol supérieur."},
        RefusalCase{"UpperAtTheResidue",
                    WithResidue,
                    {},
                    false,
                    {0, "5"},
                    "Rien à mélanger : 5.00 g de B ne dépassent pas le résidu du bol supérieur "
                    "(5.00 g)."},
        RefusalCase{"UpperBelowTheResidue",
                    WithResidue,
                    {{0, "225"}, {1, "330"}},
                    false,
                    {0, "4,99"},
                    "Rien à mélanger : 4.99 g de B ne dépassent pas le résidu du bol supérieur "
                    "(5.00 g)."},
        RefusalCase{"AfterTerminer",
                    Plain,
                    {{0, "330"}, {1, "220"}},
                    true,
                    {1, "221"},
                    weighmsg::AlreadyFinished}),
    rowName<RefusalCase>);

// ---------------------------------------------------------------- the worked example

// B on top: 6000 mm^3 at 1.10, 60/40, 3 pieces, 10 %, a residue of 5 g.
TEST(GuidedWeighingExampleTest, BOnTopFollowedAndCorrectedToTheExactRatio)
{
    GuidedWeighing weighing(makeCastingPlan(job("6000.00", "1.10", 60, 40, false, {3, 10, 5})), {});
    ASSERT_EQ(weighing.steps().size(), 2U);
    EXPECT_EQ(weighing.steps()[0].heading, "1. B — bol supérieur");
    EXPECT_EQ(weighing.steps()[0].targetText, "13.71 g");
    EXPECT_EQ(weighing.steps()[1].heading, "2. A — bol inférieur");
    EXPECT_EQ(weighing.steps()[1].targetText, "13.07 g");
    EXPECT_EQ(weighing.currentStep(), 0U);

    weighing.enterTypedWeight(0, "13.90");
    EXPECT_EQ(weighing.steps()[1].targetText, "13.35 g");
    EXPECT_EQ(weighing.currentStep(), 1U);

    weighing.enterTypedWeight(1, "13.60");
    ASSERT_TRUE(weighing.correction());
    EXPECT_EQ(weighing.correction()->product, Component::B);
    EXPECT_EQ(realToStr(weighing.correction()->grams), "0.17");
    EXPECT_EQ(weighing.correction()->text, "Ajouter 0.17 g de B dans le bol supérieur.");
    EXPECT_EQ(weighing.currentStep(), 0U);

    // The correction weighed exactly, as a scale would give it.
    weighing.enterWeight(0, 13.90 + weighing.correction()->grams, WeightSource::Scale);
    EXPECT_FALSE(weighing.correction());
    EXPECT_EQ(weighing.currentStep(), std::nullopt);
    const PourResult &result = *weighing.finish().result;
    EXPECT_EQ(realToStr(result.gramsB - 5), "9.07");
    EXPECT_EQ(realToStr(result.gramsA), "13.60");
    // 9.0667 g of B to 13.60 g of A is 40:60.
    EXPECT_NEAR((result.gramsB - 5) / result.gramsA, 40.0 / 60.0, 1e-12);
    ASSERT_TRUE(result.ratioErrorPercent);
    EXPECT_NEAR(*result.ratioErrorPercent, 0, 1e-9);
    EXPECT_TRUE(result.inTolerance);
    EXPECT_EQ(weighing.summary().at(3), "Erreur de rapport A/B : 0.00 %");
}

// The sign reads A against B whichever bowl A went in.
TEST(GuidedWeighingExampleTest, PlusIsTooMuchAInEitherBowl)
{
    for (const bool aOnTop : {true, false}) {
        GuidedWeighing weighing(makeCastingPlan(job(Big, Density, 60, 40, aOnTop)), {});
        enter(weighing, aOnTop ? std::vector<Entry>{{0, "336.6"}, {1, "220"}}
                               : std::vector<Entry>{{0, "220"}, {1, "336.6"}});
        EXPECT_NEAR(*weighing.finish().result->ratioErrorPercent, 2, 1e-9) << aOnTop;
    }
}

// ---------------------------------------------------------------- the record

struct FakeClock
{
    int seconds = 0;
    WeighingTime operator()() { return WeighingTime{} + std::chrono::seconds(++seconds); }
};

WeighingTime at(int seconds)
{
    return WeighingTime{} + std::chrono::seconds(seconds);
}

TEST(PourRecordTest, KeepsEveryWeightItsTimeAndItsSource)
{
    GuidedWeighing weighing(makeCastingPlan(job(Big, Density, 60, 40, true, {1, 0, 5})),
                            {1.5, 0.01}, FakeClock{});
    const PourRecord &record = weighing.record();
    EXPECT_EQ(record.startedAt, at(1));
    EXPECT_EQ(record.tolerancePercent, 1.5);
    EXPECT_EQ(record.readabilityGrams, 0.01);
    ASSERT_EQ(record.targets.size(), 2U);
    EXPECT_EQ(record.targets[0].product, Component::A);
    EXPECT_EQ(record.targets[0].bowl, Bowl::Upper);
    EXPECT_EQ(record.targets[0].plannedGrams, 335);
    EXPECT_EQ(record.targets[1].plannedGrams, 220);
    EXPECT_EQ(record.plan.job.materialName, "PU 60-40");

    weighing.enterTypedWeight(0, "335");
    weighing.enterWeight(1, 226, WeightSource::Scale);
    weighing.enterTypedWeight(0, "344,0");
    ASSERT_EQ(record.weights.size(), 3U);
    const WeightEntry expected[] = {{0, 335, at(2), WeightSource::Typed},
                                    {1, 226, at(3), WeightSource::Scale},
                                    {0, 344, at(4), WeightSource::Typed}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record.weights[i].step, expected[i].step) << i;
        EXPECT_EQ(record.weights[i].grams, expected[i].grams) << i;
        EXPECT_EQ(record.weights[i].at, expected[i].at) << i;
        EXPECT_EQ(record.weights[i].source, expected[i].source) << i;
    }
    ASSERT_EQ(record.corrections.size(), 1U);
    const CorrectionRecord &correction = record.corrections[0];
    EXPECT_EQ(correction.product, Component::A);
    EXPECT_EQ(correction.grams, 9);
    EXPECT_EQ(correction.upperBefore, 335);
    EXPECT_EQ(correction.lowerWeight, 226);
    EXPECT_EQ(correction.offeredAt, at(3));
    EXPECT_EQ(correction.appliedAt, at(4));
    EXPECT_EQ(correction.upperAfter, 344);

    ASSERT_TRUE(weighing.canFinish());
    weighing.finish();
    ASSERT_TRUE(record.result);
    EXPECT_EQ(record.result->finishedAt, at(5));
    EXPECT_EQ(record.result->gramsA, 344);
    EXPECT_EQ(record.result->gramsB, 226);
    EXPECT_EQ(record.result->mixGrams, 565);
    EXPECT_EQ(record.result->ratioErrorPercent, 0);
    EXPECT_TRUE(record.result->inTolerance);
    ASSERT_EQ(record.result->steps.size(), 2U);
    EXPECT_EQ(record.result->steps[0].finalTarget, 344);
    EXPECT_EQ(record.result->steps[1].finalTarget, 226);
    EXPECT_TRUE(weighing.finished());
    EXPECT_FALSE(weighing.canFinish());
    EXPECT_EQ(weighing.currentStep(), std::nullopt);
    EXPECT_EQ(weighing.instruction(), "Pesée terminée.");
    expectCalcError([&] { weighing.finish(); }, weighmsg::AlreadyFinished);
}

TEST(PourRecordTest, RecommencerStartsAFreshRecord)
{
    GuidedWeighing weighing(makeCastingPlan(job(Big, Density, 60, 40, true)), {}, FakeClock{});
    enter(weighing, {{0, "330"}, {1, "226"}});
    weighing.finish();
    weighing.restart();
    const PourRecord &record = weighing.record();
    EXPECT_EQ(record.startedAt, at(5)); // after the two weights and « Terminer »
    EXPECT_TRUE(record.weights.empty());
    EXPECT_TRUE(record.corrections.empty());
    EXPECT_FALSE(record.result);
    EXPECT_FALSE(weighing.finished());
    EXPECT_FALSE(weighing.correction());
    EXPECT_EQ(weighing.currentStep(), 0U);
    EXPECT_EQ(weighing.steps()[0].stateText, "à peser");
    EXPECT_EQ(weighing.steps()[0].targetText, "330.00 g");
    EXPECT_EQ(weighing.steps()[1].targetText, "220.00 g");
    EXPECT_TRUE(weighing.summary().empty());
}

TEST(PourRecordTest, TerminerWaitsForEveryStep)
{
    GuidedWeighing weighing(makeCastingPlan(job(Big, Density, 60, 40, false)), {});
    EXPECT_FALSE(weighing.canFinish());
    expectCalcError([&] { weighing.finish(); }, "Peser d'abord B dans le bol supérieur.");
    weighing.enterTypedWeight(0, "220");
    expectCalcError([&] { weighing.finish(); }, "Peser d'abord A dans le bol inférieur.");
    EXPECT_FALSE(weighing.finished());
}

// ---------------------------------------------------------------- what it is offered

TEST(GuidedWeighingTest, OnlyACompletePlanIsWeighed)
{
    expectCalcError([] { GuidedWeighing(makeCastingPlan(job("", Density, 60, 40, true)), {}); },
                    weighmsg::PlanNotComplete);
    expectCalcError([] { GuidedWeighing(makeCastingPlan(job(Big, Density, 0, 0, true)), {}); },
                    weighmsg::PlanNotComplete);
    expectCalcError([] { GuidedWeighing(makeCastingPlan(job(Big, "0", 60, 40, true)), {}); },
                    weighmsg::PlanNotComplete);
    EXPECT_THROW(GuidedWeighing(makeCastingPlan(job(Big, Density, 60, 40, true)), {0, 0.1}),
                 std::invalid_argument);
}

TEST(GuidedWeighingTest, NoSuchStep)
{
    GuidedWeighing weighing(makeCastingPlan(job("10000", "1.00", 100, 0, true)), {});
    ASSERT_EQ(weighing.steps().size(), 1U);
    EXPECT_THROW(weighing.enterTypedWeight(1, "10"), std::out_of_range);
    EXPECT_THROW(weighing.enterWeight(1, 10, WeightSource::Scale), std::out_of_range);
    EXPECT_TRUE(weighing.record().weights.empty());
}

} // namespace
