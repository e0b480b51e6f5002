/*
 * Runs tables of rows against the rules that close a calculation: when a result is complete, when
 * the casting margins count, and what the texts say once margins are applied. The first two rules
 * take plain numbers and flags. The text tests go through makeResultTexts, which takes volume and
 * density as strings and fills a ResultTexts owned by the caller, so the checks read that struct
 * after the call.
 */
#include "CastingMargins.h"
#include "NumberText.h"
#include "ResultRules.h"
#include "VolumeRules.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// ---------------------------------------------------------------- a complete result

struct CompleteCase
{
    const char *Name;
    // GoogleTest finds this friend through its argument and prints the row's name in a failure
    // message, where it would otherwise dump the struct as raw bytes.
    friend void PrintTo(const CompleteCase &c, std::ostream *os) { *os << c.Name; }
    double Volume;
    double Density;
    bool SplitWorked;
    bool Complete;
};

class CompleteResultTest : public testing::TestWithParam<CompleteCase>
{
};

TEST_P(CompleteResultTest, NeedsAVolumeADensityAndASplit)
{
    const CompleteCase &c = GetParam();
    EXPECT_EQ(isCompleteResult(c.Volume, c.Density, c.SplitWorked), c.Complete);
}

// Each failing row breaks one condition and keeps the other two good, so a failure points at the
// condition concerned. -0.0 compares equal to 0 and is rejected like it.
INSTANTIATE_TEST_SUITE_P(Results, CompleteResultTest,
                         testing::Values(CompleteCase{"Complete", 6000, 1.1, true, true},
                                         CompleteCase{"SmallestNumbers", 0.01, 0.01, true, true},
                                         CompleteCase{"NoVolumeRetained", 0, 1.1, true, false},
                                         CompleteCase{"NegativeZeroVolume", -0.0, 1.1, true, false},
                                         CompleteCase{"NegativeVolume", -6000, 1.1, true, false},
                                         CompleteCase{"ZeroDensity", 6000, 0, true, false},
                                         CompleteCase{"NegativeDensity", 6000, -1.1, true, false},
                                         CompleteCase{"SplitFailed", 6000, 1.1, false, false}),
                         rowName<CompleteCase>);

// ---------------------------------------------------------------- margins that count

struct CountCase
{
    const char *Name;
    friend void PrintTo(const CountCase &c, std::ostream *os) { *os << c.Name; }
    bool VolumeRetained;
    double Prepared;
    bool Count;
};

class MarginsCountTest : public testing::TestWithParam<CountCase>
{
};

// Unlike the completeness rule, this one ignores the sign of the weight: with a volume retained,
// -6.6 g still counts, while 0 and -0.0 do not.
TEST_P(MarginsCountTest, OnlyWithAVolumeAndAWeight)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(marginsCount(c.VolumeRetained, c.Prepared), c.Count);
}

INSTANTIATE_TEST_SUITE_P(Margins, MarginsCountTest,
                         testing::Values(CountCase{"WeightToPrepare", true, 13.2, true},
                                         CountCase{"NoVolumeRetained", false, 0, false},
                                         CountCase{"ZeroWeight", true, 0, false},
                                         CountCase{"NegativeZeroWeight", true, -0.0, false},
                                         CountCase{"NegativeWeight", true, -6.6, true}),
                         rowName<CountCase>);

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
// default margins, the bowls at 0 g beside the reminder to add the residue.
TEST_P(UncountedMarginsTest, TextsReadAsAtTheDefaultMargins)
{
    const UncountedCase &c = GetParam();
    ResultTexts withMargins;
    makeResultTexts(c.Volume, "", "PU", c.Density, 60, 40, c.AOnTop, CastingMargins{3, 10, 15},
                    withMargins);
    // This overload takes no margins, so its texts serve as the expected values. Three pieces and
    // 10 % of losses keep a zero weight at zero; the 15 g of residue is what would show in a bowl
    // if it were still added.
    ResultTexts atDefaults;
    makeResultTexts(c.Volume, "", "PU", c.Density, 60, 40, c.AOnTop, atDefaults);
    EXPECT_EQ(withMargins.RecapPoids, atDefaults.RecapPoids);
    EXPECT_EQ(withMargins.RecapMarges, "");
    EXPECT_EQ(withMargins.ResSup, atDefaults.ResSup);
    EXPECT_EQ(withMargins.ResInf, atDefaults.ResInf);
    EXPECT_EQ(withMargins.Rappel, ResidueToAddReminder);
    EXPECT_EQ(withMargins.TotalAPeser, "");
}

// The weight is zero in every row, through the volume text in the first four and the density text
// in the last two, where "abc" reads as zero.
INSTANTIATE_TEST_SUITE_P(Margins, UncountedMarginsTest,
                         testing::Values(UncountedCase{"NoVolumeRetained", "", "1.10", true},
                                         UncountedCase{"NoVolumeRetainedBOnTop", "", "1.10", false},
                                         UncountedCase{"ZeroVolume", "0.00", "1.10", true},
                                         UncountedCase{"NegativeZeroVolume", "-0.00", "1.10", true},
                                         UncountedCase{"ZeroDensity", "6000.00", "0.00", true},
                                         UncountedCase{"DensityNotANumber", "6000.00", "abc",
                                                       false}),
                         rowName<UncountedCase>);

struct TotalCase
{
    const char *Name;
    friend void PrintTo(const TotalCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    bool AOnTop;
    CastingMargins Margins;
    std::string Total;
};

class TotalToWeighTest : public testing::TestWithParam<TotalCase>
{
};

// The total is A + B: the weight to prepare and the residue.
TEST_P(TotalToWeighTest, IsBothPartsTogether)
{
    const TotalCase &c = GetParam();
    ResultTexts texts;
    makeResultTexts(c.Volume, "", "PU", "1.10", 60, 40, c.AOnTop, c.Margins, texts);
    EXPECT_EQ(texts.TotalAPeser, c.Total);
}

// The base weight is 6000 mm^3 at 1.10, so 6.60 g. Three pieces with 10 % of losses make 6.60 * 3
// * 1.10 = 21.78 g. The residue is then added once, unscaled: 21.78 + 15 = 36.78. Default margins
// and a zero weight leave the text empty.
INSTANTIATE_TEST_SUITE_P(
    Margins, TotalToWeighTest,
    testing::Values(
        TotalCase{"DefaultMargins", "6000.00", true, {}, ""},
        TotalCase{
            "PiecesAndLosses", "6000.00", true, {3, 10, 0}, "Total à peser (A + B) : 21.78 g"},
        TotalCase{"ResidueOnA", "6000.00", true, {3, 10, 15}, "Total à peser (A + B) : 36.78 g"},
        TotalCase{"ResidueOnB", "6000.00", false, {3, 10, 1.5}, "Total à peser (A + B) : 23.28 g"},
        TotalCase{"ResidueOnly", "6000.00", true, {1, 0, 12}, "Total à peser (A + B) : 18.60 g"},
        TotalCase{"NothingToPrepare", "", true, {3, 10, 15}, ""}),
    rowName<TotalCase>);

// A failed split writes none of the texts that come with the bowls.
TEST(TotalToWeigh, KeptWithTheBowlsWhenTheSplitFails)
{
    // Old values go in first, because an untouched field and one cleared to an empty text would
    // otherwise look alike.
    ResultTexts texts;
    texts.ResSup = "old sup";
    texts.TotalAPeser = "old total";
    expectCalcError(
        [&] {
            // Two pieces give 13.20 g to share over a ratio sum of 0, hence a division by zero and
            // not the invalid operation of 0 / 0.
            makeResultTexts("6000.00", "", "New", "1.10", 0, 0, true, CastingMargins{2, 0, 12},
                            texts);
        },
        "Floating point division by zero");
    EXPECT_EQ(texts.ResSup, "old sup");
    EXPECT_EQ(texts.TotalAPeser, "old total");
}

} // namespace
