// The list grids' cell texts.
#include "vurno/core/ListCellTexts.h"

#include "platform/db/StoredDateTime.h"

#include <optional>

namespace vurno {

QString shortDateTimeText(const platform::db::Value& value)
{
    if (value.isNull())
        return {};
    // Written digit by digit from the stored fields: every row has one or two, and a local
    // QDateTime and its formatter took a third of a long fill.
    const std::optional<platform::db::LocalDateTime> t = platform::db::readStoredDateTime(value.toString());
    if (!t)
        return {};
    int year = 0, month = 0, day = 0;
    t->date.getDate(&year, &month, &day);
    const int minutes = t->secondOfDay / 60;
    const int parts[] = {day, month, year % 100, minutes / 60, minutes % 60};
    const char16_t separators[] = {u'/', u'/', u' ', u':', 0};
    QString text(14, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < 5; ++i) {
        *out++ = QChar(u'0' + parts[i] / 10);
        *out++ = QChar(u'0' + parts[i] % 10);
        if (separators[i])
            *out++ = QChar(separators[i]);
    }
    return text;
}

QString trimmedText(const platform::db::Value& value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

}  // namespace vurno
