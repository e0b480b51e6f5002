#pragma once

// The scale's settings, kept in the user's settings under « Balance/ ». An
// empty port means no scale: nothing is opened and nothing runs.

#include "ScaleProtocol.h"

#include <QSerialPort>
#include <QString>

#include <chrono>

struct ScaleSettings
{
    QString Port; // a path: /dev/ttyUSB0, /dev/serial/by-id/…, a pseudo-terminal
    qint32 Baud = 9600;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
    TScaleProtocol Protocol = TScaleProtocol::CommandResponse;
    // Plain continuous scales only: how long an unchanged weight must hold to
    // count as stable, 0.1 to 10 s.
    std::chrono::milliseconds Hold{500};

    bool operator==(const ScaleSettings &) const = default;
};

// The speeds offered; any other positive speed typed is kept as well.
inline constexpr qint32 ScaleBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The saved settings. A value missing or out of its range reads as its default,
// so that a damaged settings file never opens a port with a wrong framing.
ScaleSettings loadScaleSettings();
void saveScaleSettings(const ScaleSettings &settings);

// « 8N1 », « 7E1 »...: the framing in the usual short form.
QString framingText(const ScaleSettings &settings);
