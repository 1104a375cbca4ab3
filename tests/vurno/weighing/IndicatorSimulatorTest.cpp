// The link against the indicator simulator program: over TCP with a pulled plug and a restart,
// and over a pseudo-terminal, with frames split on the wire and noise between them.
#include "vurno/weighing/IndicatorLink.h"

#include "IndicatorSimulator.h"
#include "LinkFixture.h"
#include "Printers.h"
#include "WaitFor.h"
#include "platform/forms/FormTimer.h"

#include <QElapsedTimer>

#include <set>

namespace vurno {
namespace {

using testing::IndicatorSimulator;
using testing::LinkFixture;
using testing::runEventsFor;
using testing::waitFor;

// Runs the link against a separate simulator process, so that timing, splits and noise come from a
// real peer. A test starts the simulator, opens the link on the endpoint it reported, then sends
// commands and waits for the reading to follow. Over TCP the event loop brings the readings in,
// while over serial each one needs a poll, which pollUntil makes. Recorded readings are checked at
// the end, so a wrong weight that showed for a moment is caught too.
class SimulatorLinkTest : public LinkFixture {
protected:
    void startSimulator(const QStringList& arguments)
    {
        ASSERT_TRUE(simulator.start(arguments)) << simulator.error().toStdString();
    }

    void openTcpLink()
    {
        // The simulator has to be running by now, because the port comes from its endpoint line.
        writeSettings({{QStringLiteral("Protokol"), QStringLiteral("TCP")},
                       {QStringLiteral("IPAddress"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("IPPort"), QString::number(simulator.tcpPort())}});
        openLink();
        ASSERT_EQ(link->mode(), IndicatorLink::Mode::Tcp);
    }

    void openSerialLink()
    {
        writeSettings({{QStringLiteral("Protokol"), QStringLiteral("RS")},
                       {QStringLiteral("Commport"), simulator.endpoint()},
                       {QStringLiteral("CommBaudrate"), QStringLiteral("9600")}});
        openLink();
        ASSERT_EQ(link->mode(), IndicatorLink::Mode::Serial);
    }

    // Records every connected reading the link shows.
    void recordReadings()
    {
        // Call after openLink, since it connects to the current link. Disconnected readings are
        // left out so that the weight checks see frames alone.
        QObject::connect(link.get(), &IndicatorLink::readingChanged, [this](const LiveReading& reading) {
            if (reading.connected)
                shown.push_back(reading);
        });
    }

    // Serial: polls about every 250 ms of real time until the reading is the expected one.
    bool pollUntil(const LiveReading& expected)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 8000) {
            // The pause lets frames arrive between polls; polling faster would find silence and
            // show the link as disconnected. The 8000 ms limit allows about 32 polls.
            runEventsFor(250);
            link->Tmr->tick();
            if (link->reading() == expected)
                return true;
        }
        return false;
    }

    bool readingBecomes(const LiveReading& expected)
    {
        // Needs no tick, as TCP data is handled when it arrives.
        return waitFor([&] { return link->reading() == expected; }, 8000);
    }

    IndicatorSimulator simulator;
    std::vector<LiveReading> shown;
};

TEST_F(SimulatorLinkTest, TcpPulledPlugAndRestart)
{
    startSimulator({QStringLiteral("--tcp"), QStringLiteral("0")});
    openTcpLink();
    ASSERT_TRUE(simulator.command(QStringLiteral("w 12340")));
    ASSERT_TRUE(simulator.command(QStringLiteral("s on")));
    ASSERT_TRUE(readingBecomes({12340, true, true}));
    expectConnectedScreen(QStringLiteral("12,340"), true);

    // Kept for the restart, as the link goes on trying the port it was opened with.
    const quint16 port = simulator.tcpPort();
    simulator.kill();
    ASSERT_TRUE(waitFor([&] { return !link->reading().connected; }));
    expectDisconnectedScreen();

    // The new process knows nothing of the earlier commands, so the weight is given again at the
    // start.
    startSimulator(
        {QStringLiteral("--tcp"), QString::number(port), QStringLiteral("--weight"), QStringLiteral("12340")});
    // Saves waiting for the reconnect period.
    link->tmrReconnect->tick();
    ASSERT_TRUE(readingBecomes({12340, true, true}));
    expectConnectedScreen(QStringLiteral("12,340"), true);
}

TEST_F(SimulatorLinkTest, TcpSplitFramesAndNoiseNeverShowAWrongWeight)
{
    startSimulator({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--split"),
                    QStringLiteral("--garbage"), QStringLiteral("--interval"), QStringLiteral("30"),
                    QStringLiteral("--weight"), QStringLiteral("12340")});
    openTcpLink();
    recordReadings();
    ASSERT_TRUE(readingBecomes({12340, true, true}));
    // Two commands make two changes, so 12340 may show as unstable in between. That is why the
    // loop below checks weights and not whole readings.
    ASSERT_TRUE(simulator.command(QStringLiteral("s off")));
    ASSERT_TRUE(simulator.command(QStringLiteral("w 987654321")));
    ASSERT_TRUE(readingBecomes({987654321, false, true}));
    runEventsFor(300);  // more frames, more splits

    // A frame joined wrongly would give a part of a number, such as 98765, which is not in this
    // set.
    const std::set<std::int64_t> sent{12340, 987654321};
    for (const LiveReading& reading : shown)
        EXPECT_TRUE(sent.contains(reading.weight)) << reading.weight;
    EXPECT_EQ(link->reading(), (LiveReading{987654321, false, true}));
    EXPECT_EQ(view.weightText, QStringLiteral("987,654,321"));
}

// An indicator that ends its frames with a unit and no line end, split on the wire and with
// noise between frames: every reading is a weight it sent, and each weight reads stable.
TEST_F(SimulatorLinkTest, TcpFramesWithAUnitAndNoLineEnd)
{
    startSimulator({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--no-line-end"),
                    QStringLiteral("--unit"), QStringLiteral(" kg "), QStringLiteral("--split"),
                    QStringLiteral("--garbage"), QStringLiteral("--interval"), QStringLiteral("30"),
                    QStringLiteral("--weight"), QStringLiteral("12340")});
    openTcpLink();
    recordReadings();
    ASSERT_TRUE(readingBecomes({12340, true, true}));
    ASSERT_TRUE(simulator.command(QStringLiteral("w 987654321")));
    ASSERT_TRUE(readingBecomes({987654321, true, true}));
    // Switches the status at an unchanged weight, so the reading can only follow from the letters
    // at the start of a frame, which here come directly after the unit of the one before.
    ASSERT_TRUE(simulator.command(QStringLiteral("s off")));
    ASSERT_TRUE(readingBecomes({987654321, false, true}));
    ASSERT_TRUE(simulator.command(QStringLiteral("s on")));
    ASSERT_TRUE(readingBecomes({987654321, true, true}));
    runEventsFor(300);  // more frames, more splits

    for (const LiveReading& reading : shown)
        EXPECT_TRUE(reading.weight == 12340 || reading.weight == 987654321) << reading.weight;
    EXPECT_EQ(link->reading(), (LiveReading{987654321, true, true}));
    expectConnectedScreen(QStringLiteral("987,654,321"), true);
}

// The serial version of the same frames. Polls can end inside a frame, and the rest must still
// join up without a line end to mark the place.
TEST_F(SimulatorLinkTest, SerialFramesWithAUnitAndNoLineEnd)
{
    startSimulator({QStringLiteral("--pty"), QStringLiteral("--no-line-end"), QStringLiteral("--unit"),
                    QStringLiteral("kg"), QStringLiteral("--split"), QStringLiteral("--weight"),
                    QStringLiteral("12340")});
    openSerialLink();
    ASSERT_TRUE(pollUntil({12340, true, true}));
    ASSERT_TRUE(simulator.command(QStringLiteral("s off")));
    ASSERT_TRUE(pollUntil({12340, false, true}));
}

TEST_F(SimulatorLinkTest, UnitThatWouldReadAsAWeightIsRefused)
{
    // A digit or a sign in the unit could be taken for part of the weight, and the nine letters of
    // "kilograms" are refused as well.
    for (const char* unit : {"k9", "+kg", "kg-", "kilograms"}) {
        IndicatorSimulator refused;
        EXPECT_FALSE(refused.start(
            {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--unit"), QString::fromLatin1(unit)}))
            << unit;
        // The program ends without an endpoint line, so start fails and passes on its error
        // output, which has to name the option.
        EXPECT_TRUE(refused.error().contains(QStringLiteral("--unit"))) << refused.error().toStdString();
    }
}

// No status command is sent. A positive weight reads stable after such a start, as 700 does in the
// next test, so the sign alone makes the difference.
TEST_F(SimulatorLinkTest, TcpNegativeWeightIsNeverStable)
{
    startSimulator({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--weight"), QStringLiteral("-50")});
    openTcpLink();
    ASSERT_TRUE(readingBecomes({-50, false, true}));
    expectConnectedScreen(QStringLiteral("-50"), false);
}

// Without repeated frames, one that the link missed would not be made good by the next, so both
// waits depend on single frames.
TEST_F(SimulatorLinkTest, TcpFramesOnlyOnChange)
{
    startSimulator({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--on-change"),
                    QStringLiteral("--weight"), QStringLiteral("700")});
    openTcpLink();
    ASSERT_TRUE(readingBecomes({700, true, true}));  // the frame a newly connected reader gets
    ASSERT_TRUE(simulator.command(QStringLiteral("w 800")));
    ASSERT_TRUE(readingBecomes({800, true, true}));
}

TEST_F(SimulatorLinkTest, SerialSplitFramesAndNoise)
{
    startSimulator({QStringLiteral("--pty"), QStringLiteral("--split"), QStringLiteral("--garbage"),
                    QStringLiteral("--weight"), QStringLiteral("12340")});
    // Confirms that the endpoint is a device path before it is written to Commport.
    ASSERT_TRUE(simulator.endpoint().startsWith(QStringLiteral("/dev/")));
    openSerialLink();
    recordReadings();
    ASSERT_TRUE(pollUntil({12340, true, true}));
    expectConnectedScreen(QStringLiteral("12,340"), true);
    EXPECT_EQ(view.externalText, QStringLiteral("0432100="));

    // The weight changes before the status, so 5000 may first show as stable; the final wait asks
    // for both changes.
    ASSERT_TRUE(simulator.command(QStringLiteral("w 5000")));
    ASSERT_TRUE(simulator.command(QStringLiteral("s off")));
    ASSERT_TRUE(pollUntil({5000, false, true}));
    for (const LiveReading& reading : shown)
        EXPECT_TRUE(reading.weight == 12340 || reading.weight == 5000) << reading.weight;
}

TEST_F(SimulatorLinkTest, SerialSilenceAfterThePlugIsPulled)
{
    startSimulator({QStringLiteral("--pty"), QStringLiteral("--weight"), QStringLiteral("12340")});
    openSerialLink();
    ASSERT_TRUE(pollUntil({12340, true, true}));
    simulator.kill();
    // The default reading is the disconnected one. It comes from a poll after the process has
    // gone, once the frames already received are used up.
    ASSERT_TRUE(pollUntil({}));
    expectDisconnectedScreen();
    EXPECT_TRUE(boxes->shown().empty());
}

}  // namespace
}  // namespace vurno
