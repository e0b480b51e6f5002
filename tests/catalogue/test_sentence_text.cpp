/*
 * Checks the two conversions between a stored text and a list of lines: textToMemo cuts the text
 * after its points, memoToText joins the lines again. One row type serves both tables, with input
 * and expected value swapped between the two suites. The rows pin down edge cases such as empty
 * input, blanks after a point and the limits of the capital test, and a last test runs one text
 * through both conversions in turn.
 */
#include "SentenceText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct MemoCase
{
    // Becomes part of the GoogleTest name, so it takes letters and digits only and must be unique
    // within its table.
    const char *name;
    std::string text;
    Lines lines;
};

// Test names stay short: the row is named, not dumped.
void PrintTo(const MemoCase &row, std::ostream *os)
{
    *os << row.name;
}

class TextToMemo : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(TextToMemo, SplitsIntoSentences)
{
    EXPECT_EQ(textToMemo(GetParam().text), GetParam().lines);
}

// A last sentence without a point gets one. After a point, blanks, commas and further points are
// skipped, but not the last character of the text: in "Fin.   " two blanks go and the third stays,
// which gives the line " ." once it is closed. In "Fin.." the character left is itself a point, so
// no line is added.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, TextToMemo,
    ::testing::Values(MemoCase{"Empty", "", {}},
                      MemoCase{"TwoSentences",
                               "Silicone souple. Dureté 20 Shore A.",
                               {"Silicone souple.", "Dureté 20 Shore A."}},
                      MemoCase{"MissingFinalPoint", "Résine rigide", {"Résine rigide."}},
                      MemoCase{"NoBlankBetween",
                               "Pièces techniques.Prototypes.",
                               {"Pièces techniques.", "Prototypes."}},
                      MemoCase{"BlanksCommasPointsSkipped",
                               "Coulée facile.  ,. Bonne tenue",
                               {"Coulée facile.", "Bonne tenue."}},
                      MemoCase{"LeadingPoint", ". Translucide.", {"Translucide."}},
                      MemoCase{"DecimalPointEndsALine", "Densité 1.05.", {"Densité 1.", "05."}},
                      MemoCase{"BlankAfterLastPoint", "Fin. ", {"Fin.", " ."}},
                      MemoCase{"CommaAfterLastPoint", "Fin.,", {"Fin.", ",."}},
                      MemoCase{"TwoFinalPoints", "Fin..", {"Fin."}},
                      MemoCase{"LeadingBlankKept", " Début.", {" Début."}},
                      // Cases that catch faults of the skipping and of the flush.
                      MemoCase{"LonePoint", ".", {}},
                      MemoCase{"OnlyBlanksAfterPoint", "Fin.   ", {"Fin.", " ."}},
                      MemoCase{"SkipStopsBeforeLastCharacter", "Fin. ,x", {"Fin.", "x."}},
                      MemoCase{"BlanksInsideKept", "Deux  blancs ici.", {"Deux  blancs ici."}},
                      MemoCase{"SingleCharacter", "a", {"a."}},
                      MemoCase{"OtherSeparatorsNotSkipped", "Un.;Deux", {"Un.", ";Deux."}},
                      MemoCase{"TabIsNoBlank", "Un.\tDeux.", {"Un.", "\tDeux."}},
                      MemoCase{"PointsOnly", "...", {}}),
    [](const auto &info) { return std::string(info.param.name); });

class MemoToText : public ::testing::TestWithParam<MemoCase>
{
};

TEST_P(MemoToText, JoinsTheLines)
{
    EXPECT_EQ(memoToText(GetParam().lines), GetParam().text);
}

// A line without a point gets one only when the next line begins with a capital from A to Z: "Un"
// and "Zinc" give "Un.Zinc". The characters "@" and "[" lie just outside that range in ASCII. An
// empty line breaks the link, so "Un", "", "Deux" gives "UnDeux".
INSTANTIATE_TEST_SUITE_P(
    FieldLines, MemoToText,
    ::testing::Values(
        MemoCase{"BothWithPoints",
                 "Silicone souple.Dureté 20 Shore A.",
                 {"Silicone souple.", "Dureté 20 Shore A."}},
        MemoCase{"CapitalClosesSentence",
                 "Silicone souple.Dureté 20 Shore A.",
                 {"Silicone souple", "Dureté 20 Shore A."}},
        MemoCase{"WrappedWithBlank",
                 "Pour moules de grande taille.",
                 {"Pour moules de ", "grande taille."}},
        MemoCase{"WrappedWithoutBlank",
                 "Pour moulesde grande taille.",
                 {"Pour moules", "de grande taille."}},
        MemoCase{"AccentedCapitalDoesNotCount", "RésineÉlastomère.", {"Résine", "Élastomère."}},
        MemoCase{"EmptyLineAddsNothing", "AbcDef", {"Abc", "", "Def"}},
        MemoCase{"LastLineKeepsNoPoint", "Silicone souple", {"Silicone souple"}},
        MemoCase{"NoLine", "", {}},
        // Cases that catch faults of the capital test.
        MemoCase{"CapitalZ", "Un.Zinc", {"Un", "Zinc"}},
        MemoCase{"LowercaseAfterZ", "Un[x", {"Un", "[x"}},
        MemoCase{"AtSignBeforeA", "Un@x", {"Un", "@x"}},
        MemoCase{"EmptyLineBeforeCapital", "UnDeux", {"Un", "", "Deux"}},
        MemoCase{"LineWithPointBeforeCapital", "Un.Deux", {"Un.", "Deux"}},
        MemoCase{"EmptyFirstLine", "Un", {"", "Un"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SentenceText, BothWaysDropBlanksAfterPoints)
{
    // The blank after "souple." is already gone from these lines, so joining them cannot give the
    // first text back.
    const Lines lines = textToMemo("Silicone souple. Dureté 20 Shore A.");
    EXPECT_EQ(lines, (Lines{"Silicone souple.", "Dureté 20 Shore A."}));
    EXPECT_EQ(memoToText(lines), "Silicone souple.Dureté 20 Shore A.");
}

} // namespace
