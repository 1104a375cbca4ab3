// The data-definition controller's read-only services for the field controllers: turning a
// client's argument (a number or an object) into an index or the error it deserves, the finders
// (names without regard to case, start indexes, what a null field finds) and the predicates that
// say what can be grouped, summarized and sorted on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

// Runs the controller against one fixed definition and compares the index it returns, or the error
// it raises, with an expected value. SetUp puts the fields, groups, sorts and filter items at
// known positions, and the tests write those positions as plain numbers, so reordering the layout
// changes the expected values too. The arguments are mostly newly made objects, which shows that
// matching goes by name or content and not by identity. Calls that may raise go through raisedBy;
// the finders and predicates are called directly and answer a miss with -1 or false.
inline constexpr HRESULT errSortNotFound = static_cast<HRESULT>(0x80042003);

// gtest makes a new fixture object for each test, so a test may replace the definition, clear it
// or rename a field in it without disturbing the others.
class FieldControllersFindTest : public DataDefFixture {
protected:
    void SetUp() override
    {
        DataDefFixture::SetUp();
        // Results ID, Amount and a sum of Amount per group on Name; groups on Name, then on Day
        // with specified options; sorts on ID and on the summary; P1 (an array), P2; F1.
        nameGroup_ = newGroup(own(u"Name").get());
        dayGroup_ = newGroup(own(u"Day").get());
        // The specified options set this group apart from nameGroup_: the predicate test expects a
        // summary per nameGroup_ to be sortable and a summary per dayGroup_ not to be.
        ASSERT_EQ(
            dayGroup_->put_GroupOptions(
                as<sa::IPQXGroupOptions>(make<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions).get()).get()),
            S_OK);
        // Tied to nameGroup_, so the finders can reach it by two ways: by the summarized field
        // Amount and by the group on Name.
        summary_ = newSummary(own(u"Amount").get(), nameGroup_.get());
        const ComPtr<sa::IPQXParameterField> p1 = newParameter(u"P1");
        ASSERT_EQ(p1->put_AllowMultiValue(VARIANT_TRUE), S_OK);
        DefinitionLayout layout;
        // Positions: ID 0, Amount 1, the summary 2. With two plain fields ahead of it, the
        // summary's number among the summaries (0) differs from its result field index (2), which
        // the move cases rely on.
        layout.resultFields = {own(u"ID"), own(u"Amount"), as<sa::IPQXField>(summary_.get())};
        layout.groups = {nameGroup_, dayGroup_};
        // Sort 0 is on a plain field and sort 1 on the summary, so a search for either kind has
        // one sort to pass over.
        layout.sorts = {newSort(own(u"ID").get()), newSort(as<sa::IPQXField>(summary_.get()).get())};
        layout.parameterFields = {as<sa::IPQXField>(p1.get()), as<sa::IPQXField>(newParameter(u"P2").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"F1", u"{T.ID} * 2").get())};
        // Record filter positions: the range item on ID is 0, the operator 1 and the list holding
        // the range item on Name 2. No group filter items are given.
        layout.recordFilterItems = {newRangeItem(own(u"ID").get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                                    newRangeListItem({newRangeItem(own(u"Name").get(), 1, {ComVariant(u"x")})})};
        useDefinition(newDefinition(layout));
    }

    // A list item holding the given range items.
    static ComPtr<sa::IPQXFilterItem> newRangeListItem(const std::vector<ComPtr<sa::IPQXFilterItem>>& inner)
    {
        const ComPtr<sa::IPQXFieldRangeListFilterItem> list =
            make<sa::IPQXFieldRangeListFilterItem>(CLSID_FieldRangeListFilterItem);
        ComPtr<sa::IPQXFilterItems> items;
        // Both the list and its collection are tested before use, so a failed creation or
        // get_Items does not lead to a call through a null pointer.
        if (list && SUCCEEDED(list->get_Items(items.put())) && items) {
            for (const ComPtr<sa::IPQXFilterItem>& item : inner) {
                // Insert reports the new position here; the helper has no use for it.
                LONG at = -1;
                items->Insert(item.get(), -1, &at);
            }
        }
        return as<sa::IPQXFilterItem>(list.get());
    }

    // Kept as members so that tests can build further summaries on the same group objects that the
    // definition was laid out with.
    ComPtr<sa::IPQXGroup> nameGroup_;
    ComPtr<sa::IPQXGroup> dayGroup_;
    ComPtr<sa::IPQXSummaryField> summary_;
};

// ---- Index-or-raise ----

struct IndexCase {
    const char* name;
    // Each row carries its own resolver, so one loop can drive the six index functions through a
    // single signature.
    std::function<LONG(tolvark::CDataDefController&, const VARIANT&)> operation;
    ComVariant argument;
    // S_OK means that nothing was raised; with another value the loop leaves the index unchecked.
    HRESULT hr;
    LONG index = -1;                        // when hr is S_OK
    const char16_t* description = nullptr;  // when the failure carries a message
};

using Controller = tolvark::CDataDefController;

// One table covers numbers, objects, negative numbers, absent items and objects of the wrong kind
// for each resolver. A negative number is E_INVALIDARG throughout, while a wrong kind is E_POINTER
// except for ValidateMoveResultField, which raises E_INVALIDARG.
TEST_F(FieldControllersFindTest, IndexArgumentsResolveOrRaiseTheirKindsError)
{
    const auto resultField = [](Controller& c, const VARIANT& v) { return c.GetResultFieldIndex(v); };
    // Unlike GetResultFieldIndex, this one counts a number among the summaries and returns the
    // position among all the result fields: 0 gives 2 here.
    const auto moveResultField = [](Controller& c, const VARIANT& v) { return c.ValidateMoveResultField(v); };
    const auto group = [](Controller& c, const VARIANT& v) { return c.GetGroupIndex(v); };
    const auto sort = [](Controller& c, const VARIANT& v) { return c.GetSortIndex(v); };
    const auto parameter = [](Controller& c, const VARIANT& v) { return c.GetParameterFieldIndex(v); };
    const auto formula = [](Controller& c, const VARIANT& v) { return c.GetFormulaFieldIndex(v); };
    // Descriptions are compared whole, so this text has to match the controller's letter for
    // letter.
    const char16_t* notAResult = u"The field is not in the result field collection of the data defintion.";
    const char16_t* noGroup = u"The given group is not defined in the data definition.";

    // A separate object on a field spelled NAME; it must still resolve to nameGroup_ at index 0.
    const ComPtr<sa::IPQXGroup> clientGroup = newGroup(newDatabaseField(u"NAME", text).get());
    // No group of the definition is on ID, although ID is a result field and a sort field, so this
    // one must be reported as absent.
    const ComPtr<sa::IPQXGroup> otherGroup = newGroup(newDatabaseField(u"ID").get());
    const std::vector<IndexCase> cases = {
        // Result fields.
        {"result: number", resultField, ComVariant(2), S_OK, 2},
        {"result: numeric text", resultField, ComVariant(u"1"), S_OK, 1},
        {"result: object, other case", resultField, object(newDatabaseField(u"amount").get()), S_OK, 1},
        {"result: negative", resultField, ComVariant(-1), E_INVALIDARG},
        {"result: absent", resultField, object(newDatabaseField(u"Day", date).get()), errFieldNotFound, -1, notAResult},
        {"result: wrong kind", resultField, object(clientGroup.get()), E_POINTER},
        // A summary by its position among the summaries, or as an object.
        {"summary: number", moveResultField, ComVariant(0), S_OK, 2},
        {"summary: past the last", moveResultField, ComVariant(1), errFieldNotFound, -1, notAResult},
        {"summary: object", moveResultField, object(summary_.get()), S_OK, 2},
        {"summary: negative", moveResultField, ComVariant(-3), E_INVALIDARG},
        {"summary: absent", moveResultField, object(newDatabaseField(u"Day", date).get()), errFieldNotFound, -1,
         notAResult},
        {"summary: wrong kind", moveResultField, object(clientGroup.get()), E_INVALIDARG},
        // Groups: the client's own group object stands for the definition's equal one.
        {"group: number", group, ComVariant(1), S_OK, 1},
        {"group: object", group, object(clientGroup.get()), S_OK, 0},
        {"group: negative", group, ComVariant(-1), E_INVALIDARG},
        {"group: absent", group, object(otherGroup.get()), errGroupNotFound, -1, noGroup},
        {"group: wrong kind", group, object(own(u"Name").get()), E_POINTER},
        // Sorts, by the field they sort on.
        {"sort: number", sort, ComVariant(0), S_OK, 0},
        {"sort: object", sort, object(newSort(as<sa::IPQXField>(summary_.get()).get(), 1).get()), S_OK, 1},
        {"sort: negative", sort, ComVariant(-7), E_INVALIDARG},
        {"sort: absent", sort, object(newSort(own(u"Name").get()).get()), errSortNotFound, -1,
         u"The sort is not defined in the data definition."},
        {"sort: wrong kind", sort, object(own(u"ID").get()), E_POINTER},
        // Parameter fields, by name.
        {"parameter: number", parameter, ComVariant(1), S_OK, 1},
        {"parameter: object", parameter, object(newParameter(u"p2").get()), S_OK, 1},
        {"parameter: negative", parameter, ComVariant(-1), E_INVALIDARG},
        {"parameter: absent", parameter, object(newParameter(u"P9").get()), errFieldNotFound, -1,
         u"Parameter field not found."},
        {"parameter: wrong kind", parameter, object(own(u"ID").get()), E_POINTER},
        // Formula fields, by name.
        {"formula: number", formula, ComVariant(0), S_OK, 0},
        {"formula: object", formula, object(newFormula(u"f1", u"1").get()), S_OK, 0},
        {"formula: negative", formula, ComVariant(-1), E_INVALIDARG},
        {"formula: absent", formula, object(newFormula(u"F9", u"1").get()), errFieldNotFound, -1,
         u"Formula field not found."},
        {"formula: wrong kind", formula, object(newParameter(u"F1").get()), E_POINTER},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row, so an index left from the row before cannot satisfy the comparison.
        LONG index = -1;
        // The assignment happens inside the lambda: when the operation raises, index keeps its -1
        // and raised holds the code and the description.
        const Raised raised = raisedBy([&] { index = c.operation(cpp(), c.argument.get()); });
        EXPECT_EQ(raised.hr, c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(index, c.index);
        }
        if (c.description != nullptr) {
            EXPECT_EQ(raised.description, c.description);
        }
    }
    // Resolving an argument only reads: after all the rows no request has gone to the server and
    // no event has been heard.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(heard().empty());
}

TEST_F(FieldControllersFindTest, ASummaryNumberCountsSummariesOnly)
{
    // Summaries stand first and last here, with two plain fields between them, so counting
    // summaries and counting result fields give different answers.
    DefinitionLayout layout;
    layout.groups = {nameGroup_};
    layout.resultFields = {as<sa::IPQXField>(newSummary(own(u"Amount").get(), nameGroup_.get(), 0).get()), own(u"ID"),
                           own(u"Name"),
                           as<sa::IPQXField>(newSummary(own(u"Amount").get(), nameGroup_.get(), 2).get())};
    useDefinition(newDefinition(layout));
    // Summary 0 is result field 0; summary 1 is result field 3, because ID and Name at 1 and 2 are
    // not counted.
    for (const auto& [position, resultIndex] : std::vector<std::pair<LONG, LONG>>{{0, 0}, {1, 3}}) {
        LONG index = -1;
        ASSERT_EQ(raisedBy([&] { index = cpp().ValidateMoveResultField(ComVariant(position).get()); }).hr, S_OK);
        EXPECT_EQ(index, resultIndex) << "summary " << position;
    }
    // There are four result fields but two summaries, so 2 is already one past the last summary
    // and must not be taken for the field Name.
    EXPECT_EQ(raisedBy([&] { cpp().ValidateMoveResultField(ComVariant(2).get()); }).hr, errFieldNotFound);
}

TEST_F(FieldControllersFindTest, IndexResolutionWithoutADefinitionIsEPointer)
{
    // Takes away the definition that SetUp installed; the objects passed below stay valid because
    // the fixture and the test hold them.
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    EXPECT_EQ(raisedBy([&] { cpp().GetResultFieldIndex(object(own(u"ID").get()).get()); }).hr, E_POINTER);
    EXPECT_EQ(raisedBy([&] { cpp().GetGroupIndex(object(nameGroup_.get()).get()); }).hr, E_POINTER);
    // A number needs no definition to be an index.
    LONG index = -1;
    // The number 3 comes back unchanged, though even the fixture's own definition had just two
    // sorts: without a definition there is no range to hold it against.
    EXPECT_EQ(raisedBy([&] { index = cpp().GetSortIndex(ComVariant(3).get()); }).hr, S_OK);
    EXPECT_EQ(index, 3);
}

// ---- Finders ----

TEST_F(FieldControllersFindTest, FindersCompareNamesWithoutCaseAndSearchFromTheirStart)
{
    Controller& c = cpp();
    // Sorts: ID at 0, the summary of Amount per Name at 1.
    EXPECT_EQ(c.FindSortByField(0, newDatabaseField(u"id").get()), 0);
    // The one sort on ID is at 0, so a search from 1 sees just the summary sort and must not wrap
    // round to the beginning.
    EXPECT_EQ(c.FindSortByField(1, newDatabaseField(u"ID").get()), -1) << "searched from index 1";
    EXPECT_EQ(c.FindSortByField(-5, newDatabaseField(u"ID").get()), 0) << "a negative start is the first";
    EXPECT_EQ(c.FindSortByField(0, nullptr), -1);
    // Goes from the sort to its summary field, from there to the summary's group and on to the
    // field grouped on: Name, for sort 1.
    EXPECT_EQ(c.FindSummarySortByGroupField(0, newDatabaseField(u"NAME", text).get()), 1);
    EXPECT_EQ(c.FindSummarySortByGroupField(0, newDatabaseField(u"ID").get()), -1)
        << "a plain sort on the field is not a summary sort";
    // Result fields: ID, Amount, the summary.
    EXPECT_EQ(c.FindResultFieldByName(ComBstr(u"AMOUNT").get()), 1);
    // Day is grouped on but is not among the result fields, and this finder looks at those alone.
    EXPECT_EQ(c.FindResultFieldByName(ComBstr(u"Day").get()), -1);
    EXPECT_EQ(c.FindResultFieldByName(nullptr), -1);
    EXPECT_EQ(c.FindResultFieldIndex(newDatabaseField(u"id").get()), 0);
    EXPECT_EQ(c.FindResultFieldIndex(nullptr), -1);
    // Amount itself stands at 1 and is passed over; the answer is the summary that sums it, at 2.
    EXPECT_EQ(c.FindSummaryFieldBySummarizedField(0, newDatabaseField(u"amount").get()), 2);
    EXPECT_EQ(c.FindSummaryFieldBySummarizedField(0, newDatabaseField(u"ID").get()), -1)
        << "the result field ID itself is no summary of ID";
    // Start 3 is one past the last result field: an empty search, answered with -1 and not with an
    // error.
    EXPECT_EQ(c.FindSummaryFieldBySummarizedField(3, newDatabaseField(u"Amount").get()), -1);
    EXPECT_EQ(c.FindSummaryFieldByGroup(0, newGroup(newDatabaseField(u"name", text).get()).get()), 2);
    EXPECT_EQ(c.FindSummaryFieldByGroup(0, dayGroup_.get()), -1);
    EXPECT_EQ(c.FindSummaryFieldByGroup(0, nullptr), -1);
    // Parameters: by name, and by content.
    EXPECT_EQ(c.FindParameterFieldByName(as<sa::IPQXField>(newParameter(u"p2").get()).get()), 1);
    // An empty name finds nothing, just like a null field.
    EXPECT_EQ(c.FindParameterFieldByName(as<sa::IPQXField>(newParameter(u"").get()).get()), -1);
    EXPECT_EQ(c.FindParameterFieldByName(nullptr), -1);
    EXPECT_EQ(c.FindParameterField(0, as<sa::IPQXField>(newParameter(u"P2").get()).get()), 1);
    EXPECT_EQ(c.FindParameterField(0, as<sa::IPQXField>(newParameter(u"P2", date).get()).get()), -1)
        << "the same name with other content is not the same parameter";
    EXPECT_EQ(c.FindParameterField(0, own(u"ID").get()), -1) << "no parameter field at all";
    // The formula text differs from F1's, which shows that the name alone decides here.
    EXPECT_EQ(c.FindFormulaFieldByName(as<sa::IPQXField>(newFormula(u"f1", u"other").get()).get()), 0);
    EXPECT_EQ(c.FindFormulaFieldByName(own(u"ID").get()), -1);
    // Filter items: a range item by its field, a list by the range items it holds.
    EXPECT_EQ(c.FindFilterItemByField(recordFilterKind, 0, newDatabaseField(u"id").get()), 0);
    EXPECT_EQ(c.FindFilterItemByField(recordFilterKind, 1, newDatabaseField(u"ID").get()), -1);
    // The search passes the range item on ID and the operator, then looks inside the list at 2.
    // The answer is the position of the list, not that of the item within it.
    EXPECT_EQ(c.FindFilterItemByField(recordFilterKind, 0, newDatabaseField(u"NAME", text).get()), 2);
    EXPECT_EQ(c.FindFilterItemByField(groupFilterKind, 0, newDatabaseField(u"ID").get()), -1);
    EXPECT_EQ(c.FindFilterItemByField(7, 0, newDatabaseField(u"ID").get()), -1) << "no such filter";
    EXPECT_TRUE(sent().empty());
}

TEST_F(FieldControllersFindTest, LookupsByNameFollowARenameOfAnItem)
{
    // The name index of a collection must not answer from a stale name.
    ComPtr<sa::IPQXField> formula;
    ASSERT_EQ(formulaFieldsOf(local().get())->get_Item(0, formula.put()), S_OK);
    // The rename goes to the field object itself and not through the controller or the collection,
    // so neither is told of it by this call.
    ASSERT_EQ(as<sa::IPQXFormulaField>(formula.get())->put_Name(ComBstr(u"Renamed").get()), S_OK);
    EXPECT_EQ(cpp().FindFormulaFieldByName(as<sa::IPQXField>(newFormula(u"F1", u"1").get()).get()), -1);
    EXPECT_EQ(cpp().FindFormulaFieldByName(as<sa::IPQXField>(newFormula(u"renamed", u"1").get()).get()), 0);
}

// ---- Predicates ----

struct PredicateCase {
    const char* name;
    ComPtr<sa::IPQXField> field;
    // One expected value serves both functions, as what can be grouped on is also what can be
    // summarized on.
    bool group;  // CanGroupOn, CanSummarizeOn
    bool topN;   // CanTopNSortOn, CanTopNSortOnField
    // In the table this is true exactly where group or topN is true.
    bool sort;   // CanSortOn, CanSortOnField
};

// The pairs of predicates are asked about the same field and must agree, and a null field is
// answered with false instead of an error.
TEST_F(FieldControllersFindTest, PredicatesAnswerByTheKindOfField)
{
    const ComPtr<sa::IPQXFormulaField> groupable = newFormula(u"G", u"{T.ID}");
    // Both formulas have the same text, so the difference in the answers comes from this flag
    // alone.
    ASSERT_EQ(groupable->put_CanGroup(VARIANT_TRUE), S_OK);
    const ComPtr<sa::IPQXFormulaField> plain = newFormula(u"H", u"{T.ID}");
    ASSERT_EQ(plain->put_CanGroup(VARIANT_FALSE), S_OK);
    const auto field = [](const auto& object) { return as<sa::IPQXField>(object.get()); };
    // Of the three summaries, the one per nameGroup_ can be sorted on; specified ranges or the
    // lack of a group rule that out. It is also the single row with topN true.
    const std::vector<PredicateCase> cases = {
        {"number", newDatabaseField(u"ID"), true, false, true},
        {"text", newDatabaseField(u"Name", text), true, false, true},
        {"date", newDatabaseField(u"Day", date), true, false, true},
        {"a kind that cannot be shown", newDatabaseField(u"Blob", 12), false, false, false},
        {"groupable formula", field(groupable), true, false, true},
        {"formula", field(plain), false, false, false},
        {"parameter", field(newParameter(u"P1")), false, false, false},
        {"summary per group", field(summary_), false, true, true},
        {"summary per group of specified ranges", field(newSummary(own(u"Amount").get(), dayGroup_.get())), false,
         false, false},
        {"summary of the whole report", field(newSummary(own(u"Amount").get())), false, false, false},
        {"null", nullptr, false, false, false},
    };
    for (const PredicateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Called without raisedBy: a predicate that raised would end the test here, so these lines
        // also require an answer for each kind.
        EXPECT_EQ(cpp().CanGroupOn(c.field.get()), c.group);
        EXPECT_EQ(cpp().CanSummarizeOn(c.field.get()), c.group);
        EXPECT_EQ(cpp().CanTopNSortOn(c.field.get()), c.topN);
        EXPECT_EQ(cpp().CanTopNSortOnField(c.field.get()), c.topN);
        EXPECT_EQ(cpp().CanSortOn(c.field.get()), c.sort);
        EXPECT_EQ(cpp().CanSortOnField(c.field.get()), c.sort);
    }
}

}  // namespace
}  // namespace datadeftest
