// Uses the shop's journal from a process of its own, for the tests of two
// workstations at once and of a program killed while it sends:
//
//     server_journal_writer write SOCKET DATABASE ROLE LOCAL COUNT HOST
//         records COUNT entries of workstation HOST; prints "done UUID
//         SEQUENCE" once each append returned, each line flushed
//     server_journal_writer send SOCKET DATABASE ROLE LOCAL
//         sends the entries waiting in the workstation journal LOCAL

#include "JournalEntry.h"
#include "ServerJournal.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool writing = args.size() == 8 && args[1] == QLatin1String("write");
    const bool sending = args.size() == 6 && args[1] == QLatin1String("send");
    if (!writing && !sending) {
        std::fprintf(stderr, "usage: server_journal_writer write SOCKET DATABASE ROLE LOCAL COUNT "
                             "HOST | send SOCKET DATABASE ROLE LOCAL\n");
        return 2;
    }
    ServerSettings server;
    server.host = args[2];
    server.database = args[3];
    server.user = args[4];
    ServerJournal journal(std::make_unique<PostgresJournal>(server),
                          std::make_unique<SqliteJournal>(args[5]));
    try {
        if (sending)
            return journal.sendWaiting() ? 0 : 1;
        const long count = args[6].toLong();
        for (long n = 1; n <= count; ++n) {
            JournalEntry e;
            e.hostName = args[7];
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
            qint64 sequence = 0;
            journal.append(e, &sequence);
            std::printf("done %s %lld\n",
                        e.id.toString(QUuid::WithoutBraces).toLatin1().constData(),
                        static_cast<long long>(sequence));
            std::fflush(stdout);
        }
        return journal.waitingCount() == 0 ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
