// The command line of the program and the workshop folder it starts in with --atelier.

#include "ScriptedDialogs.h"
#include "StartOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Checks how the program starts at three depths: the parsing function on plain argument lists, the
// built program run as a child process, and the two folder functions that --atelier relies on.
// Every test slot has a _data slot that fills its rows, and the test body runs once per row. The
// name and version set in initTestCase are shared by the parsing rows, so it has to run first, as
// Qt Test guarantees. The folder test works in a temporary directory and puts the working folder
// back before it compares anything. The metatype declaration lets StartOptions::Action travel
// through a QVariant as a test column.
Q_DECLARE_METATYPE(StartOptions::Action)

namespace {

// Gives empty bytes both for an empty file and for one that cannot be opened, so a caller that has
// to prove a file is absent must ask QFile::exists instead.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held and counts a short write as a failure. It creates no folders, so the
// parent must exist beforehand.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

class TestStartOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Ovarel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7.6"));
    }

    void readsTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // False stands for the raw command line, where Qt's own options are still present and have
        // to be let through. True stands for the list left once Qt has taken its options out.
        QTest::addColumn<bool>("qtOptionsRemoved");
        QTest::addColumn<StartOptions::Action>("action");
        QTest::addColumn<bool>("workshop");
        QTest::addColumn<QStringList>("printed"); // parts of the text, in order

        using A = StartOptions::Action;
        const QString exe = QStringLiteral("/usr/bin/ovarel");
        QTest::newRow("no option") << QStringList{exe} << true << A::Run << false << QStringList{};
        QTest::newRow("atelier") << QStringList{exe, "--atelier"} << true << A::Run << true
                                 << QStringList{};
        QTest::newRow("atelier, one dash")
            << QStringList{exe, "-atelier"} << true << A::Run << true << QStringList{};
        QTest::newRow("Qt's options before the application")
            << QStringList{exe, "-platform", "offscreen", "--atelier", "-style", "fusion"} << false
            << A::Run << true << QStringList{};
        // Read as a bundle of single letters, -reverse would contain v and ask for the version.
        // The row expects a normal run.
        QTest::newRow("-reverse is Qt's, not a bundle holding -v")
            << QStringList{exe, "-reverse"} << false << A::Run << false << QStringList{};
        QTest::newRow("unknown option refused before the application")
            << QStringList{exe, "--nope"} << false << A::Refuse << false
            << QStringList{"ovarel: ", "Unknown option 'nope'.", "ovarel --help"};
        QTest::newRow("unknown option among Qt's before the application")
            << QStringList{exe, "-platform", "offscreen", "-bogus"} << false << A::Refuse << false
            << QStringList{"ovarel: ", "Unknown option 'bogus'.", "ovarel --help"};
        // Mixes the two ways of giving a value, "-style=fusion" and "-geometry 800x600". A value
        // in its own argument, such as ":1" or "s1", must be skipped along with its option, and
        // --atelier must still be found between them.
        QTest::newRow("Qt's options with values, before the application")
            << QStringList{exe,         "-style=fusion", "-qwindowtitle", "Atelier",
                           "--atelier", "-geometry",     "800x600",       "-display",
                           ":1",        "-name",         "ovarel",        "-session",
                           "s1",        "-plugin",       "evdevtablet"}
            << false << A::Run << true << QStringList{};
        QTest::newRow("Qt's flags, before the application")
            << QStringList{exe, "-widgetcount", "-nograb", "-testability"} << false << A::Run
            << false << QStringList{};
        // The same kind of argument that passes before the application is refused here, because
        // the flag says that Qt has already had its turn.
        QTest::newRow("Qt's options are not the program's once taken out")
            << QStringList{exe, "-display", ":1"} << true << A::Refuse << false
            << QStringList{"Unknown option 'display'."};
        // The workshop flag is reported even when the action is Refuse: the two fields are filled
        // independently, so a caller has to look at the action first.
        QTest::newRow("unknown option refused afterwards")
            << QStringList{exe, "--nope", "--atelier"} << true << A::Refuse << true
            << QStringList{"ovarel: ", "Unknown option 'nope'.", "ovarel --help"};
        QTest::newRow("help") << QStringList{exe, "--help"} << false << A::Answer << false
                              << QStringList{"Usage: ovarel [options]", "-h, --help",
                                             "-v, --version", "--atelier", "~/Ovarel"};
        // Help wins over a refusal: --nope comes first and is unknown, yet the action is Answer.
        // The program's name is also given as a relative path here, and the usage line still reads
        // "ovarel".
        QTest::newRow("help, short, among unknown options")
            << QStringList{"./ovarel", "--nope", "-h"} << true << A::Answer << false
            << QStringList{"Usage: ovarel [options]", "--atelier"};
        QTest::newRow("version") << QStringList{exe, "--version"} << false << A::Answer << false
                                 << QStringList{"Ovarel 9.8.7.6\n"};
        QTest::newRow("version, short") << QStringList{exe, "-v", "--atelier"} << true << A::Answer
                                        << true << QStringList{"Ovarel 9.8.7.6\n"};
    }

    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, qtOptionsRemoved);
        QFETCH(StartOptions::Action, action);
        QFETCH(bool, workshop);
        QFETCH(QStringList, printed);

        const StartOptions options = readStartOptions(arguments, qtOptionsRemoved);
        QCOMPARE(options.action, action);
        QCOMPARE(options.workshop, workshop);
        // A row without parts demands an empty text; it does not merely skip the check.
        if (printed.isEmpty())
            QVERIFY2(options.text.isEmpty(), qPrintable(options.text));
        // Each search begins where the previous match ended, so the parts must follow one another
        // without overlap. "ovarel: " found at 0 moves the start to 8, and "Unknown option
        // 'nope'." must then begin at 8 or later.
        int from = 0;
        for (const QString &part : printed) {
            const int at = options.text.indexOf(part, from);
            QVERIFY2(
                at >= 0,
                qPrintable(QStringLiteral("«%1» not in order in:\n%2").arg(part, options.text)));
            from = at + part.size();
        }
    }

    // The program itself: an unknown option is refused with the same message
    // and status with a display or without one (where starting Qt would abort).
    void theProgramRefusesAnUnknownOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // This text is looked for anywhere in standard output, whereas err is compared with the
        // whole of standard error.
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // The complete message, line ends included. The guillemets are not ASCII, so the
        // comparison also needs the program and this test to agree on the local 8-bit encoding.
        const QString refused = QStringLiteral("ovarel: Unknown option 'bogus'.\n"
                                               "Essayez « ovarel --help » pour la liste des "
                                               "options.\n");
        QTest::newRow("no display") << QStringList{"--bogus"} << 1 << "" << refused;
        // The offscreen platform stands in for a display, so this row also runs on a machine that
        // has none.
        QTest::newRow("a display")
            << QStringList{"-platform", "offscreen", "--bogus"} << 1 << "" << refused;
        QTest::newRow("after Qt's options, no display")
            << QStringList{"-style", "fusion", "-reverse", "-bogus"} << 1 << "" << refused;
        QTest::newRow("help, no display") << QStringList{"--help"} << 0 << "--atelier"
                                          << "";
    }
    void theProgramRefusesAnUnknownOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables the child finds neither an X nor a Wayland display and no preset
        // platform. The row that needs a platform names it in its arguments.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(OVAREL_PROGRAM), arguments);
        // Waits up to 60 seconds. A program that hangs or cannot be started fails here.
        QVERIFY(program.waitForFinished(60000));
        // Comes before the exit code, which means nothing after a crash. An abort while starting
        // Qt would show up here.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        // Prints the program's own error output on failure, which says more than two differing
        // numbers.
        QVERIFY2(program.exitCode() == status, qPrintable(errors));
        QVERIFY2(printed.contains(out), qPrintable(printed));
        if (err.isEmpty())
            QVERIFY2(errors.isEmpty(), qPrintable(errors));
        else
            QCOMPARE(errors, err);
    }

    void findsTheStarterBesideTheProgram_data()
    {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("starter");
        QTest::newRow("installed") << "/usr/bin"
                                   << "/usr/share/ovarel/matiere.ref";
        // The trailing slash must not count as a folder level: the result still lies under
        // /tmp/x/usr/share.
        QTest::newRow("unpacked elsewhere, trailing slash")
            << "/tmp/x/usr/bin/"
            << "/tmp/x/usr/share/ovarel/matiere.ref";
        // The last folder need not be called bin. Whatever its name, it is replaced by
        // share/ovarel, so /work/build/ui leads to /work/build/share.
        QTest::newRow("build folder") << "/work/build/ui"
                                      << "/work/build/share/ovarel/matiere.ref";
    }

    void findsTheStarterBesideTheProgram()
    {
        QFETCH(QString, programFolder);
        QFETCH(QString, starter);
        // None of these folders is created by the test, so the answer must come from the path
        // alone.
        QCOMPARE(starterCatalogueBeside(programFolder), starter);
    }

    void entersTheWorkshopFolder_data()
    {
        QTest::addColumn<QByteArray>("before");  // "matiere.ref" in ~/Ovarel; empty: none
        QTest::addColumn<bool>("starterThere");  // installed beside the program
        QTest::addColumn<bool>("folderIsAFile"); // "Ovarel" in the home is a plain file
        QTest::addColumn<bool>("entered");       // the working folder is then ~/Ovarel
        QTest::addColumn<QByteArray>("after");   // "matiere.ref" there; "starter": the starter's
        QTest::addColumn<QString>("error");      // the error box's text after the folder name

        // The word "starter" is a marker that the final check swaps for the bytes written as the
        // installed starter.
        QTest::newRow("first start")
            << QByteArray() << true << false << true << QByteArray("starter") << QString();
        QTest::newRow("changed catalogue kept")
            << QByteArray("the workshop's own") << true << false << true
            << QByteArray("the workshop's own") << QString();
        // A missing starter is no error: the folder is entered without a catalogue and no box
        // appears.
        QTest::newRow("no starter installed")
            << QByteArray() << false << false << true << QByteArray() << QString();
        QTest::newRow("folder name taken by a file")
            << QByteArray() << true << true << false << QByteArray()
            << QStringLiteral(" n'a pas pu être préparé : Invalid filename.");
    }

    void entersTheWorkshopFolder()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, starterThere);
        QFETCH(bool, folderIsAFile);
        QFETCH(bool, entered);
        QFETCH(QByteArray, after);
        QFETCH(QString, error);

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QDir root(scratch.path());
        // The program begins in "started", a folder apart from the home, so staying put and
        // entering ~/Ovarel give different paths.
        QVERIFY(root.mkpath("home") && root.mkpath("prefix/bin") &&
                root.mkpath("prefix/share/ovarel") && root.mkpath("started"));
        const QString home = root.filePath("home");
        const QString folder = root.filePath("home/Ovarel");
        // 1568 equal bytes. The last check compares them in full, so a truncated copy would be
        // noticed.
        const QByteArray starterBytes = QByteArray(784 * 2, '\x5a');
        if (starterThere)
            QVERIFY(writeAll(root.filePath("prefix/share/ovarel/matiere.ref"), starterBytes));
        // A row sets either this or the earlier catalogue, not both: with a plain file in its
        // place the folder could not be made.
        if (folderIsAFile)
            QVERIFY(writeAll(folder, "not a folder"));
        if (!before.isEmpty())
            QVERIFY(root.mkpath("home/Ovarel") && writeAll(folder + "/matiere.ref", before));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.filePath("started")));
        {
            ScriptedDialogs dialogs;
            enterWorkshopFolder(home, root.filePath("prefix/bin"));
            const QString now = QDir::currentPath();
            // Restored before the comparisons, because a failing QCOMPARE leaves the function at
            // once and would strand later rows in a directory that is being deleted.
            QDir::setCurrent(previous);

            QCOMPARE(now, entered ? folder : root.filePath("started"));
            if (error.isEmpty()) {
                QCOMPARE(dialogs.errors, QStringList());
            } else {
                // Compares the whole list, so a second box would fail too. Both places are filled
                // by a single arg call, which keeps a percent sign in the path from being taken
                // for a place marker.
                QCOMPARE(dialogs.errors,
                         QStringList(QStringLiteral("Le dossier de l'atelier « %1 »%2")
                                         .arg(QDir::toNativeSeparators(folder), error)));
            }
        }
        if (folderIsAFile) {
            QCOMPARE(readAll(folder), QByteArray("not a folder"));
        } else if (after.isEmpty()) {
            // Tests existence, since readAll could not tell a missing catalogue from an empty one.
            QVERIFY(!QFile::exists(folder + "/matiere.ref"));
        } else {
            QCOMPARE(readAll(folder + "/matiere.ref"), after == "starter" ? starterBytes : after);
        }
    }
};

// Creates the application object before the slots run. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStartOptions)
#include "tst_start_options.moc"
