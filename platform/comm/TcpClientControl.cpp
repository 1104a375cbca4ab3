// The TCP client control on QTcpSocket.
#include "platform/comm/TcpClientControl.h"

#include "platform/comm/CommErrors.h"
#include "platform/vb/VbError.h"

namespace platform::comm {
namespace {

// Runs one outgoing TCP connection at a time on a QTcpSocket and passes its events on as signals.
// Connect() only starts an attempt; the result comes back through the socket signals wired in the
// constructor, or through the timer that ends a slow attempt. The state is read from the socket on
// demand, so there is no second copy to keep in step. closing_ is raised around each abort() so
// that the slots stay silent when this side ends the connection.
int numberOf(QAbstractSocket::SocketError socketError)
{
    switch (socketError) {
        case QAbstractSocket::ConnectionRefusedError:
            return err::ConnectionRefused;
        case QAbstractSocket::HostNotFoundError:
            return err::HostNotFound;
        case QAbstractSocket::SocketTimeoutError:
            return err::TimedOut;
        case QAbstractSocket::NetworkError:
            return err::HostUnreachable;
        case QAbstractSocket::RemoteHostClosedError:
            return err::ConnectionReset;
        // Errors without a number of their own share this one; the description sent along still
        // carries the socket's own text.
        default:
            return err::ConnectionAborted;
    }
}

}  // namespace

TcpClientControl::TcpClientControl(QObject* parent) : QObject(parent)
{
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &TcpClientControl::onConnectTimeLimit);
    // Connected before the relay below, and Qt calls slots in that order, so the timer has stopped
    // before a listener of connected() runs.
    connect(&socket_, &QTcpSocket::connected, &connectTimer_, &QTimer::stop);
    connect(&socket_, &QTcpSocket::connected, this, &TcpClientControl::connected);
    // Reports all unread bytes, not just the new ones: 10 left unread and 5 more arriving give 15.
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { emit dataArrival(socket_.bytesAvailable()); });
    connect(&socket_, &QTcpSocket::disconnected, this, &TcpClientControl::onDisconnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpClientControl::onSocketError);
}

TcpClientControl::~TcpClientControl()
{
    closing_ = true;  // no signals out of a control being destroyed
    socket_.abort();
}

void TcpClientControl::setRemoteHost(const QString& host)
{
    remoteHost_ = host.trimmed();
}

void TcpClientControl::setRemotePort(qint64 port)
{
    // Checked at full width, before any narrowing: cast to quint16 in Connect(), 65537 would
    // become port 1.
    if (port < 1 || port > 65535)
        throw VbError(err::InvalidPropertyValue, QStringLiteral("Invalid remote port: %1").arg(port));
    remotePort_ = static_cast<int>(port);
}

void TcpClientControl::Connect()
{
    if (remoteHost_.isEmpty())
        throw VbError(err::InvalidPropertyValue, QStringLiteral("No remote host set"));
    if (remotePort_ == 0)
        throw VbError(err::InvalidPropertyValue, QStringLiteral("No remote port set"));
    // A socket still in ClosingState passes this test, because state() counts it as Closed; the
    // next step deals with it.
    if (state() != State::Closed)
        throw VbError(err::InvalidOperation, QStringLiteral("Invalid operation at current state"));
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        Close();  // still flushing an old connection: it has no further use
    socket_.connectToHost(remoteHost_, static_cast<quint16>(remotePort_));
    // If the attempt already ended inside connectToHost(), there is nothing left to time.
    if (state() == State::Connecting)
        connectTimer_.start(connectTimeLimitMs_);
}

void TcpClientControl::Close()
{
    connectTimer_.stop();
    // abort() emits disconnected() before it returns, so the flag must be up before the call and
    // come down only after it.
    closing_ = true;
    socket_.abort();
    closing_ = false;
}

TcpClientControl::State TcpClientControl::state() const
{
    switch (socket_.state()) {
        case QAbstractSocket::UnconnectedState:
        case QAbstractSocket::ClosingState:
            return State::Closed;
        case QAbstractSocket::ConnectedState:
            return State::Connected;
        default:
            return State::Connecting;
    }
}

QByteArray TcpClientControl::getData()
{
    return socket_.readAll();
}

void TcpClientControl::onDisconnected()
{
    if (!closing_)
        emit closed();
}

void TcpClientControl::onConnectTimeLimit()
{
    // Without this test a late timeout would make Close() drop a connection that had just been
    // made.
    if (state() != State::Connecting)
        return;
    // Closed before the signal, so a listener may call Connect() again from its error handler.
    Close();
    emit error(err::TimedOut, QStringLiteral("No connection to %1:%2 within %3 ms")
                                  .arg(remoteHost_)
                                  .arg(remotePort_)
                                  .arg(connectTimeLimitMs_));
}

void TcpClientControl::onSocketError(QAbstractSocket::SocketError socketError)
{
    connectTimer_.stop();
    // The peer's orderly close also arrives as disconnected(), which says it as closed().
    if (closing_ || socketError == QAbstractSocket::RemoteHostClosedError)
        return;
    emit error(numberOf(socketError), socket_.errorString());
}

}  // namespace platform::comm
