/*
 * Checks the journal's CSV export from stored entries to the finished bytes. Most tests append
 * entries built by sampleEntry to a SqliteJournal, run writeJournalCsv into a memory buffer
 * through exportOf, parse the text back with readCsv and look fields up by column title. The
 * number tests skip the journal and call the formatting functions directly. Parsed row 0 is the
 * header and row 1 the newest entry, so row indexes run against the order of the appends. The
 * French form starts with a three-byte mark that has to be cut off before parsing.
 */
#include "CsvFields.h"
#include "JournalCsv.h"
#include "JournalError.h"
#include "JournalFixtures.h"
#include "SqliteJournal.h"

#include <QBuffer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct Export
{
    // Kept as raw UTF-8 bytes, so that tests can look for the byte-order mark and carriage returns
    // before any parsing.
    std::string text;
    qint64 entries = 0;
};

// Runs one export into memory. The byte array is declared before the buffer that writes into it
// and so outlives it. A small pageSize makes the export fetch the entries in several pages, which
// the default would hide for short journals.
Export exportOf(JournalStore &store, const JournalFilter &filter, CsvForm form, int pageSize = 2000)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Export e;
    e.entries = writeJournalCsv(store, filter, form, buffer, nullptr, pageSize);
    e.text = bytes.toStdString();
    return e;
}

std::vector<std::string> header()
{
    std::vector<std::string> names;
    for (const QString &name : journalCsvColumns())
        names.push_back(name.toStdString());
    return names;
}

// Turns a column title into its index in a parsed row, so the tests don't depend on column
// positions. The title is compared as whole UTF-8 bytes, accents included: "UUID" gives 0 and
// "Date UTC" gives 1.
std::size_t column(const char *name)
{
    const std::vector<std::string> names = header();
    const auto at = std::find(names.begin(), names.end(), std::string(name));
    EXPECT_NE(at, names.end()) << name;
    return std::size_t(at - names.begin());
}

// The folder has to be declared before the journal: the journal's initialiser asks it for the
// path, and destruction in reverse order closes the journal before the folder goes.
class JournalCsvTest : public ::testing::Test
{
protected:
    JournalFolder folder;
    SqliteJournal journal{folder.journal()};
};

TEST_F(JournalCsvTest, PlainFormHasOneRowPerEntryNewestFirst)
{
    const JournalEntry first = sampleEntry(1);
    JournalEntry second = sampleEntry(2);
    // As a double this sum is 0.30000000000000004, so the "0.30" expected below shows that the
    // export rounds instead of printing the shortest exact form.
    second.density = 0.1 + 0.2;
    second.realAGrams = 1234.5;
    journal.append(first);
    journal.append(second);

    const Export out = exportOf(journal, {}, CsvForm::Plain);
    EXPECT_EQ(out.entries, 2);
    EXPECT_EQ(out.text.find('\r'), std::string::npos);
    EXPECT_FALSE(out.text.starts_with("\xEF\xBB\xBF"));
    const auto rows = readCsv(out.text, ',');
    // Two entries and the header. This is an ASSERT because the lines below index rows 1 and 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], header());
    for (const auto &row : rows)
        EXPECT_EQ(row.size(), header().size());
    // The entry appended last comes first: row 1 is the second entry and row 2 the first.
    EXPECT_EQ(rows[1][column("UUID")], second.id.toString(QUuid::WithoutBraces).toStdString());
    EXPECT_EQ(rows[1][column("N° de séquence")], "2");
    EXPECT_EQ(rows[1][column("Densité")], "0.30");
    EXPECT_EQ(rows[1][column("Réel A g")], "1234.50");
    // The values from here to the lot's opening date are not set in this test; they come from
    // sampleEntry, so a change to that fixture changes what is expected here.
    EXPECT_EQ(rows[1][column("Réel A par")], "balance");
    EXPECT_EQ(rows[1][column("Réel B par")], "saisie");
    EXPECT_EQ(rows[1][column("Source du volume")], "modele");
    EXPECT_EQ(rows[1][column("Écart de rapport %")], "-0.350");
    EXPECT_EQ(rows[1][column("Dans la tolérance")], "1");
    EXPECT_EQ(rows[1][column("Ouverture lot A")], "2026-11-02");
    EXPECT_EQ(rows[2][column("UUID")], first.id.toString(QUuid::WithoutBraces).toStdString());
    EXPECT_EQ(rows[1][column("Date UTC")],
              second.recordedAt.toString(Qt::ISODateWithMs).toStdString());
}

// ";" between fields, decimal commas, a byte-order mark, CRLF line ends.
TEST_F(JournalCsvTest, FrenchForm)
{
    JournalEntry e = sampleEntry(1);
    e.lossesPercent = 12.5;
    // A missing weight together with the source None must give two empty fields, not "0,00", so
    // that a reader can tell "not weighed" from a weight of zero.
    e.realBGrams.reset();
    e.realBSource = GramsSource::None;
    e.inTolerance = false;
    journal.append(e);
    const Export out = exportOf(journal, {}, CsvForm::French);
    // Stops the test if the mark is missing, because the next line cuts off three bytes without
    // looking at them and would otherwise eat the start of the header.
    ASSERT_TRUE(out.text.starts_with("\xEF\xBB\xBF"));
    const std::string body = out.text.substr(3);
    EXPECT_EQ(body.find("UUID;Date UTC;"), 0u);
    // Every line ends with CRLF.
    for (std::size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 1))
        EXPECT_EQ(body[at - 1], '\r');
    const auto rows = readCsv(body, ';');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][column("Pertes %")], "12,50");
    EXPECT_EQ(rows[1][column("Densité")], "1,10");
    EXPECT_EQ(rows[1][column("Écart de rapport %")], "-0,350");
    EXPECT_EQ(rows[1][column("Réel B g")], "");
    EXPECT_EQ(rows[1][column("Réel B par")], "");
    EXPECT_EQ(rows[1][column("Dans la tolérance")], "0");
}

// The numbers as a spreadsheet reads them: fixed decimals, never an
// exponent, rounded once by the program's rule (a tie goes away from zero
// once the double is rounded at its 17th decimal, so 0.015 is a tie and 1.005,
// whose double lies further below it, is not), no "-" before a zero.
struct NumberCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *name;
    double value;
    int decimals; // -1: a weight
    // Only the plain form is written out; the test derives the French one from it.
    const char *plain;
};

// GoogleTest finds this function by argument lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const NumberCase &c, std::ostream *out)
{
    *out << c.name;
}

class CsvNumberTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(CsvNumberTest, FixedDecimalsInBothForms)
{
    const NumberCase &c = GetParam();
    // A negative number of decimals selects csvGrams, which chooses between two and three decimals
    // by itself; otherwise csvNumber gets the fixed count.
    const auto written = [&c](CsvForm form) {
        return c.decimals < 0 ? csvGrams(c.value, form) : csvNumber(c.value, c.decimals, form);
    };
    EXPECT_EQ(written(CsvForm::Plain), c.plain);
    // The decimal mark is the sole difference allowed between the forms: "1234567.891" must become
    // "1234567,891", with no grouping of thousands in either.
    std::string french = c.plain;
    std::replace(french.begin(), french.end(), '.', ',');
    EXPECT_EQ(written(CsvForm::French), french);
}

// Weights show two decimals, and a third only when the milligram digit is not zero: 12.3456 rounds
// to 12.346 and keeps it, 9.600000000000001 rounds to 9.600 and is written "9.60". Very large
// values keep 18 significant digits followed by zeros: the double nearest 1e30 is
// 1000000000000000019884624838656 and is written as 1000000000000000020000000000000.00. 2.675 is
// in the list twice: with two decimals it falls to 2.67, as a weight it needs no rounding.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CsvNumberTest,
    ::testing::Values(
        NumberCase{"VolumeNoExponent", 5e5, 2, "500000.00"},
        NumberCase{"VolumeAboveAMillion", 1e7, 2, "10000000.00"},
        NumberCase{"VolumeExactTieAboveAMillion", 123456789.125, 2, "123456789.13"},
        NumberCase{"VolumeHuge", 1e30, 2, "1000000000000000020000000000000.00"},
        NumberCase{"VolumeBeyond2Pow120", 1e40, 2,
                   "10000000000000000300000000000000000000000.00"},
        NumberCase{"TieMadeByTheFirstRounding", 0.015, 2, "0.02"},
        NumberCase{"BelowTheTieStaysBelow", 1.005, 2, "1.00"},
        NumberCase{"BelowTheTieStaysBelowToo", 2.675, 2, "2.67"},
        NumberCase{"ExactTieAwayFromZero", 0.125, 2, "0.13"},
        NumberCase{"NegativeExactTieAwayFromZero", -0.125, 2, "-0.13"},
        NumberCase{"ToleranceTie", 1.125, 2, "1.13"},
        NumberCase{"DensityAsTheCatalogueShowsIt", 1.1, 2, "1.10"},
        NumberCase{"DensityOfASum", 0.1 + 0.2, 2, "0.30"},
        NumberCase{"LossesWhole", 12.5, 2, "12.50"},
        NumberCase{"RatioErrorLong", 0.018279307823543256, 3, "0.018"},
        NumberCase{"RatioErrorNegative", -0.35, 3, "-0.350"},
        NumberCase{"RatioErrorRoundsToZero", -0.0004, 3, "0.000"},
        NumberCase{"NegativeZero", -0.0, 2, "0.00"},
        NumberCase{"NegativeRoundsToZero", -0.001, 2, "0.00"},
        NumberCase{"GramsOfASum", 9.600000000000001, -1, "9.60"},
        NumberCase{"GramsTwoDecimals", 100.5, -1, "100.50"},
        NumberCase{"GramsToTheMilligram", 12.345, -1, "12.345"},
        NumberCase{"GramsOneMilligram", 0.001, -1, "0.001"},
        NumberCase{"GramsBelowAMilligram", 12.3456, -1, "12.346"},
        NumberCase{"GramsHalfAMilligram", 0.0005, -1, "0.001"},
        NumberCase{"GramsTieAtTheThird", 2.675, -1, "2.675"},
        NumberCase{"GramsAboveAMillion", 1234567.891, -1, "1234567.891"},
        NumberCase{"GramsExactTieAboveAMillion", 10000000.0625, -1, "10000000.063"},
        NumberCase{"GramsNegativeZero", -0.0, -1, "0.00"},
        NumberCase{"GramsNegativeRoundsToZero", -0.0001, -1, "0.00"}),
    [](const auto &info) { return std::string(info.param.name); });

// The catalogue's CSV keeps its own shortest exact form, so that its round
// trip rewrites the same bytes.
TEST(CsvNumbers, CatalogueDensityKeepsItsExactForm)
{
    // The same sum is "0.30" in the journal's export. Sharing one formatter between the two would
    // break either this test or the DensityOfASum case.
    EXPECT_EQ(densityText(0.1 + 0.2, CsvForm::Plain), "0.30000000000000004");
    EXPECT_EQ(densityText(1.1, CsvForm::French), "1,1");
}

// The issue's own entry, exported: no exponent, no long tail.
TEST_F(JournalCsvTest, ExportedNumbersAreFixed)
{
    JournalEntry e = sampleEntry(1);
    e.volumeMm3 = 5e5;
    e.targetAGrams = 9.600000000000001;
    e.realAGrams = 12.345;
    e.ratioErrorPercent = 0.018279307823543256;
    // A negative zero compares equal to zero but carries a sign bit, which must not reach the file
    // as "-0,00".
    e.upperResidueGrams = -0.0;
    journal.append(e);
    const auto rows = readCsv(exportOf(journal, {}, CsvForm::French).text.substr(3), ';');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][column("Volume mm³")], "500000,00");
    EXPECT_EQ(rows[1][column("Prévu A g")], "9,60");
    EXPECT_EQ(rows[1][column("Réel A g")], "12,345");
    EXPECT_EQ(rows[1][column("Écart de rapport %")], "0,018");
    EXPECT_EQ(rows[1][column("Résidu bol supérieur g")], "0,00");
    // The share of A is written without decimals, unlike the tolerance beside it, which always
    // gets two.
    EXPECT_EQ(rows[1][column("Part A %")], "60");
    EXPECT_EQ(rows[1][column("Tolérance %")], "1,00");
}

struct TimeCase
{
    const char *name;
    // Serves as input and as expected output: it is parsed into the entry's time, and the export
    // must give back the same text, milliseconds and "Z" included.
    const char *utc;
    // Added to the UTC time to get the local one: 3600 turns 09:30 into 10:30 and is written
    // "+01:00".
    int offsetSeconds;
    const char *local;
};

class CsvTimeTest : public ::testing::TestWithParam<TimeCase>
{
protected:
    JournalFolder folder;
};

// The instant in UTC, and on the workstation's clock with its offset.
TEST_P(CsvTimeTest, BothClocks)
{
    JournalEntry e = sampleEntry(1);
    e.recordedAt = QDateTime::fromString(QString::fromLatin1(GetParam().utc), Qt::ISODateWithMs);
    // The offset is stored with the entry, so the local time in the export follows the entry and
    // not the time zone of the machine running the test.
    e.utcOffsetSeconds = GetParam().offsetSeconds;
    SqliteJournal journal(folder.journal());
    journal.append(e);
    const auto rows = readCsv(exportOf(journal, {}, CsvForm::Plain).text, ',');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][column("Date UTC")], GetParam().utc);
    EXPECT_EQ(rows[1][column("Date locale")], GetParam().local);
}

// The offset -(3 * 3600 + 1800) is -12600 seconds: 02:00 on 1 March less 3 h 30 is 22:30 on 28
// February, as 2026 has no leap day. A zero offset is still written "+00:00" in the local column,
// not "Z". The last case lies one millisecond before the epoch, where the count of milliseconds is
// negative.
INSTANTIATE_TEST_SUITE_P(
    Clocks, CsvTimeTest,
    ::testing::Values(
        TimeCase{"Paris", "2026-12-16T09:30:00.000Z", 3600, "2026-12-16T10:30:00.000+01:00"},
        TimeCase{"NextDayAndYear", "2026-12-31T23:30:05.123Z", 7200,
                 "2027-01-01T01:30:05.123+02:00"},
        TimeCase{"HalfHourWest", "2026-03-01T02:00:00.007Z", -(3 * 3600 + 1800),
                 "2026-02-28T22:30:00.007-03:30"},
        TimeCase{"LeapDay", "2028-02-29T12:00:00.000Z", 0, "2028-02-29T12:00:00.000+00:00"},
        TimeCase{"Before1970", "1969-12-31T23:59:59.999Z", 0, "1969-12-31T23:59:59.999+00:00"}),
    [](const auto &info) { return std::string(info.param.name); });

struct CsvFreeField
{
    const char *name;
    // A pointer to member, which lets one test body fill a different text field of the entry for
    // each parameter.
    QString JournalEntry::*field;
    const char *column;
};

class CsvFreeTextTest : public ::testing::TestWithParam<CsvFreeField>
{
protected:
    JournalFolder folder;
};

// Quotes, separators and line breaks (the note's) survive the export in both
// forms, and a text a spreadsheet would run as a formula gets one apostrophe
// before it.
TEST_P(CsvFreeTextTest, SurvivesAndIsDefused)
{
    // Only the note is given line breaks; the other fields get a one-line text with both
    // separators in it.
    const bool lines = GetParam().field == &JournalEntry::note;
    const struct
    {
        QString text;
        std::string exported;
    } cases[] = {
        {QStringLiteral("dit \"bonjour\"; puis, rien"), "dit \"bonjour\"; puis, rien"},
        {lines ? QStringLiteral("ligne 1\nligne 2\n\nfin") : QStringLiteral("ligne 1; 2, fin"),
         lines ? "ligne 1\nligne 2\n\nfin" : "ligne 1; 2, fin"},
        {QStringLiteral("=CMD|'/C calc'!A0"), "'=CMD|'/C calc'!A0"},
        {QStringLiteral("+33 6"), "'+33 6"},
        {QStringLiteral("-1+1"), "'-1+1"},
        {QStringLiteral("@SUM(A1)"), "'@SUM(A1)"},
        {QStringLiteral("\t=1"), "'\t=1"},
        {QStringLiteral(" bords "), " bords "},
    };
    SqliteJournal journal(folder.journal());
    QList<QUuid> ids;
    int n = 0;
    for (const auto &c : cases) {
        JournalEntry e = sampleEntry(++n);
        // The member access binds tighter than ".*", so this assigns to the field named by the
        // parameter. The other fields keep their sampleEntry values.
        e.*GetParam().field = c.text;
        journal.append(e);
        ids.prepend(e.id);
    }
    for (CsvForm form : {CsvForm::Plain, CsvForm::French}) {
        const char separator = form == CsvForm::French ? ';' : ',';
        std::string text = exportOf(journal, {}, form).text;
        if (form == CsvForm::French)
            text = text.substr(3);
        const auto rows = readCsv(text, separator);
        // A line break inside a quoted note must not start a new row, so the count stays at one
        // row per case plus the header.
        ASSERT_EQ(rows.size(), std::size(cases) + 1);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // Undoes the newest-first order: with 8 cases, case 0 was appended first and sits in
            // row 8, case 7 in row 1. The header keeps row 0.
            const auto &row = rows[std::size(cases) - i];
            ASSERT_EQ(row.size(), header().size()) << i;
            EXPECT_EQ(row[column(GetParam().column)], cases[i].exported) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFreeText, CsvFreeTextTest,
    ::testing::Values(CsvFreeField{"operator", &JournalEntry::operatorName, "Opérateur"},
                      CsvFreeField{"material", &JournalEntry::material, "Matière"},
                      CsvFreeField{"host", &JournalEntry::hostName, "Poste"},
                      CsvFreeField{"model_file", &JournalEntry::modelFileName, "Fichier du modèle"},
                      CsvFreeField{"lot_a", &JournalEntry::lotA, "Lot A"},
                      CsvFreeField{"lot_b", &JournalEntry::lotB, "Lot B"},
                      CsvFreeField{"mould", &JournalEntry::mould, "Moule"},
                      CsvFreeField{"note", &JournalEntry::note, "Note"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JournalCsvTest, ExportFollowsTheFilterAcrossPages)
{
    // Even numbers are Silicone, which makes 225 matches, more than two pages of 100 can hold.
    // Sequence numbers count the other entries too, hence 450 on the first row and 2 on the last.
    for (int n = 1; n <= 450; ++n)
        journal.append(sampleEntry(n, n % 2 ? QStringLiteral("PU") : QStringLiteral("Silicone")));
    JournalFilter filter;
    filter.material = QStringLiteral("Silicone");
    const Export out = exportOf(journal, filter, CsvForm::Plain, 100);
    EXPECT_EQ(out.entries, 225);
    const auto rows = readCsv(out.text, ',');
    ASSERT_EQ(rows.size(), 226u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i][column("Matière")], "Silicone");
    EXPECT_EQ(rows[1][column("N° de séquence")], "450");
    EXPECT_EQ(rows.back()[column("N° de séquence")], "2");
}

// A device that refuses the bytes is said, never taken for a whole export.
TEST_F(JournalCsvTest, FailedWriteIsAnError)
{
    journal.append(sampleEntry(1));
    // Never opened, so QBuffer refuses every write.
    QBuffer closed;
    try {
        writeJournalCsv(journal, {}, CsvForm::Plain, closed);
        // Reached only if the export returned normally, which would mean that the refused bytes
        // went unnoticed.
        ADD_FAILURE() << "written to a closed device";
    } catch (const JournalError &e) {
        EXPECT_EQ(e.kind(), JournalError::Kind::WriteFailed);
    }
}

TEST_F(JournalCsvTest, CorrectionsNameEachOther)
{
    const JournalEntry first = sampleEntry(1);
    journal.append(first);
    JournalEntry correction = first;
    // The copy needs an id of its own, or it would be the same entry as the one it corrects.
    correction.id = QUuid::createUuid();
    correction.corrects = first.id;
    journal.append(correction);
    const auto rows = readCsv(exportOf(journal, {}, CsvForm::Plain).text, ',');
    ASSERT_EQ(rows.size(), 3u);
    const std::string firstId = first.id.toString(QUuid::WithoutBraces).toStdString();
    const std::string correctionId = correction.id.toString(QUuid::WithoutBraces).toStdString();
    EXPECT_EQ(rows[1][column("Corrige")], firstId);
    // Only the correction stores a link. The "Corrigée par" of the older row has to be worked out
    // from it at export time, since that entry was written before the correction existed.
    EXPECT_EQ(rows[1][column("Corrigée par")], "");
    EXPECT_EQ(rows[2][column("Corrige")], "");
    EXPECT_EQ(rows[2][column("Corrigée par")], correctionId);
}

} // namespace
