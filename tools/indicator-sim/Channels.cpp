// The simulator's TCP and pseudo-terminal channels.
#include "Channels.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace indicatorsim {

// Carries the simulator's bytes to whoever reads them, over TCP or through a pseudo-terminal, and
// discards what comes back. Accepting clients and discarding input hang on Qt signals, so both
// need a running event loop. A TCP client is kept as a child object of the channel, and that child
// list is what write() goes through.
TcpChannel::TcpChannel(QObject* parent) : Channel(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            // Sockets start as children of the server, where write() would not find them.
            client->setParent(this);
            client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // Deleted later because the socket is still emitting this signal.
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
            emit readerJoined();
        }
    });
}

bool TcpChannel::listen(const QString& address, quint16 port, QString& error)
{
    // With port 0 the system picks a free port, which endpoint() then reports.
    if (server_->listen(QHostAddress(address), port))
        return true;
    error = server_->errorString();
    return false;
}

QString TcpChannel::endpoint() const
{
    return QStringLiteral("%1:%2").arg(server_->serverAddress().toString()).arg(server_->serverPort());
}

void TcpChannel::write(const QByteArray& bytes)
{
    // A disconnected client stays a child until its deferred deletion, hence the state check.
    for (QTcpSocket* client : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
        if (client->state() == QAbstractSocket::ConnectedState)
            client->write(bytes);
}

PtyChannel::PtyChannel(QObject* parent) : Channel(parent) {}

PtyChannel::~PtyChannel()
{
    // -1 means never opened.
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

bool PtyChannel::open(QString& error)
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    // Raw from the start: no echo back to us and no CR turned into LF before the port is opened.
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
    // Whatever the program under test sends is read and dropped, so its writes never stall.
    drain_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(drain_, &QSocketNotifier::activated, this, [this] {
        char buffer[256];
        // The master is non-blocking, so read() returns -1 once nothing is left and the loop ends.
        while (::read(master_, buffer, sizeof buffer) > 0) {
        }
    });
    return true;
}

void PtyChannel::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        // A write may be partial: if 6 of 10 bytes are taken, the next round offers the last 4.
        done += n;
    }
}

}  // namespace indicatorsim
