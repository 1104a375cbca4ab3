// The frame readers give the same frames however the stream is cut: at every single point, and
// at random points (seeded, so a failure repeats), for recorded streams, for generated streams
// whose true frames are known, and for random bytes. What the link shows (take: the newest frame
// of each arrival) is then always a frame the stream read in one piece also gives, in its order,
// and ends on the same frame.
#include "vurno/weighing/IndicatorFrames.h"

#include "Printers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vurno {
namespace {

// Each test builds its own generator from this seed, so one test's draws never shift those of
// another.
constexpr std::uint32_t kSeed = 20'261'212;
constexpr int kRandomPartitions = 60;
constexpr int kGeneratedStreams = 150;
constexpr int kRandomByteStreams = 300;

struct Stream {
    QByteArray bytes;
    // Engaged but empty means "no frames expected", which differs from nullopt. The generated test
    // dereferences it unchecked, so generate must set it.
    std::optional<std::vector<IndicatorFrame>> truth;  // when the generator knows every frame
};

template <typename Generator>
const char* pick(Generator& random, std::initializer_list<const char*> choices)
{
    // Both ends of the distribution are inclusive, hence the minus 1. The list must not be empty,
    // or the unsigned subtraction would wrap to a huge index.
    std::uniform_int_distribution<std::size_t> index(0, choices.size() - 1);
    return *(choices.begin() + index(random));
}

template <typename Generator>
int between(Generator& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Letters and punctuation that may form status tokens, but never a sign or a line end.
QByteArray noise(std::mt19937& random)
{
    static constexpr char kAlphabet[] = "#@!?*~%&=:;_abcxyzKLMXYZSTUOL ,.0123456789";
    QByteArray bytes;
    // The length is drawn once, in the loop's initialiser. sizeof counts the terminating NUL and
    // between includes its upper end, so minus 2 is the index of the last real character.
    for (int i = between(random, 1, 10); i > 0; --i)
        bytes += kAlphabet[between(random, 0, sizeof kAlphabet - 2)];
    return bytes;
}

QByteArray weightField(std::int64_t weight, bool blanks)
{
    // 12340 becomes "000012340" or "    12340". Padding never shortens, so a weight above
    // 999'999'999 would widen the field and shift everything after it. The weight must come
    // without its sign, because the caller writes the minus before the field.
    return QByteArray::number(static_cast<qlonglong>(weight)).rightJustified(9, blanks ? ' ' : '0');
}

struct SerialKind {
    using Reader = SerialFrameReader;
    // A frame is taken as soon as its last character arrives, so what waits is at least one
    // character short of a whole frame.
    static constexpr qsizetype kMaxPending = kSerialFrameLength - 1;

    static std::vector<QByteArray> recorded()
    {
        return {
            "+     12340 ST\r\n+     12350 US\r\n",
            "+     12340 ST+     12350 US+     12360 ST",
            "+     12340 ST kg+     12350 US kg+     12360 STkg",
            "xx+     12340 STyy+     12350 US\r\n",
            "+  1\r\n12340 ST+     5 ST",
            "+  123+     12340 ST+  12",
            "@-@+     12340 ST",
            "+-    12340 ST+     12340 ST\r\n",
            "+     12340 ST\r\n+     12350 US\r\n+     123",
            "+ abcdefghi ST+  12.5     ST\n",
        };
    }

    // Serial frames (each with its own tail, line end or none) and noise between them.
    static Stream generate(std::mt19937& random)
    {
        Stream stream{{}, std::vector<IndicatorFrame>{}};
        for (int n = between(random, 1, 6); n > 0; --n) {
            if (between(random, 0, 3) == 0)
                stream.bytes += noise(random);
            // About one frame in five is negative. The minus takes the blank's place after the
            // "+", so the frame keeps its length: 2 + 9 for the field + 1 separator + 2 for the
            // status = 14.
            const bool negative = between(random, 0, 4) == 0;
            const std::int64_t weight = between(random, 0, 999'999'999);
            const QByteArray status = pick(random, {"ST", "ST", "US", "st", " S"});
            stream.bytes += QByteArray(negative ? "+-" : "+ ") + weightField(weight, between(random, 0, 1) == 1) +
                            pick(random, {" ", "X"}) + status + pick(random, {"", "\r\n", " kg\r\n", "kg", "\n", " "});
            // The truth comes from the drawn values, not from parsing the bytes, so it checks the
            // reader independently. A negative frame with weight 0 is expected as 0 and not
            // stable, since the minus alone rules out stability.
            stream.truth->push_back({negative ? -weight : weight, status == "ST" && !negative});
        }
        return stream;
    }

    // The blank is listed twice, so it is drawn twice as often as any other character. Signs and
    // line ends are included so that frames also break off midway.
    static QByteArray randomAlphabet() { return "+-  0123456789STUkg.#\r\n"; }
};

struct TcpKind {
    using Reader = TcpFrameReader;
    static constexpr qsizetype kMaxPending = TcpFrameReader::kMaxPending;

    static std::vector<QByteArray> recorded()
    {
        return {
            "ST,GS,+ 000012340kg\r\nUS,GS,+ 000012350kg\r\n",
            "ST,GS,+ 000012340kgST,GS,+ 000012340kgUS,GS,+ 000012350kg",
            "ST,GS,+     12340 kg ST,GS,+     12350 kg US,GS,+     12360 kg ",
            "ST,GS,+ 000012340KGUS,GS,+ 000012350KG",
            "US+ 000000100ST+ 000000200\r\n",
            "ST+ 000000100+ 5\r\n",
            "noise glued to the frameST,GS,+ 000012340kg\r\n",
            "#@!noise\r\nST,GS,+ 000012340kg\r\n*~*\r\nUS,GS,+ 000000020kg\r\n",
            "ST,GS,+ 0000123\r\nST,GS,+ 000012340kg\r\n",
            "GS,+ 000012340kgST,GS,+ 000012350kg",
            "US,GS,+ 000012370STUS,GS,+ 000012380ST",
            "ST+ 00001ST+ 000012350kg\nST,GS,- 000000050kg\r",
            "\r\n\r\n\n",
        };
    }

    // TCP frames in several layouts, with and without units, blanks and line ends; noise only
    // where no line end precedes it (after a line end the line's first characters are the status).
    static Stream generate(std::mt19937& random)
    {
        Stream stream{{}, std::vector<IndicatorFrame>{}};
        // The start of the stream counts as a line start too: noise there would be read as the
        // status, and an "ST" frame behind it would no longer be stable.
        bool lineStart = true;
        for (int n = between(random, 1, 6); n > 0; --n) {
            if (!lineStart && between(random, 0, 3) == 0)
                stream.bytes += noise(random);
            const bool negative = between(random, 0, 4) == 0;
            const std::int64_t weight = between(random, 0, 999'999'999);
            const QByteArray status = pick(random, {"ST", "ST", "US", "OL"});
            // With neither unit nor line end, the next status follows the last digit directly, as
            // in "ST+ 000012340US+ 000012350". The reader then has to find the border from the
            // weight field's length alone.
            stream.bytes += status + pick(random, {",GS,", ",NT,", "", ","}) + (negative ? "+-" : "+ ") +
                            weightField(weight, between(random, 0, 1) == 1) +
                            pick(random, {"kg", "KG", " kg", "", "t", "lb", " KG "});
            const QByteArray end = pick(random, {"", "", "\r\n", "\n", "\r", " "});
            stream.bytes += end;
            // A blank or an empty end leaves the line open, so noise may come before the next
            // frame. After "\r\n", "\n" or "\r" it may not.
            lineStart = end.contains('\r') || end.contains('\n');
            stream.truth->push_back({negative ? -weight : weight, status == "ST" && !negative});
        }
        return stream;
    }

    static QByteArray randomAlphabet() { return "+-  0123456789STUOLkgG,.#\r\n"; }
};

template <typename Kind>
class FramesCutTest : public ::testing::Test {
protected:
    using Reader = typename Kind::Reader;

    static std::vector<IndicatorFrame> readWhole(const QByteArray& bytes)
    {
        // A new reader per call, so nothing pending from an earlier stream can join this one.
        Reader reader;
        return reader.takeEvery(bytes);
    }

    static std::string describe(const QByteArray& bytes, const std::vector<qsizetype>& cuts)
    {
        // replace edits in place, so it works on a copy. Escaping the line ends keeps the message
        // on one line and shows where a cut falls between "\r" and "\n".
        std::string text =
            "stream \"" + QByteArray(bytes).replace("\r", "\\r").replace("\n", "\\n").toStdString() + "\" cut at";
        for (qsizetype cut : cuts)
            text += ' ' + std::to_string(cut);
        return text;
    }

    // Reads the stream in the pieces the cuts (ascending) make, once through takeEvery and once
    // through take, and checks both against the stream read whole.
    static void expectSameAsWhole(const QByteArray& bytes, const std::vector<qsizetype>& cuts,
                                  const std::vector<IndicatorFrame>& whole)
    {
        SCOPED_TRACE(describe(bytes, cuts));
        Reader every;
        Reader newest;
        std::vector<IndicatorFrame> read;
        std::vector<IndicatorFrame> shown;
        qsizetype from = 0;
        // n cuts make n + 1 pieces, the last running to the end of the stream. Equal cuts make an
        // empty piece: {3, 3} on 5 bytes gives 0-3, 3-3 and 3-5, so empty arrivals are tested as
        // well.
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            const qsizetype to = i < cuts.size() ? cuts[i] : bytes.size();
            // The length must not be negative, which is why the cuts have to be ascending. The
            // view points into bytes and copies nothing.
            const QByteArrayView piece = QByteArrayView(bytes).sliced(from, to - from);
            for (const IndicatorFrame& frame : every.takeEvery(piece))
                read.push_back(frame);
            if (const auto frame = newest.take(piece))
                shown.push_back(*frame);
            // Checked after every piece, because a buffer that grows midway could be short again
            // by the end.
            ASSERT_LE(every.pending().size(), Kind::kMaxPending);
            from = to;
        }
        // A failed ASSERT leaves only this function, so the tests ask HasFatalFailure before they
        // go on to the next stream.
        ASSERT_EQ(read, whole);
        // What take shows is the whole stream's frames with some passed over, never another.
        auto next = whole.begin();
        for (const IndicatorFrame& frame : shown) {
            // The search starts behind the previous match, so each frame of the whole is used at
            // most once. With whole {A, B, A}, shown {B, A} passes, but {B, B} fails because no
            // second B follows.
            next = std::find(next, whole.end(), frame);
            ASSERT_NE(next, whole.end()) << "shown but not read whole, or out of order: " << frame.weight
                                         << (frame.stable ? " stable" : " unstable");
            ++next;
        }
        // back() needs an element, so a stream without frames is checked separately.
        if (whole.empty())
            ASSERT_TRUE(shown.empty());
        else
            ASSERT_EQ(shown.back(), whole.back());
    }

    static void expectCutIndependent(const QByteArray& bytes, std::mt19937& random)
    {
        const std::vector<IndicatorFrame> whole = readWhole(bytes);
        // Both ends are included: cut 0 puts an empty arrival before the whole stream, and cut
        // size() puts one after it.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
            expectSameAsWhole(bytes, {cut}, whole);
        // Streams of 0 or 1 byte are skipped, as the single cuts above already cover every way to
        // divide them.
        for (int i = 0; i < kRandomPartitions && bytes.size() > 1; ++i) {
            std::vector<qsizetype> cuts(static_cast<std::size_t>(between(random, 1, static_cast<int>(bytes.size()))));
            for (qsizetype& cut : cuts)
                cut = between(random, 0, static_cast<int>(bytes.size()));
            // The positions are drawn in no order, and expectSameAsWhole needs them ascending.
            std::sort(cuts.begin(), cuts.end());
            expectSameAsWhole(bytes, cuts, whole);
        }
    }
};

using Kinds = ::testing::Types<SerialKind, TcpKind>;
class KindNames {
public:
    template <typename T>
    static std::string GetName(int)
    {
        // Names the suites "Serial" and "Tcp" instead of by index. Any type other than SerialKind
        // is called "Tcp", so a third kind needs its own branch here.
        return std::is_same_v<T, SerialKind> ? "Serial" : "Tcp";
    }
};
TYPED_TEST_SUITE(FramesCutTest, Kinds, KindNames);

TYPED_TEST(FramesCutTest, RecordedStreamsReadAlikeHoweverCut)
{
    // One generator runs through all the streams, so inserting a recorded stream changes the
    // random cuts of those after it.
    std::mt19937 random(kSeed);
    for (const QByteArray& bytes : TypeParam::recorded()) {
        this->expectCutIndependent(bytes, random);
        if (this->HasFatalFailure())
            return;
    }
}

TYPED_TEST(FramesCutTest, GeneratedStreamsReadTheirTrueFramesHoweverCut)
{
    std::mt19937 random(kSeed);
    for (int n = 0; n < kGeneratedStreams; ++n) {
        const Stream stream = TypeParam::generate(random);
        // The cuts only show that the reader agrees with itself. This comparison catches a reader
        // that misreads a stream the same way however it is cut.
        ASSERT_EQ(this->readWhole(stream.bytes), *stream.truth) << this->describe(stream.bytes, {});
        this->expectCutIndependent(stream.bytes, random);
        if (this->HasFatalFailure())
            return;
    }
}

TYPED_TEST(FramesCutTest, RandomBytesReadAlikeHoweverCut)
{
    std::mt19937 random(kSeed);
    const QByteArray alphabet = TypeParam::randomAlphabet();
    for (int n = 0; n < kRandomByteStreams; ++n) {
        QByteArray bytes;
        // Length 0 is possible and tests the empty stream. size() leaves out the terminating NUL,
        // so the last index is minus 1 here, not minus 2 as in noise.
        for (int i = between(random, 0, 90); i > 0; --i)
            bytes += alphabet[between(random, 0, static_cast<int>(alphabet.size()) - 1)];
        this->expectCutIndependent(bytes, random);
        if (this->HasFatalFailure())
            return;
    }
}

}  // namespace
}  // namespace vurno
