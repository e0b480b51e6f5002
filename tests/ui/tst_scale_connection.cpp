// ScaleConnection on a real pseudo-terminal: ovarel-scale-sim pouring in each
// protocol, or frames the test writes itself. No window: the weighing window
// only shows what these signals say.

#include "MainFixture.h"
#include "ScaleConnection.h"
#include "ScaleSimulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <vector>

#include <sys/stat.h>

// Drives ScaleConnection over pseudo-terminals and checks the readings, answers and failures it
// reports. Tests on ScaleSimulator launch a simulated pour with command-line options, while those
// on PseudoTerminal write exact bytes themselves. ReadingLog collects what the connection signals
// once start() has been called, and the QTRY macros keep the event loop turning until the expected
// state comes or the time runs out. The protocol enum is declared as a metatype here because the
// data tables carry it as a column.
Q_DECLARE_METATYPE(TScaleProtocol)

namespace {

// Every reading a connection gives, in order.
struct ReadingLog
{
    // Create it before start() so that the first signals are not missed. The lambdas hold this, so
    // the log must stay where it was built: a copy or a move would leave them writing to the old
    // object.
    explicit ReadingLog(ScaleConnection &c)
    {
        QObject::connect(&c, &ScaleConnection::readingChanged, &c,
                         [this](const ScaleLiveReading &r) { readings.push_back(r); });
        QObject::connect(&c, &ScaleConnection::commandAnswered, &c,
                         [this](const QString &text) { answers << text; });
    }

    // Looks at the last reading only, and tests Grams before dereferencing it. The tolerance is
    // under half a hundredth: for 40, a reading of 40.004 passes and 40.01 does not.
    bool stableAt(double grams) const
    {
        return !readings.empty() && readings.back().Connected && readings.back().Stable &&
               readings.back().Grams && std::abs(*readings.back().Grams - grams) < 0.005;
    }
    // Searches the whole history, so a text that was already replaced by a later reading still
    // counts.
    bool sawText(const QString &text) const
    {
        for (const ScaleLiveReading &r : readings)
            if (r.Text == text)
                return true;
        return false;
    }
    // Counts the readings that carry a number; those with only a text, such as a refusal, add 0.
    int weights() const
    {
        int n = 0;
        for (const ScaleLiveReading &r : readings)
            n += r.Grams.has_value();
        return n;
    }

    std::vector<ScaleLiveReading> readings;
    QStringList answers;
};

// Only the port and the protocol are set; the other settings keep their defaults.
ScaleSettings settingsFor(const QString &port, TScaleProtocol protocol)
{
    ScaleSettings s;
    s.Port = port;
    s.Protocol = protocol;
    return s;
}

// The size is passed along with the data so that the conversion does not depend on a terminating
// null.
QString key(TScaleProtocol p)
{
    return QString::fromUtf8(protocolKey(p).data(), static_cast<qsizetype>(protocolKey(p).size()));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for the
// test of the same name, which runs once per row.
class TestScaleConnection : public QObject
{
    Q_OBJECT
private slots:
    void pourReadLive_data();
    void pourReadLive();
    void neverStable_data();
    void neverStable();
    void tareAndZero();
    void continuousHasNoTare();
    void badFrameNeverAWeight_data();
    void badFrameNeverAWeight();
    void noiseAndSplitFramesNeverAWeight();
    void unit_data();
    void unit();
    void overloadInWords();
    void hangUpThenReconnectThroughLink();
    void silentScaleIsLostThenBack();
    void missingPortRetriedUntilItComes();
    void permissionRefusalNamesDialout();
    void nothingRunsWithoutAPort();

private:
    MainFixture m_fixture; // scripted dialogs, settings in a temporary folder
};

void TestScaleConnection::pourReadLive_data()
{
    // The column names and types must match the QFETCH lines of the tests that use this table, or
    // the fetch fails at run time.
    QTest::addColumn<TScaleProtocol>("protocol");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("command-response") << TScaleProtocol::CommandResponse << QStringList();
    QTest::newRow("header") << TScaleProtocol::ContinuousHeader << QStringList();
    QTest::newRow("plain, moving mark") << TScaleProtocol::ContinuousPlain << QStringList();
    // Same protocol as the row above, but the extra option takes the stability mark away, so the
    // connection has to judge stability from the weights over time.
    QTest::newRow("plain, stability by time")
        << TScaleProtocol::ContinuousPlain << QStringList{QStringLiteral("--sans-marque")};
}

// The weight follows the pour, and is stable only once the pour has settled.
void TestScaleConnection::pourReadLive()
{
    QFETCH(TScaleProtocol, protocol);
    QFETCH(QStringList, extra);
    ScaleSimulator sim(QStringList{"--protocole", key(protocol), "--final", "40", "--debit", "40",
                                   "--depart", "0.3", "--stabilisation", "0.4"} +
                       extra);
    QVERIFY(!sim.path().isEmpty());
    ScaleConnection c;
    ReadingLog log(c);
    QSignalSpy connected(&c, &ScaleConnection::connectedChanged);
    c.start(settingsFor(sim.path(), protocol));
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(40), 10000);
    // One change in all: the connection came up and did not drop and return during the pour.
    QCOMPARE(connected.count(), 1);
    QVERIFY(c.isConnected());

    // Fractions are cut off, so 12.3 and 12.9 both count as 12. Five different values are needed
    // below, which a jump straight from empty to full would not give.
    QSet<int> poured; // whole grams seen on the way up, moving
    for (const ScaleLiveReading &r : log.readings) {
        QVERIFY(r.Connected);
        QVERIFY2(r.Grams, qPrintable(r.Text));
        QVERIFY2(*r.Grams > -0.2 && *r.Grams < 40.2, qPrintable(QString::number(*r.Grams)));
        QCOMPARE(r.Text, r.Stable ? QStringLiteral("stable") : QStringLiteral("en mouvement"));
        // One gram is left out at each end because the scale may rightly be stable there, at rest
        // before the pour or settled after it. A stable 39.9 is not judged, a stable 20 fails.
        if (*r.Grams > 1 && *r.Grams < 39) {
            QVERIFY2(!r.Stable, "stable in the middle of the pour");
            poured.insert(static_cast<int>(*r.Grams));
        }
    }
    QVERIFY2(poured.size() >= 5, "the pour was not followed live");
}

// Every protocol: the command–response and header scales say they move; the
// plain one without a mark is judged by time.
void TestScaleConnection::neverStable_data()
{
    // Shares the rows of the pour test, so a protocol added there is also tried here.
    pourReadLive_data();
}

void TestScaleConnection::neverStable()
{
    QFETCH(TScaleProtocol, protocol);
    QFETCH(QStringList, extra);
    ScaleSimulator sim(QStringList{"--protocole", key(protocol), "--final", "10", "--debit", "50",
                                   "--depart", "0", "--jamais-stable"} +
                       extra);
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(sim.path(), protocol));
    // A fixed wait, since the test is about something that must not happen: there is no event to
    // wait for.
    QTest::qWait(2500);
    // Without this the loop below would pass on an empty log.
    QVERIFY(log.weights() > 10);
    // Weights up to 0.5 are skipped, since a pan still empty may be stable.
    for (const ScaleLiveReading &r : log.readings)
        if (r.Grams && *r.Grams > 0.5)
            QVERIFY2(!r.Stable, qPrintable(QString::number(*r.Grams)));
}

void TestScaleConnection::tareAndZero()
{
    // No --protocole is given, so the simulator's default has to be the command-response protocol
    // that the connection is started with.
    ScaleSimulator sim(
        {"--final", "30", "--debit", "60", "--depart", "0", "--stabilisation", "0.3"});
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(sim.path(), TScaleProtocol::CommandResponse));
    QVERIFY(c.canTare() && c.canZero());
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(30), 8000);
    QVERIFY(c.tare());
    QTRY_COMPARE_WITH_TIMEOUT(log.answers, QStringList{QStringLiteral("tare faite")}, 3000);
    // The last weight was 30, so this can only pass on a reading that arrives after the tare.
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(0), 3000);

    // Poured on after the tare: the net weight; taken back below it: negative.
    sim.command(QStringLiteral("verser 18"));
    sim.command(QStringLiteral("attendre"));
    // 18 and not 48: the 30 already on the pan was tared away.
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(18), 8000);
    QVERIFY(c.zero());
    // Waits for the second answer before looking at the last one, which would otherwise still be
    // the answer to the tare.
    QTRY_COMPARE_WITH_TIMEOUT(log.answers.size(), 2, 3000);
    QVERIFY2(log.answers.last().startsWith(QStringLiteral("zéro")), qPrintable(log.answers.last()));
}

void TestScaleConnection::continuousHasNoTare()
{
    PseudoTerminal pty;
    ScaleConnection c;
    c.start(settingsFor(pty.path(), TScaleProtocol::ContinuousHeader));
    QVERIFY(!c.canTare() && !c.canZero());
    QVERIFY(!c.tare());
    QVERIFY(!c.zero());
    // Lets the event loop run, so that a polling timer would have had time to write something.
    QTest::qWait(300);
    QCOMPARE(pty.sent(), QByteArray()); // nothing polled, nothing sent
}

void TestScaleConnection::badFrameNeverAWeight_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("letters") << QByteArray("garbage\r\n");
    QTest::newRow("control bytes") << QByteArray("\x01\x02\x1b[0m\r\n");
    QTest::newRow("header alone") << QByteArray("ST,\r\n");
    QTest::newRow("number without unit") << QByteArray("ST,+00012.34\r\n");
    QTest::newRow("decimal comma") << QByteArray("ST,+00012,34  g\r\n");
    QTest::newRow("two numbers") << QByteArray("ST,+12.34 5.6 g\r\n");
    QTest::newRow("high bytes") << QByteArray("ST,+00\xff\xfe.34  g\r\n");
    QTest::newRow("too long") << QByteArray(300, '7') + "\r\n";
    // A well-formed frame of the wrong protocol: were it accepted, it would show a believable
    // stable zero.
    QTest::newRow("zero in another protocol") << QByteArray("S S      0.00 g\r\n");
}

// Each bad frame is ignored and counted; the good frame after it is read.
void TestScaleConnection::badFrameNeverAWeight()
{
    QFETCH(QByteArray, frame);
    PseudoTerminal pty;
    ScaleConnection c;
    ReadingLog log(c);
    QSignalSpy received(&c, &ScaleConnection::received);
    c.start(settingsFor(pty.path(), TScaleProtocol::ContinuousHeader));
    QVERIFY(c.isOpen());
    // The first frame after the opening is dropped unread, whatever it is:
    // the bad frame comes second, to be read and refused.
    QVERIFY(pty.write("ST,+00001.00  g\r\n"));
    QVERIFY(pty.write(frame));
    // The good frame is held back until a refusal has been counted.
    QTRY_VERIFY(c.ignoredFrames() >= 1);
    QVERIFY(pty.write("ST,+00012.34  g\r\n"));
    // Exactly one weight is expected from the three frames; the dropped 1.00 must not appear
    // either. The short wait that follows gives a late, wrongly accepted weight time to show up.
    QTRY_VERIFY(log.weights() == 1);
    QTest::qWait(50);
    QCOMPARE(log.weights(), 1);
    QCOMPARE(*log.readings.back().Grams, 12.34);
    QVERIFY(c.ignoredFrames() >= 1);
}

void TestScaleConnection::noiseAndSplitFramesNeverAWeight()
{
    ScaleSimulator sim({"--final", "25", "--debit", "50", "--depart", "0", "--stabilisation", "0.3",
                        "--parasites", "--decouper"});
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(sim.path(), TScaleProtocol::CommandResponse));
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(25), 10000);
    // Proves that the noise really reached the parser; otherwise the range check below would show
    // nothing about it.
    QVERIFY(c.ignoredFrames() > 0);
    for (const ScaleLiveReading &r : log.readings)
        if (r.Grams)
            QVERIFY2(*r.Grams > -0.2 && *r.Grams < 25.2, qPrintable(QString::number(*r.Grams)));
}

void TestScaleConnection::unit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("converted");
    QTest::newRow("kg converted") << QStringLiteral("kg") << true;
    QTest::newRow("oz converted") << QStringLiteral("oz") << true;
    QTest::newRow("carat refused by name") << QStringLiteral("ct") << false;
}

void TestScaleConnection::unit()
{
    QFETCH(QString, unit);
    QFETCH(bool, converted);
    // 56.7 g is almost exactly 2 oz, at about 28.35 g each. An ounce figure passed on unconverted
    // would read about 2, far outside the 1.5 g allowed below.
    ScaleSimulator sim({"--protocole", "continu-entete", "--unite", unit, "--final", "56.7",
                        "--debit", "100", "--depart", "0", "--stabilisation", "0.2", "--pas",
                        "0.1"});
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(sim.path(), TScaleProtocol::ContinuousHeader));
    if (converted) {
        QTRY_VERIFY_WITH_TIMEOUT(!log.readings.empty() && log.readings.back().Stable, 8000);
        QVERIFY(std::abs(*log.readings.back().Grams - 56.7) < 1.5);
        return;
    }
    const QString refused = QStringLiteral("unité non prise en charge « ct »");
    // Once the refusal has been seen, the longer wait checks that no weight slips through
    // afterwards and that the refusal is still the current text.
    QTRY_VERIFY_WITH_TIMEOUT(log.sawText(refused), 5000);
    QTest::qWait(1500);
    QCOMPARE(log.weights(), 0);
    QVERIFY(c.isConnected()); // the scale speaks; its unit is what is refused
    QCOMPARE(c.reading().Text, refused);
}

void TestScaleConnection::overloadInWords()
{
    ScaleSimulator sim({"--protocole", "continu-entete", "--portee", "50", "--surcharge", "--debit",
                        "200", "--depart", "0"});
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(sim.path(), TScaleProtocol::ContinuousHeader));
    QTRY_COMPARE_WITH_TIMEOUT(c.reading().Text, QStringLiteral("surcharge"), 8000);
    // An overload must leave no number behind, not even the last weight read before it.
    QVERIFY(!c.reading().Grams);
    QVERIFY(!c.reading().Stable);
}

// The cable pulled in the middle of a frame, then plugged back under the same
// link, as /dev/serial/by-id/ does.
void TestScaleConnection::hangUpThenReconnectThroughLink()
{
    // Declared before the simulator, so the folder holding the link is removed only after the
    // simulator is gone.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("balance"));
    ScaleSimulator sim({"--final", "20", "--debit", "50", "--depart", "0", "--stabilisation", "0.3",
                        "--lien", link});
    ScaleConnection c;
    ReadingLog log(c);
    // The connection is given the link and not the terminal's own path, so the same settings still
    // lead to the scale after it is plugged back.
    c.start(settingsFor(link, TScaleProtocol::CommandResponse));
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(20), 8000);

    QElapsedTimer sinceHangUp;
    sim.command(QStringLiteral("raccrocher"));
    sinceHangUp.start();
    QTRY_VERIFY_WITH_TIMEOUT(!c.isConnected(), 3000);
    // Told by the line itself, before the 2 s of silence.
    QVERIFY2(sinceHangUp.elapsed() < 1500, qPrintable(QString::number(sinceHangUp.elapsed())));
    QCOMPARE(c.reading().Text, QStringLiteral("Balance déconnectée"));
    QVERIFY(!c.reading().Grams);
    // Unlike a scale that merely falls silent, a hang-up closes the port, so coming back requires
    // opening it again.
    QVERIFY(!c.isOpen());

    QVERIFY(!sim.plugIn().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(c.isConnected(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log.stableAt(20), 5000);
}

void TestScaleConnection::silentScaleIsLostThenBack()
{
    PseudoTerminal pty;
    ScaleConnection c;
    ReadingLog log(c);
    c.start(settingsFor(pty.path(), TScaleProtocol::ContinuousHeader));
    // The first frame after the opening is dropped: the second is read.
    QVERIFY(pty.write("ST,+00005.00  g\r\nST,+00005.00  g\r\n"));
    QTRY_VERIFY(c.isConnected());
    QElapsedTimer silent;
    silent.start();
    QTRY_VERIFY_WITH_TIMEOUT(!c.isConnected(), 4000);
    // The clock starts when the test notices the connection, slightly after the last frame
    // arrived, hence 1900 ms rather than the full 2 s.
    QVERIFY2(silent.elapsed() >= 1900, qPrintable(QString::number(silent.elapsed())));
    QCOMPARE(c.reading().Text, QStringLiteral("Balance déconnectée"));
    QVERIFY(c.isOpen()); // the port is still there: the scale is back when it speaks
    // One frame is enough here: the port was never closed, so there is no first frame after an
    // opening to drop.
    QVERIFY(pty.write("US,+00006.00  g\r\n"));
    QTRY_VERIFY(c.isConnected());
    QCOMPARE(*c.reading().Grams, 6.0);
}

void TestScaleConnection::missingPortRetriedUntilItComes()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("usb-balance"));
    ScaleConnection c;
    QSignalSpy failed(&c, &ScaleConnection::openFailed);
    c.start(settingsFor(link, TScaleProtocol::ContinuousHeader));
    // Checked before the event loop has run: the first attempt is made, and its failure signalled,
    // inside start() itself.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Le port « %1 » n'existe pas : vérifiez que la balance ou son "
                            "adaptateur est branché, et le chemin du port.")
                 .arg(link));
    QVERIFY(!c.isOpen());
    QVERIFY(!c.isConnected());
    QTest::qWait(1200);
    QCOMPARE(failed.count(), 1); // retried, said once

    PseudoTerminal pty;
    // Makes the missing path appear. The connection must find it by its own retries, as start() is
    // not called again.
    QVERIFY(QFile::link(pty.path(), link));
    QTRY_VERIFY_WITH_TIMEOUT(c.isOpen(), 2500);
    QVERIFY(c.openFailure().isEmpty());
    // The first frame after the opening is dropped: the second is read.
    QVERIFY(pty.write("ST,+00001.50  g\r\nST,+00001.50  g\r\n"));
    QTRY_VERIFY(c.isConnected());
}

// Root opens any port: the refusal is made by a child that runs as nobody.
void TestScaleConnection::permissionRefusalNamesDialout()
{
    PseudoTerminal pty;
    // Leaves access to the owner alone, so the child, running under another user and no extra
    // groups, is refused.
    QVERIFY(::chmod(QFile::encodeName(pty.path()).constData(), 0600) == 0);
    QProcess child;
    // Changing user this way needs root privileges. The probe program makes the attempt and its
    // standard output is compared with the expected message.
    child.start(QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                            OVAREL_SCALE_PROBE, pty.path()});
    QVERIFY(child.waitForFinished(20000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QCOMPARE(said, QStringLiteral("Accès refusé au port « %1 ». Pour y avoir droit, ajoutez "
                                  "votre compte au groupe dialout avec la commande\n"
                                  "    sudo adduser $USER dialout\n"
                                  "puis fermez la session et rouvrez-la.")
                       .arg(pty.path()));

    // The same port for a user who may open it.
    QCOMPARE(ScaleConnection::tryOpen(settingsFor(pty.path(), TScaleProtocol::CommandResponse)),
             QString());
}

// No port configured: no port, no timer, nothing running.
void TestScaleConnection::nothingRunsWithoutAPort()
{
    ScaleConnection c;
    c.start(ScaleSettings{});
    QTest::qWait(300);
    QVERIFY(!c.isConfigured());
    QVERIFY(!c.isOpen());
    // findChildren searches the whole object tree under the connection, so timers owned by its
    // child objects are checked too.
    for (QTimer *t : c.findChildren<QTimer *>())
        QVERIFY(!t->isActive());
    QCOMPARE(c.reading().Text, QStringLiteral("Balance déconnectée"));

    // Configured, then stopped: everything stops again.
    PseudoTerminal pty;
    c.start(settingsFor(pty.path(), TScaleProtocol::CommandResponse));
    // Shows that the port was really open, so that the checks after stop() mean something.
    QVERIFY(c.isOpen());
    c.stop();
    QVERIFY(!c.isOpen());
    for (QTimer *t : c.findChildren<QTimer *>())
        QVERIFY(!t->isActive());
}

// The moc file is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestScaleConnection)
#include "tst_scale_connection.moc"
