#include "CastingPlan.h"
#include "NumberText.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// A number of the plan as the page would show it, or "none" when its step was not made.
std::string shown(const std::optional<double> &value)
{
    return value ? realToStr(*value) : "none";
}

struct PlanCase
{
    const char *Name;
    friend void PrintTo(const PlanCase &c, std::ostream *os) { *os << c.Name; }
    CastingJob Job;
    std::string PartWeight;
    std::string Prepared;
    std::string Upper; // "<letter> <grams>", or "none"
    std::string Lower;
    std::string Residue;
    bool MarginsCounted;
    bool Complete;
    std::string Failure; // the failed step's message, empty when none
};

class CastingPlanTest : public testing::TestWithParam<PlanCase>
{
};

std::string bowl(const CastingPlan &plan, const BowlShare &share)
{
    if (!plan.grams)
        return "none";
    return std::string(componentLetter(share.component)) + " " + realToStr(share.grams);
}

TEST_P(CastingPlanTest, JobToPlan)
{
    const PlanCase &c = GetParam();
    const CastingPlan plan = makeCastingPlan(c.Job);
    EXPECT_EQ(shown(plan.partWeight), c.PartWeight);
    EXPECT_EQ(shown(plan.preparedWeight), c.Prepared);
    EXPECT_EQ(bowl(plan, plan.upper()), c.Upper);
    EXPECT_EQ(bowl(plan, plan.lower()), c.Lower);
    EXPECT_EQ(realToStr(plan.residue), c.Residue);
    EXPECT_EQ(plan.marginsCounted, c.MarginsCounted);
    EXPECT_EQ(plan.complete(), c.Complete);
    EXPECT_EQ(plan.failure ? plan.failure->message : "", c.Failure);
    // The plan keeps the job it was made from.
    EXPECT_EQ(plan.job.volumeRetenu, c.Job.volumeRetenu);
    EXPECT_EQ(plan.job.densityText, c.Job.densityText);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, CastingPlanTest,
    testing::Values(
        PlanCase{"AOnTop", job("6000.00", "1.10", 60, 40, true), "6.60", "6.60", "A 3.96", "B 2.64",
                 "0.00", false, true, ""},
        PlanCase{"BOnTop", job("6000.00", "1.10", 60, 40, false), "6.60", "6.60", "B 2.64",
                 "A 3.96", "0.00", false, true, ""},
        // 6.6 g x 3 x 1.10 = 21.78 g, split 60:40, the 5 g residue with B on top.
        PlanCase{"MarginsResidueOnB", job("6000.00", "1.10", 60, 40, false, {3, 10, 5}), "6.60",
                 "21.78", "B 13.71", "A 13.07", "5.00", true, true, ""},
        PlanCase{"MarginsResidueOnA", job("6000.00", "1.10", 60, 40, true, {3, 10, 5}), "6.60",
                 "21.78", "A 18.07", "B 8.71", "5.00", true, true, ""},
        PlanCase{"PartsNotAddingToHundred", job("10000.00", "1.00", 100, 10, true), "10.00",
                 "10.00", "A 9.09", "B 0.91", "0.00", false, true, ""},
        PlanCase{"OnePartOnly", job("10000.00", "1.00", 100, 0, true), "10.00", "10.00", "A 10.00",
                 "B 0.00", "0.00", false, true, ""},
        // Without a volume no residue is weighed for nothing.
        PlanCase{"VolumePageNeverLeft", job("", "1.10", 60, 40, true, {3, 10, 15}), "0.00", "0.00",
                 "A 0.00", "B 0.00", "0.00", false, false, ""},
        PlanCase{"ZeroVolume", job("0.00", "1.10", 60, 40, false, {1, 0, 15}), "0.00", "0.00",
                 "B 0.00", "A 0.00", "0.00", false, false, ""},
        PlanCase{"NegativeVolume", job("-6000.00", "1.10", 60, 40, true), "-6.60", "-6.60",
                 "A -3.96", "B -2.64", "0.00", false, false, ""},
        // A weight below 0 cannot be weighed: no residue is shown on a bowl as
        // a plausible number of grams.
        PlanCase{"NegativeVolumeWithMargins", job("-6000.00", "1.10", 60, 40, true, {3, 10, 15}),
                 "-6.60", "-6.60", "A -3.96", "B -2.64", "0.00", false, false, ""},
        PlanCase{"NegativeZeroVolumeWithMargins", job("-0.00", "1.10", 60, 40, false, {3, 10, 15}),
                 "-0.00", "-0.00", "B -0.00", "A -0.00", "0.00", false, false, ""},
        PlanCase{"ZeroDensity", job("6000.00", "0.00", 60, 40, true), "0.00", "0.00", "A 0.00",
                 "B 0.00", "0.00", false, false, ""},
        PlanCase{"UnreadableDensity", job("6000.00", "1.1.0", 60, 40, true), "0.00", "0.00",
                 "A 0.00", "B 0.00", "0.00", false, false, ""},
        PlanCase{"NegativePart", job("6000.00", "1.00", -10, 110, true), "6.00", "6.00", "A -0.60",
                 "B 6.60", "0.00", false, false, ""},
        PlanCase{"SplitOfNoParts", job("6000.00", "1.10", 0, 0, true, {2, 0, 12}), "6.60", "13.20",
                 "none", "none", "12.00", true, false, "Floating point division by zero"},
        PlanCase{"SplitOfNothing", job("0.00", "1.10", 0, 0, true), "0.00", "0.00", "none", "none",
                 "0.00", false, false, "Invalid floating point operation"},
        PlanCase{"WeightOverflow", job("1e308", "1e100", 60, 40, true), "none", "none", "none",
                 "none", "0.00", false, false, "Floating point overflow"},
        PlanCase{"DensityBeyondADouble", job("6000.00", "1e400", 60, 40, true), "none", "none",
                 "none", "none", "0.00", false, false, "Floating point overflow"},
        PlanCase{"PreparedWeightOverflow", job("1e308", "1", 60, 40, true, {999, 100, 0}),
                 " 1.0E+0305", "none", "none", "none", "0.00", true, false,
                 "Floating point overflow"}),
    rowName<PlanCase>);

TEST(CastingPlanTest, FailedStepIsNamed)
{
    EXPECT_EQ(makeCastingPlan(job("1e308", "1e100", 60, 40, true)).failure->step, PlanStep::Weight);
    EXPECT_EQ(makeCastingPlan(job("1e308", "1", 60, 40, true, {999, 100, 0})).failure->step,
              PlanStep::PreparedWeight);
    EXPECT_EQ(makeCastingPlan(job("6000.00", "1.10", 0, 0, true)).failure->step, PlanStep::Split);
}

TEST(CastingPlanTest, TotalToWeighIsThePreparedWeightAndTheResidue)
{
    const CastingPlan plan = makeCastingPlan(job("6000.00", "1.10", 60, 40, false, {3, 10, 5}));
    EXPECT_EQ(realToStr(plan.totalToWeigh()), "26.78");
}

// ---------------------------------------------------------------- the page's texts

struct PageCase
{
    const char *Name;
    friend void PrintTo(const PageCase &c, std::ostream *os) { *os << c.Name; }
    CastingJob Job;
    std::string Poids;
    std::string Marges;
    std::string Sup;
    std::string Inf;
    std::string Rappel;
};

class ResultPageTextsTest : public testing::TestWithParam<PageCase>
{
};

TEST_P(ResultPageTextsTest, EveryLabel)
{
    const PageCase &c = GetParam();
    const ResultTexts texts = resultPageTexts(makeCastingPlan(c.Job), "shown reminder");
    EXPECT_EQ(texts.RecapVol, "Volume : " + c.Job.volumeRetenu + " mm^3");
    EXPECT_EQ(texts.RecapForme, "Forme :  prismatique");
    EXPECT_EQ(texts.RecapMatiere, "Matiere : PU 60-40");
    EXPECT_EQ(texts.RecapDensite, "Densité : " + c.Job.densityText + " kg / dm^3");
    EXPECT_EQ(texts.RecapPoids, c.Poids);
    EXPECT_EQ(texts.RecapMarges, c.Marges);
    EXPECT_EQ(texts.ResSup, c.Sup);
    EXPECT_EQ(texts.ResInf, c.Inf);
    EXPECT_EQ(texts.Rappel, c.Rappel);
}

const std::string ResidueFive = "- Le résidu (5.00 g) est compté dans la masse du bac Supérieur.";

INSTANTIATE_TEST_SUITE_P(
    Plans, ResultPageTextsTest,
    testing::Values(
        PageCase{"Defaults", job("6000.00", "1.10", 60, 40, true), "Poids à obtenir : 6.60 g", "",
                 "A : 3.96 g", "B : 2.64 g", ResidueToAddReminder},
        PageCase{"MarginsBOnTop", job("6000.00", "1.10", 60, 40, false, {3, 10, 5}),
                 "Poids à obtenir : 6.60 g", "Avec marges (3 pièces, 10.00 %) : 21.78 g",
                 "B : 13.71 g", "A : 13.07 g", ResidueFive},
        PageCase{"NoVolumeReadsAsDefaultMargins", job("", "1.10", 60, 40, true, {3, 10, 15}),
                 "Poids à obtenir : 0.00 g", "", "A : 0.00 g", "B : 0.00 g", ResidueToAddReminder},
        PageCase{"SplitFailedShowsDashes", job("6000.00", "1.10", 0, 0, false, {2, 0, 12}),
                 "Poids à obtenir : 6.60 g", "Avec marges (2 pièces, 0.00 %) : 13.20 g", "B : —",
                 "A : —", "shown reminder"},
        PageCase{"WeightFailedShowsDashes", job("1e308", "1e100", 60, 40, true),
                 "Poids à obtenir : —", "", "A : —", "B : —", "shown reminder"}),
    rowName<PageCase>);

// ---------------------------------------------------------------- a complete result

struct CompleteCase
{
    const char *Name;
    friend void PrintTo(const CompleteCase &c, std::ostream *os) { *os << c.Name; }
    CastingJob Job;
    bool Complete;
};

class CompletePlanTest : public testing::TestWithParam<CompleteCase>
{
};

TEST_P(CompletePlanTest, NeedsAVolumeADensityAndASplit)
{
    const CompleteCase &c = GetParam();
    EXPECT_EQ(makeCastingPlan(c.Job).complete(), c.Complete);
}

INSTANTIATE_TEST_SUITE_P(
    Results, CompletePlanTest,
    testing::Values(CompleteCase{"Complete", job("6000.00", "1.10", 60, 40, true), true},
                    CompleteCase{"SmallestNumbers", job("0.01", "0.01", 60, 40, true), true},
                    CompleteCase{"NoVolumeRetained", job("", "1.10", 60, 40, true), false},
                    CompleteCase{"NegativeZeroVolume", job("-0.00", "1.10", 60, 40, true), false},
                    CompleteCase{"NegativeVolume", job("-6000.00", "1.10", 60, 40, true), false},
                    CompleteCase{"ZeroDensity", job("6000.00", "0", 60, 40, true), false},
                    CompleteCase{"NegativeDensity", job("6000.00", "-1.10", 60, 40, true), false},
                    CompleteCase{"SplitFailed", job("6000.00", "1.10", 0, 0, true), false}),
    rowName<CompleteCase>);

// ---------------------------------------------------------------- margins that count

struct CountCase
{
    const char *Name;
    friend void PrintTo(const CountCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    bool Count;
};

class MarginsCountedTest : public testing::TestWithParam<CountCase>
{
};

TEST_P(MarginsCountedTest, OnlyWithAWeightAboveZero)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(makeCastingPlan(job(c.Volume, "1.10", 60, 40, true, {2, 0, 5})).marginsCounted,
              c.Count);
}

INSTANTIATE_TEST_SUITE_P(Margins, MarginsCountedTest,
                         testing::Values(CountCase{"WeightToPrepare", "6000.00", true},
                                         CountCase{"NoVolumeRetained", "", false},
                                         CountCase{"ZeroWeight", "0.00", false},
                                         CountCase{"NegativeZeroWeight", "-0.00", false},
                                         CountCase{"NegativeWeight", "-6000.00", false}),
                         rowName<CountCase>);

TEST(MarginsCounted, NeverAtTheDefaults)
{
    EXPECT_FALSE(makeCastingPlan(job("6000.00", "1.10", 60, 40, true)).marginsCounted);
}

// ---------------------------------------------------------------- the texts

struct UncountedCase
{
    const char *Name;
    friend void PrintTo(const UncountedCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    std::string Density;
    bool AOnTop;
};

class UncountedMarginsTest : public testing::TestWithParam<UncountedCase>
{
};

// With nothing to prepare no residue is weighed: every text is the one of the
// default margins, the bowls beside the reminder to add the residue, and the
// sheet has no total to weigh.
TEST_P(UncountedMarginsTest, TextsReadAsAtTheDefaultMargins)
{
    const UncountedCase &c = GetParam();
    ResultTexts withMargins;
    makeResultTexts(c.Volume, "", "PU", c.Density, 60, 40, c.AOnTop, CastingMargins{3, 10, 15},
                    withMargins);
    ResultTexts atDefaults;
    makeResultTexts(c.Volume, "", "PU", c.Density, 60, 40, c.AOnTop, atDefaults);
    EXPECT_EQ(withMargins.RecapPoids, atDefaults.RecapPoids);
    EXPECT_EQ(withMargins.RecapMarges, "");
    EXPECT_EQ(withMargins.ResSup, atDefaults.ResSup);
    EXPECT_EQ(withMargins.ResInf, atDefaults.ResInf);
    EXPECT_EQ(withMargins.Rappel, ResidueToAddReminder);
    EXPECT_FALSE(
        makeCastingPlan(job(c.Volume, c.Density, 60, 40, c.AOnTop, {3, 10, 15})).marginsCounted);
}

INSTANTIATE_TEST_SUITE_P(
    Margins, UncountedMarginsTest,
    testing::Values(UncountedCase{"NoVolumeRetained", "", "1.10", true},
                    UncountedCase{"NoVolumeRetainedBOnTop", "", "1.10", false},
                    UncountedCase{"ZeroVolume", "0.00", "1.10", true},
                    UncountedCase{"NegativeZeroVolume", "-0.00", "1.10", true},
                    UncountedCase{"NegativeVolume", "-6000.00", "1.10", true},
                    UncountedCase{"NegativeVolumeBOnTop", "-6000.00", "1.10", false},
                    UncountedCase{"ZeroDensity", "6000.00", "0.00", true},
                    UncountedCase{"DensityNotANumber", "6000.00", "abc", false}),
    rowName<UncountedCase>);

struct TotalCase
{
    const char *Name;
    friend void PrintTo(const TotalCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    bool AOnTop;
    CastingMargins Margins;
    std::string Total; // empty when the sheet shows none: the margins do not count
};

class TotalToWeighTest : public testing::TestWithParam<TotalCase>
{
};

// The total is A + B: the weight to prepare and the residue.
TEST_P(TotalToWeighTest, IsBothPartsTogether)
{
    const TotalCase &c = GetParam();
    const CastingPlan plan = makeCastingPlan(job(c.Volume, "1.10", 60, 40, c.AOnTop, c.Margins));
    EXPECT_EQ(plan.marginsCounted ? realToStr(plan.totalToWeigh()) : "", c.Total);
}

INSTANTIATE_TEST_SUITE_P(
    Margins, TotalToWeighTest,
    testing::Values(TotalCase{"DefaultMargins", "6000.00", true, {}, ""},
                    TotalCase{"PiecesAndLosses", "6000.00", true, {3, 10, 0}, "21.78"},
                    TotalCase{"ResidueOnA", "6000.00", true, {3, 10, 15}, "36.78"},
                    TotalCase{"ResidueOnB", "6000.00", false, {3, 10, 1.5}, "23.28"},
                    TotalCase{"ResidueOnly", "6000.00", true, {1, 0, 12}, "18.60"},
                    TotalCase{"NothingToPrepare", "", true, {3, 10, 15}, ""}),
    rowName<TotalCase>);

// A failed split makes none of the numbers that come with the bowls.
TEST(TotalToWeigh, NotMadeWhenTheSplitFails)
{
    const CastingPlan plan = makeCastingPlan(job("6000.00", "1.10", 0, 0, true, {2, 0, 12}));
    ASSERT_TRUE(plan.failure);
    EXPECT_EQ(plan.failure->step, PlanStep::Split);
    EXPECT_FALSE(plan.grams);
    EXPECT_FALSE(plan.complete());
}

} // namespace
