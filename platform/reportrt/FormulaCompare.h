// How the formula compares two values: numbers by value, texts without case
// (as the database's NOCASE columns do), a stored date-time against a Date by
// its date part; Null compares with nothing.
#pragma once

#include "platform/db/Value.h"
#include "platform/reportrt/FormulaTree.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform::reportrt::formula {

// One side of a comparison, viewing the row's value or the literal without copying its text.
struct Side {
    enum class Kind { Null, Integer, Decimal, Text, Blob, Date, DateTime };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double decimal = 0;
    const QString* text = nullptr;
    QDate date;
    LocalDateTime dateTime;
    // A text read once as a stored date-time, kept for the next comparison of the same row.
    enum class Stored { Unread, DateTime, NotDateTime };
    Stored stored = Stored::Unread;
};

Side sideOf(const db::Value& value);
Side sideOf(const Literal& literal);

bool isDateKind(const Side& side);

// Reads a text side as a stored date-time (db::readStoredDateTime, so a date
// stored without its time is that day at 00:00:00) ahead of several
// comparisons with dates.
void readStoredDateTime(Side& side);

// Unordered: both have a value but no common kind (a Date and a number, a blob).
enum class Order { Less, Equal, Greater, Unordered, Null };

Order compare(const Side& a, const Side& b);

// What the comparison operator makes of an order: every operator is false
// with a Null, '<>' is true for values of no common kind.
bool holds(CompareOp op, Order order);

// A number side as text, the way Value::toString writes it.
QString numberText(const Side& side);

// Calls use with the text a 'like' pattern is matched against: a text as it
// is, a number as the text of its value; false for a Null, a blob or a date.
template <class Use>
bool withLikeText(const Side& side, Use use)
{
    switch (side.kind) {
        case Side::Kind::Text:
            return use(QStringView(*side.text));
        case Side::Kind::Integer:
        case Side::Kind::Decimal: {
            const QString text = numberText(side);
            return use(QStringView(text));
        }
        default:
            return false;
    }
}

}  // namespace platform::reportrt::formula
