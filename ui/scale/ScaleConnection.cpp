/*
 * Keeps a serial scale connected and publishes what it says as ScaleLiveReading values. start()
 * opens the port; bytes go from onReadyRead() through the protocol reader to take(), and weights
 * and load states from there to setReading(), which stores the state and emits the signals. Three
 * timers drive the rest: m_poll sends the protocol's request, m_silence asks the reader whether
 * the scale has gone quiet, and m_reopen retries a port that did not open or was lost. A silent
 * scale, unlike a lost port, leaves the port open.
 */
#include "ScaleConnection.h"

#include "DeviceAccess.h"
#include "ScaleError.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void configurePort(QSerialPort &port, const ScaleSettings &settings)
{
    port.setPortName(settings.Port);
    port.setBaudRate(settings.Baud);
    port.setDataBits(settings.DataBits);
    port.setParity(settings.Parity);
    port.setStopBits(settings.StopBits);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

} // namespace

ScaleConnection::ScaleConnection(QObject *parent)
    : QObject(parent), m_port(std::make_unique<QSerialPort>()), m_poll(this), m_silence(this),
      m_reopen(this)
{
    qRegisterMetaType<ScaleLiveReading>();
    m_reading.Text = disconnectedText();
    connect(m_port.get(), &QSerialPort::readyRead, this, &ScaleConnection::onReadyRead);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &ScaleConnection::onError);
    m_poll.setTimerType(Qt::PreciseTimer);
    connect(&m_poll, &QTimer::timeout, this, [this] { send(m_traffic.Poll); });
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &ScaleConnection::onSilence);
    m_reopen.setInterval(ReopenIntervalMs);
    connect(&m_reopen, &QTimer::timeout, this, &ScaleConnection::open);
}

ScaleConnection::~ScaleConnection()
{
    // The port's signals must not reach a half-destroyed connection.
    m_port->disconnect(this);
    m_port->close();
}

void ScaleConnection::start(const ScaleSettings &settings)
{
    checkPlainSettings({settings.Hold, 0});
    stop();
    m_settings = settings;
    m_traffic = scaleTraffic(settings.Protocol);
    // Forgetting the last failure lets a new start report the same reason again.
    m_openFailure.clear();
    if (isConfigured())
        open();
}

void ScaleConnection::stop()
{
    m_reopen.stop();
    close();
    // A stop while the reading already says disconnected emits nothing.
    if (m_reading.Connected)
        setReading({false, std::nullopt, false, disconnectedText()});
}

bool ScaleConnection::canTare() const
{
    return !scaleTraffic(m_settings.Protocol).Tare.empty();
}

bool ScaleConnection::canZero() const
{
    return !scaleTraffic(m_settings.Protocol).Zero.empty();
}

bool ScaleConnection::tare()
{
    // False when the protocol has no tare command, since send() refuses an empty one.
    return send(m_traffic.Tare);
}

bool ScaleConnection::zero()
{
    return send(m_traffic.Zero);
}

QString ScaleConnection::disconnectedText()
{
    return QStringLiteral("Balance déconnectée");
}

// Picks the sentence by Qt's error code; a code without a sentence of its own falls through to the
// last one, which carries `detail`.
QString ScaleConnection::openFailureText(const QString &path, QSerialPort::SerialPortError error,
                                         const QString &detail)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Le port « %1 » n'existe pas : vérifiez que la balance ou son "
                              "adaptateur est branché, et le chemin du port.")
            .arg(path);
    case QSerialPort::PermissionError:
        // Qt says the same of a port held by another program.
        if (!mayReadAndWriteDevice(path))
            return QStringLiteral(
                       "Accès refusé au port « %1 ». Pour y avoir droit, ajoutez votre compte "
                       "au groupe dialout avec la commande\n"
                       "    sudo adduser $USER dialout\n"
                       "puis fermez la session et rouvrez-la.")
                .arg(path);
        return QStringLiteral("Le port « %1 » est déjà utilisé par un autre programme.").arg(path);
    case QSerialPort::OpenError:
        return QStringLiteral("Le port « %1 » est déjà ouvert.").arg(path);
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("« %1 » n'est pas un port série, ou ses réglages (vitesse, bits, "
                              "parité) n'y sont pas possibles.")
            .arg(path);
    default:
        break;
    }
    return QStringLiteral("Le port « %1 » ne peut être ouvert (%2).").arg(path, detail);
}

// Tries the settings on a port of its own, closed again on return, so m_port and the reading stay
// untouched. An empty text means success.
QString ScaleConnection::tryOpen(const ScaleSettings &settings)
{
    QSerialPort port;
    configurePort(port, settings);
    if (port.open(QIODevice::ReadWrite))
        return {};
    return openFailureText(settings.Port, port.error(), port.errorString());
}

// Called by start(), then by m_reopen until it succeeds. A failure is emitted when its text
// differs from the last one, so an unplugged scale is reported once and not at each retry.
void ScaleConnection::open()
{
    configurePort(*m_port, m_settings);
    // A path that is not there is refused before Qt tries it: Qt's reason for a
    // missing link differs from one version to the next.
    const bool opened = QFileInfo::exists(m_settings.Port) && m_port->open(QIODevice::ReadWrite);
    if (!opened) {
        const QString reason =
            QFileInfo::exists(m_settings.Port)
                ? openFailureText(m_settings.Port, m_port->error(), m_port->errorString())
                : openFailureText(m_settings.Port, QSerialPort::DeviceNotFoundError, {});
        // Cleared after the reason is built, which still needs the error.
        m_port->clearError();
        if (!m_reopen.isActive())
            m_reopen.start();
        if (reason != m_openFailure) {
            m_openFailure = reason;
            emit openFailed(reason);
        }
        return;
    }
    m_reopen.stop();
    m_openFailure.clear();
    // The scale may be in the middle of a frame: the first one is dropped.
    m_reader = std::make_unique<TScaleReader>(m_settings.Protocol, TScaleClock::now(),
                                              TPlainSettings{m_settings.Hold, 0},
                                              TOpening::MidStream);
    // Sets the interval that the later start() calls without an argument reuse.
    m_silence.start(static_cast<int>(m_traffic.Silence.count()));
    // A protocol with no poll command leaves m_poll stopped. Otherwise the first request goes out
    // now, not one interval later.
    if (!m_traffic.Poll.empty()) {
        send(m_traffic.Poll);
        m_poll.start(static_cast<int>(m_traffic.PollInterval.count()));
    }
}

// Leaves m_reading alone: publishing the disconnected state is up to stop() and lose().
void ScaleConnection::close()
{
    m_poll.stop();
    m_silence.stop();
    if (m_port->isOpen()) {
        if (m_reader)
            m_reader->hangUp();
        m_port->close();
    }
    m_port->clearError();
}

void ScaleConnection::lose(bool portGone)
{
    if (portGone) {
        close();
        m_reopen.start();
    }
    setReading({false, std::nullopt, false, disconnectedText()});
}

void ScaleConnection::onReadyRead()
{
    const QByteArray bytes = m_port->readAll();
    if (!m_reader || bytes.isEmpty())
        return;
    const std::vector<TScaleReading> readings =
        m_reader->feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       TScaleClock::now());
    // Bytes that complete no reading do not put off the silence check. The timer restarts before
    // take() emits, so that a listener's call to stop() is not undone here.
    if (!readings.empty())
        m_silence.start();
    for (const TScaleReading &r : readings)
        take(r);
    // Emitted even when the bytes completed no reading.
    emit received();
}

void ScaleConnection::onError(QSerialPort::SerialPortError error)
{
    // The port is gone (hang-up, adapter pulled): closed once the port's own
    // handler has returned, then opened again every second.
    if (m_port->isOpen() && (error == QSerialPort::ResourceError ||
                             error == QSerialPort::ReadError || error == QSerialPort::WriteError))
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call was queued, so the port may have been closed since, by stop() or by the
                // call of an earlier error.
                if (m_port->isOpen())
                    lose(true);
            },
            Qt::QueuedConnection);
}

// m_silence fires once per start. After lose(false) it stays stopped until onReadyRead() gets the
// next reading; while the reader does not yet find the scale silent, it runs for another interval.
void ScaleConnection::onSilence()
{
    // The port stays open and polled: the scale is back as soon as it speaks.
    if (m_reader && m_reader->silent(TScaleClock::now()))
        lose(false);
    else
        m_silence.start();
}

void ScaleConnection::take(const TScaleReading &r)
{
    const QString text = fromUtf8(r.Message);
    switch (r.Kind) {
    case TReadingKind::Acknowledged:
        emit commandAnswered(text);
        emit tareAcknowledged();
        return;
    case TReadingKind::CommandRefused:
    case TReadingKind::CommandError:
        // An answer to a command says nothing of the load: the weight shown stays.
        emit commandAnswered(text);
        return;
    case TReadingKind::Weight:
        // A weight without grams is not shown as stable, whatever r.Stable says.
        setReading({true, r.Grams, r.Stable && r.Grams.has_value(), text});
        return;
    case TReadingKind::Busy:
    case TReadingKind::Overload:
    case TReadingKind::Underload:
    case TReadingKind::UnitRefused:
        break;
    }
    // The scale is connected but gives no weight to show; the last field is true for an underload
    // alone.
    setReading({true, std::nullopt, false, text, r.Kind == TReadingKind::Underload});
}

void ScaleConnection::setReading(const ScaleLiveReading &reading)
{
    // The old state is kept for the comparison, and m_reading is stored before anything is
    // emitted, so listeners that ask back see the new value. connectedChanged comes first, on a
    // change alone; readingChanged follows each time.
    const bool wasConnected = m_reading.Connected;
    m_reading = reading;
    if (reading.Connected != wasConnected)
        emit connectedChanged(reading.Connected);
    emit readingChanged(m_reading);
}

bool ScaleConnection::send(const std::string &command)
{
    if (command.empty() || !m_port->isOpen())
        return false;
    // write() just queues the bytes: true means that the port took the whole command, not that the
    // scale received it.
    return m_port->write(command.data(), static_cast<qint64>(command.size())) ==
           static_cast<qint64>(command.size());
}
