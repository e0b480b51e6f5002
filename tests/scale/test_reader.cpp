// From bytes to readings: frames cut and put back together, stability by time
// for the plain protocol, the test view, silence, and the protocols' traffic.

#include "FrameSplitter.h"
#include "PlainFrames.h"
#include "ScaleError.h"
#include "ScaleProtocol.h"
#include "ScaleReader.h"
#include "ScaleTestSupport.h"
#include "TestView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Test names stay short: each row prints as its name.

// ---- Frames

struct SplitCase
{
    const char *name;
    // Each string is one call to feed(), so the places where a row splits its text are the places
    // where the port would have cut the byte stream.
    std::vector<std::string> reads;
    // Each frame given: its bytes as the test view shows them, after "cut:" when
    // cut off, or "ends:" when it only ends the frame before.
    std::vector<std::string> frames;
    bool finish = false; // the line ends after the reads
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as SplitCase. Without it a failing row would be printed as raw object bytes.
void PrintTo(const SplitCase &row, std::ostream *os)
{
    *os << row.name;
}

// Flattens a frame into one string, flags first, so that a whole list of frames can be compared
// and read in a failure message. A cut frame "S S    10" with no end becomes "cut:S S    10".
std::string describe(const TFrame &frame)
{
    return std::string(frame.CutOff ? "cut:" : "") + (frame.EndsPrevious ? "ends:" : "") +
           visibleBytes(frame.Text + frame.Terminator);
}

class Splitter : public testing::TestWithParam<SplitCase>
{
};

TEST_P(Splitter, GivesEachFrameOnce)
{
    // One splitter takes all the reads of a row, because a frame begun in one read is completed
    // from what the splitter kept of it.
    TFrameSplitter splitter;
    std::vector<std::string> frames;
    for (const std::string &read : GetParam().reads)
        for (const TFrame &frame : splitter.feed(read))
            frames.push_back(describe(frame));
    // A line without its end stays inside the splitter until finish() is called. That call gives
    // at most one more frame, and nothing when the last line was already ended.
    if (GetParam().finish)
        if (const std::optional<TFrame> frame = splitter.finish())
            frames.push_back(describe(*frame));
    // Comparing the whole lists also catches a frame given twice, a missing one and a wrong order.
    EXPECT_EQ(frames, GetParam().frames);
}

// Has to stay longer than TFrameSplitter::MaxFrame, since the row for overlong lines expects only
// the first MaxFrame characters of it, marked as cut.
const std::string Long(150, 'x');

// A CR ends its frame at once, without waiting to see whether an LF follows. An LF right after it
// then comes as a frame of its own that only ends the previous one, even from a later read. The
// reverse order makes two ends: "a\n\rb\n" gives "a<LF>", an empty "<CR>" and "b<LF>". MaxFrame
// limits the text without its terminator, and once a line is cut, the rest of it is dropped
// together with its end.
INSTANTIATE_TEST_SUITE_P(
    Scale, Splitter,
    testing::Values(
        SplitCase{"CrLf", {"S S     100.00 g\r\n"}, {"S S     100.00 g<CR>", "ends:<LF>"}},
        SplitCase{"LfOnly", {"ST,+00123.45  g\n"}, {"ST,+00123.45  g<LF>"}},
        SplitCase{"CrOnly", {"+ 1.00 g\r+ 2.00 g\r"}, {"+ 1.00 g<CR>", "+ 2.00 g<CR>"}},
        SplitCase{"SplitAcrossReads",
                  {"S S  ", "   100", ".00 g\r\n"},
                  {"S S     100.00 g<CR>", "ends:<LF>"}},
        SplitCase{"CrLfSplitBetweenReads",
                  {"S I\r", "\nS +\r\n"},
                  {"S I<CR>", "ends:<LF>", "S +<CR>", "ends:<LF>"}},
        SplitCase{"ByteByByte",
                  {"S", " ", "I", "\r", "\n", "E", "S", "\n"},
                  {"S I<CR>", "ends:<LF>", "ES<LF>"}},
        SplitCase{"EmptyLines", {"\n\n\r\r"}, {"<LF>", "<LF>", "<CR>", "<CR>"}},
        SplitCase{"LfThenCrIsTwoEnds", {"a\n\rb\n"}, {"a<LF>", "<CR>", "b<LF>"}},
        SplitCase{"TooLongIsCutAndDropped",
                  {Long + "\r\nS I\r\n"},
                  {"cut:" + Long.substr(0, TFrameSplitter::MaxFrame), "S I<CR>", "ends:<LF>"}},
        SplitCase{"LongestFrameKept",
                  {std::string(TFrameSplitter::MaxFrame, 'y') + "\n"},
                  {std::string(TFrameSplitter::MaxFrame, 'y') + "<LF>"}},
        SplitCase{"UnfinishedAtHangUp",
                  {"S I\r\nS S    10"},
                  {"S I<CR>", "ends:<LF>", "cut:S S    10"},
                  true},
        SplitCase{"NothingLeftAtHangUp", {"S I\n"}, {"S I<LF>"}, true}),
    RowName());

// ---- Stability by time

struct Sample
{
    double grams;
    // Milliseconds on the test's own time line, handed to the clock through at(). The rows list
    // them in rising order.
    long long ms;
    bool stable;        // expected
    bool mark = false;  // the frame carried "?"
    double step = 0.01; // one step of the frame's last digit
};

struct StabilityCase
{
    const char *name;
    // Hold time first, then the step. With {} the rows expect a hold of 500 ms and the step of
    // each frame's own last digit.
    TPlainSettings settings;
    std::vector<Sample> samples;
};

void PrintTo(const StabilityCase &row, std::ostream *os)
{
    *os << row.name;
}

class Stability : public testing::TestWithParam<StabilityCase>
{
};

TEST_P(Stability, FollowsTheHold)
{
    // The clock is shared by all samples of the row, as each verdict depends on the samples before
    // it. Time comes in only as an argument, so no row has to wait.
    TStabilityClock clock(GetParam().settings);
    for (const Sample &s : GetParam().samples)
        EXPECT_EQ(clock.weigh(s.grams, s.step, s.mark, at(s.ms)), s.stable)
            << s.grams << " g at " << s.ms << " ms";
}

std::vector<Sample> neverSettling()
{
    std::vector<Sample> samples;
    for (int i = 0; i < 50; ++i)
        samples.push_back({i % 2 ? 100.02 : 100.00, i * 100LL, false});
    return samples;
}

// The hold is measured from its first sample, and reaching its length exactly is enough: 499 ms is
// not stable, 500 ms is. In the drift row 100.02 is one step from the sample before it but two
// from the 100.00 that opened the hold, so counting restarts at 400 and ends at 900. After a mark
// at 300 it restarts with the first unmarked sample at 400, hence not yet stable at 800. As
// doubles, 100.01 - 100.00 is slightly more than 0.01, so the comparison needs a small tolerance.
INSTANTIATE_TEST_SUITE_P(
    Scale, Stability,
    testing::Values(
        StabilityCase{"StableAfterHalfASecond",
                      {},
                      {{100, 0, false}, {100, 250, false}, {100, 499, false}, {100, 500, true}}},
        StabilityCase{
            "WithinOneStep",
            {},
            {{100.00, 0, false}, {100.01, 200, false}, {100.00, 400, false}, {100.01, 500, true}}},
        StabilityCase{
            "TwoStepsStartAgain",
            {},
            {{100.00, 0, false}, {100.02, 300, false}, {100.02, 700, false}, {100.02, 800, true}}},
        StabilityCase{"DriftBeyondOneStepStartsAgain",
                      {},
                      {{100.00, 0, false},
                       {100.01, 200, false},
                       {100.02, 400, false},
                       {100.02, 800, false},
                       {100.02, 900, true}}},
        StabilityCase{"MarkStartsAgain",
                      {},
                      {{100, 0, false},
                       {100, 300, false, true},
                       {100, 400, false},
                       {100, 800, false},
                       {100, 900, true}}},
        StabilityCase{"MarkedNeverStable",
                      {},
                      {{100, 0, false, true}, {100, 600, false, true}, {100, 1200, false, true}}},
        StabilityCase{"NeverSettles", {}, neverSettling()},
        StabilityCase{
            "SetStepWiderThanDigits",
            {500ms, 0.1},
            {{100.00, 0, false}, {100.05, 200, false}, {100.10, 500, true}, {100.11, 600, false}}},
        StabilityCase{
            "LongerHold", {2000ms, 0}, {{50, 0, false}, {50, 1999, false}, {50, 2000, true}}},
        StabilityCase{"CoarseFrameStep",
                      {},
                      {{100.0, 0, false, false, 0.1},
                       {100.1, 300, false, false, 0.1},
                       {100.0, 500, true, false, 0.1}}},
        StabilityCase{"NegativeAfterTare",
                      {},
                      {{-12.30, 0, false}, {-12.31, 300, false}, {-12.30, 600, true}}}),
    RowName());

struct SettingsCase
{
    const char *name;
    TPlainSettings settings;
    // The exact text expected, since the message is part of what the refusal promises.
    const char *message;
};

void PrintTo(const SettingsCase &row, std::ostream *os)
{
    *os << row.name;
}

class PlainSettingsRefused : public testing::TestWithParam<SettingsCase>
{
};

TEST_P(PlainSettingsRefused, SaysWhy)
{
    try {
        // The settings are checked in the constructor, so a clock with a hold or step out of range
        // never exists. If nothing is thrown, FAIL() records that and leaves the test.
        TStabilityClock clock(GetParam().settings);
        FAIL() << "accepted";
    } catch (const ScaleError &e) {
        // what() returns a C string, so the texts must be compared with STREQ; EXPECT_EQ would
        // compare the two addresses.
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

// The hold rows at 99 ms and 10001 ms sit just outside the accepted range. NaN needs its own row
// because every ordered comparison with it is false: a check written only as "below the minimum or
// above the maximum" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Scale, PlainSettingsRefused,
    testing::Values(SettingsCase{"HoldZero", {0ms, 0}, scalemsg::HoldOutOfRange},
                    SettingsCase{"HoldTooShort", {99ms, 0}, scalemsg::HoldOutOfRange},
                    SettingsCase{"HoldTooLong", {10001ms, 0}, scalemsg::HoldOutOfRange},
                    SettingsCase{"StepNegative", {500ms, -0.1}, scalemsg::StepOutOfRange},
                    SettingsCase{"StepNotANumber", {500ms, std::nan("")}, scalemsg::StepOutOfRange},
                    SettingsCase{"StepTooLarge", {500ms, 10.5}, scalemsg::StepOutOfRange}),
    RowName());

// ---- The reader: garbage never becomes a weight

struct GarbageCase
{
    const char *name;
    TScaleProtocol protocol;
    // Fed 100 ms apart to a single reader, so a frame may start in one string and go on in the
    // next.
    std::vector<std::string> reads;
    std::size_t ignored; // frames ignored, the one cut off at the hang-up included
};

void PrintTo(const GarbageCase &row, std::ostream *os)
{
    *os << row.name;
}

class Garbage : public testing::TestWithParam<GarbageCase>
{
};

TEST_P(Garbage, IsCountedNeverWeighed)
{
    TScaleReader reader(GetParam().protocol, at(0));
    long long ms = 0;
    // The time moves on once per read, not once per reading, because the range of the inner loop
    // is evaluated a single time. Any reading at all, even one without a weight, fails the row.
    for (const std::string &read : GetParam().reads)
        for (const TScaleReading &r : reader.feed(read, at(ms += 100)))
            ADD_FAILURE() << "read " << testing::PrintToString(r);
    // Turns what is left of an unended line into a cut frame. The rows that stop in the middle of
    // a line reach their count only after this call.
    reader.hangUp();
    EXPECT_EQ(reader.ignoredFrames(), GetParam().ignored);
    // Ignored bytes must still be traceable: each line stays in the test view with a reason and
    // without a reading.
    for (const TTestLine &line : reader.testView().lines()) {
        EXPECT_FALSE(line.Reading);
        EXPECT_FALSE(line.Reason.empty());
    }
}

// The first row passes its length, 20, because the text holds a zero byte where a plain C string
// would end. In the row with a frame cut short, no end separates "S S    10" from the next frame,
// so both form one unreadable line: one frame is counted and the good weight is lost with it. The
// noise burst has three ends, CR, LF and CR, and so counts as three frames.
INSTANTIATE_TEST_SUITE_P(
    Scale, Garbage,
    testing::Values(
        GarbageCase{"NoiseBeforeFrame", CR, {std::string("\xff\x00S S     100.00 g\r\n", 20)}, 1},
        GarbageCase{"NoiseBurstWithEnds", CR, {"\x13\r\x7f\xfe\n\x01\r"}, 3},
        GarbageCase{"FrameCutThenNextFrame", CR, {"S S    10", "S S     100.00 g\r\n"}, 1},
        GarbageCase{"CutOffAtHangUp", CR, {"S S     100.0"}, 1},
        GarbageCase{"CutBeforeUnitThenEnd", HD, {"ST,+00123.45\r\n"}, 1},
        GarbageCase{"TooLong", PL, {std::string(300, '1') + " g\r\n"}, 1},
        GarbageCase{"OtherProtocolsFrames", PL, {"S S     100.00 g\r\nST,+00123.45  g\r\n"}, 2},
        GarbageCase{"HeaderFrameToCommandReader", CR, {"ST,+00123.45  g\r\n"}, 1},
        GarbageCase{"WrongSpeed", HD, {"\xf8\x80\xf8\x80\x80\r\n\xf8\xf8\r\n"}, 2},
        GarbageCase{"PlainCutAtHangUp", PL, {"+   12"}, 1}),
    RowName());

// ---- The reader: whole exchanges

std::vector<TScaleReading> feedAll(TScaleReader &reader,
                                   const std::vector<std::pair<long long, std::string>> &reads)
{
    // Readings are gathered in order over all reads, without a trace of which read gave them. A
    // read may add none, one or several, so an index here is not the index of the read.
    std::vector<TScaleReading> all;
    for (const auto &[ms, bytes] : reads)
        for (TScaleReading &r : reader.feed(bytes, at(ms)))
            all.push_back(std::move(r));
    return all;
}

TEST(ScaleReader, CommandResponseWeighingWithTare)
{
    // Eight reads give seven readings: the first two join into one frame, the lone LF at 260 adds
    // nothing, and the read at 375 holds two frames.
    TScaleReader reader(CR, at(0));
    const std::vector<TScaleReading> r = feedAll(reader, {{125, "S D      13.2"},
                                                          {130, "0 g\r\n"},
                                                          {250, "S S      13.90 g\r"},
                                                          {260, "\n"},
                                                          {300, "T S      13.90 g\r\n"},
                                                          {375, "S S       0.00 g\r\nS I\r\n"},
                                                          {500, "S D      -1.20 g\r\n"},
                                                          {625, "S +\r\n"}});
    // An assertion rather than an expectation, because the lines below index up to r[6] and would
    // run past the end of a shorter list.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].Kind, TReadingKind::Weight);
    EXPECT_DOUBLE_EQ(*r[0].Grams, 13.2);
    // Here stability comes from the frame itself, not from the time passed: "S D" is a moving
    // weight and "S S" a stable one, even when it is the first of its value.
    EXPECT_FALSE(r[0].Stable);
    EXPECT_DOUBLE_EQ(*r[1].Grams, 13.9);
    EXPECT_TRUE(r[1].Stable);
    EXPECT_EQ(r[2].Kind, TReadingKind::Acknowledged);
    EXPECT_FALSE(r[2].Grams) << "the tare's own weight is no load";
    EXPECT_DOUBLE_EQ(*r[3].Grams, 0.0);
    EXPECT_EQ(r[4].Kind, TReadingKind::Busy);
    EXPECT_DOUBLE_EQ(*r[5].Grams, -1.2);
    EXPECT_EQ(r[6].Kind, TReadingKind::Overload);
    EXPECT_EQ(reader.ignoredFrames(), 0u);
}

TEST(ScaleReader, PlainStabilityIsDecidedByTheTimesPassedIn)
{
    // The marked frame at 0 starts no hold. The one at 100 does, 10.01 at 300 is within one step
    // of it, and at 600 the 500 ms have passed. After the kilogram and carat frames, the weight at
    // 900 opens another hold that is complete at 1400.
    TScaleReader reader(PL, at(0));
    const std::vector<TScaleReading> r = feedAll(reader, {{0, "+     5.00 g ?\r\n"},
                                                          {100, "+    10.00 g\r\n"},
                                                          {300, "+    10.01 g\r\n"},
                                                          {600, "+    10.00 g\r\n"},
                                                          {700, "+    10.00 kg\r\n"},
                                                          {800, "+    10.0 ct\r\n"},
                                                          {900, "+    10.00 g\r\n"},
                                                          {1400, "+    10.00 g\r\n"}});
    ASSERT_EQ(r.size(), 8u);
    EXPECT_FALSE(r[0].Stable);
    EXPECT_FALSE(r[1].Stable);
    EXPECT_FALSE(r[2].Stable);
    EXPECT_TRUE(r[3].Stable);
    EXPECT_EQ(r[3].Message, scalemsg::Stable);
    // Weights are always given in grams, so 10.00 kg reads as 10000.
    EXPECT_DOUBLE_EQ(*r[4].Grams, 10000.0);
    EXPECT_FALSE(r[4].Stable) << "a jump to 10 kg starts a new hold";
    EXPECT_EQ(r[5].Kind, TReadingKind::UnitRefused);
    EXPECT_FALSE(r[5].Grams);
    EXPECT_FALSE(r[6].Stable) << "a refused frame starts a new hold";
    EXPECT_TRUE(r[7].Stable);
}

TEST(ScaleReader, HangUpStartsANewHold)
{
    TScaleReader reader(PL, at(0));
    feedAll(reader, {{0, "+ 10.00 g\n"}, {600, "+ 10.00 g\n"}});
    // The same reader goes on after a hang-up. Had the hold begun at 0 survived, the equal weight
    // at 700 would be stable at once.
    reader.hangUp();
    const std::vector<TScaleReading> r = feedAll(reader, {{700, "+ 10.00 g\n"}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].Stable);
}

TEST(ScaleReader, TestViewKeepsTheLastTwentyLinesAsReceived)
{
    TScaleReader reader(CR, at(0));
    // These 24 lines and the four that follow make 28. With room for 20, the first eight go, and
    // the oldest one left is the line for i = 8.
    for (int i = 0; i < 24; ++i)
        reader.feed("S D      " + std::to_string(i) + ".00 g\r\n", at(i * 125));
    // One frame spread over three reads: its text, then the last digits with the CR, then the LF
    // at the head of a read that also carries the next line.
    reader.feed("S S     100.0", at(3000));
    reader.feed("0 g\r", at(3010));
    reader.feed("\nS<1>\r\n", at(3020));
    // The previous line already has both its CR and its LF, so this LF ends an empty line of its
    // own.
    reader.feed("\n", at(3030));
    reader.feed("S S    10", at(3040));
    reader.hangUp();

    const auto &lines = reader.testView().lines();
    ASSERT_EQ(lines.size(), TTestView::Capacity);
    EXPECT_EQ(lines.front().Received, "S D      8.00 g\r\n") << "the oldest lines are dropped";
    // Counted from the back, the view ends with the stable weight, the garbage, the empty line and
    // the cut frame, in the order they were fed.
    const TTestLine &stable = lines[lines.size() - 4];
    EXPECT_EQ(stable.Received, "S S     100.00 g\r\n") << "the LF of a later read joins its CR";
    ASSERT_TRUE(stable.Reading);
    EXPECT_DOUBLE_EQ(*stable.Reading->Grams, 100.0);
    EXPECT_TRUE(stable.Reason.empty());
    const TTestLine &garbage = lines[lines.size() - 3];
    // The "<" in the data is itself shown as a code, so it cannot be taken for the start of a name
    // such as <CR>.
    EXPECT_EQ(visibleBytes(garbage.Received), "S<3C>1><CR><LF>");
    EXPECT_FALSE(garbage.Reading);
    EXPECT_EQ(garbage.Reason, scalemsg::Unreadable);
    EXPECT_EQ(lines[lines.size() - 2].Reason, scalemsg::EmptyLine);
    EXPECT_EQ(lines.back().Received, "S S    10");
    EXPECT_EQ(lines.back().Reason, scalemsg::CutOff);
    // The two are the garbage line and the frame cut off by the hang-up.
    EXPECT_EQ(reader.ignoredFrames(), 2u) << "an empty line is not counted";
}

// A port opened in the middle of a frame: the first frame may be a tail that
// reads as another weight, or as one without its sign. It is dropped, shown in
// the test view, and not counted as garbage; the frames after it are read.
struct MidStreamCase
{
    const char *name;
    TScaleProtocol protocol;
    std::string bytes;     // from the opening on
    std::string dropped;   // the first frame, as received
    double firstGrams;     // the first weight read after it
    bool tailReads = true; // read from the start, the tail would give a weight
};

void PrintTo(const MidStreamCase &row, std::ostream *os)
{
    *os << row.name;
}

class MidStream : public testing::TestWithParam<MidStreamCase>
{
};

TEST_P(MidStream, DropsTheFirstFrameOnly)
{
    const MidStreamCase &row = GetParam();
    // Only this argument makes the reader drop its first frame. The second reader below leaves it
    // out and reads the same bytes from the start.
    TScaleReader reader(row.protocol, at(0), {}, TOpening::MidStream);
    const std::vector<TScaleReading> r = feedAll(reader, {{100, row.bytes}});
    // Both assertions guard the dereference of r[0].Grams on the next line.
    ASSERT_FALSE(r.empty());
    ASSERT_TRUE(r[0].Grams);
    EXPECT_DOUBLE_EQ(*r[0].Grams, row.firstGrams);
    EXPECT_EQ(reader.ignoredFrames(), 0u);
    const TTestLine &first = reader.testView().lines().front();
    EXPECT_EQ(first.Received, row.dropped);
    EXPECT_FALSE(first.Reading);
    EXPECT_EQ(first.Reason, scalemsg::FirstAfterOpen);

    // Without MidStream the same bytes give the tail as a weight: the case is real.
    if (row.tailReads) {
        TScaleReader atStart(row.protocol, at(0));
        const std::vector<TScaleReading> all = feedAll(atStart, {{100, row.bytes}});
        // Exactly one more reading, the tail itself, which shows that dropping the first frame
        // changes nothing about the frames after it.
        EXPECT_EQ(all.size(), r.size() + 1);
    }
}

// The two rows with false have a first frame that gives no reading even from the start: a header
// frame without its header, and a lone LF left from a line ended before the opening. That lone LF
// is the dropped frame, so both weights after it are kept.
INSTANTIATE_TEST_SUITE_P(
    Scale, MidStream,
    testing::Values(
        MidStreamCase{"PlainTailOfDigits", PL, "3.45 g\r\n+   123.45 g\r\n", "3.45 g\r\n", 123.45},
        MidStreamCase{"PlainSignLost", PL, "   123.45 g\r\n-   123.45 g\r\n", "   123.45 g\r\n",
                      -123.45},
        MidStreamCase{"HeaderTail", HD, "00123.45  g\r\nST,+00123.45  g\r\n",
                      "00123.45  g\r\n", 123.45, false},
        MidStreamCase{"CommandResponseTail", CR, "S S      3.45 g\r\nS S     13.45 g\r\n",
                      "S S      3.45 g\r\n", 13.45},
        MidStreamCase{"BetweenCrAndLf", PL, "\n+    12.00 g\r\n+    12.00 g\r\n", "\n", 12.0,
                      false}),
    RowName());

TEST(ScaleReader, MidStreamDropsOnlyTheFirstFrame)
{
    // The dropped frame's LF arrives one read after its CR, together with the next frame. It has
    // to be joined to the dropped line, and the "ST" frame behind it must still be read.
    TScaleReader reader(HD, at(0), {}, TOpening::MidStream);
    const std::vector<TScaleReading> r =
        feedAll(reader, {{100, "5.00  g\r"}, {110, "\nST,+00005.00  g\r\n"}, {220, "OL\r\n"}});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_DOUBLE_EQ(*r[0].Grams, 5.0);
    EXPECT_EQ(r[1].Kind, TReadingKind::Overload);
    EXPECT_EQ(reader.testView().lines().front().Received, "5.00  g\r\n")
        << "the LF of a later read joins the dropped frame";
}

// Overload in each protocol: no weight at once, « surcharge », and the scale
// still counts as answering.
struct OverloadCase
{
    const char *name;
    TScaleProtocol protocol;
    // Written without its end; the test adds CR and LF to this and to the overload text.
    std::string weight;
    std::string overload;
};

void PrintTo(const OverloadCase &row, std::ostream *os)
{
    *os << row.name;
}

class Overload : public testing::TestWithParam<OverloadCase>
{
};

TEST_P(Overload, ClearsTheWeightAndSaysSo)
{
    const OverloadCase &row = GetParam();
    TScaleReader reader(row.protocol, at(0));
    // The same weight comes before and after the overload, so the readings around it differ only
    // through what the overload did to the reader's state.
    const std::vector<TScaleReading> r =
        feedAll(reader, {{100, row.weight + "\r\n"}, {1000, row.overload + "\r\n"},
                         {1100, row.weight + "\r\n"}});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].Grams);
    EXPECT_EQ(r[1].Kind, TReadingKind::Overload);
    EXPECT_FALSE(r[1].Grams);
    EXPECT_FALSE(r[1].Stable);
    EXPECT_EQ(r[1].Message, scalemsg::Overload);
    EXPECT_EQ(reader.ignoredFrames(), 0u);
    EXPECT_FALSE(reader.silent(at(2999))) << "an overload is the scale answering";
    // The two equal weights are 1000 ms apart, longer than the default hold, so the last one would
    // be stable if the overload had left the hold running. In the other protocols the frame's own
    // header decides, so the check does not apply.
    if (row.protocol == PL) {
        EXPECT_FALSE(r[2].Stable) << "the weight after an overload starts a new hold";
    }
}

// The header row carries digits after "OL", +99999.99, which must not come out as a weight. The
// plain rows cover four spellings of the same state: dashes around it, bare, with a plus sign and
// with spaces.
INSTANTIATE_TEST_SUITE_P(
    Scale, Overload,
    testing::Values(OverloadCase{"CommandResponse", CR, "S S     10.00 g", "S +"},
                    OverloadCase{"Header", HD, "ST,+00010.00  g", "OL,+99999.99  g"},
                    OverloadCase{"PlainDashes", PL, "+    10.00 g", "-OL-"},
                    OverloadCase{"PlainBare", PL, "+    10.00 g", "OL"},
                    OverloadCase{"PlainPlus", PL, "+    10.00 g", "+OL"},
                    OverloadCase{"PlainSpaced", PL, "+    10.00 g", " OL "}),
    RowName());

struct VisibleCase
{
    const char *name;
    // A std::string because the bytes may include zero.
    std::string bytes;
    std::string shown;
};

void PrintTo(const VisibleCase &row, std::ostream *os)
{
    *os << row.name;
}

class Visible : public testing::TestWithParam<VisibleCase>
{
};

TEST_P(Visible, NamesTheInvisibleBytes)
{
    EXPECT_EQ(visibleBytes(GetParam().bytes), GetParam().shown);
}

// The zero byte is built with an explicit length, since a string made from the literal alone would
// be empty. Bytes above 7F are shown one by one in hexadecimal, without any attempt to read them
// as characters. Space and "~", the two ends of printable ASCII, pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Scale, Visible,
    testing::Values(VisibleCase{"Frame", "S S     100.00 g\r\n", "S S     100.00 g<CR><LF>"},
                    VisibleCase{"Tab", "a\tb", "a<TAB>b"},
                    VisibleCase{"Nul", std::string("\0", 1), "<00>"},
                    VisibleCase{"Escape", "\x1b", "<1B>"}, VisibleCase{"Delete", "\x7f", "<7F>"},
                    VisibleCase{"HighByte", "\xff\xe9", "<FF><E9>"},
                    VisibleCase{"LessThan", "<CR>", "<3C>CR>"},
                    VisibleCase{"Printable", " ~?,+-", " ~?,+-"}),
    RowName());

TEST(ScaleReader, SilentAfterTwoSecondsWithoutAReadableFrame)
{
    // The silence is counted from the opening until a first readable frame arrives, and the limit
    // itself already counts as silent: opened at 1000, the reader is silent at 3000 but not at
    // 2999.
    TScaleReader reader(HD, at(1000));
    EXPECT_FALSE(reader.silent(at(2999)));
    EXPECT_TRUE(reader.silent(at(3000))) << "nothing since the port was opened";
    reader.feed("ST,+00001.00  g\r\n", at(3100));
    EXPECT_FALSE(reader.silent(at(5099)));
    // Had this unreadable frame restarted the count, the reader would stay answering until 6000.
    // The count still runs from the weight at 3100 and is over at 5100.
    reader.feed("\xf8\x80\r\n", at(4000));
    EXPECT_TRUE(reader.silent(at(5100))) << "garbage is not the scale answering";
    reader.feed("OL\r\n", at(5200));
    EXPECT_FALSE(reader.silent(at(5300))) << "an overload is the scale answering";
}

// ---- The protocols' names and traffic

TEST(ScaleProtocol, KeysGoBothWays)
{
    // Goes through the whole list of protocols, so one added to it without a matching key and
    // label fails here.
    for (const TScaleProtocol p : AllScaleProtocols) {
        EXPECT_EQ(protocolFromKey(protocolKey(p)), p);
        EXPECT_FALSE(protocolLabel(p).empty());
    }
    // Spelled out because the round trip above would still pass if a key were changed in both
    // directions at once.
    EXPECT_EQ(protocolKey(TScaleProtocol::CommandResponse), "commande-reponse");
    try {
        // The result is unused on purpose: an unknown key has to throw rather than fall back to
        // some protocol.
        protocolFromKey("SICS");
        FAIL() << "accepted";
    } catch (const ScaleError &e) {
        EXPECT_STREQ(e.what(), scalemsg::UnknownProtocol);
    }
}

TEST(ScaleProtocol, CommandResponseIsPolledWithSIAtFiveToTenHertz)
{
    const TScaleTraffic t = scaleTraffic(CR);
    EXPECT_EQ(t.Poll, "SI\r\n");
    // Five to ten polls a second mean an interval between 1000 / 10 = 100 ms and 1000 / 5 = 200
    // ms, both ends allowed.
    EXPECT_GE(t.PollInterval, 100ms);
    EXPECT_LE(t.PollInterval, 200ms);
    EXPECT_EQ(t.Silence, 2s);
    EXPECT_EQ(t.Tare, "T\r\n");
    EXPECT_EQ(t.Zero, "Z\r\n");
}

TEST(ScaleProtocol, ContinuousScalesAreNotPolled)
{
    // These protocols send without being asked, so there is no command to give for a poll, a tare
    // or a zero. The silence limit is still the 2 s of the polled protocol.
    for (const TScaleProtocol p : {HD, PL}) {
        const TScaleTraffic t = scaleTraffic(p);
        EXPECT_TRUE(t.Poll.empty());
        EXPECT_TRUE(t.Tare.empty());
        EXPECT_TRUE(t.Zero.empty());
        EXPECT_EQ(t.Silence, 2s);
    }
}

} // namespace
