// The report-definition actions run through the controller, the fake agent and the undo manager:
// one row per class (what Do and undo send, the bag they send, the events and the change each way),
// the no-request flag, the copy SetParameters keeps, a refusing sink and the error information the
// actions promise.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shared/lib/saoleundounit.h"
#include "tests/tolvark/reportdef/ReportDefEditSupport.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_reportdef_addremove.h"
#include "tolvark/action_reportdef_modify.h"
#include "tolvark/action_reportdef_move.h"

namespace {

using namespace reportedittest;
using tolvark::CReportDefController2;

using ReportDefActionsTest = StandardEditFixture;

// Each action is reached through its ISAOleUndoUnit base, so the cast fixes which IUnknown the
// undo manager receives. The cast adds no reference, so the result is valid only while the action
// lives or once the caller has wrapped it in a ComPtr of its own.
template <typename Action>
IUnknown* unitOf(const ComPtr<Action>& action)
{
    return static_cast<ISAOleUndoUnit*>(action.get());
}

// Makes an add/remove action of a creator with one bag.
template <typename Action>
ComPtr<IUnknown> withBag(ComPtr<Action> action, const ComPtr<sa::IPQXPropertyBag>& bag, bool noRequest)
{
    // EXPECT is needed here rather than ASSERT, because the fatal gtest macros return without a
    // value and so cannot be used in a function that returns something.
    EXPECT_EQ(action->SetParameters(bag.get()), S_OK);
    action->SetNoRequest(noRequest);
    // The local action goes away on return, so the returned ComPtr has to hold a reference of its
    // own.
    return ComPtr<IUnknown>(unitOf(action));
}
// Makes a modify action of a creator with its two bags.
template <typename Action>
ComPtr<IUnknown> withBags(ComPtr<Action> action, const ComPtr<sa::IPQXPropertyBag>& forward,
                          const ComPtr<sa::IPQXPropertyBag>& backward, bool noRequest)
{
    // The order matters: the first bag is what Do applies and the second is what undo applies.
    // Swapped, Do would write the old values over themselves and the layout would not change.
    EXPECT_EQ(action->SetParameters(forward.get(), backward.get()), S_OK);
    action->SetNoRequest(noRequest);
    return ComPtr<IUnknown>(unitOf(action));
}

// One case of the table. The tests build the action with make, submit it, and compare the text
// from look with before and after. The rows are shared by separate fixtures, so both functions
// take the fixture as an argument and capture nothing.
struct ActionRow {
    const char* name;
    // Builds the action and hands it over unsubmitted. The layout must still read as before when
    // this returns, so a row that needs a changed object works on a clone.
    std::function<ComPtr<IUnknown>(ReportDefActionsTest&, bool noRequest)> make;
    // The request number expected from Do, and below it the one from undo. The value -1 means that
    // a request is recorded but not sent.
    LONG doId;
    LONG undoId;
    // The events in the order they are heard, as heardText writes them. Where a row touches both
    // report and data, the Data. entries sit between the report's own pair, as in Adding(5)
    // Data.Adding Data.Added Added(5), so the string also fixes the nesting.
    const char* doEvents;
    const char* undoEvents;
    std::function<std::string(ReportDefActionsTest&)> look;
    const char* before;
    const char* after;
};

// The table is built on the first call and then lives until the program ends, so references to its
// rows stay valid. The parameterised tests address rows by position, and adding or removing one
// means changing the 13 in the suite's range and in the size check.
const std::vector<ActionRow>& actionRows()
{
    using T = ReportDefActionsTest;
    static const std::vector<ActionRow> rows{
        {"CAddReportObjectAction",
         [](T& t, bool noRequest) {
             // Index 2 is one past the last of the two objects in Details, so the new object is
             // appended: Old,NameField becomes Old,NameField,Text1.
             const auto added = T::textObject(u"Text1");
             return withBag(tolvark::newAddReportObjectAction(t.core(), 1024),
                            t.insertDelete(u"Details", added.get(), 2), noRequest);
         },
         220, 221, "Adding(5) Added(5)", "Removing(5) Removed(5)", [](T& t) { return t.objectNames(u"Details"); },
         "Old,NameField", "Old,NameField,Text1"},
        {"CRemoveReportObjectAction",
         [](T& t, bool noRequest) {
             // The bag carries the object as well as its index, because undo is an add that needs
             // both: Old has to come back at position 0, in front of NameField.
             return withBag(tolvark::newRemoveReportObjectAction(t.core(), 1024),
                            t.insertDelete(u"Details", t.objectAt(u"Details", 0).get(), 0), noRequest);
         },
         221, 220, "Removing(5) Removed(5)", "Adding(5) Added(5)", [](T& t) { return t.objectNames(u"Details"); },
         "Old,NameField", "NameField"},
        {"CModifyReportObjectAction",
         [](T& t, bool noRequest) {
             // Both bags hold clones. Changing the width on the object in the report would make
             // the layout read 900 before the action has run, and the check of the starting state
             // would fail.
             ComPtr<sa::IPQXReportObject> wider;
             EXPECT_EQ(t.objectAt(u"Details", 0)->Clone(VARIANT_TRUE, wider.put()), S_OK);
             EXPECT_EQ(wider->put_Width(900), S_OK);
             // A second, untouched clone keeps the width of 100 for the backward bag. The old name
             // is the same in both bags because this change does not rename the object.
             ComPtr<sa::IPQXReportObject> asWas;
             EXPECT_EQ(t.objectAt(u"Details", 0)->Clone(VARIANT_TRUE, asWas.put()), S_OK);
             return withBags(tolvark::newModifyReportObjectAction(t.core(), 1024),
                             bagOf({{u"ModifyGeneric_OldName", ComVariant(u"Old")},
                                    {u"ModifyGeneric_NewObject", objectValue(wider.get())}}),
                             bagOf({{u"ModifyGeneric_OldName", ComVariant(u"Old")},
                                    {u"ModifyGeneric_NewObject", objectValue(asWas.get())}}),
                             noRequest);
         },
         219, 219, "Changing(5) Changed(5)", "Changing(5) Changed(5)",
         [](T& t) { return t.objectWidth(u"Details", 0); }, "100", "900"},
        {"CAddReportSectionAction",
         [](T& t, bool noRequest) {
             // The area Detail holds the one section Details, so index 1 places Extra after it.
             const auto added = reportlayouttest::sectionOf(u"Extra", sa::areaDetail);
             return withBag(tolvark::newAddReportSectionAction(t.core(), 1024),
                            t.insertDelete(u"Detail", added.get(), 1), noRequest);
         },
         217, 218, "Adding(4) Added(4)", "Removing(4) Removed(4)", [](T& t) { return t.sectionNames(u"Detail"); },
         "Details", "Details,Extra"},
        {"CRemoveReportSectionAction",
         [](T& t, bool noRequest) {
             // This is the area's last section. Removing it leaves the area itself in place with
             // no sections, which is why the expected text afterwards is empty.
             return withBag(tolvark::newRemoveReportSectionAction(t.core(), 1024),
                            t.insertDelete(u"PageFooter", t.section(u"PageFooterSection").get(), 0), noRequest);
         },
         218, 217, "Removing(4) Removed(4)", "Adding(4) Added(4)", [](T& t) { return t.sectionNames(u"PageFooter"); },
         "PageFooterSection", ""},
        {"CSetReportSectionPropertiesAction",
         [](T& t, bool noRequest) {
             // The host name finds the section and the remaining entry is the property to set.
             // Undo finds the section under the same name, since only the height differs: 500
             // forward, 250 back.
             return withBags(tolvark::newSetReportSectionPropertiesAction(t.core(), 1024),
                             bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")}, {u"Height", ComVariant(500)}}),
                             bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")}, {u"Height", ComVariant(250)}}),
                             noRequest);
         },
         216, 216, "Changing(4) Changed(4)", "Changing(4) Changed(4)", [](T& t) { return t.sectionHeight(u"Details"); },
         "250", "500"},
        {"CSetReportAreaPropertiesAction",
         [](T& t, bool noRequest) {
             // A rename changes the key by which the area is found. Do looks for PageHeader and
             // names it Top, so the backward bag has to look for Top and name it PageHeader. With
             // PageHeader as its host, undo would look for a name the area no longer has.
             return withBags(
                 tolvark::newSetReportAreaPropertiesAction(t.core(), 1024),
                 bagOf({{u"ModifyGeneric_HostName", ComVariant(u"PageHeader")}, {u"Name", ComVariant(u"Top")}}),
                 bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Top")}, {u"Name", ComVariant(u"PageHeader")}}),
                 noRequest);
         },
         215, 215, "Changing(3) Changed(3)", "Changing(3) Changed(3)", [](T& t) { return t.areaNames(); },
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter",
         "ReportHeader,Top,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter"},
        {"CAddResultFieldObjectAction",
         [](T& t, bool noRequest) {
             // One bag describes two insertions: the object at index 2 of the section, and the
             // field at FieldIndex 2 of the result fields. Both lists start with two entries, so
             // both grow at the end, and a single undo has to take both back.
             const auto bag = t.insertDelete(u"Details", T::fieldObject(u"AmountField", u"{T.Amount}").get(), 2);
             EXPECT_EQ(bag->put_Value(ComBstr(u"Field").get(), objectValue(t.own(u"Amount").get()).get()), S_OK);
             EXPECT_EQ(bag->put_Value(ComBstr(u"FieldIndex").get(), ComVariant(2).get()), S_OK);
             return withBag(tolvark::newAddResultFieldObjectAction(t.core(), 1024), bag, noRequest);
         },
         269, 270, "Adding(5) Data.Adding(1,2,Amount) Data.Added(1,2,Amount) Added(5)",
         "Removing(5) Data.Removing(1,2,Amount) Data.Removed(1,2,Amount) Removed(5)",
         [](T& t) { return t.objectNames(u"Details") + "|" + t.resultFieldNames(); }, "Old,NameField|ID,Name",
         "Old,NameField,AmountField|ID,Name,Amount"},
        {"CRemoveResultFieldObjectAction",
         [](T& t, bool noRequest) {
             // The object's index and the field's index are separate entries that both happen to
             // be 1 here: NameField is second in Details and Name is second among the result
             // fields.
             const auto bag = t.insertDelete(u"Details", t.objectAt(u"Details", 1).get(), 1);
             EXPECT_EQ(bag->put_Value(ComBstr(u"Field").get(), objectValue(t.own(u"Name").get()).get()), S_OK);
             EXPECT_EQ(bag->put_Value(ComBstr(u"FieldIndex").get(), ComVariant(1).get()), S_OK);
             return withBag(tolvark::newRemoveResultFieldObjectAction(t.core(), 1024), bag, noRequest);
         },
         270, 269, "Removing(5) Data.Removing(1,1,Name) Data.Removed(1,1,Name) Removed(5)",
         "Adding(5) Data.Adding(1,1,Name) Data.Added(1,1,Name) Added(5)",
         [](T& t) { return t.objectNames(u"Details") + "|" + t.resultFieldNames(); }, "Old,NameField|ID,Name",
         "Old|ID"},
        {"CAddReportGroupAreaPairAction",
         [](T& t, bool noRequest) {
             // The group goes in at index 1, between G:Name and G:Amount. Headers follow the group
             // order and footers mirror it, so DayHeader lands after GroupHeader1 while DayFooter
             // lands before GroupFooter1.
             const auto pair = t.pairOf(reportlayouttest::areaOf(u"DayHeader", sa::areaGroupHeader),
                                        reportlayouttest::areaOf(u"DayFooter", sa::areaGroupFooter));
             return withBag(tolvark::newAddReportGroupAreaPairAction(t.core(), 1024),
                            bagOf({{u"GroupIndex", ComVariant(1)},
                                   {u"Group", objectValue(datadeftest::newGroup(t.own(u"Day").get()).get())},
                                   {u"AreaPair", objectValue(pair.get())}}),
                            noRequest);
         },
         264, 265, "Adding(2) Data.Adding(2,1,G:Day) Data.Added(2,1,G:Day) Added(2)",
         "Removing(2) Data.Removing(2,1,G:Day) Data.Removed(2,1,G:Day) Removed(2)",
         [](T& t) { return t.areaNames() + "|" + t.groupNames(); },
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter|"
         "G:Name,G:Amount",
         "ReportHeader,PageHeader,GroupHeader1,DayHeader,GroupHeader2,Detail,GroupFooter2,DayFooter,GroupFooter1,"
         "PageFooter,ReportFooter|G:Name,G:Day,G:Amount"},
        {"CRemoveReportGroupAreaPairAction",
         [](T& t, bool noRequest) {
             // Group indexes start at 0, so item 1 is the second group, G:Amount. Its areas are
             // GroupHeader2 and GroupFooter2, numbered from 1 in their names.
             ComPtr<sa::IPQXGroup> group;
             EXPECT_EQ(datadeftest::groupsOf(t.data_.get())->get_Item(1, group.put()), S_OK);
             // The pair is made of copies, so the areas in the report stay where they are until
             // the action is submitted.
             const auto pair = t.pairOf(t.copyOfArea(u"GroupHeader2"), t.copyOfArea(u"GroupFooter2"));
             return withBag(tolvark::newRemoveReportGroupAreaPairAction(t.core(), 1024),
                            bagOf({{u"GroupIndex", ComVariant(1)},
                                   {u"Group", objectValue(group.get())},
                                   {u"AreaPair", objectValue(pair.get())}}),
                            noRequest);
         },
         265, 264, "Removing(2) Data.Removing(2,1,G:Amount) Data.Removed(2,1,G:Amount) Removed(2)",
         "Adding(2) Data.Adding(2,1,G:Amount) Data.Added(2,1,G:Amount) Added(2)",
         [](T& t) { return t.areaNames() + "|" + t.groupNames(); },
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter|"
         "G:Name,G:Amount",
         "ReportHeader,PageHeader,GroupHeader1,Detail,GroupFooter1,PageFooter,ReportFooter|G:Name"},
        {"CMoveReportGroupAreaPairAction",
         [](T& t, bool noRequest) {
             // The backward bag is the forward one with From and To exchanged. Moving group 0 to 1
             // swaps the headers to GroupHeader2,GroupHeader1 and the footers to
             // GroupFooter1,GroupFooter2, which keeps each pair nested around Detail.
             return withBags(tolvark::newMoveReportGroupAreaPairAction(t.core(), 1024),
                             bagOf({{u"From", ComVariant(0)}, {u"To", ComVariant(1)}}),
                             bagOf({{u"From", ComVariant(1)}, {u"To", ComVariant(0)}}), noRequest);
         },
         266, 266, "Changing(3) Data.Moving(2,0,1,G:Name) Data.Moved(2,0,1,G:Name) Changed(3)",
         "Changing(3) Data.Moving(2,1,0,G:Name) Data.Moved(2,1,0,G:Name) Changed(3)",
         [](T& t) { return t.areaNames() + "|" + t.groupNames(); },
         "ReportHeader,PageHeader,GroupHeader1,GroupHeader2,Detail,GroupFooter2,GroupFooter1,PageFooter,ReportFooter|"
         "G:Name,G:Amount",
         "ReportHeader,PageHeader,GroupHeader2,GroupHeader1,Detail,GroupFooter1,GroupFooter2,PageFooter,ReportFooter|"
         "G:Amount,G:Name"},
        {"CMoveResultFieldAction2",
         [](T& t, bool) {
             // This action takes two indexes instead of a bag, and the row ignores the no-request
             // flag because its requests are numbered -1 either way. Moving field 0 to 1 turns
             // ID,Name into Name,ID.
             const auto action = tolvark::newMoveResultFieldAction2(t.core(), 1024);
             EXPECT_EQ(action->SetMoveTarget(0, 1), S_OK);
             return ComPtr<IUnknown>(unitOf(action));
         },
         -1, -1, "Data.Moving(1,0,1,ID) Data.Moved(1,0,1,ID)", "Data.Moving(1,1,0,ID) Data.Moved(1,1,0,ID)",
         [](T& t) { return t.resultFieldNames(); }, "ID,Name", "Name,ID"},
    };
    return rows;
}

// The bag a GenericRequest carried, as the agent wrote it down ("" for none).
std::string sentBag(const AgentCall& call)
{
    // The text describes the bag's contents, so two equal results mean equal contents and not the
    // same bag object.
    const platform::reportserver::RequestValue* bag = call.argument("PropertyBag");
    return bag != nullptr ? bag->describe() : std::string();
}

// One fresh report per class.
class ReportDefActionsClassTest : public ReportDefActionsTest, public ::testing::WithParamInterface<std::size_t> {
public:
    const ActionRow& row() const { return actionRows()[GetParam()]; }
};

// The end of the range is exclusive, so the indexes run from 0 to 12.
INSTANTIATE_TEST_SUITE_P(Classes, ReportDefActionsClassTest, ::testing::Range<std::size_t>(0, 13),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // The row's name becomes part of the test name. gtest wants these
                             // unique and made of letters, digits and underscores, which plain
                             // class names satisfy.
                             return std::string(actionRows()[info.param].name);
                         });

// Guards the fixed range above: a row added without raising the 13 would otherwise be left out of
// the parameterised tests unnoticed.
TEST(ReportDefActionsTable, HasARowPerClass)
{
    EXPECT_EQ(actionRows().size(), 13u);
}

// Takes one action through Do, undo and redo, clearing the records before each step so that the
// events and requests counted belong to that step alone.
TEST_P(ReportDefActionsClassTest, SendsItsNumbersAndBagAndChangesTheLayoutBothWays)
{
    {
        const ActionRow& row = this->row();
        // Stops at once if the fixture's layout is not what the row expects, since the later
        // comparisons would then say nothing about the action.
        ASSERT_EQ(row.look(*this), row.before);
        const ComPtr<IUnknown> action = row.make(*this, false);
        // Whatever was recorded while the action was being built is dropped here, so the next
        // checks see the submit alone.
        forget();

        ASSERT_NO_THROW(submit(action.get()));
        EXPECT_EQ(row.look(*this), row.after);
        EXPECT_EQ(heardText(), row.doEvents);
        const std::vector<AgentCall> done = actionRequests();
        // Fatal, because the lines below index the first entry. A request numbered -1 is recorded
        // too, so the result field move also yields one entry here, with its sent flag false.
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].id, row.doId);
        EXPECT_EQ(done[0].requestClass, "GenericRequest");
        EXPECT_EQ(done[0].sent, row.doId != -1);
        const std::string bag = sentBag(done[0]);
        // The argument is dereferenced directly in this branch, so it is kept for the rows that
        // carry a bag. For the result field move the lookup gives null, which sentBag turns into
        // an empty string.
        if (row.doId != -1) {
            EXPECT_EQ(done[0].argument("PropertyBag")->kind, platform::reportserver::RequestValue::Kind::PropertyBag);
            EXPECT_NE(bag, "");
        } else {
            EXPECT_EQ(bag, "") << "the move carries nothing";
        }
        EXPECT_EQ(undoable(), 1u);

        forget();
        ASSERT_EQ(undo(), S_OK);
        EXPECT_EQ(row.look(*this), row.before);
        EXPECT_EQ(heardText(), row.undoEvents);
        const std::vector<AgentCall> undone = actionRequests();
        ASSERT_EQ(undone.size(), 1u);
        EXPECT_EQ(undone[0].id, row.undoId);
        EXPECT_EQ(undone[0].sent, row.undoId != -1);
        // Tells by class name whether undo reuses Do's bag. The search is case-sensitive, so
        // MoveReport matches CMoveReportGroupAreaPairAction but not the CRemoveReport classes.
        // CMoveResultFieldAction2 counts as a one-bag row, and its check compares two empty
        // strings. A new two-bag class has to match one of these words.
        const bool oneBag = std::string(row.name).find("Modify") == std::string::npos &&
                            std::string(row.name).find("Set") == std::string::npos &&
                            std::string(row.name).find("MoveReport") == std::string::npos;
        if (oneBag) {
            EXPECT_EQ(sentBag(undone[0]), bag) << "undo sends the bag Do sent";
        } else {
            EXPECT_NE(sentBag(undone[0]), bag) << "undo sends the backward bag";
        }

        // Redo has to repeat Do from the state undo left: the same layout and the same request
        // number, again as a single request.
        forget();
        ASSERT_EQ(redo(), S_OK);
        EXPECT_EQ(row.look(*this), row.after);
        ASSERT_EQ(actionRequests().size(), 1u);
        EXPECT_EQ(actionRequests()[0].id, row.doId);
    }
}

// The flag affects what goes to the agent and not the local edit, so the layout is still expected
// to change and to come back.
TEST_P(ReportDefActionsClassTest, WithTheNoRequestFlagBothRequestsAreNumberedMinusOneAndNothingIsSent)
{
    {
        const ActionRow& row = this->row();
        const ComPtr<IUnknown> action = row.make(*this, true);
        forget();
        ASSERT_NO_THROW(submit(action.get()));
        EXPECT_EQ(row.look(*this), row.after);
        ASSERT_EQ(undo(), S_OK);
        EXPECT_EQ(row.look(*this), row.before);
        // Nothing is cleared between Do and undo, so this list holds one request from each of
        // them.
        const std::vector<AgentCall> requests = actionRequests();
        ASSERT_EQ(requests.size(), 2u);
        for (const AgentCall& call : requests) {
            EXPECT_EQ(call.id, -1);
            EXPECT_FALSE(call.sent);
        }
        EXPECT_TRUE(agent_->sentIds().empty());
    }
}

TEST_F(ReportDefActionsTest, SetParametersKeepsACopyAndAcceptsNull)
{
    const auto action = tolvark::newAddReportObjectAction(core(), 1024);
    const auto added = textObject(u"Text1");
    const auto bag = insertDelete(u"Details", added.get(), 0);
    ASSERT_EQ(action->SetParameters(bag.get()), S_OK);
    // Later changes to the caller's bag and to the object in it do not reach the action.
    ASSERT_EQ(bag->put_Value(ComBstr(u"InsDelGeneric_Index").get(), ComVariant(2).get()), S_OK);
    ASSERT_EQ(added->put_Name(ComBstr(u"Renamed").get()), S_OK);
    // A null bag leaves the one held.
    ASSERT_EQ(action->SetParameters(nullptr), S_OK);

    ASSERT_NO_THROW(submit(unitOf(action)));
    // Had the action shared the caller's bag, the object would have gone in at index 2 as Renamed.
    // Text1 at the front shows that both the index of 0 and the name were taken when SetParameters
    // was called.
    EXPECT_EQ(objectNames(u"Details"), "Text1,Old,NameField");
    // The report holds its own copy: the caller's object is not in it.
    EXPECT_NE(objectAt(u"Details", 0).get(), added.get());
}

// Calls the commits directly, without the undo manager, for one action with a single bag and one
// with two. SetParameters accepts null and leaves nothing held, so the missing bag is noticed at
// commit. The empty event text shows that this happens before the sinks are told.
TEST_F(ReportDefActionsTest, AnActionWithoutParametersFailsBeforeAnyoneHearsOfIt)
{
    const auto action = tolvark::newAddReportObjectAction(core(), 1024);
    ASSERT_EQ(action->SetParameters(nullptr), S_OK);
    EXPECT_EQ(action->CommitAdd(), E_POINTER);
    const auto modify = tolvark::newSetReportSectionPropertiesAction(core(), 1024);
    ASSERT_EQ(modify->SetParameters(nullptr, nullptr), S_OK);
    EXPECT_EQ(modify->CommitModify(VARIANT_FALSE), E_POINTER);
    EXPECT_EQ(heardText(), "");
    EXPECT_EQ(objectNames(u"Details"), "Old,NameField");
}

TEST_F(ReportDefActionsTest, AnOnAddingVetoWithoutErrorInfoLeavesTheReportAsItWas)
{
    // The sink refuses the event that comes before the change, with an error code and no error
    // object.
    reportSink_->vetoOn(reportevent::adding, -2147467259);
    const auto action = tolvark::newAddReportObjectAction(core(), 1024);
    ASSERT_EQ(action->SetParameters(insertDelete(u"Details", textObject(u"Text1").get(), 0).get()), S_OK);

    // Submit reports the failure as a thrown _com_error, which the helper catches and returns. The
    // refusal ends the work early: no Added follows, the agent is sent nothing and no undo unit is
    // kept.
    const _com_error error = sa_error::test::raised([&] { submit(unitOf(action)); });
    EXPECT_EQ(error.Error(), static_cast<HRESULT>(-2147467259));
    EXPECT_EQ(objectNames(u"Details"), "Old,NameField");
    EXPECT_EQ(heardText(), "Adding(5)");
    EXPECT_TRUE(agent_->sentIds().empty());
    EXPECT_EQ(undoable(), 0u);

    // The commit itself returns the sink's code, with no error information of the sink's.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(action->CommitAdd(), static_cast<HRESULT>(-2147467259));
    ComPtr<IErrorInfo> info;
    EXPECT_NE(GetErrorInfo(0, info.put()), S_OK) << "no error information";
}

TEST_F(ReportDefActionsTest, UndoOfAModifyAppliesTheBackwardBagAndNamesItInTheEvents)
{
    const auto action = tolvark::newSetReportSectionPropertiesAction(core(), 1024);
    const auto forward = bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")}, {u"Height", ComVariant(500)}});
    const auto backward = bagOf({{u"ModifyGeneric_HostName", ComVariant(u"Details")}, {u"Height", ComVariant(250)}});
    ASSERT_EQ(action->SetParameters(forward.get(), backward.get()), S_OK);
    ASSERT_NO_THROW(submit(unitOf(action)));
    // The sink's record is not cleared in this test, so the count marks where the calls made by
    // undo begin.
    const std::size_t before = reportSink_->callCount();
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(sectionHeight(u"Details"), "250");

    const std::vector<testsupport::SinkCall> calls = reportSink_->calls();
    ASSERT_EQ(calls.size(), before + 2);
    for (std::size_t i = before; i < calls.size(); ++i) {
        // The second argument of the event is the object being changed. Its type is checked first,
        // because pdispVal is the valid member of the VARIANT union only for VT_DISPATCH.
        const VARIANT& object = calls[i].args[1].get();
        ASSERT_EQ(object.vt, VT_DISPATCH);
        // Compares pointers, not contents. The add action works from a copy of its bag, whereas
        // the listeners here must be given the very bag that was passed to SetParameters.
        EXPECT_EQ(object.pdispVal, static_cast<IDispatch*>(backward.get())) << "the backward bag itself";
    }
    EXPECT_EQ(calls[before].dispId, reportevent::changing);
    EXPECT_EQ(calls[before + 1].dispId, reportevent::changed);
}

TEST_F(ReportDefActionsTest, ErrorInformationIsPromisedForTheRequestActionOnly)
{
    // One action of each shape: a single bag, two bags and none. The actions are temporaries that
    // end with their own initialiser, so the array's pointers keep them alive.
    const ComPtr<IUnknown> actions[] = {
        ComPtr<IUnknown>(unitOf(tolvark::newAddReportObjectAction(core(), 1024))),
        ComPtr<IUnknown>(unitOf(tolvark::newModifyReportObjectAction(core(), 1024))),
        ComPtr<IUnknown>(unitOf(tolvark::newMoveResultFieldAction2(core(), 1024))),
    };
    for (const ComPtr<IUnknown>& action : actions) {
        ComPtr<ISupportErrorInfo> support;
        ASSERT_EQ(action->QueryInterface(IID_ISupportErrorInfo, support.putVoid()), S_OK);
        // S_OK promises error information for that interface and S_FALSE denies it. Three of the
        // interfaces the actions answer to are therefore expected to give S_FALSE.
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISARequestAction::iid), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISAOleUndoUnit::iid), S_FALSE);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IOleUndoUnit::iid), S_FALSE);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
        // The undo unit's interfaces are still answered, and the agent's request action is the
        // action's dispatch face.
        ComPtr<IOleUndoUnit> unit;
        EXPECT_EQ(action->QueryInterface(IOleUndoUnit::iid, unit.putVoid()), S_OK);
        ComPtr<ISARequestAction> requestAction;
        ASSERT_EQ(action->QueryInterface(ISARequestAction::iid, requestAction.putVoid()), S_OK);
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(action->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
        // Compares the pointer from QueryInterface with the IDispatch base of the request action,
        // so a caller asking for IDispatch gets the request action's methods.
        EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(requestAction.get()));
        ComPtr<ISARequest> request;
        // No parameters have been set on these actions, and a Do request can still be created from
        // them.
        EXPECT_EQ(requestAction->CreateDoRequest(request.put()), S_OK);
        EXPECT_TRUE(request);
    }
    // The data definition's actions answer as they did.
    const auto other = tolvark::newAddResultFieldAction(core().dataDefController(), 1024);
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(static_cast<ISAOleUndoUnit*>(other.get())->QueryInterface(IID_ISupportErrorInfo, support.putVoid()),
              S_OK);
    // This is the same question that the report definition's actions answer with S_FALSE, so the
    // two families must not be given one shared answer.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ISAOleUndoUnit::iid), S_OK);
}

}  // namespace
