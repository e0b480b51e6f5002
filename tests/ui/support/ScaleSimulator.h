#pragma once

// The scale of the window tests: ovarel-scale-sim run as a child process (its
// port's path read from its first line, commands written on its standard
// input), or a bare pseudo-terminal whose frames the test writes itself.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class ScaleSimulator
{
public:
    // Starts the simulator with `args` and waits for its port's path.
    explicit ScaleSimulator(const QStringList &args)
    {
        m_process.setProgram(QStringLiteral(OVAREL_SCALE_SIM));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_path = nextLine();
    }
    ~ScaleSimulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    ScaleSimulator(const ScaleSimulator &) = delete;
    ScaleSimulator &operator=(const ScaleSimulator &) = delete;

    // The path of the port it printed last (empty if it printed none in 5 s).
    const QString &path() const { return m_path; }

    // The next line it prints (a new port's path after « rebrancher »).
    QString nextLine()
    {
        QElapsedTimer t;
        t.start();
        while (!m_process.canReadLine() && t.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    // One command on its standard input: « verser 20 », « tarer », « raccrocher »...
    void command(const QString &line) { m_process.write((line + u'\n').toUtf8()); }

    // « rebrancher », and the new port's path.
    QString plugIn()
    {
        command(QStringLiteral("rebrancher"));
        m_path = nextLine();
        return m_path;
    }

private:
    QProcess m_process;
    QString m_path;
};

// A pseudo-terminal whose master the test writes; its slave is the scale's port.
class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        int slave = -1;
        char name[128] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) == 0) {
            termios raw{};
            ::tcgetattr(slave, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(slave, TCSANOW, &raw);
            ::close(slave);
            m_path = QString::fromLocal8Bit(name);
            ::fcntl(m_master, F_SETFL, O_NONBLOCK);
        }
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    const QString &path() const { return m_path; }

    bool write(const QByteArray &bytes)
    {
        return ::write(m_master, bytes.constData(), static_cast<size_t>(bytes.size())) ==
               bytes.size();
    }

    // What the program sent to the scale since the last call (SI, T, Z).
    QByteArray sent()
    {
        QByteArray bytes;
        char buffer[256];
        ssize_t n;
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        return bytes;
    }

    // Closes the master: the port hangs up, as when the cable is pulled.
    void hangUp()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    QString m_path;
};
