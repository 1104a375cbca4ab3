// Port texts of the settings to device paths, and the settings string to a serial line.
#include "platform/comm/LineSettings.h"
#include "platform/comm/PortName.h"

#include <gtest/gtest.h>

namespace platform::comm {
namespace {

// Runs two pure conversions over tables of input and expected result. Port texts go through
// serialDevicePath, where an empty path means the text names no port; settings strings go through
// parseLineSettings, whose result is empty on refusal. The cases share no state and open no
// device.
TEST(PortNameTest, MapsNumbersNamesAndPaths)
{
    // Numbers count from 1 while the device names count from 0, so "4" gives /dev/ttyS3. Zero and
    // negative numbers give no path.
    const struct {
        const char* port;
        const char* path;
    } cases[] = {
        {"1", "/dev/ttyS0"},
        {"4", "/dev/ttyS3"},
        {" 2 ", "/dev/ttyS1"},
        {"10", "/dev/ttyS9"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"serial/by-id/x", "/dev/serial/by-id/x"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"/tmp/port", "/tmp/port"},
        {"", ""},
        {"   ", ""},
        {"0", ""},
        {"-3", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialDevicePath(QString::fromLatin1(c.port)), QString::fromLatin1(c.path)) << c.port;
}

TEST(LineSettingsTest, ReadsTheSettingsString)
{
    const struct {
        const char* text;
        LineSettings line;
    } cases[] = {
        {"9600,e,7,1", {9600, Parity::Even, 7, StopBits::One}},
        {"9600,E,7,1", {9600, Parity::Even, 7, StopBits::One}},
        {"2400,n,8,1", {2400, Parity::None, 8, StopBits::One}},
        {"19200,O,8,2", {19200, Parity::Odd, 8, StopBits::Two}},
        {"4800,m,5,1.5", {4800, Parity::Mark, 5, StopBits::OneAndHalf}},
        {"1200,s,6,1", {1200, Parity::Space, 6, StopBits::One}},
        {" 9600 , e , 7 , 1 ", {9600, Parity::Even, 7, StopBits::One}},
    };
    // ASSERT_TRUE has to come before the dereference, since a refused string leaves no value to
    // compare.
    for (const auto& c : cases) {
        const auto line = parseLineSettings(QString::fromLatin1(c.text));
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(*line, c.line) << c.text;
    }
}

// The refused data bits 4 and 9 sit just outside the 5 to 8 accepted above.
TEST(LineSettingsTest, RefusesUnusableStrings)
{
    // ",e,7,1" is what an empty baud-rate setting gives.
    for (const char* text :
         {"", ",e,7,1", "abc,e,7,1", "0,e,7,1", "-9600,e,7,1", "9600,x,7,1", "9600,ee,7,1", "9600,e,9,1", "9600,e,4,1",
          "9600,e,7,3", "9600,e,7,0", "9600,e,7", "9600,e,7,1,1", "9600.5,e,7,1", "99999999,e,7,1"})
        EXPECT_FALSE(parseLineSettings(QString::fromLatin1(text))) << text;
}

}  // namespace
}  // namespace platform::comm
