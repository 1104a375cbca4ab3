// How report objects name the fields of a data definition: the formula name of each kind of field
// (fieldutil::FormulaName), the text that shows a field to a user (fieldutil::NameText), and the
// controller's look-up of its own field by such a formula name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/lib/fieldutil.h"
#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

// A gtest ASSERT returns from a void function only, so this helper, which returns a field, records
// a failed creation or set-up call with EXPECT.
ComPtr<sa::IPQXField> newGroupNameOf(sa::IPQXGroup* group)
{
    const ComPtr<sa::IPQXGroupNameField> field = make<sa::IPQXGroupNameField>(CLSID_GroupNameField);
    EXPECT_TRUE(field);
    EXPECT_EQ(field->put_Group(group), S_OK);
    return as<sa::IPQXField>(field.get());
}

// The field is made from the general field class and holds a name alone, so its formula name has
// no database, group or marker to draw on: "PageNumber" comes out bare, without braces.
ComPtr<sa::IPQXField> newPlainField(std::u16string_view name)
{
    const ComPtr<sa::IPQXModelField> field = make<sa::IPQXModelField>(CLSID_Field);
    EXPECT_TRUE(field);
    EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
    return as<sa::IPQXField>(field.get());
}

class DataDefFormulaNameTest : public DataDefFixture {};

TEST_F(DataDefFormulaNameTest, EachKindOfFieldHasItsFormulaName)
{
    // The same Amount object stands in its own row and under two summaries, so its
    // "{Orders.Amount}" must reappear unchanged inside their names.
    const ComPtr<sa::IPQXField> amount = newDatabaseField(u"Amount", wholeNumber, u"Orders");
    const ComPtr<sa::IPQXGroup> byRegion = newGroup(newDatabaseField(u"Region", text, u"Orders").get());
    const ComPtr<sa::IPQXField> margin = as<sa::IPQXField>(newFormula(u"Margin", u"1").get());
    // Each row owns its field through a ComPtr, so fields made inside the table below live until
    // the loop has read them.
    struct Row {
        const char* what;
        ComPtr<sa::IPQXField> field;
        std::u16string expected;
    };
    // The third argument of newSummary chooses the word in front: left out gives Sum, 1 gives
    // Average and 4 gives Maximum. A group adds its own field after a comma. A formula already
    // named "{@Margin}" is not wrapped a second time.
    const std::vector<Row> rows = {
        {"database field", amount, u"{Orders.Amount}"},
        {"database field without alias", newDatabaseField(u"Amount", wholeNumber, u""), u"{Amount}"},
        {"database field of a dotted alias", newDatabaseField(u"Amount", wholeNumber, u"dbo.Orders"),
         u"{dbo.Orders.Amount}"},
        {"formula", margin, u"{@Margin}"},
        {"formula named in formula form", as<sa::IPQXField>(newFormula(u"{@Margin}", u"1").get()), u"{@Margin}"},
        {"parameter", as<sa::IPQXField>(newParameter(u"Region").get()), u"{?Region}"},
        {"summary for the report", as<sa::IPQXField>(newSummary(amount.get()).get()), u"Sum ({Orders.Amount})"},
        {"summary per group", as<sa::IPQXField>(newSummary(amount.get(), byRegion.get(), 1).get()),
         u"Average ({Orders.Amount}, {Orders.Region})"},
        {"summary of a formula", as<sa::IPQXField>(newSummary(margin.get(), nullptr, 4).get()), u"Maximum ({@Margin})"},
        {"group name", newGroupNameOf(byRegion.get()), u"GroupName ({Orders.Region})"},
        {"special field", newPlainField(u"PageNumber"), u"PageNumber"},
        {"no field", nullptr, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(fieldutil::FormulaName(row.field.get()).view(), row.expected);
        // The null field's empty name is left out, as it names no kind. For the rest the check
        // proves that some kind is recognised, not which one.
        if (!row.expected.empty()) {
            EXPECT_NE(fieldutil::GetFieldKindFromName(row.expected), fieldutil::NoFieldKind) << "read back as a field";
        }
    }
}

TEST_F(DataDefFormulaNameTest, TheNameTextIsTheNameOrForStyleFiveADatabaseFieldsHeading)
{
    const ComPtr<sa::IPQXField> amount = newDatabaseField(u"Amount");
    const ComPtr<sa::IPQXDatabaseField> database = as<sa::IPQXDatabaseField>(amount.get());
    // The heading is a word other than the name, so the two styles cannot give the same text by
    // accident. The checks below mean nothing without it, hence the ASSERT.
    ASSERT_EQ(database->put_HeadingText(ComBstr(u"Jumlah").get()), S_OK);
    EXPECT_EQ(fieldutil::NameText(amount.get(), 1024, fieldutil::headingNameStyle).view(), u"Jumlah");
    EXPECT_EQ(fieldutil::NameText(amount.get(), 1024, 0).view(), u"Amount");
    // A null string clears the heading, after which the same style that gave "Jumlah" has to fall
    // back to "Amount".
    ASSERT_EQ(database->put_HeadingText(nullptr), S_OK);
    EXPECT_EQ(fieldutil::NameText(amount.get(), 1024, fieldutil::headingNameStyle).view(), u"Amount")
        << "a field without heading shows its name";
    const ComPtr<sa::IPQXField> margin = as<sa::IPQXField>(newFormula(u"Margin", u"1").get());
    // A formula is no database field, so the heading style gives its plain name. It is "Margin"
    // here, not the "{@Margin}" of FormulaName.
    EXPECT_EQ(fieldutil::NameText(margin.get(), 1024, fieldutil::headingNameStyle).view(), u"Margin");
    EXPECT_TRUE(fieldutil::NameText(nullptr, 1024, 0).empty());
}

TEST_F(DataDefFormulaNameTest, TheControllerFindsItsOwnFieldByFormulaNameWithoutCase)
{
    // Results ID and a sum of Amount per group on ID; P1; F1.
    const ComPtr<sa::IPQXGroup> byId = newGroup(own(u"ID").get());
    // The summary is tied to the group, so its name needs both parts. "Sum ({T.Amount})" without
    // the group must find nothing below.
    const ComPtr<sa::IPQXSummaryField> summary = newSummary(own(u"Amount").get(), byId.get());
    const ComPtr<sa::IPQXParameterField> parameter = newParameter(u"P1");
    const ComPtr<sa::IPQXFormulaField> formula = newFormula(u"F1", u"{T.ID} * 2");
    DefinitionLayout layout;
    layout.parameterFields = {as<sa::IPQXField>(parameter.get())};
    layout.formulaFields = {as<sa::IPQXField>(formula.get())};
    layout.groups = {byId};
    // Amount is not placed among the result fields, yet "{T.Amount}" has to be found: a database
    // field is looked up in the database, not in the layout.
    layout.resultFields = {own(u"ID"), as<sa::IPQXField>(summary.get())};
    useDefinition(newDefinition(layout));

    // A null expected field stands for a name that finds nothing.
    struct Find {
        const char16_t* name;
        ComPtr<sa::IPQXField> expected;
    };
    // The alias may be left out, as in "{Amount}", but a wrong one such as X is not ignored. The
    // marker decides which fields are searched: F1 exists as a formula, so "{@f1}" finds it and
    // "{?F1}" does not.
    const std::vector<Find> finds = {
        {u"{T.Amount}", own(u"Amount")},
        {u"{t.AMOUNT}", own(u"Amount")},
        {u"{Amount}", own(u"Amount")},
        {u"{X.Amount}", nullptr},
        {u"{T.Missing}", nullptr},
        {u"{@f1}", as<sa::IPQXField>(formula.get())},
        {u"{?P1}", as<sa::IPQXField>(parameter.get())},
        {u"{?F1}", nullptr},
        {u"Sum ({T.Amount}, {T.ID})", as<sa::IPQXField>(summary.get())},
        {u"SUM ({t.amount}, {t.id})", as<sa::IPQXField>(summary.get())},
        {u"Sum ({T.Amount})", nullptr},
        {u"", nullptr},
    };
    for (const Find& find : finds) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(find.name)));
        // Declared inside the loop, so a miss cannot pass or fail on the field found in the round
        // before.
        ComPtr<sa::IPQXField> found;
        // A name that finds nothing is no error: the call still ends with S_OK and the result is
        // null.
        ASSERT_EQ(raisedBy([&] { found = cpp().FindDataDefField(ComBstr(find.name).get()); }).hr, S_OK);
        // The pointers are compared, so the controller must hand out its very own object, not an
        // equal copy.
        EXPECT_EQ(found.get(), find.expected.get());
    }

    // An alias holding "." is all before the field's name.
    const ComPtr<sa::IPQXDatabase> dotted = newDatabase(u"dbo.Orders", {{u"Amount", wholeNumber}});
    ASSERT_EQ(controller_->put_Database(dotted.get()), S_OK);
    ComPtr<sa::IPQXField> found;
    ASSERT_EQ(raisedBy([&] { found = cpp().FindDataDefField(ComBstr(u"{DBO.orders.Amount}").get()); }).hr, S_OK);
    // "DBO.orders.Amount" is split at its last dot into the alias "DBO.orders" and the name
    // "Amount". Splitting at the first dot would look for a field "orders.Amount" and miss.
    EXPECT_EQ(found.get(), databaseFieldOf(dotted.get(), u"Amount").get());
    // "dbo" is just the front of the alias "dbo.Orders", and a partial alias must not match.
    ASSERT_EQ(raisedBy([&] { found = cpp().FindDataDefField(ComBstr(u"{dbo.Amount}").get()); }).hr, S_OK);
    EXPECT_FALSE(found);
}

TEST_F(DataDefFormulaNameTest, AFindByNameWithoutDefinitionRaisesThePointerError)
{
    useDefinition(nullptr);
    EXPECT_EQ(raisedBy([&] { cpp().FindDataDefField(ComBstr(u"{@F1}").get()); }).hr, E_POINTER);
    // The empty name is answered before the definition is needed, so the missing definition that
    // fails the call above does no harm here.
    EXPECT_EQ(raisedBy([&] { cpp().FindDataDefField(ComBstr(u"").get()); }).hr, S_OK) << "an empty name asks nothing";
}

}  // namespace
}  // namespace datadeftest
