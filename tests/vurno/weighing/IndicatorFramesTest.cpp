// The indicator's frames: the two layouts, and the readers that find whole frames in what a
// serial poll or a TCP arrival delivers.
#include "vurno/weighing/IndicatorFrames.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vurno {
namespace {

struct FrameCase {
    const char* text;
    std::int64_t weight;
    bool stable;
};

TEST(IndicatorFramesTest, SerialFrameLayout)
{
    const FrameCase cases[] = {
        {"+     12340 ST", 12340, true},
        {"+ 000012340 ST", 12340, true},
        {"+     12340 US", 12340, false},
        {"+     12340  ST", 12340, false},  // the status is the two characters at 12 and 13: " S"
        {"+     12340 st", 12340, false},
        {"+     12340 sT", 12340, false},
        {"+     1234X ST", 1234, true},  // reading stops at the first character that is no digit
        {"+  12.5     ST", 13, true},    // whole kilograms, halves away from zero
        {"+  12.4     ST", 12, true},
        {"+        .5 ST", 1, true},
        {"+ 2.4999999 ST", 2, true},
        {"+ abcdefghi ST", 0, false},  // no digit: 0, never stable
        {"+           ST", 0, false},
        {"+ 000000000 ST", 0, true},        // a real zero
        {"+-    12340 ST", -12340, false},  // a minus sign: the weight is negative, never stable
        {"+    -12340 ST", -12340, false},
        {"-     12340 ST", -12340, false},
        {"+ 999999999 ST", 999999999, true},
        {"+X12345678X ST", 12345678, true},  // the characters at 1 and 11 are not read
        {"+  12340", 12340, false},          // shorter: reads what it has, no status
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseSerialFrame(c.text), (IndicatorFrame{c.weight, c.stable})) << '"' << c.text << '"';
}

TEST(IndicatorFramesTest, SerialStatusAllowsBlanksAroundIt)
{
    // Through the reader, so the characters before and after the frame are in the stream.
    const struct {
        const char* stream;
        bool stable;
    } cases[] = {
        {"+     12340 ST", true},   // " ST"
        {"+     12340XST ", true},  // "ST "
        {"+     12340 ST \r\n", true}, {"+     12340 st", false}, {"+     12340 S ", false}, {"+     12340  T", false},
    };
    for (const auto& c : cases) {
        SerialFrameReader reader;
        const auto frame = reader.take(c.stream);
        ASSERT_TRUE(frame) << c.stream;
        EXPECT_EQ(frame->stable, c.stable) << '"' << c.stream << '"';
        EXPECT_EQ(frame->weight, 12340) << c.stream;
    }
}

TEST(IndicatorFramesTest, TcpFrameLayout)
{
    const FrameCase cases[] = {
        {"ST,GS,+ 000012340kg", 12340, true},
        {"ST,GS,+     12340kg", 12340, true},
        {"US,GS,+ 000012340kg", 12340, false},
        {"ST,NT,+ 000012340kg", 12340, true},
        {" ST,GS,+ 000012340kg", 12340, false},  // "ST" not first
        {"GS,ST,+ 000012340kg", 12340, false},
        {"US,GS,+ 000012340ST", 12340, false},  // later characters do not count
        {"st,GS,+ 000012340kg", 12340, false},
        {"ST,GS,+-000012340kg", -12340, false},
        {"ST,GS,- 000012340kg", -12340, false},
        {"ST,GS,+ ABCDEFGHIkg", 0, false},
        {"ST,GS,+ 0000123", 123, true},  // a line ending early reads what it has
        {"ST+ 12340", 12340, true},
        {"ST,GS,+ 0000123.5kg", 124, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseTcpFrame(c.text), (IndicatorFrame{c.weight, c.stable})) << '"' << c.text << '"';
}

// ---- serial reader ----

TEST(SerialFrameReaderTest, FindsWholeFramesOnly)
{
    const struct {
        const char* arrived;
        std::optional<IndicatorFrame> frame;
    } cases[] = {
        {"", std::nullopt},
        {"+     12340 S", std::nullopt},                  // 13 characters
        {"+     12340 ST", IndicatorFrame{12340, true}},  // 14
        {"+     12340 ST\r\n", IndicatorFrame{12340, true}},
        {"xx+     12340 STyy", IndicatorFrame{12340, true}},
        {"+     12340 ST\r\n+     12350 US\r\n", IndicatorFrame{12350, false}},  // the newest
        {"+     12340 ST\r\n+     12350 US\r\n+     123", IndicatorFrame{12350, false}},
        {"+  1\r\n12340 ST", std::nullopt},                     // a line end inside: no frame
        {"+  123+     12340 ST", IndicatorFrame{12340, true}},  // a new "+" inside: the first broke off
        {"abcdefghijklmnopqrstuvwxyz", std::nullopt},           // no sign at all
        {"+-    12340 ST", IndicatorFrame{-12340, false}},      // the "-" inside does not start a frame
        {"+     12340 ST+-    12340 US", IndicatorFrame{-12340, false}},
        {"@-@+     12340 ST", IndicatorFrame{12340, true}},  // noise with a "-" before a frame
    };
    for (const auto& c : cases) {
        SerialFrameReader reader;
        EXPECT_EQ(reader.take(c.arrived), c.frame) << '"' << c.arrived << '"';
    }
}

TEST(SerialFrameReaderTest, JoinsAFrameSplitAcrossPolls)
{
    const QByteArray stream("+     12340 ST\r\n+     12350 US\r\n");
    const IndicatorFrame first{12340, true};
    const IndicatorFrame second{12350, false};
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SerialFrameReader reader;
        // Each poll shows the newest whole frame it completed, never a part of one.
        const auto shownFirst = reader.take(QByteArrayView(stream).first(cut));
        const auto shownSecond = reader.take(QByteArrayView(stream).sliced(cut));
        const std::optional<IndicatorFrame> expectFirst = cut >= 30   ? std::optional(second)
                                                          : cut >= 14 ? std::optional(first)
                                                                      : std::nullopt;
        EXPECT_EQ(shownFirst, expectFirst) << "cut " << cut;
        EXPECT_EQ(shownSecond, cut < 30 ? std::optional(second) : std::nullopt) << "cut " << cut;
    }
}

TEST(SerialFrameReaderTest, KeepsOnlyAnUnfinishedFrame)
{
    SerialFrameReader reader;
    EXPECT_EQ(reader.take("noise without a sign"), std::nullopt);
    EXPECT_TRUE(reader.pending().isEmpty());
    EXPECT_EQ(reader.take("+     12340 ST\r\n+    "), (IndicatorFrame{12340, true}));
    EXPECT_EQ(reader.pending(), QByteArray("+    "));
    // However long the noise, what is kept stays under one frame.
    for (int i = 0; i < 1000; ++i)
        reader.take("+abc\r\n-xyz+q");
    EXPECT_LT(reader.pending().size(), kSerialFrameLength);
    reader.clear();
    EXPECT_EQ(reader.take("     12340 ST"), std::nullopt);  // the sign went with the clear
}

// ---- TCP reader ----

TEST(TcpFrameReaderTest, EverySplitOfAFramePairReadsWholeFrames)
{
    const QByteArray stream("ST,GS,+ 000012340kg\r\nUS,GS,+ 000012350kg\r\n");
    const IndicatorFrame first{12340, true};
    const IndicatorFrame second{12350, false};
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        for (qsizetype cut2 = cut; cut2 <= stream.size(); ++cut2) {
            TcpFrameReader reader;
            std::vector<IndicatorFrame> shown;
            for (QByteArrayView piece :
                 {QByteArrayView(stream).first(cut), QByteArrayView(stream).sliced(cut, cut2 - cut),
                  QByteArrayView(stream).sliced(cut2)})
                if (const auto frame = reader.take(piece))
                    shown.push_back(*frame);
            ASSERT_FALSE(shown.empty()) << cut << "/" << cut2;
            EXPECT_EQ(shown.back(), second) << cut << "/" << cut2;
            for (const IndicatorFrame& frame : shown)
                EXPECT_TRUE(frame == first || frame == second) << cut << "/" << cut2 << ": " << frame.weight;
        }
    }
}

TEST(TcpFrameReaderTest, ArrivalsGiveTheirNewestWholeFrame)
{
    const struct {
        std::vector<const char*> arrivals;
        std::optional<IndicatorFrame> last;  // what the last arrival gives
    } cases[] = {
        {{"ST,GS,+ 000012340kg\r\nST,GS,+ 000012350kg\r\nUS,GS,+ 000012360kg\r\n"}, IndicatorFrame{12360, false}},
        {{"ST,GS,+ 000012340kg\r\nST,GS,+ 0000"}, IndicatorFrame{12340, true}},
        {{"ST,GS,+ 000012340kg\r\n#@!noise!\r\n"}, IndicatorFrame{12340, true}},
        {{"#@!noise\r\n", "ST,GS,+ 000012340kg\r\n"}, IndicatorFrame{12340, true}},
        {{"ST,GS,+ 000012340kg\r\n*~*\r\nUS,GS,+ 000000020kg\r\n"}, IndicatorFrame{20, false}},
        {{"noise glued to the frame", "ST,GS,+ 000012340kg\r\n"}, IndicatorFrame{12340, false}},  // "no" first
        {{"#@!noise\r\n"}, std::nullopt},
        {{"\r\n\r\n\n"}, std::nullopt},
        // No line ends: a frame is whole at its sign and 10 characters.
        {{"ST,GS,+ 00001234"}, std::nullopt},
        {{"ST,GS,+ 000012340"}, IndicatorFrame{12340, true}},
        {{"ST,GS,+ 000012340ST,GS,+ 000012350"}, IndicatorFrame{12350, true}},
        {{"ST,GS,+ 00001", "2340US,GS,+ 0000"}, IndicatorFrame{12340, true}},
    };
    for (const auto& c : cases) {
        TcpFrameReader reader;
        std::optional<IndicatorFrame> last;
        for (const char* arrival : c.arrivals)
            last = reader.take(arrival);
        EXPECT_EQ(last, c.last) << '"' << c.arrivals.back() << '"';
    }
}

// Indicators that send no line end, with a unit (or blanks, or both) after the weight field:
// every frame reads its own weight and status, wherever the stream is cut.
TEST(TcpFrameReaderTest, NoLineEndStreamsReadEveryFrameWhereverCut)
{
    using F = IndicatorFrame;
    const struct {
        const char* stream;
        std::vector<IndicatorFrame> frames;
    } cases[] = {
        {"ST,GS,+ 000012340kgST,GS,+ 000012340kgST,GS,+ 000012340kg", {F{12340, true}, {12340, true}, {12340, true}}},
        {"ST,GS,+ 000012340kgUS,GS,+ 000012350kgST,GS,+ 000012360kg", {F{12340, true}, {12350, false}, {12360, true}}},
        // blanks in the weight field
        {"ST,GS,+     12340kgUS,GS,+     12350kgST,GS,+     12360kg", {F{12340, true}, {12350, false}, {12360, true}}},
        // blanks around the unit
        {"ST,GS,+ 000012340 kg US,GS,+ 000012350 kg ST,GS,+ 000012360 kg ",
         {F{12340, true}, {12350, false}, {12360, true}}},
        {"ST,GS,+     12340  kg  ST,GS,+     12350  kg  ", {F{12340, true}, {12350, true}}},
        // a unit in capitals, or none at all
        {"ST,GS,+ 000012340KGUS,GS,+ 000012350KGST,GS,+ 000012360KG", {F{12340, true}, {12350, false}, {12360, true}}},
        {"ST+ 000012340US+ 000012350ST+ 000012360", {F{12340, true}, {12350, false}, {12360, true}}},
        {"ST+ 000012340kgUS+ 000012350kgST+ 000012360kg", {F{12340, true}, {12350, false}, {12360, true}}},
        {"ST,NT,+ 000000500lbOL,GS,+ 999999999lbST,NT,+ 000000500lb", {F{500, true}, {999999999, false}, {500, true}}},
        {"ST,GS,- 000000050kgST,GS,+ 000000050kg", {F{-50, false}, {50, true}}},
        // noise between frames; a "ST" in the noise does not outlive the token after it
        {"ST,GS,+ 000012340kg#@!xyz ST!US,GS,+ 000012350kg", {F{12340, true}, {12350, false}}},
        // a connection that starts inside a frame: the first has no status, the next one does
        {"GS,+ 000012340kgST,GS,+ 000012350kg", {F{12340, false}, {12350, true}}},
        // a unit that looks like a status is no status of the next frame
        {"US,GS,+ 000012370STUS,GS,+ 000012380ST", {F{12370, false}, {12380, false}}},
        // a status token the reader does not know: the frame has no status, never stable
        {"ST,GS,+ 000012340kgMO,GS,+ 000012350kg", {F{12340, true}, {12350, false}}},
        // a frame broken off by the next: its sign starts no frame
        {"ST+ 00001ST+ 000012350kg", {F{12350, true}}},
    };
    for (const auto& c : cases) {
        const QByteArrayView stream(c.stream);
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            for (qsizetype cut2 = cut; cut2 <= stream.size(); ++cut2) {
                TcpFrameReader every;
                TcpFrameReader newest;
                std::vector<IndicatorFrame> read;
                std::optional<IndicatorFrame> shown;
                for (QByteArrayView piece : {stream.first(cut), stream.sliced(cut, cut2 - cut), stream.sliced(cut2)}) {
                    for (const IndicatorFrame& frame : every.takeEvery(piece))
                        read.push_back(frame);
                    if (const auto frame = newest.take(piece))
                        shown = frame;
                }
                ASSERT_EQ(read, c.frames) << '"' << c.stream << "\" cut at " << cut << " and " << cut2;
                ASSERT_EQ(shown, c.frames.back()) << '"' << c.stream << "\" cut at " << cut << " and " << cut2;
            }
        }
    }
}

// No frame waits for what follows its weight field: the indicator's last frame shows at once.
TEST(TcpFrameReaderTest, FrameIsTakenWhenItsWeightFieldIsComplete)
{
    TcpFrameReader reader;
    EXPECT_EQ(reader.take("ST,GS,+ 000012340kgUS,GS,+ 00001235"), (IndicatorFrame{12340, true}));
    EXPECT_EQ(reader.take("0"), (IndicatorFrame{12350, false}));
    EXPECT_TRUE(reader.pending().isEmpty());
    EXPECT_EQ(reader.take("kg"), std::nullopt);
}

// Two frames on one line are two frames, whether the line comes in one piece or in two.
TEST(TcpFrameReaderTest, TwoFramesOnALineReadAlikeWholeOrSplit)
{
    using F = IndicatorFrame;
    const struct {
        const char* stream;
        std::vector<IndicatorFrame> frames;
    } cases[] = {
        {"US+ 000000100ST+ 000000200\r\n", {F{100, false}, {200, true}}},
        {"ST+ 000000100+ 5\r\n", {F{100, true}, {5, false}}},  // the second has no status token
        {"ST,GS,+ 000012340kg,+ 000000007kg\r\n", {F{12340, true}, {7, false}}},
    };
    for (const auto& c : cases) {
        const QByteArrayView stream(c.stream);
        for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
            TcpFrameReader reader;
            std::vector<IndicatorFrame> read = reader.takeEvery(stream.first(cut));
            for (const IndicatorFrame& frame : reader.takeEvery(stream.sliced(cut)))
                read.push_back(frame);
            EXPECT_EQ(read, c.frames) << '"' << c.stream << "\" cut at " << cut;
        }
    }
}

TEST(TcpFrameReaderTest, EndlessNoiseStaysBounded)
{
    TcpFrameReader reader;
    const QByteArray noise(1000, '#');
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(reader.take(noise), std::nullopt);
    EXPECT_LE(reader.pending().size(), TcpFrameReader::kMaxPending);
    // The stream still reads once a frame comes; the noise before it takes the status place.
    EXPECT_EQ(reader.take("\r\nST,GS,+ 000012340kg\r\n"), (IndicatorFrame{12340, true}));
    EXPECT_TRUE(reader.pending().isEmpty());
}

TEST(TcpFrameReaderTest, ClearForgetsAnUnfinishedFrame)
{
    TcpFrameReader reader;
    EXPECT_EQ(reader.take("ST,GS,+ 0000"), std::nullopt);
    reader.clear();
    // Without the clear this would complete "ST,GS,+ 0000" into a stable frame.
    EXPECT_EQ(reader.take("12340kg\r\n"), std::nullopt);
}

}  // namespace
}  // namespace vurno
