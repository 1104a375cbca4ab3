// Tests of fieldutil: the value-kind table and its classifications, and the field kind read from
// a formula name, including the special-field names.
#include "shared/lib/fieldutil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(FieldUtilTest, ValueKindTable)
{
    struct Row {
        long kind;
        VARTYPE type;
        bool numeric;
        bool dateTime;
        bool valid;
    };
    const Row rows[] = {
        {-1, VT_ERROR, false, false, false},
        {0, VT_I1, true, false, true},
        {1, VT_UI1, true, false, true},
        {2, VT_I2, true, false, true},
        {3, VT_UI2, true, false, true},
        {4, VT_I4, true, false, true},
        {5, VT_UI4, true, false, true},
        {6, VT_R8, true, false, true},
        {7, VT_R8, true, false, true},
        {8, VT_BOOL, false, false, true},
        {9, VT_DATE, false, true, true},
        {10, VT_DATE, false, true, true},
        {11, VT_BSTR, false, false, true},
        {12, VT_BSTR, false, false, false},
        {13, VT_BSTR, false, false, false},
        {14, fieldutil::VT_BLOB, false, false, false},
        {15, VT_DATE, false, true, true},
        {16, VT_ERROR, false, false, false},
        {19, VT_ERROR, false, false, false},
        {20, fieldutil::VT_BLOB, false, false, false},
        {21, fieldutil::VT_BLOB, false, false, false},
        {22, fieldutil::VT_BLOB, false, false, false},
        {23, VT_ERROR, false, false, false},
        {255, VT_ERROR, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fieldutil::GetVarTypeFromValueKind(row.kind), row.type) << "kind " << row.kind;
        EXPECT_EQ(fieldutil::IsNumericValueKind(row.kind), row.numeric) << "kind " << row.kind;
        EXPECT_EQ(fieldutil::IsDateTimeValueKind(row.kind), row.dateTime) << "kind " << row.kind;
        EXPECT_EQ(fieldutil::IsValidValueKind(row.kind), row.valid) << "kind " << row.kind;
        EXPECT_EQ(fieldutil::CheckValueKind(row.kind), row.valid ? 1 : 0) << "kind " << row.kind;
    }
}

TEST(FieldUtilTest, AreCompatibleValueKindsTable)
{
    struct Row {
        long a;
        long b;
        bool expected;
    };
    const Row rows[] = {
        {0, 7, true},    {4, 6, true},  {9, 15, true}, {10, 9, true},   {11, 11, true},  {20, 20, true},
        {11, 12, false}, {7, 9, false}, {8, 0, false}, {15, 11, false}, {14, 20, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fieldutil::AreCompatibleValueKinds(row.a, row.b), row.expected) << row.a << " and " << row.b;
    }
}

TEST(FieldUtilTest, GetFieldKindFromNameTable)
{
    struct Row {
        std::u16string_view name;
        fieldutil::FieldNameKind expected;
    };
    const Row rows[] = {
        {u"{@Margin}", fieldutil::FormulaField},
        {u"{%SqlExpression}", fieldutil::FormulaField},
        {u"{?Period}", fieldutil::ParameterField},
        {u"{#RunningSum}", fieldutil::RunningTotalField},
        {u"{Timbang.Berat}", fieldutil::DatabaseField},
        {u"{}", fieldutil::DatabaseField},
        {u"{Sum (x)}", fieldutil::DatabaseField},
        {u"GroupName ({Timbang.NoBrg})", fieldutil::GroupNameField},
        {u"GroupName (", fieldutil::GroupNameField},
        {u"PageNumber", fieldutil::SpecialField},
        {u"pagenumber", fieldutil::SpecialField},
        {u"GROUPSELECTION", fieldutil::SpecialField},
        {u"PrintDate", fieldutil::SpecialField},
        {u"PageNumberX", fieldutil::NoFieldKind},
        {u"Sum ({Timbang.Berat})", fieldutil::SummaryField},
        {u"GroupName({Timbang.NoBrg})", fieldutil::SummaryField},
        {u"Count (x, y)", fieldutil::SummaryField},
        {u"Sum (", fieldutil::NoFieldKind},
        {u"Odd) order (", fieldutil::NoFieldKind},
        {u"", fieldutil::NoFieldKind},
        {u"{", fieldutil::NoFieldKind},
        {u"Berat", fieldutil::NoFieldKind},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fieldutil::GetFieldKindFromName(row.name), row.expected)
            << std::string(row.name.begin(), row.name.end());
    }
}

TEST(FieldUtilTest, SpecialFieldTableHasEachIdOnceAndEveryNameReadsAsSpecial)
{
    const auto fields = fieldutil::SpecialFields();
    ASSERT_EQ(fields.size(), 18u);
    EXPECT_EQ(fields.front().name, u"PageNumber");
    EXPECT_EQ(fields.back().name, u"GroupSelection");

    std::set<long> ids;
    for (const fieldutil::SpecialFieldInfo& field : fields) {
        ids.insert(field.id);
        EXPECT_TRUE(fieldutil::IsValidValueKind(field.valueKind)) << field.id;
        EXPECT_EQ(fieldutil::GetFieldKindFromName(field.name), fieldutil::SpecialField) << field.id;
    }
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(*ids.begin(), 2);
    EXPECT_EQ(*ids.rbegin(), 19);
}

}  // namespace
