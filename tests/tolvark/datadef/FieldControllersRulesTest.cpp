// The rules that keep sorts in step with groups: the sorts of groups to the front in group order,
// a group's sort placed for the group, the groups put in the order of their sorts, the removal of a
// group's sorts; and the operations that run them (adding a group or a sort, moving, removing).
#include <string>
#include <vector>

#include "tests/tolvark/datadef/FieldOperationsSupport.h"

namespace datadeftest {
namespace {

// The tests describe a layout by its group fields and sort fields. A sort belongs to a group when
// it is on the group's condition field or on a summary over that group; other sorts belong to no
// group and have to stand behind those that do. The expected texts list the groups and sorts in
// order, and the requests show how many moves were made to get there.
class FieldControllersRulesTest : public FieldOperationsFixture {
protected:
    // The database's own fields, by name, as the layouts use them.
    ComPtr<sa::IPQXField> id = own(u"ID");
    ComPtr<sa::IPQXField> name = own(u"Name");
    ComPtr<sa::IPQXField> amount = own(u"Amount");

    // Groups on these fields, in this order, and sorts (ascending) on those, in that order.
    void layOutGroupsAndSorts(const std::vector<ComPtr<sa::IPQXField>>& groupFields,
                              const std::vector<ComPtr<sa::IPQXField>>& sortFields)
    {
        // The layout is built from nothing, so tests that loop over cases can call this repeatedly
        // without one case's groups or sorts leaking into the next.
        DefinitionLayout layout;
        for (const ComPtr<sa::IPQXField>& field : groupFields) {
            layout.groups.push_back(newGroupOn(field.get()));
        }
        for (const ComPtr<sa::IPQXField>& field : sortFields) {
            layout.sorts.push_back(newSort(field.get()));
        }
        layOut(layout);
    }
};

TEST_F(FieldControllersRulesTest, GroupsFollowTheOrderOfTheirSortsWhichStayWhereTheyAre)
{
    layOutGroupsAndSorts({id, name}, {name, id});
    // The sorts lead and the groups follow. The sorts read Name, ID and the groups ID, Name, so
    // moving the ID group from 0 to 1 is enough.
    ASSERT_EQ(raisedBy([&] { cpp().AlignGroupsWithSorts(); }).hr, S_OK);
    EXPECT_EQ(groupsNow(), "G:Name,G:ID");
    EXPECT_EQ(sortsNow(), "S:Name,S:ID");
    EXPECT_EQ(sentText(), "120");
    // An event for a move gives the kind of object, the old position and the new one. Only the
    // group is announced, since no sort moved.
    EXPECT_EQ(heardText(), "Moving(2,0,1,G:ID) Moved(2,0,1,G:ID)");
}

TEST_F(FieldControllersRulesTest, AGroupsSortMovesInFrontOfASortOfNoGroup)
{
    layOutGroupsAndSorts({id}, {amount, id});
    // Before the groups can follow the sorts, the group sorts have to be at the front. ID moves
    // from 1 to 0 ahead of Amount, and with a single group there is no group order left to change.
    ASSERT_EQ(raisedBy([&] { cpp().AlignGroupsWithSorts(); }).hr, S_OK);
    EXPECT_EQ(sortsNow(), "S:ID,S:Amount");
    EXPECT_EQ(groupsNow(), "G:ID");
    EXPECT_EQ(sentText(), "124");
}

TEST_F(FieldControllersRulesTest, PlacingTheFirstGroupsSortMovesItToTheFront)
{
    layOutGroupsAndSorts({id, name}, {name, id});
    // The same layout as in the first test with the opposite outcome: here the groups lead, and
    // the sort of ID moves from 1 to 0 while the groups stay.
    ASSERT_EQ(raisedBy([&] { cpp().MoveGroupSortIntoPlace(0); }).hr, S_OK);
    EXPECT_EQ(sortsNow(), "S:ID,S:Name");
    EXPECT_EQ(groupsNow(), "G:ID,G:Name");
    EXPECT_EQ(sentText(), "124");
}

TEST_F(FieldControllersRulesTest, PlacingAGroupWithoutASortOnlyReorders)
{
    struct Case {
        std::vector<ComPtr<sa::IPQXField>> sortFields;
        std::string sortsAfter;
        std::string sent;
    };
    // The group at 0 is on ID, which has no sort in either case, so there is nothing to place.
    // What remains is the general rule that group sorts stand in front of the others.
    const std::vector<Case> cases{
        {{amount, name}, "S:Name,S:Amount", "124"},  // the later group's sort still goes to the front
        {{name, amount}, "S:Name,S:Amount", ""},     // already in order: nothing to do
    };
    for (const Case& c : cases) {
        layOutGroupsAndSorts({id, name}, c.sortFields);
        ASSERT_EQ(raisedBy([&] { cpp().MoveGroupSortIntoPlace(0); }).hr, S_OK);
        EXPECT_EQ(sortsNow(), c.sortsAfter);
        EXPECT_EQ(sentText(), c.sent) << c.sortsAfter;
    }
}

TEST_F(FieldControllersRulesTest, PlacingALaterGroupsSortPutsItJustBehindTheEarlierGroupsSort)
{
    // Out of range stands for the last group; the sort comes from in front of its place.
    layOutGroupsAndSorts({id, name}, {name, amount, id});
    // There are two groups, so 7 is taken as the last one, the Name group, and is not refused as
    // it would be in a move or a removal.
    ASSERT_EQ(raisedBy([&] { cpp().MoveGroupSortIntoPlace(7); }).hr, S_OK);
    // Name's sort started in front of both others and ends at 1, directly behind that of the
    // earlier ID group, with Amount, which has no group, at the end.
    EXPECT_EQ(sortsNow(), "S:ID,S:Name,S:Amount");
    EXPECT_EQ(groupsNow(), "G:ID,G:Name");
}

TEST_F(FieldControllersRulesTest, ReorderingPutsAGroupsPlainSortBeforeItsSummarySort)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    // The order is exactly the reverse of the one wanted. Reversing three entries takes at least
    // two moves, so the two requests below are also the fewest possible.
    layout.sorts = {newSort(amount.get()), newTopNSort(total.get()), newSort(id.get())};
    layOut(layout);
    ASSERT_EQ(raisedBy([&] { cpp().ReorderGroupSorts(); }).hr, S_OK);
    EXPECT_EQ(sortsNow(), "S:ID,S:" + nameOf(total.get()) + ",S:Amount");
    EXPECT_EQ(sentText(), "124,124");
}

TEST_F(FieldControllersRulesTest, RemovingTheSortsOfAFieldLowersTheCallersIndexPastThoseRemoved)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    // The call names the summary, but the plain sort on ID belongs to the same group and goes as
    // well. Amount has a sort of its own, unrelated to the group, and stays.
    layout.sorts = {newSort(amount.get()), newTopNSort(total.get()), newSort(id.get())};
    layOut(layout);
    LONG index = -1;
    // The summary's Top N sort goes first; the removal puts the group's own sort in front, and
    // it goes next. Both stood below 3.
    ASSERT_EQ(raisedBy([&] { index = cpp().RemoveSortsOnField(total.get(), 3); }).hr, S_OK);
    // The index starts at 3 and drops by one for each of the two sorts removed below it, giving 1.
    // That is the end of the remaining list, so the caller can insert there without reading the
    // sorts again.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(sortsNow(), "S:Amount");
    // The middle request is the reordering between the two removals. It changes the position of
    // the ID sort, so a removal that kept using a position read beforehand would hit the wrong
    // sort.
    EXPECT_EQ(sentText(), "123,124,123");
}

TEST_F(FieldControllersRulesTest, RemovingTheSortsOfAFieldOfNoGroupRemovesNothing)
{
    // Without a group the summary has no group sorts, and neither has Amount, though a plain sort
    // on it exists. Both fields are tried below.
    const ComPtr<sa::IPQXField> reportTotal = fieldOf(newSummary(amount.get()));
    DefinitionLayout layout;
    layout.groups = {newGroupOn(id.get())};
    layout.resultFields = {reportTotal};
    layout.sorts = {newSort(amount.get()), newSort(id.get())};
    layOut(layout);
    for (const ComPtr<sa::IPQXField>& field : {amount, reportTotal}) {
        LONG index = -1;
        ASSERT_EQ(raisedBy([&] { index = cpp().RemoveSortsOnField(field.get(), 2); }).hr, S_OK);
        // With nothing removed, the caller's index has to come back as it was.
        EXPECT_EQ(index, 2);
    }
    // The order stays as well: Amount is still in front of the group's sort, so the reordering
    // does not run when there is nothing to remove.
    EXPECT_EQ(sortsNow(), "S:Amount,S:ID");
    EXPECT_EQ(sentText(), "");
}

// ---- The operations that run the rules ----

TEST_F(FieldControllersRulesTest, AddingAGroupOnASortableFieldAddsItsSortAfterIt)
{
    LONG added = -1;
    ASSERT_EQ(raisedBy([&] { added = cpp().AddGroup(-1, newGroupOn(own(u"ID").get()).get()); }).hr, S_OK);
    EXPECT_EQ(added, 0);
    // The group is sent before its sort, since it is the group that makes the sort necessary.
    EXPECT_EQ(sentText(), "118,122");
    EXPECT_EQ(groupsNow(), "G:ID");
    EXPECT_EQ(sortsNow(), "S:ID");
    ComPtr<sa::IPQXSort> sort = sortAt(0);
    LONG direction = -1;
    ASSERT_EQ(sort->get_SortDirection(&direction), S_OK);
    // The added sort is ascending, and the check after it shows that it is a plain one.
    EXPECT_EQ(direction, 0);
    EXPECT_FALSE(as<sa::IPQXTopNSort>(sort.get()));
    // The group and its sort are separate steps, so undoing the whole addition takes two undos.
    EXPECT_EQ(undoable(), 2u);
}

TEST_F(FieldControllersRulesTest, AddingAGroupWhoseFieldHasASortPlacesThatSort)
{
    layOutGroupsAndSorts({name}, {name, amount, id});
    LONG added = -1;
    // The sort on ID already exists at 2, behind Amount. It is moved to 1, directly behind the
    // sort of the Name group, and no second sort on the field is added.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddGroup(-1, newGroupOn(id.get()).get()); }).hr, S_OK);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(sentText(), "118,124");
    EXPECT_EQ(sortsNow(), "S:Name,S:ID,S:Amount");
}

TEST_F(FieldControllersRulesTest, AddingASecondGroupOnAFieldIsRefusedBeforeAnythingIsSent)
{
    layOutGroupsAndSorts({id}, {id});
    const Raised raised = raisedBy([&] { cpp().AddGroup(-1, newGroupOn(id.get()).get()); });
    EXPECT_EQ(raised.hr, errGroupAlreadyExists);
    EXPECT_EQ(raised.description, u"The grouping already exists.");
    // A missing group gives E_INVALIDARG, whereas a missing sort, result field or parameter field
    // gives E_POINTER.
    EXPECT_EQ(raisedBy([&] { cpp().AddGroup(-1, nullptr); }).hr, E_INVALIDARG);
    EXPECT_EQ(sentText(), "");
}

TEST_F(FieldControllersRulesTest, AddingASortBringsTheGroupsIntoLineOrReordersWhenAppended)
{
    struct Case {
        LONG index;
        std::string groups;
        std::string sorts;
        std::string sent;
        LONG finalIndex;
    };
    // The index decides which side gives way. An explicit position is taken as the order the
    // caller wants, so the groups follow it; appending expresses no such wish, so the groups keep
    // their order.
    const std::vector<Case> cases{
        // Put in front of the first group's sort: its group goes in front too.
        {0, "G:Name,G:ID", "S:Name,S:ID", "122,120", 0},
        // Appended: the groups keep their order; the sort is already in place.
        {-1, "G:ID,G:Name", "S:ID,S:Name", "122", 1},
    };
    for (const Case& c : cases) {
        layOutGroupsAndSorts({id, name}, {id});
        // Starts at -2 because -1 is itself one of the indexes passed in.
        LONG added = -2;
        ASSERT_EQ(raisedBy([&] { added = cpp().AddSort(c.index, newSort(name.get()).get()); }).hr, S_OK);
        EXPECT_EQ(added, c.finalIndex);
        EXPECT_EQ(groupsNow(), c.groups);
        EXPECT_EQ(sortsNow(), c.sorts);
        EXPECT_EQ(sentText(), c.sent);
    }
}

TEST_F(FieldControllersRulesTest, AddingASortAtAnIndexGivesItsFinalPosition)
{
    // Put behind a sort of no group, it ends up in front with the other group sorts.
    layOutGroupsAndSorts({id, name}, {id, amount});
    LONG added = -2;
    // Index 2 equals the number of sorts, so the new sort is first placed behind Amount. It
    // belongs to the Name group and therefore has to move in front of it.
    ASSERT_EQ(raisedBy([&] { added = cpp().AddSort(2, newSort(name.get()).get()); }).hr, S_OK);
    EXPECT_EQ(sortsNow(), "S:ID,S:Name,S:Amount");
    // The result is the position after the rules have run, 1, and not the 2 that was asked for. A
    // caller that selects the new sort depends on this.
    EXPECT_EQ(added, 1);
}

TEST_F(FieldControllersRulesTest, ASortOnAGroupsFieldTakesThePlaceOfItsSummarySort)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {total};
    layout.sorts = {newTopNSort(total.get())};
    layOut(layout);
    // A group is ordered either by its own field or by a summary. Adding the plain sort therefore
    // removes the Top N sort first; adding a sort on the summary does the same to the plain one.
    ASSERT_EQ(raisedBy([&] { cpp().AddSort(-1, newSort(id.get()).get()); }).hr, S_OK);
    EXPECT_EQ(sentText(), "123,122");
    EXPECT_EQ(sortsNow(), "S:ID");
}

TEST_F(FieldControllersRulesTest, RemovingASortBringsTheGroupsIntoLine)
{
    layOutGroupsAndSorts({id, name}, {amount, name, id});
    // Removing Amount leaves Name, ID. The groups were still in the order ID, Name, so they are
    // brought into line by one move, even though the removed sort belonged to no group.
    ASSERT_EQ(raisedBy([&] { cpp().RemoveSort(0); }).hr, S_OK);
    EXPECT_EQ(sortsNow(), "S:Name,S:ID");
    EXPECT_EQ(groupsNow(), "G:Name,G:ID");
    EXPECT_EQ(sentText(), "123,120");
    // Two sorts remain, so index 2 is one past the end.
    EXPECT_EQ(raisedBy([&] { cpp().RemoveSort(2); }).hr, DISP_E_BADINDEX);
}

TEST_F(FieldControllersRulesTest, TheReorderFlagOfAMoveRunsTheRule)
{
    struct Case {
        bool group;  // move a group, else a sort
        bool reorder;
        std::string groups;
        std::string sorts;
        std::string sent;
    };
    // Moving entry 1 to 0 turns ID, Name into Name, ID in the collection that was moved. With the
    // flag set, the other collection follows with a second request: groups after a sort move,
    // sorts after a group move. Without it the two are left in different orders.
    const std::vector<Case> cases{
        {false, true, "G:Name,G:ID", "S:Name,S:ID", "124,120"},
        {false, false, "G:ID,G:Name", "S:Name,S:ID", "124"},
        {true, true, "G:Name,G:ID", "S:Name,S:ID", "120,124"},
        {true, false, "G:Name,G:ID", "S:ID,S:Name", "120"},
    };
    for (const Case& c : cases) {
        layOutGroupsAndSorts({id, name}, {id, name});
        const Raised raised =
            raisedBy([&] { c.group ? cpp().MoveGroup(1, 0, c.reorder) : cpp().MoveSort(1, 0, c.reorder); });
        ASSERT_EQ(raised.hr, S_OK);
        EXPECT_EQ(groupsNow(), c.groups) << c.group << c.reorder;
        EXPECT_EQ(sortsNow(), c.sorts) << c.group << c.reorder;
        EXPECT_EQ(sentText(), c.sent) << c.group << c.reorder;
    }
}

TEST_F(FieldControllersRulesTest, AMoveOutsideTheCollectionIsABadIndex)
{
    layOutGroupsAndSorts({id, name}, {id, name});
    // Neither a target past the end nor a negative source is adjusted, and a refused move sends
    // nothing, even with the reorder flag set.
    EXPECT_EQ(raisedBy([&] { cpp().MoveGroup(0, 2, true); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(raisedBy([&] { cpp().MoveSort(-1, 0, true); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(sentText(), "");
}

// ---- Removing a group ----

TEST_F(FieldControllersRulesTest, RemovingAGroupRemovesItsSortsFilterItemsAndSummariesFirst)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXField> total = fieldOf(newSummary(amount.get(), byId.get()));
    DefinitionLayout layout;
    layout.groups = {byId};
    layout.resultFields = {id, total};
    layout.sorts = {newTopNSort(total.get()), newSort(amount.get())};
    // Both operands refer to the group, one directly by its condition field and one through the
    // summary, so the filter has to end up empty, with the operator removed once and not twice.
    layout.groupFilterItems = {newRangeItem(id.get(), 1, {ComVariant(1)}), newOperator(u"AND"),
                               newRangeItem(total.get(), 5, {ComVariant(5)})};
    layOut(layout);
    ASSERT_EQ(raisedBy([&] { cpp().RemoveGroup(0); }).hr, S_OK);
    // The summary sort; the item on the condition field with its operator; the group-filter item on
    // the summary, then the summary; the group.
    EXPECT_EQ(sentText(), "123,127,127,127,115,119");
    // ID stays as a result field, because it can be shown without a group. The sort on Amount
    // stays too, since Amount has no group; the summary merely used it as its field.
    EXPECT_EQ(localText(), "R[ID] G[] S[S:Amount] P[] F[] RF[] GF[]");
    const Texts events = heard();
    ASSERT_FALSE(events.empty());
    // The group comes last, after everything that refers to it has gone.
    EXPECT_EQ(events.back(), "Removed(2,0,G:ID)");
}

TEST_F(FieldControllersRulesTest, RemovingAGroupRemovesItsNameAsAResultField)
{
    const ComPtr<sa::IPQXGroup> byId = newGroupOn(id.get());
    const ComPtr<sa::IPQXGroup> byName = newGroupOn(name.get());
    // This local helper hides the fixture's function of the same name. It makes the result field
    // that shows the name of the given group.
    const auto nameOf = [](const ComPtr<sa::IPQXGroup>& group) {
        const ComPtr<sa::IPQXGroupNameField> field = make<sa::IPQXGroupNameField>(CLSID_GroupNameField);
        EXPECT_EQ(field->put_Group(group.get()), S_OK);
        return fieldOf(field);
    };
    DefinitionLayout layout;
    layout.groups = {byId, byName};
    // Amount stands between two name fields, so the test can tell whether the right one was
    // removed and the others kept their order.
    layout.resultFields = {nameOf(byId), amount, nameOf(byName)};
    layOut(layout);
    const std::string before = localText();
    ASSERT_EQ(raisedBy([&] { cpp().RemoveGroup(0); }).hr, S_OK);
    EXPECT_EQ(localText(), "R[Amount,GroupName (Name)] G[G:Name] S[] P[] F[] RF[] GF[]")
        << "the other group's name stays";
    EXPECT_EQ(sentText(), "115,119");
    // Undone, the group comes back before its name.
    ASSERT_EQ(undo(), S_OK);
    // Two requests were sent, so two undos are needed. They run backwards: the group first, then
    // the name field, which needs the group to refer to.
    ASSERT_EQ(undo(), S_OK);
    // The whole state is compared, so the restored group and name field have to be back at their
    // old positions.
    EXPECT_EQ(localText(), before);
}

TEST_F(FieldControllersRulesTest, RemovingAGroupRemovesThatGroupAfterTheRulesMovedIt)
{
    // Removing the Amount group's sort puts the groups in the order of the remaining sorts, which
    // moves the ID group behind the Name group, and with it the Amount group to the front.
    layOutGroupsAndSorts({id, amount, name}, {amount, name, id});
    // Index 1 is the Amount group when the call starts. Once its sort is gone the groups read
    // Amount, Name, ID, so a removal that still used index 1 would take the Name group.
    ASSERT_EQ(raisedBy([&] { cpp().RemoveGroup(1); }).hr, S_OK);
    EXPECT_EQ(groupsNow(), "G:Name,G:ID");
    EXPECT_EQ(sortsNow(), "S:Name,S:ID");
    EXPECT_EQ(sentText(), "123,120,119");
    const Texts events = heard();
    ASSERT_FALSE(events.empty());
    // Position 0 and the name together show that the group was looked up again after the move.
    EXPECT_EQ(events.back(), "Removed(2,0,G:Amount)");
}

TEST_F(FieldControllersRulesTest, RemovingAGroupOutsideTheCollectionIsABadIndex)
{
    layOutGroupsAndSorts({id}, {id});
    EXPECT_EQ(raisedBy([&] { cpp().RemoveGroup(1); }).hr, DISP_E_BADINDEX);
    // A negative index is an error here and does not mean the last group, unlike the -1 that
    // appends when adding.
    EXPECT_EQ(raisedBy([&] { cpp().RemoveGroup(-1); }).hr, DISP_E_BADINDEX);
    EXPECT_EQ(sentText(), "");
}

// ---- Modifying a group ----

TEST_F(FieldControllersRulesTest, NamedGroupsLoseTheirSortsAndPlainGroupsGetOne)
{
    struct Case {
        bool named;
        std::vector<ComPtr<sa::IPQXField>> sortFields;
        std::string sorts;
        std::string sent;
    };
    // A named group cannot keep a plain sort, so it is removed; a plain group without a sort gets
    // one; a plain group that has one needs the modification alone. In the first two cases the
    // change to the sorts goes out before the group's own.
    const std::vector<Case> cases{
        {true, {id}, "", "123,121"},
        {false, {}, "S:ID", "122,121"},
        {false, {id}, "S:ID", "121"},
    };
    for (const Case& c : cases) {
        layOutGroupsAndSorts({id}, c.sortFields);
        // Both replacements are on ID, as the group in the definition is, since the condition
        // field may not change.
        const ComPtr<sa::IPQXGroup> changed = c.named ? newNamedGroupsOn(id.get(), {u"Low"}) : newGroupOn(id.get());
        ASSERT_EQ(raisedBy([&] { cpp().ModifyGroup(0, changed.get()); }).hr, S_OK) << c.sent;
        EXPECT_EQ(sortsNow(), c.sorts);
        EXPECT_EQ(sentText(), c.sent);
    }
}

TEST_F(FieldControllersRulesTest, ModifyingAGroupCannotChangeItsConditionField)
{
    layOutGroupsAndSorts({id}, {id});
    // The sorts, summaries and filter items of a group are found through its condition field, so
    // exchanging that field is refused. The same holds for the field of a sort.
    const Raised raised = raisedBy([&] { cpp().ModifyGroup(0, newGroupOn(name.get()).get()); });
    EXPECT_EQ(raised.hr, errNotSupported);
    EXPECT_EQ(raised.description, u"Cannot change the group condition field of a group object.");
    EXPECT_EQ(raisedBy([&] { cpp().ModifyGroup(1, newGroupOn(id.get()).get()); }).hr, DISP_E_BADINDEX);
    // Covers both refused calls: the checks come before the sort changes that a modification can
    // bring with it.
    EXPECT_EQ(sentText(), "");
}

}  // namespace
}  // namespace datadeftest
