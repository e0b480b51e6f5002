/*
 * These table-driven GoogleTest cases pin down how text becomes a double or a 32-bit integer, how
 * a double becomes text, and how the text of a number field is filtered and stepped. A group
 * usually has a row struct, an empty fixture parameterised with it, a TEST_P body that calls one
 * function on the row, and an instantiation that supplies the rows. The rows share no changing
 * state, so they can run in any order. Expected texts are compared exactly, down to leading blanks
 * and the sign of zero. Conversions that must fail go through expectCalcError together with the
 * message they have to carry.
 */
#include "CalcError.h"
#include "NumberText.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// ---------------------------------------------------------------- strToReal

struct ReadCase
{
    const char *Name;
    // GoogleTest finds PrintTo by argument-dependent lookup, so a failing row is shown by its name
    // instead of a dump of the struct's bytes. The friend must stay in the struct's own scope for
    // that lookup to work.
    friend void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    double Value;
    // The default lets rows with a clear sign bit leave the field out. A row that expects -0 must
    // set it, because its Value compares equal to plain 0.
    bool Negative = false; // the sign bit of the result, which tells -0 from 0
};

// The fixture holds nothing. It fixes the parameter type, and its name ties the TEST_P below to
// the instantiation that feeds it rows.
class StrToRealTest : public testing::TestWithParam<ReadCase>
{
};

TEST_P(StrToRealTest, ReadsTheNearestDoubleOrZero)
{
    const ReadCase &c = GetParam();
    const double value = strToReal(c.Text);
    // The comparison is exact, without a tolerance, because the text must give the nearest double
    // itself. A neighbour one bit away is a failure.
    EXPECT_EQ(value, c.Value) << "text \"" << c.Text << "\"";
    // -0.0 == 0.0 holds, so the check above cannot tell "-0" from "0". The sign bit can.
    EXPECT_EQ(std::signbit(value), c.Negative) << "text \"" << c.Text << "\"";
}

// Malformed text gives plain 0 instead of an error. The limit rows sit tightly around their
// boundaries: half the smallest denormal is 2.47032822920623272088284396...e-324, so the text
// ending in 8439 falls to 0 and the one ending in 8440 rises to the denormal. Range has to be
// judged on mantissa and exponent together: 400 zeros, then "1e401", is 10^-401 * 10^401 = 1, and
// a zero mantissa stays 0 under any exponent. In the long tie rows a reader that drops far digits
// without noting that one was non-zero would miss the final 1.
INSTANTIATE_TEST_SUITE_P(
    Grammar, StrToRealTest,
    testing::Values(
        ReadCase{"Decimal", "12.5", 12.5}, ReadCase{"LeadingBlanks", "  7", 7},
        ReadCase{"TrailingBlank", "7 ", 0}, ReadCase{"Comma", "1,5", 0}, ReadCase{"Empty", "", 0},
        ReadCase{"LonePoint", ".", 0}, ReadCase{"Negative", "-3", -3, true},
        ReadCase{"Plus", "+4", 4}, ReadCase{"Exponent", "2e3", 2000},
        ReadCase{"NegativeExponentUpper", "2E-1", 0.2}, ReadCase{"ExponentWithoutDigit", "1e", 0},
        ReadCase{"TwoPoints", "1.2.3", 0}, ReadCase{"TrailingLetter", "12a", 0},
        // A mantissa without digits is valid and counts as 0, with its sign.
        ReadCase{"MinusPoint", "-.", 0, true}, ReadCase{"ExponentOnly", "e5", 0},
        ReadCase{"MinusExponentOnly", "-e5", 0, true}, ReadCase{"MinusZero", "-0", 0, true},
        // Blanks and a sign alone are invalid: plain 0.
        ReadCase{"OnlyBlanks", "   ", 0}, ReadCase{"OnlyMinus", "-", 0},
        ReadCase{"BlanksAndPlus", "  +", 0}, ReadCase{"LeadingTab", "\t7", 0},
        ReadCase{"BlankAfterSign", "- 7", 0}, ReadCase{"ExponentPlusNoDigit", "1e+", 0},
        ReadCase{"PointExponentNoDigit", ".e", 0}, ReadCase{"BlankInExponent", "1e 5", 0},
        ReadCase{"PointNoFraction", "1.", 1}, ReadCase{"NoIntegerPart", ".5", 0.5},
        ReadCase{"PointThenExponent", "1.e2", 100}, ReadCase{"ExponentPlus", "1E+2", 100},
        ReadCase{"LeadingZeros", "00012.50", 12.5}, ReadCase{"OneTenth", "0.1", 0.1},
        ReadCase{"ZeroHugeExponent", "0e999999999999999999999", 0},
        ReadCase{"UnderflowToZero", "1e-400", 0},
        ReadCase{"NegativeUnderflowToZero", "-1e-99999999999999999999", 0, true},
        ReadCase{"BelowHalfSmallestDenormal", "2.4703282292062327208828439e-324", 0},
        ReadCase{"AboveHalfSmallestDenormal", "2.4703282292062327208828440e-324",
                 std::nextafter(0.0, 1.0)},
        ReadCase{"Denormal", "1e-310", 1e-310},
        ReadCase{"LargestDouble", "1.7976931348623157e308", DBL_MAX},
        ReadCase{"JustBelowOverflow", "1.7976931348623158e308", DBL_MAX},
        ReadCase{"JustBelowHalfwayToInfinity", "1.797693134862315807937289714053e308", DBL_MAX},
        ReadCase{"ManyDigitsExponentShift", "0.000000000000000000000012345e23", 1.2345},
        // 2^53 + 1 is a tie between two doubles: even wins, a trailing 1 far away tips it.
        ReadCase{"LongTieToEven", "9007199254740993." + std::string(500, '0'), 9007199254740992.0},
        ReadCase{"LongJustAboveTie", "9007199254740993." + std::string(500, '0') + "1",
                 9007199254740994.0},
        ReadCase{"LongFraction", "0." + std::string(400, '0') + "1e401", 1.0}),
    rowName<ReadCase>);

// There is no expected value here, since the call has to throw before it returns one.
struct OverflowCase
{
    const char *Name;
    friend void PrintTo(const OverflowCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
};

// A TEST_P body runs for each row of its suite, so texts that throw need a suite apart from the
// rows that compare a value.
class StrToRealOverflowTest : public testing::TestWithParam<OverflowCase>
{
};

TEST_P(StrToRealOverflowTest, ThrowsFloatingPointOverflow)
{
    // The message is spelled out instead of taken from calcmsg, so the wording itself is part of
    // what is tested.
    expectCalcError([&] { strToReal(GetParam().Text); }, "Floating point overflow");
}

// Overflow depends on the rounded value, not on the size of the exponent or the number of digits
// alone. "0.0001e313" is 10^309, beyond the largest double of about 1.8e308, and so is a 1
// followed by 309 zeros. The halfway point starts 1.79769313486231580793728971405303, so the
// mantissa ending in 054 throws here while the one ending in 053 still reads as DBL_MAX in the
// table above. A negative text throws as well and does not become minus infinity.
INSTANTIATE_TEST_SUITE_P(
    BeyondDoubleRange, StrToRealOverflowTest,
    testing::Values(OverflowCase{"BigExponent", "1e400"}, OverflowCase{"NegativeBig", "-1e400"},
                    // Halfway between the largest double and 2^1024 rounds to even: infinity.
                    OverflowCase{"ExactlyHalfwayToInfinity",
                                 "17976931348623158079372897140530341507993413271003782693617377898"
                                 "04449682927647509466490179775872070963302864166928879109465555478"
                                 "51940402630657488671505820681908902000708383676273854845817711531"
                                 "76447573027006985557136695962284291481986083493647529271907416844"
                                 "4365510704342711559699508093042880177904174497792"},
                    OverflowCase{"JustAboveHalfway", "1.797693134862315807937289714054e308"},
                    OverflowCase{"JustAboveLargest", "1.7976931348623159e308"},
                    OverflowCase{"ManyIntegerDigits", "1" + std::string(309, '0')},
                    OverflowCase{"HugeExponent", "1e99999999999999999999999"},
                    OverflowCase{"SmallMantissaHugeExponent", "0.0001e313"}),
    rowName<OverflowCase>);

// ---------------------------------------------------------------- realToStr

struct WriteCase
{
    const char *Name;
    friend void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.Name; }
    double Value;
    // Scientific texts start with a blank where a negative value has its minus, whereas fixed
    // texts have no such blank. The rows must keep that blank, since the comparison is exact.
    std::string Text;
};

class RealToStrTest : public testing::TestWithParam<WriteCase>
{
};

TEST_P(RealToStrTest, WritesTwoDecimalsOrScientific)
{
    const WriteCase &c = GetParam();
    // The hexfloat output shows the exact bits on failure. Rows built with nextafter differ from
    // their neighbour in the last bit only, which default decimal output would hide.
    EXPECT_EQ(realToStr(c.Value), c.Text) << std::hexfloat << c.Value;
}

// From this magnitude on, realToStr changes from the fixed to the scientific form. A power of two
// is an exact double, so the rows can test the value itself and its direct neighbour below.
const double TwoPow120 = std::ldexp(1.0, 120);

// The expected texts fit two roundings: first to 18 digits, where the integer part counts as at
// least one, then half away from zero to two decimals. The double 0.015 is really
// 0.01499999999999999944; with 17 decimals kept it becomes 0.01500000000000000 and then "0.02".
// 1.005 is 1.00499999999999989, which survives the first step below the tie and gives "1.00". The
// minus follows the sign of the value, even when the digits round to zero, as in "-0.00". For
// 1234567890123456789.0 the stored double ends in 768, so the 18 kept digits end in 77 and a zero
// fills the last place.
INSTANTIATE_TEST_SUITE_P(
    Rounding, RealToStrTest,
    testing::Values(
        WriteCase{"Zero", 0, "0.00"}, WriteCase{"Seven", 7, "7.00"},
        WriteCase{"FourDecimals", 1234.5678, "1234.57"}, WriteCase{"ExactTieGoesUp", 0.125, "0.13"},
        WriteCase{"ExactTie375", 0.375, "0.38"}, WriteCase{"ClearlyBelowTie", 2.675, "2.67"},
        WriteCase{"BelowTie1005", 1.005, "1.00"},
        WriteCase{"JustAboveTieCarries", 99.995, "100.00"},
        WriteCase{"WithinTenToMinus17BelowTie", 0.015, "0.02"},
        WriteCase{"NegativeHalf", -2.5, "-2.50"}, WriteCase{"TinyNegative", -0.004, "-0.00"},
        WriteCase{"NegativeZero", -0.0, "-0.00"}, WriteCase{"NegativeDenormal", -5e-324, "-0.00"},
        WriteCase{"Denormal", 5e-324, "0.00"}, WriteCase{"NegativeExactTie", -0.125, "-0.13"},
        WriteCase{"BelowExactTie", std::nextafter(0.125, 0.0), "0.12"},
        WriteCase{"AboveExactTie", std::nextafter(0.125, 1.0), "0.13"},
        WriteCase{"NegativeBelowExactTie", -std::nextafter(0.125, 0.0), "-0.12"},
        WriteCase{"LargeExactTie", 1000.125, "1000.13"},
        WriteCase{"LargeBelowTie", std::nextafter(1000.125, 0.0), "1000.12"},
        WriteCase{"CarryIntoIntegers", 9.999, "10.00"}, WriteCase{"Million", 1e6, "1000000.00"},
        WriteCase{"JustBelowTieAt0_005", std::nextafter(0.005, 0.0), "0.01"},
        WriteCase{"BelowSixteenLastDouble", std::nextafter(16.0, 0.0), "16.00"},
        WriteCase{"Sixteen", 16.0, "16.00"},
        // 16 integer digits: the 18 kept digits end at the second decimal, rounded half up.
        WriteCase{"EighteenDigitsTie", 1e15 + 0.125, "1000000000000000.13"},
        WriteCase{"EighteenDigitsTieNegative", -(1e15 + 0.375), "-1000000000000000.38"},
        // Integer digits beyond the 18 kept ones are written as zeros.
        WriteCase{"NineteenDigits", 1234567890123456789.0, "1234567890123456770.00"},
        WriteCase{"TwentyOneDigits", 123456789012345678901.0, "123456789012345684000.00"},
        WriteCase{"LargestFixed", std::nextafter(TwoPow120, 0.0),
                  "1329227995784915730000000000000000000.00"},
        WriteCase{"LargestFixedNegative", -std::nextafter(TwoPow120, 0.0),
                  "-1329227995784915730000000000000000000.00"},
        WriteCase{"TwoPow120", TwoPow120, " 1.3E+0036"},
        WriteCase{"TwoPow120Negative", -TwoPow120, "-1.3E+0036"},
        WriteCase{"TenPow40", 1e40, " 1.0E+0040"},
        WriteCase{"TenPow40Negative", -1e40, "-1.0E+0040"},
        WriteCase{"MantissaCarry", 9.96e40, " 1.0E+0041"},
        WriteCase{"MantissaJustAboveTie", 9.95e40, " 1.0E+0041"},
        WriteCase{"MantissaRoundsDown", 9.94e40, " 9.9E+0040"},
        WriteCase{"ThreeDigitExponent", 1.5e300, " 1.5E+0300"},
        WriteCase{"LargestDouble", DBL_MAX, " 1.8E+0308"},
        WriteCase{"LargestDoubleNegative", -DBL_MAX, "-1.8E+0308"}),
    rowName<WriteCase>);

struct FixedCase
{
    const char *Name;
    friend void PrintTo(const FixedCase &c, std::ostream *os) { *os << c.Name; }
    double Value;
    // Zero decimals also removes the point. In the realToStrFixed rows a request for 9 still gives
    // 6.
    int Decimals;
    std::string Text;
};

class RealToStrFixedTest : public testing::TestWithParam<FixedCase>
{
};

TEST_P(RealToStrFixedTest, RoundsAsRealToStrAtOtherDecimals)
{
    const FixedCase &c = GetParam();
    EXPECT_EQ(realToStrFixed(c.Value, c.Decimals), c.Text) << std::hexfloat << c.Value;
}

// Ties go away from zero, not to even: 12.5 gives "13" and -0.5 gives "-1". The number of decimals
// has no effect on the scientific form, so 1e40 with 3 decimals still shows one.
INSTANTIATE_TEST_SUITE_P(
    Decimals, RealToStrFixedTest,
    testing::Values(FixedCase{"TwoIsRealToStr", 0.125, 2, "0.13"},
                    FixedCase{"NoPointAtNone", 12.5, 0, "13"},
                    FixedCase{"NegativeHalfAtNone", -0.5, 0, "-1"},
                    FixedCase{"OneDecimal", 1.85, 1, "1.9"},
                    FixedCase{"OneDecimalCarry", 9.96, 1, "10.0"},
                    FixedCase{"ThreeDecimalsTie", 0.0625, 3, "0.063"},
                    FixedCase{"ThreeDecimals", 0.1, 3, "0.100"},
                    FixedCase{"ThreeDecimalsNegativeZero", -0.0001, 3, "-0.000"},
                    FixedCase{"SixDecimals", 1.0 / 3, 6, "0.333333"},
                    FixedCase{"BeyondSixKeepsSix", 1.0 / 3, 9, "0.333333"},
                    FixedCase{"ScientificWhateverTheDecimals", 1e40, 3, " 1.0E+0040"}),
    rowName<FixedCase>);

// It reuses FixedCase because the arguments are the same. A separate fixture is needed because the
// expected texts differ for zeros and for large values.
class RealToStrPlainTest : public testing::TestWithParam<FixedCase>
{
};

// The same figures, in the fixed form at every magnitude and unsigned at zero.
TEST_P(RealToStrPlainTest, FixedAtEveryMagnitudeAndUnsignedZero)
{
    const FixedCase &c = GetParam();
    EXPECT_EQ(realToStrPlain(c.Value, c.Decimals), c.Text) << std::hexfloat << c.Value;
}

// Whether the minus is dropped depends on the rounded figures, not on the value: at no decimals
// -0.4 gives "0" but -0.5 gives "-1". Large values keep 18 digits and are filled with zeros.
// DBL_MAX starts 179769313486231570 8, so the kept digits round up to end in 571, and 291 zeros
// complete its 309 digits.
INSTANTIATE_TEST_SUITE_P(
    Decimals, RealToStrPlainTest,
    testing::Values(FixedCase{"AsFixed", 0.125, 2, "0.13"},
                    FixedCase{"NegativeAsFixed", -1.5, 2, "-1.50"},
                    FixedCase{"NegativeZero", -0.0, 2, "0.00"},
                    FixedCase{"NegativeRoundsToZero", -0.0001, 3, "0.000"},
                    FixedCase{"NegativeRoundsToZeroAtNone", -0.4, 0, "0"},
                    FixedCase{"NegativeRoundsAwayAtNone", -0.5, 0, "-1"},
                    FixedCase{"JustBelow2Pow120", std::nextafter(std::ldexp(1.0, 120), 0.0), 0,
                              "1329227995784915730000000000000000000"},
                    FixedCase{"Beyond2Pow120", 1e40, 2,
                              "10000000000000000300000000000000000000000.00"},
                    FixedCase{"LargestDouble", DBL_MAX, 0,
                              "179769313486231571" + std::string(291, '0')}),
    rowName<FixedCase>);

struct TrimmedCase
{
    const char *Name;
    double Value;
    const char *Text;
};

class RealToStrTrimmedTest : public testing::TestWithParam<TrimmedCase>
{
};

TEST_P(RealToStrTrimmedTest, DropsTheZerosThatEndTheDecimals)
{
    const TrimmedCase &c = GetParam();
    EXPECT_EQ(realToStrTrimmed(c.Value), c.Text);
}

// Rounding to two decimals comes before trimming: 29.999 becomes 30.00 and then "30". Only zeros
// behind the point may go, otherwise 100 would shrink to "1", and the scientific form is left
// whole because its zeros belong to the mantissa and the exponent.
INSTANTIATE_TEST_SUITE_P(
    Sides, RealToStrTrimmedTest,
    testing::Values(TrimmedCase{"Whole", 30, "30"}, TrimmedCase{"TensKeepTheirZero", 100, "100"},
                    TrimmedCase{"OneDecimal", 30.5, "30.5"},
                    TrimmedCase{"TwoDecimals", 0.25, "0.25"},
                    TrimmedCase{"RoundedUpToWhole", 29.999, "30"}, TrimmedCase{"Zero", 0, "0"},
                    TrimmedCase{"ScientificKeepsItsZeros", 1e40, " 1.0E+0040"}),
    rowName<TrimmedCase>);

// Infinities and NaN never reach a text: they are the arithmetic's errors.
TEST(RealToStrTest, NonFiniteValuesAreErrors)
{
    expectCalcError([] { realToStr(std::numeric_limits<double>::quiet_NaN()); },
                    calcmsg::InvalidOperation);
    // Both signs of infinity report the same overflow, while NaN above has a message of its own.
    expectCalcError([] { realToStr(std::numeric_limits<double>::infinity()); }, calcmsg::Overflow);
    expectCalcError([] { realToStr(-std::numeric_limits<double>::infinity()); }, calcmsg::Overflow);
}

// ---------------------------------------------------------------- checkNumberEdit

struct FilterCase
{
    const char *Name;
    friend void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    std::string Expected;
    // The position just behind the first comma, counted in characters, or -1 when the text has no
    // comma. "1,5,3" gives 2: one digit plus the comma.
    int Caret;
    // The number of characters that are not a digit, a point or a comma. A sign, a blank and an
    // exponent letter count too, although strToReal can read them.
    int Beeps;
    // In these rows it is true when a stranger has no comma after it: "1,a" sets it, "a,5" does
    // not.
    bool SelectWhole;
};

class CheckNumberEditTest : public testing::TestWithParam<FilterCase>
{
};

TEST_P(CheckNumberEditTest, ReplacesCommasAndCountsStrangers)
{
    const FilterCase &c = GetParam();
    // Strangers are counted but stay in the text; only commas change. strToReal reads "1,5" as 0,
    // so the comma has to become a point before the number can be read. The result need not be a
    // valid number: "1,5,3" becomes "1.5.3".
    const NumberCheck check = checkNumberEdit(c.Text);
    EXPECT_EQ(check.Text, c.Expected);
    EXPECT_EQ(check.Caret, c.Caret);
    EXPECT_EQ(check.Beeps, c.Beeps);
    EXPECT_EQ(check.SelectWhole, c.SelectWhole);
}

// The multi-byte rows separate characters from bytes. In "1€,5" the caret is 3, for the digit, the
// euro sign and the comma; counting bytes would give 5, and three beeps instead of one.
INSTANTIATE_TEST_SUITE_P(
    Filter, CheckNumberEditTest,
    testing::Values(
        FilterCase{"Comma", "12,5", "12.5", 3, 0, false},
        FilterCase{"TrailingComma", "12,", "12.", 3, 0, false},
        FilterCase{"TwoCommas", "1,5,3", "1.5.3", 2, 0, false},
        FilterCase{"Letter", "12a", "12a", -1, 1, true},
        FilterCase{"LetterBeforeComma", "a,5", "a.5", 2, 1, false},
        FilterCase{"LetterAfterComma", "1,a", "1.a", 2, 1, true},
        FilterCase{"Empty", "", "", -1, 0, false},
        FilterCase{"Clean", "12.5", "12.5", -1, 0, false},
        FilterCase{"LoneComma", ",", ".", 1, 0, false},
        FilterCase{"MinusSign", "-5", "-5", -1, 1, true},
        FilterCase{"PlusAndBlank", "+ 5", "+ 5", -1, 2, true},
        FilterCase{"Exponent", "1e5", "1e5", -1, 1, true},
        FilterCase{"StrangersAround", "a,b,c", "a.b.c", 2, 3, true},
        // Characters, not bytes: "é" is two bytes and one beep, "€" three bytes.
        FilterCase{"Accent", "\xC3\xA9", "\xC3\xA9", -1, 1, true},
        FilterCase{"AccentBeforeComma", "\xC3\xA9,5", "\xC3\xA9.5", 2, 1, false},
        FilterCase{"EuroBeforeComma", "1\xE2\x82\xAC,5", "1\xE2\x82\xAC.5", 3, 1, false},
        FilterCase{"AccentAfterComma", "1,\xC3\xA9", "1.\xC3\xA9", 2, 1, true},
        FilterCase{"FourByteCharacter", "\xF0\x9F\x98\x80,", "\xF0\x9F\x98\x80.", 2, 1, false}),
    rowName<FilterCase>);

// ---------------------------------------------------------------- stepEdit

struct StepCase
{
    const char *Name;
    friend void PrintTo(const StepCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    std::string Up;
    std::string Down;
};

class StepEditTest : public testing::TestWithParam<StepCase>
{
};

TEST_P(StepEditTest, StepsByFiveNeverBelowZero)
{
    const StepCase &c = GetParam();
    // Both steps start from the row's own text, so Down does not undo Up.
    EXPECT_EQ(stepEdit(c.Text, StepDirection::Up), c.Up);
    EXPECT_EQ(stepEdit(c.Text, StepDirection::Down), c.Down);
}

// Unreadable text counts as 0, so "abc" steps up to "5.00". The floor belongs to the downward
// step: "3" would reach -2 and stops at "0.00", while "-100" going up gives "-95.00". The floor
// must be a positive zero, or the text would read "-0.00". The step works on the full value and
// rounds only when writing: 5.004 + 5 is 10.004, shown as "10.00". At 1e300 a step of 5 is far
// below the precision of a double, so both directions give the same text.
INSTANTIATE_TEST_SUITE_P(
    Spin, StepEditTest,
    testing::Values(
        StepCase{"Twelve", "12", "17.00", "7.00"}, StepCase{"Five", "5", "10.00", "0.00"},
        StepCase{"JustAboveFive", "5.01", "10.01", "0.01"}, StepCase{"Three", "3", "8.00", "0.00"},
        StepCase{"Unreadable", "abc", "5.00", "0.00"}, StepCase{"Negative", "-3", "2.00", "0.00"},
        StepCase{"Empty", "", "5.00", "0.00"}, StepCase{"NegativeZero", "-0", "5.00", "0.00"},
        StepCase{"FloorIsNotNegativeZero", "-100", "-95.00", "0.00"},
        StepCase{"ManyDecimals", "5.004", "10.00", "0.00"},
        StepCase{"Huge", "1e300", " 1.0E+0300", " 1.0E+0300"}),
    rowName<StepCase>);

TEST(StepEditOverflowTest, AnUnreadableHugeTextStops)
{
    // Text beyond the range of a double is not treated like malformed text, which would count as
    // 0: the overflow error has to leave stepEdit.
    expectCalcError([] { stepEdit("1e400", StepDirection::Up); }, "Floating point overflow");
}

// ---------------------------------------------------------------- strToInt

struct IntCase
{
    const char *Name;
    friend void PrintTo(const IntCase &c, std::ostream *os) { *os << c.Name; }
    std::string Text;
    // The error table below uses this struct too and puts 0 here, which its test does not read.
    std::int32_t Value;
};

class StrToIntTest : public testing::TestWithParam<IntCase>
{
};

TEST_P(StrToIntTest, Reads)
{
    EXPECT_EQ(strToInt(GetParam().Text), GetParam().Value);
}

// Leading zeros do not mean octal, so "007" is 7, and the limit applies to the value, not to the
// length of the text. Hexadecimal is chosen by "$", "0x" or a bare "x" in either case: "$1F" is 1
// * 16 + 15 = 31.
INSTANTIATE_TEST_SUITE_P(
    Valid, StrToIntTest,
    testing::Values(IntCase{"Decimal", "150", 150}, IntCase{"Negative", "-3", -3},
                    IntCase{"LeadingBlank", " 42", 42}, IntCase{"Plus", "+7", 7},
                    IntCase{"LeadingZeros", "007", 7}, IntCase{"Zero", "0", 0},
                    IntCase{"Dollar", "$1F", 31}, IntCase{"ZeroX", "0x1f", 31},
                    IntCase{"ZeroUpperX", "0X1F", 31}, IntCase{"LoneX", "x10", 16},
                    IntCase{"UpperX", "X10", 16}, IntCase{"Smallest", "-2147483648", INT32_MIN},
                    IntCase{"Largest", "2147483647", INT32_MAX},
                    IntCase{"LargestHex", "$7FFFFFFF", INT32_MAX},
                    IntCase{"ManyLeadingZeros", "000000000000000000042", 42}),
    rowName<IntCase>);

// Kept apart from StrToIntTest because that test would run these rows as well, and they return no
// value to compare.
class StrToIntErrorTest : public testing::TestWithParam<IntCase>
{
};

TEST_P(StrToIntErrorTest, ThrowsWithTheTextAsTyped)
{
    const std::string &text = GetParam().Text;
    // The message quotes the text unchanged, blanks included, so "42 " must appear as '42 ' and an
    // empty text as a pair of quotes. Unlike strToReal, which gives 0 for malformed text, strToInt
    // has to throw.
    expectCalcError([&] { strToInt(text); }, "'" + text + "' is not a valid integer value");
}

// Hexadecimal digits are a magnitude, not a bit pattern: "$80000000" is 2147483648, one above
// INT32_MAX, and must fail instead of wrapping to INT32_MIN, just as "$FFFFFFFF" must not become
// -1. A sign cannot be combined with a hexadecimal prefix. Blanks are accepted in front of the
// number but not behind it, and a tab is not accepted as a blank.
INSTANTIATE_TEST_SUITE_P(
    Invalid, StrToIntErrorTest,
    testing::Values(IntCase{"TrailingBlank", "42 ", 0}, IntCase{"Letters", "abc", 0},
                    IntCase{"Empty", "", 0}, IntCase{"OnlyBlanks", "  ", 0},
                    IntCase{"OnlyMinus", "-", 0}, IntCase{"TooBig", "2147483648", 0},
                    IntCase{"TooSmall", "-2147483649", 0}, IntCase{"Decimal", "1.5", 0},
                    IntCase{"LeadingTab", "\t5", 0}, IntCase{"DollarAlone", "$", 0},
                    IntCase{"ZeroXAlone", "0x", 0}, IntCase{"HexBeyondInt32", "$80000000", 0},
                    IntCase{"HexWraparound", "$FFFFFFFF", 0}, IntCase{"SignedHex", "-$1F", 0},
                    IntCase{"HexLetterInDecimal", "1F", 0}, IntCase{"BadHexDigit", "$1G", 0},
                    IntCase{"Accent", "\xC3\xA9", 0}, IntCase{"TwoSigns", "--3", 0}),
    rowName<IntCase>);

} // namespace
