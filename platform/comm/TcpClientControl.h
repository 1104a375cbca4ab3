// The TCP client control the indicator link uses: a remote host and port, a connection started
// without waiting, the arrived data read at once, and the connection's events as signals.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace platform::comm {

class TcpClientControl : public QObject {
    Q_OBJECT

public:
    enum class State { Closed, Connecting, Connected };

    explicit TcpClientControl(QObject* parent = nullptr);
    ~TcpClientControl() override;

    QString RemoteHost() const { return remoteHost_; }
    void setRemoteHost(const QString& host);
    // 1 to 65535; anything else throws 380 and keeps the old port. 0 until set.
    int RemotePort() const { return remotePort_; }
    void setRemotePort(qint64 port);

    // Starts connecting and returns at once; the outcome arrives as connected() or error().
    // Throws 380 when no host or port is set, 40020 when not closed.
    void Connect();
    // Ends the connection or the attempt; signals nothing. Data not yet read is dropped.
    void Close();

    State state() const;
    // Everything arrived and not yet read.
    QByteArray getData();

signals:
    void connected();
    void dataArrival(qint64 bytesTotal);
    // The other end closed the connection.
    void closed();
    // An attempt failed or a connection broke; numbers as in CommErrors.h.
    void error(int number, const QString& description);

private:
    void onSocketError(QAbstractSocket::SocketError socketError);
    void onDisconnected();

    QTcpSocket socket_;
    QString remoteHost_;
    int remotePort_ = 0;
    bool closing_ = false;  // inside Close(): the socket's own signals are ours, not the peer's
};

}  // namespace platform::comm
