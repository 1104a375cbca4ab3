// The weighing indicator's text frames and the readers that find them in what a serial line or
// a TCP connection delivers, however it was split: a reader decides where a frame starts and
// ends from the bytes alone, so the frames it gives are the same whether the stream came in one
// piece or in many.
//
// Serial frame, 14 characters from its sign: the sign "+" (or "-"), one character, the weight
// field (9 characters), one character, the status (2 characters, "ST" when stable, blanks
// around it ignored). What follows the status up to the next sign is not read.
//
// TCP frame: the status token, then the sign and one character, then the weight field (9
// characters), then whatever the indicator adds (a unit such as "kg"), ended by CR or LF or by
// the start of the next frame. Where a frame starts decides its status:
//   - at the start of the stream or of a line: the line's first two characters are the status,
//     whatever they are;
//   - after another frame's weight field on the same line (an indicator that sends no line
//     ends, or two frames on one line): the frame starts at the last status token ("ST", "US"
//     or "OL", not followed by a letter) before its sign; without one it has no status.
// A frame reads stable only when its status is "ST". Nothing after a weight field can change
// that frame's reading, so a frame is taken as soon as its weight field is complete (or a line
// end cuts it short), without waiting for its unit or for the next frame.
//
// In both: a sign followed by another "+" before its frame is complete (serial: up to its
// status, TCP: up to the end of its weight field) starts no frame, and a line end inside a frame
// cuts it short (serial: the sign starts no frame; TCP: the frame reads what it has).
//
// A weight is the field's leading number (blanks before it skipped, "." the decimal point,
// rounded to whole kilograms); a field without a digit reads 0. A "-" anywhere from the sign
// to the end of the weight field makes the weight negative. A weight that is negative or has
// no digit is never stable, whatever the status says.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace vurno {

struct IndicatorFrame {
    std::int64_t weight = 0;
    bool stable = false;

    bool operator==(const IndicatorFrame&) const = default;
};

inline constexpr qsizetype kSerialFrameLength = 14;

// One serial frame starting at its sign; a shorter text reads what it has.
IndicatorFrame parseSerialFrame(QByteArrayView frame);
// One TCP frame: a line without its line end, holding one frame.
IndicatorFrame parseTcpFrame(QByteArrayView frame);

// Serial: joins each poll's bytes to the unfinished frame of the previous poll. Only an
// unfinished frame is kept between polls (at most 13 bytes).
class SerialFrameReader {
public:
    // The newest frame these bytes complete.
    std::optional<IndicatorFrame> take(QByteArrayView arrived);
    // Every frame these bytes complete, oldest first.
    std::vector<IndicatorFrame> takeEvery(QByteArrayView arrived);
    const QByteArray& pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    template <typename Found>
    void read(QByteArrayView arrived, Found&& found);

    QByteArray pending_;
};

// TCP: reads the stream as it arrives. Between arrivals it keeps a sign whose weight field is
// not yet complete, and a few facts about the bytes before it (where the frame began, its
// status token), never more.
class TcpFrameReader {
public:
    // The most the reader keeps of the stream: a sign and 9 characters after it.
    static constexpr qsizetype kMaxPending = 10;

    // The newest frame these bytes complete.
    std::optional<IndicatorFrame> take(QByteArrayView arrived);
    // Every frame these bytes complete, oldest first.
    std::vector<IndicatorFrame> takeEvery(QByteArrayView arrived);
    const QByteArray& pending() const { return pending_; }
    // Forgets the stream: what comes next is read as the start of a new one.
    void clear();

private:
    // Where the frame now looked for takes its status from.
    enum class Start { Line, AfterFrame };
    enum class Token { None, Stable, Other };

    template <typename Found>
    void read(QByteArrayView arrived, Found&& found);
    void beforeSign(char c);
    void startLine();
    void startAfterFrame();
    Token tokenEndingBefore(char next) const;
    bool statusSaysStable(char sign) const;

    QByteArray pending_;
    Start start_ = Start::Line;
    char head_[2] = {};  // Line: the line's first characters
    qsizetype headLength_ = 0;
    Token lastToken_ = Token::None;  // AfterFrame: the last status token since the weight field
    char previous_[2] = {};          // the last two characters before the sign, for the tokens
    qsizetype previousLength_ = 0;
};

}  // namespace vurno
