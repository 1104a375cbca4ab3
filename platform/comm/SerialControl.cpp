// The serial control on Qt SerialPort.
#include "platform/comm/SerialControl.h"

#include "platform/comm/CommErrors.h"
#include "platform/comm/PortName.h"
#include "platform/vb/VbError.h"

#include <QFileInfo>
#include <utility>

namespace platform::comm {
namespace {

constexpr auto kDefaultSettings = "9600,n,8,1";
// Each wait takes one chunk of what the driver holds; a line at any baud rate the settings
// allow delivers far fewer chunks between two polls.
constexpr int kMaxReadsPerInput = 256;

QSerialPort::Parity toQt(Parity parity)
{
    switch (parity) {
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Mark:
            return QSerialPort::MarkParity;
        case Parity::Space:
            return QSerialPort::SpaceParity;
        case Parity::None:
            break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits toQt(StopBits stopBits)
{
    switch (stopBits) {
        case StopBits::OneAndHalf:
            return QSerialPort::OneAndHalfStop;
        case StopBits::Two:
            return QSerialPort::TwoStop;
        case StopBits::One:
            break;
    }
    return QSerialPort::OneStop;
}

}  // namespace

SerialControl::SerialControl(QObject* parent) : QObject(parent), settings_(QString::fromLatin1(kDefaultSettings))
{
    applyLine(line_);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialControl::onPortError);
}

SerialControl::~SerialControl() = default;

void SerialControl::setCommPort(const QString& port)
{
    if (port_.isOpen())
        throw VbError(err::PortUnavailable, QStringLiteral("Port already open"));
    const QString path = serialDevicePath(port);
    if (path.isEmpty())
        throw VbError(err::InvalidPropertyValue, QStringLiteral("Invalid port number: \"%1\"").arg(port));
    commPort_ = port;
    devicePath_ = path;
    port_.setPortName(path);
}

void SerialControl::setSettings(const QString& settings)
{
    const auto line = parseLineSettings(settings);
    if (!line)
        throw VbError(err::InvalidPropertyValue, QStringLiteral("Invalid settings string: \"%1\"").arg(settings));
    settings_ = settings;
    line_ = *line;
    // A closed port only stores the line; an open one applies it to the device at once.
    if (!applyLine(line_) && port_.isOpen()) {
        const QString reason = port_.errorString();
        port_.clearError();
        throw VbError(err::CommStateFailed,
                      QStringLiteral("Could not set the line of %1: %2").arg(devicePath_, reason));
    }
}

bool SerialControl::applyLine(const LineSettings& line)
{
    bool applied = port_.setBaudRate(line.baudRate);
    applied = port_.setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) && applied;
    applied = port_.setParity(toQt(line.parity)) && applied;
    applied = port_.setStopBits(toQt(line.stopBits)) && applied;
    applied = port_.setFlowControl(QSerialPort::NoFlowControl) && applied;
    return applied;
}

void SerialControl::setPortOpen(bool open)
{
    if (!open) {
        if (port_.isOpen())
            port_.close();
        keptInput_.clear();
        return;
    }
    if (port_.isOpen())
        throw VbError(err::PortUnavailable, QStringLiteral("Port already open"));
    if (devicePath_.isEmpty())
        throw VbError(err::InvalidPropertyValue, QStringLiteral("No port set"));
    // Qt reports a missing device and a refused one alike on some systems; the link tells
    // the operator different things for the two.
    if (!QFileInfo::exists(devicePath_))
        throw VbError(err::InvalidPortNumber,
                      QStringLiteral("Invalid port number: %1 does not exist").arg(devicePath_));

    port_.clearError();
    if (port_.open(QIODevice::ReadWrite)) {
        lost_ = false;
        keptInput_.clear();
        return;
    }
    const QSerialPort::SerialPortError error = port_.error();
    const QString reason = port_.errorString();
    port_.clearError();
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw VbError(err::InvalidPortNumber,
                          QStringLiteral("Invalid port number: %1: %2").arg(devicePath_, reason));
        case QSerialPort::UnsupportedOperationError:
            throw VbError(err::CommStateFailed,
                          QStringLiteral("Could not set the line of %1: %2").arg(devicePath_, reason));
        default:
            throw VbError(err::PortUnavailable, QStringLiteral("Cannot open %1: %2").arg(devicePath_, reason));
    }
}

QByteArray SerialControl::input()
{
    if (port_.isOpen()) {
        for (int i = 0; i < kMaxReadsPerInput && port_.isOpen() && port_.waitForReadyRead(0); ++i) {
        }
    }
    QByteArray received = std::exchange(keptInput_, {});
    if (port_.isOpen())
        received += port_.readAll();
    return received;
}

void SerialControl::output(const QByteArray& data)
{
    if (!port_.isOpen())
        throw VbError(err::PortNotOpen, QStringLiteral("Operation valid only when the port is open"));
    if (port_.write(data) != data.size())
        throw VbError(err::PortNotOpen, QStringLiteral("Cannot write to %1: %2").arg(devicePath_, port_.errorString()));
    // Hand the bytes to the driver now rather than at the next turn of the event loop, so a
    // character sent from a timer leaves in its tick.
    port_.flush();
}

void SerialControl::onPortError(QSerialPort::SerialPortError error)
{
    // A wait that found nothing reports a timeout; that is the normal quiet line.
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    if (port_.isOpen() && (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)) {
        // Closing drops what Qt had buffered; the bytes that came before the failure still count.
        keptInput_ += port_.readAll();
        lost_ = true;
        port_.close();
    }
}

}  // namespace platform::comm
