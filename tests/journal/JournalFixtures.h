#pragma once

// What the journal tests share: a scratch folder with a journal path in it,
// entries to record, and a reader of the CSV the journal writes.

#include "JournalEntry.h"
#include "JournalQuery.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Texts in GoogleTest's messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class JournalFolder : public ScratchFolder
{
public:
    JournalFolder() : ScratchFolder("ovarel-journal-") {}

    QString file(const QString &name) const
    {
        return QString::fromStdString((path() / name.toStdString()).string());
    }
    QString journal() const { return file(QStringLiteral("journal.sqlite")); }
    QString spool() const { return file(QStringLiteral("journal-en-attente")); }
};

// A complete entry of a weighing, stamped, its texts and numbers varying with `n`.
inline JournalEntry sampleEntry(int n = 1, const QString &material = QStringLiteral("Résine PU"))
{
    JournalEntry e;
    e.operatorName = QStringLiteral("Camille");
    e.material = material;
    e.density = 1.1;
    e.partA = 60;
    e.partB = 40;
    e.topPart = TopPart::A;
    e.volumeMm3 = 6000.0 + n;
    e.volumeSource = JournalVolumeSource::Model;
    e.modelFileName = QStringLiteral("boitier.stl");
    e.modelSha256 = QString(64, QLatin1Char('a'));
    e.pieces = 2;
    e.lossesPercent = 12.5;
    e.upperResidueGrams = 4.25;
    e.targetAGrams = 100.0 + n;
    e.targetBGrams = 66.0 + n;
    e.realAGrams = 100.5 + n;
    e.realASource = GramsSource::Scale;
    e.realBGrams = 66.25 + n;
    e.realBSource = GramsSource::Typed;
    e.ratioErrorPercent = -0.35;
    e.tolerancePercent = 1.0;
    e.inTolerance = true;
    e.lotA = QStringLiteral("LA-%1").arg(n);
    e.lotAOpened = QDate(2026, 11, 2);
    e.lotB = QStringLiteral("LB-%1").arg(n);
    e.lotBOpened = QDate(2026, 11, 3);
    e.mould = QStringLiteral("M-%1").arg(n % 7);
    e.note = QStringLiteral("Coulée %1").arg(n);
    e.hostName = QStringLiteral("poste-1");
    return stampEntry(e);
}

// Delivers the answers of the journal's threads until `done` holds, at most 20 s.
template <typename Condition> bool waitFor(Condition done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The fields of an RFC 4180 text, row by row (line breaks inside quotes kept).
inline std::vector<std::vector<std::string>> readCsv(std::string_view text, char separator)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}
