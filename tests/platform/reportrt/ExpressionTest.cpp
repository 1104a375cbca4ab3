// Computed fields: the arithmetic of a report's [computed] section.
#include "platform/reportrt/Expression.h"
#include "platform/reportrt/FormulaParser.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace platform::reportrt {
namespace {

using platform::db::Value;

// Exercises Expression in its two steps: parse turns text into an expression, asking slotOf for
// the slot of each field name, and evaluate computes it from a record whose values lie in those
// slots. Faults of syntax, names and depth must come from parse as InvalidReport, overflow of
// whole numbers from evaluate as error 6. The tests share kRecord and slotOf, whose orders have to
// agree. Very deep and very long expressions are included to show that neither uses up the stack.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Slots: 0 Berat1, 1 Berat2, 2 a Null weight, 3 a text holding a number, 4 a decimal,
// 5 and 6 the smallest and the largest 64-bit whole numbers.
const std::vector<Value> kRecord = {
    Value(3000),         Value(10000),       Value(), Value(QStringLiteral(" 250 ")), Value(2.5),
    Value(qint64(kMin)), Value(qint64(kMax))};

int slotOf(const QString& name)
{
    // The position in this list is the slot, so the order must be that of kRecord; a name added
    // here needs its value at the same place there.
    const QStringList names = {QStringLiteral("T.Berat1"), QStringLiteral("T.Berat2"),  QStringLiteral("T.Kosong"),
                               QStringLiteral("T.Teks"),   QStringLiteral("T.Pecahan"), QStringLiteral("T.Min"),
                               QStringLiteral("T.Max")};
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // Tells the parser that there is no such field, which it reports as a fault.
    return -1;
}

TEST(ExpressionTest, ComputesFromTheRecord)
{
    // Multiplication comes before addition, 3000 + 10000 * 2 = 23000, and a leading minus binds to
    // its operand alone, -3000 + 100 = -2900. Division gives a decimal even when it comes out
    // even, hence 2500.0. A division by zero gives Null instead of an error, as does any of these
    // sums with a Null weight. Text holding a number counts as that number, spaces around it
    // included.
    const struct {
        const char* text;
        Value expected;
    } cases[] = {
        {"abs(T.Berat1 - T.Berat2)", Value(7000)},
        {"ABS( {T.Berat2} - {t.berat1} )", Value(7000)},
        {"T.Berat1 - T.Berat2", Value(-7000)},
        {"-T.Berat1 + 100", Value(-2900)},
        {"(T.Berat1 + T.Berat2) * 2", Value(26000)},
        {"T.Berat1 + T.Berat2 * 2", Value(23000)},
        {"T.Berat2 / 4", Value(2500.0)},
        {"T.Berat1 / 0", Value()},
        {"T.Berat1 - T.Kosong", Value()},
        {"abs(T.Kosong)", Value()},
        {"T.Teks * 2", Value(500)},
        {"T.Pecahan * 2", Value(5.0)},
        {"1.5 + 1", Value(2.5)},
        {"7", Value(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Value v = Expression::parse(QString::fromUtf8(c.text), slotOf).evaluate(kRecord);
        EXPECT_EQ(v.storage(), c.expected.storage()) << v.toString().toStdString();
    }
}

TEST(ExpressionTest, FaultsAreNamed)
{
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"T.Berat1 -", "value is missing"},
        {"abs(T.Berat1", "\")\" is missing"},
        {"(T.Berat1 + 1", "\")\" is missing"},
        {"T.Harga + 1", "no field \"T.Harga\""},
        {"{T.Berat1 + 1", "\"}\" is missing"},
        {"1.2.3", "not a number"},
        {"T.Berat1 $ 2", "Unexpected \"$\""},
        {"T.Berat1 T.Berat2", "Unexpected"},
        {"", "value is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Parsing alone has to throw; no record is involved. Coming back from this call is the
            // failure, and ADD_FAILURE lets the remaining cases still run.
            Expression::parse(QString::fromUtf8(c.text), slotOf);
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidReport);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
    }
}

QString repeated(const QString& part, int times)
{
    QString s;
    // Reserved in one go because the tests below ask for up to 50,000 copies.
    s.reserve(part.size() * times);
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

TEST(ExpressionTest, NestingIsCappedLikeTheSelectionFormulas)
{
    constexpr int kCap = formula::kMaxNesting;
    const QString one = QStringLiteral("1");
    // Each text uses exactly the permitted number of levels. In the third the inner "-1" is the
    // last level, after kCap - 1 calls of abs; in the fourth "-" and "(" count one each, so kCap /
    // 2 pairs fill the cap. With a cap of 200 the signs cancel out, 200 in the second text and 100
    // in the fourth; another cap could change the expected values.
    const struct {
        QString text;
        Value expected;
    } deepest[] = {
        {repeated(QStringLiteral("("), kCap) + one + repeated(QStringLiteral(")"), kCap), Value(1)},
        {repeated(QStringLiteral("-"), kCap) + one, Value(1)},
        {repeated(QStringLiteral("abs("), kCap - 1) + QStringLiteral("-1") + repeated(QStringLiteral(")"), kCap - 1),
         Value(1)},
        {repeated(QStringLiteral("-("), kCap / 2) + one + repeated(QStringLiteral(")"), kCap / 2), Value(1)},
    };
    for (const auto& c : deepest) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        EXPECT_EQ(Expression::parse(c.text, slotOf).evaluate(kRecord).storage(), c.expected.storage());
    }

    // Each far beyond what the stack takes without the cap; the column is that of the first
    // level past it.
    const struct {
        // Spaces and the letters of abs count as columns. With a cap of 200 the 201st "- " starts
        // at 2 * 200 + 1 = 401 and the 201st "abs(" at 801. In "1+(" the bracket is the third
        // character of its group, so the level past the cap is at 3 * 200 + 3 = 603.
        QString text;
        int column;
    } tooDeep[] = {
        {repeated(QStringLiteral("("), kCap + 1) + one + repeated(QStringLiteral(")"), kCap + 1), kCap + 1},
        {repeated(QStringLiteral("("), 20000) + one + repeated(QStringLiteral(")"), 20000), kCap + 1},
        {repeated(QStringLiteral("("), 20000), kCap + 1},
        {repeated(QStringLiteral("-"), kCap + 1) + one, kCap + 1},
        {repeated(QStringLiteral("- "), 50000) + one, 2 * kCap + 1},
        {repeated(QStringLiteral("abs("), 20000), 4 * kCap + 1},
        {repeated(QStringLiteral("1+("), 20000), 3 * kCap + 3},
    };
    for (const auto& c : tooDeep) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        try {
            Expression::parse(c.text, slotOf);
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            // The wording checked next spells out 200 levels, so it has to follow any change of
            // kMaxNesting, unlike the columns, which are computed from kCap.
            EXPECT_EQ(e.number(), err::InvalidReport);
            // The message quotes the start of the expression only.
            EXPECT_EQ(e.description(),
                      QStringLiteral("The expression nests deeper than 200 levels at column %1 of the expression "
                                     "\"%2...\"")
                          .arg(c.column)
                          .arg(c.text.left(60)));
        }
    }
}

TEST(ExpressionTest, LongChainsNeedNoDeepStack)
{
    constexpr int kTerms = 50000;  // one level of the stack per term would overflow it
    const struct {
        // The first chain is 1 plus 49,999 ones, 50,000; the second 3000 - 49,999 = -46,999. The
        // Null at the far end of the fifth must still make the whole result Null. The two short
        // ones check grouping from the left: 1 - 2 - 3 + 10 is 6, and 100 / 10 / 5 is 2, where
        // grouping from the right would give 50.
        QString text;
        Value expected;
    } cases[] = {
        {QStringLiteral("1") + repeated(QStringLiteral(" + 1"), kTerms - 1), Value(kTerms)},
        {QStringLiteral("T.Berat1") + repeated(QStringLiteral(" - 1"), kTerms - 1), Value(3000 - (kTerms - 1))},
        {QStringLiteral("T.Berat1") + repeated(QStringLiteral(" * 1"), kTerms - 1), Value(3000)},
        {QStringLiteral("(T.Berat2") + repeated(QStringLiteral(" / 2 * 2"), kTerms / 2) + QStringLiteral(")"),
         Value(10000.0)},
        {repeated(QStringLiteral("T.Berat1 - "), kTerms - 1) + QStringLiteral("T.Kosong"), Value()},
        {QStringLiteral("1 - 2 - 3 + 10"), Value(6)},
        {QStringLiteral("100 / 10 / 5"), Value(2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(24).toStdString());
        // The parsed expression is gone before the copy is evaluated, so the copy must not rely on
        // it. Copying and destroying are thereby also tried on the long chains, not evaluation
        // alone.
        Expression copy;
        {
            const Expression e = Expression::parse(c.text, slotOf);
            copy = e;
        }
        EXPECT_EQ(copy.evaluate(kRecord).storage(), c.expected.storage());
    }
}

TEST(ExpressionTest, WholeNumberOverflowIsAnErrorNamingTheExpression)
{
    // All literals fit in 64 bits; it is a step of the arithmetic that leaves the range. 0 - T.Max
    // is still one above the minimum, and only the 2 taken off next goes below it. The negated
    // minimum has no whole-number counterpart, as the maximum is one smaller. In the last text the
    // inner difference overflows, and the later multiplication by 0 does not hide that.
    const char* const overflows[] = {
        "9223372036854775807 + 1",
        "T.Max + 1",
        "T.Min - 1",
        "0 - T.Max - 2",
        "-T.Min",
        "abs(T.Min)",
        "abs({t.min} + 0)",
        "T.Max * 2",
        "4294967296 * 4294967296",
        "T.Min * -1",
        "1 + (T.Max - T.Min) * 0",
    };
    for (const char* text : overflows) {
        SCOPED_TRACE(text);
        // Parsed outside the try block, because an expression that will overflow is still valid;
        // the error may come only from evaluate.
        const Expression e = Expression::parse(QString::fromUtf8(text), slotOf);
        try {
            e.evaluate(kRecord);
            ADD_FAILURE() << "no overflow";
        } catch (const VbError& error) {
            EXPECT_EQ(error.number(), 6);
            EXPECT_EQ(error.description(),
                      QStringLiteral("The expression \"%1\": overflow, a whole number beyond the 64-bit range")
                          .arg(QString::fromUtf8(text)));
        }
    }

    // The edges themselves are reachable; a decimal operand or "/" leaves whole numbers.
    const struct {
        // The minimum is reached as -9223372036854775807 - 1, since its digits without the sign
        // exceed the largest whole number. T.Max + 1.0 is computed in decimals and rounds to 2 to
        // the power 63. In the last two a Null appears first and carries through to the end, so
        // the steps that follow cannot overflow.
        const char* text;
        Value expected;
    } edges[] = {
        {"9223372036854775806 + 1", Value(qint64(kMax))},
        {"-9223372036854775807 - 1", Value(qint64(kMin))},
        {"T.Min + 1 - 1", Value(qint64(kMin))},
        {"-T.Max", Value(qint64(-kMax))},
        {"abs(T.Min + 1)", Value(qint64(kMax))},
        {"T.Min * 1", Value(qint64(kMin))},
        {"-4611686018427387904 * 2", Value(qint64(kMin))},
        {"T.Max + 1.0", Value(9223372036854775808.0)},
        {"T.Min / -1", Value(9223372036854775808.0)},
        {"T.Kosong * T.Min * T.Min", Value()},
        {"T.Berat1 / 0 - T.Min - T.Min", Value()},
    };
    for (const auto& c : edges) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Expression::parse(QString::fromUtf8(c.text), slotOf).evaluate(kRecord).storage(),
                  c.expected.storage());
    }

    // The report file names its computed field so that the run's error says where it is.
    Expression named = Expression::parse(QStringLiteral("T.Max * T.Max"), slotOf);
    // The given text takes the place of "The expression ..." in front of the colon, so it has to
    // be set before evaluate is called.
    named.describeAs(QStringLiteral("Report file \"r.rpt\", line 9, computed field Besar"));
    try {
        named.evaluate(kRecord);
        ADD_FAILURE() << "no overflow";
    } catch (const VbError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Report file \"r.rpt\", line 9, computed field Besar: "
                                                      "overflow, a whole number beyond the 64-bit range"));
    }
}

}  // namespace
}  // namespace platform::reportrt
