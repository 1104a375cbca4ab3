// The serial communications control the indicator link and the external display use: a port
// named as the settings name it, a settings string, open and close, and a read of everything
// received since the last read. Failures are VbErrors with the numbers of CommErrors.h.
#pragma once

#include "platform/comm/LineSettings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace platform::comm {

class SerialControl : public QObject {
    Q_OBJECT

public:
    // Closed, on no port, at "9600,n,8,1".
    explicit SerialControl(QObject* parent = nullptr);
    ~SerialControl() override;

    // The port as the settings give it: a number, a name under /dev or an absolute path
    // (see PortName.h). A text that names no port throws 380; changing it while the port is
    // open throws 8005.
    QString CommPort() const { return commPort_; }
    void setCommPort(const QString& port);
    // The device the port text maps to.
    QString devicePath() const { return devicePath_; }

    // "9600,e,7,1" (see LineSettings.h). An unusable text throws 380 and keeps the old one; on
    // an open port the new line applies at once (8015 when the device refuses it).
    QString Settings() const { return settings_; }
    void setSettings(const QString& settings);

    // Opening throws 8002 when the port does not exist, 8005 when it exists but cannot be
    // opened (in use, no permission, not a serial device), 8015 when the device refuses the
    // line, 380 when no port was set. Closing a closed port does nothing.
    bool PortOpen() const { return port_.isOpen(); }
    void setPortOpen(bool open);

    // Everything received since the previous call, taken from the system now (the caller
    // need not have run the event loop); "" when the port is closed. After the port was lost,
    // the bytes that arrived before the failure, once.
    QByteArray input();
    // Sends the bytes (handed to the driver at once); 8018 when the port is closed.
    void output(const QByteArray& data);

    // True once an open port failed under the program (a device unplugged, a hang-up); the
    // control closed it. Cleared by the next open.
    bool portLost() const { return lost_; }

    // The port as opened, so tests can check the line that was really set.
    const QSerialPort& serialPort() const { return port_; }

private:
    // false when an open device refused part of it
    bool applyLine(const LineSettings& line);
    void onPortError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QByteArray keptInput_;  // read before the port was lost, not yet taken
    QString commPort_;
    QString devicePath_;
    QString settings_;
    LineSettings line_;
    bool lost_ = false;
};

}  // namespace platform::comm
