// The user's settings in one place: every key the program writes is in one
// letter case, and the server's keys that an earlier version wrote are still
// read, and kept for it.
#include "MainFixture.h"

#include "CastingFactsDialog.h"
#include "CastingMarginFields.h"
#include "ScaleSettings.h"
#include "UserSettings.h"
#include "WeighingSettingsFields.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

class UserSettingsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;

    // The settings as a file, read by another QSettings than the program's.
    QSettings raw() const { return QSettings(m_fixture->settingsFile(), QSettings::IniFormat); }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void everyKeyWrittenIsInOneCase()
    {
        saveCastingMargin(MarginField::Losses, 5);
        saveWeighingSetting(WeighingSetting::Readability, 0.01);
        ScaleSettings scale;
        scale.Port = QStringLiteral("/dev/ttyUSB0");
        saveScaleSettings(scale);
        CastingFacts facts;
        facts.operatorName = QStringLiteral("AB");
        facts.lotA = QStringLiteral("L1");
        rememberFacts(QStringLiteral("Résine PU"), facts);
        ServerSettings server;
        server.host = QStringLiteral("db.atelier");
        server.database = QStringLiteral("ovarel");
        saveServerSettings(server);

        const QStringList keys = raw().allKeys();
        QVERIFY2(keys.size() >= 16, qPrintable(keys.join(u' ')));
        // Each word a capital first; the lots' group is a material's name in hex.
        const QRegularExpression word(QStringLiteral("^([A-Z][A-Za-z]*|[0-9a-f]+)$"));
        for (const QString &key : keys) {
            for (const QString &part : key.split(u'/'))
                QVERIFY2(word.match(part).hasMatch(), qPrintable(key));
        }
        QVERIFY(keys.contains(QStringLiteral("Journal/Serveur/Hote")));
        QVERIFY(keys.contains(QStringLiteral("MargesCoulee/Pertes")));
        QVERIFY(keys.contains(QStringLiteral("PeseeGuidee/Lisibilite")));
        QVERIFY(keys.contains(QStringLiteral("Balance/Port")));
        QVERIFY(keys.contains(QStringLiteral("Journal/Operateur")));
    }

    // The server as an earlier version wrote it: read; once saved again, the
    // new keys are read, and the earlier ones stay for that version.
    void theServerOfAnEarlierVersionIsRead()
    {
        {
            QSettings earlier = raw();
            earlier.setValue(QStringLiteral("journal/serveur/hote"), QStringLiteral("ancien"));
            earlier.setValue(QStringLiteral("journal/serveur/port"), 5433);
            earlier.setValue(QStringLiteral("journal/serveur/base"), QStringLiteral("ovarel"));
            earlier.setValue(QStringLiteral("journal/serveur/role"), QStringLiteral("poste1"));
            earlier.setValue(QStringLiteral("journal/serveur/delai_s"), 9);
        }
        ServerSettings server = loadServerSettings();
        QCOMPARE(server.host, QStringLiteral("ancien"));
        QCOMPARE(server.port, 5433);
        QCOMPARE(server.database, QStringLiteral("ovarel"));
        QCOMPARE(server.user, QStringLiteral("poste1"));
        QCOMPARE(server.connectTimeoutS, 9);

        server.host = QStringLiteral("nouveau");
        server.port = 5434;
        saveServerSettings(server);
        const ServerSettings again = loadServerSettings();
        QCOMPARE(again, server);
        QCOMPARE(raw().value(QStringLiteral("Journal/Serveur/Hote")).toString(),
                 QStringLiteral("nouveau"));
        QCOMPARE(raw().value(QStringLiteral("journal/serveur/hote")).toString(),
                 QStringLiteral("ancien"));
    }

    // An out-of-range port or delay of an earlier version reads as the default.
    void aWrongEarlierValueIsTheDefault()
    {
        {
            QSettings earlier = raw();
            earlier.setValue(QStringLiteral("journal/serveur/port"), 70000);
            earlier.setValue(QStringLiteral("journal/serveur/delai_s"), 1);
        }
        const ServerSettings server = loadServerSettings();
        QCOMPARE(server.port, ServerSettings().port);
        QCOMPARE(server.connectTimeoutS, ServerSettings().connectTimeoutS);
        QVERIFY(!server.isSet());
    }
};

QTEST_MAIN(UserSettingsTest)
#include "tst_user_settings.moc"
