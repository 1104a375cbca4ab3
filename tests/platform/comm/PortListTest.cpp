// The port list of the settings: devices to port texts and back, in a stable order.
#include "platform/comm/PortList.h"
#include "platform/comm/PortName.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <QFile>

namespace platform::comm {
namespace {

TEST(PortListTest, DevicesShowAsTheTextsTheSettingsStore)
{
    const struct {
        const char* device;
        const char* text;
    } cases[] = {
        {"/dev/ttyS0", "1"},         {"/dev/ttyS3", "4"},         {"/dev/ttyS255", "256"},
        {"/dev/ttyS256", "ttyS256"},  // beyond the numbered ports: by name
        {"/dev/ttyS01", "ttyS01"},   {"/dev/ttyUSB0", "ttyUSB0"}, {"/dev/ttyACM1", "ttyACM1"},
        {"/dev/pts/7", "pts/7"},     {"/tmp/port", "/tmp/port"},
    };
    for (const auto& c : cases) {
        const QString text = serialPortText(QString::fromLatin1(c.device));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.device;
        // Every text leads back to the device it was made from.
        EXPECT_EQ(serialDevicePath(text), QString::fromLatin1(c.device)) << c.device;
    }
}

class PortListSourceTest : public ::testing::Test {
protected:
    void TearDown() override { setSerialDeviceSource({}); }
};

TEST_F(PortListSourceTest, NumberedPortsComeFirstByNumberThenNames)
{
    setSerialDeviceSource([] {
        return QStringList{QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyS9"), QStringLiteral("/dev/ttyS1"),
                           QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS1")};
    });
    EXPECT_EQ(serialPortTexts(), (QStringList{QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("ttyACM0"),
                                              QStringLiteral("ttyUSB1")}));
}

TEST_F(PortListSourceTest, NoPortsGiveAnEmptyList)
{
    setSerialDeviceSource([] { return QStringList{}; });
    EXPECT_TRUE(serialPortTexts().isEmpty());
}

TEST_F(PortListSourceTest, AnInjectedPseudoTerminalIsListedAndOpensAsItsDevice)
{
    testsupport::PseudoTerminal pty;
    setSerialDeviceSource([&] { return QStringList{pty.slavePath()}; });
    const QStringList texts = serialPortTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(serialDevicePath(texts[0]), pty.slavePath());
}

TEST_F(PortListSourceTest, TheSystemListGivesTextsThatLeadBackToItsDevices)
{
    // Whatever this machine has (often nothing): each listed text names a device that exists.
    for (const QString& text : serialPortTexts())
        EXPECT_TRUE(QFile::exists(serialDevicePath(text))) << text.toStdString();
}

}  // namespace
}  // namespace platform::comm
