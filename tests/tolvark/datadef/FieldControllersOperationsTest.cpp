// The controller's operations on result fields, summaries, sorts and parameter fields as the field
// controllers call them: what each checks, what it removes or adds around its own change, and the
// requests that reach the server, in order.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "shared/lib/res_util.h"
#include "tests/tolvark/datadef/FieldOperationsSupport.h"

namespace datadeftest {
namespace {

using platform::com::ComClass;
using platform::com::DispatchTable;

// GoogleTest builds a new fixture object for each test, so these fields are fetched anew every
// time. The base class is constructed first, which is what lets the member initialisers call
// own(). The tests share one pattern: lay out a definition, run one controller call through
// raisedBy(), which hands back the error code and description, then compare the requests sent and
// the local state with what is expected.
class FieldControllersOperationsTest : public FieldOperationsFixture {
protected:
    ComPtr<sa::IPQXField> id = own(u"ID");
    ComPtr<sa::IPQXField> name = own(u"Name");
    ComPtr<sa::IPQXField> amount = own(u"Amount");
};

// ---- Result fields and summaries ----

TEST_F(FieldControllersOperationsTest, ASummaryOfAMissingGroupAddsTheGroupAndItsSortFirst)
{
    // The definition is still empty, so the group this summary refers to is known to the client
    // alone.
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), newGroupOn(own(u"ID").get()).get()));
    LONG added = -1;
    // Index -1 asks for appending. The variable starts at -1 so that the 0 expected below can come
    // from nothing but the call; 0 is the end of an empty list.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddResultField(-1, total.get()); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    // The order is the point here: the group goes out before the summary that refers to it, and
    // the group's sort goes between the two. Three changes make three requests.
    EXPECT_EQ(sentText(), "118,122,114");
    // The whole local state is compared, so a stray addition to a section that should stay empty
    // would fail the test as well.
    EXPECT_EQ(localText(), "R[" + nameOf(total.get()) + "] G[G:ID] S[S:ID] P[] F[] RF[] GF[]");
    // The summary holds the definition's own group, not the client's.
    const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(resultAt(0).get());
    ASSERT_TRUE(summary);
    ComPtr<sa::IPQXGroup> group;
    ASSERT_EQ(summary->get_Group(group.put()), S_OK);
    ComPtr<sa::IPQXGroup> ownGroup;
    ASSERT_EQ(groupsOf(local().get())->get_Item(0, ownGroup.put()), S_OK);
    // Pointer identity is meant, not equality of content. A summary that kept the client's group
    // would hold an object which later changes to the definition's group do not reach.
    EXPECT_EQ(group.get(), ownGroup.get());
}

TEST_F(FieldControllersOperationsTest, ASummaryOfAnExistingGroupAddsOnlyItself)
{
    // Group, sort and result field on ID are all present beforehand, so nothing has to be added
    // for the summary's sake.
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.sorts = {newSort(id.get())};
    layout.resultFields = {id};
    layOut(layout);
    LONG added = -1;
    // The summary is built over a second group object on ID, not over byId. The controller
    // therefore has to recognise the existing group by its condition field; a comparison of
    // pointers would add a duplicate.
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), newGroupOn(own(u"ID").get()).get()));
    ASSERT_EQ(raisedBy([&] { added = cpp().AddResultField(0, total.get()); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(sentText(), "114");
    // Index 0 inserts in front, which pushes ID from position 0 to 1.
    EXPECT_EQ(resultsNow(), nameOf(total.get()) + ",ID");
    // A null field is reported as an error code and is not dereferenced.
    EXPECT_EQ(raisedBy([&] { cpp().AddResultField(-1, nullptr); }).hr, E_POINTER);
}

TEST_F(FieldControllersOperationsTest, RemovingASummaryRemovesItsGroupFilterItemsAndSortsFirst)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {id, total};
    // The sort is on the summary and not on ID, so it depends on the summary and has to disappear
    // with it.
    layout.sorts = {newTopNSort(total.get())};
    // The filter reads ID item, AND, summary item. Taking out the last item alone would leave an
    // operator with nothing on its right.
    layout.groupFilterItems = {newRangeItem(id.get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                               newRangeItem(total.get(), 5, {ComVariant(5)})};
    layOut(layout);
    // The expected filter text comes from a second definition that holds the ID item alone, so the
    // test does not depend on how filter items are written out.
    const std::string idItem = filterText(
        newDefinition(groupFilterLayout({newRangeItem(id.get(), 1, {ComVariant(1)})})).get(), groupFilterKind);
    ASSERT_EQ(raisedBy([&] { cpp().RemoveResultField(1); }).hr, S_OK);
    // The operator before the item goes with it, then the item; the sort; the summary.
    EXPECT_EQ(sentText(), "127,127,123,115");
    EXPECT_EQ(filterText(local().get(), groupFilterKind), idItem);
    EXPECT_EQ(resultsNow(), "ID");
    EXPECT_EQ(sortsNow(), "");
    // The group outlives its summary. The dependency runs one way: removing a group takes its
    // summaries along, not the reverse.
    EXPECT_EQ(groupsNow(), "G:ID");
}

TEST_F(FieldControllersOperationsTest, RemovingAPlainResultFieldLeavesItsSortAndFilterItems)
{
    // The same arrangement as for a summary, a sort and a filter item on the field, but with a
    // plain database field, which can be sorted and filtered on without being shown as a result
    // field.
    DefinitionLayout layout;
    layout.resultFields = {id, amount};
    layout.sorts = {newSort(amount.get())};
    layout.recordFilterItems = {newRangeItem(amount.get(), 1, {ComVariant(1)})};
    layOut(layout);
    ASSERT_EQ(raisedBy([&] { cpp().RemoveResultField(1); }).hr, S_OK);
    EXPECT_EQ(sentText(), "115");
    EXPECT_EQ(sortsNow(), "S:Amount");
    // One field is left at position 0, so index 1 is one past the end, both as the field to remove
    // and as the target of a move.
    EXPECT_EQ(raisedBy([&] { cpp().RemoveResultField(1); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(raisedBy([&] { cpp().MoveResultField(0, 1); }).hr, DISP_E_BADINDEX);
}

TEST_F(FieldControllersOperationsTest, MovingAResultFieldToTheEnd)
{
    DefinitionLayout layout;
    layout.resultFields = {id, name, amount};
    layOut(layout);
    // As a target, -1 means the end: ID goes from 0 to 2, and Name and Amount each move up by one.
    ASSERT_EQ(raisedBy([&] { cpp().MoveResultField(0, -1); }).hr, S_OK);
    EXPECT_EQ(resultsNow(), "Name,Amount,ID");
    EXPECT_EQ(sentText(), "116");
}

TEST_F(FieldControllersOperationsTest, ModifyingASummaryTellsTheGroupFilterItemsAndSortsOnIt)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get(), 0));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    // The positions matter for the events below: the summary's sort is at 1, behind the sort on
    // ID, and its filter item is at 2, behind the ID item and the operator.
    layout.sorts = {newSort(id.get()), newTopNSort(total.get())};
    layout.groupFilterItems = {newRangeItem(id.get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                               newRangeItem(total.get(), 5, {ComVariant(5)})};
    layOut(layout);
    // Another operation over the same field and group: a new name, which the items see at once.
    const ComPtr<sa::IPQXField> average =
        fieldOf(newSummary(own(u"Amount").get(), newGroupOn(own(u"ID").get()).get(), 1));
    // Read before the call, so that the modification cannot affect the name the first event is
    // compared with.
    const std::string oldName = nameOf(total.get());
    ASSERT_EQ(raisedBy([&] { cpp().ModifySummaryField(0, average.get()); }).hr, S_OK);
    // One request is enough. The filter item and the sort are announced to listeners, but nothing
    // is sent to the server for them.
    EXPECT_EQ(sentText(), "117");
    const std::string newName = nameOf(average.get());
    // If both operations gave the same name, the events could not show which state they were
    // raised in.
    ASSERT_NE(newName, oldName);
    const Texts events = heard();
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_EQ(events.size(), 4u) << joined(events, ' ');
    // The first number in an event is the kind of object and the second its position. The event
    // before the change carries the old name and the one after it the new name, so the moment each
    // is raised can be told from its text.
    EXPECT_EQ(events[0], "Changing(1,0," + oldName + ")");
    EXPECT_EQ(events[1], "Changed(1,0," + newName + ")");
    // rfind with start position 0 can match at the very beginning and nowhere else, so it tests
    // for a prefix. The rest of the item's text is left open.
    EXPECT_EQ(events[2].rfind("Changed(5,2,", 0), 0u) << events[2];
    EXPECT_EQ(events[3], "Changed(3,1,S:" + newName + ")");
    EXPECT_TRUE(cpp().modified());
}

TEST_F(FieldControllersOperationsTest, ASummaryModifiedWithoutChangingItsNameIsNoDuplicateOfItself)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {id, total};
    layOut(layout);
    const ComPtr<sa::IPQXField> same = fieldOf(newSummary(own(u"Amount").get(), newGroupOn(own(u"ID").get()).get()));
    // This is what gives the test its meaning: with different names, a check for duplicates would
    // have nothing to find.
    ASSERT_EQ(nameOf(same.get()), nameOf(total.get()));
    // The check for a taken name has to pass over the field at the index being modified. Otherwise
    // no summary could be modified while keeping its name.
    ASSERT_EQ(raisedBy([&] { cpp().ModifySummaryField(1, same.get()); }).hr, S_OK);
    // The request goes out although the new summary has the same name, field and group. Parameter
    // fields behave differently: an equal one sends nothing.
    EXPECT_EQ(sentText(), "117");
}

// ---- Sorts ----

TEST_F(FieldControllersOperationsTest, APlainSortOnASummaryBecomesATopNSort)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    layOut(layout);
    LONG added = -1;
    // The client passes a plain sort with direction 1. The controller adds a Top N sort in its
    // stead, as the checks below show.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddSort(-1, newSort(total.get(), 1).get()); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(sentText(), "122");
    const ComPtr<sa::IPQXTopNSort> topN = as<sa::IPQXTopNSort>(sortAt(0).get());
    // The cast gives an empty pointer when the object lacks the Top N interface, and the next call
    // would dereference it.
    ASSERT_TRUE(topN);
    LONG direction = -1;
    ASSERT_EQ(topN->get_SortDirection(&direction), S_OK);
    // The direction of the client's sort has to survive the conversion; a newly made sort left at
    // its default would lose it.
    EXPECT_EQ(direction, 1);
    EXPECT_EQ(sortsNow(), "S:" + nameOf(total.get()));
}

// Message 4096 of the controller's language (the user's, for LocaleID 1024) from a module whose
// text for it is not the built-in English one, put back afterwards.
class OthersInAnotherLanguage {
public:
    // The saved modules are default member initialisers, so they are read before this body runs.
    // Reading them after the replacement would save the test's own module and put that back.
    OthersInAnotherLanguage()
    {
        _res_util::SetResourceModules(previousMain_,
                                      std::make_shared<const _res_util::ResourceModule>(table_, "/nowhere/lib.so"));
    }
    // The modules are state of the whole process, so leaving the replacement in place would change
    // texts in later tests. This body runs before the members are destroyed, so the replacement is
    // taken out while the table it was built from still exists.
    ~OthersInAnotherLanguage() { _res_util::SetResourceModules(previousMain_, previousDefault_); }
    // A copy would restore the modules a second time, at whatever moment it happened to be
    // destroyed.
    OthersInAnotherLanguage(const OthersInAnotherLanguage&) = delete;
    OthersInAnotherLanguage& operator=(const OthersInAnotherLanguage&) = delete;

private:
    static constexpr tolvark::resources::ResString strings_[] = {{4096, u"Übrige"}};
    const tolvark::resources::ResStringTable table_{0x0407, 1, strings_};
    // The main module is saved although it is not replaced, because SetResourceModules takes both
    // at once and has to be given the current one.
    _res_util::ResourceModulePtr previousMain_ = _res_util::ResourceDLLManager().mainModule();
    _res_util::ResourceModulePtr previousDefault_ =
        _res_util::ResourceDLLManager().GetResourceModule(_res_util::userDefaultLangId);
};

TEST_F(FieldControllersOperationsTest, ASortOnASummaryIsATopNSortWhoseOthersAreNamedInTheControllersLanguage)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    layout.sorts = {newSort(id.get())};
    layOut(layout);
    // Created after the layout and destroyed at the end of the test, also when a fatal assertion
    // returns early.
    const OthersInAnotherLanguage language;
    LONG added = -1;
    // The plain sort of the summary's group gives way to the summary's.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddSortOnField(-1, total.get(), 1); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    // The removal goes first, so the group at no time has both its plain sort and a summary sort.
    // The list is empty in between, which is why the new sort lands at 0.
    EXPECT_EQ(sentText(), "123,122");
    const ComPtr<sa::IPQXTopNSort> topN = as<sa::IPQXTopNSort>(sortAt(0).get());
    ASSERT_TRUE(topN);
    ComBstr others;
    ASSERT_EQ(topN->get_OthersGroupName(others.receive()), S_OK);
    // The name can come only from the replaced module, so this shows that the text is looked up
    // when the sort is made and is not fixed in the code.
    EXPECT_EQ(others.view(), u"Übrige");
    LONG direction = -1;
    ASSERT_EQ(topN->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 1);
}

TEST_F(FieldControllersOperationsTest, ASortOnAPlainFieldIsAPlainSort)
{
    LONG added = -1;
    ASSERT_EQ(raisedBy([&] { added = cpp().AddSortOnField(-1, amount.get(), 1); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    const ComPtr<sa::IPQXSort> sort = sortAt(0);
    // The counterpart to the summary case: an empty cast result proves that no Top N sort was made
    // for a database field.
    EXPECT_FALSE(as<sa::IPQXTopNSort>(sort.get()));
    LONG direction = -1;
    ASSERT_EQ(sort->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 1);
}

TEST_F(FieldControllersOperationsTest, SortsThatCannotBeAddedAreRefusedBeforeAnythingIsSent)
{
    // No group is passed, so this summary is over the whole report and there are no groups to put
    // in order by it.
    const ComPtr<sa::IPQXField> reportTotal = fieldOf(newSummary(amount.get()));
    DefinitionLayout layout;
    layout.resultFields = {reportTotal};
    layout.sorts = {newSort(id.get())};
    layOut(layout);
    struct Case {
        const char* what;
        std::function<void()> run;
        HRESULT hr;
        std::u16string description;
    };
    // The lambdas capture the fixture and reportTotal by reference, so they have to run inside
    // this test. A case with an empty description checks the error code alone.
    const std::vector<Case> cases{
        {"a second sort on a field", [&] { cpp().AddSort(-1, newSort(own(u"ID").get()).get()); }, errSortAlreadyExists,
         u"The sorting already exists"},
        {"a second sort on a field, by field", [&] { cpp().AddSortOnField(0, id.get(), 0); }, errSortAlreadyExists,
         u"The sorting already exists"},
        {"a summary of no group", [&] { cpp().AddSortOnField(-1, reportTotal.get(), 0); }, errInvalidSort,
         u"Cannot sort on the field."},
        {"no field", [&] { cpp().AddSortOnField(-1, nullptr, 0); }, E_POINTER, u""},
        {"no sort", [&] { cpp().AddSort(-1, nullptr); }, E_POINTER, u""},
    };
    for (const Case& c : cases) {
        const Raised raised = raisedBy(c.run);
        EXPECT_EQ(raised.hr, c.hr) << c.what;
        if (!c.description.empty()) {
            EXPECT_EQ(raised.description, c.description) << c.what;
        }
    }
    // Checked once after the loop, which covers all the cases: a single request from any of them
    // would show here.
    EXPECT_EQ(sentText(), "");
}

TEST_F(FieldControllersOperationsTest, ModifyingASortKeepsItsField)
{
    layOut(sortsLayout({newSort(id.get())}));
    // The replacement sorts on another field. That would amount to removing one sort and adding
    // another, so it is refused and not carried out.
    const Raised changed = raisedBy([&] { cpp().ModifySort(0, newSort(name.get()).get()); });
    EXPECT_EQ(changed.hr, errNotSupported);
    EXPECT_EQ(changed.description, u"Cannot change the sorting field of a sort object.");
    EXPECT_EQ(raisedBy([&] { cpp().ModifySort(1, newSort(id.get()).get()); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(sentText(), "");
    // Allowed, because the field is the same one even though the sort is a new object; the
    // direction alone differs.
    ASSERT_EQ(raisedBy([&] { cpp().ModifySort(0, newSort(own(u"ID").get(), 1).get()); }).hr, S_OK);
    EXPECT_EQ(sentText(), "125");
    LONG direction = -1;
    ASSERT_EQ(sortAt(0)->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 1);
}

// ---- Removing a field's uses ----

TEST_F(FieldControllersOperationsTest, AFieldsUsesGoInOrderFiltersSortsSummariesThenTheFieldItself)
{
    const ComPtr<sa::IPQXField> reportTotal = fieldOf(newSummary(amount.get()));
    DefinitionLayout layout;
    layout.resultFields = {reportTotal, id, amount};
    layout.sorts = {newSort(amount.get())};
    // The filter reads Amount, AND, ID, OR, Amount. The two Amount items and both operators have
    // to go, four removals in all, and the ID item in the middle must be left without an operator
    // on either side.
    layout.recordFilterItems = {newRangeItem(amount.get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                                newRangeItem(id.get(), 1, {ComVariant(2)}), newOperator(u"OR"),
                                newRangeItem(amount.get(), 5, {ComVariant(7)})};
    layOut(layout);
    // The field is a separate object with its name in capitals, yet it has to match Amount: uses
    // are found by field and not by object or exact spelling.
    ASSERT_EQ(raisedBy([&] { cpp().RemoveFieldUses(newDatabaseField(u"AMOUNT").get()); }).hr, S_OK);
    // Four filter requests, one for the sort, one for the summary over Amount and one for Amount
    // itself. The field goes last, after everything that refers to it.
    EXPECT_EQ(sentText(), "126,126,126,126,123,115,115");
    Texts removed;
    for (const std::string& line : heard()) {
        if (line.rfind("Removed(", 0) == 0) {
            // "Removed(" is eight characters long, so position 8 holds the kind of object. Taking
            // one character works as long as the kind has one digit.
            removed.push_back(line.substr(8, 1));
        }
    }
    EXPECT_EQ(joined(removed), "4,4,4,4,3,1,1");
    // The summary was at 0 and Amount at 2, so the positions shift during the removal; ID
    // surviving shows that the right entries were hit.
    EXPECT_EQ(resultsNow(), "ID");
    EXPECT_EQ(sortsNow(), "");
    EXPECT_EQ(filterText(local().get(), recordFilterKind),
              filterText(newDefinition(recordFilterLayout({newRangeItem(id.get(), 1, {ComVariant(2)})})).get(),
                         recordFilterKind));
}

TEST_F(FieldControllersOperationsTest, AFieldsGroupGoesWithItsSortAndSummariesThenTheFieldItself)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {id, total};
    layout.sorts = {newSort(id.get())};
    layOut(layout);
    // ID is the condition field of a group, so its uses include the group and, through it, the
    // summary of Amount, which does not mention ID itself.
    ASSERT_EQ(raisedBy([&] { cpp().RemoveFieldUses(id.get()); }).hr, S_OK);
    // The group's sort, its summary, the group; then the field among the result fields.
    EXPECT_EQ(sentText(), "123,115,119,115");
    // Nothing is left, not even the summary's field: Amount was there only as the summarised
    // field.
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
}

// ---- Parameter fields ----

TEST_F(FieldControllersOperationsTest, AddingAParameterFieldOfATakenNameIsRefused)
{
    layOut(parametersLayout({fieldOf(newDiscreteParameter(u"P1"))}));
    // The new object is a different one, so parameter fields are told apart by name.
    const Raised raised = raisedBy([&] { cpp().AddParameterField(-1, newDiscreteParameter(u"P1").get()); });
    EXPECT_EQ(raised.hr, errFieldAlreadyExists);
    EXPECT_EQ(raised.description, u"The parameter field already exists.");
    EXPECT_EQ(sentText(), "");
    LONG added = -1;
    ASSERT_EQ(raisedBy([&] { added = cpp().AddParameterField(-1, newDiscreteParameter(u"P2").get()); }).hr, S_OK);
    EXPECT_EQ(added, 1);
    // The one request belongs to the second call; the refused parameter left no trace.
    EXPECT_EQ(sentText(), "139");
    EXPECT_EQ(raisedBy([&] { cpp().AddParameterField(-1, nullptr); }).hr, E_POINTER);
}

TEST_F(FieldControllersOperationsTest, RemovingAParameterFieldRemovesItsUsesThenItselfOnce)
{
    const ComPtr<sa::IPQXParameterField> p1 = newDiscreteParameter(u"P1");
    const ComPtr<sa::IPQXParameterField> p2 = newDiscreteParameter(u"P2");
    DefinitionLayout layout;
    layout.parameterFields = {fieldOf(p1), fieldOf(p2)};
    // P2 is used in two places, as a result field and in the filter, while P1 is unused and must
    // survive.
    layout.resultFields = {id, fieldOf(p2)};
    layout.recordFilterItems = {newRangeItem(id.get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                                newRangeItem(fieldOf(p2).get(), 1, {ComVariant(u"x")})};
    layOut(layout);
    ASSERT_EQ(raisedBy([&] { cpp().RemoveParameterField(1); }).hr, S_OK);
    // The operator and its filter item go first, then the result field, then the parameter. The
    // parameter counts as the last of its own uses, so a second 140 would mean it had been removed
    // twice.
    EXPECT_EQ(sentText(), "126,126,115,140");
    EXPECT_EQ(parameterTexts(local().get()), "P1");
    EXPECT_EQ(resultsNow(), "ID");
    const Texts events = heard();
    ASSERT_FALSE(events.empty());
    // The parameter's own event comes last, so listeners hear of its removal after its uses are
    // gone. Position 1 is where P2 stood.
    EXPECT_EQ(events.back(), "Removed(6,1,P2)");
}

TEST_F(FieldControllersOperationsTest, RemovingAParameterFieldsUsesDirectlyRemovesTheParameterOnce)
{
    const ComPtr<sa::IPQXParameterField> p1 = newDiscreteParameter(u"P1");
    DefinitionLayout layout;
    layout.parameterFields = {fieldOf(p1)};
    layout.resultFields = {fieldOf(p1)};
    layOut(layout);
    // This enters from the other side, through the uses, with a second object named P1. The result
    // must match a removal by index: the result field, then the parameter, once.
    ASSERT_EQ(raisedBy([&] { cpp().RemoveFieldUses(fieldOf(newDiscreteParameter(u"P1")).get()); }).hr, S_OK);
    EXPECT_EQ(sentText(), "115,140");
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
}

TEST_F(FieldControllersOperationsTest, OnlyAReportParameterCanBeRemoved)
{
    const ComPtr<sa::IPQXParameterField> procedure = newDiscreteParameter(u"@From");
    // Any type other than that of a report parameter blocks the removal; the parameters in the
    // tests above keep the type they were made with and can be removed.
    procedure->put_ParameterType(1);
    layOut(parametersLayout({fieldOf(procedure)}));
    const Raised raised = raisedBy([&] { cpp().RemoveParameterField(0); });
    EXPECT_EQ(raised.hr, errInvalidParameterField);
    EXPECT_EQ(raised.description,
              u"Cannot remove a parameter field that does not have "
              u"qxParameterFieldTypeReportParameter as the ParameterType property.");
    // The index is checked too, with its own error, so a caller can tell a missing parameter from
    // one that may not be removed.
    const Raised outside = raisedBy([&] { cpp().RemoveParameterField(1); });
    EXPECT_EQ(outside.hr, DISP_E_BADINDEX);
    EXPECT_EQ(outside.description, u"The parameter field index is out of range.");
    EXPECT_EQ(sentText(), "");
    EXPECT_EQ(parameterTexts(local().get()), "@From");
}

// One row of the table below. The text in what also becomes part of the test's name, so it must
// consist of letters, digits and underscores. An empty sent means that the call should do nothing
// at all.
struct ParameterChange {
    const char* what;
    const char16_t* currentValue;
    LONG sortOrder;
    std::string sent;
    bool modified;
    std::string events;
};

// Names the case in the test's output.
void PrintTo(const ParameterChange& change, std::ostream* out)
{
    *out << change.what;
}

// A class of its own, because tests defined with TEST_P need a fixture that carries a parameter.
class FieldControllersParameterChangeTest : public FieldOperationsFixture,
                                            public testing::WithParamInterface<ParameterChange> {};

// The parameter in the definition starts with the current value A. The replacement differs from it
// by the row's value, its sort order, or neither, and the controller picks the request by
// comparing the two.
TEST_P(FieldControllersParameterChangeTest, ModifyingAParameterFieldSendsWhatChanged)
{
    const ParameterChange& c = GetParam();
    layOut(parametersLayout({fieldOf(newDiscreteParameter(u"P1", {ComVariant(u"A")}))}));
    const ComPtr<sa::IPQXParameterField> changed = newDiscreteParameter(u"P1", {ComVariant(c.currentValue)});
    changed->put_DefaultValueSortOrder(c.sortOrder);
    ASSERT_EQ(raisedBy([&] { cpp().ModifyParameterField(0, changed.get()); }).hr, S_OK);
    EXPECT_EQ(sentText(), c.sent);
    // Changing the current values alone does not mark the document as modified, although it is
    // sent and announced.
    EXPECT_EQ(cpp().modified(), c.modified);
    EXPECT_EQ(heardText(), c.events);
    // Each request leaves one undo step, including the one for current values; an equal parameter
    // leaves none.
    EXPECT_EQ(undoable(), c.sent.empty() ? 0u : 1u);
}

// With A and 0 nothing differs, so nothing is sent. With B and 0 only the current values differ,
// so they go out by themselves with an event of kind 8. With A and 1 the sort order differs, so
// the whole parameter goes out with an event of kind 6.
INSTANTIATE_TEST_SUITE_P(
    Changes, FieldControllersParameterChangeTest,
    testing::Values(ParameterChange{"equal", u"A", 0, "", false, ""},
                    ParameterChange{"currentValuesOnly", u"B", 0, "268", false, "Changing(8,0,P1) Changed(8,0,P1)"},
                    ParameterChange{"more", u"A", 1, "141", true, "Changing(6,0,P1) Changed(6,0,P1)"}),
    [](const testing::TestParamInfo<ParameterChange>& info) { return std::string(info.param.what); });

TEST_F(FieldControllersOperationsTest, ModifyingAParameterFieldOutsideTheCollectionIsABadIndex)
{
    layOut(parametersLayout({fieldOf(newDiscreteParameter(u"P1"))}));
    // The parameter passed equals the one at 0, so the index alone is what makes the call fail.
    const Raised raised = raisedBy([&] { cpp().ModifyParameterField(1, newDiscreteParameter(u"P1").get()); });
    EXPECT_EQ(raised.hr, DISP_E_BADINDEX);
    EXPECT_EQ(raised.description, u"The parameter field index is out of range.");
    EXPECT_EQ(sentText(), "");
}

// A discrete value that cannot be copied: a comparison that has to clone it fails on the way.
class UncopiableValue final : public ComClass<UncopiableValue, sa::IPQXDiscreteValue> {
public:
    // The table is a local static, so it is built on first use and shared by all objects of the
    // class.
    static const DispatchTable<UncopiableValue>& dispatchTable()
    {
        static const DispatchTable<UncopiableValue> table{
            platform::com::property(u"Value", 1, &UncopiableValue::get_Value),
        };
        return table;
    }
    // The failure the test relies on. The output pointer is left alone, so a caller has to check
    // the result before using it.
    HRESULT Clone(VARIANT_BOOL, sa::IPQXDiscreteValue**) override { return E_OUTOFMEMORY; }
    HRESULT CopyTo(sa::IPQXDiscreteValue*, VARIANT_BOOL) override { return E_OUTOFMEMORY; }
    // Equality is identity here, so comparison with any other value succeeds and reports a
    // difference. The error can then come only from copying.
    HRESULT Equals(sa::IPQXDiscreteValue* other, VARIANT_BOOL* equal) override
    {
        *equal = other == this ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Text(BSTR* text) override
    {
        *text = SysAllocString(u"B");
        return S_OK;
    }
    HRESULT get_Value(VARIANT* value) override
    {
        // detach hands the string over to the caller, who then has to clear the variant.
        ComVariant(u"B").detach(value);
        return S_OK;
    }
    HRESULT put_Value(VARIANT) override { return E_NOTIMPL; }

private:
    // Constructor and destructor are private, so objects are made and destroyed through the COM
    // support code, which needs access to both.
    friend platform::com::ClassAccess;
    UncopiableValue() = default;
    ~UncopiableValue() override = default;
};

TEST_F(FieldControllersOperationsTest, AComparisonFailingMidwayLeavesBothFieldsValues)
{
    layOut(parametersLayout({fieldOf(newDiscreteParameter(u"P1", {ComVariant(u"A")}))}));
    const ComPtr<sa::IPQXDiscreteValue> value = testsupport::makeObject<UncopiableValue, sa::IPQXDiscreteValue>();
    const ComPtr<sa::IPQXParameterField> changed = newDiscreteParameter(u"P1", {testsupport::variantOf(value.get())});
    // Taken before the call as the state to which the client's field has to be restored.
    const std::string changedBefore = parameterText(changed.get());
    // The error of the failed copy reaches the caller unchanged.
    EXPECT_EQ(raisedBy([&] { cpp().ModifyParameterField(0, changed.get()); }).hr, E_OUTOFMEMORY);
    ComPtr<sa::IPQXField> held;
    ASSERT_EQ(parameterFieldsOf(local().get())->get_Item(0, held.put()), S_OK);
    EXPECT_EQ(parameterText(as<sa::IPQXParameterField>(held.get()).get()), "P1 = A");
    // The client's object is checked as well as the definition's. A comparison that sets values
    // aside for a while must put them back on the error path too.
    EXPECT_EQ(parameterText(changed.get()), changedBefore);
    ComPtr<sa::IPQXValues> values;
    ASSERT_EQ(changed->get_CurrentValues(values.put()), S_OK);
    ASSERT_TRUE(values);
    ComVariant first;
    ASSERT_EQ(values->get_Item(0, first.receive()), S_OK);
    // The text alone could be the same for a plain string B, so the variant type shows that the
    // field still holds the value object itself.
    EXPECT_EQ(first.get().vt, VT_DISPATCH);
    EXPECT_EQ(sentText(), "");
}

}  // namespace
}  // namespace datadeftest
