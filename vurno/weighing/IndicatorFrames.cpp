// Reading the indicator's frames.
#include "vurno/weighing/IndicatorFrames.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vurno {
namespace {

constexpr qsizetype kWeightFieldLength = 9;
// Sign, the character after it and the weight field.
constexpr qsizetype kSignedWeightLength = 2 + kWeightFieldLength;

bool isSign(char c)
{
    return c == '+' || c == '-';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

struct Weight {
    std::int64_t kilograms = 0;
    bool hasDigit = false;
    bool negative = false;
};

// The sign, the character after it and the weight field, read from the sign at `sign`.
Weight readSignedWeight(QByteArrayView text, qsizetype sign)
{
    const QByteArrayView field = text.sliced(sign).first(std::min(kSignedWeightLength, text.size() - sign));
    Weight weight;
    weight.negative = field.contains('-');

    QByteArrayView number = field.size() > 2 ? field.sliced(2) : QByteArrayView();
    qsizetype i = 0;
    while (i < number.size() && (number[i] == ' ' || number[i] == '\t'))
        ++i;
    if (i < number.size() && isSign(number[i]))
        ++i;
    std::string digits;
    for (; i < number.size() && isDigit(number[i]); ++i)
        digits += number[i];
    if (i < number.size() && number[i] == '.') {
        digits += '.';
        for (++i; i < number.size() && isDigit(number[i]); ++i)
            digits += number[i];
    }
    weight.hasDigit = digits.find_first_of("0123456789") != std::string::npos;
    double value = 0;
    if (weight.hasDigit)
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Shown "#,##0": whole kilograms, halves away from zero. Nine characters cannot overflow.
    weight.kilograms = static_cast<std::int64_t>(std::llround(value));
    if (weight.negative)
        weight.kilograms = -weight.kilograms;
    return weight;
}

IndicatorFrame frameOf(const Weight& weight, bool statusSaysStable)
{
    return {weight.kilograms, statusSaysStable && weight.hasDigit && !weight.negative};
}

// The first sign of a TCP frame, or -1.
qsizetype firstSign(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isSign(text[i]))
            return i;
    return -1;
}

// Spaces only, as the status field is trimmed.
QByteArrayView trimSpaces(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

}  // namespace

IndicatorFrame parseSerialFrame(QByteArrayView frame)
{
    const QByteArrayView status =
        frame.size() > 12 ? frame.sliced(12).first(std::min<qsizetype>(2, frame.size() - 12)) : QByteArrayView();
    return frameOf(readSignedWeight(frame, 0), trimSpaces(status) == "ST");
}

IndicatorFrame parseTcpFrame(QByteArrayView frame)
{
    const qsizetype sign = firstSign(frame);
    const Weight weight = sign >= 0 ? readSignedWeight(frame, sign) : Weight{};
    return frameOf(weight, frame.startsWith("ST"));
}

template <typename Found>
void SerialFrameReader::read(QByteArrayView arrived, Found&& found)
{
    const QByteArray buffer = pending_ + arrived.toByteArray();
    pending_.clear();

    qsizetype from = 0;
    while (from < buffer.size()) {
        qsizetype sign = from;
        while (sign < buffer.size() && !isSign(buffer[sign]))
            ++sign;
        if (sign == buffer.size())
            break;

        // A line end or a new "+" inside the 13 characters means this sign began no whole frame.
        const qsizetype end = sign + kSerialFrameLength;
        bool broken = false;
        for (qsizetype i = sign + 1; i < std::min(end, buffer.size()) && !broken; ++i)
            broken = isLineEnd(buffer[i]) || buffer[i] == '+';
        if (broken) {
            from = sign + 1;
            continue;
        }
        if (end > buffer.size()) {
            pending_ = buffer.sliced(sign);  // the start of a frame the next poll completes
            break;
        }
        found(parseSerialFrame(QByteArrayView(buffer).sliced(sign, kSerialFrameLength)));
        from = end;
    }
}

std::optional<IndicatorFrame> SerialFrameReader::take(QByteArrayView arrived)
{
    std::optional<IndicatorFrame> newest;
    read(arrived, [&](const IndicatorFrame& frame) { newest = frame; });
    return newest;
}

std::vector<IndicatorFrame> SerialFrameReader::takeEvery(QByteArrayView arrived)
{
    std::vector<IndicatorFrame> every;
    read(arrived, [&](const IndicatorFrame& frame) { every.push_back(frame); });
    return every;
}

void TcpFrameReader::clear()
{
    pending_.clear();
    startLine();
}

void TcpFrameReader::startLine()
{
    start_ = Start::Line;
    headLength_ = 0;
    lastToken_ = Token::None;
    previousLength_ = 0;
}

void TcpFrameReader::startAfterFrame()
{
    start_ = Start::AfterFrame;
    headLength_ = 0;
    lastToken_ = Token::None;
    // The weight field's last characters are no part of the next frame's status token.
    previousLength_ = 0;
}

// The status token formed by the last two characters, if `next` lets it stand as one.
TcpFrameReader::Token TcpFrameReader::tokenEndingBefore(char next) const
{
    if (previousLength_ < 2 || isLetter(next))
        return Token::None;
    const QByteArrayView pair(previous_, 2);
    if (pair == "ST")
        return Token::Stable;
    if (pair == "US" || pair == "OL")
        return Token::Other;
    return Token::None;
}

// A character between the previous frame (or the line start) and the next sign.
void TcpFrameReader::beforeSign(char c)
{
    if (isLineEnd(c)) {
        startLine();
        return;
    }
    if (start_ == Start::Line && headLength_ < 2)
        head_[headLength_++] = c;
    if (const Token token = tokenEndingBefore(c); token != Token::None)
        lastToken_ = token;
    previous_[0] = previous_[1];
    previous_[1] = c;
    previousLength_ = std::min<qsizetype>(previousLength_ + 1, 2);
}

bool TcpFrameReader::statusSaysStable(char sign) const
{
    if (start_ == Start::Line)
        return headLength_ == 2 && QByteArrayView(head_, 2) == "ST";
    const Token justBefore = tokenEndingBefore(sign);
    return (justBefore != Token::None ? justBefore : lastToken_) == Token::Stable;
}

template <typename Found>
void TcpFrameReader::read(QByteArrayView arrived, Found&& found)
{
    QByteArray work = std::move(pending_);
    pending_ = QByteArray();
    work.append(arrived.data(), arrived.size());

    qsizetype i = 0;
    while (i < work.size()) {
        const char c = work[i];
        if (!isSign(c)) {
            beforeSign(c);
            ++i;
            continue;
        }
        // The sign, the character after it and the weight field, unless a line end ends it
        // early or a "+" shows that another frame began inside it.
        qsizetype end = i + 1;
        bool broken = false;
        bool lineEnded = false;
        for (; end < work.size() && end - i < kSignedWeightLength; ++end) {
            if (work[end] == '+') {
                broken = true;
                break;
            }
            if (isLineEnd(work[end])) {
                lineEnded = true;
                break;
            }
        }
        if (broken) {
            beforeSign(c);
            ++i;
            continue;
        }
        if (!lineEnded && end - i < kSignedWeightLength) {
            pending_ = work.sliced(i);  // the next arrival completes it
            break;
        }
        found(frameOf(readSignedWeight(QByteArrayView(work).sliced(i, end - i), 0), statusSaysStable(c)));
        startAfterFrame();
        i = end;
    }
}

std::optional<IndicatorFrame> TcpFrameReader::take(QByteArrayView arrived)
{
    std::optional<IndicatorFrame> newest;
    read(arrived, [&](const IndicatorFrame& frame) { newest = frame; });
    return newest;
}

std::vector<IndicatorFrame> TcpFrameReader::takeEvery(QByteArrayView arrived)
{
    std::vector<IndicatorFrame> every;
    read(arrived, [&](const IndicatorFrame& frame) { every.push_back(frame); });
    return every;
}

}  // namespace vurno
