// The external display: its reversed text and the one-character step.
#include "vurno/weighing/ExternalDisplay.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <string>

namespace vurno {
namespace {

TEST(BalikangkaTest, ReversesAndEndsWithEquals)
{
    const struct {
        const char* angka;
        const char* shown;
    } cases[] = {
        {"0012340", "0432100="},
        {"0000000", "0000000="},
        {"1234567", "7654321="},
        {"123456789", "987654321="},
        {"-0012340", "0432100-="},
        {"", "="},
        {"   ", "="},
        {"7", "7="},
        // The count comes from the trimmed text, the characters from the text as given.
        {" 12", "1 ="},
        {"12 ", "21="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Balikangka(QString::fromLatin1(c.angka)), QString::fromLatin1(c.shown)) << '"' << c.angka << '"';
}

// Records what the step sends, one entry per tick ('.' for a quiet tick).
class RecordingPort final : public DisplayPort {
public:
    bool open = true;
    std::string sent;

    bool isOpen() const override { return open; }
    void send(char c) override { sent += c; }
};

std::string run(ExternalDisplay& display, RecordingPort& port, const QString& text, int ticks)
{
    std::string perTick;
    for (int i = 0; i < ticks; ++i) {
        const auto before = port.sent.size();
        display.step(text, port);
        perTick += port.sent.size() == before ? '.' : port.sent.back();
        EXPECT_LE(port.sent.size(), before + 1) << "one character per tick at most";
    }
    return perTick;
}

TEST(ExternalDisplayTest, SendsTheTextThenRestsTwoTicks)
{
    ExternalDisplay display;
    RecordingPort port;
    EXPECT_EQ(run(display, port, QStringLiteral("0432100="), 20), "0432100=..0432100=..");
}

TEST(ExternalDisplayTest, ClosedPortSendsNothing)
{
    ExternalDisplay display;
    RecordingPort port;
    port.open = false;
    EXPECT_EQ(run(display, port, QStringLiteral("0432100="), 12), "............");
    EXPECT_EQ(display.ExtDisplayPos(), 1);  // a zero position is still taken as 1
}

TEST(ExternalDisplayTest, NewTextIsReadEveryTick)
{
    ExternalDisplay display;
    RecordingPort port;
    EXPECT_EQ(run(display, port, QStringLiteral("123="), 3), "123");
    // The text changes mid-cycle: the position carries on into the new text.
    EXPECT_EQ(run(display, port, QStringLiteral("98765="), 10), "65=..98765");
}

TEST(ExternalDisplayTest, PositionWrapsAfterLengthPlusTwo)
{
    ExternalDisplay display;
    RecordingPort port;
    EXPECT_EQ(display.ExtDisplayPos(), 0);
    const int expected[] = {2, 3, 4, 5, 1, 2};  // a 3-character text: 3 + 2 ticks per cycle
    for (int position : expected) {
        display.step(QStringLiteral("12="), port);
        EXPECT_EQ(display.ExtDisplayPos(), position);
    }
    EXPECT_EQ(port.sent, "12=1");
}

TEST(ExternalDisplayTest, EmptyTextStillCycles)
{
    ExternalDisplay display;
    RecordingPort port;
    EXPECT_EQ(run(display, port, QString(), 4), "....");
    EXPECT_EQ(display.ExtDisplayPos(), 1);  // 0 + 2 ticks, then back to 1: positions 2, 1, 2, 1
}

}  // namespace
}  // namespace vurno
