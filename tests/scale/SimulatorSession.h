#pragma once

// The scale simulator run as a child process, and its port read as the serial
// driver will read it: polled when the protocol asks, each read fed to a
// TScaleReader with the time it returned.

#include "ScaleReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The simulator's argv for execv; the strings stay `args`'.
inline std::vector<char *> simulatorArgv(const std::vector<std::string> &args)
{
    std::vector<char *> argv{const_cast<char *>(OVAREL_SCALE_SIM)};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

class Simulator
{
public:
    // Starts ovarel-scale-sim with `args`, never through a shell.
    explicit Simulator(const std::vector<std::string> &args)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2");
        std::vector<char *> argv = simulatorArgv(args);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;
    ~Simulator()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_stdin);
        ::close(m_stdout);
    }

    // The next line the simulator prints (a port's path), or "" after `within`.
    std::string nextLine(std::chrono::milliseconds within = 5s)
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        std::size_t end;
        while ((end = m_out.find('\n')) == std::string::npos) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{m_stdout, POLLIN, 0};
            if (left <= 0ms || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char buffer[256];
            const ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
            if (n <= 0)
                return "";
            m_out.append(buffer, static_cast<std::size_t>(n));
        }
        const std::string line = m_out.substr(0, end);
        m_out.erase(0, end + 1);
        return line;
    }

    // One command on the simulator's standard input.
    void command(const std::string &line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(m_stdin, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1, m_stdout = -1;
    std::string m_out;
};

class ScalePort
{
public:
    ScalePort(const std::string &path, TScaleProtocol protocol)
        : m_reader(protocol, TScaleClock::now()), m_traffic(scaleTraffic(protocol))
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            throw std::runtime_error("cannot open " + path);
    }
    ScalePort(const ScalePort &) = delete;
    ScalePort &operator=(const ScalePort &) = delete;
    ~ScalePort() { ::close(m_fd); }

    void send(const std::string &bytes)
    {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads, polling when the protocol asks, until `done` holds for a reading
    // (true), the line hangs up or `within` passes (false).
    bool readUntil(const std::function<bool(const TScaleReading &)> &done,
                   std::chrono::milliseconds within = 8s)
    {
        const auto deadline = TScaleClock::now() + within;
        while (!m_hungUp) {
            const TScaleTime now = TScaleClock::now();
            if (now >= deadline)
                return false;
            if (!m_traffic.Poll.empty() && now >= m_nextPoll) {
                send(m_traffic.Poll);
                m_nextPoll = now + m_traffic.PollInterval;
            }
            pollfd fd{m_fd, POLLIN, 0};
            ::poll(&fd, 1, 10);
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0) {
                m_hungUp = true;
                m_reader.hangUp();
                return false;
            }
            for (TScaleReading &r :
                 m_reader.feed({buffer, static_cast<std::size_t>(n)}, TScaleClock::now())) {
                m_readings.push_back(std::move(r));
                if (done(m_readings.back()))
                    return true;
            }
        }
        return false;
    }

    // Reads for the whole of `span`.
    void readFor(std::chrono::milliseconds span)
    {
        readUntil([](const TScaleReading &) { return false; }, span);
    }

    const std::vector<TScaleReading> &readings() const { return m_readings; }
    const TScaleReader &reader() const { return m_reader; }
    bool hungUp() const { return m_hungUp; }

private:
    int m_fd = -1;
    TScaleReader m_reader;
    TScaleTraffic m_traffic;
    TScaleTime m_nextPoll{};
    std::vector<TScaleReading> m_readings;
    bool m_hungUp = false;
};

// A settled weight of `grams`, to the readability of 0.01 g.
inline std::function<bool(const TScaleReading &)> stableAt(double grams)
{
    return [grams](const TScaleReading &r) {
        return r.Kind == TReadingKind::Weight && r.Stable && std::abs(*r.Grams - grams) < 0.005;
    };
}
