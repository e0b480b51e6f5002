/*
 * Follows a calculation from the sides of a shape to the texts of the result: volume, caption,
 * retained number, weight, split into two parts. The volume is handed on as written text, so later
 * steps see it rounded to two decimals, and text that cannot be read counts as zero. A value out
 * of range or a ratio whose sum is zero raises an error, which is checked by its message. The last
 * group starts from preset texts, so the fields that changed tell how far makeResultTexts got.
 */
#include "CalcError.h"
#include "CastingPlan.h"
#include "NumberText.h"
#include "VolumeRules.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>

namespace {

// ---------------------------------------------------------------- volumes

TEST(VolumeTest, PrismOfTenTwentyThirty)
{
    EXPECT_EQ(prismVolume(10, 20, 30), 6000.0);
    EXPECT_EQ(volumeCaption(prismVolume(10, 20, 30)), "6000.00 mm^3");
}

TEST(VolumeTest, UnreadableSideMakesZero)
{
    // The second side holds the letter O, so it reads as 0 and makes the whole product 0 instead
    // of raising an error.
    EXPECT_EQ(volumeCaption(prismVolume(strToReal("10"), strToReal("2O"), strToReal("30"))),
              "0.00 mm^3");
}

// Swapping the arguments must change the result: pi * 5^2 * 100 = 7853.98, but pi * 50^2 * 10 =
// 78539.82.
TEST(VolumeTest, CylinderDiameterThenHeight)
{
    EXPECT_EQ(volumeCaption(cylinderVolume(10, 100)), "7853.98 mm^3");
    EXPECT_EQ(volumeCaption(cylinderVolume(100, 10)), "78539.82 mm^3");
}

// The product is 0.004, which two decimals write as 0.00. The zero test works on the retained
// text, so this positive volume counts as none.
TEST(VolumeTest, TinyPrismIsWrittenZeroAndAsks)
{
    const std::string caption = volumeCaption(prismVolume(0.1, 0.2, 0.2));
    EXPECT_EQ(caption, "0.00 mm^3");
    EXPECT_TRUE(isZeroVolume(retainVolume(VolumeShape::Prisme, caption, "").VolumeRetenu));
}

TEST(VolumeTest, NegativeSideGivesNegativeVolume)
{
    EXPECT_EQ(volumeCaption(prismVolume(-10, 20, 30)), "-6000.00 mm^3");
}

// The oversized pair comes first in one prism and last in the other; both products are 1e400,
// above the largest double of about 1.8e308. With DBL_MAX as diameter, squaring it is enough to
// leave the range.
TEST(VolumeTest, OverflowInsteadOfInfinity)
{
    expectCalcError([] { prismVolume(1e200, 1e200, 1); }, "Floating point overflow");
    expectCalcError([] { prismVolume(1, 1e200, 1e200); }, "Floating point overflow");
    expectCalcError([] { cylinderVolume(1e200, 1e200); }, "Floating point overflow");
    expectCalcError([] { cylinderVolume(DBL_MAX, 1); }, "Floating point overflow");
}

// ---------------------------------------------------------------- retainVolume

struct RetainCase
{
    const char *Name;
    friend void PrintTo(const RetainCase &c, std::ostream *os) { *os << c.Name; }
    VolumeShape Shape;
    std::string Caption;
    std::string Known;
    std::string Volume;
    std::string Forme;
};

class RetainVolumeTest : public testing::TestWithParam<RetainCase>
{
};

TEST_P(RetainVolumeTest, CarriesNumberAndShape)
{
    const RetainCase &c = GetParam();
    const RetainedVolume r = retainVolume(c.Shape, c.Caption, c.Known);
    EXPECT_EQ(r.VolumeRetenu, c.Volume);
    EXPECT_EQ(r.FormeRetenue, c.Forme);
}

// Prism and cylinder take the number from the caption and ignore Known, as the 99 in the first row
// shows. One " mm^3" is removed and the rest is kept as it stands, leading blank and exponent
// included. A known volume is read and written again with two decimals: the exact tie 0.125 goes
// up to 0.13, the comma makes 1,5 unreadable and so 0.00, and -0 keeps its sign.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RetainVolumeTest,
    testing::Values(
        RetainCase{"Prism", VolumeShape::Prisme, "6000.00 mm^3", "99", "6000.00", " prismatique"},
        RetainCase{"PrismFirstCaption", VolumeShape::Prisme, "0 mm^3", "", "0", " prismatique"},
        RetainCase{"Cylinder", VolumeShape::Cylindre, "7853.98 mm^3", "", "7853.98",
                   " cylindrique"},
        RetainCase{"CaptionWithoutUnit", VolumeShape::Cylindre, "12.00", "", "12.00",
                   " cylindrique"},
        RetainCase{"FirstUnitOnly", VolumeShape::Prisme, "1.00 mm^3 mm^3", "", "1.00",
                   " prismatique"},
        RetainCase{"Scientific", VolumeShape::Prisme, " 1.0E+0040 mm^3", "", " 1.0E+0040",
                   " prismatique"},
        RetainCase{"Known", VolumeShape::VolumeConnu, "6000.00 mm^3", "1.5", "1.50", ""},
        RetainCase{"KnownUnreadable", VolumeShape::VolumeConnu, "", "1,5", "0.00", ""},
        RetainCase{"KnownRounded", VolumeShape::VolumeConnu, "", "0.125", "0.13", ""},
        RetainCase{"KnownNegativeZero", VolumeShape::VolumeConnu, "", "-0", "-0.00", ""}),
    rowName<RetainCase>);

// 1e999 is well formed but too large for a double, so it raises an error, where an unreadable text
// would give 0.00.
TEST(RetainVolumeTest, KnownVolumeBeyondRangeOverflows)
{
    expectCalcError([] { retainVolume(VolumeShape::VolumeConnu, "", "1e999"); },
                    "Floating point overflow");
}

// ---------------------------------------------------------------- the two tests

struct TextFlagCase
{
    const char *Name;
    friend void PrintTo(const TextFlagCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    bool Flag;
};

class IsZeroVolumeTest : public testing::TestWithParam<TextFlagCase>
{
};

TEST_P(IsZeroVolumeTest, OnlyExactlyZeroAsks)
{
    EXPECT_EQ(isZeroVolume(GetParam().Text), GetParam().Flag);
}

INSTANTIATE_TEST_SUITE_P(Volumes, IsZeroVolumeTest,
                         testing::Values(TextFlagCase{"WrittenZero", "0.00", true},
                                         TextFlagCase{"NegativeZero", "-0.00", true},
                                         TextFlagCase{"FirstCaption", "0", true},
                                         TextFlagCase{"Empty", "", true},
                                         TextFlagCase{"Unreadable", "abc", true},
                                         TextFlagCase{"Negative", "-6000.00", false},
                                         TextFlagCase{"Positive", "6000.00", false},
                                         TextFlagCase{"Smallest", "0.01", false}),
                         rowName<TextFlagCase>);

class IsPlausibleDensityTest : public testing::TestWithParam<TextFlagCase>
{
};

// Both limits are excluded, and the value is compared without rounding: 9.999999999 passes, though
// two decimals would write it 10.00. Unreadable text counts as 0 and fails at the lower limit.
TEST_P(IsPlausibleDensityTest, StrictlyBetweenZeroAndTen)
{
    EXPECT_EQ(isPlausibleDensity(GetParam().Text), GetParam().Flag);
}

INSTANTIATE_TEST_SUITE_P(
    Densities, IsPlausibleDensityTest,
    testing::Values(TextFlagCase{"Usual", "1.10", true}, TextFlagCase{"Highest", "9.99", true},
                    TextFlagCase{"JustBelowTen", "9.999999999", true},
                    TextFlagCase{"Tiny", "1e-300", true}, TextFlagCase{"Zero", "0", false},
                    TextFlagCase{"Ten", "10", false}, TextFlagCase{"TenWritten", "10.00", false},
                    TextFlagCase{"Negative", "-1", false}, TextFlagCase{"Empty", "", false},
                    TextFlagCase{"Unreadable", "1,10", false}),
    rowName<TextFlagCase>);

// ---------------------------------------------------------------- weight and split

TEST(WeightTest, SixThousandCubicMillimetresAtOneTen)
{
    // 6000 mm^3 is 0.006 dm^3; times 1.10 kg / dm^3 and 1000 g / kg it makes 6.60 g.
    EXPECT_EQ(realToStr(weightToObtain("6000.00", "1.10")), "6.60");
}

TEST(WeightTest, NothingToWeighWithoutVolumeOrDensity)
{
    EXPECT_EQ(weightToObtain("", "1.10"), 0.0);
    EXPECT_EQ(weightToObtain("6000.00", "0"), 0.0);
    EXPECT_EQ(realToStr(weightToObtain("-6000.00", "1.10")), "-6.60");
}

// The volume is turned into dm^3 first: multiplying before dividing would give
// 57.375 and 51.975 exactly, written 57.38 and 51.98.
TEST(WeightTest, DividesTheVolumeFirst)
{
    // After the division the binary product falls just under the tie, so rounding goes down to
    // 57.37 and 51.97.
    EXPECT_EQ(realToStr(weightToObtain("39843.75", "1.44")), "57.37");
    EXPECT_EQ(realToStr(weightToObtain("7500.00", "6.93")), "51.97");
}

TEST(WeightTest, OverflowInsteadOfInfinity)
{
    // 1e308 becomes 1e302 after the division into dm^3. Times 1e100 it leaves the range at once;
    // times 1e5 it is 1e307, which still fits until the factor 1000 makes it 1e310.
    expectCalcError([] { weightToObtain("1e308", "1e100"); }, "Floating point overflow");
    // Only the last product, by 1000, leaves the range.
    expectCalcError([] { weightToObtain("1e308", "1e5"); }, "Floating point overflow");
    expectCalcError([] { weightToObtain("1e400", "1"); }, "Floating point overflow");
    expectCalcError([] { weightToObtain("1", "1e400"); }, "Floating point overflow");
}

struct SplitCase
{
    const char *Name;
    friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.Name; }
    double Weight;
    int A;
    int B;
    std::string TextA;
    std::string TextB;
};

class SplitPartsTest : public testing::TestWithParam<SplitCase>
{
};

// Each part is the weight times its share of A + B, not of 100: 60 and 60 split 6 g into 3.00 and
// 3.00, and 10 and 30 split 10 g into 2.50 and 7.50.
TEST_P(SplitPartsTest, KeepsTheRatio)
{
    const SplitCase &c = GetParam();
    const PartsInGrams parts = splitParts(c.Weight, c.A, c.B);
    EXPECT_EQ(realToStr(parts.A), c.TextA);
    EXPECT_EQ(realToStr(parts.B), c.TextB);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SplitPartsTest,
                         testing::Values(SplitCase{"SixtyForty", 6.6, 60, 40, "3.96", "2.64"},
                                         SplitCase{"AllToA", 6.6, 100, 0, "6.60", "0.00"},
                                         SplitCase{"AllToB", 6.6, 0, 100, "0.00", "6.60"},
                                         SplitCase{"SumAbove100", 6, 60, 60, "3.00", "3.00"},
                                         SplitCase{"SumBelow100", 10, 10, 30, "2.50", "7.50"},
                                         SplitCase{"NoWeight", 0, 60, 40, "0.00", "0.00"},
                                         SplitCase{"NegativeWeight", -6.6, 60, 40, "-3.96",
                                                   "-2.64"}),
                         rowName<SplitCase>);

// The sum is the divisor, so the weight decides the message: 6.6 / 0 is a division by zero, while
// 0 / 0 has no value and is an invalid operation, whatever the sign of the zero. 50 and -50 fail
// too, since they add up to 0.
TEST(SplitPartsTest, ZeroSumHasNoRatio)
{
    expectCalcError([] { splitParts(6.6, 0, 0); }, "Floating point division by zero");
    expectCalcError([] { splitParts(0, 0, 0); }, "Invalid floating point operation");
    expectCalcError([] { splitParts(-0.0, 0, 0); }, "Invalid floating point operation");
    expectCalcError([] { splitParts(6.6, 50, -50); }, "Floating point division by zero");
}

// ---------------------------------------------------------------- result texts

class ResultTextsTest : public testing::Test
{
protected:
    // What the labels held before: the failure must leave the two bowl texts alone.
    ResultTexts texts{"old vol",   "old forme", "old matiere", "old densite",
                      "old poids", "old sup",   "old inf"};
};

TEST_F(ResultTextsTest, ATopGoesBesideTheUpperBowl)
{
    makeResultTexts("6000.00", " prismatique", "RE 2000", "1.10", 60, 40, true, texts);
    EXPECT_EQ(texts.RecapVol, "Volume : 6000.00 mm^3");
    // Two blanks are expected: one ends the label and the other starts the shape text, which
    // carries its own.
    EXPECT_EQ(texts.RecapForme, "Forme :  prismatique");
    EXPECT_EQ(texts.RecapMatiere, "Matiere : RE 2000");
    EXPECT_EQ(texts.RecapDensite, "Densité : 1.10 kg / dm^3");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 6.60 g");
    EXPECT_EQ(texts.ResSup, "A : 3.96 g");
    EXPECT_EQ(texts.ResInf, "B : 2.64 g");
}

TEST_F(ResultTextsTest, BOnTopSwapsTheBowls)
{
    makeResultTexts("6000.00", " prismatique", "RE 2000", "1.10", 60, 40, false, texts);
    EXPECT_EQ(texts.ResSup, "B : 2.64 g");
    EXPECT_EQ(texts.ResInf, "A : 3.96 g");
}

TEST_F(ResultTextsTest, VolumePageNeverLeft)
{
    // An empty volume text is shown as it is, which leaves two blanks before the unit, and is
    // weighed as zero. The split still works, since 50 + 50 is a valid divisor.
    makeResultTexts("", "", "Élastomère", "1.10", 50, 50, true, texts);
    EXPECT_EQ(texts.RecapVol, "Volume :  mm^3");
    EXPECT_EQ(texts.RecapForme, "Forme : ");
    EXPECT_EQ(texts.RecapMatiere, "Matiere : Élastomère");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 0.00 g");
    EXPECT_EQ(texts.ResSup, "A : 0.00 g");
    EXPECT_EQ(texts.ResInf, "B : 0.00 g");
}

TEST_F(ResultTextsTest, DensityTextShownUnchanged)
{
    // The volume is 1 dm^3, so a density read as 1.5 would weigh 1500.00 g. The comma makes the
    // text unreadable, hence 0.00 g, while the label repeats what was typed.
    makeResultTexts("1000000.00", "", "X", "1,5", 100, 0, true, texts);
    EXPECT_EQ(texts.RecapDensite, "Densité : 1,5 kg / dm^3");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 0.00 g");
}

TEST_F(ResultTextsTest, ZeroSumFailsAfterTheRecap)
{
    // The recap, weight included, is written before the split is tried. When 6.6 / 0 raises, those
    // five texts are already new and the two bowls still hold their old values.
    expectCalcError(
        [&] { makeResultTexts("6000.00", " cylindrique", "New", "1.10", 0, 0, true, texts); },
        "Floating point division by zero");
    EXPECT_EQ(texts.RecapVol, "Volume : 6000.00 mm^3");
    EXPECT_EQ(texts.RecapForme, "Forme :  cylindrique");
    EXPECT_EQ(texts.RecapMatiere, "Matiere : New");
    EXPECT_EQ(texts.RecapDensite, "Densité : 1.10 kg / dm^3");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 6.60 g");
    EXPECT_EQ(texts.ResSup, "old sup");
    EXPECT_EQ(texts.ResInf, "old inf");
}

TEST_F(ResultTextsTest, ZeroSumAndZeroWeightIsInvalid)
{
    // With a zero weight the split is 0 / 0, hence the other message; again the weight is written
    // and the bowls are not.
    expectCalcError(
        [&] { makeResultTexts("0.00", " prismatique", "New", "1.10", 0, 0, false, texts); },
        "Invalid floating point operation");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 0.00 g");
    EXPECT_EQ(texts.ResSup, "old sup");
    EXPECT_EQ(texts.ResInf, "old inf");
}

TEST_F(ResultTextsTest, WeightOverflowLeavesWeightAndBowls)
{
    // The weight overflows between two writes: the density text is already new, while the weight
    // text and the bowls keep their old values.
    expectCalcError([&] { makeResultTexts("1e308", "", "X", "1e100", 60, 40, true, texts); },
                    "Floating point overflow");
    EXPECT_EQ(texts.RecapDensite, "Densité : 1e100 kg / dm^3");
    EXPECT_EQ(texts.RecapPoids, "old poids");
    EXPECT_EQ(texts.ResSup, "old sup");
}

} // namespace
