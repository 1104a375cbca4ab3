// The report-definition controller's data-definition edits on the fake agent: result fields that
// come with their field objects, groups that come and go with their header and footer areas and
// their sorts, sorts that keep the groups (and so their areas) in their order, and field objects
// pointed at a new data source. Each step is its own undo unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tolvark/datadef/FieldOperationsSupport.h"
#include "tests/tolvark/reportdef/ReportDefLayoutSupport.h"

namespace {

using namespace layoutedittest;
using datadeftest::errFieldAlreadyExists;
using datadeftest::errGroupAlreadyExists;
using datadeftest::errInvalidSort;
using datadeftest::errSortAlreadyExists;
using datadeftest::newGroupOn;
using reportlayouttest::englishText;

// The kinds given to Notes, Photo and Stamp in the fixture's table. The tests rest on them: a long
// text may grow, a binary field is shown by a blob object and cannot be sorted on, and a date-time
// gets a date-time order in its format.
inline constexpr LONG longTextValueKind = 13;
inline constexpr LONG binaryValueKind = 14;
inline constexpr LONG dateTimeValueKind = 15;

// A VARIANT naming an item by its index.
ComVariant indexArgument(LONG index)
{
    // The cast hands over a 32-bit integer whatever the width of LONG on the platform.
    return ComVariant(static_cast<std::int32_t>(index));
}

// Each test starts with holdReportOf, makes its edit through core(), and then compares names, the
// ids from requests() and the count of undo units. Helpers that write straight into the
// collections, such as holdSummary, add nothing to the requests, so the ids a test expects are
// those of the edit alone.
class ReportDefCombinedEditsTest : public LayoutEditFixture {
protected:
    // The report of groups on the fields named (areas "GroupHeader<i>" and "GroupFooter<i>" for
    // the i-th), result fields and sorts on the fields named; the database's table T holds ID,
    // Name, Amount, Day and, for the kinds of new field objects, Stamp (a date-time), Notes (a long
    // text) and Photo (binary).
    void holdReportOf(const std::vector<std::u16string>& groups, const std::vector<std::u16string>& results,
                      const std::vector<std::u16string>& sorts)
    {
        // Set up before the groups, result fields and sorts, which are all built from fields of
        // this table.
        database_ = datadeftest::newDatabase(u"T", {{u"ID", datadeftest::wholeNumber},
                                                    {u"Name", datadeftest::text},
                                                    {u"Amount", datadeftest::wholeNumber},
                                                    {u"Day", datadeftest::date},
                                                    {u"Stamp", dateTimeValueKind},
                                                    {u"Notes", longTextValueKind},
                                                    {u"Photo", binaryValueKind}});
        ASSERT_EQ(core().dataDefController().put_Database(database_.get()), S_OK);
        // One header and footer pair for each group keeps areas and groups matched: the group at
        // index 0 has GroupHeader1 and GroupFooter1. With no groups the report has only its five
        // fixed areas.
        holdStandardReport(static_cast<LONG>(groups.size()));
        datadeftest::DefinitionLayout layout;
        for (const auto& name : groups) {
            layout.groups.push_back(newGroupOn(tField(name).get()));
        }
        for (const auto& name : results) {
            layout.resultFields.push_back(tField(name));
        }
        for (const auto& name : sorts) {
            layout.sorts.push_back(datadeftest::newSort(tField(name).get()));
        }
        holdDataDefinition(layout);
    }
    // A summary (Sum) of field by the group at groupIndex, put straight into the result fields.
    ComPtr<sa::IPQXSummaryField> holdSummary(std::u16string_view field, LONG groupIndex)
    {
        // The summary refers to the group object held by the definition, so groupIndex must name a
        // group that is already there. Removing that group later is what makes the summary go.
        const auto summary = datadeftest::newSummary(tField(field).get(), groupAt(groupIndex).get());
        EXPECT_EQ(datadeftest::resultFieldsOf(data_.get())->Add(datadeftest::as<sa::IPQXField>(summary.get()).get()),
                  S_OK);
        return summary;
    }
    ComPtr<sa::IPQXGroup> groupAt(LONG index)
    {
        ComPtr<sa::IPQXGroup> group;
        // EXPECT rather than ASSERT because GoogleTest's fatal assertions return without a value
        // and so cannot be used in a function that returns one. A wrong index is recorded as a
        // failure and the test runs on.
        EXPECT_EQ(datadeftest::groupsOf(data_.get())->get_Item(index, group.put()), S_OK);
        return group;
    }
    ComPtr<sa::IPQXSort> sortAt(LONG index)
    {
        ComPtr<sa::IPQXSort> sort;
        EXPECT_EQ(datadeftest::sortsOf(data_.get())->get_Item(index, sort.put()), S_OK);
        return sort;
    }
    std::string sortNames() const { return datadeftest::sortTexts(data_.get()); }
    std::string dataSourceOf(std::u16string_view objectName)
    {
        // Any other kind of object, a text object for one, gives a text that matches no data
        // source, so the comparison fails readably instead of calling through a null pointer.
        const auto field = object(objectName).as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        if (!field) {
            return "(no field object)";
        }
        ComBstr source;
        EXPECT_EQ(field->get_DataSource(source.receive()), S_OK);
        return source.toUtf8();
    }
    // What the last client entry published: its code and its text.
    void expectReported(HRESULT hr, UINT messageId)
    {
        // Call this straight after the failing edit, before another client entry can publish
        // something else. The code and the English text of messageId are compared separately, so a
        // right code with a wrong message still fails.
        const sa_error::test::Reported reported = sa_error::test::takeReported();
        EXPECT_EQ(reported.hr, hr);
        EXPECT_EQ(reported.description, englishText(messageId));
    }
    // Every unit on the undo manager taken back (true when each undo succeeded).
    bool undoAll()
    {
        bool undone = true;
        while (undoable() > 0) {
            // undo() stands first so that it runs on each pass. With the operands the other way
            // round, one failure would stop further undo calls, undoable() would no longer fall
            // and the loop would not end.
            undone = undo() == S_OK && undone;
        }
        return undone;
    }

    // A member, so the area-pair class is served for the whole of each test: GoogleTest makes a
    // new fixture for every test and destroys it at the end.
    testsupport::ServedClasses pairClasses_{REPORTSERVER_LIBRARY, {CLSID_AreaPair}};
};

// ---- Groups ----

TEST_F(ReportDefCombinedEditsTest, AddGroupAddsItsAreaPairThenAnAscendingSortOnItsField)
{
    holdReportOf({u"Name"}, {u"ID", u"Name"}, {u"Name"});
    LONG added = -1;
    // An index of -1 appends, so with one group present the new one lands at 1.
    ASSERT_EQ(core().AddGroup(-1, newGroupOn(tField(u"ID").get()).get(), &added), S_OK);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(groupNames(), "G:Name,G:ID");
    // The last group is the innermost: its header comes right before Detail and its footer right
    // after, inside the areas of Name. New areas take their names from the group's field, while
    // those of the held report are numbered.
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,GroupHeader1,IDHeader,Detail,IDFooter,GroupFooter1,PageFooter,ReportFooter");
    EXPECT_EQ(sectionNames(u"IDHeader") + "/" + sectionNames(u"IDFooter"), "IDHeaderSection1/IDFooterSection1");
    EXPECT_EQ(heightOf(u"IDHeaderSection1"), 250);
    EXPECT_EQ(sortNames(), "S:Name,S:ID");
    EXPECT_EQ(requests(), "264,122");  // the area pair, then the sort
    // The group has no request or unit of its own; it comes with the area pair. Undoing once
    // therefore takes back the sort and leaves the group and its areas.
    EXPECT_EQ(undoable(), 2u);
}

TEST_F(ReportDefCombinedEditsTest, AddGroupOnAFieldWithASortPlacesThatSortForTheGroup)
{
    holdReportOf({u"Name"}, {}, {u"Name", u"ID"});
    LONG added = -1;
    // Index 0 makes ID the outermost group, so its areas enclose those of Name. Its sort, so far
    // second, has to move from 1 to 0 to stay in step with the groups.
    ASSERT_EQ(core().AddGroup(0, newGroupOn(tField(u"ID").get()).get(), &added), S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(groupNames(), "G:ID,G:Name");
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,IDHeader,GroupHeader1,Detail,GroupFooter1,IDFooter,PageFooter,ReportFooter");
    EXPECT_EQ(sortNames(), "S:ID,S:Name");
    EXPECT_EQ(requests(), "264,124");  // no second sort: the one there moves
}

TEST_F(ReportDefCombinedEditsTest, AddGroupOnAGroupedFieldFailsAndAddsNoAreaPair)
{
    holdReportOf({u"Name"}, {u"ID", u"Name"}, {u"Name"});
    // A start value that is neither a valid result nor -1 shows that the failing call itself
    // writes -1.
    LONG added = 7;
    EXPECT_EQ(core().AddGroup(-1, newGroupOn(tField(u"Name").get()).get(), &added), errGroupAlreadyExists);
    expectReported(errGroupAlreadyExists, 16916);
    EXPECT_EQ(added, -1);
    // The duplicate is found before the area pair is made; otherwise a refused group would leave a
    // header and footer behind.
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,GroupHeader1,Detail,GroupFooter1,PageFooter,ReportFooter");
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(ReportDefCombinedEditsTest, UndoAndRedoOfAnAddedGroupTakeAndBringBackItsAreas)
{
    holdReportOf({u"Name"}, {}, {u"Name"});
    // The caller may pass null for the index when it has no use for it.
    ASSERT_EQ(core().AddGroup(-1, newGroupOn(tField(u"ID").get()).get(), nullptr), S_OK);
    forget();
    ASSERT_EQ(undo(), S_OK);  // the sort
    ASSERT_EQ(undo(), S_OK);  // the area pair
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,GroupHeader1,Detail,GroupFooter1,PageFooter,ReportFooter");
    EXPECT_EQ(groupNames(), "G:Name");
    EXPECT_EQ(sortNames(), "S:Name");
    ASSERT_EQ(redo(), S_OK);
    ASSERT_EQ(redo(), S_OK);
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,GroupHeader1,IDHeader,Detail,IDFooter,GroupFooter1,PageFooter,ReportFooter");
    EXPECT_EQ(sectionNames(u"IDFooter"), "IDFooterSection1");
    EXPECT_EQ(groupNames(), "G:Name,G:ID");
    EXPECT_EQ(sortNames(), "S:Name,S:ID");
    // The undos send the opposite edits in reverse order (123 for the sort, 265 for the pair),
    // then the redos repeat the first ones in their own order (264, 122).
    EXPECT_EQ(requests(), "123,265,264,122");
}

TEST_F(ReportDefCombinedEditsTest, RemoveGroupTakesItsAreasSortAndSummariesEachAsItsOwnUnit)
{
    holdReportOf({u"Name", u"Amount"}, {u"ID"}, {u"Name", u"Amount"});
    // One summary by each group, so the test can tell that only the summary of the removed group
    // goes.
    holdSummary(u"ID", 0);
    holdSummary(u"Amount", 1);
    forget();
    ASSERT_EQ(core().RemoveGroup(indexArgument(0).get()), S_OK);
    EXPECT_EQ(groupNames(), "G:Amount");
    // The remaining areas keep their names: GroupHeader2 is not renumbered although it now belongs
    // to the first group.
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,GroupHeader2,Detail,GroupFooter2,PageFooter,ReportFooter");
    EXPECT_EQ(sortNames(), "S:Amount");
    EXPECT_EQ(resultFieldNames(), "ID,Sum (Amount, Amount)");
    EXPECT_EQ(requests(), "123,115,265");  // its sort, its summary, its area pair
    EXPECT_EQ(undoable(), 3u);

    // Undo runs backwards through the three units, so the area pair and its group are back before
    // the summary and the sort that depend on them.
    ASSERT_TRUE(undoAll());
    EXPECT_EQ(areaNames(),
              "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,"
              "PageFooter,ReportFooter");
    EXPECT_EQ(groupNames(), "G:Name,G:Amount");
    EXPECT_EQ(sortNames(), "S:Name,S:Amount");
}

TEST_F(ReportDefCombinedEditsTest, RemoveGroupTakesItsNameAsAResultFieldButNotTheOtherGroups)
{
    holdReportOf({u"Name", u"Amount"}, {u"ID"}, {});
    // Adds a field showing the name of the group at groupIndex. The field holds the group object,
    // not its index, so it still refers to the same group after a removal has shifted the indices.
    const auto nameOf = [&](LONG groupIndex) {
        const auto field = datadeftest::make<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        EXPECT_EQ(field->put_Group(groupAt(groupIndex).get()), S_OK);
        EXPECT_EQ(datadeftest::resultFieldsOf(data_.get())->Add(datadeftest::as<sa::IPQXField>(field.get()).get()),
                  S_OK);
    };
    nameOf(0);
    nameOf(1);
    forget();
    ASSERT_EQ(core().RemoveGroup(indexArgument(0).get()), S_OK);
    EXPECT_EQ(groupNames(), "G:Amount");
    EXPECT_EQ(resultFieldNames(), "ID,GroupName (Amount)") << "the name of a group no longer there goes too";
    ASSERT_TRUE(undoAll());
    // The undone name field returns to its old place at index 1, between ID and the name of
    // Amount, and not to the end.
    EXPECT_EQ(resultFieldNames(), "ID,GroupName (Name),GroupName (Amount)");
}

TEST_F(ReportDefCombinedEditsTest, RemoveGroupEmptiesItsAreasBeforeTheyGo)
{
    holdReportOf({u"Name"}, {}, {u"Name"});
    // GH1 and GF1 are the sections of the group's header and footer; one object in each shows that
    // both areas are emptied.
    placeDirectly(u"GH1", {textObject(u"Caption")});
    placeDirectly(u"GF1", {textObject(u"Closing")});
    ASSERT_EQ(core().RemoveGroup(indexArgument(0).get()), S_OK);
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,Detail,PageFooter,ReportFooter");
    // The sort goes first, then one 221 for each object, then the area pair. Since undo reverses
    // this, the areas exist again before their objects are put back into them.
    EXPECT_EQ(requests(), "123,221,221,265");
    ASSERT_TRUE(undoAll());
    EXPECT_EQ(objectNames(u"GH1") + "/" + objectNames(u"GF1"), "Caption/Closing");
}

TEST_F(ReportDefCombinedEditsTest, RemoveGroupTakesTheGroupFilterItemsOnItsField)
{
    holdReportOf({u"Name", u"Amount"}, {}, {u"Name", u"Amount"});
    // The filter holds three items: Name, And, Amount. Taking only the item on Name would leave an
    // And with nothing on its left, so the operator has to go along with it.
    ASSERT_EQ(data_->put_GroupFilter(
                  datadeftest::newFilter(
                      {datadeftest::newRangeItem(tField(u"Name").get(), 0, {ComVariant(u"A")}),
                       datadeftest::newOperator(u"And"),
                       datadeftest::newRangeItem(tField(u"Amount").get(), 0, {ComVariant(std::int32_t{5})})})
                      .get()),
              S_OK);
    ASSERT_EQ(core().RemoveGroup(indexArgument(0).get()), S_OK);
    LONG left = -1;
    EXPECT_EQ(datadeftest::filterItemsOf(data_.get(), datadeftest::groupFilterKind)->get_Count(&left), S_OK);
    EXPECT_EQ(left, 1);  // the item on Name and its operator went
    EXPECT_EQ(datadeftest::filterText(data_.get(), datadeftest::groupFilterKind), "Amount is any value");
    EXPECT_EQ(groupNames(), "G:Amount");
    // Two filter steps, matching the two items gone, come after the sort and before the areas.
    EXPECT_EQ(requests(), "123,127,127,265");
}

TEST_F(ReportDefCombinedEditsTest, MoveGroupBeyondTheLastMovesItAndItsAreasLast)
{
    // With three groups the last index is 2. The targets 3 (the count), 99 (far beyond) and -1 all
    // have to end there.
    for (const LONG target : {3, 99, -1}) {
        SCOPED_TRACE(target);
        holdReportOf({u"Name", u"Amount", u"ID"}, {}, {u"Name", u"Amount", u"ID"});
        ASSERT_EQ(core().MoveGroup(indexArgument(0).get(), target), S_OK);
        EXPECT_EQ(groupNames(), "G:Amount,G:ID,G:Name");
        // The moved group becomes the innermost one, so GroupHeader1 now stands right before
        // Detail and GroupFooter1 right after it. The footers stay the mirror image of the
        // headers.
        EXPECT_EQ(areaNames(),
                  "ReportHeader,PageHeader,GroupHeader2,GroupHeader3,GroupHeader1,Detail,GroupFooter1,"
                  "GroupFooter3,GroupFooter2,PageFooter,ReportFooter");
        EXPECT_EQ(sortNames(), "S:Amount,S:ID,S:Name");  // the sorts follow
        // The group and its areas move in one step, 266, and the sort follows in a second, 124.
        // Moving a sort gives the same two steps the other way round.
        EXPECT_EQ(requests(), "266,124");
        // Checks that each step can be undone, and empties the undo stack before the next target
        // is tried.
        ASSERT_TRUE(undoAll());
    }
}

// ---- Sorts ----

// The groups take the order of their sorts, and their areas go with them; a sort of no group stays
// behind those of groups.
TEST_F(ReportDefCombinedEditsTest, SyncGroupsWithSortsFollowsTheOrderOfTheSorts)
{
    // The lists name the groups and sorts before the call; the texts give the state after it. An
    // empty requests text means that nothing had to move and nothing was sent.
    struct Case {
        std::string what;
        std::vector<std::u16string> groups;
        std::vector<std::u16string> sorts;
        std::string groupsAfter;
        std::string sortsAfter;
        std::string areasAfter;
        std::string requests;
    };
    // In the third case Name and then Amount are each brought forward past Day, hence two 124s and
    // no group move. Reversing three groups takes two moves: Name, Amount, ID can become Amount,
    // ID, Name and then ID, Amount, Name. In the last case Amount has no sort, so only Name and ID
    // are compared: moving Name behind ID gives Amount, ID, Name in a single 266.
    const std::vector<Case> cases{
        {"in step already",
         {u"Name", u"Amount"},
         {u"Name", u"Amount"},
         "G:Name,G:Amount",
         "S:Name,S:Amount",
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter",
         ""},
        {"two sorts the other way round",
         {u"Name", u"Amount"},
         {u"Amount", u"Name"},
         "G:Amount,G:Name",
         "S:Amount,S:Name",
         "ReportHeader,PageHeader,GroupHeader2,GroupHeader1,Detail,GroupFooter1,GroupFooter2,PageFooter,ReportFooter",
         "266"},
        {"sorts of groups go in front of another",
         {u"Name", u"Amount"},
         {u"Day", u"Name", u"Amount"},
         "G:Name,G:Amount",
         "S:Name,S:Amount,S:Day",
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter",
         "124,124"},
        {"three sorts reversed",
         {u"Name", u"Amount", u"ID"},
         {u"ID", u"Amount", u"Name"},
         "G:ID,G:Amount,G:Name",
         "S:ID,S:Amount,S:Name",
         "ReportHeader,PageHeader,GroupHeader3,GroupHeader2,GroupHeader1,Detail,GroupFooter1,GroupFooter2,"
         "GroupFooter3,PageFooter,ReportFooter",
         "266,266"},
        {"a group without a sort is passed by",
         {u"Name", u"Amount", u"ID"},
         {u"ID", u"Name"},
         "G:Amount,G:ID,G:Name",
         "S:ID,S:Name",
         "ReportHeader,PageHeader,GroupHeader2,GroupHeader3,GroupHeader1,Detail,GroupFooter1,GroupFooter3,"
         "GroupFooter2,PageFooter,ReportFooter",
         "266"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new report, so neither the order nor the requests of the case before
        // carry over.
        holdReportOf(c.groups, {}, c.sorts);
        core().SyncGroupsWithSorts();
        EXPECT_EQ(groupNames(), c.groupsAfter);
        EXPECT_EQ(sortNames(), c.sortsAfter);
        EXPECT_EQ(areaNames(), c.areasAfter);
        EXPECT_EQ(requests(), c.requests);
    }
}

TEST_F(ReportDefCombinedEditsTest, MoveSortBringsTheGroupsAndTheirAreasIntoItsOrder)
{
    holdReportOf({u"Name", u"Amount"}, {}, {u"Name", u"Amount"});
    // Moving the second sort to the front puts Amount before Name among the sorts, and the groups
    // are then brought into line. The sort step comes first because the sorts decide the order
    // here.
    ASSERT_EQ(core().MoveSort(indexArgument(1).get(), 0), S_OK);
    EXPECT_EQ(sortNames(), "S:Amount,S:Name");
    EXPECT_EQ(groupNames(), "G:Amount,G:Name");
    EXPECT_EQ(
        areaNames(),
        "ReportHeader,PageHeader,GroupHeader2,GroupHeader1,Detail,GroupFooter1,GroupFooter2,PageFooter,ReportFooter");
    EXPECT_EQ(requests(), "124,266");
    EXPECT_EQ(undoable(), 2u);
}

TEST_F(ReportDefCombinedEditsTest, RemoveSortLeavesTheOtherSortsAndGroupsInStep)
{
    holdReportOf({u"Name", u"Amount"}, {}, {u"Name", u"Amount", u"Day"});
    // Losing its sort does not remove the group on Name. A group without a sort is passed by when
    // the orders are compared, so nothing has to move and the single request is the removal.
    ASSERT_EQ(core().RemoveSort(indexArgument(0).get()), S_OK);
    EXPECT_EQ(sortNames(), "S:Amount,S:Day");
    EXPECT_EQ(groupNames(), "G:Name,G:Amount");
    EXPECT_EQ(requests(), "123");
}

TEST_F(ReportDefCombinedEditsTest, AddSortObjectMakesATopNSortWhereTheFieldAllowsOne)
{
    holdReportOf({u"Name"}, {}, {u"Name"});
    // The new sort is on this summary by the group on Name. That ties it to the group, so it takes
    // the place of the plain sort on Name: first 123 to remove that one, then 122 to add the new
    // one.
    const auto summary = holdSummary(u"Amount", 0);
    LONG added = -1;
    ASSERT_EQ(core().AddSortObject(
                  -1, datadeftest::newSort(datadeftest::as<sa::IPQXField>(summary.get()).get(), 1).get(), &added),
              S_OK);
    EXPECT_EQ(added, 0);  // in place of the sort of its group's condition field: a group has one sort
    const auto topN = sortAt(added).as<sa::IPQXTopNSort>(sa::IPQXTopNSort::iid);
    ASSERT_TRUE(topN);
    // Started at a value that is no expected direction, so a call that writes nothing cannot pass.
    LONG direction = -1;
    EXPECT_EQ(sortAt(added)->get_SortDirection(&direction), S_OK);
    EXPECT_EQ(direction, 1);

    // A sort that belongs to no group is appended behind the group's sort, at index 1, and
    // replaces nothing.
    ASSERT_EQ(core().AddSortObject(-1, datadeftest::newSort(tField(u"Day").get()).get(), &added), S_OK);
    EXPECT_EQ(added, 1);
    EXPECT_FALSE(sortAt(added).as<sa::IPQXTopNSort>(sa::IPQXTopNSort::iid));  // a database field: a plain sort
    EXPECT_EQ(requests(), "123,122,122");
}

TEST_F(ReportDefCombinedEditsTest, ASortOnASortedOrUnsortableFieldIsRefusedAndNothingSent)
{
    holdReportOf({}, {}, {u"Name"});
    LONG added = 7;
    EXPECT_EQ(core().AddSortObject(-1, datadeftest::newSort(tField(u"Name").get()).get(), &added),
              errSortAlreadyExists);
    expectReported(errSortAlreadyExists, 16920);
    EXPECT_EQ(added, -1);
    // AddSort is given to expectRule as a call to run, where AddSortObject answers with a code
    // that can be compared directly. Both refuse a field that is sorted already.
    expectRule([&] { core().AddSort(-1, tField(u"Name").get(), 0); }, errSortAlreadyExists, 16920, "sorted");
    expectRule([&] { core().AddSort(-1, tField(u"Photo").get(), 0); }, errInvalidSort, 16919, "binary");
    // All three refusals come before any request, so the server never sees a sort that has to be
    // taken back.
    EXPECT_EQ(requests(), "");
}

// ---- Result fields and summaries ----

TEST_F(ReportDefCombinedEditsTest, AddResultFieldAppendsItsFieldObjectToTheDetail)
{
    holdReportOf({u"Name"}, {u"ID", u"Name"}, {u"Name"});
    LONG added = -1;
    // The one call changes both sides: the field joins the result fields at index 2, and an object
    // named after it with a number added is placed in the first detail section.
    ASSERT_EQ(core().AddResultField(-1, tField(u"Amount").get(), &added), S_OK);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(resultFieldNames(), "ID,Name,Amount");
    EXPECT_EQ(objectNames(u"Details"), "Amount1");
    EXPECT_EQ(dataSourceOf(u"Amount1"), "{T.Amount}");
    // The section is 394 high afterwards. It grows in a step of its own before the object is
    // placed, so undoing once takes back the field and its object and leaves the new height.
    EXPECT_EQ(heightOf(u"Details"), 250 + 144);
    EXPECT_EQ(requests(), "216,269");  // the section's height, then the field with its object
    EXPECT_EQ(undoable(), 2u);
}

TEST_F(ReportDefCombinedEditsTest, AddResultFieldAtAnIndexPutsTheFieldThere)
{
    holdReportOf({}, {u"ID", u"Name"}, {});
    LONG added = -1;
    // The field goes in before the one now at index 1, so Name moves on to 2.
    ASSERT_EQ(core().AddResultField(1, tField(u"Amount").get(), &added), S_OK);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(resultFieldNames(), "ID,Amount,Name");
}

TEST_F(ReportDefCombinedEditsTest, AddResultFieldThatExistsFailsAndSubmitsNothing)
{
    holdReportOf({}, {u"ID", u"Name"}, {});
    LONG added = 7;
    EXPECT_EQ(core().AddResultField(-1, tField(u"Name").get(), &added), errFieldAlreadyExists);
    expectReported(errFieldAlreadyExists, 16914);
    EXPECT_EQ(added, -1);
    EXPECT_EQ(objectNames(u"Details"), "");
    // A successful add sends the section's height first; the empty text shows that the duplicate
    // is found even before that.
    EXPECT_EQ(requests(), "");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(ReportDefCombinedEditsTest, ABlobResultFieldAddsADetailSectionFirst)
{
    holdReportOf({}, {}, {});
    ASSERT_EQ(core().AddResultField(-1, tField(u"Photo").get(), nullptr), S_OK);
    // The new section goes behind the two already there, and its number starts at 1 instead of
    // counting them.
    EXPECT_EQ(sectionNames(u"Detail"), "Details,Details2,DetailSection1");
    EXPECT_EQ(objectNames(u"DetailSection1"), "Photo1");
    LONG kind = 0;
    EXPECT_EQ(object(u"Photo1")->get_Kind(&kind), S_OK);
    EXPECT_EQ(kind, sa::reportObjectBlobField);
    // The height comes to 2144: the same 144 as for a plain field, on top of 2000 in place of 250.
    EXPECT_EQ(heightOf(u"DetailSection1"), 2000 + 144);
    EXPECT_EQ(resultFieldNames(), "Photo");
    EXPECT_EQ(requests(), "217,216,269");  // the section, its height, the field with its object
}

TEST_F(ReportDefCombinedEditsTest, ANewFieldObjectIsFormattedForItsValueKind)
{
    // What the format of a new object should say for the field's kind: only the date-time has an
    // order other than 0, and only the long text may grow.
    struct Case {
        std::u16string field;
        LONG dateTimeOrder;
        VARIANT_BOOL canGrow;
    };
    holdReportOf({}, {}, {});
    for (const Case& c :
         std::vector<Case>{{u"Stamp", 2, VARIANT_FALSE}, {u"Notes", 0, VARIANT_TRUE}, {u"Amount", 0, VARIANT_FALSE}}) {
        SCOPED_TRACE(ComBstr(c.field).toUtf8());
        ASSERT_EQ(core().AddResultField(-1, tField(c.field).get(), nullptr), S_OK);
        // The object is found by the field's name with 1 added. That works for all three fields in
        // one report because each name is used once.
        const auto shown = object(c.field + u"1").as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        ASSERT_TRUE(shown);
        LONG valueType = -1;
        // Started at a different value from valueType, so that two calls that write nothing cannot
        // leave the two equal.
        LONG valueKind = -2;
        EXPECT_EQ(shown->get_ValueType(&valueType), S_OK);
        EXPECT_EQ(tField(c.field)->get_ValueKind(&valueKind), S_OK);
        EXPECT_EQ(valueType, valueKind);
        ComPtr<sa::IPQXObjectFormat> format;
        ASSERT_EQ(shown->get_Format(format.put()), S_OK);
        ASSERT_TRUE(format);
        LONG order = -1;
        VARIANT_BOOL canGrow = VARIANT_FALSE;
        EXPECT_EQ(format->get_DateTimeOrder(&order), S_OK);
        EXPECT_EQ(format->get_EnableCanGrow(&canGrow), S_OK);
        EXPECT_EQ(order, c.dateTimeOrder);
        EXPECT_EQ(canGrow, c.canGrow);
    }
}

TEST_F(ReportDefCombinedEditsTest, ASummaryOfAGroupNotYetThereAddsTheGroupFirst)
{
    holdReportOf({}, {u"ID"}, {});
    // The group in this summary is a new object that the definition does not hold yet; the report
    // starts without any group.
    const auto summary = datadeftest::newSummary(tField(u"Amount").get(), newGroupOn(tField(u"Name").get()).get());
    LONG added = -1;
    // The group has to be added first, because the summary's object is placed in that group's
    // footer, and the footer exists only once the area pair is in.
    ASSERT_EQ(core().AddSummaryField(-1, datadeftest::as<sa::IPQXField>(summary.get()).get(), &added), S_OK);
    // The index counts summaries alone. Among the result fields the new one stands at 1, behind
    // ID.
    EXPECT_EQ(added, 0);  // the first summary
    EXPECT_EQ(groupNames(), "G:Name");
    EXPECT_EQ(sortNames(), "S:Name");
    EXPECT_EQ(areaNames(), "ReportHeader,PageHeader,NameHeader,Detail,NameFooter,PageFooter,ReportFooter");
    EXPECT_EQ(resultFieldNames(), "ID,Sum (Amount, Name)");
    EXPECT_EQ(objectNames(u"NameFooterSection1"), "SumAmountName1");
    // The first two requests are those of adding a group, area pair then sort; the last two are
    // those of adding a field, height then field with object.
    EXPECT_EQ(requests(), "264,122,216,269");
}

TEST_F(ReportDefCombinedEditsTest, RemovingTheOnlyObjectOfAResultFieldTakesTheFieldAndItsSorts)
{
    holdReportOf({}, {u"ID", u"Name"}, {u"Name"});
    placeDirectly(u"Details", {fieldObject(u"NameField", u"Name", textKind)});
    ASSERT_EQ(core().RemoveResultField(indexArgument(1).get()), S_OK);
    EXPECT_EQ(objectNames(u"Details"), "");
    EXPECT_EQ(resultFieldNames(), "ID");
    EXPECT_EQ(sortNames(), "");
    // The sort goes before the field it sorts on. The object and its field then leave together in
    // one request, so no separate removal of the field follows.
    EXPECT_EQ(requests(), "123,270");
}

TEST_F(ReportDefCombinedEditsTest, RemoveResultFieldTakesEveryObjectThatShowsIt)
{
    holdReportOf({}, {u"ID", u"Name"}, {});
    placeDirectly(u"Details", {fieldObject(u"NameField", u"Name", textKind)});
    // The second object lies in another section, so the search has to cover more than the first
    // detail section. The text object beside it must stay.
    placeDirectly(u"Details2", {fieldObject(u"NameAgain", u"Name", textKind), textObject(u"Note")});
    ASSERT_EQ(core().RemoveResultField(indexArgument(1).get()), S_OK);
    EXPECT_EQ(objectNames(u"Details") + "/" + objectNames(u"Details2"), "/Note");
    EXPECT_EQ(resultFieldNames(), "ID");
    EXPECT_EQ(requests(), "221,270");  // the second object alone, then the last with its field
}

// A result field that no object shows still goes: as written, the removal answered S_OK and left
// it in the data definition.
TEST_F(ReportDefCombinedEditsTest, RemoveResultFieldThatNoObjectShowsRemovesIt)
{
    holdReportOf({}, {u"ID", u"Name"}, {});
    ASSERT_EQ(core().RemoveResultField(indexArgument(0).get()), S_OK);
    EXPECT_EQ(resultFieldNames(), "Name");
    // With no object to carry the field along, the field's removal is sent by itself.
    EXPECT_EQ(requests(), "115");
    EXPECT_EQ(undoable(), 1u);
}

TEST_F(ReportDefCombinedEditsTest, RemoveSummaryFieldTakesItsObjectAndItself)
{
    holdReportOf({u"Name"}, {u"ID"}, {u"Name"});
    holdSummary(u"Amount", 0);
    placeDirectly(u"GF1", {fieldObject(u"Total", u"Amount")});
    const auto total = object(u"Total").as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
    // The object is linked to the summary by this text alone: the operation, then the field and
    // the group's field in braces. Without it the object would show a plain field and stay when
    // the summary goes.
    ASSERT_EQ(total->put_DataSource(ComBstr(u"Sum ({T.Amount}, {T.Name})").get()), S_OK);
    // Index 0 counts among the summaries; as a result field the summary stands at 1, behind ID,
    // which must remain.
    ASSERT_EQ(core().RemoveSummaryField(indexArgument(0).get()), S_OK);  // the first summary
    EXPECT_EQ(objectNames(u"GF1"), "");
    EXPECT_EQ(resultFieldNames(), "ID");
    EXPECT_EQ(requests(), "270");
}

// ---- Parameter and formula fields ----

TEST_F(ReportDefCombinedEditsTest, WithoutAReportDefinitionParameterAndFormulaFieldsGoAsTheDataDefinitionTakesThem)
{
    holdReportOf({}, {}, {});
    // Both fields are put straight into their collections, so the requests checked at the end are
    // only those of the two removals.
    ASSERT_EQ(datadeftest::parameterFieldsOf(data_.get())
                  ->Add(datadeftest::as<sa::IPQXField>(datadeftest::newParameter(u"Region").get()).get()),
              S_OK);
    ASSERT_EQ(datadeftest::formulaFieldsOf(data_.get())
                  ->Add(datadeftest::as<sa::IPQXField>(datadeftest::newFormula(u"Margin", u"1").get()).get()),
              S_OK);
    // From here on there are no report objects that could show the fields, and the removals must
    // still succeed without a report to search.
    ASSERT_EQ(controller_->put_ReportDefinition(nullptr), S_OK);
    EXPECT_EQ(core().RemoveParameterField(indexArgument(0).get()), S_OK);
    EXPECT_EQ(core().RemoveFormulaField(indexArgument(0).get()), S_OK);
    EXPECT_EQ(datadeftest::parameterTexts(data_.get()) + "/" + datadeftest::formulaTexts(data_.get()), "/");
    EXPECT_EQ(requests(), "140,143");
}

// ---- Data sources ----

TEST_F(ReportDefCombinedEditsTest, UpdateDataSourceRenamesTheFieldObjectsInUnsentSteps)
{
    holdReportOf({}, {u"Name"}, {});
    placeDirectly(u"Details", {fieldObject(u"NameField", u"Name", textKind), textObject(u"Note")});
    placeDirectly(u"Details2", {fieldObject(u"NameAgain", u"Name", textKind), fieldObject(u"IDField", u"ID")});
    // The source is written in lower case to show that the search for {T.Name} ignores case.
    ASSERT_TRUE(object(u"NameAgain")
                    .as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid)
                    ->put_DataSource(ComBstr(u"{t.name}").get()) == S_OK);
    core().UpdateDataSource(ComBstr(u"{T.Name}").get(), ComBstr(u"{T.Label}").get());
    EXPECT_EQ(dataSourceOf(u"NameField"), "{T.Label}");
    EXPECT_EQ(dataSourceOf(u"NameAgain"), "{T.Label}");
    EXPECT_EQ(dataSourceOf(u"IDField"), "{T.ID}");
    // The objects keep their names and their order in each section, so the new source does not
    // move them to the end.
    EXPECT_EQ(objectNames(u"Details") + "/" + objectNames(u"Details2"), "NameField,Note/NameAgain,IDField");
    // Two of the three field objects match, which gives two steps. Each is listed as -1 in place
    // of a request id, yet each can still be undone.
    EXPECT_EQ(requests(), "-1,-1");
    EXPECT_EQ(undoable(), 2u);
}

}  // namespace
