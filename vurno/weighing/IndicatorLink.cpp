// The indicator link: opening, the serial poll, the TCP reads, the blink, the external display.
#include "vurno/weighing/IndicatorLink.h"

#include "platform/comm/CommErrors.h"
#include "platform/comm/SerialControl.h"
#include "platform/comm/TcpClientControl.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Format.h"
#include "platform/vb/VbError.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/IndicatorView.h"
#include "vurno/weighing/SerialDisplayPort.h"

namespace vurno {
namespace {

using platform::VbError;
using platform::forms::FormTimer;
using platform::forms::MsgBox;
using platform::forms::vbCritical;
using platform::forms::vbOKOnly;

// Visual Basic's run-time error number for a type mismatch; it ends up in the title of the error
// box.
constexpr int kTypeMismatch = 13;
// Reconnect ticks after which an attempt that is still connecting is given up.
constexpr int kStalledTicks = 2;

const QString kSection = QStringLiteral("Vurno");
const QString kNoWeight = QStringLiteral("- - - - -");
const QString kStableMark = QStringLiteral("O");
const QString kConnected = QStringLiteral("Weighing Indicator Connected");
const QString kDisconnected = QStringLiteral("Weighing Indicator Disconnected");
const QString kPanelNormal = QStringLiteral("Komunikasi Normal");
const QString kPanelError = QStringLiteral("Komunikasi Error");

const QString kNoPortSet = QStringLiteral("Port komunikasi belum disetting, Silahkan input di menu pengaturan!");
const QString kNoPortSetTitle = QStringLiteral("Vurno Software");
const QString kPortProblem = QStringLiteral("Ada masalah pada port yang anda pilih");
const QString kPortSettingsFault = QStringLiteral("Ada Kesalahan pengaturan port");
const QString kDisplayPortProblem = QStringLiteral("Ada masalah pada port display eksternal yang anda pilih");
const QString kDisplayPortSettingsFault = QStringLiteral("Ada Kesalahan pengaturan port display eksternal");

// Only an invalid port number selects the first text. Anything else gets the second, so an IPPort
// of "abc" shows kPortSettingsFault under the title "Pesan Error - 13".
void reportPortError(const VbError& error, const QString& missingPortText, const QString& otherText)
{
    MsgBox(error.number() == platform::comm::err::InvalidPortNumber ? missingPortText : otherText,
           vbOKOnly | vbCritical, QStringLiteral("Pesan Error - %1").arg(error.number()));
}

// IPPort as a whole number, as the old Long conversion took it (blanks around it allowed).
qint64 remotePortOf(const QString& text)
{
    // An empty text, "80a" and "12.5" all leave ok false, while " 8080 " gives 8080.
    bool ok = false;
    const qint64 port = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw VbError(kTypeMismatch, QStringLiteral("Type mismatch: IPPort \"%1\"").arg(text));
    return port;
}

}  // namespace

// The controls and timers are children of this object and go with it, but the view is held by
// reference and must outlive the link. The display port is built from *commExtDisplay, so that
// member has to be initialised first, which the declaration order in the class decides, not this
// list.
IndicatorLink::IndicatorLink(IndicatorView& view, QObject* parent)
    : QObject(parent),
      Comm(new platform::comm::SerialControl(this)),
      tcpClient(new platform::comm::TcpClientControl(this)),
      commExtDisplay(new platform::comm::SerialControl(this)),
      Tmr(new FormTimer(this)),
      tmrComError(new FormTimer(this)),
      tmrExtDisplay(new FormTimer(this)),
      tmrReconnect(new FormTimer(this)),
      view_(view),
      extDisplayPort_(std::make_unique<SerialDisplayPort>(*commExtDisplay))
{
    Tmr->setInterval(kPollIntervalMs);
    tmrComError->setEnabled(false);
    tmrComError->setInterval(kBlinkIntervalMs);
    // Runs only while the display's port is open: with nothing to send, 200 wake-ups a second
    // would do nothing but reset the position.
    tmrExtDisplay->setEnabled(false);
    tmrExtDisplay->setInterval(kExtDisplayIntervalMs);
    tmrReconnect->setEnabled(false);
    tmrReconnect->setInterval(kReconnectIntervalMs);

    // The two links are driven differently: a serial line is polled by Tmr, while a TCP connection
    // reports its own data, loss and errors, with tmrReconnect only retrying.
    connect(Tmr, &FormTimer::Timer, this, &IndicatorLink::Tmr_Timer);
    connect(tmrComError, &FormTimer::Timer, this, &IndicatorLink::tmrComError_Timer);
    connect(tmrExtDisplay, &FormTimer::Timer, this, &IndicatorLink::tmrExtDisplay_Timer);
    connect(tmrReconnect, &FormTimer::Timer, this, &IndicatorLink::tmrReconnect_Timer);
    connect(tcpClient, &platform::comm::TcpClientControl::connected, this, &IndicatorLink::tcpClient_Connect);
    connect(tcpClient, &platform::comm::TcpClientControl::dataArrival, this, &IndicatorLink::tcpClient_DataArrival);
    connect(tcpClient, &platform::comm::TcpClientControl::closed, this, &IndicatorLink::tcpClient_Close);
    connect(tcpClient, &platform::comm::TcpClientControl::error, this, &IndicatorLink::tcpClient_Error);
}

IndicatorLink::~IndicatorLink() = default;

QString IndicatorLink::setting(const QString& key, const QString& defaultValue) const
{
    return ReadINI(kSection, key, defaultValue, mdlGlbVar::IniFile);
}

// Each half catches its own VbError, so an indicator that fails to open does not keep the external
// display from opening.
void IndicatorLink::SetComm()
{
    openIndicator();
    openExternalDisplay();
}

void IndicatorLink::openIndicator()
{
    try {
        // Only the exact text "RS" selects the serial line; any other value, "rs" included, goes
        // to TCP.
        if (setting(QStringLiteral("Protokol")) == u"RS")
            openSerial();
        else
            openTcp();
    } catch (const VbError& error) {
        // With no mode the poll returns at once, so a link that could not be opened is reported by
        // the box below and not retried by Tmr.
        mode_ = Mode::None;
        reportPortError(error, kPortProblem, kPortSettingsFault);
    }
}

void IndicatorLink::openSerial()
{
    const QString port = setting(QStringLiteral("Commport"));
    if (port.isEmpty()) {
        MsgBox(kNoPortSet, vbOKOnly | vbCritical, kNoPortSetTitle);
        return;
    }
    Comm->setCommPort(port);
    // The indicator's line is fixed; the parity and stop-bit keys the settings screen stores
    // are not read.
    Comm->setSettings(setting(QStringLiteral("CommBaudrate")) + QStringLiteral(",e,7,1"));
    Comm->setPortOpen(true);
    // Half a frame left from an earlier opening must not be joined to the first bytes of this one.
    serialFrames_.clear();
    // Set last, so that a throw from the steps above never leaves the poll running on a port that
    // did not open.
    mode_ = Mode::Serial;
}

void IndicatorLink::openTcp()
{
    tcpClient->setRemoteHost(setting(QStringLiteral("IPAddress")));
    tcpClient->setRemotePort(remotePortOf(setting(QStringLiteral("IPPort"))));
    tcpClient->Connect();
    mode_ = Mode::Tcp;
    // Also watches the first attempt, which may hang on an address where nothing answers.
    stalledTicks_ = 0;
    tmrReconnect->setEnabled(true);
}

void IndicatorLink::openExternalDisplay()
{
    const QString port = setting(QStringLiteral("ExtDisplayPort"));
    // Having no external display is a normal setup, so nothing is reported; a port name of blanks
    // counts as none.
    if (port.trimmed().isEmpty())
        return;
    try {
        commExtDisplay->setCommPort(port);
        commExtDisplay->setSettings(setting(QStringLiteral("ExtDisplayBaudrate"), QStringLiteral("9600")) +
                                    QStringLiteral(",n,8,1"));
        commExtDisplay->setPortOpen(true);
        // Reached only when the port opened; after a throw the timer is not started here.
        tmrExtDisplay->setEnabled(true);
    } catch (const VbError& error) {
        reportPortError(error, kDisplayPortProblem, kDisplayPortSettingsFault);
    }
}

void IndicatorLink::Tmr_Timer()
{
    BacaTimbangan();
}

void IndicatorLink::BacaTimbangan()
{
    // TCP frames come in through tcpClient_DataArrival, so there is nothing to poll for them.
    if (mode_ != Mode::Serial)
        return;
    if (!Comm->PortOpen()) {
        reopenLostSerialPort();
        if (!Comm->PortOpen()) {
            showDisconnected();
            return;
        }
    }
    const QByteArray buf = Comm->input();
    // A poll without bytes counts as a lost link, so the indicator has to send something within
    // every poll interval. Bytes read from a port that is already lost are dropped.
    if (Comm->portLost() || buf.isEmpty()) {
        showDisconnected();
        return;
    }
    // When one poll completes several frames only the newest is shown. With fewer than 14 bytes
    // and no frame, say the first 8 of one, the screen stays as it is and the next poll can
    // complete it.
    if (const auto frame = serialFrames_.take(buf)) {
        showFrame(*frame);
        return;
    }
    // A whole frame's worth of bytes and still no frame: the line carries something else (a
    // wrong baud rate, noise), and the last weight must not stay on screen as if current.
    if (buf.size() >= kSerialFrameLength)
        showDisconnected();
}

void IndicatorLink::reopenLostSerialPort()
{
    // The disconnected state on screen is the report; a box every second would not help.
    try {
        // Uses the port and settings given in openSerial. A failure is not passed on: the caller
        // sees it by asking PortOpen again.
        Comm->setPortOpen(true);
        serialFrames_.clear();
    } catch (const VbError&) {
    }
}

// The screen does not turn to connected here; that waits for the first complete frame, which shows
// that the indicator really sends.
void IndicatorLink::tcpClient_Connect()
{
    stalledTicks_ = 0;
    tmrReconnect->setEnabled(false);
    tcpFrames_.clear();  // nothing of an earlier connection belongs to this one
}

void IndicatorLink::tcpClient_DataArrival(qint64)
{
    // An arrival that completes no frame changes nothing on screen; its unfinished part waits in
    // the reader.
    if (const auto frame = tcpFrames_.take(tcpClient->getData()))
        showFrame(*frame);
}

void IndicatorLink::tcpClient_Close()
{
    connectionLost();
}

void IndicatorLink::tcpClient_Error(int, const QString&)
{
    connectionLost();
}

void IndicatorLink::connectionLost()
{
    showDisconnected();
    tcpFrames_.clear();
    // The retry is left to the timer rather than made here, so a host that refuses at once cannot
    // drive error and Connect round in a tight loop.
    tmrReconnect->setEnabled(true);
}

void IndicatorLink::tmrReconnect_Timer()
{
    using State = platform::comm::TcpClientControl::State;
    switch (tcpClient->state()) {
        case State::Connected:
            tmrReconnect->setEnabled(false);
            stalledTicks_ = 0;
            return;
        case State::Connecting:
            // With kStalledTicks at 2, the first tick counts to 1 and leaves the attempt alone;
            // the second reaches 2, shows the link as down and starts over below.
            if (++stalledTicks_ < kStalledTicks)
                return;
            showDisconnected();
            break;
        case State::Closed:
            break;
    }
    // The new attempt gets its full number of ticks again.
    stalledTicks_ = 0;
    // Ends a hung attempt before the next one starts on the same control.
    tcpClient->Close();
    try {
        tcpClient->Connect();
    } catch (const VbError&) {
        // Host and port were accepted at opening; the next tick tries again.
    }
}

void IndicatorLink::tmrComError_Timer()
{
    errorLabelVisible_ = !errorLabelVisible_;
    view_.showErrorLabel(errorLabelVisible_);
}

void IndicatorLink::tmrExtDisplay_Timer()
{
    // The text is handed over afresh on every tick. For a weight of up to seven digits it has 8
    // characters, so a cycle takes 10 ticks, about 50 ms at 200 ticks a second.
    extDisplay_.step(externalText_, *extDisplayPort_);
}

void IndicatorLink::showFrame(const IndicatorFrame& frame)
{
    view_.showWeightText(platform::vb::Format(frame.weight, QStringLiteral("#,##0")));
    view_.showWeightColour(frame.stable ? kStableColour : kUnstableColour);
    view_.showStatusMark(frame.stable ? kStableMark : QString());
    // Padding to seven digits keeps the length steady while the weight changes: 12340 becomes
    // "0012340" and is sent as "0432100=", lowest digit first.
    externalText_ = Balikangka(platform::vb::Format(frame.weight, QStringLiteral("0000000")));
    view_.showExternalText(externalText_);
    showConnected();
    // Comes last, so that whoever handles readingChanged finds the view already showing this
    // frame.
    setReading({frame.weight, frame.stable, true});
}

void IndicatorLink::showConnected()
{
    view_.showPanelText(kPanelNormal);
    tmrComError->setEnabled(false);
    view_.showErrorNotice(false);
    view_.showLinkStatus(kConnected);
}

void IndicatorLink::showDisconnected()
{
    // The colours stay as the last frame left them.
    view_.showWeightText(kNoWeight);
    view_.showLinkStatus(kDisconnected);
    view_.showStatusMark(QString());
    view_.showPanelText(kPanelError);
    tmrComError->setEnabled(true);
    view_.showErrorNotice(true);
    // An empty reading replaces the last weight, so listeners cannot go on using it as current.
    setReading({});
}

void IndicatorLink::setReading(const LiveReading& reading)
{
    // The indicator repeats the same weight and a dead line is reported at every poll; listeners
    // hear only of a change.
    if (reading == reading_)
        return;
    // Stored before the signal, so a slot that asks the link for its reading gets the new one.
    reading_ = reading;
    emit readingChanged(reading_);
}

}  // namespace vurno
