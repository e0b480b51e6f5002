// The scale's live reading: from a frame written on a pseudo-terminal to
// ScaleConnection's readingChanged (goal: median ≤ 30 ms, 99th percentile
// ≤ 100 ms), and the processor time used while no scale is configured (goal:
// none measurable).

#include "ScaleConnection.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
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

void FrameToReading(benchmark::State &state, TScaleProtocol protocol, const char *format)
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
    QObject::connect(&scale, &ScaleConnection::readingChanged, [&](const ScaleLiveReading &r) {
        if (r.Grams) {
            got = Clock::now();
            ++readings;
        }
    });
    ScaleSettings settings;
    settings.Port = QString::fromLocal8Bit(name);
    settings.Protocol = protocol;
    scale.start(settings);

    std::vector<double> latencies;
    char sent[64];
    int n = 0;
    for (auto _ : state) {
        const int before = readings;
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
