// Format for date-time patterns ("DD/MM/YY HH:MM", "DD MMMM YYYY", "YYYYMMDD" ...).
#include "platform/vb/Format.h"

#include "platform/vb/DateText.h"
#include "platform/vb/PatternCache.h"
#include "platform/vb/VbError.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::vb {
namespace {

// Turns a date-time into text in two steps: the pattern is parsed into tokens, one for each
// separator or run of the same letter, and the tokens are then walked to append the matching
// fields. The parsed tokens sit in a per-thread cache, and formatting works through a reference
// into it. Each "mm" starts as a month, and a second pass over the tokens turns some of them into
// minutes.
enum class Part { Literal, Day, Month, MonthName, Year2, Year4, Hour, Minute, Second };

struct Token {
    Part part;
    QChar literal;
};

[[noreturn]] void unsupported(const QString& pattern)
{
    throw VbError(err::InvalidProcedureCall,
                  QStringLiteral("Format pattern \"%1\" is not supported for date-times").arg(pattern));
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'-' || c == u':' || c == u'.' || c == u',' || c == u' ';
}

// The run length picks the field, so "yy" and "yyyy" differ, while "d", "mmm" or "yyy" give
// nothing and make the caller refuse the whole pattern.
std::optional<Part> partFor(QChar letter, qsizetype run)
{
    switch (letter.unicode()) {
        case u'd':
            return run == 2 ? std::optional(Part::Day) : std::nullopt;
        case u'm':
            return run == 2 ? std::optional(Part::Month) : run == 4 ? std::optional(Part::MonthName) : std::nullopt;
        case u'y':
            return run == 2 ? std::optional(Part::Year2) : run == 4 ? std::optional(Part::Year4) : std::nullopt;
        case u'h':
            return run == 2 ? std::optional(Part::Hour) : std::nullopt;
        case u's':
            return run == 2 ? std::optional(Part::Second) : std::nullopt;
        default:
            return std::nullopt;
    }
}

std::vector<Token> parseDatePattern(const QString& pattern)
{
    const QString lower = pattern.toLower();
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < lower.size();) {
        const QChar c = lower[i];
        if (isSeparator(c)) {
            tokens.push_back({Part::Literal, pattern[i]});
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < lower.size() && lower[i + run] == c)
            ++run;
        const auto part = partFor(c, run);
        if (!part)
            unsupported(pattern);
        tokens.push_back({*part, {}});
        i += run;
    }

    // As the old runtime reads it: "mm" right after an hour or right before a second is minutes.
    Token* previous = nullptr;
    // Literals are skipped so that each field is compared with the field before it: in "hh:mm:ss"
    // the "mm" follows the hour and becomes minutes, while in "dd/mm/yy hh:mm" only the second
    // "mm" does. previous points into the vector, so nothing may be added to tokens during this
    // loop.
    for (auto& token : tokens) {
        if (token.part == Part::Literal)
            continue;
        if (previous && previous->part == Part::Hour && token.part == Part::Month)
            token.part = Part::Minute;
        if (previous && previous->part == Part::Month && token.part == Part::Second)
            previous->part = Part::Minute;
        previous = &token;
    }
    // all_of is also true for an empty list, so "" is refused along with patterns made only of
    // separators.
    if (std::all_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.part == Part::Literal; }))
        unsupported(pattern);
    return tokens;
}

const std::vector<Token>& datePattern(const QString& pattern)
{
    thread_local detail::PatternCache<std::vector<Token>> cache;
    return cache.get(pattern, parseDatePattern);
}

// The text is gathered here and made a QString once.
using Chars = QVarLengthArray<char16_t, 48>;

void append(Chars& out, QStringView text)
{
    out.append(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// The sign counts towards the width: -44 at width 4 gives "-044".
void pad(Chars& out, int n, int width)
{
    if (n >= 0)
        detail::appendZeroPadded(out, n, width);
    else  // a year before the common era: as the runtime's own padding writes it
        append(out, QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')));
}

}  // namespace

QString Format(const QDateTime& value, const QString& pattern)
{
    // Parsed before the value is looked at, so an unsupported pattern throws even for an invalid
    // date-time. The loop below must not ask the cache for another pattern, since that could
    // overwrite the entry this reference points to.
    const std::vector<Token>& tokens = datePattern(pattern);
    if (!value.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    value.date().getDate(&year, &month, &day);
    const QTime t = value.time();
    Chars out;
    for (const Token& token : tokens) {
        switch (token.part) {
            case Part::Literal:
                out.append(token.literal.unicode());
                break;
            case Part::Day:
                pad(out, day, 2);
                break;
            case Part::Month:
                pad(out, month, 2);
                break;
            case Part::MonthName:
                append(out, indonesianMonthName(month));
                break;
            case Part::Year2:
                // For 2005 the remainder is 5, padded to "05".
                pad(out, year % 100, 2);
                break;
            case Part::Year4:
                pad(out, year, 4);
                break;
            case Part::Hour:
                pad(out, t.hour(), 2);
                break;
            case Part::Minute:
                pad(out, t.minute(), 2);
                break;
            case Part::Second:
                pad(out, t.second(), 2);
                break;
        }
    }
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

QString Format(QDate value, const QString& pattern)
{
    // Time fields in the pattern are filled from midnight. An invalid date goes on as a null
    // date-time, so its pattern is still checked before "" comes back.
    return Format(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime(), pattern);
}

}  // namespace platform::vb
