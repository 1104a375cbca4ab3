// Building the simulated frames.
#include "WeightFrames.h"

#include <cstdlib>

namespace indicatorsim {
namespace {

constexpr std::int64_t kLargestWeight = 999'999'999;
constexpr qsizetype kLongestUnit = 8;

QByteArray status(bool stable)
{
    return stable ? QByteArrayLiteral("ST") : QByteArrayLiteral("US");
}

QByteArray sign(std::int64_t weight)
{
    return weight < 0 ? QByteArrayLiteral("-") : QByteArrayLiteral(" ");
}

// A unit that is set replaces layoutUnit even when it is empty, which is how --unit "" removes the
// "kg" from TCP frames; only an unset one falls back to the layout's own.
QByteArray ending(const FrameStyle& style, const QByteArray& layoutUnit)
{
    return style.unit.value_or(layoutUnit) + (style.lineEnd ? QByteArrayLiteral("\r\n") : QByteArray());
}

}  // namespace

bool fitsUnit(const QByteArray& unit)
{
    if (unit.size() > kLongestUnit)
        return false;
    for (const char c : unit)
        if (c == '+' || c == '-' || c == '\r' || c == '\n' || (c >= '0' && c <= '9'))
            return false;
    return true;
}

bool fitsWeightField(std::int64_t weight)
{
    return weight >= -kLargestWeight && weight <= kLargestWeight;
}

QByteArray serialFrame(std::int64_t weight, bool stable, const FrameStyle& style)
{
    // The sign has its own column, so only the magnitude is padded: -12340 gives "-" and then four
    // blanks before "12340". rightJustified does not shorten, so a weight outside fitsWeightField
    // would widen the frame.
    const QByteArray digits = QByteArray::number(static_cast<qlonglong>(std::llabs(weight))).rightJustified(9, ' ');
    return "+" + sign(weight) + digits + " " + status(stable) + ending(style, QByteArray());
}

QByteArray tcpFrame(std::int64_t weight, bool stable, const FrameStyle& style)
{
    const QByteArray digits = QByteArray::number(static_cast<qlonglong>(std::llabs(weight))).rightJustified(9, '0');
    return status(stable) + ",GS,+" + sign(weight) + digits + ending(style, QByteArrayLiteral("kg"));
}

QByteArray noise(QRandomGenerator& random)
{
    static constexpr char kAlphabet[] = "#@!?*~%&=:;_abcxyzKLMXYZ ";
    // The upper bound is exclusive, so the length is 1 to 12.
    const int length = random.bounded(1, 13);
    QByteArray bytes;
    // sizeof counts the string's terminating zero byte, and the subtraction keeps that byte out of
    // the noise.
    for (int i = 0; i < length; ++i)
        bytes += kAlphabet[random.bounded(static_cast<int>(sizeof kAlphabet - 1))];
    return bytes;
}

}  // namespace indicatorsim
