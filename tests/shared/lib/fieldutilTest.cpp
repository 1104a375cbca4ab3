// Tests of fieldutil: the value-kind table and its classifications, the field kind read from a
// formula name, including the special-field names, and the sameness of fields and groups.
#include "shared/lib/fieldutil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "modelTestSupport.h"
#include "sa_errorTestSupport.h"

namespace {

// One table drives five functions, so that a kind's type and its classifications can't drift
// apart.
TEST(FieldUtilTest, ValueKindTable)
{
    struct Row {
        long kind;
        VARTYPE type;
        bool numeric;
        bool dateTime;
        bool valid;
    };
    // Having a type does not make a kind valid: 12 and 13 map to VT_BSTR as 11 does, yet only 11
    // is valid. The valid kinds here are 0 to 11 and 15. Kinds without a type, below, between or
    // above the known ones, give VT_ERROR rather than raising.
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
        // CheckValueKind gives the same answer as IsValidValueKind, but as the number 1 or 0.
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
    // Two kinds go together when they are equal, both numeric or both date-time. Sharing a VARTYPE
    // is not enough: 11 and 12 are both VT_BSTR, 14 and 20 both VT_BLOB, and neither pair is
    // compatible. Validity is not asked for either, as 20 with itself shows.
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
    // Enclosing braces decide first, with the character after the opening one choosing among
    // formula, parameter and running total; so {Sum (x)} is a database field, not a summary.
    // "GroupName (" needs its space but no closing parenthesis; without the space the name falls
    // through to the summary form, which needs an opening parenthesis and a closing one after it.
    // Special names must match whole, in any case, so PageNumberX has no kind.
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
    // The failure text narrows each UTF-16 unit to a char, which suits the ASCII names of this
    // table.
    for (const Row& row : rows) {
        EXPECT_EQ(fieldutil::GetFieldKindFromName(row.name), row.expected)
            << std::string(row.name.begin(), row.name.end());
    }
}

TEST(FieldUtilTest, SpecialFieldTableHasEachIdOnceAndEveryNameReadsAsSpecial)
{
    const auto fields = fieldutil::SpecialFields();
    // The size is asserted, not just expected, because front() and back() need a table that is not
    // empty.
    ASSERT_EQ(fields.size(), 18u);
    EXPECT_EQ(fields.front().name, u"PageNumber");
    EXPECT_EQ(fields.back().name, u"GroupSelection");

    std::set<long> ids;
    for (const fieldutil::SpecialFieldInfo& field : fields) {
        ids.insert(field.id);
        EXPECT_TRUE(fieldutil::IsValidValueKind(field.valueKind)) << field.id;
        EXPECT_EQ(fieldutil::GetFieldKindFromName(field.name), fieldutil::SpecialField) << field.id;
    }
    // Together these leave no gap or duplicate: 18 distinct ids from 2 to 19 fill the range, as 19
    // - 2 + 1 = 18. A new special field has to change the counts and the bound here.
    EXPECT_EQ(ids.size(), 18u);
    EXPECT_EQ(*ids.begin(), 2);
    EXPECT_EQ(*ids.rbegin(), 19);
}

// ---- Sameness of fields and groups, over model stand-ins.

using model::test::make;
using model::test::StubField;
using model::test::StubGroup;
using model::test::StubGroupOptions;

class FieldSamenessTest : public sa_error::test::ErrorTest {};

TEST_F(FieldSamenessTest, FieldsAreTheSameByPointerOrByNameWithoutCase)
{
    struct Case {
        const char* what;
        const char16_t* a;
        const char16_t* b;
        bool expected;
    };
    // Case is ignored beyond ASCII too, and a null name counts as the empty one.
    const Case cases[] = {
        {"same name", u"Berat", u"Berat", true},
        {"name in other case", u"{Timbang.Berat}", u"{TIMBANG.berat}", true},
        {"accented name in other case", u"\u00C9tat", u"\u00E9TAT", true},
        {"different names", u"Berat", u"Berat1", false},
        {"no name against the empty name", nullptr, u"", true},
        {"no name against a name", nullptr, u"Berat", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate objects are made even for equal names, so the pointer comparison can't
        // settle the case and the names have to be read. Both argument orders are tried because
        // sameness must be symmetric.
        auto a = make<StubField>(c.a);
        auto b = make<StubField>(c.b);
        EXPECT_EQ(fieldutil::IsSameField(a.get(), b.get()), c.expected);
        EXPECT_EQ(fieldutil::IsSameField(b.get(), a.get()), c.expected);
    }
}

// Identical pointers, two nulls included, are the same; a null against an object is different.
// Both answers must come before get_Name is called, or a null would be dereferenced.
TEST_F(FieldSamenessTest, APointerDecidesWithoutAskingForNames)
{
    auto field = make<StubField>(u"Berat");
    field->log.failures["get_Name"] = E_FAIL;  // any question would be raised

    EXPECT_TRUE(fieldutil::IsSameField(field.get(), field.get()));
    EXPECT_TRUE(fieldutil::IsSameField(nullptr, nullptr));
    EXPECT_FALSE(fieldutil::IsSameField(field.get(), nullptr));
    EXPECT_FALSE(fieldutil::IsSameField(nullptr, field.get()));
    EXPECT_EQ(field->log.count("get_Name"), 0);
}

TEST_F(FieldSamenessTest, AFailingNameIsRaisedAtThisUnit)
{
    auto a = make<StubField>(u"Berat");
    auto b = make<StubField>(u"Berat");
    // Only the second field fails, after the names would have matched, so an error swallowed on
    // that side would pass for an answer.
    b->log.failures["get_Name"] = E_ACCESSDENIED;

    const _com_error error = sa_error::test::raised([&] { fieldutil::IsSameField(a.get(), b.get()); });

    // The original HRESULT must survive the raise, with the result info added to it naming the
    // unit that raised.
    EXPECT_EQ(error.Error(), E_ACCESSDENIED);
    const auto result = sa_error::test::resultOf(error.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_SourceFile, *result), u"fieldutil");
}

TEST_F(FieldSamenessTest, GroupsAreTheSameByConditionFieldAndOptions)
{
    auto berat = make<StubField>(u"Berat");
    auto beratUpper = make<StubField>(u"BERAT");
    auto tanggal = make<StubField>(u"Tanggal");
    // daily and dailyToo are equal but distinct objects, so they match through Equals and not by
    // pointer.
    auto daily = make<StubGroupOptions>(1);
    auto dailyToo = make<StubGroupOptions>(1);
    auto monthly = make<StubGroupOptions>(2);
    struct Case {
        const char* what;
        sa::IPQXField* fieldA;
        sa::IPQXGroupOptions* optionsA;
        sa::IPQXField* fieldB;
        sa::IPQXGroupOptions* optionsB;
        bool expected;
    };
    // Null is a value like the others here: two missing condition fields or two missing options
    // match, while one missing against one present does not. The last row shares its options
    // object, so the field alone makes the difference.
    const Case cases[] = {
        {"same field, same options", berat.get(), daily.get(), berat.get(), daily.get(), true},
        {"same field by name, equal options", berat.get(), daily.get(), beratUpper.get(), dailyToo.get(), true},
        {"other field, equal options", berat.get(), daily.get(), tanggal.get(), dailyToo.get(), false},
        {"same field, other options", berat.get(), daily.get(), berat.get(), monthly.get(), false},
        {"same field, no options on either", berat.get(), nullptr, berat.get(), nullptr, true},
        {"same field, options on one side only", berat.get(), daily.get(), berat.get(), nullptr, false},
        {"no condition field on either", nullptr, daily.get(), nullptr, dailyToo.get(), true},
        {"condition field on one side only", berat.get(), daily.get(), nullptr, daily.get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The groups are new for each case, so the group pointers differ and the parts have to be
        // compared.
        auto a = make<StubGroup>(c.fieldA, c.optionsA);
        auto b = make<StubGroup>(c.fieldB, c.optionsB);
        EXPECT_EQ(fieldutil::IsSameGroup(a.get(), b.get()), c.expected);
    }
}

TEST_F(FieldSamenessTest, GroupsCompareOptionsOnlyAfterTheSameConditionField)
{
    auto berat = make<StubField>(u"Berat");
    auto tanggal = make<StubField>(u"Tanggal");
    auto daily = make<StubGroupOptions>(1);
    auto dailyToo = make<StubGroupOptions>(1);
    auto a = make<StubGroup>(berat.get(), daily.get());
    auto b = make<StubGroup>(tanggal.get(), dailyToo.get());
    auto c = make<StubGroup>(berat.get(), daily.get());

    EXPECT_FALSE(fieldutil::IsSameGroup(a.get(), b.get()));
    // The options would compare equal, so the false above comes from the fields alone. Both logs
    // are added up because either object could have been the one asked.
    EXPECT_EQ(daily->log.count("Equals") + dailyToo->log.count("Equals"), 0);

    // The very same options object is equal without being asked.
    EXPECT_TRUE(fieldutil::IsSameGroup(a.get(), c.get()));
    EXPECT_EQ(daily->log.count("Equals"), 0);
}

TEST_F(FieldSamenessTest, AGroupPointerDecidesWithoutAskingTheGroup)
{
    auto berat = make<StubField>(u"Berat");
    auto group = make<StubGroup>(berat.get(), nullptr);

    EXPECT_TRUE(fieldutil::IsSameGroup(group.get(), group.get()));
    EXPECT_TRUE(fieldutil::IsSameGroup(nullptr, nullptr));
    EXPECT_FALSE(fieldutil::IsSameGroup(group.get(), nullptr));
    EXPECT_FALSE(fieldutil::IsSameGroup(nullptr, group.get()));
    // The whole log is checked, not one operation, so any question put to the group fails the
    // test.
    EXPECT_TRUE(group->log.calls.empty());
}

TEST_F(FieldSamenessTest, FailingGroupCallsAreRaisedAtThisUnit)
{
    auto berat = make<StubField>(u"Berat");
    struct Case {
        std::string operation;
        HRESULT hr;
    };
    // Each operation fails with its own code, so the code that arrives shows which call raised it.
    const Case cases[] = {{"get_ConditionField", E_FAIL}, {"get_GroupOptions", E_UNEXPECTED}, {"Equals", E_POINTER}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The options must be two objects: a shared one would be equal by pointer and Equals would
        // not be reached. The shared condition field lets the comparison get as far as the
        // options.
        auto optionsA = make<StubGroupOptions>(1);
        auto optionsB = make<StubGroupOptions>(1);
        auto a = make<StubGroup>(berat.get(), optionsA.get());
        // The getters fail on the second group, but Equals on the first group's options, since
        // that is the object asked, with the second group's options as its argument.
        auto b = make<StubGroup>(berat.get(), optionsB.get());
        (c.operation == "Equals" ? optionsA->log : b->log).failures[c.operation] = c.hr;

        const _com_error error = sa_error::test::raised([&] { fieldutil::IsSameGroup(a.get(), b.get()); });

        EXPECT_EQ(error.Error(), c.hr);
        const auto result = sa_error::test::resultOf(error.ErrorInfo());
        ASSERT_TRUE(result);
        EXPECT_EQ(sa_error::test::textOf(&IPQXResultInfo::get_SourceFile, *result), u"fieldutil");
    }
}

}  // namespace
