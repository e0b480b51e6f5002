// The frame parsers of the three protocols, from captured frames. Every row that
// is not a reply of its protocol must give nothing at all: above all, never a weight.

#include "CommandResponseFrames.h"
#include "HeaderFrames.h"
#include "PlainFrames.h"
#include "ScaleError.h"
#include "ScaleTestSupport.h"
#include "ScaleUnits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Test names stay short: each row prints as its name.

struct FrameCase
{
    // Becomes the test's name through RowName: unique in its table, letters, digits and
    // underscores only.
    const char *name;
    // A std::string, so that a row can hold NUL bytes.
    std::string frame;
    std::optional<TReadingKind> kind; // nothing: the frame must not parse
    // The weight after conversion to grams, whatever unit the frame shows. Left empty, it demands
    // that the reading carry no grams.
    std::optional<double> grams = std::nullopt;
    // Checked for every kind of reading, not only weights: an overload or an acknowledgement must
    // not claim to be stable.
    bool stable = false;
    // Left empty, it matches any message, since an empty text is found in every string.
    std::string message = ""; // expected within the message
    // The unit as the frame spells it. Left empty, it is not checked at all.
    std::string unit = "";
};

// Used by GoogleTest when it shows the row, which would otherwise print as raw bytes.
void PrintTo(const FrameCase &row, std::ostream *os)
{
    *os << row.name;
}

// Compares a parser's result with its row, for both the command-response and the header frames. It
// returns void because the ASSERT macros need that; a failed one leaves only this function, so
// callers should do nothing after it.
void expectReading(const FrameCase &row, const std::optional<TScaleReading> &reading)
{
    if (!row.kind) {
        // What follows << is evaluated only when the check fails, that is when there is a reading,
        // so an empty optional is not dereferenced.
        EXPECT_FALSE(reading) << testing::PrintToString(*reading);
        return;
    }
    // Stops here when nothing was parsed, because the lines below dereference the reading.
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->Kind, *row.kind);
    EXPECT_EQ(reading->Stable, row.stable);
    if (row.grams) {
        // An ASSERT again, to guard the dereference on the next line.
        ASSERT_TRUE(reading->Grams);
        // Allows a few units in the last place: 0.12345 kg times 1000 need not give the very
        // double written as 123.45.
        EXPECT_DOUBLE_EQ(*reading->Grams, *row.grams);
    } else {
        EXPECT_FALSE(reading->Grams) << "a reading that is not a weight carries no grams";
    }
    EXPECT_NE(reading->Message.find(row.message), std::string::npos) << reading->Message;
    // Even a row that expects no given text requires that the reading say something.
    EXPECT_FALSE(reading->Message.empty());
    if (!row.unit.empty()) {
        EXPECT_EQ(reading->Unit, row.unit);
    }
}

using K = TReadingKind;

// ---- Command–response

class CommandResponseFrame : public testing::TestWithParam<FrameCase>
{
};

// Runs for both tables below: real replies, and texts that must give nothing.
TEST_P(CommandResponseFrame, ReadsAsExpected)
{
    expectReading(GetParam(), parseCommandResponseFrame(GetParam().frame));
}

// Weights come out in grams: 0.12345 kg is 123.45, 1500 mg is 1.5, 2 oz is 56.69904625 and 0.5 lb
// is 226.796185. A well-formed weight in a unit that is not supported is still a reading, of kind
// UnitRefused and without grams, so the user can be told why. A reply to a tare holds a number
// too, "T S     100.00 g", but must come out as an acknowledgement and not as a weight.
INSTANTIATE_TEST_SUITE_P(
    Scale, CommandResponseFrame,
    testing::Values(
        FrameCase{"Stable", "S S     100.00 g", K::Weight, 100.00, true, "stable", "g"},
        FrameCase{"Moving", "S D     100.02 g", K::Weight, 100.02, false, "en mouvement"},
        FrameCase{"NegativeAfterTare", "S S     -12.30 g", K::Weight, -12.30, true},
        FrameCase{"NegativeMoving", "S D    -0.41 g", K::Weight, -0.41, false},
        FrameCase{"SignApartFromDigits", "S D -    12.30 g", K::Weight, -12.30, false},
        FrameCase{"ExplicitPlus", "S S    +12.30 g", K::Weight, 12.30, true},
        FrameCase{"NegativeZeroIsZero", "S S      -0.00 g", K::Weight, 0.0, true},
        FrameCase{"TrailingSpaces", "S S     100.00 g   ", K::Weight, 100.00, true},
        FrameCase{"NoDecimals", "S S        250 g", K::Weight, 250.0, true},
        FrameCase{"Kilograms", "S S    0.12345 kg", K::Weight, 123.45, true, "", "kg"},
        FrameCase{"Milligrams", "S D     1500 mg", K::Weight, 1.5, false, "", "mg"},
        FrameCase{"Ounces", "S S     2.0000 oz", K::Weight, 2 * 28.349523125, true, "", "oz"},
        FrameCase{"Pounds", "S S    0.50000 lb", K::Weight, 226.796185, true, "", "lb"},
        FrameCase{"CaratsRefused", "S S      12.50 ct", K::UnitRefused, std::nullopt, false,
                  "unité non prise en charge « ct »", "ct"},
        FrameCase{"CapitalGRefused", "S S     100.00 G", K::UnitRefused, std::nullopt, false,
                  "« G »"},
        FrameCase{"PercentRefused", "S S      99.50 %", K::UnitRefused, std::nullopt, false,
                  "« % »"},
        FrameCase{"Busy", "S I", K::Busy, std::nullopt, false, "balance occupée"},
        FrameCase{"Overload", "S +", K::Overload, std::nullopt, false, "surcharge"},
        FrameCase{"Underload", "S -", K::Underload, std::nullopt, false, "sous-charge"},
        FrameCase{"UnknownCommand", "ES", K::CommandError, std::nullopt, false, "(ES)"},
        FrameCase{"TransmissionError", "ET", K::CommandError, std::nullopt, false,
                  "erreur de transmission"},
        FrameCase{"CommandRefused", "EL  ", K::CommandError, std::nullopt, false, "(EL)"},
        FrameCase{"TareDoneIsNoWeight", "T S     100.00 g", K::Acknowledged, std::nullopt, false,
                  "tare faite"},
        FrameCase{"TareBusy", "T I", K::CommandRefused, std::nullopt, false, "occupée"},
        FrameCase{"TareOver", "T +", K::CommandRefused, std::nullopt, false, "surcharge"},
        FrameCase{"TareUnder", "T -", K::CommandRefused, std::nullopt, false, "sous-charge"},
        FrameCase{"ZeroDone", "Z A", K::Acknowledged, std::nullopt, false, "zéro fait"},
        FrameCase{"ZeroBusy", "Z I", K::CommandRefused, std::nullopt, false, "occupée"},
        FrameCase{"ZeroOver", "Z +", K::CommandRefused, std::nullopt, false, "au-dessus"},
        FrameCase{"ZeroUnder", "Z -", K::CommandRefused, std::nullopt, false, "au-dessous"}),
    RowName());

// Mostly good frames with one thing wrong, such as a cut, a stray sign or a comma. Seven decimals
// and thirteen digits are both too many. Two rows give std::string a length, 18 and 16, because a
// NUL would otherwise end the text early and the row would test something shorter. The last two
// are valid frames of the other protocols. The prefix differs from the table above because both
// instantiate the same fixture.
INSTANTIATE_TEST_SUITE_P(
    ScaleNeverAWeight, CommandResponseFrame,
    testing::Values(FrameCase{"Empty", "", std::nullopt},
                    FrameCase{"HeadAlone", "S S", std::nullopt},
                    FrameCase{"CutBeforeUnit", "S S     100.00", std::nullopt},
                    FrameCase{"CutInNumber", "S S     10", std::nullopt},
                    FrameCase{"CutAfterPoint", "S S     100. g", std::nullopt},
                    FrameCase{"UnitOnly", "S S     g", std::nullopt},
                    FrameCase{"NoLeadingDigit", "S S     .50 g", std::nullopt},
                    FrameCase{"Exponent", "S S     1e3 g", std::nullopt},
                    FrameCase{"Comma", "S S     1,50 g", std::nullopt},
                    FrameCase{"NotANumber", "S S     nan g", std::nullopt},
                    FrameCase{"Infinity", "S S     inf g", std::nullopt},
                    FrameCase{"TwoSigns", "S S    +-5.00 g", std::nullopt},
                    FrameCase{"SpaceInNumber", "S S    10 0.00 g", std::nullopt},
                    FrameCase{"TwoUnits", "S S     100.00 g g", std::nullopt},
                    FrameCase{"UnitTooLong", "S S     100.00 gramme", std::nullopt},
                    FrameCase{"TooManyDecimals", "S S  0.0000001 g", std::nullopt},
                    FrameCase{"TooManyDigits", "S S  1234567890123 g", std::nullopt},
                    FrameCase{"NoSpaceAfterHead", "S S100.00 g", std::nullopt},
                    FrameCase{"LeadingSpace", " S S     100.00 g", std::nullopt},
                    FrameCase{"NoiseBefore", std::string("\xff\x00S S     100.00 g", 18),
                              std::nullopt},
                    FrameCase{"NulInside", std::string("S S  \0  100.00 g", 16), std::nullopt},
                    FrameCase{"UnknownStatus", "S X     100.00 g", std::nullopt},
                    FrameCase{"OwnPollEchoed", "SI", std::nullopt},
                    FrameCase{"BusyWithMore", "S I 5", std::nullopt},
                    FrameCase{"TareCutOff", "T S", std::nullopt},
                    FrameCase{"TareBadWeight", "T S     1x.00 g", std::nullopt},
                    FrameCase{"HeaderFrame", "ST,+00123.45  g", std::nullopt},
                    FrameCase{"PlainFrame", "+   123.45 g", std::nullopt}),
    RowName());

// ---- Continuous, header style

class HeaderFrame : public testing::TestWithParam<FrameCase>
{
};

// The same checks as for command-response frames, with the header parser.
TEST_P(HeaderFrame, ReadsAsExpected)
{
    expectReading(GetParam(), parseHeaderFrame(GetParam().frame));
}

// The sign after "OL" decides the kind: with a minus it is an underload, with a plus or nothing
// more it is an overload. The digits behind it are not passed on as grams. 0.25 lb comes out as
// 113.3980925 g.
INSTANTIATE_TEST_SUITE_P(
    Scale, HeaderFrame,
    testing::Values(
        FrameCase{"Stable", "ST,+00123.45  g", K::Weight, 123.45, true, "stable", "g"},
        FrameCase{"Unstable", "US,+00123.40  g", K::Weight, 123.40, false, "en mouvement"},
        FrameCase{"NegativeAfterTare", "ST,-00012.30  g", K::Weight, -12.30, true},
        FrameCase{"Kilograms", "ST,+0.12345 kg", K::Weight, 123.45, true, "", "kg"},
        FrameCase{"Pounds", "US,+0.25000 lb", K::Weight, 0.25 * 453.59237, false, "", "lb"},
        FrameCase{"CaratsRefused", "ST,+00012.50 ct", K::UnitRefused, std::nullopt, false,
                  "« ct »"},
        FrameCase{"Overload", "OL,+99999.99  g", K::Overload, std::nullopt, false, "surcharge"},
        FrameCase{"OverloadBare", "OL", K::Overload, std::nullopt, false, "surcharge"},
        FrameCase{"UnderloadNegative", "OL,-99999.99  g", K::Underload, std::nullopt, false,
                  "sous-charge"},
        FrameCase{"ErrorCode", "EC,E01", K::CommandError, std::nullopt, false,
                  "erreur de la balance (E01)"},
        FrameCase{"ErrorCodeSpaces", "EC,E11  ", K::CommandError, std::nullopt, false, "(E11)"}),
    RowName());

// Headers are matched exactly: lower case, a missing comma or a byte in front is enough to refuse
// the frame. An error code needs "E" and two digits, so "E1" and "EXX" both fail, and "OL,"
// followed by a control character is not taken for an overload.
INSTANTIATE_TEST_SUITE_P(
    ScaleNeverAWeight, HeaderFrame,
    testing::Values(FrameCase{"Empty", "", std::nullopt},
                    FrameCase{"HeaderAlone", "ST,", std::nullopt},
                    FrameCase{"CutBeforeUnit", "ST,+00123.45", std::nullopt},
                    FrameCase{"CutInNumber", "ST,+001", std::nullopt},
                    FrameCase{"NoComma", "ST +00123.45  g", std::nullopt},
                    FrameCase{"UnknownHeader", "QT,+00000010 PC", std::nullopt},
                    FrameCase{"LowerCaseHeader", "st,+00123.45  g", std::nullopt},
                    FrameCase{"NoiseBefore", "\x1bST,+00123.45  g", std::nullopt},
                    FrameCase{"OverloadWithControl", "OL,\x01", std::nullopt},
                    FrameCase{"ErrorCodeShort", "EC,E1", std::nullopt},
                    FrameCase{"ErrorCodeLetters", "EC,EXX", std::nullopt},
                    FrameCase{"CommandResponseFrame", "S S     100.00 g", std::nullopt},
                    FrameCase{"PlainFrame", "+00123.45  g", std::nullopt}),
    RowName());

// ---- Continuous, plain: the frame alone (stability is the reader's, by time)

struct PlainCase
{
    // Printed by PrintTo and, where the table passes RowName, also the test's name.
    const char *name;
    std::string frame;
    // When false, the fields below are not looked at and keep their defaults.
    bool parses;
    // In the frame's own unit, unlike FrameCase: "0.123 kg" stays 0.123.
    double value = 0;
    const char *unit = "";
    // Digits after the point as sent, so trailing zeros count: "12.30" has 2.
    int decimals = 0;
    // Set when the frame carries a "?" at one of its ends.
    bool movingMark = false;
    bool overload = false; // no weight, only the scale's range passed
};

void PrintTo(const PlainCase &row, std::ostream *os)
{
    *os << row.name;
}

// Has its own row type, since this parser gives a bare frame and not a TScaleReading.
class PlainFrame : public testing::TestWithParam<PlainCase>
{
};

// Checks in the order the answer is built: whether it parsed, whether it is an overload, then the
// number.
TEST_P(PlainFrame, ReadsAsExpected)
{
    const PlainCase &row = GetParam();
    const std::optional<TPlainFrame> plain = parsePlainFrame(row.frame);
    // An ASSERT, so that below this line the row and the parser agree on whether there is a frame.
    ASSERT_EQ(plain.has_value(), row.parses);
    if (!plain)
        return;
    EXPECT_EQ(plain->Overload, row.overload);
    // An overload carries no weight, so the number and unit are not compared.
    if (row.overload)
        return;
    EXPECT_DOUBLE_EQ(plain->Field.Value, row.value);
    EXPECT_EQ(plain->Field.Unit, row.unit);
    EXPECT_EQ(plain->Field.Decimals, row.decimals);
    EXPECT_EQ(plain->MovingMark, row.movingMark);
}

// The mark may stand before the frame or after it, with or without a space. "12.5 ct" parses here
// although carats are refused elsewhere: this parser only splits the frame and does not judge the
// unit. "OL" is accepted bare, signed, between dashes or between spaces.
INSTANTIATE_TEST_SUITE_P(
    Scale, PlainFrame,
    testing::Values(PlainCase{"Signed", "+   123.45 g", true, 123.45, "g", 2},
                    PlainCase{"Negative", "-    12.30 g", true, -12.30, "g", 2},
                    PlainCase{"Unsigned", "  123.4 g", true, 123.4, "g", 1},
                    PlainCase{"NoSpaceBeforeUnit", "123.45g", true, 123.45, "g", 2},
                    PlainCase{"MarkAfter", "+   123.45 g ?", true, 123.45, "g", 2, true},
                    PlainCase{"MarkAfterUnit", "+   123.45 g?", true, 123.45, "g", 2, true},
                    PlainCase{"MarkBefore", "?+   123.45 g", true, 123.45, "g", 2, true},
                    PlainCase{"Kilograms", "+  0.123 kg", true, 0.123, "kg", 3},
                    PlainCase{"RefusedUnitStillParses", "+  12.5 ct", true, 12.5, "ct", 1},
                    PlainCase{"OverloadDashes", "-OL-", true, 0, "", 0, false, true},
                    PlainCase{"OverloadBare", "OL", true, 0, "", 0, false, true},
                    PlainCase{"OverloadPlus", "+OL", true, 0, "", 0, false, true},
                    PlainCase{"OverloadSpaced", " OL ", true, 0, "", 0, false, true}));

// One mark at one end is the rule, so two marks or one between number and unit are refused. "OL"
// must stand without a weight, in capitals and without a mark.
INSTANTIATE_TEST_SUITE_P(
    ScaleNeverAWeight, PlainFrame,
    testing::Values(PlainCase{"Empty", "", false}, PlainCase{"MarkAlone", "?", false},
                    PlainCase{"NoUnit", "+   123.45", false}, PlainCase{"UnitAlone", "g", false},
                    PlainCase{"TwoPoints", "12.3.4 g", false},
                    PlainCase{"TwoSigns", "++12 g", false},
                    PlainCase{"TwoMarks", "? 12.00 g ?", false},
                    PlainCase{"MarkInside", "12.00 ? g", false},
                    PlainCase{"HeaderFrame", "ST,+00123.45  g", false},
                    PlainCase{"CommandResponseFrame", "S S     100.00 g", false},
                    PlainCase{"HighBytes", "\xe9\xe9 12.00 g", false},
                    PlainCase{"OverloadWithWeight", "OL 12.00 g", false},
                    PlainCase{"OverloadLowerCase", "ol", false},
                    PlainCase{"OverloadMarked", "?OL", false}),
    RowName());

// ---- Units

struct UnitCase
{
    const char *name;
    const char *unit;
    double value;
    // Empty when the unit must be refused.
    std::optional<double> grams;
};

void PrintTo(const UnitCase &row, std::ostream *os)
{
    *os << row.name;
}

// Covers the conversion apart from the parsers, with plain numbers and unit texts.
class Unit : public testing::TestWithParam<UnitCase>
{
};

TEST_P(Unit, ConvertsExactlyOrRefuses)
{
    const std::optional<double> grams = gramsFrom(GetParam().value, GetParam().unit);
    // Compares only whether there is a result. Once it holds, both optionals are full or both are
    // empty, so the check below can dereference the two.
    ASSERT_EQ(grams.has_value(), GetParam().grams.has_value());
    if (grams) {
        EXPECT_DOUBLE_EQ(*grams, *GetParam().grams);
    }
}

// The pound appears twice, as 453.59237 and as 16 * 28.349523125, which ties the two factors
// together. Units match exactly: "G" and "lbs" are refused, and an empty unit is refused too
// instead of being taken for grams.
INSTANTIATE_TEST_SUITE_P(
    Scale, Unit,
    testing::Values(UnitCase{"Gram", "g", 12.34, 12.34}, UnitCase{"Kilogram", "kg", 1.5, 1500},
                    UnitCase{"Milligram", "mg", 250, 0.25},
                    UnitCase{"Ounce", "oz", 1, 28.349523125}, UnitCase{"Pound", "lb", 1, 453.59237},
                    UnitCase{"PoundIsSixteenOunces", "lb", 1, 16 * 28.349523125},
                    UnitCase{"CapitalG", "G", 1, std::nullopt},
                    UnitCase{"Pounds", "lbs", 1, std::nullopt},
                    UnitCase{"Carat", "ct", 1, std::nullopt},
                    UnitCase{"Newton", "N", 1, std::nullopt},
                    UnitCase{"None", "", 1, std::nullopt}),
    RowName());

} // namespace
