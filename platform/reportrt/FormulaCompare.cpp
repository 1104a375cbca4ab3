// Comparing a row's value with a literal or another field. Nothing here
// allocates on the paths a report takes per row: texts against texts, numbers
// against numbers, stored date-times against dates.
#include "platform/reportrt/FormulaCompare.h"

#include <cmath>
#include <optional>

namespace platform::reportrt::formula {
namespace {

// Each operand is first turned into a Side by sideOf, then compare picks one rule from the pair of
// kinds, and holds turns the resulting Order into the operator's answer. The kinds are tested in a
// fixed order: Null, blob, dates, two texts, and last the pairs with at least one number. A Side
// borrows its text by pointer, so the value or literal it came from must outlive it. A text's
// reading as a stored date-time can be kept in the Side by readStoredDateTime, so that several
// comparisons share one reading.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17, the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Uses only '<' and reports Equal when neither side is less. A NaN would come out Equal that way,
// which is why compareNumbers looks for it first.
template <class T>
Order threeWay(const T& a, const T& b)
{
    if (a < b)
        return Order::Less;
    if (b < a)
        return Order::Greater;
    return Order::Equal;
}

Order fromInt(int c)
{
    return c < 0 ? Order::Less : c > 0 ? Order::Greater : Order::Equal;
}

// A whole number carries its value in both integer and decimal, so it can also meet a decimal.
// When whole is false, integer is just 0 and must not be compared.
struct Number {
    bool whole;
    std::int64_t integer;
    double decimal;
};

// A text counts as a number only when all of it reads as one (blanks around allowed).
std::optional<Number> numberOf(const Side& s)
{
    if (s.kind == Side::Kind::Integer)
        return Number{true, s.integer, double(s.integer)};
    if (s.kind == Side::Kind::Decimal)
        return Number{false, 0, s.decimal};
    if (s.kind != Side::Kind::Text)
        return std::nullopt;
    const QStringView t = QStringView(*s.text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong whole = t.toLongLong(&ok);
    if (ok)
        return Number{true, whole, double(whole)};
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return Number{false, 0, d};
}

Order compareNumbers(const Number& a, const Number& b)
{
    // Two whole numbers are compared as integers, because as doubles 9007199254740993 and
    // 9007199254740992 would be equal.
    if (a.whole && b.whole)
        return threeWay(a.integer, b.integer);
    if (std::isnan(a.decimal) || std::isnan(b.decimal))
        return Order::Unordered;
    return threeWay(a.decimal, b.decimal);
}

bool isNumberKind(const Side& s)
{
    return s.kind == Side::Kind::Integer || s.kind == Side::Kind::Decimal;
}

Order threeWay(const LocalDateTime& a, const LocalDateTime& b)
{
    const Order byDate = threeWay(a.date, b.date);
    return byDate != Order::Equal ? byDate : threeWay(a.secondOfDay, b.secondOfDay);
}

// The date-time a side stands for, when it has one: a DateTime literal, or a
// text in the stored form.
std::optional<LocalDateTime> dateTimeOf(const Side& s)
{
    if (s.kind == Side::Kind::DateTime)
        return s.dateTime;
    if (s.kind != Side::Kind::Text || s.stored == Side::Stored::NotDateTime)
        return std::nullopt;
    if (s.stored == Side::Stored::DateTime)
        return s.dateTime;
    // The side is const here, so this reading is lost after the call; readStoredDateTime is what
    // keeps it.
    return db::readStoredDateTime(*s.text);
}

// A Date literal takes the other side's date part, so "in Date (..) to Date (..)"
// takes the whole of its last day.
Order compareDates(const Side& a, const Side& b)
{
    if (a.kind == Side::Kind::Date && b.kind == Side::Kind::Date)
        return threeWay(a.date, b.date);
    if (a.kind == Side::Kind::Date) {
        const auto other = dateTimeOf(b);
        return other ? threeWay(a.date, other->date) : Order::Unordered;
    }
    if (b.kind == Side::Kind::Date) {
        const auto other = dateTimeOf(a);
        return other ? threeWay(other->date, b.date) : Order::Unordered;
    }
    // With no Date literal on either side the time of day counts too. A number, or a text not in
    // the stored form, has no date-time and makes the pair Unordered.
    const auto left = dateTimeOf(a);
    const auto right = dateTimeOf(b);
    return left && right ? threeWay(*left, *right) : Order::Unordered;
}

}  // namespace

Side sideOf(const db::Value& value)
{
    Side s;
    std::visit(Overloaded{
                   [&](std::monostate) { s.kind = Side::Kind::Null; },
                   [&](std::int64_t i) {
                       s.kind = Side::Kind::Integer;
                       s.integer = i;
                   },
                   [&](double d) {
                       s.kind = Side::Kind::Decimal;
                       s.decimal = d;
                   },
                   [&](const QString& t) {
                       s.kind = Side::Kind::Text;
                       s.text = &t;
                   },
                   [&](const QByteArray&) { s.kind = Side::Kind::Blob; },
               },
               value.storage());
    return s;
}

Side sideOf(const Literal& literal)
{
    Side s;
    std::visit(Overloaded{
                   [&](std::int64_t i) {
                       s.kind = Side::Kind::Integer;
                       s.integer = i;
                   },
                   [&](double d) {
                       s.kind = Side::Kind::Decimal;
                       s.decimal = d;
                   },
                   [&](const QString& t) {
                       s.kind = Side::Kind::Text;
                       s.text = &t;
                   },
                   [&](const QDate& d) {
                       s.kind = Side::Kind::Date;
                       s.date = d;
                   },
                   [&](const LocalDateTime& t) {
                       s.kind = Side::Kind::DateTime;
                       s.dateTime = t;
                   },
               },
               literal);
    return s;
}

bool isDateKind(const Side& side)
{
    return side.kind == Side::Kind::Date || side.kind == Side::Kind::DateTime;
}

void readStoredDateTime(Side& side)
{
    // A text already read is left alone, so a caller may repeat this in a loop and pay for one
    // reading.
    if (side.kind != Side::Kind::Text || side.stored != Side::Stored::Unread)
        return;
    const auto read = db::readStoredDateTime(*side.text);
    side.stored = read ? Side::Stored::DateTime : Side::Stored::NotDateTime;
    if (read)
        side.dateTime = *read;
}

Order compare(const Side& a, const Side& b)
{
    using K = Side::Kind;
    // Tested before blobs so that a Null against a blob is Null, not Unordered: '<>' is false for
    // the first and true for the second.
    if (a.kind == K::Null || b.kind == K::Null)
        return Order::Null;
    if (a.kind == K::Blob || b.kind == K::Blob)
        return Order::Unordered;
    if (isDateKind(a) || isDateKind(b))
        return compareDates(a, b);
    // Two texts are not tried as numbers: "10" against "9" is Less, by the first character.
    if (a.kind == K::Text && b.kind == K::Text)
        return fromInt(QString::compare(*a.text, *b.text, Qt::CaseInsensitive));
    // A number against a number, or against a text that reads as one; otherwise
    // the number's text against the text.
    const auto left = numberOf(a);
    const auto right = numberOf(b);
    if (left && right)
        return compareNumbers(*left, *right);
    // Only numbers and texts get this far, so a side that is not a number has its text pointer
    // set. For 5 against "abc" the texts "5" and "abc" are compared, which gives Less.
    const QString leftText = isNumberKind(a) ? numberText(a) : *a.text;
    const QString rightText = isNumberKind(b) ? numberText(b) : *b.text;
    return fromInt(QString::compare(leftText, rightText, Qt::CaseInsensitive));
}

bool holds(CompareOp op, Order order)
{
    switch (op) {
        case CompareOp::Equal:
            return order == Order::Equal;
        case CompareOp::NotEqual:
            // Null has to be excluded by name, since it too differs from Equal.
            return order != Order::Equal && order != Order::Null;
        case CompareOp::Less:
            return order == Order::Less;
        case CompareOp::LessEqual:
            // Names the accepted orders; a test for "not Greater" would also let Null and
            // Unordered through.
            return order == Order::Less || order == Order::Equal;
        case CompareOp::Greater:
            return order == Order::Greater;
        case CompareOp::GreaterEqual:
            return order == Order::Greater || order == Order::Equal;
    }
    return false;
}

QString numberText(const Side& side)
{
    if (side.kind == Side::Kind::Integer)
        return QString::number(side.integer);
    // Writes the fewest digits that read back as the same double, so 0.1 gives "0.1".
    return QString::number(side.decimal, 'g', QLocale::FloatingPointShortest);
}

}  // namespace platform::reportrt::formula
