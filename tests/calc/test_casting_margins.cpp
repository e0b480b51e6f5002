/*
 * Checks casting margins from the typed field to the text of the result page. The weight of one
 * piece is multiplied by the number of pieces and by the losses, split between A and B, and the
 * residue is then added to the upper part alone. The entry tests fix what may be typed in a field
 * and what value a text counts for. The last tests compare the page with and without margins, then
 * check which texts are already replaced when a calculation throws.
 */
#include "CastingMargins.h"
#include "CastingPlan.h"
#include "NumberText.h"
#include "VolumeRules.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>

namespace {

// ---------------------------------------------------------------- grams to weigh

struct WeighCase
{
    const char *Name;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of a
    // dump of its bytes. As a friend defined in place it leaves the struct an aggregate, so rows
    // can still be written with braces.
    friend void PrintTo(const WeighCase &c, std::ostream *os) { *os << c.Name; }
    // The weight in grams before margins, for a single piece.
    double Weight;
    int A;
    int B;
    bool AOnTop;
    CastingMargins Margins;
    std::string Prepared; // realToStr of the weight to prepare
    std::string TextA;
    std::string TextB;
};

class PartsToWeighTest : public testing::TestWithParam<WeighCase>
{
};

// partsToWeigh is given the weight before margins, not the result of preparedWeight, and applies
// the margins itself; passing the prepared weight would count pieces and losses twice. Results are
// compared as displayed, so differences below the shown decimals do not matter.
TEST_P(PartsToWeighTest, PreparedWeightSplitThenResidueOnTop)
{
    const WeighCase &c = GetParam();
    EXPECT_EQ(realToStr(preparedWeight(c.Weight, c.Margins)), c.Prepared);
    const PartsInGrams parts = partsToWeigh(c.Weight, c.A, c.B, c.AOnTop, c.Margins);
    EXPECT_EQ(realToStr(parts.A), c.TextA);
    EXPECT_EQ(realToStr(parts.B), c.TextB);
}

// PiecesAndLosses works out as 538 x 2 x 1.08 = 1162.08 g, of which 60 % is 697.248 and 40 % is
// 464.832. A residue of 12 g then lifts only the upper part, to 709.248, and the prepared weight
// stays the same. The shares are taken over the sum of the two percentages, so 60 and 60 cut 12 g
// into 6 and 6 before 1 g goes on top. The "-0.00" rows need a zero residue to be left out of the
// sum, because -0.0 + 0.0 is +0.0 and would show as "0.00".
INSTANTIATE_TEST_SUITE_P(
    Margins, PartsToWeighTest,
    testing::Values(
        WeighCase{"Defaults", 448.8, 50, 50, true, {}, "448.80", "224.40", "224.40"},
        WeighCase{"DefaultsBOnTop", 6.6, 60, 40, false, {}, "6.60", "3.96", "2.64"},
        WeighCase{"PiecesAndLosses", 538, 60, 40, true, {2, 8, 0}, "1162.08", "697.25", "464.83"},
        WeighCase{"ResidueOnA", 538, 60, 40, true, {2, 8, 12}, "1162.08", "709.25", "464.83"},
        WeighCase{"ResidueOnB", 100, 60, 40, false, {1, 0, 12.5}, "100.00", "60.00", "52.50"},
        WeighCase{
            "ResidueOnBWithPieces", 10, 50, 50, false, {3, 10, 0.5}, "33.00", "16.50", "17.00"},
        WeighCase{
            "AllUpperBounds", 1, 50, 50, true, {999, 100, 10000}, "1998.00", "10999.00", "999.00"},
        WeighCase{"AllUpperBoundsBOnTop",
                  1,
                  50,
                  50,
                  false,
                  {999, 100, 10000},
                  "1998.00",
                  "999.00",
                  "10999.00"},
        WeighCase{"SmallestResidue", 10, 100, 0, true, {1, 0, 0.01}, "10.00", "10.01", "0.00"},
        WeighCase{
            "SmallestLosses", 10000, 100, 0, true, {1, 0.01, 0}, "10001.00", "10001.00", "0.00"},
        // Residue only on the part that is poured: the lower part is its share, even 0.
        WeighCase{
            "ResidueOnAnEmptyUpperPart", 10, 0, 100, true, {1, 0, 2}, "10.00", "2.00", "10.00"},
        WeighCase{"PercentagesAbove100", 6, 60, 60, true, {2, 0, 1}, "12.00", "7.00", "6.00"},
        WeighCase{"NoVolume", 0, 60, 40, true, {5, 10, 3}, "0.00", "3.00", "0.00"},
        // A part of -0 keeps its "-0.00" at the defaults.
        WeighCase{"NegativeZeroAtDefaults", -0.0, 60, 40, true, {}, "-0.00", "-0.00", "-0.00"},
        WeighCase{
            "NegativeZeroWithResidue", -0.0, 60, 40, false, {1, 0, 5}, "-0.00", "-0.00", "5.00"}),
    rowName<WeighCase>);

// Margins must not hide a failing split. With percentages that add up to 0, a nonzero weight is a
// division by zero, while a weight of 0 is 0/0 and so an invalid operation; the 12 g of residue
// changes neither message.
TEST(PartsToWeighTest, SameErrorsAsTheSplit)
{
    expectCalcError(
        [] {
            partsToWeigh(6.6, 0, 0, true, {2, 8, 12});
        },
        "Floating point division by zero");
    expectCalcError(
        [] {
            partsToWeigh(0, 0, 0, false, {2, 8, 12});
        },
        "Invalid floating point operation");
    // 1e306 fits a double, but 999 pieces bring it to 9.99e308, past the largest double of about
    // 1.8e308.
    expectCalcError(
        [] {
            partsToWeigh(1e306, 60, 40, true, {999, 0, 0});
        },
        "Floating point overflow");
    // Only the losses' factor takes it past the range.
    expectCalcError([] { preparedWeight(DBL_MAX, {1, 50, 0}); }, "Floating point overflow");
}

// ---------------------------------------------------------------- entry check

struct EntryCase
{
    const char *Name;
    friend void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.Name; }
    // Chooses the bounds and the form allowed: whole numbers for pieces, up to two decimals for
    // losses and residue.
    MarginField Field;
    std::string Typed;
    EntryState State;
    // The text handed back, with a comma turned into a point. It is checked for refused entries
    // too: "1," for pieces is refused and comes back as "1.".
    std::string Text;
};

class CheckMarginEntryTest : public testing::TestWithParam<EntryCase>
{
};

// The state and the text are checked together, because the comma is replaced whatever the state,
// while blanks and leading zeros come back as typed.
TEST_P(CheckMarginEntryTest, TakesCommaAsPointAndKeepsTheBounds)
{
    const EntryCase &c = GetParam();
    const MarginEntry entry = checkMarginEntry(c.Field, c.Typed);
    EXPECT_EQ(entry.State, c.State);
    EXPECT_EQ(entry.Text, c.Text);
}

// Short names that keep a table row on one line.
constexpr auto P = MarginField::Pieces;
constexpr auto L = MarginField::Losses;
constexpr auto R = MarginField::UpperResidue;
constexpr auto Ok = EntryState::Accepted;
constexpr auto Open = EntryState::Incomplete;
constexpr auto No = EntryState::Refused;

// Incomplete is for texts that could still become valid with more typing, such as "", a lone
// point, or "0" pieces, since "0999" is accepted. Refused is for texts that no further typing can
// mend, such as "1000" pieces or a third decimal. The upper bounds are inclusive: 100.00 passes
// for losses and 100.01 does not. Size is judged by value and not by length, so a long run of
// leading zeros before 12.5 is accepted, and 400 nines must be refused without an overflow error.
INSTANTIATE_TEST_SUITE_P(
    Fields, CheckMarginEntryTest,
    testing::Values(
        EntryCase{"PiecesOne", P, "1", Ok, "1"}, EntryCase{"PiecesMost", P, "999", Ok, "999"},
        EntryCase{"PiecesLeadingZero", P, "0999", Ok, "0999"},
        EntryCase{"PiecesTooMany", P, "1000", No, "1000"},
        EntryCase{"PiecesEmpty", P, "", Open, ""}, EntryCase{"PiecesZero", P, "0", Open, "0"},
        EntryCase{"PiecesPoint", P, "1.5", No, "1.5"}, EntryCase{"PiecesComma", P, "1,", No, "1."},
        EntryCase{"PiecesMinus", P, "-1", No, "-1"}, EntryCase{"PiecesBlank", P, " 2", No, " 2"},
        EntryCase{"PiecesLetter", P, "2x", No, "2x"}, EntryCase{"LossesComma", L, "8,5", Ok, "8.5"},
        EntryCase{"LossesTwoDecimals", L, "8,25", Ok, "8.25"},
        EntryCase{"LossesThreeDecimals", L, "8.125", No, "8.125"},
        EntryCase{"LossesZero", L, "0.00", Ok, "0.00"},
        EntryCase{"LossesMost", L, "100", Ok, "100"},
        EntryCase{"LossesMostWritten", L, "100.00", Ok, "100.00"},
        EntryCase{"LossesJustAbove", L, "100.01", No, "100.01"},
        EntryCase{"LossesTrailingPoint", L, "12.", Ok, "12."},
        EntryCase{"LossesLeadingPoint", L, ",5", Ok, ".5"},
        EntryCase{"LossesLonePoint", L, ".", Open, "."},
        EntryCase{"LossesLoneComma", L, ",", Open, "."},
        EntryCase{"LossesTwoPoints", L, "1.2.", No, "1.2."},
        EntryCase{"LossesPointAndComma", L, "1.2,", No, "1.2."},
        EntryCase{"LossesExponent", L, "1e2", No, "1e2"},
        EntryCase{"LossesPercentSign", L, "8%", No, "8%"},
        EntryCase{"LossesNonAscii", L, "8\xC2\xB0", No, "8\xC2\xB0"},
        EntryCase{"ResidueMost", R, "10000", Ok, "10000"},
        EntryCase{"ResidueMostWritten", R, "10000,00", Ok, "10000.00"},
        EntryCase{"ResidueJustAbove", R, "10000.01", No, "10000.01"},
        EntryCase{"ResidueSmallest", R, "0,01", Ok, "0.01"},
        EntryCase{"ResidueEmpty", R, "", Open, ""},
        EntryCase{"ResidueManyLeadingZeros", R, "000000000000000000000012.5", Ok,
                  "000000000000000000000012.5"},
        // Read as it stands, this text would overflow the double.
        EntryCase{"ResidueBeyondAnyDouble", R, std::string(400, '9'), No, std::string(400, '9')}),
    rowName<EntryCase>);

struct ValueCase
{
    const char *Name;
    friend void PrintTo(const ValueCase &c, std::ostream *os) { *os << c.Name; }
    MarginField Field;
    std::string Text;
    // Compared exactly, which works because 8.5 and 12.25 have exact binary forms.
    double Value;
    std::string Shown; // marginFieldText of that value
};

class MarginFieldValueTest : public testing::TestWithParam<ValueCase>
{
};

// The value is also written back as text, which gives the field its standard form: "007" becomes 7
// and then "7", and "8,5" becomes 8.5 and then "8.50".
TEST_P(MarginFieldValueTest, UnreadableTextsCountAsTheDefault)
{
    const ValueCase &c = GetParam();
    EXPECT_EQ(marginFieldValue(c.Field, c.Text), c.Value);
    EXPECT_EQ(marginFieldText(c.Field, marginFieldValue(c.Field, c.Text)), c.Shown);
}

// A value out of bounds falls back to the default and is not clamped: 1000 pieces count as 1, not
// 999, and losses of 150 count as 0, not 100.
INSTANTIATE_TEST_SUITE_P(Fields, MarginFieldValueTest,
                         testing::Values(ValueCase{"Pieces", P, "12", 12, "12"},
                                         ValueCase{"PiecesLeadingZeros", P, "007", 7, "7"},
                                         ValueCase{"PiecesEmpty", P, "", 1, "1"},
                                         ValueCase{"PiecesZero", P, "0", 1, "1"},
                                         ValueCase{"PiecesTooMany", P, "1000", 1, "1"},
                                         ValueCase{"PiecesUnreadable", P, "abc", 1, "1"},
                                         ValueCase{"Losses", L, "8,5", 8.5, "8.50"},
                                         ValueCase{"LossesEmpty", L, "", 0, "0.00"},
                                         ValueCase{"LossesTooMuch", L, "150", 0, "0.00"},
                                         ValueCase{"Residue", R, "12.25", 12.25, "12.25"},
                                         ValueCase{"ResidueMost", R, "10000", 10000, "10000.00"},
                                         ValueCase{"ResidueTooMuch", R, "20000", 0, "0.00"}),
                         rowName<ValueCase>);

// The three values differ, so a field that reads or writes another field's member is caught.
TEST(CastingMarginsTest, FieldsReadAndWriteTheirOwnMember)
{
    CastingMargins m;
    EXPECT_TRUE(isDefaultMargins(m));
    setMarginValue(m, P, 3);
    setMarginValue(m, L, 4.5);
    setMarginValue(m, R, 6.25);
    EXPECT_EQ(m.pieces, 3);
    EXPECT_EQ(m.lossesPercent, 4.5);
    EXPECT_EQ(m.upperResidueGrams, 6.25);
    EXPECT_EQ(marginValue(m, P), 3);
    EXPECT_EQ(marginValue(m, L), 4.5);
    EXPECT_EQ(marginValue(m, R), 6.25);
    // Each of these margins leaves the default in one member only, by the smallest step that can
    // be typed, so isDefaultMargins has to look at all three and without any tolerance.
    for (const CastingMargins one :
         {CastingMargins{2, 0, 0}, CastingMargins{1, 0.01, 0}, CastingMargins{1, 0, 0.01}})
        EXPECT_FALSE(isDefaultMargins(one));
}

// ---------------------------------------------------------------- result texts

struct JobCase
{
    const char *Name;
    friend void PrintTo(const JobCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    std::string Density;
    int A;
    int B;
    bool AOnTop;
};

// At the default margins the page reads exactly as it did without them.
class DefaultMarginsTextsTest : public testing::TestWithParam<JobCase>
{
};

// The overload without margins serves as the reference, so no expected weight is written here: the
// two calls must agree, even on odd volumes. The margin line must be empty and the reminder must
// be the one that asks for the residue to be added.
TEST_P(DefaultMarginsTextsTest, EveryTextUnchanged)
{
    const JobCase &c = GetParam();
    ResultTexts without;
    makeResultTexts(c.Volume, " prismatique", "PU", c.Density, c.A, c.B, c.AOnTop, without);
    ResultTexts with;
    makeResultTexts(c.Volume, " prismatique", "PU", c.Density, c.A, c.B, c.AOnTop, CastingMargins{},
                    with);
    EXPECT_EQ(with.RecapPoids, without.RecapPoids);
    EXPECT_EQ(with.ResSup, without.ResSup);
    EXPECT_EQ(with.ResInf, without.ResInf);
    EXPECT_EQ(with.RecapMarges, "");
    EXPECT_EQ(with.Rappel, ResidueToAddReminder);
}

// OddRatio gives 39.84375 x 1.44 = 57.375 g, split 1 to 2 into 19.125 and 38.25. The first sits
// halfway between two displayed values, so a difference in the last bit between the two paths
// could show. The negative zero and the scientific notation likewise test that default margins do
// not touch the number.
INSTANTIATE_TEST_SUITE_P(
    Jobs, DefaultMarginsTextsTest,
    testing::Values(JobCase{"Typical", "6000.00", "1.10", 60, 40, true},
                    JobCase{"BOnTop", "408000.00", "1.10", 50, 50, false},
                    JobCase{"NegativeZeroVolume", "-0.00", "1.10", 60, 40, true},
                    JobCase{"NegativeVolume", "-6000.00", "1.10", 60, 40, false},
                    JobCase{"Scientific", " 1.0E+0040", "1.10", 70, 30, true},
                    JobCase{"OddRatio", "39843.75", "1.44", 1, 2, true}),
    rowName<JobCase>);

struct MarginTextCase
{
    const char *Name;
    friend void PrintTo(const MarginTextCase &c, std::ostream *os) { *os << c.Name; }
    std::string Volume;
    bool AOnTop;
    CastingMargins Margins;
    std::string Line;
    // The upper bowl's text, which starts with B when AOnTop is false; Inf is the other bowl.
    std::string Sup;
    std::string Inf;
    std::string Rappel;
};

class MarginTextsTest : public testing::TestWithParam<MarginTextCase>
{
};

// Density 1.00 and a 60/40 split are fixed here, so a volume of 538000.00 gives 538 g and the rows
// vary only the volume, the bowl on top and the margins.
TEST_P(MarginTextsTest, WeightKeptLineAddedBowlsWithResidue)
{
    const MarginTextCase &c = GetParam();
    ResultTexts texts;
    makeResultTexts(c.Volume, " prismatique", "PU", "1.00", 60, 40, c.AOnTop, c.Margins, texts);
    // The weight to obtain stays that of one piece without margins; what the margins add appears
    // in RecapMarges.
    EXPECT_EQ(texts.RecapPoids,
              "Poids à obtenir : " + realToStr(weightToObtain(c.Volume, "1.00")) + " g");
    EXPECT_EQ(texts.RecapMarges, c.Line);
    EXPECT_EQ(texts.ResSup, c.Sup);
    EXPECT_EQ(texts.ResInf, c.Inf);
    EXPECT_EQ(texts.Rappel, c.Rappel);
}

// Shared by the rows with a 12 g residue, whichever part is on top, since the sentence names the
// upper bowl and not A or B.
const std::string ResidueTwelve =
    "- Le résidu (12.00 g) est compté dans la masse du bac Supérieur.";

// The weight in the margin line leaves the residue out: OnePieceResidueOnly shows 100.00 g
// although its bowls hold 72 and 40 g. In Bounds, 1 g x 999 x 2 = 1998 g, so B's 40 % is 799.20 g,
// and the residue brings it to 10799.20 g. "pièce" is singular for one piece.
INSTANTIATE_TEST_SUITE_P(
    Margins, MarginTextsTest,
    testing::Values(MarginTextCase{"PiecesAndLosses",
                                   "538000.00",
                                   true,
                                   {2, 8, 0},
                                   "Avec marges (2 pièces, 8.00 %) : 1162.08 g",
                                   "A : 697.25 g",
                                   "B : 464.83 g",
                                   ResidueToAddReminder},
                    MarginTextCase{"ResidueOnA",
                                   "538000.00",
                                   true,
                                   {2, 8, 12},
                                   "Avec marges (2 pièces, 8.00 %) : 1162.08 g",
                                   "A : 709.25 g",
                                   "B : 464.83 g",
                                   ResidueTwelve},
                    MarginTextCase{"ResidueOnB",
                                   "538000.00",
                                   false,
                                   {2, 8, 12},
                                   "Avec marges (2 pièces, 8.00 %) : 1162.08 g",
                                   "B : 476.83 g",
                                   "A : 697.25 g",
                                   ResidueTwelve},
                    MarginTextCase{"OnePieceResidueOnly",
                                   "100000.00",
                                   true,
                                   {1, 0, 12},
                                   "Avec marges (1 pièce, 0.00 %) : 100.00 g",
                                   "A : 72.00 g",
                                   "B : 40.00 g",
                                   ResidueTwelve},
                    MarginTextCase{
                        "Bounds",
                        "1000.00",
                        false,
                        {999, 100, 10000},
                        "Avec marges (999 pièces, 100.00 %) : 1998.00 g",
                        "B : 10799.20 g",
                        "A : 1198.80 g",
                        "- Le résidu (10000.00 g) est compté dans la masse du bac Supérieur."}),
    rowName<MarginTextCase>);

// Starts from texts that are already filled, so that after an exception the ones written before it
// can be told from the ones left alone.
class MarginTextsFailureTest : public testing::Test
{
protected:
    // Filled by position, so these strings must follow the order of the members of ResultTexts.
    ResultTexts texts{"old vol", "old forme", "old matiere", "old densite", "old poids",
                      "old sup", "old inf",   "old marges",  "old rappel"};
};

// The split throws after the weight and margin lines are written: 6.60 g, then 13.20 g for two
// pieces. Both bowls and the reminder must keep their old texts together, or the reminder could
// speak of a residue that the bowls shown do not include.
TEST_F(MarginTextsFailureTest, ZeroSumKeepsBowlsAndReminderTogether)
{
    expectCalcError(
        [&] {
            makeResultTexts("6000.00", "", "New", "1.10", 0, 0, true, CastingMargins{2, 0, 12},
                            texts);
        },
        "Floating point division by zero");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir : 6.60 g");
    EXPECT_EQ(texts.RecapMarges, "Avec marges (2 pièces, 0.00 %) : 13.20 g");
    EXPECT_EQ(texts.ResSup, "old sup");
    EXPECT_EQ(texts.ResInf, "old inf");
    EXPECT_EQ(texts.Rappel, "old rappel");
}

// The weight to obtain, 1e305 g, is fine, and 999 pieces make 9.99e307, which still fits; the 100
// % losses double that to about 2e308, past the range. The exception therefore comes after
// RecapPoids is written and before the margin line is.
TEST_F(MarginTextsFailureTest, PreparedWeightOverflowKeepsTheLine)
{
    expectCalcError(
        [&] {
            makeResultTexts("1e308", "", "X", "1", 60, 40, true, CastingMargins{999, 100, 0},
                            texts);
        },
        "Floating point overflow");
    EXPECT_EQ(texts.RecapPoids, "Poids à obtenir :  1.0E+0305 g");
    EXPECT_EQ(texts.RecapMarges, "old marges");
    EXPECT_EQ(texts.ResSup, "old sup");
    EXPECT_EQ(texts.Rappel, "old rappel");
}

} // namespace
