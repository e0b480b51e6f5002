/*
 * Checks how typed scale settings and weights are read, and how such numbers are written back. A
 * setting goes through checkWeighingSettingEntry for its state and weighingSettingValue for its
 * number, which is the default unless the entry is accepted. Typed weights go through
 * readTypedWeight; checkWeight takes a number and raises an error outside its bounds. The gram
 * texts take their decimals from the readability of the scale.
 */
#include "WeighingEntry.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr auto T = WeighingSetting::Tolerance;
constexpr auto R = WeighingSetting::Readability;
constexpr auto Ok = EntryState::Accepted;
constexpr auto Open = EntryState::Incomplete;
constexpr auto No = EntryState::Refused;

// ---------------------------------------------------------------- settings

struct SettingCase
{
    const char *Name;
    friend void PrintTo(const SettingCase &c, std::ostream *os) { *os << c.Name; }
    WeighingSetting Setting;
    std::string Typed;
    EntryState State;
    double Value;      // what the text stands for: the default unless accepted
    std::string Shown; // weighingSettingText of that value
};

class WeighingSettingEntryTest : public testing::TestWithParam<SettingCase>
{
};

TEST_P(WeighingSettingEntryTest, KeepsTheBoundsAndFallsBackToTheDefault)
{
    const SettingCase &c = GetParam();
    EXPECT_EQ(checkWeighingSettingEntry(c.Setting, c.Typed).State, c.State);
    const double value = weighingSettingValue(c.Setting, c.Typed);
    EXPECT_EQ(value, c.Value);
    EXPECT_EQ(weighingSettingText(c.Setting, value), c.Shown);
}

// Too low and too high are treated differently: a tolerance of 0.09 is still Open and 10.01 is
// refused, yet both stand for the default. Tolerance takes two decimals and readability three, so
// 1.005 and 0.0005 are refused. The bounds themselves are accepted, and a comma works as a point.
INSTANTIATE_TEST_SUITE_P(
    Settings, WeighingSettingEntryTest,
    testing::Values(SettingCase{"ToleranceDefault", T, "1", Ok, 1, "1.00"},
                    SettingCase{"ToleranceComma", T, "1,5", Ok, 1.5, "1.50"},
                    SettingCase{"ToleranceLeast", T, "0.10", Ok, 0.1, "0.10"},
                    SettingCase{"ToleranceBelowTheLeast", T, "0.09", Open, 1, "1.00"},
                    SettingCase{"ToleranceMost", T, "10.00", Ok, 10, "10.00"},
                    SettingCase{"ToleranceAboveTheMost", T, "10.01", No, 1, "1.00"},
                    SettingCase{"ToleranceThreeDecimals", T, "1.005", No, 1, "1.00"},
                    SettingCase{"ToleranceEmpty", T, "", Open, 1, "1.00"},
                    SettingCase{"TolerancePercentSign", T, "1%", No, 1, "1.00"},
                    SettingCase{"ReadabilityDefault", R, "0.1", Ok, 0.1, "0.1"},
                    SettingCase{"ReadabilityLeast", R, "0,001", Ok, 0.001, "0.001"},
                    SettingCase{"ReadabilityFourDecimals", R, "0.0005", No, 0.1, "0.1"},
                    SettingCase{"ReadabilityZero", R, "0.000", Open, 0.1, "0.1"},
                    SettingCase{"ReadabilityMost", R, "10", Ok, 10, "10"},
                    SettingCase{"ReadabilityAboveTheMost", R, "10.001", No, 0.1, "0.1"},
                    SettingCase{"ReadabilityThreeIntegerDigits", R, "100", No, 0.1, "0.1"},
                    SettingCase{"ReadabilityHalfAGram", R, "0.5", Ok, 0.5, "0.5"},
                    SettingCase{"ReadabilityFiveMilligrams", R, "0.005", Ok, 0.005, "0.005"}),
    rowName<SettingCase>);

TEST(WeighingSettingsTest, DefaultsAndBounds)
{
    // The struct's own defaults must equal those of the bounds, or an empty entry would stand for
    // another value than a setting never touched.
    const WeighingSettings defaults;
    EXPECT_EQ(defaults.tolerancePercent, weighingSettingBounds(T).Default);
    EXPECT_EQ(defaults.readabilityGrams, weighingSettingBounds(R).Default);
    EXPECT_TRUE(isValidWeighingSettings(defaults));

    WeighingSettings settings;
    // The two values differ, so a setter or getter that mixed up the settings would be caught.
    setWeighingSettingValue(settings, T, 2.5);
    setWeighingSettingValue(settings, R, 0.01);
    EXPECT_EQ(weighingSettingValue(settings, T), 2.5);
    EXPECT_EQ(weighingSettingValue(settings, R), 0.01);
    EXPECT_TRUE(isValidWeighingSettings(settings));

    // Tolerance under 0.1, then readability over 10 and under 0.001. NaN fails every ordered
    // comparison, so the check has to demand a value inside the bounds; asking whether it lies
    // outside would let NaN through.
    EXPECT_FALSE(isValidWeighingSettings({0.05, 0.1}));
    EXPECT_FALSE(isValidWeighingSettings({1, 20}));
    EXPECT_FALSE(isValidWeighingSettings({1, 0}));
    EXPECT_FALSE(isValidWeighingSettings({std::numeric_limits<double>::quiet_NaN(), 0.1}));
}

// ---------------------------------------------------------------- texts

TEST(WeighingTextTest, NumbersAsShortAsTheyRead)
{
    // Zeros at the end are dropped, and the point with them when nothing follows it, but 10 must
    // not shrink to 1.
    EXPECT_EQ(toleranceText(1), "1");
    EXPECT_EQ(toleranceText(0.5), "0.5");
    EXPECT_EQ(toleranceText(1.25), "1.25");
    EXPECT_EQ(toleranceText(10), "10");
    EXPECT_EQ(readabilityText(0.1), "0.1");
    EXPECT_EQ(readabilityText(0.001), "0.001");
    EXPECT_EQ(readabilityText(0.02), "0.02");
    EXPECT_EQ(readabilityText(10), "10");
}

TEST(WeighingTextTest, GramsAtTheDecimalsTheScaleCanTell)
{
    // Two decimals are the least, even for a scale that reads in steps of 10 g; a readability of
    // 0.005 needs a third.
    EXPECT_EQ(gramDecimals(10), 2);
    EXPECT_EQ(gramDecimals(0.1), 2);
    EXPECT_EQ(gramDecimals(0.01), 2);
    EXPECT_EQ(gramDecimals(0.005), 3);
    EXPECT_EQ(gramsText(13.712, 0.1), "13.71 g");
    EXPECT_EQ(gramsText(13.712, 0.001), "13.712 g");
    EXPECT_EQ(gramsText(0.125, 0.1), "0.13 g");
}

TEST(WeighingTextTest, SignedDifferencesNeverShowMinusZero)
{
    // The sign has to follow the rounded number: -0.001 g at two decimals becomes 0.00 without a
    // sign, while at three decimals it stays -0.001. Going by the raw value would print -0.00.
    EXPECT_EQ(signedGramsText(0.19, 0.1), "+0.19 g");
    EXPECT_EQ(signedGramsText(-0.17, 0.1), "-0.17 g");
    EXPECT_EQ(signedGramsText(-0.001, 0.1), "0.00 g");
    EXPECT_EQ(signedGramsText(-0.001, 0.001), "-0.001 g");
    EXPECT_EQ(signedGramsText(-0.0, 0.1), "0.00 g");
    EXPECT_EQ(signedPercentText(1.875), "+1.88 %");
    EXPECT_EQ(signedPercentText(-0.037), "-0.04 %");
    EXPECT_EQ(signedPercentText(-0.004), "0.00 %");
    EXPECT_EQ(signedPercentText(0), "0.00 %");
}

// ---------------------------------------------------------------- typed weights
// (the refused texts are in the weighing's table of refusals)

struct ReadCase
{
    const char *Name;
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    double Grams;
};

class ReadTypedWeightTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadTypedWeightTest, ReadsWhatIsTyped)
{
    const ReadCase &c = GetParam();
    // The comparison is exact, so the text must give the very double that the literal in the row
    // stands for.
    EXPECT_EQ(readTypedWeight(c.Text), c.Grams);
}

// Blanks, tabs and a g, stuck or apart, are dropped around the number. A comma works as a point,
// and the digits on one side of it may be missing.
INSTANTIATE_TEST_SUITE_P(
    Accepted, ReadTypedWeightTest,
    testing::Values(ReadCase{"Point", "13.6", 13.6}, ReadCase{"Comma", "13,6", 13.6},
                    ReadCase{"Blanks", " \t13.6  ", 13.6}, ReadCase{"GramsAfter", "13.6 g", 13.6},
                    ReadCase{"GramsStuck", "13,6g", 13.6}, ReadCase{"Plus", "+13.6", 13.6},
                    ReadCase{"LeadingPoint", ",5", 0.5}, ReadCase{"TrailingPoint", "5.", 5},
                    ReadCase{"LeadingZeros", "007", 7}, ReadCase{"Tiny", "0.0001", 0.0001},
                    ReadCase{"HundredKilograms", "100000", 100000},
                    ReadCase{"HundredKilogramsWritten", "100000.00", 100000}),
    rowName<ReadCase>);

TEST(CheckWeightTest, ScaleReadingsKeepTheSameBounds)
{
    EXPECT_NO_THROW(checkWeight(0.001));
    EXPECT_NO_THROW(checkWeight(MaxWeightGrams));
    expectCalcError([] { checkWeight(0); }, weighmsg::WeightNotAboveZero);
    expectCalcError([] { checkWeight(-2.5); }, weighmsg::WeightNotAboveZero);
    // nextafter gives the closest double above the maximum, so together with the accepted maximum
    // it pins the bound to the last bit.
    expectCalcError([] { checkWeight(std::nextafter(MaxWeightGrams, 1e9)); },
                    weighmsg::WeightOverMax);
    expectCalcError([] { checkWeight(std::numeric_limits<double>::infinity()); },
                    weighmsg::WeightOverMax);
    // NaN is neither below nor above a bound, so it needs a test and a message of its own.
    expectCalcError([] { checkWeight(std::numeric_limits<double>::quiet_NaN()); },
                    weighmsg::NotAWeight);
}

} // namespace
