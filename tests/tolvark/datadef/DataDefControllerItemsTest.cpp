// The data-definition controller's collection operations as its actions call them: a client's
// references resolved to the definition's own objects (and refused, with nothing changed, when
// there are none), null elements, a missing definition or filter, and the filter put in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

// Calls the controller's collection operations directly through cpp() and checks how they resolve
// references, what they answer and how they refuse. Before each test SetUp builds one definition
// and stores its text in before_. A test then runs an operation inside raisedBy, which turns a
// raised error into a result code and a description. Tests of a refusal compare localText() with
// before_ to show that the definition stayed as it was. Tests of a success compare object
// pointers, because the text alone cannot tell the definition's own object from a client's
// lookalike.
class DataDefControllerItemsTest : public DataDefFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because own() and useDefinition() below work on what the
        // fixture holds.
        DataDefFixture::SetUp();
        // Results ID, Name and a sum of Amount per group on ID; groups on ID, Name; a sort on ID;
        // P1 (text), F1; {ID} = 1 in the record filter; nothing in the group filter.
        const ComPtr<sa::IPQXField> id = own(u"ID");
        // The group is kept in a member and the same pointer goes into the layout, so a test can
        // later ask whether a reference leads to this very object.
        group_ = newGroup(id.get());
        // The summary is made after the group because it refers to it. Its operation is left at
        // the default, which a later test reads back as 0.
        summary_ = newSummary(own(u"Amount").get(), group_.get());
        DefinitionLayout layout;
        layout.parameterFields = {as<sa::IPQXField>(newParameter(u"P1").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"F1", u"{T.ID} * 2").get())};
        layout.groups = {group_, newGroup(own(u"Name").get())};
        layout.sorts = {newSort(id.get())};
        layout.resultFields = {id, own(u"Name"), as<sa::IPQXField>(summary_.get())};
        layout.recordFilterItems = {newRangeItem(id.get(), 0, {ComVariant(1)})};
        useDefinition(newDefinition(layout));
        // This has to be the last step: taken before useDefinition, the text would describe
        // another definition and each "nothing changed" comparison would fail.
        before_ = localText();
    }

    // Group 0 of the definition, the one on ID; group 1, on Name, is not kept.
    ComPtr<sa::IPQXGroup> group_;
    // Result field 2, the last one, summarizing Amount per group_.
    ComPtr<sa::IPQXSummaryField> summary_;
    // The definition's text right after SetUp, the reference for every "nothing changed" check. It
    // is valid only while the SetUp definition is in use.
    std::string before_;
};

// One call with the outcome it must have. The call sits in a closure, so the loop can run it
// inside raisedBy and name it in the trace.
struct Case {
    const char* name;
    std::function<void()> run;
    HRESULT hr;
    // Must be set in tables whose loop compares descriptions. The tables that check only the
    // result code leave it null and must not compare it.
    const char16_t* description = nullptr;
};

// ---- Resolving on insert ----

TEST_F(DataDefControllerItemsTest, AnInsertWhoseReferenceIsMissingIsRefusedWithNothingChanged)
{
    // A client's field whose name the database does not have, so each reference to it has to fail.
    const ComPtr<sa::IPQXField> missing = newDatabaseField(u"Missing");
    // P9 is not yet a parameter of the definition, and its only defect is the browse field set
    // next. The refusal can therefore come only from resolving that field.
    const ComPtr<sa::IPQXParameterField> browsing = newParameter(u"P9");
    ASSERT_EQ(browsing->put_BrowseField(missing.get()), S_OK);
    const std::vector<Case> cases = {
        {"database field", [&] { cpp().InsertResultField(-1, missing.get()); }, errFieldNotFound,
         u"Database Field Not Found"},
        {"parameter", [&] { cpp().InsertResultField(-1, as<sa::IPQXField>(newParameter(u"Nope").get()).get()); },
         errFieldNotFound, u"Parameter field not found."},
        {"formula", [&] { cpp().InsertResultField(-1, as<sa::IPQXField>(newFormula(u"Nope", u"1").get()).get()); },
         errFieldNotFound, u"Formula field not found."},
        {"summarized field",
         [&] { cpp().InsertResultField(-1, as<sa::IPQXField>(newSummary(missing.get()).get()).get()); },
         errFieldNotFound, u"Summarized field Not Found"},
        {"summary's group",
         [&] {
             // Amount exists in the database, but the definition groups only on ID and Name. The
             // summarized field of this case is the own ID, so the field resolves and the group
             // lookup alone fails.
             const ComPtr<sa::IPQXGroup> undefined = newGroup(newDatabaseField(u"Amount").get());
             cpp().InsertResultField(-1, as<sa::IPQXField>(newSummary(own(u"ID").get(), undefined.get()).get()).get());
         },
         errGroupNotFound, u"The given group is not defined in the data definition."},
        {"condition field", [&] { cpp().InsertGroup(-1, newGroup(missing.get()).get()); }, errFieldNotFound,
         u"Group condition field not found"},
        {"sort field", [&] { cpp().InsertSort(-1, newSort(missing.get()).get()); }, errFieldNotFound,
         u"Sorting field not found"},
        {"browse field", [&] { cpp().InsertParameterField(-1, browsing.get()); }, errFieldNotFound,
         u"Browse field not found"},
        {"range field",
         [&] { cpp().InsertFilterItem(recordFilterKind, -1, newRangeItem(missing.get(), 0, {ComVariant(2)}).get()); },
         errFieldNotFound, u"Range field not found"},
    };
    // The cases share one definition that is not rebuilt in between. Comparing the text after each
    // case shows which one left something behind, since a leftover would also spoil the cases
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raised raised = raisedBy(c.run);
        EXPECT_EQ(raised.hr, c.hr);
        EXPECT_EQ(raised.description, c.description);
        EXPECT_EQ(localText(), before_);
    }
    EXPECT_TRUE(heard().empty()) << "the operations fire nothing: the actions do";
}

TEST_F(DataDefControllerItemsTest, AnInsertedItemRefersToTheDefinitionsOwnObjects)
{
    // A client's summary of its own Amount field per its own group on ID.
    const ComPtr<sa::IPQXSummaryField> summary =
        newSummary(newDatabaseField(u"amount").get(), newGroup(newDatabaseField(u"ID").get()).get(), 1);
    // Starts at a value that is neither an index nor the -1 that asks for appending, so an answer
    // that was not filled in would show.
    LONG at = -2;
    ASSERT_EQ(raisedBy([&] { at = cpp().InsertResultField(-1, as<sa::IPQXField>(summary.get()).get()); }).hr, S_OK);
    // The definition already has results 0 to 2, so an item inserted at -1 goes to the end and the
    // answer is 3.
    EXPECT_EQ(at, 3);
    ComPtr<sa::IPQXField> summarized;
    // The client's own summary object is read here: the insert has redirected the references
    // inside the object it was given.
    ASSERT_EQ(summary->get_SummarizedField(summarized.put()), S_OK);
    EXPECT_EQ(summarized.get(), own(u"Amount").get()) << "found by name without regard to case";
    ComPtr<sa::IPQXGroup> group;
    ASSERT_EQ(summary->get_Group(group.put()), S_OK);
    // The client's group was a different object on a field called ID. It is matched through its
    // condition field, which leads to group 0.
    EXPECT_EQ(group.get(), group_.get());

    // A database field becomes the database's own field object, a formula the definition's.
    ASSERT_EQ(raisedBy([&] { at = cpp().InsertResultField(0, newDatabaseField(u"Day", date).get()); }).hr, S_OK);
    // Inserting at 0 shifts the others. The results are now Day, ID, Name and the two summaries,
    // five in all, so the formula appended next gets index 5.
    EXPECT_EQ(at, 0);
    EXPECT_EQ(cpp().GetResultField(0).get(), own(u"Day").get());
    ASSERT_EQ(
        raisedBy([&] { cpp().InsertResultField(-1, as<sa::IPQXField>(newFormula(u"f1", u"other").get()).get()); }).hr,
        S_OK);
    // The given formula was called f1 and had the text "other". The match goes by name without
    // regard to case, and what lands in the results is the definition's F1 object, not the
    // client's.
    EXPECT_EQ(cpp().GetResultField(5).get(), as<sa::IPQXField>(cpp().GetFormulaField(0).get()).get());
}

TEST_F(DataDefControllerItemsTest, TheDefinitionsOwnFieldIsFoundByKindAndName)
{
    // The definition has no parameter called Name. With parameter type 1 the lookup still finds
    // something: the database field of that name.
    const ComPtr<sa::IPQXParameterField> procedure = newParameter(u"Name");
    ASSERT_EQ(procedure->put_ParameterType(1), S_OK);
    // The definition's own P1 is fetched from the collection beforehand, so the lookup of "p1" can
    // be checked for identity rather than for an equal name.
    ComPtr<sa::IPQXField> ownParameter;
    ASSERT_EQ(parameterFieldsOf(local().get())->get_Item(0, ownParameter.put()), S_OK);
    // A null expected pointer means that the lookup must succeed and return nothing; a name that
    // is not found is no error here.
    struct Find {
        const char* name;
        ComPtr<sa::IPQXField> field;
        ComPtr<sa::IPQXField> expected;
    };
    const std::vector<Find> finds = {
        {"database field", newDatabaseField(u"NAME", text), own(u"Name")},
        {"stored-procedure parameter", as<sa::IPQXField>(procedure.get()), own(u"Name")},
        {"parameter", as<sa::IPQXField>(newParameter(u"p1").get()), ownParameter},
        {"formula", as<sa::IPQXField>(newFormula(u"F1", u"x").get()),
         as<sa::IPQXField>(cpp().GetFormulaField(0).get())},
        {"summary", as<sa::IPQXField>(newSummary(newDatabaseField(u"Amount").get(), group_.get()).get()),
         as<sa::IPQXField>(summary_.get())},
        {"nothing of that name", newDatabaseField(u"Missing"), nullptr},
        {"no field", nullptr, nullptr},
    };
    for (const Find& find : finds) {
        SCOPED_TRACE(find.name);
        ComPtr<sa::IPQXField> found;
        // The call is asserted separately from its result, because null is a valid answer and
        // would otherwise look the same as a raised error.
        ASSERT_EQ(raisedBy([&] { found = cpp().FindDataDefField(find.field.get()); }).hr, S_OK);
        EXPECT_EQ(found.get(), find.expected.get());
    }
    // A parameter that shares its name with a result field of another kind is found as itself.
    const ComPtr<sa::IPQXParameterField> nameParameter = newParameter(u"Name");
    // The parameter goes straight into the collection and not through the controller, so the test
    // has the same object to compare with. Its type is left alone, unlike that of the parameter of
    // the same name at the top.
    LONG at = -1;
    ASSERT_EQ(parameterFieldsOf(local().get())->Insert(nameParameter.get(), -1, &at), S_OK);
    ComPtr<sa::IPQXField> found;
    ASSERT_EQ(raisedBy([&] { found = cpp().FindDataDefField(newParameter(u"NAME").get()); }).hr, S_OK);
    EXPECT_EQ(found.get(), as<sa::IPQXField>(nameParameter.get()).get());

    // The first argument is the index at which the search starts. The groups are ID at 0 and Name
    // at 1, so Name is found from 0, while the next call starts at 1 and no longer meets ID.
    EXPECT_EQ(cpp().FindGroupByField(0, newDatabaseField(u"name").get()), 1);
    EXPECT_EQ(cpp().FindGroupByField(1, own(u"ID").get()), -1);
    // A null field is answered as not found, with -1 here and with null below, instead of being
    // raised.
    EXPECT_EQ(cpp().FindGroupByField(0, nullptr), -1);
    EXPECT_FALSE(cpp().FindDatabaseField(nullptr));
}

// ---- Resolving before a modify ----

TEST_F(DataDefControllerItemsTest, AModifyWhoseReferenceIsMissingLeavesTheItemAsItWas)
{
    const ComPtr<sa::IPQXField> missing = newDatabaseField(u"Missing");
    // The items are fetched before the failing calls, so that the objects themselves can be
    // examined afterwards and not only the definition's text.
    const ComPtr<sa::IPQXGroup> heldGroup = cpp().GetGroup(1);
    const ComPtr<sa::IPQXSort> heldSort = cpp().GetSort(0);
    const ComPtr<sa::IPQXParameterField> heldParameter = cpp().GetParameterField(0);
    const ComPtr<sa::IPQXFilterItem> heldItem = cpp().GetFilterItem(recordFilterKind, 0);
    const std::string itemBefore = objectText(heldItem.get());

    // It differs from P1 in value kind as well as in its missing browse field. If the kind were
    // copied before the browse field was resolved, the held parameter would turn from text to
    // wholeNumber.
    const ComPtr<sa::IPQXParameterField> browsing = newParameter(u"P1", wholeNumber);
    ASSERT_EQ(browsing->put_BrowseField(missing.get()), S_OK);
    // The replacements carry values unlike the held ones, such as operation 3 and direction 1
    // where the held items have 0. A copy broken off halfway would therefore leave a trace.
    const std::vector<Case> cases = {
        {"result field",
         [&] { cpp().ModifyResultFieldAt(2, as<sa::IPQXField>(newSummary(missing.get(), nullptr, 3).get()).get()); },
         errFieldNotFound, u"Summarized field Not Found"},
        {"group", [&] { cpp().ModifyGroupAt(1, newGroup(missing.get()).get()); }, errFieldNotFound,
         u"Group condition field not found"},
        {"sort", [&] { cpp().ModifySortAt(0, newSort(missing.get(), 1).get()); }, errFieldNotFound,
         u"Sorting field not found"},
        {"parameter", [&] { cpp().ModifyParameterFieldAt(0, browsing.get()); }, errFieldNotFound,
         u"Browse field not found"},
        {"filter item",
         [&] { cpp().ModifyFilterItem(recordFilterKind, 0, newRangeItem(missing.get(), 4, {ComVariant(9)}).get()); },
         errFieldNotFound, u"Range field not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raised raised = raisedBy(c.run);
        EXPECT_EQ(raised.hr, c.hr);
        EXPECT_EQ(raised.description, c.description);
        EXPECT_EQ(localText(), before_);
    }
    // Nothing was half copied into the items themselves.
    LONG operation = -1;
    // These values are read one by one because the definition's text does not show them all: a
    // sort, for instance, is written as S: and its field, without its direction.
    ASSERT_EQ(summary_->get_Operation(&operation), S_OK);
    EXPECT_EQ(operation, 0);
    LONG direction = -1;
    ASSERT_EQ(heldSort->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 0);
    LONG valueKind = -1;
    ASSERT_EQ(heldParameter->get_ValueKind(&valueKind), S_OK);
    EXPECT_EQ(valueKind, text);
    // For the range item the text taken before the calls serves as reference, since its operation
    // and value both differ from those of the refused replacement.
    EXPECT_EQ(objectText(heldItem.get()), itemBefore);
    EXPECT_EQ(objectText(heldGroup.get()), "G:Name");
}

TEST_F(DataDefControllerItemsTest, AModifyCopiesIntoTheItemThereWhichKeepsItsIdentity)
{
    // Held across the modify, because the pointer comparison below needs the object that was there
    // before.
    const ComPtr<sa::IPQXGroup> heldGroup = cpp().GetGroup(1);
    ASSERT_EQ(raisedBy([&] { cpp().ModifyGroupAt(1, newGroup(newDatabaseField(u"Day", date).get()).get()); }).hr, S_OK);
    EXPECT_EQ(cpp().GetGroup(1).get(), heldGroup.get());
    ComPtr<sa::IPQXField> condition;
    ASSERT_EQ(heldGroup->get_ConditionField(condition.put()), S_OK);
    // The replacement group named a client's Day field, yet the held group now refers to the
    // database's own. References are resolved in a modify just as in an insert.
    EXPECT_EQ(condition.get(), own(u"Day").get());

    const ComPtr<sa::IPQXSort> heldSort = cpp().GetSort(0);
    ASSERT_EQ(raisedBy([&] { cpp().ModifySortAt(0, newSort(newDatabaseField(u"Name").get(), 1).get()); }).hr, S_OK);
    EXPECT_EQ(cpp().GetSort(0).get(), heldSort.get());
    // The text shows the new field only. The new direction, 1, is not part of a sort's text and so
    // is not covered by this line.
    EXPECT_EQ(objectText(heldSort.get()), "S:Name");

    // The new summary has no group, which is allowed: a missing group is refused only when one is
    // given that the definition does not have.
    ASSERT_EQ(raisedBy([&] {
                  cpp().ModifyResultFieldAt(
                      2, as<sa::IPQXField>(newSummary(newDatabaseField(u"ID").get(), nullptr, 4).get()).get());
              }).hr,
              S_OK);
    // The result list still holds the summary made in SetUp, so a client that kept a pointer to it
    // sees the new operation and field.
    EXPECT_EQ(cpp().GetResultField(2).get(), as<sa::IPQXField>(summary_.get()).get());
    LONG operation = -1;
    ASSERT_EQ(summary_->get_Operation(&operation), S_OK);
    EXPECT_EQ(operation, 4);
    ComPtr<sa::IPQXField> summarized;
    ASSERT_EQ(summary_->get_SummarizedField(summarized.put()), S_OK);
    EXPECT_EQ(summarized.get(), own(u"ID").get());

    // A result field that is a database field is replaced by the database's own, never copied into.
    ASSERT_EQ(raisedBy([&] { cpp().ModifyResultFieldAt(0, newDatabaseField(u"Day", date).get()); }).hr, S_OK);
    // The object at index 0 was the database's own ID field. Copying Day into it would have
    // changed that field for everything else that refers to it, such as group 0 and the sort.
    EXPECT_EQ(cpp().GetResultField(0).get(), own(u"Day").get());
    // "Day,Name," is nine characters long; cutting there leaves the summary's text out of the
    // comparison.
    EXPECT_EQ(resultFieldTexts(local().get()).substr(0, 9), "Day,Name,");
}

// ---- Null elements, no definition, no filter ----

TEST_F(DataDefControllerItemsTest, ANullElementIsRefusedWithNothingChanged)
{
    // Index 0 exists in each collection that is modified here, so the null element is the only
    // thing wrong with a call. Null does not mean removal in these operations, unlike in
    // SetFilter.
    const std::vector<Case> cases = {
        {"insert result field", [&] { cpp().InsertResultField(-1, nullptr); }, E_POINTER},
        {"insert group", [&] { cpp().InsertGroup(-1, nullptr); }, E_POINTER},
        {"insert sort", [&] { cpp().InsertSort(-1, nullptr); }, E_POINTER},
        {"insert parameter", [&] { cpp().InsertParameterField(-1, nullptr); }, E_POINTER},
        {"insert formula", [&] { cpp().InsertFormulaField(-1, nullptr); }, E_POINTER},
        {"insert filter item", [&] { cpp().InsertFilterItem(recordFilterKind, -1, nullptr); }, E_POINTER},
        {"modify result field", [&] { cpp().ModifyResultFieldAt(0, nullptr); }, E_POINTER},
        {"modify group", [&] { cpp().ModifyGroupAt(0, nullptr); }, E_POINTER},
        {"modify sort", [&] { cpp().ModifySortAt(0, nullptr); }, E_POINTER},
        {"modify parameter", [&] { cpp().ModifyParameterFieldAt(0, nullptr); }, E_POINTER},
        {"modify formula", [&] { cpp().ModifyFormulaFieldAt(0, nullptr); }, E_POINTER},
        {"modify filter item", [&] { cpp().ModifyFilterItem(recordFilterKind, 0, nullptr); }, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raisedBy(c.run).hr, c.hr);
        EXPECT_EQ(localText(), before_);
    }
}

TEST_F(DataDefControllerItemsTest, EveryOperationWithoutDefinitionIsRefused)
{
    // Afterwards there is nothing for localText() to compare, so this test checks result codes
    // only.
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    const ComPtr<sa::IPQXField> id = own(u"ID");
    // The arguments are complete and their field comes from the database, which is still there.
    // The missing definition is thus the one reason for E_POINTER.
    const std::vector<Case> cases = {
        {"get result field", [&] { cpp().GetResultField(0); }, E_POINTER},
        {"get group", [&] { cpp().GetGroup(0); }, E_POINTER},
        {"get sort", [&] { cpp().GetSort(0); }, E_POINTER},
        {"get parameter", [&] { cpp().GetParameterField(0); }, E_POINTER},
        {"get formula", [&] { cpp().GetFormulaField(0); }, E_POINTER},
        {"get filter", [&] { cpp().GetFilter(recordFilterKind); }, E_POINTER},
        {"get filter item", [&] { cpp().GetFilterItem(recordFilterKind, 0); }, E_POINTER},
        {"insert result field", [&] { cpp().InsertResultField(-1, id.get()); }, E_POINTER},
        {"insert group", [&] { cpp().InsertGroup(-1, newGroup(id.get()).get()); }, E_POINTER},
        {"insert sort", [&] { cpp().InsertSort(-1, newSort(id.get()).get()); }, E_POINTER},
        {"insert parameter", [&] { cpp().InsertParameterField(-1, newParameter(u"P").get()); }, E_POINTER},
        {"insert formula", [&] { cpp().InsertFormulaField(-1, newFormula(u"F", u"1").get()); }, E_POINTER},
        {"insert filter item",
         [&] { cpp().InsertFilterItem(recordFilterKind, -1, newRangeItem(id.get(), 0, {ComVariant(1)}).get()); },
         E_POINTER},
        {"remove result field", [&] { cpp().RemoveResultFieldAt(0); }, E_POINTER},
        {"remove group", [&] { cpp().RemoveGroupAt(0); }, E_POINTER},
        {"remove sort", [&] { cpp().RemoveSortAt(0); }, E_POINTER},
        {"remove parameter", [&] { cpp().RemoveParameterFieldAt(0); }, E_POINTER},
        {"remove formula", [&] { cpp().RemoveFormulaFieldAt(0); }, E_POINTER},
        {"remove filter item", [&] { cpp().RemoveFilterItem(recordFilterKind, 0); }, E_POINTER},
        {"move result field", [&] { cpp().MoveResultFieldTo(0, 1); }, E_POINTER},
        {"move group", [&] { cpp().MoveGroupTo(0, 1); }, E_POINTER},
        {"move sort", [&] { cpp().MoveSortTo(0, 1); }, E_POINTER},
        {"move filter item", [&] { cpp().MoveFilterItem(recordFilterKind, 0, 1); }, E_POINTER},
        {"modify group", [&] { cpp().ModifyGroupAt(0, newGroup(id.get()).get()); }, E_POINTER},
        {"modify sort", [&] { cpp().ModifySortAt(0, newSort(id.get()).get()); }, E_POINTER},
        {"set filter", [&] { cpp().SetFilter(recordFilterKind, newFilter().get()); }, E_POINTER},
        {"find field", [&] { cpp().FindDataDefField(newFormula(u"F1", u"1").get()); }, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(raisedBy(c.run).hr, c.hr);
    }
}

TEST_F(DataDefControllerItemsTest, FilterItemOperationsWithoutThatFilterAreRefused)
{
    // With withFilters off the definition has no filter objects at all, which is a different state
    // from the empty group filter of SetUp.
    DefinitionLayout layout;
    layout.withFilters = false;
    useDefinition(newDefinition(layout));
    const ComPtr<sa::IPQXFilterItem> item = newRangeItem(own(u"ID").get(), 0, {ComVariant(1)});
    for (const LONG filterKind : {recordFilterKind, groupFilterKind}) {
        SCOPED_TRACE(filterKind);
        ComPtr<sa::IPQXFilter> filter;
        // Asking for an absent filter succeeds and answers null. Only the operations on its items,
        // checked below, need the filter to exist.
        ASSERT_EQ(raisedBy([&] { filter = cpp().GetFilter(filterKind); }).hr, S_OK);
        EXPECT_FALSE(filter);
        EXPECT_EQ(raisedBy([&] { cpp().GetFilterItem(filterKind, 0); }).hr, E_POINTER);
        EXPECT_EQ(raisedBy([&] { cpp().InsertFilterItem(filterKind, -1, item.get()); }).hr, E_POINTER);
        EXPECT_EQ(raisedBy([&] { cpp().RemoveFilterItem(filterKind, 0); }).hr, E_POINTER);
        EXPECT_EQ(raisedBy([&] { cpp().MoveFilterItem(filterKind, 0, 0); }).hr, E_POINTER);
        EXPECT_EQ(raisedBy([&] { cpp().ModifyFilterItem(filterKind, 0, item.get()); }).hr, E_POINTER);
    }
    // A kind that names no filter has none.
    ComPtr<sa::IPQXFilter> none;
    // Reading with an unknown kind is answered with null, whereas SetFilter refuses an unknown
    // kind with E_INVALIDARG.
    ASSERT_EQ(raisedBy([&] { none = cpp().GetFilter(7); }).hr, S_OK);
    EXPECT_FALSE(none);
}

// ---- Moves, removes and the filter ----

TEST_F(DataDefControllerItemsTest, MovesAndRemovesAnswerWhereTheItemWent)
{
    LONG at = -1;
    // ID moves from 0 to 2, which turns ID, Name, summary into Name, summary, ID. The target is
    // the index the item has after the move.
    ASSERT_EQ(raisedBy([&] { at = cpp().MoveResultFieldTo(0, 2); }).hr, S_OK);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(resultFieldTexts(local().get()).substr(0, 5), "Name,");
    ASSERT_EQ(raisedBy([&] { at = cpp().MoveGroupTo(1, 0); }).hr, S_OK);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(groupTexts(local().get()), "G:Name,G:ID");
    // There is a single sort, so 3 is out of range. The sort must survive the refused move,
    // because the next line removes it.
    EXPECT_EQ(raisedBy([&] { cpp().MoveSortTo(0, 3); }).hr, DISP_E_BADINDEX);
    ASSERT_EQ(raisedBy([&] { cpp().RemoveSortAt(0); }).hr, S_OK);
    EXPECT_EQ(sortTexts(local().get()), "");
    // The list is empty by now, so even index 0 is out of range.
    EXPECT_EQ(raisedBy([&] { cpp().RemoveSortAt(0); }).hr, DISP_E_BADINDEX);
}

TEST_F(DataDefControllerItemsTest, SetFilterCopiesIntoTheHeldFilterOrInstallsACopy)
{
    // The record filter from SetUp with its single item, kept to show that the three given items
    // end up in this same object.
    const ComPtr<sa::IPQXFilter> held = cpp().GetFilter(recordFilterKind);
    // The given items refer to client fields, so that the test can see whether they are resolved
    // on the way in.
    const ComPtr<sa::IPQXFilter> given =
        newFilter({newRangeItem(newDatabaseField(u"Amount").get(), 4, {ComVariant(5)}), newOperator(u"AND"),
                   newRangeItem(newDatabaseField(u"Name", text).get(), 0, {ComVariant(u"x")})});
    // Taken before the call, so the expected text cannot be affected by anything the call does to
    // the given filter.
    const std::string givenText = objectText(given.get());

    ASSERT_EQ(raisedBy([&] { cpp().SetFilter(recordFilterKind, given.get()); }).hr, S_OK);
    EXPECT_EQ(cpp().GetFilter(recordFilterKind).get(), held.get()) << "the held filter keeps its identity";
    EXPECT_EQ(objectText(held.get()), givenText);
    ComPtr<sa::IPQXField> rangeField;
    ASSERT_EQ(as<sa::IPQXFieldRangeFilterItem>(cpp().GetFilterItem(recordFilterKind, 2).get())
                  ->get_RangeField(rangeField.put()),
              S_OK);
    // Item 2 is the range on Name, behind the operator. Its field is now the database's object, so
    // the copy was resolved and not merely duplicated.
    EXPECT_EQ(rangeField.get(), own(u"Name").get());

    // Without a filter held, a copy goes in; null takes it out again.
    ASSERT_EQ(raisedBy([&] { cpp().SetFilter(groupFilterKind, nullptr); }).hr, S_OK);
    // SetUp leaves an empty group filter in place, so it has to be taken out first; otherwise the
    // next call would find a filter to copy into.
    EXPECT_EQ(filterText(local().get(), groupFilterKind), "none");
    ASSERT_EQ(raisedBy([&] { cpp().SetFilter(groupFilterKind, given.get()); }).hr, S_OK);
    const ComPtr<sa::IPQXFilter> installed = cpp().GetFilter(groupFilterKind);
    ASSERT_TRUE(installed);
    // The definition keeps an object of its own, so the client's filter does not become part of
    // the definition.
    EXPECT_NE(installed.get(), given.get());
    EXPECT_EQ(objectText(installed.get()), givenText);

    // A filter whose field is missing changes nothing; a kind that names no filter is refused.
    const Raised raised = raisedBy([&] {
        // The filter is built inside the call and its only item names an unknown field, so
        // resolving it fails.
        cpp().SetFilter(recordFilterKind,
                        newFilter({newRangeItem(newDatabaseField(u"Missing").get(), 0, {ComVariant(1)})}).get());
    });
    EXPECT_EQ(raised.hr, errFieldNotFound);
    // The held filter still has its three items, so the fields are resolved before the old content
    // is given up.
    EXPECT_EQ(objectText(held.get()), givenText);
    EXPECT_EQ(raisedBy([&] { cpp().SetFilter(3, given.get()); }).hr, E_INVALIDARG);
}

}  // namespace
}  // namespace datadeftest
