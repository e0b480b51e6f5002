#pragma once

// The scale as the windows see it: the configured port opened with Qt Serial
// Port, what it sends read as it arrives (no blocking call, no thread), and
// each reading given as grams or as a state in words.
//
//     auto *scale = new ScaleConnection(this);
//     connect(scale, &ScaleConnection::readingChanged, this, &Window::showReading);
//     scale->start(loadScaleSettings());
//
// A command–response scale is polled with SI every 125 ms. A scale that says
// nothing readable for 2 s is « Balance déconnectée » until it speaks again; a
// port that goes away (hang-up, adapter pulled) is closed and opened again
// every second until it comes back. With no port configured, nothing runs: no
// timer, no port.

#include "ScaleReader.h"
#include "ScaleSettings.h"

#include <QMetaType>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

// One live reading: a weight in grams, or a state without one.
struct ScaleLiveReading
{
    bool Connected = false;
    // A weight only: a frame that is not a weight, a unit refused, an overload
    // or a lost scale leave it empty, never 0 g. Negative after a tare.
    std::optional<double> Grams;
    bool Stable = false; // only ever true with a weight
    // « stable », « en mouvement », « surcharge », « balance occupée »,
    // « unité non prise en charge « ct » », « Balance déconnectée »...
    QString Text;
    // Under the scale's range: the pan was lifted off.
    bool Underload = false;
};
Q_DECLARE_METATYPE(ScaleLiveReading)

class ScaleConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReopenIntervalMs = 1000;

    explicit ScaleConnection(QObject *parent = nullptr);
    ~ScaleConnection() override;

    // Uses `settings` from now on: the port is (re)opened at once. An empty
    // port stops everything. Throws ScaleError when the hold time is out of range.
    void start(const ScaleSettings &settings);
    // Closes the port and stops every timer; a connected scale becomes a lost one.
    void stop();

    const ScaleSettings &settings() const { return m_settings; }
    bool isConfigured() const { return !m_settings.Port.isEmpty(); }
    // The port is open.
    bool isOpen() const { return m_port && m_port->isOpen(); }
    // The scale has sent something readable within the last 2 s.
    bool isConnected() const { return m_reading.Connected; }
    const ScaleLiveReading &reading() const { return m_reading; }
    // Why the port could not be opened the last time (French); empty once open.
    const QString &openFailure() const { return m_openFailure; }

    // The protocol has a tare or a zero command (command–response only).
    bool canTare() const;
    bool canZero() const;

    // The last lines as received with their readings, since the port was last
    // opened; nullptr when it never was.
    const TTestView *testView() const { return m_reader ? &m_reader->testView() : nullptr; }
    std::size_t ignoredFrames() const { return m_reader ? m_reader->ignoredFrames() : 0; }

    // The text of a lost scale.
    static QString disconnectedText();
    // Why `path` could not be opened, in French, from the port's error.
    static QString openFailureText(const QString &path, QSerialPort::SerialPortError error,
                                   const QString &detail);
    // Tries once to open `settings`' port as start() would, and closes it: the
    // reason it cannot be opened, or an empty text.
    static QString tryOpen(const ScaleSettings &settings);

public slots:
    // Send T or Z; false when the protocol has no such command or no port is open.
    bool tare();
    bool zero();

signals:
    // Each weight or state the scale sends, and the loss of the scale.
    void readingChanged(const ScaleLiveReading &reading);
    void connectedChanged(bool connected);
    // The answer to a tare or a zero, or a command error: « tare faite »,
    // « zéro refusé : balance occupée »... Never a weight.
    void commandAnswered(const QString &text);
    // The scale acknowledged a tare or a zero (sent with commandAnswered): the
    // pan counts as empty from then on.
    void tareAcknowledged();
    // The port could not be opened (once per new reason; retried every second).
    void openFailed(const QString &reason);
    // Bytes came in: the test view may have new lines.
    void received();

private:
    void open();
    void close();
    void lose(bool portGone);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void onSilence();
    void take(const TScaleReading &reading);
    void setReading(const ScaleLiveReading &reading);
    bool send(const std::string &command);

    ScaleSettings m_settings;
    std::unique_ptr<QSerialPort> m_port;
    std::unique_ptr<TScaleReader> m_reader;
    TScaleTraffic m_traffic;
    QTimer m_poll;    // SI, while the port is open (command–response)
    QTimer m_silence; // 2 s without a readable frame
    QTimer m_reopen;  // every second while the port cannot be opened
    ScaleLiveReading m_reading;
    QString m_openFailure;
};
