// The scale's live reading: from a frame written on a pseudo-terminal to
// ScaleConnection's readingChanged, and to the weight painted in the weighing
// window's panel « Balance » (goal: median ≤ 30 ms, 99th percentile ≤ 100 ms),
// and the processor time used while no scale is configured (goal: none
// measurable). Run it with QT_QPA_PLATFORM=offscreen where there is no display.

#include "ScaleConnection.h"
#include "ScalePanel.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[i];
}

// Where a reading is taken as arrived: the connection's signal, or the panel's
// label painted with the new weight.
enum class Arrival
{
    Signal,
    Painted
};

// Counts the paints of a label that follow a change of its text.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    std::function<void()> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && m_label->text() != m_last) {
            m_last = m_label->text();
            painted();
        }
        return false;
    }

private:
    QLabel *m_label;
    QString m_last;
};

void FrameTo(benchmark::State &state, TScaleProtocol protocol, const char *format, Arrival arrival)
{
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("openpty");
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, O_NONBLOCK);

    ScaleConnection scale;
    Clock::time_point got;
    int readings = 0;
    auto arrived = [&] {
        got = Clock::now();
        ++readings;
    };
    std::unique_ptr<ScalePanel> panel;
    std::unique_ptr<PaintWatch> watch;
    if (arrival == Arrival::Painted) {
        panel = std::make_unique<ScalePanel>(&scale);
        panel->setTarget(105.0, 0.01);
        watch = std::make_unique<PaintWatch>(panel->LabelPoidsBalance);
        watch->painted = arrived;
        panel->show();
    } else {
        QObject::connect(&scale, &ScaleConnection::readingChanged, [&](const ScaleLiveReading &r) {
            if (r.Grams)
                arrived();
        });
    }
    ScaleSettings settings;
    settings.Port = QString::fromLocal8Bit(name);
    settings.Protocol = protocol;
    scale.start(settings);
    // The first frame after the port opens is dropped unread (it may be a
    // frame's tail): one is sent and seen dropped before the measure.
    char opening[64];
    const int openingLength = std::snprintf(opening, sizeof opening, format, 100.0);
    const bool opened =
        ::write(master, opening, static_cast<std::size_t>(openingLength)) == openingLength;
    if (!opened)
        state.SkipWithError("write");
    while (opened && (!scale.testView() || scale.testView()->lines().empty()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The first paints (the panel shown, « — ») are not readings.
    QCoreApplication::processEvents();
    readings = 0;

    std::vector<double> latencies;
    char sent[64];
    int n = 0;
    for (auto _ : state) {
        if (!opened)
            break;
        const int before = readings;
        // Each frame a new weight, so that each one is painted anew.
        const int len = std::snprintf(sent, sizeof sent, format, 100.0 + (n++ % 500) / 100.0);
        const Clock::time_point written = Clock::now();
        if (::write(master, sent, static_cast<std::size_t>(len)) != len) {
            state.SkipWithError("write");
            break;
        }
        while (readings == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            50);
        latencies.push_back(std::chrono::duration<double, std::milli>(got - written).count());
        // What the scale was polled with is read off, as a scale would.
        char drain[256];
        while (::read(master, drain, sizeof drain) > 0) {
        }
    }
    if (!latencies.empty()) {
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["max_ms"] = percentile(latencies, 1.0);
    }
    scale.stop();
    ::close(slave);
    ::close(master);
}

void FrameToReading(benchmark::State &state, TScaleProtocol protocol, const char *format)
{
    FrameTo(state, protocol, format, Arrival::Signal);
}

void FrameToReadingHeader(benchmark::State &state)
{
    FrameToReading(state, TScaleProtocol::ContinuousHeader, "US,%+09.2f  g\r\n");
}
BENCHMARK(FrameToReadingHeader)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void FrameToReadingCommandResponse(benchmark::State &state)
{
    FrameToReading(state, TScaleProtocol::CommandResponse, "S D %10.2f g\r\n");
}
BENCHMARK(FrameToReadingCommandResponse)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void FrameToWindowHeader(benchmark::State &state)
{
    FrameTo(state, TScaleProtocol::ContinuousHeader, "US,%+09.2f  g\r\n", Arrival::Painted);
}
BENCHMARK(FrameToWindowHeader)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void FrameToWindowCommandResponse(benchmark::State &state)
{
    FrameTo(state, TScaleProtocol::CommandResponse, "S D %10.2f g\r\n", Arrival::Painted);
}
BENCHMARK(FrameToWindowCommandResponse)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The event loop left to run for a second with a connection that has no port:
// the processor time the program used meanwhile.
void IdleWithoutScale(benchmark::State &state)
{
    ScaleConnection scale;
    scale.start(ScaleSettings{});
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuMs();
        QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        cpu += processCpuMs() - before;
    }
    state.counters["cpu_ms_per_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(IdleWithoutScale)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
