#include "CatalogueCsv.h"
#include "CatalogueFile.h"
#include "SameMatiere.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// --- Helpers -----------------------------------------------------------------

std::string formName(CsvForm form)
{
    // Also serves as the suffix of the parameterised tests' names, where GoogleTest accepts only
    // letters, digits and underscores.
    return form == CsvForm::French ? "French" : "Plain";
}

} // namespace

// Named in test output by its form, not dumped as bytes.
void PrintTo(CsvForm form, std::ostream *os)
{
    *os << (form == CsvForm::French ? "French" : "Plain");
}

namespace {

// The line end that export puts after each row of a form; the header and every material's row use
// the same one.
const char *lineEndOf(CsvForm form)
{
    return form == CsvForm::French ? "\r\n" : "\n";
}

// A plain material whose row is easy to read.
TMatiere baseMatiere()
{
    // The other cases change one or two fields of this record, so its row,
    // "PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.", is repeated in nearly every expected text.
    // Changing a value here means changing those texts and goodRow as well.
    TMatiere m = newMatiere();
    setShortText(m.Reference, "PU");
    // Red sits in the low byte and blue in the third: 0xE8, 0xDC, 0xC0 from the lowest byte up
    // read as #E8DCC0, the reverse of the order in the hexadecimal constant.
    m.Couleur = 0x00C0DCE8; // #E8DCC0
    m.Transparent = 0;
    m.AEnHaut = 1;
    m.PartA = 50;
    m.PartB = 50;
    m.Densite = 1.1;
    setShortText(m.Description, "Rigide.");
    setShortText(m.Applications, "Capots.");
    return m;
}

// The record as the catalogue file writes it: 0 after each text, Booleans 0 or 1.
TMatiere normalised(TMatiere m)
{
    // The count is what remains of Chars after the text, so a text that fills the array gives 0
    // and memset writes nothing.
    for (ShortText *t : {&m.Reference, &m.Description, &m.Applications})
        std::memset(t->Chars + t->Length, 0, sizeof t->Chars - t->Length);
    // Any value other than 0 counts as true: a stored 0x7F becomes 1. Records compared with memcmp
    // need this, since 0x7F and 1 mean the same but differ as bytes.
    m.Transparent = m.Transparent != 0 ? 1 : 0;
    m.AEnHaut = m.AEnHaut != 0 ? 1 : 0;
    return m;
}

// Returns everything after the first line end. The text must contain a line end of the given form,
// which holds for any export because the header row is always written, even for an empty
// catalogue.
std::string withoutHeader(const std::string &csv, CsvForm form)
{
    const std::string end = lineEndOf(form);
    return csv.substr(csv.find(end) + end.size());
}

std::string plainHeader()
{
    return "Référence,Couleur,Transparent,A en haut,Part A %,Part B %,Densité,Description,"
           "Applications\n";
}

// The row of baseMatiere in the plain form, line end included, so it can be appended as often as
// needed.
const std::string goodRow = "PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.\n";

// --- The header row ------------------------------------------------------------

TEST(CatalogueCsvExport, HeaderRowOfEachForm)
{
    // An empty catalogue still gives a header. The French form differs in three ways at once: the
    // UTF-8 byte-order mark EF BB BF in front, semicolons between columns, and CRLF at the end.
    EXPECT_EQ(exportCatalogueCsv({}, CsvForm::Plain).text, plainHeader());
    EXPECT_EQ(exportCatalogueCsv({}, CsvForm::French).text,
              "\xEF\xBB\xBF"
              "Référence;Couleur;Transparent;A en haut;Part A %;Part B %;Densité;Description;"
              "Applications\r\n");
}

// --- One material's row ------------------------------------------------------

struct RowCase
{
    // Becomes the end of the test's name, so it must be unique within its table and made of
    // letters, digits or underscores only.
    const char *name;
    // Applied to a fresh baseMatiere; an empty lambda leaves the plain record.
    std::function<void(TMatiere &)> change;
    std::string plain;  // the row in the plain form, without its line end
    std::string french; // the row in the French form
};

// Declared in the same unnamed namespace as RowCase because GoogleTest finds PrintTo by
// argument-dependent lookup. Without it a failing case would be shown as raw bytes. The case types
// further down follow the same pattern.
void PrintTo(const RowCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueCsvRow : public ::testing::TestWithParam<RowCase>
{
};

// Each row is written as expected in both forms, and reads back to the same bytes.
TEST_P(CatalogueCsvRow, WritesAndReadsBack)
{
    TMatiere m = baseMatiere();
    GetParam().change(m);
    for (CsvForm form : {CsvForm::Plain, CsvForm::French}) {
        SCOPED_TRACE(formName(form));
        // The pointer and the count 1 pass this one record without building a vector.
        const CsvExport csv = exportCatalogueCsv({&m, 1}, form);
        const std::string expected = form == CsvForm::French ? GetParam().french : GetParam().plain;
        // The whole remainder is compared, line end included, so a missing line end or a stray
        // extra row fails here too.
        EXPECT_EQ(withoutHeader(csv.text, form), expected + lineEndOf(form));
        EXPECT_TRUE(csv.warnings.empty());

        const CsvImport back = importCatalogueCsv(csv.text);
        // This has to stop the test on failure, since the record is read below. The streamed
        // message is evaluated only when the assertion fails, so front() is not called on an empty
        // list.
        ASSERT_TRUE(back.errors.empty()) << formatLineMessage(back.errors.front());
        // Import is not told the form; it has to work it out from the text.
        EXPECT_EQ(back.form, form);
        ASSERT_EQ(back.records.size(), 1u);
        // Compares every byte, those after each text's length included. EmptyTexts shortens
        // Reference from "PU" to "", so it passes only if the old characters do not linger in one
        // record and not in the other.
        EXPECT_EQ(std::memcmp(&back.records[0], &m, sizeof m), 0);
    }
}

// A field is quoted when it holds the separator of its own form, so "PU, rigide" needs quotes only
// in the plain form and "PU;A" only in the French one; quotes or blanks at the edges need them in
// both. An apostrophe goes before a text that a spreadsheet would take for a formula, and before
// one that already looks escaped: '@x becomes ''@x, while 'Cristal' stays as it is. Densities use
// the shortest digits that read back to the same double, hence 0.3333333333333333 for a third and
// 5e-324 for the smallest subnormal.
INSTANTIATE_TEST_SUITE_P(
    Fields, CatalogueCsvRow,
    ::testing::Values(
        RowCase{"Plain", [](TMatiere &) {}, "PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "PU;#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"CommaInName", [](TMatiere &m) { setShortText(m.Reference, "PU, rigide"); },
                "\"PU, rigide\",#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "PU, rigide;#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"SemicolonInName", [](TMatiere &m) { setShortText(m.Reference, "PU;A"); },
                "PU;A,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "\"PU;A\";#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"QuotesDoubled", [](TMatiere &m) { setShortText(m.Reference, "PU \"cristal\""); },
                "\"PU \"\"cristal\"\"\",#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "\"PU \"\"cristal\"\"\";#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"EdgeBlanksQuoted", [](TMatiere &m) { setShortText(m.Reference, " PU\t"); },
                "\" PU\t\",#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "\" PU\t\";#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"EmptyTexts",
                [](TMatiere &m) {
                    // With all three texts empty the row still has its eight separators. Its
                    // colour, flags, parts and density keep it from being one of the wholly empty
                    // rows that import skips.
                    setShortText(m.Reference, "");
                    setShortText(m.Description, "");
                    setShortText(m.Applications, "");
                },
                ",#E8DCC0,0,1,50,50,1.1,,", ";#E8DCC0;0;1;50;50;1,1;;"},
        RowCase{"FormulaEscaped", [](TMatiere &m) { setShortText(m.Reference, "=SOMME(A1)"); },
                "'=SOMME(A1),#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "'=SOMME(A1);#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"MinusEscaped", [](TMatiere &m) { setShortText(m.Description, "-20 °C."); },
                "PU,#E8DCC0,0,1,50,50,1.1,'-20 °C.,Capots.",
                "PU;#E8DCC0;0;1;50;50;1,1;'-20 °C.;Capots."},
        RowCase{"EscapeEscaped", [](TMatiere &m) { setShortText(m.Applications, "'@x"); },
                "PU,#E8DCC0,0,1,50,50,1.1,Rigide.,''@x", "PU;#E8DCC0;0;1;50;50;1,1;Rigide.;''@x"},
        RowCase{"ApostropheAlone", [](TMatiere &m) { setShortText(m.Reference, "'Cristal'"); },
                "'Cristal',#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.",
                "'Cristal';#E8DCC0;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"ColourChannels", [](TMatiere &m) { m.Couleur = 0x00563412; },
                "PU,#123456,0,1,50,50,1.1,Rigide.,Capots.",
                "PU;#123456;0;1;50;50;1,1;Rigide.;Capots."},
        RowCase{"FlagsAndParts",
                [](TMatiere &m) {
                    // Both flags are the opposite of the base record's, so swapping the two
                    // columns or fixing one to a constant would show. The parts are the two ends
                    // of a signed byte; they add up to -1, so neither direction may insist on a
                    // total of 100.
                    m.Transparent = 1;
                    m.AEnHaut = 0;
                    m.PartA = -128;
                    m.PartB = 127;
                },
                "PU,#E8DCC0,1,0,-128,127,1.1,Rigide.,Capots.",
                "PU;#E8DCC0;1;0;-128;127;1,1;Rigide.;Capots."},
        RowCase{"DensityThird", [](TMatiere &m) { m.Densite = 1.0 / 3.0; },
                "PU,#E8DCC0,0,1,50,50,0.3333333333333333,Rigide.,Capots.",
                "PU;#E8DCC0;0;1;50;50;0,3333333333333333;Rigide.;Capots."},
        RowCase{"DensityZero", [](TMatiere &m) { m.Densite = 0.0; },
                "PU,#E8DCC0,0,1,50,50,0,Rigide.,Capots.", "PU;#E8DCC0;0;1;50;50;0;Rigide.;Capots."},
        RowCase{"DensitySmallestSubnormal",
                [](TMatiere &m) { m.Densite = std::numeric_limits<double>::denorm_min(); },
                "PU,#E8DCC0,0,1,50,50,5e-324,Rigide.,Capots.",
                "PU;#E8DCC0;0;1;50;50;5e-324;Rigide.;Capots."},
        RowCase{"DensityLargest",
                [](TMatiere &m) { m.Densite = std::numeric_limits<double>::max(); },
                "PU,#E8DCC0,0,1,50,50,1.7976931348623157e+308,Rigide.,Capots.",
                "PU;#E8DCC0;0;1;50;50;1,7976931348623157e+308;Rigide.;Capots."}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Round trips -------------------------------------------------------------

class CatalogueCsvRoundTrip : public ::testing::TestWithParam<CsvForm>
{
protected:
    // Export then import: the records, or a failure naming the first error.
    std::vector<TMatiere> roundTrip(const std::vector<TMatiere> &records)
    {
        // The checks in this helper are EXPECT and not ASSERT because GoogleTest's fatal
        // assertions can be used only in functions that return void. After a failure the helper
        // therefore still returns, usually with an empty vector, and callers must check the size
        // before indexing.
        const CsvExport csv = exportCatalogueCsv(records, GetParam());
        EXPECT_TRUE(csv.warnings.empty());
        CsvImport back = importCatalogueCsv(csv.text);
        EXPECT_TRUE(back.errors.empty())
            << (back.errors.empty() ? "" : formatLineMessage(back.errors.front()));
        return back.records;
    }
};

TEST_P(CatalogueCsvRoundTrip, StarterCatalogueComesBackByteForByte)
{
    // The bytes are read separately from the records so that the final comparison is with the file
    // itself and not with what readCatalogueFile made of it.
    const std::string original = readBytes(OVAREL_DATA_DIR "/matiere.ref");
    std::vector<TMatiere> records;
    ASSERT_TRUE(readCatalogueFile(OVAREL_DATA_DIR "/matiere.ref",
                                  [&records](const TMatiere &m) { records.push_back(m); }));
    // With no records the comparison below would say nothing about the CSV.
    ASSERT_FALSE(records.empty());
    // Holds only because the file is nothing but records laid end to end and already has zeros
    // after its texts and Booleans of 0 or 1. A starter file saved with stale bytes would fail
    // here even if its materials were right.
    EXPECT_EQ(bytesOf(roundTrip(records)), original);
}

// 255 materials, every byte of the code page that a text may hold (all but the
// control characters other than the tab) in the texts, random bytes after the
// texts and in the Booleans, every kind of finite density that is not negative.
std::vector<TMatiere> generatedCatalogue()
{
    // The seed is fixed, so every run tests the same records. The engine's output is laid down by
    // the C++ standard and its bits are used directly; the library's distributions may differ
    // between implementations and would lose that.
    std::mt19937_64 random(20240613);
    // 255 is the most a catalogue may hold, so the same data also tests a full one.
    std::vector<TMatiere> records(255);
    const auto randomBytes = [&random](std::size_t length) {
        std::string s(length, '\0');
        for (char &c : s)
            c = static_cast<char>(random() & 0xFF);
        return s;
    };
    // Given to the first eight records in this order: zero, the smallest subnormal, the largest
    // double, the smallest normal one, two decimals with no exact binary form, a large power of
    // ten and an exact fraction.
    const double specials[] = {0.0,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::min(),
                               1.1,
                               0.1,
                               1e22,
                               2.5};
    // Lets through 224 of the 256 values: the tab, 0x20 to 0x7E and 0x80 to 0xFF. The parameter is
    // unsigned because a plain char may be signed, and bytes from 0x80 up would then compare as
    // negative.
    const auto allowed = [](unsigned char b) { return (b >= 0x20 || b == '\t') && b != 0x7F; };
    for (std::size_t k = 0; k < records.size(); ++k) {
        TMatiere &m = records[k];
        const std::string noise = randomBytes(sizeof m);
        // Fills the record with noise first, then the code below repairs only what import would
        // refuse. What is left alone, such as the bytes after short texts, the Booleans and the
        // parts, stays random on purpose, so steps that set fields must come after this one.
        std::memcpy(&m, noise.data(), sizeof m); // stale bytes everywhere
        // Every allowed byte in each catalogue: the description starts at byte k.
        std::string description;
        // Walks round the 256 byte values from k, skipping those not allowed, until 255 are
        // collected. One full turn yields 224, so each description contains every allowed byte.
        // For k = 0 it starts with the tab, runs from 0x20 to 0x7E and from 0x80 to 0xFF, then
        // begins again with the tab and ends at 0x3D.
        for (std::size_t j = 0; description.size() < 255; ++j) {
            if (allowed(static_cast<unsigned char>((k + j) % 256)))
                description += static_cast<char>((k + j) % 256);
        }
        // Length and bytes are set directly because these are code page bytes, not UTF-8 text.
        m.Description.Length = 255;
        std::memcpy(m.Description.Chars, description.data(), 255);
        for (ShortText *text : {&m.Reference, &m.Applications}) {
            // Gives 0 to 255, so empty and full texts are both possible.
            text->Length = static_cast<std::uint8_t>(random() % 256);
            // The index is one byte wide like Length. Length is at most 255, so the index stops at
            // 255 at the latest and does not wrap round to 0.
            for (std::uint8_t i = 0; i < text->Length; ++i) {
                // Redraws a byte until it is allowed. Only bytes inside the text are touched;
                // those after it may still be control characters, which must not matter to export.
                while (!allowed(static_cast<unsigned char>(text->Chars[i])))
                    text->Chars[i] = static_cast<char>(random() & 0xFF);
            }
        }
        // The row has room for #RRGGBB only. A top byte other than 0 would cause an export warning
        // and then a refusal on import.
        m.Couleur &= 0x00FFFFFF;
        if (k < std::size(specials)) {
            m.Densite = specials[k];
        } else {
            // Draws raw bit patterns, which spreads the values over all exponents instead of a
            // narrow range. Infinities and NaN are drawn again, and so is anything with its sign
            // bit set; testing the bit and not "< 0" also excludes -0.0, which import refuses as
            // negative.
            do {
                m.Densite = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
            } while (!std::isfinite(m.Densite) || std::signbit(m.Densite));
        }
    }
    // Texts a spreadsheet would take for formulas, or their escaped forms.
    const char *tricky[] = {"=1+1", "'=1+1", "''-x", "@A1", "\tx", "'", "+", "-"};
    // These replace the random names of the first eight records, which also carry the special
    // densities.
    for (std::size_t i = 0; i < std::size(tricky); ++i)
        setShortText(records[i].Reference, tricky[i]);
    return records;
}

// Stale bytes and odd Booleans cannot pass through a CSV, so the records are compared with their
// normalised form and not with the ones that went in.
TEST_P(CatalogueCsvRoundTrip, GeneratedFullCatalogueComesBackAsTheFileWritesIt)
{
    const std::vector<TMatiere> records = generatedCatalogue();
    // Gathers the byte values inside the texts, to check the generator itself before its records
    // are relied on.
    std::set<unsigned char> used;
    for (const TMatiere &m : records) {
        for (const ShortText *t : {&m.Reference, &m.Description, &m.Applications})
            used.insert(t->Chars, t->Chars + t->Length);
    }
    // The 224 values include 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252 assigns no
    // character, so even these have to survive the trip through UTF-8.
    ASSERT_EQ(used.size(), 256u - 32u); // U+0000 to U+001F less the tab, and U+007F

    std::vector<TMatiere> expected;
    for (const TMatiere &m : records)
        expected.push_back(normalised(m));
    const std::vector<TMatiere> back = roundTrip(records);
    ASSERT_EQ(back.size(), expected.size());
    // Comparing one record at a time names the material that differs; the comparison of all the
    // bytes at the end could only say that something does.
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE("material " + std::to_string(i));
        EXPECT_EQ(std::memcmp(&back[i], &expected[i], sizeof(TMatiere)), 0);
    }
    EXPECT_EQ(bytesOf(back), bytesOf(expected));
}

// Runs both round trips in each form, so each separator, decimal sign and line end is used in both
// directions.
INSTANTIATE_TEST_SUITE_P(Forms, CatalogueCsvRoundTrip,
                         ::testing::Values(CsvForm::Plain, CsvForm::French),
                         [](const auto &info) { return formName(info.param); });

// --- What import refuses -----------------------------------------------------

struct BadCase
{
    const char *name;
    std::string csv;
    // The line on which the offending row starts, counted from 1 with the header.
    int line;
    // The bare reason, without the "ligne N : " that formatLineMessage puts in front.
    std::string message;
};

void PrintTo(const BadCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueCsvBadRow : public ::testing::TestWithParam<BadCase>
{
};

// A bad row gives exactly its message and line, and no material at all.
TEST_P(CatalogueCsvBadRow, IsRefusedWithLineAndReason)
{
    const CsvImport result = importCatalogueCsv(GetParam().csv);
    // Exactly one error is expected, so each row in the table must have a single thing wrong with
    // it. This must stop the test, as errors[0] is read next.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].line, GetParam().line);
    EXPECT_EQ(result.errors[0].message, GetParam().message);
    EXPECT_TRUE(result.records.empty());
}

// A valid file with `row` as its third line (after the header and one good row).
std::string plainWith(const std::string &row)
{
    // The line end is added here, so `row` comes without one.
    return plainHeader() + goodRow + row + "\n";
}

std::string frenchWith(const std::string &row)
{
    return "\xEF\xBB\xBF"
           "Référence;Couleur;Transparent;A en haut;Part A %;Part B %;Densité;Description;"
           "Applications\r\nPU;#E8DCC0;0;1;50;50;1,1;Rigide.;Capots.\r\n" +
           row + "\r\n";
}

// The rows are identical, which import allows: names need not be unique. Material n stands on line
// n + 1.
std::string manyRows(int count)
{
    std::string csv = plainHeader();
    for (int i = 0; i < count; ++i)
        csv += goodRow;
    return csv;
}

// Given when the first row is not the expected header. An empty file and an unclosed quote in the
// header have messages of their own.
const std::string wrongHeader =
    "en-tête attendu : Référence,Couleur,Transparent,A en haut,Part A %,Part B %,Densité,"
    "Description,Applications (séparateur « , » ou « ; », ces colonnes dans cet ordre)";

INSTANTIATE_TEST_SUITE_P(
    Rows, CatalogueCsvBadRow,
    ::testing::Values(
        BadCase{"MissingColumn", plainWith("PU,#E8DCC0,0,1,50,50,1.1,Rigide."), 3,
                "colonne manquante (8 au lieu de 9)"},
        BadCase{"ExtraColumn", plainWith("PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.,x"), 3,
                "colonne en trop (10 au lieu de 9)"},
        BadCase{"SplitByFrenchDecimalComma", plainWith("PU,#E8DCC0,0,1,50,50,1,1,Rigide.,Capots."),
                3, "colonne en trop (10 au lieu de 9)"},
        BadCase{"PartAbove127", plainWith("PU,#E8DCC0,0,1,128,50,1.1,Rigide.,Capots."), 3,
                "Part A « 128 » : un nombre entier de -128 à 127 est attendu"},
        BadCase{"PartBelowMinus128", plainWith("PU,#E8DCC0,0,1,50,-129,1.1,Rigide.,Capots."), 3,
                "Part B « -129 » : un nombre entier de -128 à 127 est attendu"},
        BadCase{"PartWithDecimals", plainWith("PU,#E8DCC0,0,1,50.5,50,1.1,Rigide.,Capots."), 3,
                "Part A « 50.5 » : un nombre entier de -128 à 127 est attendu"},
        BadCase{"PartEmpty", plainWith("PU,#E8DCC0,0,1,,50,1.1,Rigide.,Capots."), 3,
                "Part A «  » : un nombre entier de -128 à 127 est attendu"},
        BadCase{"PartHuge", plainWith("PU,#E8DCC0,0,1,99999999999,50,1.1,Rigide.,Capots."), 3,
                "Part A « 99999999999 » : un nombre entier de -128 à 127 est attendu"},
        BadCase{"DensityNan", plainWith("PU,#E8DCC0,0,1,50,50,nan,Rigide.,Capots."), 3,
                "Densité « nan » : un nombre fini, à point décimal, est attendu"},
        BadCase{"DensityInfinite", plainWith("PU,#E8DCC0,0,1,50,50,-inf,Rigide.,Capots."), 3,
                "Densité « -inf » : un nombre fini, à point décimal, est attendu"},
        BadCase{"DensityOverflows", plainWith("PU,#E8DCC0,0,1,50,50,1e400,Rigide.,Capots."), 3,
                "Densité « 1e400 » : un nombre fini, à point décimal, est attendu"},
        BadCase{"DensityText", plainWith("PU,#E8DCC0,0,1,50,50,1.1 kg,Rigide.,Capots."), 3,
                "Densité « 1.1 kg » : un nombre fini, à point décimal, est attendu"},
        BadCase{"DensityQuotedComma", plainWith("PU,#E8DCC0,0,1,50,50,\"1,1\",Rigide.,Capots."), 3,
                "Densité « 1,1 » : un nombre fini, à point décimal, est attendu"},
        BadCase{"DensityHexadecimal", plainWith("PU,#E8DCC0,0,1,50,50,0x1p0,Rigide.,Capots."), 3,
                "Densité « 0x1p0 » : un nombre fini, à point décimal, est attendu"},
        BadCase{"FrenchDensityWithPoint", frenchWith("PU;#E8DCC0;0;1;50;50;1.1;Rigide.;Capots."), 3,
                "Densité « 1.1 » : un nombre fini, à virgule décimale, est attendu"},
        BadCase{"FrenchDensityNan", frenchWith("PU;#E8DCC0;0;1;50;50;NaN;Rigide.;Capots."), 3,
                "Densité « NaN » : un nombre fini, à virgule décimale, est attendu"},
        BadCase{"ColourWithoutHash", plainWith("PU,E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Couleur « E8DCC0 » : #RRGGBB est attendu"},
        BadCase{"ColourShort", plainWith("PU,#E8DCC,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Couleur « #E8DCC » : #RRGGBB est attendu"},
        BadCase{"ColourNotHex", plainWith("PU,#E8DCG0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Couleur « #E8DCG0 » : #RRGGBB est attendu"},
        BadCase{"ColourWithTopByte", plainWith("PU,#01E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Couleur « #01E8DCC0 » : #RRGGBB est attendu"},
        BadCase{"TransparentNotBoolean", plainWith("PU,#E8DCC0,2,1,50,50,1.1,Rigide.,Capots."), 3,
                "Transparent « 2 » : 0 ou 1 est attendu"},
        BadCase{"UpperBowlAsLetter", plainWith("PU,#E8DCC0,0,A,50,50,1.1,Rigide.,Capots."), 3,
                "A en haut « A » : 0 ou 1 est attendu"},
        BadCase{"NameTooLong",
                plainWith(std::string(256, 'e') + ",#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : 256 caractères, 255 au plus"},
        BadCase{"DescriptionTooLongInAccents",
                plainWith("PU,#E8DCC0,0,1,50,50,1.1," +
                          [] {
                              // 256 accented letters take 512 bytes of UTF-8, yet the message says
                              // 256: the limit counts characters of the catalogue, not bytes of
                              // the file.
                              std::string s;
                              for (int i = 0; i < 256; ++i)
                                  s += "é";
                              return s;
                          }() +
                          ",Capots."),
                3, "Description : 256 caractères, 255 au plus"},
        BadCase{"NameOutsideCodePage", plainWith("PU ☃,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : le caractère « ☃ » (U+2603) n'existe pas dans le jeu de caractères "
                "du catalogue (code page 1252)"},
        BadCase{"ApplicationsEmoji", plainWith("PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Moules 😀."), 3,
                "Applications : le caractère « 😀 » (U+1F600) n'existe pas dans le jeu de "
                "caractères du catalogue (code page 1252)"},
        BadCase{"C1ControlShownSafely", plainWith("PU,#E8DCC0,0,1,50,50,1.1,A\xC2\x80.,Capots."), 3,
                "Description : le caractère « \xEF\xBF\xBD » (U+0080) n'existe pas dans le jeu de "
                "caractères du catalogue (code page 1252)"},
        BadCase{"NotUtf8",
                plainWith("PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Pi\xE8"
                          "ces."),
                3, "Applications : texte qui n'est pas en UTF-8 valide"},
        BadCase{"QuoteNotClosed", plainWith("\"PU,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "guillemets non refermés"},
        BadCase{"QuoteInsideField", plainWith("P\"U,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "guillemet dans un champ qui ne commence pas par un guillemet"},
        BadCase{"TextAfterClosingQuote", plainWith("\"PU\"x,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."),
                3, "caractère après des guillemets fermants"},
        BadCase{"DensityNegative", plainWith("PU,#E8DCC0,0,1,50,50,-5,Rigide.,Capots."), 3,
                "Densité « -5 » : une densité ne peut pas être négative"},
        BadCase{"DensityNegativeZero", plainWith("PU,#E8DCC0,0,1,50,50,-0,Rigide.,Capots."), 3,
                "Densité « -0 » : une densité ne peut pas être négative"},
        BadCase{"DensityNegativeTiny", plainWith("PU,#E8DCC0,0,1,50,50,-1e-300,Rigide.,Capots."), 3,
                "Densité « -1e-300 » : une densité ne peut pas être négative"},
        BadCase{"FrenchDensityNegative", frenchWith("PU;#E8DCC0;0;1;50;50;-0,5;Rigide.;Capots."), 3,
                "Densité « -0,5 » : une densité ne peut pas être négative"},
        BadCase{"NulInName",
                plainWith(std::string("P") + '\0' + "U,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : le caractère de contrôle U+0000 n'est pas admis"},
        BadCase{"BellInDescription", plainWith("PU,#E8DCC0,0,1,50,50,1.1,Ri\agide.,Capots."), 3,
                "Description : le caractère de contrôle U+0007 n'est pas admis"},
        BadCase{"EscapeInApplications", plainWith("PU,#E8DCC0,0,1,50,50,1.1,Rigide.,\x1B[2J"), 3,
                "Applications : le caractère de contrôle U+001B n'est pas admis"},
        BadCase{"UnitSeparator", plainWith("PU\x1F,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : le caractère de contrôle U+001F n'est pas admis"},
        BadCase{"DeleteInName", plainWith("PU\x7F,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : le caractère de contrôle U+007F n'est pas admis"},
        BadCase{"LineFeedInQuotedText",
                plainWith("PU,#E8DCC0,0,1,50,50,1.1,\"Un.\nDeux.\",Capots."), 3,
                "Description : le caractère de contrôle U+000A n'est pas admis"},
        BadCase{"FrenchCellWithLineBreak",
                frenchWith("PU;#E8DCC0;0;1;50;50;1,1;\"Coulée lente.\r\nFaible.\";Capots."), 3,
                "Description : le caractère de contrôle U+000D n'est pas admis"},
        BadCase{"ControlAfterFormulaApostrophe",
                plainWith("\"'\r=x\",#E8DCC0,0,1,50,50,1.1,Rigide.,Capots."), 3,
                "Référence : le caractère de contrôle U+000D n'est pas admis"},
        BadCase{"LineCountsSkippedEmptyRows",
                plainHeader() + "\n,,,,,,,,\n" + "PU,#E8DCC0,0,1,50,50,1.1,Rigide.\n", 4,
                "colonne manquante (8 au lieu de 9)"},
        BadCase{"OneRowTooMany", manyRows(256), 257,
                "plus de 255 matières : le catalogue n'en contient pas davantage"},
        BadCase{"EmptyFile", "", 1,
                "en-tête manquant : Référence,Couleur,Transparent,A en haut,Part A %,Part B %,"
                "Densité,Description,Applications"},
        BadCase{"HeaderMissing", goodRow, 1, wrongHeader},
        BadCase{"HeaderColumnsSwapped",
                "Référence,Couleur,Transparent,A en haut,Part B %,Part A %,Densité,Description,"
                "Applications\n" +
                    goodRow,
                1, wrongHeader},
        BadCase{"HeaderQuoteNotClosed", "\"Référence,Couleur\n", 1, "guillemets non refermés"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CatalogueCsvImport, ReportsEveryBadRowInOrderAndKeepsNothing)
{
    const std::string csv = plainHeader() + goodRow +
                            "PU,#E8DCC0,0,1,200,50,nan,Rigide.,Capots.\n" + goodRow +
                            "PU,red,0,1,50,50,1.1,Rigide.,Capots.\n";
    const CsvImport result = importCatalogueCsv(csv);
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(formatLineMessage(result.errors[0]),
              "ligne 3 : Part A « 200 » : un nombre entier de -128 à 127 est attendu");
    EXPECT_EQ(formatLineMessage(result.errors[1]),
              "ligne 3 : Densité « nan » : un nombre fini, à point décimal, est attendu");
    EXPECT_EQ(formatLineMessage(result.errors[2]),
              "ligne 5 : Couleur « red » : #RRGGBB est attendu");
    EXPECT_TRUE(result.records.empty());
}

// Line breaks inside quotes count in the line numbers, though the text holding
// them is refused.
TEST(CatalogueCsvImport, LineNumbersCountBreaksInsideQuotes)
{
    const std::string csv = plainHeader() +
                            "PU,#E8DCC0,0,1,50,50,1.1,\"Un.\r\nDeux.\nTrois.\",Capots.\n" +
                            "PU,#E8DCC0,0,1,50,50,1.1,Rigide.\n";
    const CsvImport result = importCatalogueCsv(csv);
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(formatLineMessage(result.errors[0]),
              "ligne 2 : Description : le caractère de contrôle U+000D n'est pas admis");
    EXPECT_EQ(formatLineMessage(result.errors[1]), "ligne 5 : colonne manquante (8 au lieu de 9)");
    EXPECT_TRUE(result.records.empty());
}

// --- Reading a file piece by piece ------------------------------------------------

// Texts whose rows, quotes and line ends fall anywhere across the pieces.
struct PiecesCase
{
    const char *name;
    // A function instead of a string, so each text is built when its test runs.
    std::function<std::string()> text;
};

void PrintTo(const PiecesCase &c, std::ostream *out)
{
    *out << c.name;
}

// Compares CsvImporter fed in pieces with importCatalogueCsv on the whole text, so the expected
// results need not be written out; what they should be is settled by the other tests.
class CsvImporterPieces : public ::testing::TestWithParam<PiecesCase>
{
};

// Whatever the size of the pieces, the result is the whole text's.
TEST_P(CsvImporterPieces, SameResultAsTheWholeText)
{
    const std::string text = GetParam().text();
    const CsvImport whole = importCatalogueCsv(text);
    // Size 1 puts a boundary between any two bytes: inside the byte-order mark, a doubled quote, a
    // CRLF or an accented letter. The other small sizes shift the boundaries, and 4096 takes the
    // shorter texts in one piece.
    for (const std::size_t size : {1, 2, 3, 5, 7, 64, 4096}) {
        CsvImporter importer;
        // substr shortens the last piece to what is left. For an empty text feed is not called at
        // all, and finish alone must report the missing header.
        for (std::size_t at = 0; at < text.size(); at += size) {
            // A false answer means nothing more will be read, so the remaining pieces are not
            // offered.
            if (!importer.feed(std::string_view(text).substr(at, size)))
                break;
        }
        // A new importer is used for each size, and finish is called once, after the last piece,
        // even when feed has ended the reading early.
        const CsvImport pieces = importer.finish();
        EXPECT_EQ(pieces.form, whole.form) << size;
        // The sizes must agree before the loops index both results.
        ASSERT_EQ(pieces.errors.size(), whole.errors.size()) << size;
        for (std::size_t i = 0; i < whole.errors.size(); ++i)
            EXPECT_EQ(formatLineMessage(pieces.errors[i]), formatLineMessage(whole.errors[i]))
                << size;
        ASSERT_EQ(pieces.records.size(), whole.records.size()) << size;
        // Compares the fields and not the raw bytes, so the two results may differ after the ends
        // of the texts.
        for (std::size_t i = 0; i < whole.records.size(); ++i)
            EXPECT_TRUE(sameMatiere(pieces.records[i], whole.records[i])) << size << " " << i;
    }
}

// Chosen so that something is still undecided at the end of a piece or of the text.
// HeaderWithoutLineEnd keeps the first 20 bytes, "Référence,Couleur,", each é taking two. BomOnly
// holds just the first two of the mark's three bytes. OneTooMany adds a stray quote after the
// 256th row, which must leave the result the same at every size.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvImporterPieces,
    ::testing::Values(
        PiecesCase{"Plain", [] { return manyRows(3); }},
        PiecesCase{"FrenchWithBomAndCrlf",
                   [] { return frenchWith("PE;#000000;1;0;60;40;0,95;Souple.;Joints."); }},
        PiecesCase{"QuotedBreaksAndQuotes",
                   [] {
                       // A quote at the end of a piece may close the field or be the first half of
                       // a doubled one, and only the next byte tells. The last field, """C""",
                       // reads as "C" with its quotes, and the text ends on a lone carriage return
                       // that no line feed follows.
                       return plainHeader() + "\"P\"\"U\",#E8DCC0,0,1,50,50,1.1,\"Un.\r\nDeux.\","
                                              "Capots.\r\n" +
                              goodRow + "PU,#E8DCC0,0,1,50,50,1.1,\"A, B.\",\"\"\"C\"\"\"\r";
                   }},
        PiecesCase{"LoneCarriageReturns",
                   [] { return plainHeader() + "\r" + goodRow.substr(0, goodRow.size() - 1) + "\r"; }},
        PiecesCase{"StrayQuotes",
                   [] { return plainWith("P\"U,#E8DCC0,0,1,50,50,1.1,Rigide.,Capots.") + goodRow; }},
        PiecesCase{"QuoteNotClosed", [] { return plainWith("\"PU,#E8DCC0,0,1,50,50,1.1,R.,C."); }},
        PiecesCase{"EmptyRowsAndBadRows",
                   [] {
                       return plainHeader() + "\n,,,,,,,,\n" + goodRow +
                              "PU,red,0,1,50,50,1.1,Rigide.,Capots.\n" + goodRow + "\n";
                   }},
        PiecesCase{"HeaderOnly", [] { return plainHeader(); }},
        PiecesCase{"HeaderWithoutLineEnd", [] { return plainHeader().substr(0, 20); }},
        PiecesCase{"Empty", [] { return std::string(); }},
        PiecesCase{"BomOnly", [] { return std::string("\xEF\xBB"); }},
        PiecesCase{"WrongHeader", [] { return goodRow + goodRow; }},
        PiecesCase{"Full255", [] { return manyRows(255); }},
        PiecesCase{"OneTooMany", [] { return manyRows(256) + "x\"y\n"; }},
        PiecesCase{"ErrorsThenTooMany",
                   [] { return plainWith("PU,red,0,1,50,50,1.1,R.,C.") + manyRows(300).substr(
                                                                           plainHeader().size()); }}),
    [](const auto &info) { return std::string(info.param.name); });

// The 256th material ends the reading: what follows it is never looked at,
// however much there is, and the errors before it are kept.
TEST(CatalogueCsvImport, StopsAtThe256thMaterial)
{
    // Counts up to the limit: the first call brings the header, a good row and a bad one, the loop
    // makes 255 rows and the next call 256. The bad row counts as a material as well, or the limit
    // would come one row later.
    CsvImporter importer;
    EXPECT_TRUE(importer.feed(plainWith("PU,red,0,1,50,50,1.1,Rigide.,Capots.")));
    for (int i = 0; i < 253; ++i)
        EXPECT_TRUE(importer.feed(goodRow)) << i;
    // The 256th row holding a material, whole once the next byte is there.
    EXPECT_TRUE(importer.feed(goodRow));
    // This single byte settles that the 256th row is complete, so the refusal comes here and not
    // in the call before.
    EXPECT_FALSE(importer.feed("P"));
    // A mebibyte of quotes after the end: feed keeps answering false, and the two errors expected
    // below show that none of it was parsed.
    EXPECT_FALSE(importer.feed(std::string(1 << 20, '"')));
    const CsvImport result = importer.finish();
    ASSERT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(formatLineMessage(result.errors[0]), "ligne 3 : Couleur « red » : #RRGGBB est attendu");
    EXPECT_EQ(formatLineMessage(result.errors[1]),
              "ligne 257 : plus de 255 matières : le catalogue n'en contient pas davantage");
    EXPECT_TRUE(result.records.empty());
}

// The counterpart of OneRowTooMany: the limit itself is still accepted.
TEST(CatalogueCsvImport, AFullCatalogueOf255IsAccepted)
{
    const CsvImport result = importCatalogueCsv(manyRows(255));
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.records.size(), 255u);
}

TEST(CatalogueCsvImport, LongestTextsInAccentsAndEuroSignsAreAccepted)
{
    // Each text reaches 765 bytes of UTF-8 but only 255 characters, so a limit checked on bytes
    // would refuse it.
    std::string euros;
    for (int i = 0; i < 255; ++i)
        euros += "€"; // three bytes of UTF-8, one character of the catalogue
    const CsvImport result =
        importCatalogueCsv(plainHeader() + euros + ",#E8DCC0,0,1,50,50,1.1," + euros + ",x\n");
    ASSERT_TRUE(result.errors.empty()) << formatLineMessage(result.errors.front());
    ASSERT_EQ(result.records.size(), 1u);
    // The euro sign takes one byte in the code page, so 255 of them exactly fill what the length
    // byte can express.
    EXPECT_EQ(result.records[0].Reference.Length, 255);
    EXPECT_EQ(shortTextToUtf8(result.records[0].Description), euros);
}

// --- A file written by a French spreadsheet -----------------------------------

// As a French spreadsheet saves "CSV UTF-8 (point-virgule)": byte-order mark,
// ";", decimal commas, CRLF, quotes only where needed, a trailing empty row, and
// a header typed with other capitals and blanks.
TEST(CatalogueCsvImport, ReadsAFrenchSpreadsheetFile)
{
    // The colour is in small letters, the header's "référence " and " couleur" carry blanks, and
    // one description contains the separator inside quotes. All of this must be accepted, though
    // the order of the columns is still fixed.
    const std::string csv =
        "\xEF\xBB\xBF"
        "référence ; couleur;TRANSPARENT;A en haut;Part A %;Part B %;Densité;Description;"
        "Applications\r\n"
        "\"Époxy \"\"cristal\"\" 2\";#e0ece4;1;0;77;23;1,14;\"Coulée lente; 24 h. Faible "
        "exothermie.\";\"Inclusions, lentilles.\"\r\n"
        "Silicone;#E89AB0;0;1;91;9;1,15;;Moules.\r\n"
        ";;;;;;;;\r\n";
    const CsvImport result = importCatalogueCsv(csv);
    ASSERT_TRUE(result.errors.empty()) << formatLineMessage(result.errors.front());
    EXPECT_EQ(result.form, CsvForm::French);
    // The row made only of semicolons is skipped and gives no third record.
    ASSERT_EQ(result.records.size(), 2u);

    TMatiere first = newMatiere();
    setShortText(first.Reference, "Époxy \"cristal\" 2");
    // #e0ece4 with its channels reversed: red 0xE0 goes into the low byte, blue 0xE4 into the
    // third.
    first.Couleur = 0x00E4ECE0;
    first.Transparent = 1;
    first.AEnHaut = 0;
    first.PartA = 77;
    first.PartB = 23;
    first.Densite = 1.14;
    setShortText(first.Description, "Coulée lente; 24 h. Faible exothermie.");
    setShortText(first.Applications, "Inclusions, lentilles.");
    // Transparent and Description are not set: the row has 0 and an empty field there, and the
    // comparison below counts on newMatiere starting out the same way.
    TMatiere second = newMatiere();
    setShortText(second.Reference, "Silicone");
    second.Couleur = 0x00B09AE8;
    second.AEnHaut = 1;
    second.PartA = 91;
    second.PartB = 9;
    second.Densite = 1.15;
    setShortText(second.Applications, "Moules.");
    // A comparison of raw bytes, so the imported records must also match newMatiere and
    // setShortText in the bytes that no text uses.
    EXPECT_EQ(std::memcmp(&result.records[0], &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&result.records[1], &second, sizeof second), 0);
}

// --- What export warns about -------------------------------------------------

struct WarningCase
{
    const char *name;
    std::function<std::vector<TMatiere>()> records;
    // Where the row concerned starts in the exported text.
    int line;
    std::string message;
};

void PrintTo(const WarningCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueCsvExportWarning : public ::testing::TestWithParam<WarningCase>
{
};

// What import would refuse is still written, said, and refused when imported.
TEST_P(CatalogueCsvExportWarning, SaysSoAndImportRefusesIt)
{
    // No form is given, so export's default applies.
    const CsvExport csv = exportCatalogueCsv(GetParam().records());
    // One warning per case: each record set has a single problem, and export must not report it
    // twice.
    ASSERT_EQ(csv.warnings.size(), 1u);
    EXPECT_EQ(csv.warnings[0].line, GetParam().line);
    EXPECT_EQ(csv.warnings[0].message, GetParam().message);
    const CsvImport back = importCatalogueCsv(csv.text);
    ASSERT_FALSE(back.errors.empty());
    // Only the line is compared: export and import word the same problem differently, but must
    // point to the same row.
    EXPECT_EQ(back.errors[0].line, GetParam().line);
    EXPECT_TRUE(back.records.empty());
}

// Two base records with `change` applied to the second alone, so a warning that always named the
// first material would be noticed.
std::vector<TMatiere> withSecond(const std::function<void(TMatiere &)> &change)
{
    std::vector<TMatiere> records(2, baseMatiere());
    change(records[1]); // on line 3
    return records;
}

INSTANTIATE_TEST_SUITE_P(
    Values, CatalogueCsvExportWarning,
    ::testing::Values(
        WarningCase{"DensityNan",
                    [] {
                        // NaN cannot be written as a plain literal, hence numeric_limits.
                        return withSecond([](TMatiere &m) {
                            m.Densite = std::numeric_limits<double>::quiet_NaN();
                        });
                    },
                    3,
                    "Densité « nan » : ce n'est pas un nombre fini, l'import refusera cette ligne"},
        WarningCase{
            "DensityInfinite",
            [] {
                return withSecond(
                    [](TMatiere &m) { m.Densite = -std::numeric_limits<double>::infinity(); });
            },
            3, "Densité « -inf » : ce n'est pas un nombre fini, l'import refusera cette ligne"},
        WarningCase{"DensityNegative",
                    [] { return withSecond([](TMatiere &m) { m.Densite = -5; }); }, 3,
                    "Densité « -5 » : densité négative, l'import refusera cette ligne"},
        WarningCase{"DensityNegativeZero",
                    [] { return withSecond([](TMatiere &m) { m.Densite = -0.0; }); }, 3,
                    "Densité « -0 » : densité négative, l'import refusera cette ligne"},
        WarningCase{"NulInName",
                    [] {
                        // Sets the length and copies three bytes directly, since a string made
                        // from the literal would end at its zero byte and hold only "P".
                        return withSecond([](TMatiere &m) {
                            m.Reference.Length = 3;
                            std::memcpy(m.Reference.Chars, "P\0U", 3);
                        });
                    },
                    3, "Référence : caractère de contrôle U+0000, l'import refusera cette ligne"},
        WarningCase{
            "EscapeInApplications",
            [] {
                return withSecond([](TMatiere &m) { setShortText(m.Applications, "\x1B[31m"); });
            },
            3, "Applications : caractère de contrôle U+001B, l'import refusera cette ligne"},
        WarningCase{"ColourTopByte",
                    [] { return withSecond([](TMatiere &m) { m.Couleur = 0x80563412; }); }, 3,
                    "Couleur « #80123456 » : l'octet de poids fort n'est pas 0, l'import refusera "
                    "cette ligne"},
        WarningCase{"MoreThan255", [] { return std::vector<TMatiere>(256, baseMatiere()); }, 257,
                    "plus de 255 matières : l'import refusera ce fichier, le catalogue n'en "
                    "contient pas davantage"}),
    [](const auto &info) { return std::string(info.param.name); });

// A stored text with line breaks is written as it is, quoted, in either form;
// export says import will refuse it, and counts its lines for the next row.
TEST(CatalogueCsvExport, LineBreaksAreWrittenQuotedAndWarnedAbout)
{
    std::vector<TMatiere> records(2, baseMatiere());
    setShortText(records[0].Description, "Un.\nDeux.\r\nTrois.\r");
    // Gives the second record a warning of its own, whose line number shows how the breaks before
    // it were counted.
    records[1].Densite = std::numeric_limits<double>::quiet_NaN();
    const std::string rows[] = {"PU,#E8DCC0,0,1,50,50,1.1,\"Un.\nDeux.\r\nTrois.\r\",Capots.",
                                "PU;#E8DCC0;0;1;50;50;1,1;\"Un.\nDeux.\r\nTrois.\r\";Capots."};
    for (CsvForm form : {CsvForm::Plain, CsvForm::French}) {
        SCOPED_TRACE(formName(form));
        const CsvExport csv = exportCatalogueCsv({records.data(), 1}, form);
        // The comparison used as an index is 0 for the plain form and 1 for the French one, so the
        // order of `rows` matters. The breaks inside the quotes stay as stored in both forms; only
        // the row's own end changes.
        EXPECT_EQ(withoutHeader(csv.text, form), rows[form == CsvForm::French] + lineEndOf(form));
        const CsvExport both = exportCatalogueCsv(records, form);
        // One for each record: a text with several control characters is reported once, by its
        // first.
        ASSERT_EQ(both.warnings.size(), 2u);
        EXPECT_EQ(formatLineMessage(both.warnings[0]),
                  "ligne 2 : Description : caractère de contrôle U+000A, l'import refusera cette "
                  "ligne");
        EXPECT_EQ(both.warnings[1].line, 6); // the first row takes lines 2 to 5
        EXPECT_FALSE(importCatalogueCsv(csv.text).errors.empty());
    }
}

// --- Small helpers -------------------------------------------------------------

struct TextCase
{
    const char *name;
    // The text as stored; `out` is the same text as it stands in the CSV. Each case is checked in
    // both directions.
    std::string in;
    std::string out;
};

void PrintTo(const TextCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueCsvFormulaEscape : public ::testing::TestWithParam<TextCase>
{
};

// An apostrophe is added when the text, past any leading apostrophes, begins with =, +, -, @, a
// tab or a carriage return, and one is taken off under the same condition. That is why "'=A1" must
// become "''=A1": left alone, it would come back as "=A1". "'Cristal'" meets the condition in
// neither direction and is left unchanged.
TEST_P(CatalogueCsvFormulaEscape, EscapesAndComesBack)
{
    EXPECT_EQ(escapeFormula(GetParam().in), GetParam().out);
    EXPECT_EQ(unescapeFormula(GetParam().out), GetParam().in);
}

// EqualsInside shows that only the start of the text counts; the apostrophe cases guard names that
// really begin with one.
INSTANTIATE_TEST_SUITE_P(
    Texts, CatalogueCsvFormulaEscape,
    ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"Plain", "Résine", "Résine"},
                      TextCase{"Equals", "=A1", "'=A1"}, TextCase{"Plus", "+33", "'+33"},
                      TextCase{"Minus", "-20", "'-20"}, TextCase{"At", "@x", "'@x"},
                      TextCase{"Tab", "\tx", "'\tx"}, TextCase{"Return", "\rx", "'\rx"},
                      TextCase{"EscapedAlready", "'=A1", "''=A1"},
                      TextCase{"TwoApostrophes", "''-", "'''-"},
                      TextCase{"ApostropheText", "'Cristal'", "'Cristal'"},
                      TextCase{"ApostropheOnly", "'", "'"}, TextCase{"EqualsInside", "a=b", "a=b"}),
    [](const auto &info) { return std::string(info.param.name); });

struct PrintableCase
{
    const char *name;
    std::string in;
    // The most characters to keep; 0 sets no limit.
    std::size_t maxChars;
    std::string out;
};

void PrintTo(const PrintableCase &row, std::ostream *os)
{
    *os << row.name;
}

class CatalogueCsvPrintable : public ::testing::TestWithParam<PrintableCase>
{
};

// Each control character becomes U+FFFD, the bytes EF BF BD, so that text from a file can be shown
// in a message without acting on a terminal.
TEST_P(CatalogueCsvPrintable, NeutralisesControlsAndCuts)
{
    EXPECT_EQ(printableText(GetParam().in, GetParam().maxChars), GetParam().out);
}

// CR and LF are replaced one by one, giving two marks. U+009B, the bytes C2 9B, is a control
// character and goes, while U+00A0, just past that range, stays. The limit counts characters:
// "éèàù" is eight bytes, and with 2 it keeps "éè" and adds an ellipsis that is not counted, while
// "éè" itself fits and gets none. Literals are split before "b" because b is a hexadecimal digit
// and would extend the escape.
INSTANTIATE_TEST_SUITE_P(Texts, CatalogueCsvPrintable,
                         ::testing::Values(PrintableCase{"Plain", "Dureté 20°", 0, "Dureté 20°"},
                                           PrintableCase{"Escape", "a\x1B[2Jb", 0,
                                                         "a\xEF\xBF\xBD[2Jb"},
                                           PrintableCase{"LineBreaks", "a\r\nb", 0,
                                                         "a\xEF\xBF\xBD\xEF\xBF\xBD"
                                                         "b"},
                                           PrintableCase{"Delete", "\x7F", 0, "\xEF\xBF\xBD"},
                                           PrintableCase{"C1Control",
                                                         "a\xC2\x9B"
                                                         "b",
                                                         0,
                                                         "a\xEF\xBF\xBD"
                                                         "b"},
                                           PrintableCase{"NoBreakSpaceKept",
                                                         "a\xC2\xA0"
                                                         "b",
                                                         0,
                                                         "a\xC2\xA0"
                                                         "b"},
                                           PrintableCase{"CutAtCharacters", "éèàù", 2, "éè…"},
                                           PrintableCase{"ShortEnough", "éè", 2, "éè"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
