// Texts of report files with places filled in, and the formats of values.
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/Template.h"
#include "platform/reportrt/ValueFormat.h"
#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

namespace platform::reportrt {
namespace {

using platform::db::Value;

// Slot 0 "T.Tgl" shows as a date by default, slot 1 "T.Berat" as a number.
const Template::Names kNames{[](const QString& n) {
                                 // Field names match in any case, so {t.tgl} finds slot 0 just as
                                 // {T.Tgl} does.
                                 if (n.compare(u"T.Tgl", Qt::CaseInsensitive) == 0)
                                     return 0;
                                 // A name that gets -1 is unknown, and parsing reports it as a
                                 // missing field.
                                 return n.compare(u"T.Berat", Qt::CaseInsensitive) == 0 ? 1 : -1;
                             },
                             [](int slot) {
                                 // The format for a place that names none after a colon: {T.Berat}
                                 // gives 12,500, while {T.Berat:000000} gives 012500.
                                 return slot == 0 ? ValueFormat::fromPattern(QStringLiteral("dd/mm/yyyy"))
                                                  : ValueFormat::fromPattern(QStringLiteral("#,##0"));
                             }};

TEST(TemplateTest, FillsInEachKindOfPlace)
{
    // Values stand at their slot numbers: the date text at 0, the weight at 1.
    const std::vector<Value> record = {Value(QStringLiteral("2024-03-05 14:07:31")), Value(12500)};
    Template::Context c;
    // Positions other than 4 give an empty text, which is why "[{?3}]" becomes "[]".
    c.parameter = [](int p) { return p == 4 ? QStringLiteral("Periode : 01 Maret 2024") : QString(); };
    // The context holds a pointer, so the record has to outlive each expand call.
    c.record = &record;
    c.count = 1234;
    // The sum is shown in the default format of its slot, so 98400 comes out as 98,400.
    c.sum = [](int slot) { return slot == 1 ? Value(98400) : Value(); };
    c.page = 2;
    c.pages = 7;
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{?4}", "Periode : 01 Maret 2024"},
        {"[{?3}]", "[]"},
        {"Tgl {T.Tgl}", "Tgl 05/03/2024"},
        {"{t.tgl:dd mmmm yyyy hh:mm:ss}", "05 Maret 2024 14:07:31"},
        {"{T.Berat} kg", "12,500 kg"},
        {"{T.Berat:000000}", "012500"},
        {"{count} baris, {sum:T.Berat} kg", "1,234 baris, 98,400 kg"},
        {"Halaman {page} dari {pages}", "Halaman 2 dari 7"},
        {"{{?1}} }}", "{?1} }"},
        {"tanpa isian", "tanpa isian"},
    };
    // Doubled braces stand for single ones: in "{{?1}} }}" the first pair gives "{", ?1 stays
    // plain text and each "}}" gives "}", so no parameter is filled in.
    for (const auto& t : cases)
        EXPECT_EQ(Template::parse(QString::fromUtf8(t.text), kNames).expand(c), QString::fromUtf8(t.expected))
            << t.text;
}

TEST(TemplateTest, FaultsAreNamed)
{
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{?x}", "not a parameter position"},
        {"{?0}", "not a parameter position"},
        {"{T.Harga}", "no field \"T.Harga\""},
        {"{sum:T.Harga}", "no field \"T.Harga\""},
        {"{T.Tgl:qq}", "qq"},
        {"open {T.Tgl", "\"}\" is missing"},
        {"close }", "stands alone"},
    };
    // Parsing alone must throw, before there is any record to expand. The description is searched
    // for a fragment, so its other wording may change freely.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Template::parse(QString::fromUtf8(c.text), kNames);
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), err::InvalidReport);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
    }
}

TEST(ValueFormatTest, ShowsStoredValues)
{
    const struct {
        const char* pattern;
        Value value;
        const char* expected;
    } cases[] = {
        {"text", Value(QStringLiteral("  B 1234 XY  ")), "B 1234 XY"},
        {"", Value(12500), "12500"},
        {"#,##0", Value(12500), "12,500"},
        {"#,##0", Value(-4300), "-4,300"},
        {"#,##0", Value(0), "0"},
        {"#,##0", Value(1234.5), "1,235"},
        {"#,##0", Value(QStringLiteral("8200")), "8,200"},
        {"#,##0", Value(), ""},
        {"dd/mm/yy hh:mm", Value(QStringLiteral("2024-03-05 23:59:59")), "05/03/24 23:59"},
        {"DD MMMM YYYY", Value(QStringLiteral("2024-12-31 00:00:00")), "31 Desember 2024"},
        {"dd/mm/yyyy", Value(QStringLiteral("2024-02-29")), "29/02/2024"},
        {"dd/mm/yyyy", Value(QStringLiteral("bukan tanggal")), ""},
        {"dd/mm/yyyy", Value(QStringLiteral("2024-02-30 10:00:00")), ""},
        {"dd/mm/yyyy", Value(), ""},
    };
    // The cases fix several rules. 1234.5 becomes 1,235, so a half is not rounded to the even
    // number. In "dd/mm/yy hh:mm" the first mm is the month and the one after hh the minutes, and
    // 23:59:59 is cut to 23:59, not rounded up. A day that does not exist, such as 30 February,
    // shows as nothing, like an empty value.
    for (const auto& c : cases)
        EXPECT_EQ(ValueFormat::fromPattern(QString::fromUtf8(c.pattern)).apply(c.value), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.value.toString().toStdString();
}

}  // namespace
}  // namespace platform::reportrt
