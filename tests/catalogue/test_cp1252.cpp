/*
 * Checks the conversions between code page 1252 and UTF-8 in both directions. One table is run
 * each way, and a loop over all 256 byte values shows that nothing is lost from bytes to UTF-8 and
 * back. The return direction has two forms: one replaces what it cannot convert with question
 * marks, the other refuses the text and says where the first bad part lies. Each form has its own
 * table of unmappable and malformed input.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Cp1252Case
{
    const char *name;
    std::string bytes; // code page 1252
    std::string utf8;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const Cp1252Case &row, std::ostream *os)
{
    *os << row.name;
}

class Cp1252Both : public ::testing::TestWithParam<Cp1252Case>
{
};

// Holds for characters that exist on both sides, so one row checks both functions.
TEST_P(Cp1252Both, ConvertsEachWay)
{
    EXPECT_EQ(cp1252ToUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(utf8ToCp1252(GetParam().utf8), GetParam().bytes);
}

// The bytes 81, 8D, 8F, 90 and 9D have no character in the code page and map to the control code
// of the same value, so 81 becomes C2 81 and can come back. Nul is built with a length because a
// literal would end at the zero. Literals are split after a hex escape where the next letter would
// be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp1252Both,
    ::testing::Values(Cp1252Case{"Empty", "", ""}, Cp1252Case{"Ascii", "New Ref. 1", "New Ref. 1"},
                      Cp1252Case{"Nul", std::string(1, '\0'), std::string(1, '\0')},
                      Cp1252Case{"EAcute",
                                 "R\xE9"
                                 "f",
                                 "Réf"},
                      Cp1252Case{"Euro80", "\x80", "€"}, Cp1252Case{"Quote92", "\x92", "’"},
                      Cp1252Case{"Oe9C", "\x9C", "œ"}, Cp1252Case{"YDiaeresis9F", "\x9F", "Ÿ"},
                      Cp1252Case{"Undefined81", "\x81", "\xC2\x81"},
                      Cp1252Case{"Undefined8D", "\x8D", "\xC2\x8D"},
                      Cp1252Case{"Undefined8F", "\x8F", "\xC2\x8F"},
                      Cp1252Case{"Undefined90", "\x90", "\xC2\x90"},
                      Cp1252Case{"Undefined9D", "\x9D", "\xC2\x9D"},
                      Cp1252Case{"NoBreakSpaceA0", "\xA0", "\xC2\xA0"},
                      Cp1252Case{"DegreeB0", "\xB0", "°"}, Cp1252Case{"YDiaeresisFF", "\xFF", "ÿ"},
                      Cp1252Case{"Mixed", "Duret\xE9 20\xB0 \x80", "Dureté 20° €"}),
    [](const auto &info) { return std::string(info.param.name); });

// One byte at a time, so that a failure names the byte.
TEST(Cp1252, EveryByteComesBackThroughUtf8)
{
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = cp1252ToUtf8(byte);
        EXPECT_EQ(utf8ToCp1252(utf8), byte) << "byte " << b;
    }
}

// One direction only: a question mark does not tell which character it replaced.
struct ToCp1252Case
{
    const char *name;
    std::string utf8;
    std::string bytes;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const ToCp1252Case &row, std::ostream *os)
{
    *os << row.name;
}

class Utf8ToCp1252Lossy : public ::testing::TestWithParam<ToCp1252Case>
{
};

TEST_P(Utf8ToCp1252Lossy, GivesQuestionMarks)
{
    EXPECT_EQ(utf8ToCp1252(GetParam().utf8), GetParam().bytes);
}

// A well-formed character without a match gives one question mark whatever its length. In
// malformed input, a sequence cut short counts once, so E2 82 before A gives "?A" and the A is
// kept. Bytes that cannot begin or continue a valid sequence count one by one: the surrogate ED A0
// 80 gives three.
INSTANTIATE_TEST_SUITE_P(
    Unmappable, Utf8ToCp1252Lossy,
    ::testing::Values(ToCp1252Case{"ControlU0080", "\xC2\x80", "?"}, // byte 80 is the euro sign
                      ToCp1252Case{"LatinExtendedA", "Ā", "?"}, ToCp1252Case{"Greek", "aπb", "a?b"},
                      ToCp1252Case{"FourByteEmoji", "x😀y", "x?y"},
                      ToCp1252Case{"LoneContinuation", "a\x80z", "a?z"},
                      ToCp1252Case{"TruncatedAtEnd", "ab\xC3", "ab?"},
                      ToCp1252Case{"TruncatedThenAscii",
                                   "\xC3"
                                   "A",
                                   "?A"},
                      ToCp1252Case{"TruncatedThreeByte",
                                   "\xE2\x82"
                                   "A",
                                   "?A"},
                      ToCp1252Case{"OverlongSlash", "\xC0\xAF", "??"},
                      ToCp1252Case{"OverlongThreeByte", "\xE0\x80\xAF", "???"},
                      ToCp1252Case{"Surrogate", "\xED\xA0\x80", "???"},
                      ToCp1252Case{"BeyondUnicode", "\xF4\x90\x80\x80", "????"},
                      ToCp1252Case{"InvalidLeadF5", "\xF5\x80", "??"},
                      ToCp1252Case{"InvalidLeadFF",
                                   "\xFF"
                                   "a",
                                   "?a"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ExactCase
{
    const char *name;
    std::string utf8;
    bool ok;
    std::string bytes;     // when ok
    // Offset in bytes, not characters, from the start of the UTF-8 text.
    std::size_t badAt;     // when refused
    // Length in bytes: the whole character when it is well formed, 1 in the malformed rows below.
    std::size_t badLength; // when refused
    // True for a valid character that the code page lacks, false for bytes that are not valid
    // UTF-8.
    bool badIsUtf8;        // when refused
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const ExactCase &row, std::ostream *os)
{
    *os << row.name;
}

class Utf8ToCp1252Exact : public ::testing::TestWithParam<ExactCase>
{
};

// The conversion used for imported texts: never a silent "?".
TEST_P(Utf8ToCp1252Exact, ConvertsOrPointsAtTheFirstRefusedCharacter)
{
    const ExactCase &row = GetParam();
    const Cp1252Conversion result = utf8ToCp1252Exact(row.utf8);
    // Must stop the test on a mismatch, because ok decides which of the other fields are compared.
    ASSERT_EQ(result.ok, row.ok);
    if (row.ok) {
        EXPECT_EQ(result.bytes, row.bytes);
        return;
    }
    EXPECT_EQ(result.badAt, row.badAt);
    EXPECT_EQ(result.badLength, row.badLength);
    EXPECT_EQ(result.badIsUtf8, row.badIsUtf8);
}

// In "ab☃c" the snowman starts at byte 2 and takes 3 bytes. FirstOfSeveral reports Ā at 0 and not
// the later π, which would be refused too. A real question mark in the text is accepted as it is.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8ToCp1252Exact,
    ::testing::Values(ExactCase{"Empty", "", true, "", 0, 0, false},
                      ExactCase{"RealQuestionMark", "Quoi ?", true, "Quoi ?", 0, 0, false},
                      ExactCase{"Accents", "Dureté 20°", true, "Duret\xE9 20\xB0", 0, 0, false},
                      ExactCase{"Euro", "€", true, "\x80", 0, 0, false},
                      ExactCase{"UndefinedByte81", "\xC2\x81", true, "\x81", 0, 0, false},
                      ExactCase{"Snowman", "ab☃c", false, "", 2, 3, true},
                      ExactCase{"FourByteEmoji", "😀", false, "", 0, 4, true},
                      ExactCase{"ControlU0080", "x\xC2\x80", false, "", 1, 2, true},
                      ExactCase{"FirstOfSeveral", "Ā€π", false, "", 0, 2, true},
                      ExactCase{"TruncatedAtEnd", "ab\xC3", false, "", 2, 1, false},
                      ExactCase{"LoneContinuation", "a\x80", false, "", 1, 1, false},
                      ExactCase{"Overlong", "\xC0\xAF", false, "", 0, 1, false},
                      ExactCase{"Surrogate", "\xED\xA0\x80", false, "", 0, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Converts all 256 bytes as one string, zero byte included. The strict form must accept everything
// cp1252ToUtf8 produces, the five bytes without a character among them.
TEST(Cp1252, EveryByteComesBackExactly)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const Cp1252Conversion result = utf8ToCp1252Exact(cp1252ToUtf8(all));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.bytes, all);
}

} // namespace
