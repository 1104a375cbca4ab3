// A typed, Null-aware database value: what a bound parameter carries in and
// what a column gives back. Date-times travel as QDateTime and are stored as
// ISO text "YYYY-MM-DD HH:MM:SS", converted by StoredDateTime and nowhere else.
#pragma once

#include "platform/db/StoredDateTime.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace platform::db {

class Value {
public:
    Value() = default;  // Null
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(bool v) : v_(std::int64_t{v ? 1 : 0}) {}
    Value(double v) : v_(v) {}
    Value(QString v) : v_(std::move(v)) {}
    Value(const char* v) : v_(QString::fromUtf8(v)) {}
    Value(QDateTime v);  // an invalid QDateTime is Null
    Value(QByteArray v) : v_(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }

    // Conversions a column value needs; Null gives 0, "", an invalid
    // QDateTime or an empty byte array. A text that is not a number gives 0.
    std::int64_t toInt() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    QDateTime toDateTime() const;  // reads the stored ISO text (fromIsoText)
    QByteArray toBlob() const;

    using Storage = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;
    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

}  // namespace platform::db
