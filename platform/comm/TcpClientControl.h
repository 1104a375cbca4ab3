// The TCP client control the indicator link uses: a remote host and port, a connection started
// without waiting and given up after a short time limit, the arrived data read at once, and the
// connection's events as signals.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace platform::comm {

class TcpClientControl : public QObject {
    Q_OBJECT

public:
    enum class State { Closed, Connecting, Connected };

    // An indicator on the local network answers within a fraction of a second; one that is off
    // or cut off never does, and the system's own limit (minutes) would leave the operator
    // looking at an empty weight with no word why.
    static constexpr int kConnectTimeLimitMs = 2000;

    explicit TcpClientControl(QObject* parent = nullptr);
    ~TcpClientControl() override;

    QString RemoteHost() const { return remoteHost_; }
    void setRemoteHost(const QString& host);
    // 1 to 65535; anything else throws 380 and keeps the old port. 0 until set.
    int RemotePort() const { return remotePort_; }
    void setRemotePort(qint64 port);

    // How long an attempt may take before it is given up; for the next Connect().
    int connectTimeLimit() const { return connectTimeLimitMs_; }
    void setConnectTimeLimit(int milliseconds) { connectTimeLimitMs_ = milliseconds; }

    // Starts connecting and returns at once; the outcome arrives as connected() or error(). An
    // attempt still pending after the time limit is ended, with error() (err::TimedOut).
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
    void onConnectTimeLimit();

    QTcpSocket socket_;
    QTimer connectTimer_;
    int connectTimeLimitMs_ = kConnectTimeLimitMs;
    QString remoteHost_;
    int remotePort_ = 0;
    bool closing_ = false;  // inside Close(): the socket's own signals are ours, not the peer's
};

}  // namespace platform::comm
