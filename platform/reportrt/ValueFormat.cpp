// Formatting the values of a report.
#include "platform/reportrt/ValueFormat.h"

#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::reportrt {

namespace {

// The stored "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DD") read as a wall-clock time.
// A local-time QDateTime would consult the machine's time zone files for
// every value, which dominated the layout of long reports.
int digitsAt(const QString& s, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

QDateTime storedDateTime(const platform::db::Value& value)
{
    const auto* text = std::get_if<QString>(&value.storage());
    if (!text || (text->size() != 19 && text->size() != 10) || (*text)[4] != u'-' || (*text)[7] != u'-')
        return value.toDateTime();
    const QDate date(digitsAt(*text, 0, 4), digitsAt(*text, 5, 2), digitsAt(*text, 8, 2));
    QTime time(0, 0);
    if (text->size() == 19) {
        if ((*text)[10] != u' ' || (*text)[13] != u':' || (*text)[16] != u':')
            return value.toDateTime();
        time = QTime(digitsAt(*text, 11, 2), digitsAt(*text, 14, 2), digitsAt(*text, 17, 2));
    }
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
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
