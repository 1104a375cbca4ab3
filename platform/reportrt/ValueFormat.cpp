// Formatting the values of a report.
#include "platform/reportrt/ValueFormat.h"

#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::reportrt {

namespace {

// A stored date-time read as a wall-clock time. A local-time QDateTime would
// consult the machine's time zone files for every value, which dominated the
// layout of long reports; the pattern shows the same fields either way.
QDateTime storedDateTime(const platform::db::Value& value)
{
    const auto* text = std::get_if<QString>(&value.storage());
    const auto read = text ? platform::db::readStoredDateTime(*text) : std::nullopt;
    if (!read)
        return {};
    return QDateTime(read->date, read->time(), Qt::UTC);
}

bool isNumberPattern(const QString& pattern)
{
    static const QRegularExpression numberChars(QStringLiteral("^[#0,]+$"));
    return numberChars.match(pattern).hasMatch();
}

}  // namespace

ValueFormat ValueFormat::fromPattern(const QString& pattern)
{
    const QString p = pattern.trimmed();
    ValueFormat f;
    if (p.isEmpty() || p.compare(u"text", Qt::CaseInsensitive) == 0)
        return f;
    f.pattern_ = p;
    // A trial run makes Format refuse an unknown pattern now, not in the middle of a report.
    if (isNumberPattern(p)) {
        f.kind_ = Kind::Number;
        vb::Format(std::int64_t{0}, p);
    } else {
        f.kind_ = Kind::Date;
        vb::Format(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), p);
    }
    return f;
}

ValueFormat ValueFormat::number(const QString& pattern)
{
    ValueFormat f;
    f.kind_ = Kind::Number;
    f.pattern_ = pattern;
    return f;
}

QString ValueFormat::apply(const platform::db::Value& value) const
{
    if (value.isNull())
        return {};
    switch (kind_) {
        case Kind::Text:
            return vb::Trim(value.toString());
        case Kind::Number:
            if (const auto* i = std::get_if<std::int64_t>(&value.storage()))
                return vb::Format(*i, pattern_);
            if (const double d = value.toDouble(); std::isfinite(d))
                return vb::Format(d, pattern_);
            return {};
        case Kind::Date:
            return vb::Format(storedDateTime(value), pattern_);
    }
    return {};
}

}  // namespace platform::reportrt
