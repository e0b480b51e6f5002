// Fills a journal with plausible entries, for the screenshots and for trying
// the window by hand (not installed):
//
//     journal_demo JOURNAL COUNT
//
// The entries are spread over the COUNT days before today, one a day, on two
// workstations, from a few materials and operators.

#include "JournalEntry.h"
#include "SqliteJournal.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

// Builds COUNT made-up entries in a loop and appends each to the journal after passing it through
// stampEntry. Every varying value comes from the loop number n by remainders and divisions, so
// only the clock makes two runs with the same COUNT differ. The first exception inside the loop
// ends the run with exit code 1; wrong usage gives 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_demo JOURNAL COUNT\n");
        return 2;
    }
    struct Material
    {
        const char *name;
        double density;
        int partA;
        int partB;
    };
    const Material materials[] = {{"Résine PU 60-40", 1.10, 60, 40},
                                  {"Silicone translucide", 1.08, 90, 10},
                                  {"Élastomère shore 80", 1.05, 50, 50}};
    const char *operators[] = {"Camille", "Dominique", "Sacha"};
    // atoi yields 0 for text that is not a number, so the loop then adds nothing and the exit code
    // is still 0.
    const int count = std::atoi(argv[2]);
    SqliteJournal journal(QString::fromLocal8Bit(argv[1]));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    try {
        for (int n = 1; n <= count; ++n) {
            const Material &m = materials[n % 3];
            JournalEntry e;
            // Runs from the oldest entry to the newest: with count = 10, n = 1 falls 9 days and 1
            // hour back, n = 10 only 3 hours back.
            e.recordedAt = now.addDays(n - count).addSecs(-3600 * (n % 7));
            e.hostName = n % 4 ? QStringLiteral("atelier-1") : QStringLiteral("atelier-2");
            e.operatorName = QString::fromUtf8(operators[n % 3]);
            e.material = QString::fromUtf8(m.name);
            e.density = m.density;
            e.partA = m.partA;
            e.partB = m.partB;
            e.topPart = n % 2 ? TopPart::A : TopPart::B;
            e.volumeMm3 = 20000 + 1500 * (n % 9);
            e.volumeSource = n % 3 ? JournalVolumeSource::Model : JournalVolumeSource::Prism;
            if (e.volumeSource == JournalVolumeSource::Model)
                e.modelFileName = QStringLiteral("boitier-%1.stl").arg(n % 5);
            e.pieces = 1 + n % 3;
            e.lossesPercent = 8;
            e.upperResidueGrams = 12;
            // The 1.08 matches the 8 percent of lossesPercent; change both together. For n = 9:
            // 20000 / 1000 * 1.10 * 1 * 1.08 = 23.76 g, split 60/40 into 14.256 and 9.504.
            const double total = e.volumeMm3 / 1000 * m.density * e.pieces * 1.08;
            e.targetAGrams = total * m.partA / 100;
            e.targetBGrams = total * m.partB / 100;
            // Every fifth entry skips this block, so the journal also holds entries without real
            // weights.
            if (n % 5) {
                e.realAGrams = e.targetAGrams + (n % 3) * 0.4;
                e.realBGrams = e.targetBGrams - (n % 2) * 0.3;
                e.realASource = GramsSource::Scale;
                e.realBSource = n % 6 ? GramsSource::Scale : GramsSource::Typed;
                // Ranges from -0.3 to 0.8, so each weighed entry is within the tolerance of 1.
                e.ratioErrorPercent = (n % 3) * 0.4 - (n % 2) * 0.3;
                e.tolerancePercent = 1;
                e.inTolerance = std::abs(*e.ratioErrorPercent) <= 1;
            }
            // The lot number moves on every six entries: n = 5 gives A-24110, n = 6 gives A-24111.
            e.lotA = QStringLiteral("A-24%1").arg(110 + n / 6);
            e.lotAOpened = now.date().addDays(n - count - 20);
            e.lotB = QStringLiteral("B-24%1").arg(70 + n / 8);
            e.lotBOpened = now.date().addDays(n - count - 25);
            e.mould = QStringLiteral("Moule %1").arg(1 + n % 4);
            if (n % 4 == 1)
                e.note = QStringLiteral("Dégazage prolongé");
            journal.append(stampEntry(e));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
