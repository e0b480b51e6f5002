/*
 * Turns the stored scale settings into a ScaleSettings and back, and gives the framing as a short
 * text. Loading starts from the struct's defaults and takes the port as it is; any other field is
 * replaced only when its stored value passes a check, so one bad value costs that field alone.
 * Saving checks no range: the bounds apply on the next load.
 */
#include "ScaleSettings.h"

#include "ScaleError.h"

#include "UserSettings.h"

namespace {

const QString KeyPort = QLatin1String(SettingKey::ScalePort);
const QString KeyBaud = QLatin1String(SettingKey::ScaleBaud);
const QString KeyDataBits = QLatin1String(SettingKey::ScaleDataBits);
const QString KeyParity = QLatin1String(SettingKey::ScaleParity);
const QString KeyStopBits = QLatin1String(SettingKey::ScaleStopBits);
const QString KeyProtocol = QLatin1String(SettingKey::ScaleProtocol);
const QString KeyHold = QLatin1String(SettingKey::ScaleHoldMs);

struct ParityName
{
    QSerialPort::Parity Parity;
    const char *Key;
};
// Both loading and saving go through this table. The words are what the settings file holds:
// changing one makes a parity saved earlier read as the default.
constexpr ParityName ParityNames[] = {{QSerialPort::NoParity, "aucune"},
                                      {QSerialPort::EvenParity, "paire"},
                                      {QSerialPort::OddParity, "impaire"}};

// An integer setting within [low, high], or nothing.
std::optional<int> intSetting(const QSettings &settings, const QString &key, int low, int high)
{
    // A missing key gives an empty text, which toInt refuses like any other non-number, so it
    // needs no test of its own.
    bool ok = false;
    const int v = settings.value(key).toString().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

} // namespace

ScaleSettings loadScaleSettings()
{
    ScaleSettings s;
    const QSettings settings = userSettings();
    s.Port = settings.value(KeyPort).toString();
    // The same bounds as the validator of the dialog's speed field; a stored 20 leaves 9600.
    if (const auto baud = intSetting(settings, KeyBaud, 50, 4000000))
        s.Baud = *baud;
    if (const auto bits = intSetting(settings, KeyDataBits, 7, 8))
        s.DataBits = *bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8;
    const QString parity = settings.value(KeyParity).toString();
    for (const ParityName &p : ParityNames)
        if (parity == QLatin1String(p.Key))
            s.Parity = p.Parity;
    if (const auto stop = intSetting(settings, KeyStopBits, 1, 2))
        s.StopBits = *stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    try {
        s.Protocol = protocolFromKey(settings.value(KeyProtocol).toString().toStdString());
    } catch (const ScaleError &) {
        // Unknown or missing: the default protocol.
    }
    // In milliseconds, matching the dialog's 0.1 to 10 s; a stored 50 leaves the default of 500.
    if (const auto hold = intSetting(settings, KeyHold, 100, 10000))
        s.Hold = std::chrono::milliseconds(*hold);
    return s;
}

void saveScaleSettings(const ScaleSettings &s)
{
    QSettings settings = userSettings();
    settings.setValue(KeyPort, s.Port);
    settings.setValue(KeyBaud, QString::number(s.Baud));
    settings.setValue(KeyDataBits, QString::number(s.DataBits == QSerialPort::Data7 ? 7 : 8));
    for (const ParityName &p : ParityNames)
        if (p.Parity == s.Parity)
            settings.setValue(KeyParity, QLatin1String(p.Key));
    settings.setValue(KeyStopBits, QString::number(s.StopBits == QSerialPort::TwoStop ? 2 : 1));
    settings.setValue(KeyProtocol, QString::fromUtf8(protocolKey(s.Protocol)));
    settings.setValue(KeyHold, QString::number(s.Hold.count()));
}

QString framingText(const ScaleSettings &s)
{
    // A parity other than even or odd reads as N. Seven data bits, odd parity and two stop bits
    // give « 7O2 ».
    const QChar parity = s.Parity == QSerialPort::EvenParity  ? u'E'
                         : s.Parity == QSerialPort::OddParity ? u'O'
                                                              : u'N';
    return QStringLiteral("%1%2%3")
        .arg(s.DataBits == QSerialPort::Data7 ? 7 : 8)
        .arg(parity)
        .arg(s.StopBits == QSerialPort::TwoStop ? 2 : 1);
}
