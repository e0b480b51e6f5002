// The scale simulator end to end: run as a child process, its pseudo-terminal
// read with the scale readers, a whole pour in each protocol, each fault, a
// two-step weighing played through its standard input, and its command line.

#include "ScaleError.h"
#include "ScaleTestSupport.h"
#include "ScratchFolder.h"
#include "SimulatorSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

// A short pour to 20 g: 0.8 s at 25 g/s, settled 0.2 s later.
std::vector<std::string> pourArgs(TScaleProtocol protocol, std::vector<std::string> more = {})
{
    std::vector<std::string> args{"--protocole",     std::string(protocolKey(protocol)),
                                  "--final",         "20",
                                  "--debit",         "25",
                                  "--stabilisation", "0.2",
                                  "--depart",        "0.2",
                                  "--periode",       "0.05"};
    // The extra options go after the common ones. No fault row repeats an option set above, so no
    // test depends on which of two values would win.
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The readers' list also holds replies, overloads and refusals, so each caller's predicate picks
// out the kind it wants before it looks at the weight.
std::size_t count(const std::vector<TScaleReading> &readings,
                  const std::function<bool(const TScaleReading &)> &which)
{
    return static_cast<std::size_t>(std::count_if(readings.begin(), readings.end(), which));
}

bool isWeight(const TScaleReading &r)
{
    return r.Kind == TReadingKind::Weight;
}

// Every weight read lies within what was poured, noise included.
void expectWeightsWithin(const std::vector<TScaleReading> &readings, double low, double high)
{
    // Readings of other kinds are skipped before the dereference: Grams is optional, and a refused
    // unit, for one, carries none.
    for (const TScaleReading &r : readings)
        if (isWeight(r)) {
            EXPECT_GE(*r.Grams, low);
            EXPECT_LE(*r.Grams, high);
        }
}

// The pour followed live (a moving weight on the way), then settled at 20 g.
void expectWholePour(ScalePort &port)
{
    // ASSERT_TRUE returns from this helper only, not from the test that called it, so the caller's
    // own checks still run after a failure here.
    ASSERT_TRUE(port.readUntil(stableAt(20))) << "never settled at 20 g";
    // At 25 g/s the weight takes 18 / 25 = 0.72 s to go from 1 g to 19 g, so at least one moving
    // reading must fall between them. Both ends are left out so that a scale jumping straight from
    // empty to full does not pass.
    EXPECT_GE(count(port.readings(),
                    [](const TScaleReading &r) {
                        return isWeight(r) && !r.Stable && *r.Grams > 1 && *r.Grams < 19;
                    }),
              1u);
    // The 0.06 g on either side of 0 and 20 is the room left for noise. The check covers
    // everything read so far, not just the last reading.
    expectWeightsWithin(port.readings(), -0.06, 20.06);
}

class SimulatedPour : public testing::TestWithParam<TScaleProtocol>
{
};

TEST_P(SimulatedPour, IsFollowedThenSettles)
{
    // The first line the simulator prints is what the port is opened with. The port is declared
    // second and so is destroyed first, while the simulator still runs.
    Simulator sim(pourArgs(GetParam()));
    ScalePort port(sim.nextLine(), GetParam());
    expectWholePour(port);
    EXPECT_EQ(port.reader().ignoredFrames(), 0u);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, so
// the hyphens of the key are dropped: a key "a-b" would give "ab". Two keys differing only by
// hyphens would clash.
std::string protocolName(const testing::TestParamInfo<TScaleProtocol> &info)
{
    std::string name(protocolKey(info.param));
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(ScaleSim, SimulatedPour, testing::ValuesIn(AllScaleProtocols),
                         protocolName);

// ---- Faults

enum class Check
{
    Reassembled,     // the whole pour, nothing ignored
    Noisy,           // the whole pour, frames ignored, no weight out of range
    NeverStable,     // weights near 20 g, none of them stable
    Overload,        // an overload read, no weight over the capacity
    Kilograms,       // the whole pour read in kg, converted
    Pounds,          // the same in lb
    Refused,         // a unit refused, never a weight
    HangUp,          // the line ends in the middle of a frame, which is ignored
};

// One row of the fault table: the protocol and the extra options given to pourArgs, and the way
// the resulting readings are judged.
struct FaultCase
{
    const char *name;
    TScaleProtocol protocol;
    std::vector<std::string> args;
    Check check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. A failure then shows the row's name instead of a dump of its bytes.
void PrintTo(const FaultCase &row, std::ostream *os)
{
    *os << row.name;
}

class SimulatedFault : public testing::TestWithParam<FaultCase>
{
};

TEST_P(SimulatedFault, IsReadSafely)
{
    const FaultCase &row = GetParam();
    Simulator sim(pourArgs(row.protocol, row.args));
    ScalePort port(sim.nextLine(), row.protocol);
    // This must stay a reference to the port's own list: it is taken before anything is read, and
    // the Refused case waits for its size to grow.
    const auto &readings = port.readings();
    switch (row.check) {
    case Check::Reassembled:
        expectWholePour(port);
        EXPECT_EQ(port.reader().ignoredFrames(), 0u);
        break;
    case Check::Noisy:
        expectWholePour(port);
        EXPECT_GT(port.reader().ignoredFrames(), 0u);
        break;
    case Check::NeverStable:
        // There is no stable reading to wait for, so this case reads for a fixed time. The pour
        // takes 0.8 s and settling 0.2 s, which leaves more than a second of readings near 20 g.
        port.readFor(2500ms);
        EXPECT_EQ(count(readings, [](const TScaleReading &r) { return r.Stable; }), 0u);
        // Without this the check above would also pass on an empty list, or on a scale that never
        // reached its target.
        EXPECT_GE(count(readings,
                        [](const TScaleReading &r) {
                            return isWeight(r) && std::abs(*r.Grams - 20) < 0.1;
                        }),
                  3u);
        break;
    case Check::Overload:
        ASSERT_TRUE(port.readUntil(
            [](const TScaleReading &r) { return r.Kind == TReadingKind::Overload; }));
        // The capacity is set to 30 g by the rows of this case, so a weight above 30 plus the 0.06
        // g of noise should have been read as an overload instead.
        expectWeightsWithin(readings, -0.06, 30.06);
        break;
    case Check::Kilograms:
    case Check::Pounds:
        // The wait inside is for 20 in grams, so a scale sending 0.02 kg settles there only if the
        // reader converts it. Unit still names what the scale sent, which is checked next.
        expectWholePour(port);
        EXPECT_EQ(readings.back().Unit, row.check == Check::Kilograms ? "kg" : "lb");
        break;
    case Check::Refused:
        // The predicate ignores the reading it is given and looks at the length of the list. Five
        // readings make sure that the loop below has something to check.
        ASSERT_TRUE(port.readUntil([&](const TScaleReading &) { return readings.size() >= 5; }));
        for (const TScaleReading &r : readings) {
            EXPECT_EQ(r.Kind, TReadingKind::UnitRefused);
            EXPECT_FALSE(r.Grams);
            EXPECT_EQ(r.Message, scalemsg::unsupportedUnit("ct"));
        }
        break;
    case Check::HangUp:
        // A predicate that never holds keeps the port reading until it gives up. The result is
        // therefore false in every case, and hungUp() is what tells the end of the line from a
        // mere wait.
        EXPECT_FALSE(port.readUntil([](const TScaleReading &) { return false; }));
        EXPECT_TRUE(port.hungUp());
        EXPECT_GE(port.reader().ignoredFrames(), 1u) << "the half frame is cut off";
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(port.reader().testView().lines().empty());
        EXPECT_EQ(port.reader().testView().lines().back().Reason, scalemsg::CutOff);
        expectWeightsWithin(readings, -0.06, 20.06);
        break;
    }
}

// A new fault needs a row here, and a new Check with its case in the switch only if none of the
// present ones judges it. Each row needs a name of its own, as GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    ScaleSim, SimulatedFault,
    testing::Values(
        FaultCase{"SplitCommandResponse", CR, {"--decouper"}, Check::Reassembled},
        FaultCase{"SplitHeader", HD, {"--decouper"}, Check::Reassembled},
        FaultCase{"SplitPlain", PL, {"--decouper"}, Check::Reassembled},
        FaultCase{"NoiseCommandResponse", CR, {"--parasites"}, Check::Noisy},
        FaultCase{"NoiseHeader", HD, {"--parasites"}, Check::Noisy},
        FaultCase{"NoisePlain", PL, {"--parasites"}, Check::Noisy},
        FaultCase{"NoiseAndSplitHeader", HD, {"--parasites", "--decouper"}, Check::Noisy},
        FaultCase{"NeverStableCommandResponse", CR, {"--jamais-stable"}, Check::NeverStable},
        FaultCase{"NeverStableHeader", HD, {"--jamais-stable"}, Check::NeverStable},
        FaultCase{"NeverStablePlain", PL, {"--jamais-stable"}, Check::NeverStable},
        FaultCase{"NeverStablePlainUnmarked",
                  PL,
                  {"--jamais-stable", "--sans-marque"},
                  Check::NeverStable},
        FaultCase{
            "OverloadCommandResponse", CR, {"--portee", "30", "--surcharge"}, Check::Overload},
        FaultCase{"OverloadHeader", HD, {"--portee", "30", "--surcharge"}, Check::Overload},
        // The plain protocol's "-OL-" is an overload too, never an unreadable frame.
        FaultCase{"OverloadPlain", PL, {"--portee", "30", "--surcharge"}, Check::Overload},
        FaultCase{"KilogramsCommandResponse", CR, {"--unite", "kg"}, Check::Kilograms},
        FaultCase{"KilogramsHeader", HD, {"--unite", "kg"}, Check::Kilograms},
        FaultCase{"PoundsPlain", PL, {"--unite", "lb"}, Check::Pounds},
        FaultCase{"CaratsCommandResponse", CR, {"--unite", "ct"}, Check::Refused},
        FaultCase{"CaratsHeader", HD, {"--unite", "ct"}, Check::Refused},
        FaultCase{"CaratsPlain", PL, {"--unite", "ct"}, Check::Refused},
        FaultCase{"HangUpCommandResponse", CR, {"--raccrocher"}, Check::HangUp},
        FaultCase{"HangUpHeader", HD, {"--raccrocher"}, Check::HangUp},
        FaultCase{"HangUpPlain", PL, {"--raccrocher"}, Check::HangUp}),
    RowName());

// ---- A two-step weighing played through the standard input

class SimulatedWeighing : public testing::TestWithParam<TScaleProtocol>
{
};

TEST_P(SimulatedWeighing, TwoStepsWithTaresAndANegativeWeight)
{
    const TScaleProtocol protocol = GetParam();
    // pourArgs is not used here: the scale starts at 0 g and each weight is then asked for by a
    // command.
    Simulator sim({"--protocole", std::string(protocolKey(protocol)), "--final", "0", "--debit",
                   "50", "--stabilisation", "0.2", "--periode", "0.05"});
    ScalePort port(sim.nextLine(), protocol);
    // Only the command–response protocol is tared through the port, where the scale's
    // acknowledgement can be checked. For the others the simulator is told on its standard input.
    // Both ways end by waiting for a stable zero, from which the next pour is counted.
    const auto tare = [&] {
        if (protocol == CR) {
            port.send(scaleTraffic(protocol).Tare);
            ASSERT_TRUE(port.readUntil(
                [](const TScaleReading &r) { return r.Kind == TReadingKind::Acknowledged; }));
            EXPECT_EQ(port.readings().back().Message, scalemsg::TareDone);
        } else {
            sim.command("tarer");
        }
        ASSERT_TRUE(port.readUntil(stableAt(0)));
    };

    ASSERT_TRUE(port.readUntil(stableAt(0)));
    sim.command("verser 13.9");
    ASSERT_TRUE(port.readUntil(stableAt(13.9)));
    tare();
    // The number is the weight to reach since the last tare, not an amount to add: 13.6 followed
    // by 13.77 must settle at 13.77, not at 27.37.
    sim.command("verser 13.6");
    ASSERT_TRUE(port.readUntil(stableAt(13.6)));
    sim.command("verser 13.77"); // the correction: 0.17 g more
    ASSERT_TRUE(port.readUntil(stableAt(13.77)));
    tare();
    sim.command("verser -2.5"); // the bowl taken off after the tare
    ASSERT_TRUE(port.readUntil(stableAt(-2.5)));
    // The list holds the whole weighing, so the bounds are the lowest and highest targets widened
    // by the noise: -2.5 - 0.06 = -2.56 and 13.9 + 0.06 = 13.96.
    expectWeightsWithin(port.readings(), -2.56, 13.96);
    EXPECT_EQ(port.reader().ignoredFrames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ScaleSim, SimulatedWeighing, testing::ValuesIn(AllScaleProtocols),
                         protocolName);

// ---- The commands of a command–response scale

TEST(ScaleSimCommands, RefusedWhileMovingOrOutOfRange)
{
    // No protocol is given while the port below reads CR, so the test counts on that being the
    // simulator's default.
    Simulator sim({"--final", "100", "--debit", "250", "--stabilisation", "0.2", "--depart", "0"});
    ScalePort port(sim.nextLine(), CR);
    // Sends a command and returns the first reading that is neither a weight nor a busy notice,
    // since weights keep arriving between a command and its answer. With no answer it returns an
    // empty reading, so the caller's comparison fails too. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    const auto reply = [&](const std::string &command) -> TScaleReading {
        port.send(command);
        const bool got = port.readUntil([](const TScaleReading &r) {
            return r.Kind != TReadingKind::Weight && r.Kind != TReadingKind::Busy;
        });
        EXPECT_TRUE(got) << command;
        return got ? port.readings().back() : TScaleReading{};
    };

    EXPECT_EQ(reply("X\r\n").Message, scalemsg::SyntaxError);
    ASSERT_TRUE(port.readUntil(stableAt(100)));
    EXPECT_EQ(reply("Z\r\n").Message, scalemsg::ZeroOver) << "100 g is beyond 2 % of 2000 g";
    sim.command("verser 300");
    // The commands must arrive while the weight moves. Going from 100 g to 300 g at 250 g/s takes
    // 0.8 s, and both refusals have to be obtained within that time and the settling after it.
    ASSERT_TRUE(port.readUntil([](const TScaleReading &r) { return !r.Stable; }));
    EXPECT_EQ(reply("T\r\n").Message, scalemsg::TareBusy);
    EXPECT_EQ(reply("Z\r\n").Message, scalemsg::ZeroBusy);
    ASSERT_TRUE(port.readUntil(stableAt(300)));
    // Zeroing is accepted up to 2 % of 2000 g, which is 40 g: 100 g was refused above, 10 g is
    // allowed, and the same load must then read 0.
    sim.command("verser 10");
    ASSERT_TRUE(port.readUntil(stableAt(10)));
    EXPECT_EQ(reply("Z\r\n").Message, scalemsg::ZeroDone);
    EXPECT_TRUE(port.readUntil(stableAt(0)));
}

// ---- Hang-up and plugging in again, through a link that follows the port

TEST(ScaleSimPort, PlugsInAgainUnderTheSameLink)
{
    ScratchFolder folder("ovarel-scale-");
    const std::string link = folder / "balance";
    Simulator sim({"--final", "0", "--lien", link});
    // Waiting for this line makes sure that the simulator has announced its port before the link
    // is opened.
    const std::string first = sim.nextLine();
    ASSERT_FALSE(first.empty());
    {
        // The inner block closes this port before the simulator is plugged in again.
        ScalePort port(link, CR);
        ASSERT_TRUE(port.readUntil(stableAt(0)));
        sim.command("raccrocher");
        EXPECT_FALSE(port.readUntil([](const TScaleReading &) { return false; }));
        EXPECT_TRUE(port.hungUp());
    }
    struct stat st;
    // lstat looks at the link itself. stat would follow it and also fail on a link left behind
    // pointing at nothing, so the test would prove less.
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link goes with the port";

    // The weight changes while nothing is plugged in; the new port must show it.
    sim.command("verser 5");
    sim.command("rebrancher");
    // Plugging in again prints a new line. The link is opened only after it, under the same name
    // as before.
    const std::string second = sim.nextLine();
    ASSERT_FALSE(second.empty());
    ScalePort port(link, CR);
    EXPECT_TRUE(port.readUntil(stableAt(5)));
}

// ---- The command line

struct CommandLineCase
{
    const char *name;
    std::vector<std::string> args;
    int status;
    std::string output; // expected within the standard output or error
};

void PrintTo(const CommandLineCase &row, std::ostream *os)
{
    *os << row.name;
}

struct Finished
{
    int status = -1;
    std::string output;
};

// Runs the simulator to its end, its standard input empty; both outputs together.
Finished runToEnd(const std::vector<std::string> &args)
{
    int out[2];
    // Close-on-exec keeps the two original ends out of the simulator. The copies made by dup2 do
    // not carry the flag and stay open as its outputs.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2");
    // Built before the fork, so that the child has only plain system calls left to make before
    // execv.
    std::vector<char *> argv = simulatorArgv(args);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Finished f;
    char buffer[4096];
    ssize_t n;
    // The loop ends when the last writing end is closed, which is why the parent closed its own
    // first. Reading comes before waitpid because a child blocked on a full pipe would never end.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        f.output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A simulator killed by a signal gives -1, and one that could not be started gives 127, so
    // neither passes for the 0 or 2 the rows expect.
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

class SimCommandLine : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(SimCommandLine, AnswersOrRefuses)
{
    const Finished f = runToEnd(GetParam().args);
    EXPECT_EQ(f.status, GetParam().status);
    EXPECT_NE(f.output.find(GetParam().output), std::string::npos) << f.output;
}

// The "1O0" of one row holds a letter O: a parser that stopped at the first wrong character would
// take it for 1, so the whole text has to be checked.
INSTANTIATE_TEST_SUITE_P(
    ScaleSim, SimCommandLine,
    testing::Values(
        CommandLineCase{"Help", {"--help"}, 0, "verser G"},
        CommandLineCase{"HelpNamesTheFaults", {"--help"}, 0, "--raccrocher"},
        CommandLineCase{"UnknownOption", {"--vite"}, 2, "option inconnue"},
        CommandLineCase{"ValueMissing", {"--debit"}, 2, "--debit"},
        CommandLineCase{"RateZero", {"--debit", "0"}, 2, "valeur incorrecte pour --debit"},
        CommandLineCase{"NotANumber", {"--final", "1O0"}, 2, "valeur incorrecte pour --final"},
        CommandLineCase{
            "UnknownProtocol", {"--protocole", "sics"}, 2, "protocole de balance inconnu : sics"},
        CommandLineCase{"UnknownUnit", {"--unite", "N"}, 2, "unité inconnue : N"},
        CommandLineCase{"LinkOverAFolder", {"--lien", "/tmp"}, 2, "n'est pas un lien"}),
    RowName());

TEST(ScaleSimPort, LinkNeverReplacesAFile)
{
    ScratchFolder folder("ovarel-scale-");
    // The name given for the link is already taken by an ordinary file. The refusal alone is not
    // enough, so its content is read back as well.
    writeBytes(folder / "balance", "keep");
    const Finished f = runToEnd({"--lien", folder / "balance"});
    EXPECT_EQ(f.status, 2);
    EXPECT_EQ(readBytes(folder / "balance"), "keep");
}

} // namespace
