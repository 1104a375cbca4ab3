// The data-definition controller's filter operations for the filter controllers: removing an item
// with its dangling "AND"/"OR" (and what the caller learns of it), the checks an item passes before
// it goes in (value counts by value kind and operation, operators, parameter references), what each
// filter may refer to, and the add, move, modify and whole-filter changes as sent requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {
namespace {

// Runs the controller's filter calls against a definition the fixture builds for every test, then
// compares the filter's text, the requests sent, the events heard and the undo units with what is
// expected. SetUp loads a layout with groups, a summary and two parameters; a test that needs
// filter items calls useFilters afterwards, which replaces the whole definition. Controller calls
// go through raisedBy, which turns a raised error into a result code and a description. The larger
// tables hold functions instead of finished objects, so a row's items are made only when that row
// runs and can use what SetUp prepared.
inline constexpr HRESULT errInvalidFilterItem = static_cast<HRESULT>(0x8004200D);
inline constexpr LONG boolean = 8;
inline constexpr LONG unshowable = 12;  // a value kind with no readable values (binary data)
// The two filters are changed by different requests, so a list of these numbers shows both how
// many changes were sent and which filter they were meant for.
inline constexpr LONG recordFilterRequest = 126;
inline constexpr LONG groupFilterRequest = 127;

using Items = std::vector<ComPtr<sa::IPQXFilterItem>>;

// The texts a client reads for the item rules, in English.
std::u16string messageText(UINT id)
{
    // Refused items share one error code, so the tests tell the rules apart by this text. An id
    // without an entry yields "?", which makes a comparison with a real description fail instead
    // of passing unnoticed.
    switch (id) {
        case 16928:
            return u"There is no range field specified.";
        case 16929:
            return u"The range field is not valid.  It cannot be filtered on.";
        case 16943:
            return u"The range field is not valid.  Filtering on its field type is not supported.";
        case 16986:
            return u"The number of field range values in FieldRangeFilterItem is not valid.";
        case 16987:
            return u"The field range operation used in FieldRangeFilterItem is not valid.";
        case 16988:
            return u"The operator in OperatorFilterItem is not valid.";
        case 16996:
            return u"The parameter field value type is not valid";
        case 16997:
            return u"This array must be subscripted. For example: Array[i].";
        case 16998:
            return u"A subscript must be between 1 and the size of the array.";
        default:
            return u"?";
    }
}

// Keeps the layout and the objects built into it, so that a test can rebuild the definition with
// other filter items and still refer to the same groups and summary.
class FieldControllersFilterTest : public DataDefFixture {
    // Public: tables of cases reach the builders through the test object.
public:
    void SetUp() override
    {
        // The base fixture is set up first, before its fields are fetched and a definition is put
        // to use.
        DataDefFixture::SetUp();
        // Groups on Name and on a binary field; a sum of Amount per Name; P1 a text array, P2 a
        // single text.
        nameGroup_ = newGroup(own(u"Name").get());
        // Grouping on a binary field lets an item on it get past the group filter's membership
        // check and reach the check of the value kind: it is refused with 16943 there, but with
        // 16929 in the record filter.
        blob_ = newDatabaseField(u"Blob", unshowable);
        summary_ = newSummary(own(u"Amount").get(), nameGroup_.get());
        const ComPtr<sa::IPQXParameterField> p1 = newParameter(u"P1");
        // This flag is what makes P1 an array; P2 is left without it, so the reference tests have
        // one parameter that may take a subscript and one that may not.
        ASSERT_EQ(p1->put_AllowMultiValue(VARIANT_TRUE), S_OK);
        layout_.groups = {nameGroup_, newGroup(blob_.get())};
        layout_.resultFields = {own(u"ID"), as<sa::IPQXField>(summary_.get())};
        layout_.parameterFields = {as<sa::IPQXField>(p1.get()), as<sa::IPQXField>(newParameter(u"P2").get())};
        useDefinition(newDefinition(layout_));
    }

    // The definition of SetUp with these filter items.
    void useFilters(const Items& recordItems, const Items& groupItems = {})
    {
        // Works on a copy, so the layout from SetUp keeps its empty filters and a loop can call
        // this for each row without items left over from the row before.
        DefinitionLayout layout = layout_;
        layout.recordFilterItems = recordItems;
        layout.groupFilterItems = groupItems;
        useDefinition(newDefinition(layout));
    }
    // Reads the filter from the local definition after a change, as one text that can be compared
    // with joined item texts.
    std::string items(LONG filterKind) const { return itemTexts(filterItemsOf(local().get(), filterKind).get()); }

    // Operation 1 is equality and takes one value. Every call makes a new item, so tests compare
    // such items by their text and not by identity.
    ComPtr<sa::IPQXFilterItem> idIs(LONG value) const { return newRangeItem(own(u"ID").get(), 1, {ComVariant(value)}); }
    ComPtr<sa::IPQXFilterItem> amountIs(LONG value) const
    {
        return newRangeItem(own(u"Amount").get(), 1, {ComVariant(value)});
    }
    ComPtr<sa::IPQXFilterItem> dayIs(LONG value) const
    {
        return newRangeItem(own(u"Day").get(), 1, {ComVariant(value)});
    }
    // An item on a field whose values are given as texts.
    static ComPtr<sa::IPQXFilterItem> rangeItem(sa::IPQXField* field, LONG operation,
                                                std::vector<std::u16string> values)
    {
        // The item starts without values and is filled through the collection it hands out. The
        // values stay texts even on a number or date field, which is how a parameter reference
        // such as {?P1} gets into an item on Amount or Day.
        const ComPtr<sa::IPQXFilterItem> item = newRangeItem(field, operation, {});
        ComPtr<sa::IPQXValues> held;
        if (item && SUCCEEDED(as<sa::IPQXFieldRangeFilterItem>(item.get())->get_Values(held.put())) && held) {
            for (const std::u16string& value : values) {
                held->Add(ComVariant(value).get());
            }
        }
        return item;
    }
    // An item with n whole-number values.
    static ComPtr<sa::IPQXFilterItem> withValues(sa::IPQXField* field, LONG operation, int n)
    {
        // Builds an item purely for its value count: n = 3 gives the values 1, 2 and 3, and n = 0
        // leaves the collection empty. The field may be null, which the check for a missing range
        // field relies on.
        const ComPtr<sa::IPQXFilterItem> item = newRangeItem(field, operation, {});
        ComPtr<sa::IPQXValues> held;
        if (item && SUCCEEDED(as<sa::IPQXFieldRangeFilterItem>(item.get())->get_Values(held.put())) && held) {
            for (int i = 0; i < n; ++i) {
                held->Add(ComVariant(static_cast<std::int32_t>(i + 1)).get());
            }
        }
        return item;
    }

    DefinitionLayout layout_;
    ComPtr<sa::IPQXGroup> nameGroup_;
    ComPtr<sa::IPQXField> blob_;
    ComPtr<sa::IPQXSummaryField> summary_;
};

std::string textOf(const ComPtr<sa::IPQXFilterItem>& item)
{
    return objectText(item.get());
}

// ---- Removal with repair ----

struct RepairCase {
    const char* name;
    // Takes the fixture as an argument because the table is written before any item exists; the
    // items are built when the row runs.
    std::function<Items(FieldControllersFilterTest&)> items;
    // Position of the item to remove, counted in the filter as it stands before the call.
    LONG index;
    bool repair;
    LONG extraRemoved;           // the index of the operator removed with the item, -1 for none
    // Positions refer to the original list and not to the shortened one: {0, 3, 4} means that
    // items 1 and 2 are gone.
    std::vector<int> remaining;  // positions (in the original filter) of the items left
};

TEST_F(FieldControllersFilterTest, RemovingAnItemWithRepairTakesItsDanglingOperatorAlong)
{
    // With repair, the operator before the item goes if it is AND or OR. If a bracket or nothing
    // stands before the item, the AND or OR after it goes instead. An operator's index is reported
    // as it was before the removal.
    const std::vector<RepairCase> cases = {
        {"last of a AND b",
         [](auto& t) {
             // Without the repair the filter would end in AND. Removing item 2 therefore takes
             // item 1 as well, and only item 0 is left.
             return Items{t.idIs(1), newOperator(u"AND"), t.amountIs(2)};
         },
         2,
         true,
         1,
         {0}},
        {"first of a OR b",
         [](auto& t) {
             // Nothing stands before item 0, so the operator after it is taken. The lower-case
             // "or" shows that case does not matter.
             return Items{t.idIs(1), newOperator(u"or"), t.amountIs(2)};
         },
         0,
         true,
         1,
         {2}},
        {"inside brackets",
         [](auto& t) {
             // Brackets are operator items too, but they are not taken along: the empty pair stays
             // and -1 is returned.
             return Items{newOperator(u"("), t.idIs(1), newOperator(u")")};
         },
         1,
         true,
         -1,
         {0, 2}},
        {"without repair",
         [](auto& t) {
             return Items{t.idIs(1), newOperator(u"AND"), t.amountIs(2)};
         },
         2,
         false,
         -1,
         {0, 1}},
        {"middle of a AND b OR c",
         [](auto& t) {
             // Both neighbours qualify here and the one before wins: "a AND b OR c" without b
             // becomes "a OR c", not "a AND c".
             return Items{t.idIs(1), newOperator(u"AND"), t.amountIs(2), newOperator(u"OR"), t.dayIs(3)};
         },
         2,
         true,
         1,
         {0, 3, 4}},
        {"first inside brackets, followed by AND",
         [](auto& t) {
             // The opening bracket before the item is passed over and the "And" after it goes,
             // which leaves "( amount )".
             return Items{newOperator(u"("), t.idIs(1), newOperator(u"And"), t.amountIs(2), newOperator(u")")};
         },
         1,
         true,
         2,
         {0, 3, 4}},
        {"an operator item is removed alone",
         [](auto& t) {
             // Repair applies to range items only. Taking out the operator leaves two range items
             // side by side, and no further item is removed.
             return Items{t.idIs(1), newOperator(u"AND"), t.amountIs(2)};
         },
         1,
         true,
         -1,
         {0, 2}},
        {"a neighbour that is no operator stops the repair",
         [](auto& t) {
             // A range item directly before the removed one ends the search, so the AND after it
             // stays, unlike in the bracket case, where the operator that follows is taken.
             return Items{t.idIs(1), t.amountIs(2), newOperator(u"AND")};
         },
         1,
         true,
         -1,
         {0, 2}},
        {"the only item", [](auto& t) { return Items{t.idIs(1)}; }, 0, true, -1, {}},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Items original = c.items(*this);
        // Replaces the definition for every row, so the removals and undos of one row cannot
        // affect the next.
        useFilters(original);
        const std::string before = items(recordFilterKind);
        Texts expected;
        // The expected text is put together from the original items, so a wrong choice of operator
        // shows up as well as a wrong number of items.
        for (const int at : c.remaining) {
            expected.push_back(textOf(original[static_cast<std::size_t>(at)]));
        }
        // Compared as a difference below, so the check does not depend on how many undo units
        // exist at this point.
        const std::size_t unitsBefore = undoable();

        // A value no row expects; starting at -1 would hide a call that never delivered its
        // result, because -1 is a valid answer.
        LONG extra = -7;
        ASSERT_EQ(raisedBy([&] { extra = cpp().RemoveFilterItemWithOperator(recordFilterKind, c.index, c.repair); }).hr,
                  S_OK);
        EXPECT_EQ(extra, c.extraRemoved);
        EXPECT_EQ(items(recordFilterKind), joined(expected));
        // For "last of a AND b" this is 3 - 1 = 2: the item and its operator.
        const std::size_t removed = original.size() - c.remaining.size();
        // The round brackets matter: they make a list of "removed" equal entries, while braces
        // would make a list of two different numbers.
        EXPECT_EQ(sent(), std::vector<LONG>(removed, recordFilterRequest)) << "each removal is its own request";
        EXPECT_EQ(undoable() - unitsBefore, removed) << "and its own undo unit";
        // One undo for each removal, so a repaired removal takes two steps to reverse and is not a
        // single unit for the user.
        for (std::size_t i = 0; i < removed; ++i) {
            ASSERT_EQ(undo(), S_OK);
        }
        EXPECT_EQ(items(recordFilterKind), before) << "undone, the filter is whole again";
    }
}

TEST_F(FieldControllersFilterTest, RepairInTheGroupFilterSendsTheGroupFiltersRequests)
{
    const ComPtr<sa::IPQXField> summary = as<sa::IPQXField>(summary_.get());
    // Only the group filter gets items, and the item to remove stands first, so the AND at index 1
    // is the one that must go with it.
    useFilters({}, {newRangeItem(summary.get(), 5, {ComVariant(10)}), newOperator(u"AND"),
                    newRangeItem(own(u"Name").get(), 1, {ComVariant(u"x")})});
    LONG extra = -7;
    ASSERT_EQ(raisedBy([&] { extra = cpp().RemoveFilterItemWithOperator(groupFilterKind, 0, true); }).hr, S_OK);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(sent(), (std::vector<LONG>{groupFilterRequest, groupFilterRequest}));
    // The operator is removed before the item: it is announced with index 1, its place in the full
    // filter, and the item then still has index 0. In the other order the AND would have moved to
    // 0 before its own removal.
    EXPECT_EQ(heardText(), "Removing(5,1,AND) Removed(5,1,AND) Removing(5,0," +
                               textOf(newRangeItem(summary.get(), 5, {ComVariant(10)})) + ") Removed(5,0," +
                               textOf(newRangeItem(summary.get(), 5, {ComVariant(10)})) + ")");
}

TEST_F(FieldControllersFilterTest, RemovingAtABadIndexRaisesBadIndexAndChangesNothing)
{
    useFilters({idIs(1), newOperator(u"AND"), amountIs(2)});
    const std::string before = localText();
    // With three items the valid indexes are 0 to 2, so 3 is the first one past the end. Here -1
    // is an error, although it means "at the end" when an item is added.
    for (const LONG index : {3, -1, 99}) {
        for (const bool repair : {true, false}) {
            SCOPED_TRACE(index);
            EXPECT_EQ(raisedBy([&] { cpp().RemoveFilterItemWithOperator(recordFilterKind, index, repair); }).hr,
                      DISP_E_BADINDEX);
        }
    }
    // The index is refused before anything is changed, so there is no half-done removal, no
    // request and no event, with or without repair.
    EXPECT_EQ(localText(), before);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(heard().empty());
}

// ---- Item validation ----

struct ValidationCase {
    const char* name;
    LONG filterKind;
    // Makes the item on demand, either on a new field or on one of the fixture's own objects.
    std::function<ComPtr<sa::IPQXFilterItem>(FieldControllersFilterTest&)> item;
    UINT messageId;  // 0: the item passes
};

TEST_F(FieldControllersFilterTest, FilterItemsAreCheckedByValueKindOperationAndValueCount)
{
    const LONG record = recordFilterKind;
    const LONG groupKind = groupFilterKind;
    // Returns a function for a table row. It captures by value because it runs after this call has
    // ended; the captured name is only a view, which holds because the rows pass string literals.
    // The kind given here decides the check, so "ID" can appear as several number kinds.
    const auto on = [](std::u16string_view name, LONG kind, LONG operation, int values) {
        return [=](FieldControllersFilterTest&) {
            return withValues(newDatabaseField(name, kind).get(), operation, values);
        };
    };
    // The field is checked before the operation: operation 99 on the grouped binary field gives
    // 16943, not 16987. The operation then sets the count: 0 and 11 take no value, 3 takes one, 7
    // takes two, and 9 takes any number, even none. Kinds differ in which operations they know: 11
    // passes for texts but is refused for numbers and dates. For texts, an operation past the
    // table, such as 30, counts as one without values, so it passes with none and gives 16986 with
    // one.
    const std::vector<ValidationCase> cases = {
        // The range field.
        {"no range field", record, [](auto&) { return withValues(nullptr, 1, 1); }, 16928},
        {"a summary in the record filter", record,
         [](auto& t) { return withValues(as<sa::IPQXField>(t.summary_.get()).get(), 1, 1); }, 16929},
        {"binary data in the record filter", record, on(u"Blob", unshowable, 1, 1), 16929},
        {"an ungrouped field in the group filter", groupKind, on(u"Amount", wholeNumber, 1, 1), 16929},
        {"a kind the table has no row for", groupKind, [](auto& t) { return withValues(t.blob_.get(), 1, 1); }, 16943},
        {"an unknown kind before an unknown operation", groupKind,
         [](auto& t) { return withValues(t.blob_.get(), 99, 1); }, 16943},
        // Numbers.
        {"number: any value, no value", record, on(u"ID", wholeNumber, 0, 0), 0},
        {"number: any value with a value", record, on(u"ID", wholeNumber, 0, 1), 16986},
        {"number: less than, one value", record, on(u"ID", wholeNumber, 3, 1), 0},
        {"number: less than, two values", record, on(u"ID", wholeNumber, 3, 2), 16986},
        {"number: range, two values", record, on(u"ID", 5, 7, 2), 0},
        {"number: range, one value", record, on(u"ID", 0, 8, 1), 16986},
        {"number: list, three values", record, on(u"ID", wholeNumber, 9, 3), 0},
        {"number: list, none", record, on(u"ID", wholeNumber, 10, 0), 0},
        {"number: is null", record, on(u"ID", wholeNumber, 11, 0), 16987},
        {"number: is true", record, on(u"ID", wholeNumber, 15, 0), 16987},
        {"number: starts with", record, on(u"ID", wholeNumber, 17, 1), 16987},
        {"number: a negative operation", record, on(u"ID", wholeNumber, -1, 0), 16987},
        // Booleans.
        {"Boolean: is true", record, on(u"Flag", boolean, 15, 0), 0},
        {"Boolean: is false with a value", record, on(u"Flag", boolean, 16, 1), 16986},
        {"Boolean: equal", record, on(u"Flag", boolean, 1, 1), 0},
        {"Boolean: less than", record, on(u"Flag", boolean, 3, 1), 16987},
        {"Boolean: range", record, on(u"Flag", boolean, 7, 2), 16987},
        {"Boolean: list", record, on(u"Flag", boolean, 9, 2), 16987},
        // Dates and times.
        {"date: in a period", record, on(u"Day", date, 13, 1), 0},
        {"date-time: not in a period, no value", record, on(u"At", 15, 14, 0), 16986},
        {"time: range", record, on(u"Time", 10, 7, 2), 0},
        {"date: is null", record, on(u"Day", date, 11, 0), 16987},
        {"date: like", record, on(u"Day", date, 21, 1), 16987},
        // Texts: every operation applies.
        {"text: is null", record, on(u"Name", text, 11, 0), 0},
        {"text: an operation past the table", record, on(u"Name", text, 30, 0), 0},
        {"text: an operation past the table with a value", record, on(u"Name", text, 30, 1), 16986},
        {"text: starts with, two values", record, on(u"Name", text, 17, 2), 16986},
        {"text: like one of, two", record, on(u"Name", text, 23, 2), 0},
        {"text: not in a list, none", record, on(u"Name", text, 20, 0), 0},
        {"text: not like", record, on(u"Name", text, 22, 1), 0},
        // The group filter.
        {"group filter: a summary", groupKind,
         [](auto& t) { return withValues(as<sa::IPQXField>(t.summary_.get()).get(), 5, 1); }, 0},
        {"group filter: a group's condition field, other case", groupKind, on(u"NAME", text, 1, 1), 0},
        // Operators.
        {"operator and", record, [](auto&) { return newOperator(u"and"); }, 0},
        {"operator Or", record, [](auto&) { return newOperator(u"Or"); }, 0},
        {"operator (", groupKind, [](auto&) { return newOperator(u"("); }, 0},
        {"operator )", record, [](auto&) { return newOperator(u")"); }, 0},
        {"operator NOT", record, [](auto&) { return newOperator(u"NOT"); }, 16988},
        {"empty operator", record, [](auto&) { return newOperator(u""); }, 16988},
        {"operator with blanks", record, [](auto&) { return newOperator(u" AND"); }, 16988},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<sa::IPQXFilterItem> item = c.item(*this);
        // A row whose item could not be made stops the test here; otherwise it would be mistaken
        // for a refusal by the controller.
        ASSERT_TRUE(item);
        const Raised raised = raisedBy([&] { cpp().ValidateFilterItem(c.filterKind, item.get()); });
        if (c.messageId == 0) {
            // On an unexpected refusal the description is printed, which names the rule that was
            // applied.
            EXPECT_EQ(raised.hr, S_OK) << utf8(ComBstr(raised.description).get());
        } else {
            EXPECT_EQ(raised.hr, errInvalidFilterItem);
            EXPECT_EQ(raised.description, messageText(c.messageId));
        }
    }
    // Validation on its own is only a question: no request goes out for items that pass or for
    // those that fail.
    EXPECT_TRUE(sent().empty());
}

struct ReferenceCase {
    const char* name;
    LONG operation;
    // The text that becomes the item's single value.
    std::u16string value;
    UINT messageId;                  // 0: the item passes
    // Set only by rows that need a date or number field to make their operation valid; the others
    // use the text field, for which every operation applies.
    std::u16string field = u"Name";  // the range field, of the standard table
};

TEST_F(FieldControllersFilterTest, ParameterReferencesAreCheckedAgainstTheirParameter)
{
    // Forty digits exceed every built-in integer type, so this covers a subscript that cannot be
    // converted directly. On the single parameter P2 it still gives 16996, which shows that the
    // text is recognised as a reference.
    const std::u16string fortyDigits(40, u'9');
    // Equality, not-equal and the list of prefixes (1, 2 and 19) accept the whole array P1;
    // operations 3, 5, 6, 9 and 14 need a subscript. A text counts as a reference only if all of
    // it fits the form, with blanks allowed between the parts: "{?P1}[0]" is refused with 16998,
    // while "{?P1}[0] and more" passes as an ordinary text. An unknown parameter passes without a
    // subscript and is refused with one.
    const std::vector<ReferenceCase> cases = {
        {"a single parameter", 3, u"{?P2}", 0},
        {"an array in an equality without subscript", 1, u"{?P1}", 0},
        {"an array compared without subscript", 3, u"{?P1}", 16997},
        {"an array in a period without subscript", 14, u"{?P1}", 16997, u"Day"},
        {"an array in a list without subscript", 9, u"{?P1}", 16997},
        {"an array in a list of prefixes without subscript", 19, u"{?P1}", 0},
        {"an array in a not-equal without subscript", 2, u"{?P1}", 0},
        {"an array compared with a number without subscript", 6, u"{?P1}", 16997, u"Amount"},
        {"name without regard to case", 5, u"{?p1}", 16997},
        {"blanks before each part", 5, u"  { ? P1  }", 16997},
        {"an array subscripted", 3, u"{?P1}[2]", 0},
        {"subscript after blanks", 3, u"{?P1}  [ 2 ]", 0},
        {"subscript 0", 3, u"{?P1}[0]", 16998},
        {"subscript of 40 digits", 3, u"{?P1}[" + fortyDigits + u"]", 0},
        {"subscript of 40 digits on a single parameter", 3, u"{?P2}[" + fortyDigits + u"]", 16996},
        {"a single parameter subscripted", 3, u"{?P2}[1]", 16996},
        {"an unknown parameter subscripted", 3, u"{?Nope}[1]", 16996},
        {"an unknown parameter", 3, u"{?Nope}", 0},
        {"text after the subscript is no reference", 3, u"{?P1}[0] and more", 0},
        {"text after the name is no reference", 3, u"{?P1} x", 0},
        {"an empty subscript is no reference", 3, u"{?P1}[]", 0},
        {"a field reference is no parameter", 3, u"{T.Name}", 0},
        {"no question mark", 3, u"{P1}[0]", 0},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One value fits all the operations used in the table, so a refusal comes from the
        // reference and not from the value count.
        const ComPtr<sa::IPQXFilterItem> item = rangeItem(own(c.field).get(), c.operation, {c.value});
        const Raised raised = raisedBy([&] { cpp().ValidateFilterItem(recordFilterKind, item.get()); });
        if (c.messageId == 0) {
            EXPECT_EQ(raised.hr, S_OK) << utf8(ComBstr(raised.description).get());
        } else {
            EXPECT_EQ(raised.hr, errInvalidFilterItem);
            EXPECT_EQ(raised.description, messageText(c.messageId));
        }
    }
}

TEST_F(FieldControllersFilterTest, ReferencesInsideValueObjectsAndListsAreCheckedToo)
{
    const ComPtr<sa::IPQXDiscreteValue> discrete = make<sa::IPQXDiscreteValue>(CLSID_DiscreteValue);
    // The reference sits inside a value object instead of standing as plain text in the item;
    // subscript 0 must still be found there and refused with 16998.
    ASSERT_EQ(discrete->put_Value(ComVariant(u"{?P1}[0]").get()), S_OK);
    const ComPtr<sa::IPQXFilterItem> item =
        newRangeItem(own(u"Name").get(), 3, {testsupport::variantOf(static_cast<IUnknown*>(discrete.get()))});
    EXPECT_EQ(raisedBy([&] { cpp().ValidateFilterItem(recordFilterKind, item.get()); }).description,
              messageText(16998));

    const ComPtr<sa::IPQXFieldRangeListFilterItem> list =
        make<sa::IPQXFieldRangeListFilterItem>(CLSID_FieldRangeListFilterItem);
    ComPtr<sa::IPQXFilterItems> inner;
    ASSERT_EQ(list->get_Items(inner.put()), S_OK);
    LONG at = -1;
    // Inserting at -1 appends. This first inner item is valid, so the refusal below can only come
    // from the second.
    ASSERT_EQ(inner->Insert(idIs(1).get(), -1, &at), S_OK);
    // Operation 7 is a range and needs two values but gets one, so checking the list has to go on
    // past its first item to find the 16986.
    ASSERT_EQ(inner->Insert(withValues(own(u"ID").get(), 7, 1).get(), -1, &at), S_OK);
    EXPECT_EQ(raisedBy([&] {
                  cpp().ValidateFilterItem(recordFilterKind, as<sa::IPQXFilterItem>(list.get()).get());
              }).description,
              messageText(16986));
}

// ---- What each filter may refer to ----

struct FilterOnCase {
    const char* name;
    // Returns the most general interface because some rows pass a group, which is not a field, or
    // null.
    std::function<ComPtr<IUnknown>(FieldControllersFilterTest&)> field;
    bool record;
    bool group;
};

TEST_F(FieldControllersFilterTest, CanFilterOnAnswersForEachFilter)
{
    const auto unknown = [](const auto& object) { return as<IUnknown>(object.get()); };
    // A group's field is matched by name without regard to case: a new field called "name" counts
    // as the one Name is grouped on. The grouped binary field is allowed in the group filter here
    // although ValidateFilterItem refuses an item on it with 16943, so a yes does not promise that
    // an item will pass. A group object and null get the answer no, without an error.
    const std::vector<FilterOnCase> cases = {
        {"database field", [&](auto& t) { return unknown(t.own(u"Amount")); }, true, false},
        {"a group's condition field", [&](auto&) { return unknown(newDatabaseField(u"name", text)); }, true, true},
        {"formula", [&](auto&) { return unknown(newFormula(u"F", u"1")); }, true, false},
        {"parameter", [&](auto&) { return unknown(newParameter(u"P2")); }, true, false},
        {"binary data, grouped on", [&](auto& t) { return unknown(t.blob_); }, false, true},
        {"a summary", [&](auto& t) { return unknown(t.summary_); }, false, true},
        {"a group object", [&](auto& t) { return unknown(t.nameGroup_); }, false, false},
        {"null", [&](auto&) { return ComPtr<IUnknown>(); }, false, false},
    };
    for (const FilterOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<IUnknown> field = c.field(*this);
        // Starts as the opposite of the expected answer, so a call that returned nothing would
        // fail the comparison.
        bool answer = !c.record;
        ASSERT_EQ(raisedBy([&] { answer = cpp().CanFilterOn(recordFilterKind, field.get()); }).hr, S_OK);
        EXPECT_EQ(answer, c.record) << "record filter";
        answer = !c.group;
        ASSERT_EQ(raisedBy([&] { answer = cpp().CanFilterOn(groupFilterKind, field.get()); }).hr, S_OK);
        EXPECT_EQ(answer, c.group) << "group filter";
        // Kind 2 is neither of the two filters and is refused for every row, including the null
        // field.
        EXPECT_EQ(raisedBy([&] { cpp().CanFilterOn(2, field.get()); }).hr, E_INVALIDARG);
    }
}

// ---- The filter controllers' changes ----

TEST_F(FieldControllersFilterTest, AnAddedItemIsCheckedThenSentAndUndoable)
{
    useFilters({idIs(1)});
    LONG added = -1;
    // Index -1 appends, and the result is the position the item received: 1 here, after the one
    // item already in the filter.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddFilterItem(recordFilterKind, -1, newOperator(u"AND").get()); }).hr, S_OK);
    EXPECT_EQ(added, 1);
    ASSERT_EQ(raisedBy([&] { added = cpp().AddFilterItem(recordFilterKind, -1, amountIs(2).get()); }).hr, S_OK);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(items(recordFilterKind), joined({textOf(idIs(1)), "AND", textOf(amountIs(2))}));
    EXPECT_EQ(sent(), (std::vector<LONG>{recordFilterRequest, recordFilterRequest}));

    // A refused item sends nothing.
    forget();
    const Raised refused = raisedBy([&] { cpp().AddFilterItem(recordFilterKind, 0, newOperator(u"XOR").get()); });
    EXPECT_EQ(refused.hr, errInvalidFilterItem);
    EXPECT_EQ(refused.description, messageText(16988));
    EXPECT_EQ(raisedBy([&] { cpp().AddFilterItem(recordFilterKind, 0, nullptr); }).hr, E_POINTER);
    // An object that is not a filter item gets the same error as null.
    EXPECT_EQ(raisedBy([&] { cpp().AddFilterItem(recordFilterKind, 0, nameGroup_.get()); }).hr, E_POINTER);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(heard().empty());

    // Takes back the last successful add, the item on Amount, which shows that the refused calls
    // in between left no undo unit.
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(items(recordFilterKind), joined({textOf(idIs(1)), "AND"}));

    // The group filter has its own request.
    const ComPtr<sa::IPQXFilterItem> onSummary =
        newRangeItem(as<sa::IPQXField>(summary_.get()).get(), 5, {ComVariant(100)});
    // Starts the record again so that the list below holds just the request of the next add.
    forget();
    ASSERT_EQ(raisedBy([&] { added = cpp().AddFilterItem(groupFilterKind, 0, onSummary.get()); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(sent(), std::vector<LONG>{groupFilterRequest});
    EXPECT_EQ(items(groupFilterKind), textOf(onSummary));
}

TEST_F(FieldControllersFilterTest, MovingAnItemToWhereItIsDoesNothing)
{
    useFilters({idIs(1), newOperator(u"AND"), amountIs(2)});
    // Source and target are equal, so the call succeeds but leaves no trace, not even an undo unit
    // that would seem to do nothing.
    ASSERT_EQ(raisedBy([&] { cpp().MoveFilterItemChecked(recordFilterKind, 1, 1); }).hr, S_OK);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(undoable(), 0u);

    // The item from index 2 goes to the front and the others shift by one, giving amount, id, AND.
    // The move is accepted although two range items now stand side by side: the order of the items
    // is not checked.
    ASSERT_EQ(raisedBy([&] { cpp().MoveFilterItemChecked(recordFilterKind, 2, 0); }).hr, S_OK);
    EXPECT_EQ(items(recordFilterKind), joined({textOf(amountIs(2)), textOf(idIs(1)), "AND"}));
    // A move is one request and one undo unit, not a removal followed by an insertion.
    EXPECT_EQ(sent(), std::vector<LONG>{recordFilterRequest});
    EXPECT_EQ(undoable(), 1u);
}

TEST_F(FieldControllersFilterTest, ModifyingAnItemChecksTheIndexThenTheItem)
{
    useFilters({idIs(1), newOperator(u"AND"), amountIs(2)});
    const std::string before = localText();
    for (const LONG index : {3, -1}) {
        SCOPED_TRACE(index);
        // The item itself is valid, so the bad index is the only reason for the refusal.
        EXPECT_EQ(raisedBy([&] { cpp().ModifyFilterItemChecked(recordFilterKind, index, idIs(5).get()); }).hr,
                  DISP_E_BADINDEX);
    }
    // The index is checked before the item.
    EXPECT_EQ(raisedBy([&] { cpp().ModifyFilterItemChecked(recordFilterKind, 3, nullptr); }).hr, DISP_E_BADINDEX);
    // With a valid index the same null item is now what gets refused.
    EXPECT_EQ(raisedBy([&] { cpp().ModifyFilterItemChecked(recordFilterKind, 0, nullptr); }).hr, E_POINTER);
    // A range with three values instead of two: a replacement goes through the same checks as an
    // added item.
    const Raised refused =
        raisedBy([&] { cpp().ModifyFilterItemChecked(recordFilterKind, 0, withValues(own(u"ID").get(), 7, 3).get()); });
    EXPECT_EQ(refused.hr, errInvalidFilterItem);
    EXPECT_EQ(refused.description, messageText(16986));
    EXPECT_EQ(localText(), before);
    EXPECT_TRUE(sent().empty());

    // Replaces the operator in place; its neighbours keep their positions, and one request covers
    // the change.
    ASSERT_EQ(raisedBy([&] { cpp().ModifyFilterItemChecked(recordFilterKind, 1, newOperator(u"OR").get()); }).hr, S_OK);
    EXPECT_EQ(items(recordFilterKind), joined({textOf(idIs(1)), "OR", textOf(amountIs(2))}));
    EXPECT_EQ(sent(), std::vector<LONG>{recordFilterRequest});
}

TEST_F(FieldControllersFilterTest, ModifyingTheWholeFilterIsOneChange)
{
    useFilters({idIs(1)}, {});
    const ComPtr<sa::IPQXFilter> replacement = newFilter({amountIs(2), newOperator(u"OR"), dayIs(3)});
    ComBstr expected;
    // The replacement's own formula text is taken before the call and serves as the expected
    // result, so the test does not spell out the formula.
    ASSERT_EQ(replacement->get_FormulaText(expected.receive()), S_OK);
    ASSERT_EQ(raisedBy([&] { cpp().ModifyFilter(recordFilterKind, replacement.get()); }).hr, S_OK);
    EXPECT_EQ(filterText(local().get(), recordFilterKind), expected.toUtf8());
    // Three items take the place of one, yet a single request is sent, unlike a repaired removal,
    // which sends one for each item.
    EXPECT_EQ(sent(), std::vector<LONG>{recordFilterRequest});
    EXPECT_EQ(undoable(), 1u);
    // One undo brings back the whole former filter.
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(items(recordFilterKind), textOf(idIs(1)));
}

}  // namespace
}  // namespace datadeftest
