// Value's conversions; date-times go through the stored form of StoredDateTime.
#include "platform/db/Value.h"

#include "platform/vb/VbError.h"

#include <cmath>
#include <optional>

namespace platform::db {

namespace {

constexpr int kOverflow = 6;  // the runtime's "Overflow"

// Inherits the call operator of each lambda, so std::visit picks the handler by the type the
// variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers that do not deduce aggregate templates (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// A text counts as a number when it reads fully as an integer or a decimal
// (surrounding blanks allowed); a whole number keeps all 64 bits.
struct TextNumber {
    // Empty when the text has a decimal part or an exponent, or is an integer too large for 64
    // bits; value then carries the number alone.
    std::optional<std::int64_t> whole;
    double value = 0;
};

std::optional<TextNumber> numberInText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The integer reading comes first because a double is exact only up to 2^53:
    // "9007199254740993" would come back ending in 992.
    const qlonglong whole = t.toLongLong(&ok);
    if (ok)
        return TextNumber{whole, static_cast<double>(whole)};
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return TextNumber{std::nullopt, d};
}

// Rounds half to even, as the runtime's integer conversion does.
std::int64_t roundToInt(double d)
{
    // nearbyint follows the current rounding mode, by default to even: 2.5 gives 2 and 3.5 gives
    // 4. The range check has to precede the cast, since casting a double that does not fit is
    // undefined.
    const double r = std::nearbyint(d);
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
        throw VbError(kOverflow, QStringLiteral("Overflow"));
    return static_cast<std::int64_t>(r);
}

}  // namespace

// The date-time is held as ordinary text, so toString gives the stored form and toInt gives 0. An
// invalid one leaves v_ in its default state, Null.
Value::Value(QDateTime v)
{
    if (v.isValid())
        v_ = toIsoText(v);
}

// Throws Overflow for a double, or a text read as one, outside the 64-bit range:
// "9223372036854775808" fails as an integer, reads as 2^63 and is refused by roundToInt.
std::int64_t Value::toInt() const
{
    return std::visit(Overloaded{
                          [](std::monostate) -> std::int64_t { return 0; },
                          [](std::int64_t i) { return i; },
                          [](double d) { return roundToInt(d); },
                          [](const QString& s) -> std::int64_t {
                              const auto n = numberInText(s);
                              if (!n)
                                  return 0;
                              return n->whole ? *n->whole : roundToInt(n->value);
                          },
                          [](const QByteArray&) -> std::int64_t { return 0; },
                      },
                      v_);
}

double Value::toDouble() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return 0.0; },
                          [](std::int64_t i) { return static_cast<double>(i); },
                          [](double d) { return d; },
                          [](const QString& s) {
                              const auto n = numberInText(s);
                              return n ? n->value : 0.0;
                          },
                          [](const QByteArray&) { return 0.0; },
                      },
                      v_);
}

// Text is tried as a number first, so "0.0" is false and "-1" true; of the remaining texts only
// "true", in any case and with blanks around it, is true.
bool Value::toBool() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](std::int64_t i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](const QString& s) {
                              if (const auto n = numberInText(s))
                                  return n->value != 0.0;
                              return s.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
                          },
                          [](const QByteArray&) { return false; },
                      },
                      v_);
}

// A double is written with the fewest digits that read back as the same value, so 0.1 gives "0.1".
QString Value::toString() const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QString(); },
                          [](std::int64_t i) { return QString::number(i); },
                          [](double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); },
                          [](const QString& s) { return s; },
                          [](const QByteArray& b) { return QString::fromUtf8(b); },
                      },
                      v_);
}

// Only text can hold a date-time; a number gives an invalid one.
QDateTime Value::toDateTime() const
{
    if (const auto* s = std::get_if<QString>(&v_))
        return fromIsoText(*s);
    return {};
}

QByteArray Value::toBlob() const
{
    // Bytes are returned as they are, because a trip through toString would replace those that are
    // not valid UTF-8. Other values give their text's bytes, so 42 becomes "42".
    if (const auto* b = std::get_if<QByteArray>(&v_))
        return *b;
    if (isNull())
        return {};
    return toString().toUtf8();
}

}  // namespace platform::db
