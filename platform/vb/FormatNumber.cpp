// Format for whole-number patterns ("#,##0", "###", "000000" ...).
#include "platform/vb/Format.h"

#include "platform/vb/VbError.h"

#include <cmath>
#include <optional>

namespace platform::vb {
namespace {

struct NumberPattern {
    int minDigits = 0;  // the count of "0" placeholders
    bool grouping = false;
};

// Only "#"s, then "0"s, with single commas strictly between placeholders: anything
// else (decimals, literals, a trailing "," that would scale by 1000) is not handled.
std::optional<NumberPattern> parseNumberPattern(const QString& pattern)
{
    NumberPattern result;
    QChar previous;
    for (const QChar c : pattern) {
        if (c == u'#') {
            if (result.minDigits > 0)
                return std::nullopt;
        } else if (c == u'0') {
            ++result.minDigits;
        } else if (c == u',') {
            if (previous.isNull() || previous == u',')
                return std::nullopt;
            result.grouping = true;
        } else {
            return std::nullopt;
        }
        previous = c;
    }
    if (previous.isNull() || previous == u',')
        return std::nullopt;
    return result;
}

// `digits` is the magnitude without leading zeros, "0" for zero.
QString applyPattern(bool negative, QString digits, const QString& pattern)
{
    const auto parsed = parseNumberPattern(pattern);
    if (!parsed)
        throw VbError(err::InvalidProcedureCall,
                      QStringLiteral("Format pattern \"%1\" is not supported for numbers").arg(pattern));
    const bool zero = digits == u"0";
    if (zero)
        digits.clear();
    if (digits.size() < parsed->minDigits)
        digits.prepend(QString(parsed->minDigits - digits.size(), u'0'));
    if (parsed->grouping)
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, u',');
    if (negative && !zero)
        digits.prepend(u'-');
    return digits;
}

}  // namespace

QString Format(std::int64_t value, const QString& pattern)
{
    // Through the unsigned magnitude so that the smallest int64 has one too.
    const quint64 magnitude = value < 0 ? quint64{0} - static_cast<quint64>(value) : static_cast<quint64>(value);
    return applyPattern(value < 0, QString::number(magnitude), pattern);
}

QString Format(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        throw VbError(err::InvalidProcedureCall,
                      QStringLiteral("Format(\"%1\"): the value is not a finite number").arg(pattern));
    // std::round goes half away from zero; 'f' with no decimals keeps every digit of large values.
    const double rounded = std::round(value);
    return applyPattern(rounded < 0, QString::number(std::fabs(rounded), 'f', 0), pattern);
}

}  // namespace platform::vb
