// The weighing indicator's text frames and the readers that find them in what a serial line or
// a TCP connection delivers, however it was split.
//
// Serial frame, 14 characters from its sign: the sign "+" (or "-"), one character, the weight
// field (9 characters), one character, the status (2 characters, "ST" when stable, blanks
// around it ignored). TCP frame, one line: the status token in its first two characters, then
// the sign and one character, then the weight field (9 characters), ended by CR or LF.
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

namespace vurno {

struct IndicatorFrame {
    std::int64_t weight = 0;
    bool stable = false;

    bool operator==(const IndicatorFrame&) const = default;
};

inline constexpr qsizetype kSerialFrameLength = 14;

// One serial frame starting at its sign; a shorter text reads what it has.
IndicatorFrame parseSerialFrame(QByteArrayView frame);
// One TCP frame (a line without its line end).
IndicatorFrame parseTcpFrame(QByteArrayView frame);

// Serial: joins each poll's bytes to the unfinished frame of the previous poll and gives the
// newest complete frame. A sign followed by a line end or another "+" within its 13 characters
// starts no frame. Only an unfinished frame is kept between polls (at most 13 bytes).
class SerialFrameReader {
public:
    std::optional<IndicatorFrame> take(QByteArrayView arrived);
    const QByteArray& pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    QByteArray pending_;
};

// TCP: buffers the stream and gives the newest complete frame of each arrival. A line that
// holds no sign is dropped. Where the indicator sends no line end, a frame is complete once
// its sign has 10 characters after it, and the next frame starts right after them.
class TcpFrameReader {
public:
    // What the reader keeps of a stream that never completes a frame: its latest bytes.
    static constexpr qsizetype kMaxPending = 4096;

    std::optional<IndicatorFrame> take(QByteArrayView arrived);
    const QByteArray& pending() const { return pending_; }
    void clear() { pending_.clear(); }

private:
    QByteArray pending_;
};

}  // namespace vurno
