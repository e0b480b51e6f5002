#pragma once

// The journal the benchmarks read: 100,000 entries of a few materials,
// operators and workstations, written once into the folder of the benchmark
// programs (on disk, beside the build) and kept for the next runs.

#include "JournalEntry.h"
#include "SqliteJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cstdio>

inline constexpr int BenchEntries = 100000;

inline JournalEntry benchEntry(int n)
{
    static const char *const materials[] = {"Résine PU 60-40", "Silicone translucide",
                                            "Élastomère shore 80", "Époxy coulée", "PU souple"};
    static const char *const operators[] = {"Camille", "Dominique", "Sacha", "Alix"};
    JournalEntry e;
    e.recordedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc()).addSecs(900LL * n);
    e.hostName = QStringLiteral("atelier-%1").arg(1 + n % 3);
    e.operatorName = QString::fromUtf8(operators[n % 4]);
    e.material = QString::fromUtf8(materials[n % 5]);
    e.density = 1.1;
    e.partA = 60;
    e.partB = 40;
    e.volumeMm3 = 20000 + n % 1000;
    e.volumeSource = JournalVolumeSource::Model;
    e.modelFileName = QStringLiteral("piece-%1.stl").arg(n % 200);
    e.modelSha256 = QString(64, QLatin1Char('0' + n % 10));
    e.pieces = 1 + n % 4;
    e.lossesPercent = 8;
    e.upperResidueGrams = 12;
    e.targetAGrams = 60 + n % 50;
    e.targetBGrams = 40 + n % 30;
    e.realAGrams = e.targetAGrams + 0.5;
    e.realASource = GramsSource::Scale;
    e.realBGrams = e.targetBGrams - 0.25;
    e.realBSource = GramsSource::Scale;
    e.ratioErrorPercent = 0.4;
    e.tolerancePercent = 1;
    e.inTolerance = true;
    e.lotA = QStringLiteral("A-%1").arg(n / 40);
    e.lotAOpened = QDate(2024, 1, 1).addDays(n / 100);
    e.lotB = QStringLiteral("B-%1").arg(n / 60);
    e.lotBOpened = QDate(2024, 1, 1).addDays(n / 120);
    e.mould = QStringLiteral("Moule %1").arg(n % 37);
    e.note = n % 10 ? QString() : QStringLiteral("Bulles en surface, dégazage prolongé");
    return stampEntry(e);
}

// The path of the 100,000-entry journal, written at the first call of the
// first run.
// Appends the made-up entries `first` to `last` to the journal at `path`, in
// transactions of 5,000.
inline void appendBenchEntries(const QString &path, int first, int last)
{
    SqliteJournal journal(path);
    QList<JournalEntry> batch;
    for (int n = first; n <= last; ++n) {
        batch.append(benchEntry(n));
        if (batch.size() == 5000) {
            journal.appendAll(batch);
            batch.clear();
        }
    }
    journal.appendAll(batch);
}

inline QString benchJournal()
{
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/journal-bench");
    const QString path = folder + QStringLiteral("/journal-100k.sqlite");
    {
        SqliteJournal existing(path);
        if (existing.count({}) == BenchEntries)
            return path;
    }
    QDir(folder).removeRecursively();
    std::fprintf(stderr, "Writing %d entries to %s (once)...\n", BenchEntries, qPrintable(path));
    appendBenchEntries(path, 1, BenchEntries);
    return path;
}

// The main of a journal benchmark, once its application exists.
inline int runJournalBenchmarks(int &argc, char **argv)
{
    benchJournal();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
