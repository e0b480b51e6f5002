// Writes entries to a journal from a process of its own, for the tests of
// several programs at once and of a program killed while it writes:
//
//     journal_writer JOURNAL COUNT HOST
//
// prints "begin UUID" before each append and "done UUID SEQUENCE" once it
// returned, each line flushed. COUNT 0 writes until killed.

#include "JournalEntry.h"
#include "SqliteJournal.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: journal_writer JOURNAL COUNT HOST\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long count = std::strtol(argv[2], nullptr, 10);
    const QString host = QString::fromLocal8Bit(argv[3]);
    SqliteJournal journal(path);
    for (long n = 1; count == 0 || n <= count; ++n) {
        JournalEntry e;
        e.hostName = host;
        e.operatorName = QStringLiteral("Processus %1").arg(QCoreApplication::applicationPid());
        e.material = QStringLiteral("Résine PU");
        e.density = 1.1;
        e.partA = 60;
        e.partB = 40;
        e.volumeMm3 = 1000 + n;
        e.targetAGrams = 60 + n;
        e.targetBGrams = 40 + n;
        e.note = QStringLiteral("entrée %1").arg(n);
        e = stampEntry(e);
        const QByteArray id = e.id.toString(QUuid::WithoutBraces).toLatin1();
        std::printf("begin %s\n", id.constData());
        std::fflush(stdout);
        try {
            qint64 sequence = 0;
            journal.append(e, &sequence);
            std::printf("done %s %lld\n", id.constData(), static_cast<long long>(sequence));
            std::fflush(stdout);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    return 0;
}
