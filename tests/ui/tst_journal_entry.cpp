// The journal's entry made from a casting plan and from a guided weighing's
// record: every field from the plan's numbers, the weighing's real grams with
// how each was taken, the ratio error and the tolerance.

#include "CastingPlan.h"
#include "GuidedWeighing.h"
#include "JournalEntryFromPlan.h"
#include "JournalError.h"

#include <QtTest>

#include <cmath>

namespace {

// Checks that a journal entry made from a complete casting plan, or from a finished guided
// weighing, carries the numbers computed before it. jobOf builds the input, makeCastingPlan turns
// it into a plan and plannedEntry makes the entry; the weighing rows go on through GuidedWeighing,
// enterWeights and finish() to weighingEntry. Both table-driven successes end by stamping the
// entry and passing it to checkEntry. The two refusal tests expect a JournalError instead. Each
// test builds its own plan, so their order does not matter.
constexpr double None = -1; // no real grams, no ratio error

// 64 hex digits, the length of a SHA-256 digest. No file is hashed here: the tests only check that
// the text arrives unchanged.
const QString Sha =
    QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// The density is fixed at 1.10, so the grams expected in the tables follow from a row's own
// columns: mm³ / 1000 x 1.10, then the margins, then the parts. The volume stays text so that a
// row can also give an empty one.
CastingJob jobOf(const QString &volume, int a, int b, bool aOnTop, const CastingMargins &margins,
                 VolumeOrigin origin)
{
    CastingJob job;
    job.volumeRetenu = volume.toStdString();
    // An accent, a semicolon and quotes: the entry must hold them as they are, with no escaping.
    job.materialName = "Résine PU ; \"coulée\"";
    job.densityText = "1.10";
    job.percentA = a;
    job.percentB = b;
    job.aOnTop = aOnTop;
    job.margins = margins;
    job.volumeSource.origin = origin;
    // The model's name and digest are set for this origin only, which is why planned() expects
    // both to be empty for the others.
    if (origin == VolumeOrigin::Model) {
        job.volumeSource.modelFile = "boîtier v2.stl";
        job.volumeSource.modelSha256 = Sha.toStdString();
        job.volumeSource.triangles = 1204;
    }
    return job;
}

// The opening date of lot B is left unset, so compareFacts also covers a null date beside a valid
// one.
CastingFacts someFacts()
{
    CastingFacts f;
    f.operatorName = QStringLiteral("Camille");
    f.lotA = QStringLiteral("LA-7");
    f.lotAOpened = QDate(2026, 11, 2);
    f.lotB = QStringLiteral("LB-9");
    f.mould = QStringLiteral("M-12");
    // Begins like a spreadsheet formula and spans two lines; the entry keeps the raw text.
    f.note = QStringLiteral("=1+1\nsecond line");
    return f;
}

// A failing QCOMPARE returns from this helper only: the test is marked as failed, but its caller
// goes on.
void compareFacts(const JournalEntry &e, const CastingFacts &f)
{
    QCOMPARE(e.operatorName, f.operatorName);
    QCOMPARE(e.lotA, f.lotA);
    QCOMPARE(e.lotAOpened, f.lotAOpened);
    QCOMPARE(e.lotB, f.lotB);
    QCOMPARE(e.lotBOpened, f.lotBOpened);
    QCOMPARE(e.mould, f.mould);
    QCOMPARE(e.note, f.note);
}

// "0:335" typed, "1:226:balance" from a scale.
void enterWeights(GuidedWeighing &weighing, const QStringList &weights)
{
    for (const QString &w : weights) {
        // Step, grams and an optional third part. Only the presence of the third part counts, its
        // text is not read.
        const QStringList parts = w.split(u':');
        // toUInt gives 0 for text it cannot read, so a mistyped step in a row would be entered as
        // step 0.
        const auto step = std::size_t(parts[0].toUInt());
        if (parts.size() > 2)
            weighing.enterWeight(step, parts[1].toDouble(), WeightSource::Scale);
        else
            weighing.enterTypedWeight(step, parts[1].toStdString());
    }
}

} // namespace

// Qt Test runs a slot ending in _data first, then the slot it is named after once for each row.
class TestJournalEntry : public QObject
{
    Q_OBJECT

private slots:
    // The inputs come first, then what the entry must hold. Values in a row must follow the
    // columns in order and type.
    void planned_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("aOnTop");
        // A VolumeOrigin stored as int and cast back by planned(). The "source" column holds a
        // JournalVolumeSource, another enum, so the two numbers are not to be compared.
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("losses");
        QTest::addColumn<double>("residue");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("countedPieces");
        QTest::addColumn<double>("countedLosses");
        QTest::addColumn<double>("countedResidue");
        QTest::addColumn<double>("targetA");
        QTest::addColumn<double>("targetB");

        // 500 000 mm³ at 1.10: 550 g, 330 g of A and 220 g of B at 60/40.
        QTest::newRow("A on top, prism, no margins")
            << "500000" << 60 << 40 << true << int(VolumeOrigin::Prisme) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Prism) << 1 << 0.0 << 0.0 << 330.0 << 220.0;
        // Same grams as with A on top: without a residue the order of the parts changes only
        // topPart.
        QTest::newRow("B on top, cylinder")
            << "500000" << 60 << 40 << false << int(VolumeOrigin::Cylindre) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Cylinder) << 1 << 0.0 << 0.0 << 330.0 << 220.0;
        // 1000 mm³ is 1 cm³, so 1.10 g, shared 50/50 into 0.55 g each.
        QTest::newRow("typed volume")
            << "1000" << 50 << 50 << true << int(VolumeOrigin::Typed) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Typed) << 1 << 0.0 << 0.0 << 0.55 << 0.55;
        QTest::newRow("model volume")
            << "500000" << 60 << 40 << true << int(VolumeOrigin::Model) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Model) << 1 << 0.0 << 0.0 << 330.0 << 220.0;
        // 550 g x 2 x 1.10 = 1210 g: 726 g of A, 484 g of B, the residue on top.
        QTest::newRow("margins, A on top")
            << "500000" << 60 << 40 << true << int(VolumeOrigin::Prisme) << 2 << 10.0 << 5.0
            << int(JournalVolumeSource::Prism) << 2 << 10.0 << 5.0 << 731.0 << 484.0;
        // The same 1210 g, but the 5 g of residue now go to B: 484 + 5 = 489 g, and A stays at 726
        // g.
        QTest::newRow("margins, B on top")
            << "500000" << 60 << 40 << false << int(VolumeOrigin::Prisme) << 2 << 10.0 << 5.0
            << int(JournalVolumeSource::Prism) << 2 << 10.0 << 5.0 << 726.0 << 489.0;
        QTest::newRow("margins at their defaults")
            << "500000" << 60 << 40 << true << int(VolumeOrigin::Prisme) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Prism) << 1 << 0.0 << 0.0 << 330.0 << 220.0;
        // At 100/0 the whole 550 g are A, and the target of B is 0, not absent.
        QTest::newRow("one part only")
            << "500000" << 100 << 0 << true << int(VolumeOrigin::Typed) << 1 << 0.0 << 0.0
            << int(JournalVolumeSource::Typed) << 1 << 0.0 << 0.0 << 550.0 << 0.0;
    }

    // « Consigner »: the plan's numbers, planned grams only.
    void planned()
    {
        QFETCH(QString, volume);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, aOnTop);
        QFETCH(int, origin);
        QFETCH(int, pieces);
        QFETCH(double, losses);
        QFETCH(double, residue);
        const CastingPlan plan = makeCastingPlan(
            jobOf(volume, a, b, aOnTop, {pieces, losses, residue}, VolumeOrigin(origin)));
        // plannedEntry throws on an incomplete plan; checking first makes a wrong row fail here
        // with a plain message.
        QVERIFY(plan.complete());
        const CastingFacts facts = someFacts();
        const JournalEntry e = plannedEntry(plan, facts);

        QCOMPARE(e.material, QStringLiteral("Résine PU ; \"coulée\""));
        QCOMPARE(e.density, 1.10);
        QCOMPARE(e.partA, a);
        QCOMPARE(e.partB, b);
        QCOMPARE(e.topPart, aOnTop ? TopPart::A : TopPart::B);
        QCOMPARE(e.volumeMm3, volume.toDouble());
        QTEST(int(e.volumeSource), "source");
        const bool model = VolumeOrigin(origin) == VolumeOrigin::Model;
        QCOMPARE(e.modelFileName, model ? QStringLiteral("boîtier v2.stl") : QString());
        QCOMPARE(e.modelSha256, model ? Sha : QString());
        QTEST(e.pieces, "countedPieces");
        QTEST(e.lossesPercent, "countedLosses");
        QTEST(e.upperResidueGrams, "countedResidue");
        QFETCH(double, targetA);
        QFETCH(double, targetB);
        // An absolute margin, because the products may be off in their last bits and a target can
        // be 0, where QCOMPARE's relative comparison of doubles would accept nothing but an exact
        // 0.
        QVERIFY2(std::abs(e.targetAGrams - targetA) < 1e-9,
                 qPrintable(QString::number(e.targetAGrams)));
        QVERIFY2(std::abs(e.targetBGrams - targetB) < 1e-9,
                 qPrintable(QString::number(e.targetBGrams)));
        // Nothing weighed.
        QVERIFY(!e.realAGrams && !e.realBGrams);
        QCOMPARE(e.realASource, GramsSource::None);
        QCOMPARE(e.realBSource, GramsSource::None);
        QVERIFY(!e.ratioErrorPercent && !e.tolerancePercent && !e.inTolerance);
        compareFacts(e, facts);
        // The version is already there before stamping, unlike the id, the time and the sequence.
        QCOMPARE(e.programVersion, journalProgramVersion());
        // Left for the journal to stamp.
        QVERIFY(e.id.isNull() && !e.recordedAt.isValid() && e.sequence == 0);
        QVERIFY(e.corrects.isNull());
        // Run on the stamped entry, since e still has the null id and the invalid time checked
        // above.
        checkEntry(stampEntry(e));
    }

    // Each row breaks one thing only: the first two keep valid parts, the last keeps a valid
    // volume.
    void plannedRefused_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("no volume") << "" << 60 << 40;
        QTest::newRow("volume of 0") << "0" << 60 << 40;
        QTest::newRow("parts adding up to 0") << "1000" << 0 << 0;
    }

    // A result that is not complete is never recorded.
    void plannedRefused()
    {
        QFETCH(QString, volume);
        QFETCH(int, a);
        QFETCH(int, b);
        const CastingPlan plan =
            makeCastingPlan(jobOf(volume, a, b, true, {}, VolumeOrigin::Typed));
        QVERIFY(!plan.complete());
        try {
            plannedEntry(plan, {});
            // Reached only if plannedEntry returns normally. The handler below takes JournalError
            // alone, so another exception also fails the test.
            QFAIL("no JournalError");
        } catch (const JournalError &error) {
            QCOMPARE(error.kind(), JournalError::Kind::InvalidEntry);
            QCOMPARE(error.message(),
                     QStringLiteral("Le résultat n'est pas complet : rien à consigner."));
        }
    }

    void weighing_data()
    {
        QTest::addColumn<QString>("volume");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        // Also decides what step 0 is: the part on top. With B on top, "0:14.07" is a weight of B
        // and ends up in realB.
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<int>("pieces");
        QTest::addColumn<double>("losses");
        QTest::addColumn<double>("residue");
        QTest::addColumn<double>("tolerance");
        // In the order they are entered. A step may come back, as a correction or to replace a
        // weight.
        QTest::addColumn<QStringList>("weights");
        QTest::addColumn<double>("realA");
        QTest::addColumn<int>("sourceA");
        QTest::addColumn<double>("realB");
        QTest::addColumn<int>("sourceB");
        // The error of A against what the weighed B asks for, the residue taken off. With 226 g of
        // B, 60/40 asks 339 g of A: 330 / 339 - 1 is -2.65 %, while 344 g less 5 g of residue
        // gives 0. A row cannot expect exactly -1, which is read as None.
        QTest::addColumn<double>("ratio");    // rounded to two decimals
        QTest::addColumn<int>("inTolerance"); // -1: none
        // Counts corrections offered, made or not: "out of tolerance" has one although no third
        // weight follows.
        QTest::addColumn<int>("corrections");

        const int typed = int(GramsSource::Typed);
        const int scale = int(GramsSource::Scale);
        // The source that goes with absent grams; the capitalised None is the -1 standing for the
        // grams or the ratio.
        const int none = int(GramsSource::None);
        QTest::newRow("on target, from the scale")
            << "500000" << 60 << 40 << true << 1 << 0.0 << 0.0 << 1.0
            << QStringList{"0:330:balance", "1:220:balance"} << 330.0 << scale << 220.0 << scale
            << 0.0 << 1 << 0;
        // 226 g of B to 330 g of A: -2.65 %, the correction offered not made.
        QTest::newRow("out of tolerance")
            << "500000" << 60 << 40 << true << 1 << 0.0 << 0.0 << 1.0
            << QStringList{"0:330", "1:226"} << 330.0 << typed << 226.0 << typed << -2.65 << 0 << 1;
        // The same pour as the row before: 2.65 is under 3, so it passes and no correction is
        // offered.
        QTest::newRow("within a wider tolerance")
            << "500000" << 60 << 40 << true << 1 << 0.0 << 0.0 << 3.0
            << QStringList{"0:330", "1:226"} << 330.0 << typed << 226.0 << typed << -2.65 << 1 << 0;
        // The residue counted: 335 g of A planned; 9 g of A added after 226 g of B.
        QTest::newRow("A on top, corrected, with residue")
            << "500000" << 60 << 40 << true << 1 << 0.0 << 5.0 << 1.0
            << QStringList{"0:335", "1:226", "0:344"} << 344.0 << typed << 226.0 << typed << 0.0
            << 1 << 1;
        // 21.78 g prepared: 13.71 g of B on top (5 g of residue), 13.07 g of A.
        QTest::newRow("B on top, corrected, with margins")
            << "6000.00" << 60 << 40 << false << 3 << 10.0 << 5.0 << 1.0
            << QStringList{"0:13,90", "1:13.60", "0:14.07"} << 13.60 << typed << 14.07 << typed
            << -0.04 << 1 << 1;
        // The scale's weight typed over: the last one taken counts, with its source.
        QTest::newRow("scale, then typed over")
            << "500000" << 60 << 40 << true << 1 << 0.0 << 0.0 << 1.0
            << QStringList{"0:331:balance", "0:330", "1:220:balance"} << 330.0 << typed << 220.0
            << scale << 0.0 << 1 << 0;
        // One part: one step, no ratio to keep.
        QTest::newRow("one part only")
            << "500000" << 100 << 0 << true << 1 << 0.0 << 0.0 << 1.0 << QStringList{"0:551"}
            << 551.0 << typed << None << none << None << -1 << 0;
    }

    // The end of a guided weighing, made by the weighing itself.
    void weighing()
    {
        QFETCH(QString, volume);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, aOnTop);
        QFETCH(int, pieces);
        QFETCH(double, losses);
        QFETCH(double, residue);
        QFETCH(double, tolerance);
        QFETCH(QStringList, weights);
        const CastingPlan plan = makeCastingPlan(
            jobOf(volume, a, b, aOnTop, {pieces, losses, residue}, VolumeOrigin::Prisme));
        GuidedWeighing weighing(plan, {tolerance, 0.1});
        enterWeights(weighing, weights);
        // finish() has to come before weighingEntry, which refuses the record of a weighing still
        // under way.
        const PourRecord &record = weighing.finish();
        QTEST(int(record.corrections.size()), "corrections");

        const CastingFacts facts = someFacts();
        const JournalEntry e = weighingEntry(record, facts);
        // The plan's part is the planned entry's.
        JournalEntry expected = plannedEntry(plan, facts);
        // planned() checks these numbers against its table; here it is enough that both ways of
        // making an entry agree.
        QCOMPARE(e.material, expected.material);
        QCOMPARE(e.volumeMm3, expected.volumeMm3);
        QCOMPARE(e.targetAGrams, expected.targetAGrams);
        QCOMPARE(e.targetBGrams, expected.targetBGrams);
        QCOMPARE(e.pieces, pieces);
        QCOMPARE(e.lossesPercent, losses);
        QCOMPARE(e.upperResidueGrams, residue);
        QCOMPARE(e.topPart, aOnTop ? TopPart::A : TopPart::B);
        compareFacts(e, facts);

        QFETCH(double, realA);
        QFETCH(double, realB);
        // Presence is compared before the value, so that a part never weighed must be absent, not
        // 0, and the optional is read only when it holds something.
        QCOMPARE(e.realAGrams.has_value(), realA != None);
        if (realA != None)
            QCOMPARE(*e.realAGrams, realA);
        QTEST(int(e.realASource), "sourceA");
        QCOMPARE(e.realBGrams.has_value(), realB != None);
        if (realB != None)
            QCOMPARE(*e.realBGrams, realB);
        QTEST(int(e.realBSource), "sourceB");
        // Kept even where there is no ratio: the row with one part still expects its tolerance of
        // 1.
        QCOMPARE(e.tolerancePercent, std::optional<double>(tolerance));
        QFETCH(double, ratio);
        QFETCH(int, inTolerance);
        QCOMPARE(e.ratioErrorPercent.has_value(), ratio != None);
        if (ratio != None) {
            // Taken over from the record without rounding. The next line rounds only to meet the
            // table, which also turns a tiny remainder into the 0.0 expected.
            QCOMPARE(*e.ratioErrorPercent, *record.result->ratioErrorPercent);
            QCOMPARE(std::round(*e.ratioErrorPercent * 100) / 100, ratio);
        }
        // Three states: -1 expects no verdict at all, 0 a pour out of tolerance and 1 one within
        // it.
        QCOMPARE(e.inTolerance.has_value(), inTolerance >= 0);
        if (inTolerance >= 0)
            QCOMPARE(*e.inTolerance, inTolerance == 1);
        checkEntry(stampEntry(e));
    }

    // A weighing not finished is not recorded.
    void unfinishedWeighingRefused()
    {
        GuidedWeighing weighing(
            makeCastingPlan(jobOf("500000", 60, 40, true, {}, VolumeOrigin::Prisme)), {});
        // Only step 0 of the two is weighed and finish() is not called, so record() is read
        // halfway.
        weighing.enterTypedWeight(0, "330");
        try {
            weighingEntry(weighing.record(), {});
            QFAIL("no JournalError");
        } catch (const JournalError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("La pesée n'est pas terminée : rien à consigner."));
        }
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestJournalEntry)
#include "tst_journal_entry.moc"
