/*
 * Checks what can be asked of a journal: pages, filters, totals, and the lists of materials and
 * operators. JournalQueriesTest remembers the ids in the order written, and the paging tests
 * compare them, reversed, with what the pages return. The filter tests fill a journal with the
 * same five entries for each case and compare the numbers let through with an expected set. Pages
 * are chained by a key: each one hands over the key of the next until it reports the end.
 */
#include "JournalFixtures.h"
#include "SqliteJournal.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QList<QUuid> idsOf(const QList<JournalRow> &rows)
{
    QList<QUuid> ids;
    for (const JournalRow &row : rows)
        ids.append(row.entry.id);
    return ids;
}

// Every page of `filter`, `limit` rows at a time.
QList<JournalRow> allPages(JournalStore &store, const JournalFilter &filter, int limit)
{
    QList<JournalRow> rows;
    // A default key stands for the start of the list, that is, the newest entry.
    JournalPageKey key;
    // The bound turns a paging fault, such as a key that never advances, into a failed test
    // instead of an endless loop.
    for (int guard = 0; guard < 10000; ++guard) {
        const JournalPage page = store.page(filter, key, limit);
        EXPECT_LE(page.rows.size(), limit);
        rows += page.rows;
        if (page.atEnd)
            return rows;
        key = page.next;
    }
    ADD_FAILURE() << "the pages never end";
    return rows;
}

// The folder comes first because the journal's initialiser takes its path from it.
class JournalQueriesTest : public ::testing::Test
{
protected:
    JournalFolder folder;
    SqliteJournal journal{folder.journal()};
    QList<QUuid> written; // in the order written

    // Append through this method in tests that compare with `written`; an entry given straight to
    // the journal would be missing from the expected order.
    JournalEntry add(JournalEntry e)
    {
        journal.append(e);
        written.append(e.id);
        return e;
    }
};

// Newest first, each entry once, across page ends of every size; an entry
// written between two pages does not shift the pages after it.
TEST_F(JournalQueriesTest, PagesAreNewestFirstWithoutGapOrRepeat)
{
    for (int n = 1; n <= 103; ++n)
        add(sampleEntry(n));
    QList<QUuid> newestFirst(written.rbegin(), written.rend());
    // The sizes cover single rows, a partial last page (103 is 14 pages of 7 and 5 more), a page
    // that holds exactly all the entries, and one larger than the journal.
    for (int limit : {1, 7, 50, 103, 500}) {
        EXPECT_EQ(idsOf(allPages(journal, {}, limit)), newestFirst) << "pages of " << limit;
    }

    const JournalPage first = journal.page({}, {}, 10);
    const JournalEntry late = add(sampleEntry(999));
    // The key was taken before the late entry was added. Skipping the ten newest rows by count
    // would now return the tenth entry a second time; the key has to go on from the eleventh.
    const JournalPage second = journal.page({}, first.next, 10);
    EXPECT_EQ(idsOf(second.rows), newestFirst.mid(10, 10));
    EXPECT_EQ(journal.page({}, {}, 1).rows.first().entry.id, late.id);
}

// The order is the order written, not the clock's: a clock set back does not
// move a workstation's newer entry below its older ones.
TEST_F(JournalQueriesTest, WrongClockDoesNotReorder)
{
    const JournalEntry before = add(sampleEntry(1));
    JournalEntry late = sampleEntry(2);
    // The newer entry now carries a date 400 days before the older one, so sorting by date would
    // put it last.
    late.recordedAt = before.recordedAt.addDays(-400);
    add(late);
    EXPECT_EQ(idsOf(journal.page({}, {}, 10).rows), (QList<QUuid>{late.id, before.id}));
}

struct FilterCase
{
    const char *name;
    JournalFilter filter;
    // An empty set is a valid expectation: it means that the filter lets nothing through.
    std::set<int> expected; // the entry numbers let through
};

class JournalFilterTest : public ::testing::TestWithParam<FilterCase>
{
protected:
    JournalFolder folder;
};

// Entry n of the table below, recorded at a chosen UTC time. The tests run in
// Europe/Paris, where 16 December begins at 15 December 23:00 UTC.
JournalEntry filterEntry(int n)
{
    struct Row
    {
        const char *material;
        const char *operatorName;
        const char *utc;
        const char *lotA;
        const char *mould;
        const char *note;
    };
    static const Row rows[] = {
        {"Résine PU", "Camille", "2026-12-15T22:59:59.999Z", "A-100", "M1", "trop épais"},
        {"Résine PU", "Dominique", "2026-12-15T23:00:00.000Z", "A-101", "M2", "bulles"},
        {"Silicone", "Camille", "2026-12-16T12:00:00.000Z", "S_1", "moule 50%", ""},
        {"Silicone", "Dominique", "2026-12-16T22:59:59.999Z", "S-2", "M1", "BULLES au fond"},
        {"Époxy", "Camille", "2026-12-16T23:00:00.000Z", "E-1", "M3", "note; avec \"guillemets\""},
    };
    // n starts at 1 and must stay within the table, from 1 to 5.
    const Row &r = rows[n - 1];
    JournalEntry e = sampleEntry(n, QString::fromUtf8(r.material));
    e.operatorName = QString::fromUtf8(r.operatorName);
    e.recordedAt = QDateTime::fromString(QString::fromLatin1(r.utc), Qt::ISODateWithMs);
    e.lotA = QString::fromUtf8(r.lotA);
    // Gives each entry a lot B of its own, so a search for "B-3" can match entry 3 only.
    e.lotB = QStringLiteral("B-%1").arg(n);
    e.mould = QString::fromUtf8(r.mould);
    e.note = QString::fromUtf8(r.note);
    return e;
}

JournalFilter withMaterial(const char *m)
{
    JournalFilter f;
    f.material = QString::fromUtf8(m);
    return f;
}
JournalFilter withOperator(const char *o)
{
    JournalFilter f;
    f.operatorName = QString::fromUtf8(o);
    return f;
}
// Both days are included and are days of the local calendar; an absent one leaves that side open.
JournalFilter withDays(std::optional<QDate> from, std::optional<QDate> to)
{
    JournalFilter f;
    f.from = from;
    f.to = to;
    return f;
}
// The cases below expect the text to be found anywhere inside either lot, the mould or the note.
JournalFilter withText(const char *t)
{
    JournalFilter f;
    f.text = QString::fromUtf8(t);
    return f;
}

TEST_P(JournalFilterTest, LetsThroughItsEntriesOnly)
{
    SqliteJournal journal(folder.journal());
    for (int n = 1; n <= 5; ++n)
        journal.append(filterEntry(n));
    std::set<int> found;
    for (const JournalRow &row : journal.page(GetParam().filter, {}, 100).rows)
        found.insert(int(row.entry.volumeMm3) - 6000);
    // The page, the count and the summary must agree on the same filter, so a change to how one of
    // them applies it has to reach the other two.
    EXPECT_EQ(found, GetParam().expected);
    EXPECT_EQ(journal.count(GetParam().filter), qint64(GetParam().expected.size()));
    EXPECT_EQ(journal.summary(GetParam().filter).count, qint64(GetParam().expected.size()));
}

const QDate Dec16(2026, 12, 16);

// At one hour ahead of UTC, entry 1 falls at 23:59:59.999 on the 15th and entry 2 at midnight on
// the 16th; entry 4 is the last millisecond of the 16th and entry 5 opens the 17th. That is why
// the 16th alone gives 2, 3 and 4. "S_" must find only lot "S_1": taken as a wildcard, the
// underscore would let "S-2" through as well.
INSTANTIATE_TEST_SUITE_P(
    Filters, JournalFilterTest,
    ::testing::Values(FilterCase{"None", {}, {1, 2, 3, 4, 5}},
                      FilterCase{"Material", withMaterial("Silicone"), {3, 4}},
                      FilterCase{"MaterialWithAccent", withMaterial("Époxy"), {5}},
                      FilterCase{"MaterialIsExact", withMaterial("Silicon"), {}},
                      FilterCase{"Operator", withOperator("Camille"), {1, 3, 5}},
                      FilterCase{"LocalDayBoundaries", withDays(Dec16, Dec16), {2, 3, 4}},
                      FilterCase{"FromOnly", withDays(Dec16, std::nullopt), {2, 3, 4, 5}},
                      FilterCase{"ToOnly", withDays(std::nullopt, Dec16.addDays(-1)), {1}},
                      FilterCase{"EmptyRange", withDays(Dec16, Dec16.addDays(-1)), {}},
                      FilterCase{"TextInLotA", withText("A-10"), {1, 2}},
                      FilterCase{"TextInLotB", withText("B-3"), {3}},
                      FilterCase{"TextInMould", withText("M1"), {1, 4}},
                      FilterCase{"TextInNoteIgnoringCase", withText("bulles"), {2, 4}},
                      FilterCase{"TextIgnoringAccentedCase", withText("ÉPAIS"), {1}},
                      FilterCase{"PercentIsNoWildcard", withText("50%"), {3}},
                      FilterCase{"UnderscoreIsNoWildcard", withText("S_"), {3}},
                      FilterCase{"QuotesAndSemicolon", withText("; avec \""), {5}},
                      FilterCase{"Combined",
                                 [] {
                                     // All the conditions must hold together: the day leaves 2, 3
                                     // and 4, and the operator then removes 3. The text has to
                                     // match "bulles" in entry 2 and "BULLES" in entry 4.
                                     JournalFilter f = withDays(Dec16, Dec16);
                                     f.operatorName = QStringLiteral("Dominique");
                                     f.text = QStringLiteral("bulles");
                                     return f;
                                 }(),
                                 {2, 4}}),
    [](const auto &info) { return std::string(info.param.name); });

// Filtered pages are newest first and whole too.
TEST_F(JournalQueriesTest, FilteredPagesAreWhole)
{
    QList<QUuid> silicone;
    for (int n = 1; n <= 60; ++n) {
        const JournalEntry e =
            add(sampleEntry(n, n % 3 == 0 ? QStringLiteral("Silicone") : QStringLiteral("PU")));
        // Prepending builds the expected list newest first. The 20 matches make three pages of 6
        // and a last one of 2, with entries of the other material lying between them.
        if (n % 3 == 0)
            silicone.prepend(e.id);
    }
    EXPECT_EQ(idsOf(allPages(journal, withMaterial("Silicone"), 6)), silicone);
}

// A correction is listed beside the entry it corrects, which is marked; only
// the correction counts in the totals, and an entry without real weights
// counts its planned grams.
TEST_F(JournalQueriesTest, CorrectionsAndTotals)
{
    JournalEntry first = sampleEntry(1, QStringLiteral("Résine PU"));
    first.realAGrams = 100;
    first.realBGrams = 50;
    add(first);
    JournalEntry planned = sampleEntry(2, QStringLiteral("Résine PU"));
    // With no real weights, the planned 30 and 20 grams set below are what the totals must use.
    planned.realAGrams.reset();
    planned.realBGrams.reset();
    planned.realASource = GramsSource::None;
    planned.realBSource = GramsSource::None;
    planned.targetAGrams = 30;
    planned.targetBGrams = 20;
    add(planned);
    JournalEntry other = sampleEntry(3, QStringLiteral("Silicone"));
    other.realAGrams = 10;
    other.realBGrams = 1;
    add(other);

    JournalEntry correction = first;
    // The copy still carries the first entry's id and time. Both are cleared before stampEntry so
    // that the correction gets its own.
    correction.id = QUuid();
    correction.recordedAt = QDateTime();
    correction = stampEntry(correction);
    correction.corrects = first.id;
    correction.realAGrams = 101;
    correction.realBGrams = 51;
    add(correction);

    const QList<JournalRow> rows = journal.page({}, {}, 10).rows;
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].entry.corrects, first.id);
    EXPECT_FALSE(rows[0].isCorrected());
    EXPECT_EQ(rows[3].entry.id, first.id);
    EXPECT_EQ(rows[3].correctedBy, correction.id);
    // Looking the entry up by id must show the same mark as the page does.
    EXPECT_EQ(journal.entry(first.id)->correctedBy, correction.id);

    // For the resin, 101 + 30 makes 131 and 51 + 20 makes 71, from two entries: the correction and
    // the planned one. The corrected 100 and 50 are left out.
    const QList<MaterialTotal> expected = {{QStringLiteral("Résine PU"), 131, 71, 2},
                                           {QStringLiteral("Silicone"), 10, 1, 1}};
    EXPECT_EQ(journal.summary({}).totals, expected);
    // The count covers every entry listed, the corrected one included, so it is 4 while the totals
    // add up 3.
    EXPECT_EQ(journal.summary({}).count, 4);
    EXPECT_EQ(journal.summary(withMaterial("Silicone")).totals, expected.mid(1));
    EXPECT_EQ(journal.summary(withMaterial("Silicone")).count, 1);
    EXPECT_EQ(journal.materials(), (QStringList{"Résine PU", "Silicone"}));
}

TEST_F(JournalQueriesTest, ChoicesAreSortedForPeople)
{
    // Silicone appears twice and must be offered once. Plain character order would put "Époxy"
    // after "Silicone" and "10" before "9"; the expected list sorts É with E and compares the
    // numbers by value.
    for (const char *m : {"Silicone", "Époxy 10", "Époxy 9", "Résine", "Silicone"}) {
        JournalEntry e = sampleEntry(1, QString::fromUtf8(m));
        // Both Époxy materials shorten to "Épo", so the operators are also checked for repeats.
        e.operatorName = QString::fromUtf8(m).left(3);
        add(e);
    }
    EXPECT_EQ(journal.materials(), (QStringList{"Époxy 9", "Époxy 10", "Résine", "Silicone"}));
    EXPECT_EQ(journal.operators(), (QStringList{"Épo", "Rés", "Sil"}));
}

} // namespace
