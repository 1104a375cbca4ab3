// Where the simulated indicator writes: every client connected to its TCP port, or the master
// side of a pseudo-terminal whose slave the program under test opens as its serial port.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;
class QTcpServer;

namespace indicatorsim {

class Channel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The first line the simulator prints: where to connect.
    virtual QString endpoint() const = 0;
    virtual void write(const QByteArray& bytes) = 0;

signals:
    // A reader arrived who has seen nothing yet (a new TCP client).
    void readerJoined();
};

class TcpChannel final : public Channel {
    Q_OBJECT

public:
    explicit TcpChannel(QObject* parent = nullptr);
    // false with `error` set when the port cannot be listened on.
    bool listen(const QString& address, quint16 port, QString& error);
    QString endpoint() const override;
    void write(const QByteArray& bytes) override;

private:
    QTcpServer* server_;
};

class PtyChannel final : public Channel {
    Q_OBJECT

public:
    explicit PtyChannel(QObject* parent = nullptr);
    ~PtyChannel() override;
    bool open(QString& error);
    QString endpoint() const override { return slavePath_; }
    // Bytes the slave side cannot take now (its reader is away and its buffer full) are dropped,
    // as a real line drops them.
    void write(const QByteArray& bytes) override;

private:
    int master_ = -1;
    int slave_ = -1;  // held open so the path stays and the line keeps its raw settings
    QString slavePath_;
    QSocketNotifier* drain_ = nullptr;
};

}  // namespace indicatorsim
