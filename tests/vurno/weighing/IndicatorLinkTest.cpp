// The indicator link: opening from the settings and its messages, the serial poll over a
// pseudo-terminal, the TCP reads from a loopback server, the blink and the external display.
#include "vurno/weighing/IndicatorLink.h"

#include "LinkFixture.h"
#include "Printers.h"
#include "WaitFor.h"
#include "platform/comm/SerialControl.h"
#include "platform/comm/TcpClientControl.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/MsgBox.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SilentListener.h"

#include <QPointer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::LinkFixture;
using testing::runEventsFor;
using testing::waitFor;
using testsupport::PseudoTerminal;

// Drives the link from opening to reading over both of its paths, with a pseudo-terminal as the
// serial device and a loopback server as the TCP indicator. Settings are written before openLink,
// because mode, port and speed follow from what they hold at that moment. The serial tests put
// bytes on the line and tick the poll timer by hand, while the TCP tests send bytes and let the
// event loop carry them in. Both then compare the link's reading with what reached the screen.
// Timers are ticked directly where waiting out their periods would slow the tests.
constexpr const char* kPortProblem = "Ada masalah pada port yang anda pilih";
constexpr const char* kSettingsFault = "Ada Kesalahan pengaturan port";
constexpr const char* kNoPort = "Port komunikasi belum disetting, Silahkan input di menu pengaturan!";

// ---- opening ----

class SetCommTest : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.isValid());
        // Port 0 lets the system pick a free port, so the real number is known only after listen;
        // expand reads it back for "$PORT".
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }

    // "$PTY" and "$PORT" stand for the test's pseudo-terminal and listening port.
    QString expand(const char* text) const
    {
        // A nullptr in the table becomes a null QString, which keeps "key missing" apart from the
        // empty string of "no port set". Both must end in the same message.
        if (text == nullptr)
            return QString();
        QString value = QString::fromLatin1(text);
        value.replace(QStringLiteral("$PTY"), pty.slavePath());
        value.replace(QStringLiteral("$PORT"), QString::number(server.serverPort()));
        return value;
    }

    PseudoTerminal pty;
    QTcpServer server;
};

// Opens the link once per row and checks the mode, the message box and which of the two
// connections is open afterwards. A failed opening must leave both closed.
TEST_F(SetCommTest, MessagesAndModes)
{
    // Only the exact text "RS" selects serial; "rs", an empty Protokol and a missing one all go to
    // TCP. A blank Commport has its own message, a device that cannot be opened gives 8002, and a
    // bad baud rate gives 380. IPPort splits in two: empty or "50x" is no number and gives 13,
    // while 0 and 70000 are numbers outside 1 to 65535 and give 380.
    const struct {
        const char* name;
        const char *protokol, *commport, *baud, *address, *port;
        IndicatorLink::Mode mode;
        const char* prompt;  // nullptr: no box
        const char* title;
    } cases[] = {
        {"serial on the pty", "RS", "$PTY", "9600", nullptr, nullptr, IndicatorLink::Mode::Serial, nullptr, nullptr},
        {"no port set", "RS", "", "9600", nullptr, nullptr, IndicatorLink::Mode::None, kNoPort, "Vurno Software"},
        {"port key missing", "RS", nullptr, "9600", nullptr, nullptr, IndicatorLink::Mode::None, kNoPort,
         "Vurno Software"},
        {"missing device", "RS", "/dev/no-such-indicator-port", "9600", nullptr, nullptr, IndicatorLink::Mode::None,
         kPortProblem, "Pesan Error - 8002"},
        {"missing tty name", "RS", "ttyNoSuchPort9", "9600", nullptr, nullptr, IndicatorLink::Mode::None, kPortProblem,
         "Pesan Error - 8002"},
        {"port number 0", "RS", "0", "9600", nullptr, nullptr, IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
        {"no baud rate", "RS", "$PTY", "", nullptr, nullptr, IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
        {"baud rate not a number", "RS", "$PTY", "fast", nullptr, nullptr, IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
        {"tcp", "TCP", nullptr, nullptr, "127.0.0.1", "$PORT", IndicatorLink::Mode::Tcp, nullptr, nullptr},
        {"empty Protokol is tcp", "", nullptr, nullptr, "127.0.0.1", "$PORT", IndicatorLink::Mode::Tcp, nullptr,
         nullptr},
        {"lower-case rs is tcp", "rs", "$PTY", "9600", "127.0.0.1", "$PORT", IndicatorLink::Mode::Tcp, nullptr,
         nullptr},
        {"lower-case rs without IPPort", "rs", "$PTY", "9600", "127.0.0.1", "", IndicatorLink::Mode::None,
         kSettingsFault, "Pesan Error - 13"},
        {"nothing set at all", nullptr, nullptr, nullptr, nullptr, nullptr, IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 13"},
        {"empty IPPort", "TCP", nullptr, nullptr, "127.0.0.1", "", IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 13"},
        {"IPPort not a number", "TCP", nullptr, nullptr, "127.0.0.1", "50x", IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 13"},
        {"IPPort 70000", "TCP", nullptr, nullptr, "127.0.0.1", "70000", IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
        {"IPPort 0", "TCP", nullptr, nullptr, "127.0.0.1", "0", IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
        {"no address", "TCP", nullptr, nullptr, "", "$PORT", IndicatorLink::Mode::None, kSettingsFault,
         "Pesan Error - 380"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // writeSettings leaves keys it is not given as they were, so the file is removed to start
        // each row from nothing.
        QFile::remove(mdlGlbVar::IniFile);
        writeSettings({{QStringLiteral("Protokol"), expand(c.protokol)},
                       {QStringLiteral("Commport"), expand(c.commport)},
                       {QStringLiteral("CommBaudrate"), expand(c.baud)},
                       {QStringLiteral("IPAddress"), expand(c.address)},
                       {QStringLiteral("IPPort"), expand(c.port)}});
        boxes->clear();
        // An answer is queued only where a box is expected, so the queue is empty again when the
        // row ends.
        if (c.prompt != nullptr)
            boxes->answer(vbOK);
        // The count is compared as a difference because the view lives on from row to row.
        const int callsBefore = view.calls;
        openLink();

        EXPECT_EQ(link->mode(), c.mode);
        if (c.prompt == nullptr) {
            EXPECT_TRUE(boxes->shown().empty());
        } else {
            // Fatal on failure, since last() below needs a box to look at.
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->last().prompt, QString::fromLatin1(c.prompt));
            EXPECT_EQ(boxes->last().title, QString::fromLatin1(c.title));
            EXPECT_EQ(boxes->last().style, vbOKOnly | vbCritical);
        }
        expectBoxesSettled();  // before the next case's clear forgets it
        // Holds for the TCP and None rows too: there the serial port must stay closed, even when
        // the row names a pseudo-terminal that could be opened.
        EXPECT_EQ(link->Comm->PortOpen(), c.mode == IndicatorLink::Mode::Serial);
        // Compared with Closed rather than Connected, because right after opening the attempt may
        // still be under way.
        EXPECT_EQ(link->tcpClient->state() != platform::comm::TcpClientControl::State::Closed,
                  c.mode == IndicatorLink::Mode::Tcp);
        // Opening alone shows nothing: the screen keeps its design values.
        EXPECT_EQ(view.calls, callsBefore);

        // The link goes first so that the pseudo-terminal is free for the next row. Connections it
        // made to the server are then taken off the queue and deleted, and a null pointer ends the
        // loop.
        link.reset();
        while (QTcpSocket* accepted = server.nextPendingConnection())
            delete accepted;
    }
}

// After a failed opening the poll timer may still be ticked: it neither touches the view nor
// brings the box up again, so the operator sees the message once.
TEST_F(SetCommTest, ScreenWorksOnWithoutALink)
{
    writeSettings(
        {{QStringLiteral("Protokol"), QStringLiteral("RS")}, {QStringLiteral("Commport"), QStringLiteral("")}});
    boxes->answer(vbOK);
    openLink();
    ASSERT_EQ(boxes->shown().size(), 1u);
    for (int i = 0; i < 3; ++i)
        link->Tmr->tick();
    EXPECT_EQ(view.calls, 0);
    // The design text is still there, not a disconnected notice: without a link there is nothing
    // that could have been lost.
    EXPECT_EQ(view.weightText, QStringLiteral("- - - - -"));
    EXPECT_FALSE(link->reading().connected);
    EXPECT_EQ(boxes->shown().size(), 1u);
}

// The baud rate is taken from the settings, but the frame format is not: "n" and "2" are stored
// here and the port still opens with even parity and one stop bit.
TEST_F(SetCommTest, SerialLineIsEvenParitySevenDataBitsOneStopBit)
{
    writeSettings({{QStringLiteral("Protokol"), QStringLiteral("RS")},
                   {QStringLiteral("Commport"), pty.slavePath()},
                   {QStringLiteral("CommBaudrate"), QStringLiteral("4800")},
                   // Stored by the settings screen, never read: the line is fixed.
                   {QStringLiteral("commParity"), QStringLiteral("n")},
                   {QStringLiteral("commStopbit"), QStringLiteral("2")}});
    openLink();
    const QSerialPort& port = link->Comm->serialPort();
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
}

// Opens three links in turn over one settings file: without a display port, with one, and with a
// display speed as well.
TEST_F(SetCommTest, ExternalDisplayOpensOnlyWhenNamed)
{
    writeSettings({{QStringLiteral("Protokol"), QStringLiteral("RS")},
                   {QStringLiteral("Commport"), pty.slavePath()},
                   {QStringLiteral("CommBaudrate"), QStringLiteral("9600")}});
    openLink();
    EXPECT_FALSE(link->commExtDisplay->PortOpen());
    EXPECT_FALSE(link->tmrExtDisplay->enabled());
    // Closes the indicator's port before the next link opens the same pseudo-terminal.
    link.reset();

    PseudoTerminal display;
    ASSERT_TRUE(display.isValid());
    // Adds one key; the indicator settings written above stay in force, which is why this opening
    // brings no box.
    writeSettings({{QStringLiteral("ExtDisplayPort"), display.slavePath()}});
    openLink();
    ASSERT_TRUE(link->commExtDisplay->PortOpen());
    EXPECT_TRUE(link->tmrExtDisplay->running());
    EXPECT_EQ(link->tmrExtDisplay->interval(), 5);
    const QSerialPort& port = link->commExtDisplay->serialPort();
    // No ExtDisplayBaudrate is written yet. The format differs from the indicator line, with eight
    // data bits and no parity instead of seven and even.
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
    EXPECT_TRUE(boxes->shown().empty());
    link.reset();

    // CommBaudrate is still 9600, so 2400 can only come from the display's own key.
    writeSettings({{QStringLiteral("ExtDisplayBaudrate"), QStringLiteral("2400")}});
    openLink();
    EXPECT_EQ(link->commExtDisplay->serialPort().baudRate(), 2400);
}

// The two ports fail independently. A display that cannot be opened brings its own message and
// leaves its timer off, while the indicator link opens as usual.
TEST_F(SetCommTest, ExternalDisplayFailuresAreReported)
{
    writeSettings({{QStringLiteral("Protokol"), QStringLiteral("RS")},
                   {QStringLiteral("Commport"), pty.slavePath()},
                   {QStringLiteral("CommBaudrate"), QStringLiteral("9600")},
                   {QStringLiteral("ExtDisplayPort"), QStringLiteral("/dev/no-such-display-port")}});
    boxes->answer(vbOK);
    openLink();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, QStringLiteral("Ada masalah pada port display eksternal yang anda pilih"));
    EXPECT_EQ(boxes->last().title, QStringLiteral("Pesan Error - 8002"));
    // The indicator link is not affected.
    EXPECT_EQ(link->mode(), IndicatorLink::Mode::Serial);
    EXPECT_FALSE(link->tmrExtDisplay->enabled());
}

// ---- serial poll ----

class SerialPollTest : public LinkFixture {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests below can rely on an
    // open serial link and no box shown.
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(pty.isValid());
        writeSettings({{QStringLiteral("Protokol"), QStringLiteral("RS")},
                       {QStringLiteral("Commport"), pty.slavePath()},
                       {QStringLiteral("CommBaudrate"), QStringLiteral("9600")}});
        openLink();
        ASSERT_EQ(link->mode(), IndicatorLink::Mode::Serial);
        ASSERT_TRUE(boxes->shown().empty());
    }

    // Sends the bytes and waits until the port holds them, so the next poll reads them all.
    void deliver(const QByteArray& bytes)
    {
        // Taken before sending, or the new bytes could be counted twice and the wait would never
        // end in success. Bytes still unread are included, so the target is right whether an
        // earlier partial frame was left in the port or already taken out of it.
        const qint64 expected = link->Comm->serialPort().bytesAvailable() + bytes.size();
        pty.send(bytes);
        ASSERT_TRUE(waitFor([&] { return link->Comm->serialPort().bytesAvailable() >= expected; }));
    }

    // Runs one poll at once instead of waiting for the 1000 ms period, so a test decides exactly
    // which bytes each poll finds.
    void poll() { link->Tmr->tick(); }

    PseudoTerminal pty;
};

TEST_F(SerialPollTest, StableFrameShowsTheWeight)
{
    EXPECT_EQ(link->Tmr->interval(), 1000);
    EXPECT_TRUE(link->Tmr->running());
    deliver("+     12340 ST\r\n");
    poll();
    expectConnectedScreen(QStringLiteral("12,340"), true);
    // The display text is the weight padded to seven digits, reversed and closed with "=": 12340
    // becomes 0012340, then 0432100=.
    EXPECT_EQ(view.externalText, QStringLiteral("0432100="));
    EXPECT_EQ(link->txtbalikangka(), QStringLiteral("0432100="));
    // The fields are weight, stable and connected, in that order.
    EXPECT_EQ(link->reading(), (LiveReading{12340, true, true}));
}

TEST_F(SerialPollTest, FrameTable)
{
    // The weight is the nine characters after the first two, and a minus may stand in the second
    // place. "ABCDEFGHI" has no digits and counts as 0. "ST" must be in capitals, and the
    // character before it is not checked, so "XST" is stable. Zero and negative weights are never
    // stable here, even with "ST". When one poll finds three frames, the last one counts: 30,000.
    const struct {
        const char* bytes;
        const char* weightText;
        bool stable;
        std::int64_t weight;
    } cases[] = {
        {"+      1234 US\r\n", "1,234", false, 1234},
        {"+ 001234567 ST\r\n", "1,234,567", true, 1234567},
        {"+ ABCDEFGHI ST\r\n", "0", false, 0},
        {"+-      500 ST\r\n", "-500", false, -500},
        {"+     12340 st\r\n", "12,340", false, 12340},
        {"+     12340XST \r\n", "12,340", true, 12340},
        {"+     10000 ST\r\n+     20000 US\r\n+     30000 ST\r\n", "30,000", true, 30000},
    };
    // One link serves all rows, so a row also checks that nothing left over from the row before
    // spoils its frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        deliver(c.bytes);
        poll();
        expectConnectedScreen(QString::fromLatin1(c.weightText), c.stable);
        EXPECT_EQ(link->reading(), (LiveReading{c.weight, c.stable, true}));
    }
}

// A poll that finds no bytes at all means the indicator is gone. The notice then blinks until a
// frame arrives.
TEST_F(SerialPollTest, SilentPollShowsDisconnectedAndBlinks)
{
    deliver("+     12340 ST\r\n");
    poll();
    poll();  // nothing arrived since
    expectDisconnectedScreen();
    // This is the colour the stable frame set; a lost connection changes the texts but not this.
    EXPECT_EQ(view.weightColour, QColor(0x00, 0xC0, 0x00));  // the colours stay as they were
    EXPECT_EQ(link->tmrComError->interval(), 200);

    std::vector<bool> blinks;
    // The label starts lit, so the first tick turns it off. Four ticks leave it lit again, and a
    // blink still alive at the tick after the next frame would turn it off.
    for (int i = 0; i < 4; ++i) {
        link->tmrComError->tick();
        blinks.push_back(view.errorLabel);
    }
    EXPECT_EQ(blinks, (std::vector<bool>{false, true, false, true}));

    deliver("+     12350 US\r\n");
    poll();
    expectConnectedScreen(QStringLiteral("12,350"), false);
    link->tmrComError->tick();  // stopped: the blink no longer changes anything
    EXPECT_TRUE(view.errorLabel);
}

// Fourteen bytes are the shortest whole frame: one sign, five spaces, five digits, a space and
// "ST". The line end is not part of that count.
TEST_F(SerialPollTest, ThirteenBytesChangeNothingFourteenAreRead)
{
    deliver("+     12340 ST\r\n");
    poll();
    const int callsBefore = view.calls;
    deliver("+     99999 S");  // 13 bytes, no whole frame
    poll();
    // An unchanged count rules out both outcomes, a new weight and a disconnected notice: a short
    // piece is neither a frame nor silence.
    EXPECT_EQ(view.calls, callsBefore);
    EXPECT_EQ(link->reading(), (LiveReading{12340, true, true}));

    deliver("T");  // completes the frame begun in the previous poll
    poll();
    // The frame ends at its fourteenth byte, so it is shown although no line end has come.
    expectConnectedScreen(QStringLiteral("99,999"), true);
}

// Nine bytes come first and seven later, and neither piece reaches fourteen alone. Were the first
// dropped, the rest could never give 12,340.
TEST_F(SerialPollTest, FrameSplitAcrossTwoPollsIsJoined)
{
    deliver("+     123");
    poll();
    EXPECT_EQ(view.calls, 0);
    EXPECT_FALSE(link->reading().connected);
    deliver("40 ST\r\n");
    poll();
    expectConnectedScreen(QStringLiteral("12,340"), true);
    EXPECT_EQ(link->reading(), (LiveReading{12340, true, true}));
}

// Eighteen bytes pass the length check that a short piece fails, so the poll looks for a frame,
// finds none and treats the line as disconnected.
TEST_F(SerialPollTest, NoiseWithoutAFrameShowsDisconnected)
{
    deliver("+     12340 ST\r\n");
    poll();
    deliver("#@!?*~%&=:;_abcxyz");  // 18 bytes, not one frame: wrong baud rate or a broken line
    poll();
    expectDisconnectedScreen();
}

TEST_F(SerialPollTest, HangUpShowsDisconnectedWithoutBoxes)
{
    deliver("+     12340 ST\r\n");
    poll();
    pty.hangUp();
    // Polls inside the wait, because the loss may take several polls to be noticed. Either sign of
    // it is accepted: the port marked as lost or already closed.
    EXPECT_TRUE(waitFor([&] {
        poll();
        return link->Comm->portLost() || !link->Comm->PortOpen();
    }));
    // One more poll with the loss known, so the screen checked next is the settled one.
    poll();
    expectDisconnectedScreen();
    EXPECT_TRUE(boxes->shown().empty());
}

// ---- external display ----

TEST_F(SerialPollTest, ExternalDisplayFollowsTheWeight)
{
    PseudoTerminal display;
    ASSERT_TRUE(display.isValid());
    // SetUp has already opened a link on this pseudo-terminal. It must close before a second one,
    // now with a display port, can open.
    link.reset();
    writeSettings({{QStringLiteral("ExtDisplayPort"), display.slavePath()}});
    openLink();
    ASSERT_TRUE(link->commExtDisplay->PortOpen());

    deliver("+     12340 ST\r\n");
    poll();
    for (int i = 0; i < 10 + 3; ++i)  // one cycle of "0432100=" and two quiet ticks, then "043"
        link->tmrExtDisplay->tick();
    // Eight characters and two quiet ticks make a cycle of ten. Thirteen ticks therefore send 8 +
    // 3 = 11 bytes, and the pause adds no byte of its own.
    EXPECT_EQ(display.receive(11), QByteArray("0432100=043"));
}

// ---- TCP ----

class TcpLinkTest : public LinkFixture {
protected:
    // Writes the settings but leaves openLink to each test, so that a test can first change a key,
    // close the server or prepare to record readings.
    void SetUp() override
    {
        LinkFixture::SetUp();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        writeSettings({{QStringLiteral("Protokol"), QStringLiteral("TCP")},
                       {QStringLiteral("IPAddress"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("IPPort"), QString::number(server.serverPort())}});
    }

    // The server's end of the link's connection.
    QTcpSocket* accept()
    {
        // Gives nullptr when no connection comes in time, which is why callers assert on the
        // result before sending.
        if (!waitFor([&] { return server.hasPendingConnections(); }))
            return nullptr;
        // The server stays the owner of the socket, so tests hold it in a QPointer and do not
        // delete it.
        QTcpSocket* socket = server.nextPendingConnection();
        // The server can have the connection before the link has handled its own connected event,
        // and tests check the reconnect timer straight after this call.
        waitFor([&] { return link->tcpClient->state() == platform::comm::TcpClientControl::State::Connected; });
        return socket;
    }

    void send(QTcpSocket* socket, const QByteArray& bytes)
    {
        socket->write(bytes);
        // Hands the bytes to the system now rather than at the next turn of the event loop, so
        // pieces sent apart can also arrive apart.
        socket->flush();
    }

    QTcpServer server;
};

TEST_F(TcpLinkTest, FramesShowTheWeightAndTheConnectedState)
{
    openLink();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    // The TCP frame puts the status first, then the sign, nine digits and the unit: 000012340
    // reads as 12,340.
    send(indicator, "ST,GS,+ 000012340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    expectConnectedScreen(QStringLiteral("12,340"), true);
    EXPECT_EQ(view.externalText, QStringLiteral("0432100="));

    // Three frames in one write, and the last one is shown. It begins with "US" and has "ST" where
    // the unit goes; the result must be unstable, so the leading letters decide.
    send(indicator, "US,GS,+ 000012350kg\r\nST,GS,+ 000012360kg\r\nUS,GS,+ 000012370ST\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().weight == 12370; }));
    expectConnectedScreen(QStringLiteral("12,370"), false);
    EXPECT_EQ(view.externalText, QStringLiteral("0732100="));
}

// The first piece stops after five of the nine digits. Read too early it would show a weight of 1,
// so nothing may change until the other four arrive.
TEST_F(TcpLinkTest, SplitFrameWaitsForItsRest)
{
    openLink();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    send(indicator, "ST,GS,+ 00001");
    runEventsFor(200);
    EXPECT_EQ(view.calls, 0);
    EXPECT_FALSE(link->reading().connected);
    send(indicator, "2340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    EXPECT_EQ(link->reading(), (LiveReading{12340, true, true}));
}

TEST_F(TcpLinkTest, FramesWithAUnitAndNoLineEndReadStable)
{
    openLink();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    std::vector<LiveReading> readings;
    QObject::connect(link.get(), &IndicatorLink::readingChanged,
                     [&](const LiveReading& reading) { readings.push_back(reading); });
    // Three frames of one weight, in pieces that each end inside a frame.
    for (const char* piece : {"ST,GS,+ 0000", "12340kgST,G", "S,+ 000012340kgST", ",GS,+ 000012340k"}) {
        send(indicator, piece);
        // Lets each piece be read before the next is sent; otherwise they could merge into one
        // read and the splits would not be tested.
        runEventsFor(50);
    }
    ASSERT_TRUE(waitFor([&] { return link->reading() == LiveReading{12340, true, true}; }));
    expectConnectedScreen(QStringLiteral("12,340"), true);
    // The leading "g" finishes the unit of the third frame, and the next status follows directly.
    // With no line end between them, a frame has to be told apart by its own layout.
    send(indicator, "gUS,GS,+ 000012350kg");
    ASSERT_TRUE(waitFor([&] { return link->reading().weight == 12350; }));
    expectConnectedScreen(QStringLiteral("12,350"), false);
    // Three equal frames give a single signal. A wrong cut at one of the seams would show up here
    // as an extra entry.
    EXPECT_EQ(readings, (std::vector<LiveReading>{{12340, true, true}, {12350, false, true}}));
}

// The reconnect timer is off while connected, starts on a drop and goes off again once the new
// connection stands.
TEST_F(TcpLinkTest, DroppedConnectionShowsDisconnectedAndReconnects)
{
    openLink();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    send(indicator, "ST,GS,+ 000012340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    EXPECT_FALSE(link->tmrReconnect->enabled());

    indicator->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return !link->reading().connected; }));
    expectDisconnectedScreen();
    EXPECT_TRUE(link->tmrReconnect->running());
    EXPECT_EQ(link->tmrReconnect->interval(), 3000);

    // Stands in for the 3000 ms wait and starts the new attempt; accept then lets it complete.
    link->tmrReconnect->tick();
    QPointer<QTcpSocket> again = accept();
    ASSERT_TRUE(again);
    EXPECT_FALSE(link->tmrReconnect->enabled());
    send(again, "US,GS,+ 000000500kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    expectConnectedScreen(QStringLiteral("500"), false);
}

TEST_F(TcpLinkTest, RefusedConnectionShowsDisconnectedAndKeepsTrying)
{
    // Read before close, after which the server no longer reports it. The server must come back on
    // this port, because it is the one in the link's settings.
    const quint16 port = server.serverPort();
    server.close();
    openLink();
    ASSERT_TRUE(waitFor([&] { return view.panelText == QStringLiteral("Komunikasi Error"); }));
    expectDisconnectedScreen();
    // A refused connection is shown on the screen and not in a box, since it can repeat with every
    // attempt.
    EXPECT_TRUE(boxes->shown().empty());

    // A second failure must leave the notice and the retries as they are.
    link->tmrReconnect->tick();  // still nobody there
    runEventsFor(100);
    expectDisconnectedScreen();

    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    link->tmrReconnect->tick();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    send(indicator, "ST,GS,+ 000000042kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    expectConnectedScreen(QStringLiteral("42"), true);
}

TEST_F(TcpLinkTest, IndicatorThatNeverAnswersIsShownDisconnectedAfterTheConnectTimeLimit)
{
    testsupport::SilentListener silent;
    ASSERT_TRUE(silent.isValid());
    // Replaces the port alone; protocol and address remain from SetUp.
    writeSettings({{QStringLiteral("IPPort"), QString::number(silent.port())}});
    openLink();
    // Shorter than the 3000 ms reconnect period, so the attempt fails by its own limit before the
    // first retry is due.
    EXPECT_EQ(link->tcpClient->connectTimeLimit(), 2000);
    EXPECT_EQ(link->tcpClient->state(), platform::comm::TcpClientControl::State::Connecting);
    // While the attempt is pending nothing is shown, neither a weight nor an error.
    EXPECT_EQ(view.calls, 0);
    // No reconnect tick is needed: the attempt's own limit brings the notice.
    ASSERT_TRUE(waitFor([&] { return view.panelText == QStringLiteral("Komunikasi Error"); }));
    expectDisconnectedScreen();
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(link->tcpClient->state(), platform::comm::TcpClientControl::State::Closed);
    EXPECT_TRUE(link->tmrReconnect->running()) << "tried again later";
}

// The reconnect timer also watches over an attempt that does not finish. One tick leaves it alone;
// the second gives it up, shows the notice and begins another in the same step, so the state is
// Connecting again.
TEST_F(TcpLinkTest, HangingAttemptIsStartedAfresh)
{
    // A name to look up keeps the attempt pending until the event loop runs.
    writeSettings({{QStringLiteral("IPAddress"), QStringLiteral("localhost")}});
    openLink();
    ASSERT_EQ(link->tcpClient->state(), platform::comm::TcpClientControl::State::Connecting);
    EXPECT_TRUE(link->tmrReconnect->running());

    link->tmrReconnect->tick();  // one period: still given time
    EXPECT_EQ(view.calls, 0);
    link->tmrReconnect->tick();  // two: given up, shown, tried again
    expectDisconnectedScreen();
    EXPECT_EQ(link->tcpClient->state(), platform::comm::TcpClientControl::State::Connecting);

    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    // A tick after the connection stands must neither start a new attempt nor turn the timer back
    // on.
    link->tmrReconnect->tick();
    EXPECT_FALSE(link->tmrReconnect->enabled());
}

TEST_F(TcpLinkTest, ReconnectStartsWithAnEmptyBuffer)
{
    openLink();
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    send(indicator, "ST,GS,+ 00001");  // cut off by the drop
    runEventsFor(100);
    indicator->abort();
    // Waits for the link itself to notice the drop, as the timer is started then.
    ASSERT_TRUE(waitFor([&] { return link->tmrReconnect->enabled(); }));

    link->tmrReconnect->tick();
    QPointer<QTcpSocket> again = accept();
    ASSERT_TRUE(again);
    // Joined to the old piece this would read as a stable 12,340.
    send(again, "2340kg\r\n");
    // Long enough for the piece to arrive, so that still being disconnected means it was read and
    // not taken for a frame.
    runEventsFor(200);
    EXPECT_FALSE(link->reading().connected);
    // A whole frame after the stray piece must be found behind it, giving 7 and unstable.
    send(again, "US,GS,+ 000000007kg\r\n");
    ASSERT_TRUE(waitFor([&] { return link->reading().connected; }));
    EXPECT_EQ(link->reading(), (LiveReading{7, false, true}));
}

// The signal follows changes of the whole reading, not frames: going from stable to unstable at
// the same weight counts, a repeated frame does not.
TEST_F(TcpLinkTest, ReadingChangedSignalCarriesTheValue)
{
    openLink();
    std::vector<LiveReading> readings;
    QObject::connect(link.get(), &IndicatorLink::readingChanged,
                     [&](const LiveReading& reading) { readings.push_back(reading); });
    QPointer<QTcpSocket> indicator = accept();
    ASSERT_TRUE(indicator);
    send(indicator, "ST,GS,+ 000012340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return readings.size() == 1; }));
    send(indicator, "ST,GS,+ 000012340kg\r\n");  // the same again: no change to signal
    send(indicator, "US,GS,+ 000012340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return readings.size() == 2; }));
    indicator->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return readings.size() == 3; }));
    // The complete list is compared, so a signal for the repeated frame would appear as an
    // additional entry. The drop gives a default LiveReading.
    EXPECT_EQ(readings, (std::vector<LiveReading>{{12340, true, true}, {12340, false, true}, {}}));
}

}  // namespace
}  // namespace vurno
