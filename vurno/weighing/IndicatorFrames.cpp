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

std::optional<IndicatorFrame> SerialFrameReader::take(QByteArrayView arrived)
{
    const QByteArray buffer = pending_ + arrived.toByteArray();
    pending_.clear();
    std::optional<IndicatorFrame> newest;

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
        newest = parseSerialFrame(QByteArrayView(buffer).sliced(sign, kSerialFrameLength));
        from = end;
    }
    return newest;
}

std::optional<IndicatorFrame> TcpFrameReader::take(QByteArrayView arrived)
{
    pending_.append(arrived.data(), arrived.size());
    const QByteArrayView buffer(pending_);
    std::optional<IndicatorFrame> newest;

    qsizetype from = 0;
    for (;;) {
        while (from < buffer.size() && isLineEnd(buffer[from]))
            ++from;
        if (from == buffer.size())
            break;
        const QByteArrayView rest = buffer.sliced(from);

        qsizetype lineEnd = -1;
        for (qsizetype i = 0; i < rest.size() && lineEnd < 0; ++i)
            if (isLineEnd(rest[i]))
                lineEnd = i;
        const qsizetype sign = firstSign(lineEnd >= 0 ? rest.first(lineEnd) : rest);

        if (lineEnd >= 0) {
            if (sign >= 0)
                newest = parseTcpFrame(rest.first(lineEnd));
            from += lineEnd;
            continue;
        }
        // No line end yet: the frame is whole once its layout is.
        if (sign >= 0 && rest.size() - sign >= kSignedWeightLength) {
            newest = parseTcpFrame(rest.first(sign + kSignedWeightLength));
            from += sign + kSignedWeightLength;
            continue;
        }
        break;
    }

    pending_.remove(0, from);
    if (pending_.size() > kMaxPending)
        pending_.remove(0, pending_.size() - kMaxPending);
    return newest;
}

}  // namespace vurno
