// The TCP client control against a loopback server: port checks, the connection's events and
// the data read.
#include "platform/comm/TcpClientControl.h"

#include "platform/comm/CommErrors.h"
#include "platform/vb/VbError.h"
#include "tests/support/SilentListener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <vector>

namespace platform::comm {
namespace {

// Drives one TcpClientControl against a real server on the loopback address, all on the test's own
// thread. The fixture records the control's signals in events, errorNumbers and received, and the
// tests compare these with the expected sequence. Since signals arrive only while the event loop
// runs, a test starts an action, lets waitFor turn the loop, and then checks. connectToServer
// gives the peer socket, through which a test sends data or closes the connection.
template <typename F>
int errorNumberOf(F&& call)
{
    try {
        call();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// Runs the event loop until the condition holds or a few seconds passed.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    // Each turn handles the pending socket and timer events, waiting at most 20 ms, so the
    // condition is looked at again soon after a change.
    while (!condition() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition met during the last turn still counts.
    return condition();
}

class TcpClientControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port; the tests ask serverPort() for the number.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&control, &TcpClientControl::connected, [this] { events.push_back("connected"); });
        QObject::connect(&control, &TcpClientControl::closed, [this] { events.push_back("closed"); });
        QObject::connect(&control, &TcpClientControl::error, [this](int number, const QString&) {
            events.push_back("error");
            errorNumbers.push_back(number);
        });
        // Taking the data inside the handler empties the control, and appending joins telegrams
        // that arrive in several pieces.
        QObject::connect(&control, &TcpClientControl::dataArrival, [this](qint64) { received += control.getData(); });
    }

    // Connects the control to the server; gives the server's end of the connection.
    QTcpSocket* connectToServer()
    {
        control.setRemoteHost(QStringLiteral("127.0.0.1"));
        control.setRemotePort(server.serverPort());
        control.Connect();
        // The two ends learn of the connection at different moments, so both must be ready before
        // the peer is taken. On a timeout the caller gets null and has to check for it.
        if (!waitFor([&] {
                return server.hasPendingConnections() && control.state() == TcpClientControl::State::Connected;
            }))
            return nullptr;
        // The socket belongs to the server, so callers do not delete it; those that keep using it
        // hold it in a QPointer, which turns null if it goes away.
        return server.nextPendingConnection();
    }

    QTcpServer server;
    TcpClientControl control;
    std::vector<std::string> events;
    std::vector<int> errorNumbers;
    QByteArray received;
};

TEST_F(TcpClientControlTest, RemotePortMustBeOneTo65535)
{
    // The port is passed as 64 bits so that values too large are seen as such: cut to 16 bits,
    // 70000 would become 4464 and look valid.
    const struct {
        qint64 port;
        bool accepted;
    } cases[] = {{1, true}, {502, true}, {65535, true}, {0, false}, {-1, false}, {65536, false}, {70000, false}};
    for (const auto& c : cases) {
        TcpClientControl fresh;
        const int number = errorNumberOf([&] { fresh.setRemotePort(c.port); });
        EXPECT_EQ(number, c.accepted ? 0 : err::InvalidPropertyValue) << c.port;
        // A refused number is not stored, so the fresh control still shows 0.
        EXPECT_EQ(fresh.RemotePort(), c.accepted ? c.port : 0) << c.port;
    }
}

TEST_F(TcpClientControlTest, ConnectNeedsHostAndPort)
{
    // Tried in turn are neither value, a host without a port, and a blank host with a port. None
    // of them may leave the state Closed.
    EXPECT_EQ(errorNumberOf([&] { control.Connect(); }), err::InvalidPropertyValue);
    control.setRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(errorNumberOf([&] { control.Connect(); }), err::InvalidPropertyValue);
    control.setRemoteHost(QStringLiteral("  "));
    control.setRemotePort(server.serverPort());
    EXPECT_EQ(errorNumberOf([&] { control.Connect(); }), err::InvalidPropertyValue);
    EXPECT_EQ(control.state(), TcpClientControl::State::Closed);
}

TEST_F(TcpClientControlTest, ConnectsAndReadsWhatArrives)
{
    QPointer<QTcpSocket> peer = connectToServer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"connected"});

    peer->write("ST,GS,+ 000012340kg\r\n");
    // The telegram is 21 bytes with CR and LF and may come in parts, so the wait goes by length.
    EXPECT_TRUE(waitFor([&] { return received.size() >= 21; }));
    EXPECT_EQ(received, QByteArray("ST,GS,+ 000012340kg\r\n"));
    EXPECT_EQ(control.getData(), QByteArray());
}

TEST_F(TcpClientControlTest, PeerClosingSignalsClosed)
{
    QPointer<QTcpSocket> peer = connectToServer();
    ASSERT_TRUE(peer);
    // The peer sends and closes straight away. The bytes must still be delivered, although the
    // connection ends right behind them.
    peer->write("last words");
    peer->flush();
    peer->disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return control.state() == TcpClientControl::State::Closed && events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "closed"}));
    EXPECT_EQ(received, QByteArray("last words"));
}

TEST_F(TcpClientControlTest, RefusedConnectionSignalsAnError)
{
    // Read before closing, because a server that no longer listens reports port 0.
    const quint16 port = server.serverPort();
    server.close();  // nothing listens there now
    control.setRemoteHost(QStringLiteral("127.0.0.1"));
    control.setRemotePort(port);
    control.Connect();
    EXPECT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"error"});
    EXPECT_EQ(errorNumbers, std::vector<int>{err::ConnectionRefused});
    EXPECT_EQ(control.state(), TcpClientControl::State::Closed);
}

TEST_F(TcpClientControlTest, AttemptNobodyAnswersIsGivenUpAfterTheTimeLimit)
{
    // The default is checked before it is replaced by 300 ms, which keeps the test short.
    EXPECT_EQ(control.connectTimeLimit(), 2000);
    testsupport::SilentListener silent;
    ASSERT_TRUE(silent.isValid());
    control.setConnectTimeLimit(300);
    control.setRemoteHost(QStringLiteral("127.0.0.1"));
    control.setRemotePort(silent.port());
    control.Connect();
    // Connect() returns before the outcome is known; failure is reported later through the error
    // signal.
    EXPECT_EQ(control.state(), TcpClientControl::State::Connecting);
    EXPECT_TRUE(waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events, std::vector<std::string>{"error"});
    EXPECT_EQ(errorNumbers, std::vector<int>{err::TimedOut});
    EXPECT_EQ(control.state(), TcpClientControl::State::Closed);

    // A connection made in time is not ended by the limit.
    events.clear();
    // The same control is used again with the 300 ms limit still set, which also shows that a
    // timed-out attempt does not block the next one.
    QPointer<QTcpSocket> indicator = connectToServer();
    ASSERT_TRUE(indicator);
    QElapsedTimer clock;
    clock.start();
    // Running for 500 ms goes well past the limit, so a timer left running after the connection
    // was made would have fired.
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(events, std::vector<std::string>{"connected"});
    EXPECT_EQ(control.state(), TcpClientControl::State::Connected);
}

TEST_F(TcpClientControlTest, ConnectWhileConnectedIsRefused)
{
    ASSERT_TRUE(connectToServer());
    // The second call raises an error and must not disturb the existing connection.
    EXPECT_EQ(errorNumberOf([&] { control.Connect(); }), err::InvalidOperation);
    EXPECT_EQ(control.state(), TcpClientControl::State::Connected);
}

TEST_F(TcpClientControlTest, OwnCloseSignalsNothingAndAllowsAnotherConnect)
{
    QPointer<QTcpSocket> first = connectToServer();
    ASSERT_TRUE(first);
    // Waiting for "connected" first keeps a late signal from mixing with what Close() might cause.
    ASSERT_TRUE(waitFor([&] { return !events.empty(); }));
    control.Close();
    EXPECT_EQ(control.state(), TcpClientControl::State::Closed);
    // Waiting for the peer to see the end also keeps the event loop running, so an unwanted
    // "closed" would have time to be recorded.
    EXPECT_TRUE(waitFor([&] { return first->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(events, std::vector<std::string>{"connected"});

    // The events were not cleared, so two "connected" entries with nothing between them are
    // expected.
    QPointer<QTcpSocket> second = connectToServer();
    ASSERT_TRUE(second);
    second->write("again");
    EXPECT_TRUE(waitFor([&] { return received == "again"; }));
    EXPECT_EQ(events, (std::vector<std::string>{"connected", "connected"}));
}

}  // namespace
}  // namespace platform::comm
