/*
 * Pins down the byte layout of a TMatiere record and the behaviour of its short texts, its default
 * values and its comparison. The layout tests read or write the record as raw bytes at fixed
 * offsets, so moving or resizing a field fails them. The text tests run one check over a table of
 * UTF-8 inputs and the code page 1252 bytes expected from each. The comparison tests start from
 * two equal records and change one or both.
 */
#include "Cp1252.h"
#include "Matiere.h"
#include "SameMatiere.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// Starts at Length because Chars leaves out the length byte; a text of 255 characters has no tail,
// so the loop does not run and the result is true.
bool tailIsZero(const ShortText &t)
{
    for (std::size_t i = t.Length; i < sizeof t.Chars; ++i) {
        if (t.Chars[i] != 0)
            return false;
    }
    return true;
}

TEST(NewMatiere, HoldsTheDefaultValuesAndZeroesElsewhere)
{
    const TMatiere m = newMatiere();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&m);
    // The length byte 8, then the text in code page 1252: é is the single byte E9, where UTF-8
    // would take two and make the length 9.
    const unsigned char name[] = {8, 0x4E, 0x65, 0x77, 0x20, 0x52, 0xE9, 0x66, 0x2E};
    EXPECT_EQ(std::memcmp(bytes, name, sizeof name), 0);
    EXPECT_EQ(shortTextToUtf8(m.Reference), "New Réf.");
    EXPECT_EQ(m.Couleur, 0xFFFFFFu);
    EXPECT_EQ(m.Transparent, 0);
    EXPECT_EQ(m.AEnHaut, 1);
    EXPECT_EQ(m.PartA, 0);
    EXPECT_EQ(m.PartB, 0);
    EXPECT_EQ(m.Densite, 0.0);
    // Every byte not named above is 0: bytes 9..255, the texts, density's bytes.
    for (std::size_t i = 9; i < 256; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(bytes[259], 0); // top byte of the colour
    // Covers the two 256-byte texts (264 to 775) and the density from 776. It also catches -0.0,
    // which equals 0.0 in the check above but has a top byte of 0x80.
    for (std::size_t i = 264; i < sizeof m; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

struct ShortTextCase
{
    const char *name;
    std::string utf8;
    std::string stored; // code page 1252
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const ShortTextCase &row, std::ostream *os)
{
    *os << row.name;
}

class SetShortText : public ::testing::TestWithParam<ShortTextCase>
{
};

TEST_P(SetShortText, StoresCutAndZeroesTheTail)
{
    ShortText t;
    // Without this fill the tail might happen to be zero already, and a setter that wrote only the
    // text would pass.
    std::memset(&t, 0x5A, sizeof t); // stale bytes from an earlier text
    setShortText(t, GetParam().utf8);
    EXPECT_EQ(std::string(t.Chars, t.Length), GetParam().stored);
    EXPECT_TRUE(tailIsZero(t));
    // Compared with the stored text rather than the input, since a cut or replaced character does
    // not come back: "Ā1" reads as "?1".
    EXPECT_EQ(shortTextToUtf8(t), cp1252ToUtf8(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SetShortText,
    ::testing::Values(ShortTextCase{"Empty", "", ""},
                      ShortTextCase{"Accented", "Réf. é",
                                    "R\xE9"
                                    "f. \xE9"},
                      ShortTextCase{"Exactly255", std::string(255, 'a'), std::string(255, 'a')},
                      ShortTextCase{"Name300KeepsFirst255",
                                    std::string(255, 'b') + std::string(45, 'c'),
                                    std::string(255, 'b')},
                      // 300 two-byte characters: the cut counts characters, not UTF-8 bytes.
                      ShortTextCase{"Accented300",
                                    [] {
                                        // Built in a loop because é is two bytes in UTF-8: 600
                                        // bytes in all, of which a cut at 255 bytes would keep
                                        // only 127 whole characters.
                                        std::string s;
                                        for (int i = 0; i < 300; ++i)
                                            s += "é";
                                        return s;
                                    }(),
                                    std::string(255, '\xE9')},
                      ShortTextCase{"Unmappable", "Ā1", "?1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Matiere, PartsAreSignedBytes)
{
    TMatiere m = newMatiere();
    auto *bytes = reinterpret_cast<unsigned char *>(&m);
    // 0xC8 is 200 unsigned, and 200 - 256 = -56 as a signed byte; 0x7F is the largest positive
    // value.
    bytes[262] = 0xC8;
    bytes[263] = 0x7F;
    EXPECT_EQ(m.PartA, -56);
    EXPECT_EQ(m.PartB, 127);
}

TEST(Matiere, DensityIsTheLittleEndianDoubleAtItsOffset)
{
    TMatiere m = newMatiere();
    m.Densite = 1.05;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&m);
    // 1.05 is 0x3FF0CCCCCCCCCCCD as an IEEE double, stored lowest byte first.
    const unsigned char expected[] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xF0, 0x3F};
    EXPECT_EQ(std::memcmp(bytes + 776, expected, 8), 0);
    m.Couleur = 0x00336699; // blue 33, green 66, red 99
    EXPECT_EQ(bytes[256], 0x99);
    EXPECT_EQ(bytes[257], 0x66);
    EXPECT_EQ(bytes[258], 0x33);
    EXPECT_EQ(bytes[259], 0x00);
}

class SameMatiere : public ::testing::Test
{
protected:
    TMatiere a = newMatiere();
    TMatiere b = newMatiere();
    void SetUp() override
    {
        setShortText(a.Reference, "Silicone");
        setShortText(a.Description, "Souple.");
        a.Densite = 1.1;
        // Copied last, so both records start each test equal; Applications stays empty in both.
        b = a;
    }
};

TEST_F(SameMatiere, IgnoresTheBytesAfterTheTexts)
{
    // Written straight into Chars, so the lengths stay 8 and 7 and both indexes lie past the text.
    b.Reference.Chars[200] = 'x';
    b.Description.Chars[100] = 'y';
    b.Applications.Chars[0] = 'z'; // length 0: every byte is after the text
    EXPECT_TRUE(sameMatiere(a, b));
}

TEST_F(SameMatiere, ReadsBooleansAsNonZero)
{
    a.Transparent = 1;
    b.Transparent = 0xFF;
    EXPECT_TRUE(sameMatiere(a, b));
    b.Transparent = 0;
    EXPECT_FALSE(sameMatiere(a, b));
}

TEST_F(SameMatiere, SeesEveryField)
{
    // Each change is made to a fresh copy of a, so changes never add up, and the comparison must
    // say "different" in both orders.
    const auto differs = [this](auto change) {
        TMatiere c = a;
        change(c);
        return !sameMatiere(a, c) && !sameMatiere(c, a);
    };
    EXPECT_TRUE(differs([](TMatiere &m) { setShortText(m.Reference, "Silicona"); }));
    // A trailing space counts: the length becomes 9 instead of 8.
    EXPECT_TRUE(differs([](TMatiere &m) { setShortText(m.Reference, "Silicone "); }));
    EXPECT_TRUE(differs([](TMatiere &m) { m.Couleur = 0xFFFFFE; }));
    EXPECT_TRUE(differs([](TMatiere &m) { m.AEnHaut = 0; }));
    EXPECT_TRUE(differs([](TMatiere &m) { m.Transparent = 1; }));
    EXPECT_TRUE(differs([](TMatiere &m) { m.PartA = 1; }));
    EXPECT_TRUE(differs([](TMatiere &m) { m.PartB = -1; }));
    EXPECT_TRUE(differs([](TMatiere &m) { setShortText(m.Description, "Dure."); }));
    EXPECT_TRUE(differs([](TMatiere &m) { setShortText(m.Applications, "Moules."); }));
    // A gap of 1e-10 must still count, so a tolerance or a comparison in float would fail here.
    EXPECT_TRUE(differs([](TMatiere &m) { m.Densite = 1.1000000001; }));
}

} // namespace
