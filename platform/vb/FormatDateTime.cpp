// Format for date-time patterns ("DD/MM/YY HH:MM", "DD MMMM YYYY", "YYYYMMDD" ...).
#include "platform/vb/Format.h"

#include "platform/vb/DateText.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform::vb {
namespace {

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
    for (auto& token : tokens) {
        if (token.part == Part::Literal)
            continue;
        if (previous && previous->part == Part::Hour && token.part == Part::Month)
            token.part = Part::Minute;
        if (previous && previous->part == Part::Month && token.part == Part::Second)
            previous->part = Part::Minute;
        previous = &token;
    }
    if (std::all_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.part == Part::Literal; }))
        unsupported(pattern);
    return tokens;
}

QString pad(int n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

}  // namespace

QString Format(const QDateTime& value, const QString& pattern)
{
    const auto tokens = parseDatePattern(pattern);
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (const Token& token : tokens) {
        switch (token.part) {
            case Part::Literal:
                out += token.literal;
                break;
            case Part::Day:
                out += pad(d.day(), 2);
                break;
            case Part::Month:
                out += pad(d.month(), 2);
                break;
            case Part::MonthName:
                out += indonesianMonthName(d.month());
                break;
            case Part::Year2:
                out += pad(d.year() % 100, 2);
                break;
            case Part::Year4:
                out += pad(d.year(), 4);
                break;
            case Part::Hour:
                out += pad(t.hour(), 2);
                break;
            case Part::Minute:
                out += pad(t.minute(), 2);
                break;
            case Part::Second:
                out += pad(t.second(), 2);
                break;
        }
    }
    return out;
}

QString Format(QDate value, const QString& pattern)
{
    return Format(value.isValid() ? QDateTime(value, QTime(0, 0)) : QDateTime(), pattern);
}

}  // namespace platform::vb
