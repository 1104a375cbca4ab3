// The weighing screen's link to the scale's indicator: opened from the settings over a serial
// line or TCP, it reads the indicator's frames, keeps the live reading as a value for the weigh
// action, shows the weight and the link's state through the screen's IndicatorView, blinks the
// link-error notice, and feeds the external display when its port is set.
//
// The screen owns the link and the view, calls SetComm once from its load, and reads reading()
// when it weighs. All of it runs on the screen's thread, from timers and socket events.
#pragma once

#include "vurno/weighing/ExternalDisplay.h"
#include "vurno/weighing/IndicatorFrames.h"
#include "vurno/weighing/LiveReading.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>

namespace platform::comm {
class SerialControl;
class TcpClientControl;
}  // namespace platform::comm

namespace platform::forms {
class FormTimer;
}

namespace vurno {

class IndicatorView;

class IndicatorLink : public QObject {
    Q_OBJECT

public:
    enum class Mode { None, Serial, Tcp };

    static constexpr int kPollIntervalMs = 1000;
    static constexpr int kBlinkIntervalMs = 200;
    static constexpr int kExtDisplayIntervalMs = 5;
    // A dropped TCP connection is tried again this often; an attempt still hanging after two
    // of these periods is given up and started afresh.
    static constexpr int kReconnectIntervalMs = 3000;

    static inline const QColor kStableColour{0x00, 0xC0, 0x00};
    static inline const QColor kUnstableColour{0xFF, 0x00, 0x00};

    // The view must outlive the link (the screen owns both).
    explicit IndicatorLink(IndicatorView& view, QObject* parent = nullptr);
    ~IndicatorLink() override;

    // Opens the link from section [Vurno] of the settings file: Protokol "RS" (exactly) means the
    // serial line on Commport at CommBaudrate with even parity, 7 data bits, 1 stop bit; anything
    // else means TCP to IPAddress:IPPort. Failures are reported in a box; the screen works on
    // without a link. Then opens the external display when ExtDisplayPort names a port.
    void SetComm();
    // One serial poll (Tmr).
    void BacaTimbangan();

    LiveReading reading() const { return reading_; }
    Mode mode() const { return mode_; }
    // The external display's text, as txtbalikangka shows it.
    QString txtbalikangka() const { return externalText_; }

    // The link's controls; the link owns them.
    platform::comm::SerialControl* Comm;
    platform::comm::TcpClientControl* tcpClient;
    platform::comm::SerialControl* commExtDisplay;
    platform::forms::FormTimer* Tmr;
    platform::forms::FormTimer* tmrComError;
    platform::forms::FormTimer* tmrExtDisplay;
    platform::forms::FormTimer* tmrReconnect;

    void Tmr_Timer();
    void tmrComError_Timer();
    void tmrExtDisplay_Timer();
    void tmrReconnect_Timer();
    void tcpClient_Connect();
    void tcpClient_DataArrival(qint64 bytesTotal);
    void tcpClient_Close();
    void tcpClient_Error(int number, const QString& description);

signals:
    // After every change of the live reading.
    void readingChanged(const vurno::LiveReading& reading);

private:
    void openIndicator();
    void openSerial();
    void openTcp();
    void openExternalDisplay();
    QString setting(const QString& key, const QString& defaultValue = {}) const;

    void showFrame(const IndicatorFrame& frame);
    void showConnected();
    void showDisconnected();
    void connectionLost();
    void reopenLostSerialPort();
    void setReading(const LiveReading& reading);

    IndicatorView& view_;
    Mode mode_ = Mode::None;
    LiveReading reading_;
    SerialFrameReader serialFrames_;
    TcpFrameReader tcpFrames_;
    ExternalDisplay extDisplay_;
    std::unique_ptr<DisplayPort> extDisplayPort_;
    QString externalText_ = QStringLiteral("123");  // as the screen's text box starts
    bool errorLabelVisible_ = true;
    int stalledTicks_ = 0;
};

}  // namespace vurno
