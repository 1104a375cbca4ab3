// Computed fields: the arithmetic of a report's [computed] section.
#include "platform/reportrt/Expression.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

namespace platform::reportrt {
namespace {

using platform::db::Value;

// Slots: 0 Berat1, 1 Berat2, 2 a Null weight, 3 a text holding a number, 4 a decimal.
const std::vector<Value> kRecord = {Value(3000), Value(10000), Value(), Value(QStringLiteral(" 250 ")), Value(2.5)};

int slotOf(const QString& name)
{
    const QStringList names = {QStringLiteral("T.Berat1"), QStringLiteral("T.Berat2"), QStringLiteral("T.Kosong"),
                               QStringLiteral("T.Teks"), QStringLiteral("T.Pecahan")};
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TEST(ExpressionTest, ComputesFromTheRecord)
{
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
            Expression::parse(QString::fromUtf8(c.text), slotOf);
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidReport);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
    }
}

}  // namespace
}  // namespace platform::reportrt
