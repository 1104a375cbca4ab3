// Format for whole-number patterns ("#,##0", "###", "000000" ...).
#include "platform/vb/Format.h"

#include "platform/vb/PatternCache.h"
#include "platform/vb/VbError.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

namespace platform::vb {
namespace {

// One UTF-16 unit: every separator the locales use is one ("," "." " " and the no-break spaces).
std::atomic<char16_t> groupSeparator{u','};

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

const NumberPattern& numberPattern(const QString& pattern)
{
    thread_local detail::PatternCache<NumberPattern> cache;
    return cache.get(pattern, [](const QString& p) {
        const auto parsed = parseNumberPattern(p);
        if (!parsed)
            throw VbError(err::InvalidProcedureCall,
                          QStringLiteral("Format pattern \"%1\" is not supported for numbers").arg(p));
        return *parsed;
    });
}

// `digits` is the magnitude without leading zeros, "0" for zero. The text is written
// right to left into its final size: padding, group separators and sign in one pass.
QString applyPattern(bool negative, QStringView digits, const NumberPattern& pattern)
{
    const bool zero = digits == u"0";
    if (zero)
        digits = {};
    const qsizetype count = std::max<qsizetype>(digits.size(), pattern.minDigits);
    const qsizetype separators = pattern.grouping && count > 3 ? (count - 1) / 3 : 0;
    const bool sign = negative && !zero;
    const QChar separator(thousandsSeparator());
    QString out(count + separators + (sign ? 1 : 0), Qt::Uninitialized);
    QChar* at = out.data() + out.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (separators > 0 && i > 0 && i % 3 == 0)
            *--at = separator;
        const qsizetype from = digits.size() - 1 - i;
        *--at = from >= 0 ? digits[from] : QChar(u'0');
    }
    if (sign)
        *--at = u'-';
    return out;
}

}  // namespace

char16_t thousandsSeparator()
{
    return groupSeparator.load(std::memory_order_relaxed);
}

void setThousandsSeparator(char16_t separator)
{
    groupSeparator.store(separator, std::memory_order_relaxed);
}

void useSystemThousandsSeparator()
{
    const QString system = QLocale::system().groupSeparator();
    setThousandsSeparator(system.isEmpty() ? u',' : system.front().unicode());
}

ScopedThousandsSeparator::ScopedThousandsSeparator(char16_t separator) : previous_(thousandsSeparator())
{
    setThousandsSeparator(separator);
}

ScopedThousandsSeparator::~ScopedThousandsSeparator()
{
    setThousandsSeparator(previous_);
}

QString Format(std::int64_t value, const QString& pattern)
{
    const NumberPattern& parsed = numberPattern(pattern);
    // Through the unsigned magnitude so that the smallest int64 has one too.
    quint64 magnitude = value < 0 ? quint64{0} - static_cast<quint64>(value) : static_cast<quint64>(value);
    char16_t buffer[20];
    qsizetype start = std::size(buffer);
    do {
        buffer[--start] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    return applyPattern(value < 0, QStringView(buffer + start, std::size(buffer) - start), parsed);
}

QString Format(double value, const QString& pattern)
{
    if (!std::isfinite(value))
        throw VbError(err::InvalidProcedureCall,
                      QStringLiteral("Format(\"%1\"): the value is not a finite number").arg(pattern));
    const NumberPattern& parsed = numberPattern(pattern);
    // std::round goes half away from zero; 'f' with no decimals keeps every digit of large values.
    const double rounded = std::round(value);
    return applyPattern(rounded < 0, QString::number(std::fabs(rounded), 'f', 0), parsed);
}

}  // namespace platform::vb
