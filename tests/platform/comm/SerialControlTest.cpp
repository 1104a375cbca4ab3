// The serial control over a pseudo-terminal: the line it really opens, reading and writing,
// and the error numbers the link branches on.
#include "platform/comm/SerialControl.h"

#include "tests/support/PseudoTerminal.h"
#include "platform/comm/CommErrors.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace platform::comm {
namespace {

using testsupport::PseudoTerminal;

// The error number a call raised, or 0 when it raised none.
template <typename F>
int errorNumberOf(F&& call)
{
    // Only VbError is turned into a number; another exception type passes through and fails the
    // test.
    try {
        call();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// Each test gets its own pseudo-terminal and its own closed control, so no test depends on what
// another left open.
class SerialControlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pty.isValid()); }

    // Port and settings are set before opening, because the port cannot be changed on an open
    // control. A failed ASSERT here leaves only this helper, and the test body carries on after
    // it.
    void openOnPty(const QString& settings = QStringLiteral("9600,e,7,1"))
    {
        control.setCommPort(pty.slavePath());
        control.setSettings(settings);
        control.setPortOpen(true);
        ASSERT_TRUE(control.PortOpen());
    }

    // Polls input() without the event loop, as a timer handler would, until `count` bytes came.
    QByteArray inputUntil(qsizetype count)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // Bytes may come in pieces, so they are added up until enough are there or 3 seconds are
        // over. On a timeout the shorter text is returned and the caller's comparison shows what
        // did arrive; a last read may also bring more than asked.
        while (got.size() < count && clock.elapsed() < 3000) {
            got += control.input();
            if (got.size() < count)
                QThread::msleep(5);
        }
        return got;
    }

    // Declared before the control, so it is destroyed after it and the far end outlives the open
    // port.
    PseudoTerminal pty;
    SerialControl control;
};

TEST_F(SerialControlTest, OpensSevenDataBitsEvenParityOneStopBit)
{
    openOnPty(QStringLiteral("9600,e,7,1"));
    // The values are read from the QSerialPort itself, not from the settings text, so they show
    // what was really applied.
    const QSerialPort& port = control.serialPort();
    EXPECT_EQ(control.devicePath(), pty.slavePath());
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
}

TEST_F(SerialControlTest, NewSettingsApplyToTheOpenPort)
{
    openOnPty(QStringLiteral("9600,e,7,1"));
    // The port stays open here; all four values differ from those it was opened with, so a value
    // left unapplied would show.
    control.setSettings(QStringLiteral("19200,n,8,2"));
    const QSerialPort& port = control.serialPort();
    EXPECT_EQ(port.baudRate(), 19200);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
}

TEST_F(SerialControlTest, UnusableSettingsRaise380AndKeepTheLine)
{
    openOnPty(QStringLiteral("9600,e,7,1"));
    EXPECT_EQ(errorNumberOf([&] { control.setSettings(QStringLiteral(",e,7,1")); }), err::InvalidPropertyValue);
    // The refusal must come before anything is stored: the old text and the old seven data bits
    // both still stand.
    EXPECT_EQ(control.Settings(), QStringLiteral("9600,e,7,1"));
    EXPECT_EQ(control.serialPort().dataBits(), QSerialPort::Data7);
}

TEST_F(SerialControlTest, InputTakesEverythingReceivedOnce)
{
    openOnPty();
    pty.send("+     12340 ST\r\n");
    pty.send("+     12350 ST\r\n");
    // Each telegram is 16 bytes with its CR and LF, so two make 32. The empty read that follows
    // shows that input() hands received bytes over once.
    EXPECT_EQ(inputUntil(32), QByteArray("+     12340 ST\r\n+     12350 ST\r\n"));
    EXPECT_EQ(control.input(), QByteArray());
}

TEST_F(SerialControlTest, OutputReachesTheFarEnd)
{
    openOnPty(QStringLiteral("9600,n,8,1"));
    // Eight separate one-byte calls must arrive as one unbroken text in the same order.
    for (char c : QByteArray("0432100="))
        control.output(QByteArray(1, c));
    EXPECT_EQ(pty.receive(8), QByteArray("0432100="));
}

TEST_F(SerialControlTest, ClosedPortReadsNothingAndRefusesOutput)
{
    // Reading a closed port gives empty bytes without an error, while writing raises one. This
    // holds before the first opening and again after a close.
    EXPECT_EQ(control.input(), QByteArray());
    EXPECT_EQ(errorNumberOf([&] { control.output("x"); }), err::PortNotOpen);
    openOnPty();
    control.setPortOpen(false);
    EXPECT_FALSE(control.PortOpen());
    control.setPortOpen(false);  // closing twice is harmless
    EXPECT_EQ(errorNumberOf([&] { control.output("x"); }), err::PortNotOpen);
}

TEST_F(SerialControlTest, MissingPortRaises8002)
{
    QTemporaryDir dir;
    // The first name lies in a fresh, empty folder and so cannot exist; the second is a bare name,
    // which is looked up under /dev.
    for (const QString& port : {dir.filePath(QStringLiteral("no-such-port")), QStringLiteral("no-such-tty-name")}) {
        SerialControl missing;
        missing.setCommPort(port);
        missing.setSettings(QStringLiteral("9600,e,7,1"));
        EXPECT_EQ(errorNumberOf([&] { missing.setPortOpen(true); }), err::InvalidPortNumber) << port.toStdString();
        EXPECT_FALSE(missing.PortOpen());
    }
}

TEST_F(SerialControlTest, PortInUseRaisesAnotherNumber)
{
    openOnPty();
    // The fixture's control still holds the device, so this opening fails although the device
    // exists. The number must differ from that of a port that does not exist, since callers branch
    // on it.
    SerialControl second;
    second.setCommPort(pty.slavePath());
    const int number = errorNumberOf([&] { second.setPortOpen(true); });
    EXPECT_EQ(number, err::PortUnavailable);
    EXPECT_FALSE(second.PortOpen());
}

TEST_F(SerialControlTest, FileThatIsNoSerialDeviceIsNot8002)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain-file"));
    QFile file(path);
    // Opening for writing creates the file, so the path exists but is no terminal. The exact
    // number is left open: it must be an error, but not the one for a port that does not exist.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SerialControl control2;
    control2.setCommPort(path);
    const int number = errorNumberOf([&] { control2.setPortOpen(true); });
    EXPECT_NE(number, 0);
    EXPECT_NE(number, err::InvalidPortNumber);
    EXPECT_FALSE(control2.PortOpen());
}

TEST_F(SerialControlTest, PortTextThatNamesNoPortRaises380)
{
    for (const char* port : {"", "0", "-1"})
        EXPECT_EQ(errorNumberOf([&] { control.setCommPort(QString::fromLatin1(port)); }), err::InvalidPropertyValue)
            << port;
    // The refused texts were not stored, so the control still has no port and opening raises the
    // same number.
    EXPECT_EQ(errorNumberOf([&] { control.setPortOpen(true); }), err::InvalidPropertyValue);
}

TEST_F(SerialControlTest, PortCannotChangeWhileOpen)
{
    openOnPty();
    // "1" is a valid port text, so the refusal comes from the open state alone. Opening a second
    // time is refused with the same number.
    EXPECT_EQ(errorNumberOf([&] { control.setCommPort(QStringLiteral("1")); }), err::PortUnavailable);
    EXPECT_EQ(control.devicePath(), pty.slavePath());
    EXPECT_EQ(errorNumberOf([&] { control.setPortOpen(true); }), err::PortUnavailable);
}

TEST_F(SerialControlTest, HangUpLosesThePort)
{
    openOnPty();
    pty.send("+     12340 ST");
    // The telegram is read completely before the hang-up, so later reads have nothing left to give
    // and can be expected empty.
    EXPECT_EQ(inputUntil(14), QByteArray("+     12340 ST"));
    pty.hangUp();

    QElapsedTimer clock;
    clock.start();
    // The loss may take a few polls to show. Until then input() must give empty bytes and must not
    // raise.
    while (!control.portLost() && clock.elapsed() < 3000) {
        EXPECT_EQ(control.input(), QByteArray());
        QThread::msleep(5);
    }
    EXPECT_TRUE(control.portLost());
    EXPECT_FALSE(control.PortOpen());
}

}  // namespace
}  // namespace platform::comm
