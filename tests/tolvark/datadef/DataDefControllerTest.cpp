// The data-definition controller as a client drives it: emptying and filling its data definition
// (ResetData, UpdateData) with their events, requests and undo units; transactions; the modified
// flag; a sink's veto and a refused send; and the agent a change to the server needs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/GermanBesideTheLibrary.h"
#include "tests/tolvark/datadef/DataDefSupport.h"
#include "tolvark/action_datadef_addremove.h"

namespace datadeftest {
namespace {

using tolvark::CDataDefController;

// Drives the controller through its COM interface and observes it from four sides: the
// definition's text, the events heard by a sink, the requests logged by a fake agent, and the undo
// stack. UpdateData adds parameters, formulas, groups, result fields, sorts and filter items one
// by one, and ResetData removes them in the opposite order. For a server change an item passes
// through its announcing event, the change itself, the closing event, the request and the filing
// of an undo unit. The failure tests stop that sequence at different steps and check what is left.
// Client-only calls skip the agent and the undo stack.
class DataDefControllerTest : public DataDefFixture {
protected:
    // A local definition with one item of every kind but the group filter's, which has two:
    // P1, P2 / F1 / groups on ID and Name / a sort on ID / results ID, Name / {ID} = 1 / two items.
    ComPtr<sa::IPQXDataDefinition> fullDefinition()
    {
        // The items here refer to the database's own fields, as those of a definition already in
        // use do. The source definition below uses a client's fields instead.
        const ComPtr<sa::IPQXField> id = own(u"ID");
        const ComPtr<sa::IPQXField> name = own(u"Name");
        DefinitionLayout layout;
        layout.parameterFields = {as<sa::IPQXField>(newParameter(u"P1").get()),
                                  as<sa::IPQXField>(newParameter(u"P2").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"F1", u"{T.ID} * 2").get())};
        layout.groups = {newGroup(id.get()), newGroup(name.get())};
        layout.sorts = {newSort(id.get())};
        layout.resultFields = {id, name};
        layout.recordFilterItems = {newRangeItem(id.get(), 0, {ComVariant(1)})};
        // Two items make the order of removal visible: with a single one, first-to-last and
        // last-to-first would look alike.
        layout.groupFilterItems = {newRangeItem(name.get(), 0, {ComVariant(u"A")}), newOperator(u"AND")};
        return newDefinition(layout);
    }

    // A client's definition to fill the controller's from: parameters Q1, Q2; formula G1; groups on
    // Name, ID; results Amount, ID, Name; optionally a sort on Day and a record-filter item.
    static ComPtr<sa::IPQXDataDefinition> sourceDefinition(bool withSortAndFilter)
    {
        // Each field is a separate client object, so a test can tell whether UpdateData kept it or
        // replaced it by the database's. The names Q1, Q2 and G1 do not occur in the full
        // definition.
        DefinitionLayout layout;
        layout.parameterFields = {as<sa::IPQXField>(newParameter(u"Q1").get()),
                                  as<sa::IPQXField>(newParameter(u"Q2").get())};
        layout.formulaFields = {as<sa::IPQXField>(newFormula(u"G1", u"{T.Amount} + 1").get())};
        layout.groups = {newGroup(newDatabaseField(u"Name", text).get()), newGroup(newDatabaseField(u"ID").get())};
        // The order differs from the one used in the full definition, so a result that ignored the
        // source's order would be noticed.
        layout.resultFields = {newDatabaseField(u"Amount"), newDatabaseField(u"ID"), newDatabaseField(u"Name", text)};
        if (withSortAndFilter) {
            layout.sorts = {newSort(newDatabaseField(u"Day", date).get(), 1)};
            layout.recordFilterItems = {newRangeItem(newDatabaseField(u"ID").get(), 4, {ComVariant(3)})};
        }
        return newDefinition(layout);
    }

    std::string itemText(const ComPtr<sa::IPQXFilterItem>& item) const { return objectText(item.get()); }
};

// ---- ResetData ----

TEST_F(DataDefControllerTest, ResetDataClientOnlyEmptiesItemByItemInOrderAndSendsNothing)
{
    const ComPtr<sa::IPQXDataDefinition> full = fullDefinition();
    useDefinition(full);
    // The item texts are taken now because the reset removes the items, and the expected events
    // need their wording.
    const std::string nameItem = objectText(cpp().GetFilterItem(groupFilterKind, 0).get());
    const std::string idItem = objectText(cpp().GetFilterItem(recordFilterKind, 0).get());

    ASSERT_EQ(resetData(true), S_OK);

    // Each entry reads event(kind,index,item). Within a collection the last item goes first, so
    // the indexes of those still waiting do not shift: P2 leaves from 1, then P1 from 0.
    const Texts expected = {
        // group filter, last item first; then the record filter
        "Removing(5,1,AND)", "Removed(5,1,AND)", "Removing(5,0," + nameItem + ")", "Removed(5,0," + nameItem + ")",
        "Removing(4,0," + idItem + ")", "Removed(4,0," + idItem + ")",
        // sorts, result fields, groups, formula fields, parameter fields: UpdateData's order reversed
        "Removing(3,0,S:ID)", "Removed(3,0,S:ID)", "Removing(1,1,Name)", "Removed(1,1,Name)", "Removing(1,0,ID)",
        "Removed(1,0,ID)", "Removing(2,1,G:Name)", "Removed(2,1,G:Name)", "Removing(2,0,G:ID)", "Removed(2,0,G:ID)",
        "Removing(7,0,F1)", "Removed(7,0,F1)", "Removing(6,1,P2)", "Removed(6,1,P2)", "Removing(6,0,P1)",
        "Removed(6,0,P1)"};
    EXPECT_EQ(heard(), expected);
    // The text lists results, groups, sorts, parameters, formulas, record filter and group filter,
    // in this order; empty brackets mean that no item is left.
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    // A client-only reset does not touch the agent at all and leaves nothing to undo.
    EXPECT_TRUE(agent_->calls().empty()) << agent_->logText();
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DataDefControllerTest, ResetDataWithoutDefinitionDoesNothing)
{
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    // Clears what setting the definition may have recorded, so that the checks below speak of the
    // reset alone.
    forget();
    EXPECT_EQ(resetData(false), S_OK);
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(agent_->calls().empty());
}

TEST_F(DataDefControllerTest, ResetDataFilesAUnitPerItemThatUndoesThatItem)
{
    useDefinition(fullDefinition());
    ComPtr<sa::IPQXDataDefinition> before;
    // A deep copy is needed as reference, because the reset empties the very definition that is
    // being compared.
    ASSERT_EQ(local()->Clone(VARIANT_TRUE, before.put()), S_OK);
    const std::string beforeText = localText();

    ASSERT_EQ(resetData(false), S_OK);
    // One request per item in the order of removal: two group-filter items (127), one
    // record-filter item (126), a sort (123), two results (115), two groups (119), a formula (143)
    // and two parameters (140). That makes eleven, matching the count of units.
    EXPECT_EQ(sent(), (std::vector<LONG>{127, 127, 126, 123, 115, 115, 119, 119, 143, 140, 140}));
    EXPECT_EQ(undoable(), 11u);
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");

    // Undone one by one, each unit puts back its own item at its own place.
    agent_->clearLog();
    // The last unit filed is undone first, so the items return in the order in which UpdateData
    // would add them, starting with the parameters.
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(undo(), S_OK) << "undo " << i;
    }
    // Most kinds have one request for removing and another for adding, such as 140 and 139 for
    // parameters. The filters use the same request both ways, 126 for records and 127 for groups.
    EXPECT_EQ(sent(), (std::vector<LONG>{139, 139, 142, 118, 118, 114, 114, 122, 126, 127, 127}));
    EXPECT_EQ(localText(), beforeText);
    // The text leaves out some properties, such as a sort's direction, so the definitions are also
    // compared as a whole.
    EXPECT_TRUE(definitionsEqual(local().get(), before.get())) << localText();
}

// A summary per group needs its group: undone, the reset puts the group back before the summary,
// and redone it takes the summary away before the group.
TEST_F(DataDefControllerTest, ResetDataOfASummaryOfAGroupUndoesAndRedoesWhole)
{
    // The summary and the group list share this one group object, so the definition is consistent
    // from the start.
    const ComPtr<sa::IPQXGroup> byName = newGroup(own(u"Name").get());
    DefinitionLayout layout;
    layout.groups = {byName};
    layout.resultFields = {own(u"ID"), as<sa::IPQXField>(newSummary(own(u"ID").get(), byName.get()).get())};
    useDefinition(newDefinition(layout));
    ComPtr<sa::IPQXDataDefinition> full;
    // This copy and the one taken after the reset are the two states between which undo and redo
    // must move.
    ASSERT_EQ(local()->Clone(VARIANT_TRUE, full.put()), S_OK);

    ASSERT_EQ(resetData(false), S_OK);
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    ComPtr<sa::IPQXDataDefinition> empty;
    ASSERT_EQ(local()->Clone(VARIANT_TRUE, empty.put()), S_OK);
    const std::size_t units = undoable();
    // Three items give three units: the summary goes first, then ID, then the group. Undo runs
    // backwards, so the group is there again before the summary that needs it.
    ASSERT_EQ(units, 3u);
    for (std::size_t i = 0; i < units; ++i) {
        ASSERT_EQ(undo(), S_OK) << "undo " << i;
    }
    EXPECT_TRUE(definitionsEqual(local().get(), full.get())) << localText();
    for (std::size_t i = 0; i < units; ++i) {
        ASSERT_EQ(redo(), S_OK) << "redo " << i;
    }
    EXPECT_TRUE(definitionsEqual(local().get(), empty.get())) << localText();
    // The redone units have moved back to the undo stack in full, so the whole cycle could start
    // again.
    EXPECT_EQ(redoable(), 0u);
    EXPECT_EQ(undoable(), units);
}

// ---- UpdateData ----

TEST_F(DataDefControllerTest, UpdateDataWithoutDefinitionIsInvalid)
{
    // A missing source is refused as an invalid argument before the agent is called at all.
    EXPECT_EQ(updateData(nullptr, false), E_INVALIDARG);
    EXPECT_EQ(controller_->UpdateData(nullptr, VARIANT_FALSE), E_INVALIDARG);
    EXPECT_EQ(takeReported().sourceFile, unit);
    EXPECT_TRUE(agent_->calls().empty());
}

TEST_F(DataDefControllerTest, UpdateDataRefusesADefinitionHoldingMoreThanParameters)
{
    DefinitionLayout layout;
    // A single sort is enough for the refusal. Only parameters may already be in the definition,
    // as the next test shows with P0.
    layout.sorts = {newSort(own(u"ID").get())};
    useDefinition(newDefinition(layout));

    EXPECT_EQ(controller_->UpdateData(sourceDefinition(true).get(), VARIANT_FALSE), errInternal);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.hr, errInternal);
    EXPECT_EQ(reported.description, u"Unable to update report data definition.");
    EXPECT_EQ(reported.sourceFile, unit);
    // The sort that was there stays and nothing of the source has come in, so the check runs
    // before the first item is added.
    EXPECT_EQ(localText(), "R[] G[] S[S:ID] P[] F[] RF[] GF[]");
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(agent_->calls().empty());
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DataDefControllerTest, UpdateDataAppendsParametersKeepsOrderAndSendsEachItem)
{
    DefinitionLayout layout;
    // P0 shows that existing parameters are kept and the new ones go behind them.
    layout.parameterFields = {as<sa::IPQXField>(newParameter(u"P0").get())};
    useDefinition(newDefinition(layout));

    ASSERT_EQ(updateData(sourceDefinition(true).get(), false), S_OK);

    EXPECT_EQ(parameterTexts(local().get()), "P0,Q1,Q2");
    EXPECT_EQ(formulaTexts(local().get()), "G1");
    EXPECT_EQ(groupTexts(local().get()), "G:Name,G:ID");
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount,ID,Name");
    EXPECT_EQ(sortTexts(local().get()), "S:Day");
    // With one item the filter's text equals that item's text, so the comparison needs no
    // spelled-out expression.
    EXPECT_EQ(filterText(local().get(), recordFilterKind), itemText(cpp().GetFilterItem(recordFilterKind, 0)));
    // Ten requests: two parameters (139), a formula (142), two groups (118), three results (114),
    // a sort (122) and a record-filter item (126).
    EXPECT_EQ(sent(), (std::vector<LONG>{139, 139, 142, 118, 118, 114, 114, 114, 122, 126}));
    EXPECT_EQ(undoable(), 10u);
    EXPECT_TRUE(cpp().modified());

    // The definition refers to the database's own fields, not to the client's.
    EXPECT_EQ(cpp().GetResultField(1).get(), own(u"ID").get());
    // The fields nested inside the groups, sorts and range items must be resolved too, not only
    // the result fields themselves.
    ComPtr<sa::IPQXField> condition;
    ASSERT_EQ(cpp().GetGroup(0)->get_ConditionField(condition.put()), S_OK);
    EXPECT_EQ(condition.get(), own(u"Name").get());
    ComPtr<sa::IPQXField> sortField;
    ASSERT_EQ(cpp().GetSort(0)->get_SortField(sortField.put()), S_OK);
    EXPECT_EQ(sortField.get(), own(u"Day").get());
    ComPtr<sa::IPQXField> rangeField;
    ASSERT_EQ(as<sa::IPQXFieldRangeFilterItem>(cpp().GetFilterItem(recordFilterKind, 0).get())
                  ->get_RangeField(rangeField.put()),
              S_OK);
    EXPECT_EQ(rangeField.get(), own(u"ID").get());
}

TEST_F(DataDefControllerTest, UpdateDataFiresEachItemsEventsAtItsIndex)
{
    ASSERT_EQ(updateData(sourceDefinition(false).get(), true), S_OK);
    // For parameters and formulas the announcing event carries -1, a request to append, and only
    // the closing event tells the index. Groups and result fields carry their final index in both
    // events.
    const Texts expected = {"Adding(6,-1,Q1)",  "Added(6,0,Q1)",   "Adding(6,-1,Q2)",    "Added(6,1,Q2)",
                            "Adding(7,-1,G1)",  "Added(7,0,G1)",   "Adding(2,0,G:Name)", "Added(2,0,G:Name)",
                            "Adding(2,1,G:ID)", "Added(2,1,G:ID)", "Adding(1,0,Amount)", "Added(1,0,Amount)",
                            "Adding(1,1,ID)",   "Added(1,1,ID)",   "Adding(1,2,Name)",   "Added(1,2,Name)"};
    EXPECT_EQ(heard(), expected);
    EXPECT_TRUE(agent_->calls().empty()) << "a client-only update tells the server nothing";
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DataDefControllerTest, UndoingTheLastTwoUnitsOfAnUpdateTakesOutTheLastTwoItems)
{
    ASSERT_EQ(updateData(sourceDefinition(false).get(), false), S_OK);
    ASSERT_EQ(resultFieldTexts(local().get()), "Amount,ID,Name");
    agent_->clearLog();

    // The results were the last items added, so the two newest units belong to Name and then ID.
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount,ID");
    ASSERT_EQ(undo(), S_OK);
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount");
    // Undoing is a change like any other for the server: each step sends the remove request, 115.
    EXPECT_EQ(sent(), (std::vector<LONG>{115, 115}));
    // The groups were added earlier and their units have not been undone, so they must still be
    // there.
    EXPECT_EQ(groupTexts(local().get()), "G:Name,G:ID");

    // Redone, they come back where they were.
    ASSERT_EQ(redo(), S_OK);
    // The redo order mirrors the undo order: ID returns first at index 1, then Name at 2.
    ASSERT_EQ(redo(), S_OK);
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount,ID,Name");
}

TEST_F(DataDefControllerTest, UpdateDataMakesADefinitionWhenItHoldsNone)
{
    // Without a definition there is nothing that could hold more than parameters, so UpdateData
    // creates an empty one and fills it.
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    ASSERT_EQ(updateData(sourceDefinition(true).get(), true), S_OK);
    ASSERT_TRUE(local());
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount,ID,Name");
    EXPECT_EQ(sortTexts(local().get()), "S:Day");
    // The text is "none" if there is no filter and empty if it has no items. Both are ruled out,
    // so the filter was created and also filled.
    EXPECT_NE(filterText(local().get(), recordFilterKind), "none");
    EXPECT_NE(filterText(local().get(), recordFilterKind), "");
}

TEST_F(DataDefControllerTest, UpdateDataStopsAtAFieldTheDatabaseDoesNotHave)
{
    DefinitionLayout layout;
    // The unknown field sits between two good ones, which shows both what happens to the item
    // before it and that the one after it is not reached.
    layout.resultFields = {newDatabaseField(u"ID"), newDatabaseField(u"Missing"), newDatabaseField(u"Name", text)};
    EXPECT_EQ(controller_->UpdateData(newDefinition(layout).get(), VARIANT_FALSE), errFieldNotFound);
    EXPECT_EQ(takeReported().description, u"Database Field Not Found");
    // The first stays, with its unit; the one after the failure was never tried.
    EXPECT_EQ(resultFieldTexts(local().get()), "ID");
    // The update is not rolled back as a whole. The ID field was sent and has its own unit, so a
    // client that wants the earlier state has to undo it.
    EXPECT_EQ(sent(), (std::vector<LONG>{114}));
    EXPECT_EQ(undoable(), 1u);
}

// ---- Submit without an agent ----

TEST_F(DataDefControllerTest, AChangeForTheServerWithoutAgentFailsBeforeAnythingRuns)
{
    useDefinition(fullDefinition());
    const std::string before = localText();
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);

    struct Case {
        const char* name;
        std::function<HRESULT()> run;
    };
    const std::vector<Case> cases = {
        {"ResetData", [&] { return controller_->ResetData(VARIANT_FALSE); }},
        {"UpdateData", [&] { return controller_->UpdateData(sourceDefinition(false).get(), VARIANT_FALSE); }},
    };
    // The full definition would by itself make UpdateData fail with errInternal as well. The
    // description tells the two apart and shows that the agent is checked first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), errInternal);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.description, u"The remote agent is not set");
        EXPECT_EQ(reported.sourceFile, unit);
    }
    EXPECT_EQ(localText(), before);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(undoable(), 0u);

    // An action submitted for the server is refused before its first event.
    const ComPtr<tolvark::CAddResultFieldAction> action = tolvark::newAddResultFieldAction(cpp(), 1024);
    // The target is valid, since -1 appends and ID is a known field, so the missing agent is the
    // only possible reason for the refusal.
    ASSERT_EQ(action->SetAddTarget(-1, newDatabaseField(u"ID").get()), S_OK);
    const Raised submitted = raisedBy([&] { cpp().SubmitAction(static_cast<ISAOleUndoUnit*>(action.get()), false); });
    EXPECT_EQ(submitted.hr, errInternal);
    EXPECT_EQ(submitted.description, u"The remote agent is not set");
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(localText(), before);

    // SendRequest makes the same check itself, so a caller that reaches it without going through
    // an action gets the same error.
    const Raised raised = raisedBy([&] { cpp().SendRequest(203, 0, nullptr); });
    EXPECT_EQ(raised.hr, errInternal);
    EXPECT_EQ(raised.description, u"The remote agent is not set");
}

TEST_F(DataDefControllerTest, TheMissingAgentIsToldInTheControllersLanguage)
{
    // A named object keeps the German resources in place until the test ends; a temporary would be
    // gone before the message is looked up.
    const testsupport::GermanBesideTheLibrary german(TEST_RES_GERMAN);
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    // 0x0407 is the locale identifier for German in Germany. It is set before the failing call
    // because the text is chosen when the error is raised.
    ASSERT_EQ(controller_->put_LocaleID(0x0407), S_OK);
    EXPECT_EQ(controller_->UpdateData(sourceDefinition(false).get(), VARIANT_FALSE), errInternal);
    EXPECT_EQ(takeReported().description, u"Der Remote-Agent ist nicht gesetzt");
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
}

TEST_F(DataDefControllerTest, AClientOnlyChangeNeedsNoAgent)
{
    // The agent is taken away before both calls, so filling and emptying each have to manage
    // without it.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    ASSERT_EQ(updateData(sourceDefinition(false).get(), true), S_OK);
    EXPECT_EQ(resultFieldTexts(local().get()), "Amount,ID,Name");
    ASSERT_EQ(resetData(true), S_OK);
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DataDefControllerTest, SendRequestHandsBackTheReplyAndRaisesAFailingStatus)
{
    const ComPtr<IPQXResultInfo> reply = FakeRemoteAgent::makeResult(S_OK);
    agent_->respond(203, reply);
    ComPtr<IPQXResultInfo> got;
    EXPECT_EQ(raisedBy([&] { got = cpp().SendRequest(203, 0, nullptr); }).hr, S_OK);
    // The very object the agent answered with is handed back, neither copied nor wrapped.
    EXPECT_EQ(got.get(), reply.get());
    EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:203");

    // Here the call to the agent works, but the result it brings back has a failing status.
    // SendRequest has to look into the reply and raise that status together with the server's
    // text.
    agent_->respond(211, FakeRemoteAgent::makeResult(errInternal, nullptr, u"server says no"));
    const Raised raised = raisedBy([&] { cpp().SendRequest(211, 1, nullptr); });
    EXPECT_EQ(raised.hr, errInternal);
    EXPECT_EQ(raised.description, u"server says no");
}

// ---- A veto and a refused send ----

TEST_F(DataDefControllerTest, TheFirstSinksVetoStopsTheChangeAndReachesTheClient)
{
    // The second sink is advised after the fixture's own, so it stands behind it in the firing
    // order and would hear the event only if the first let it pass.
    const ComPtr<testsupport::RecordingSink> second = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
    const DWORD secondCookie = testsupport::advise(controller_.get(), DIID__IPQXDataDefControllerEvents, second.get());
    const HRESULT refused = static_cast<HRESULT>(0x80040201);
    // The veto comes with error information of its own, so the test can follow both the code and
    // the text to the client.
    sink_->vetoOn(event::adding, refused, clientError(refused, u"refused by sink").get());

    DefinitionLayout layout;
    layout.resultFields = {newDatabaseField(u"ID")};
    EXPECT_EQ(updateData(newDefinition(layout).get(), false), refused);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.description, u"refused by sink");

    // Only the announcing event was fired. There is no closing event, since the item did not go
    // in.
    EXPECT_EQ(heard(), (Texts{"Adding(1,0,ID)"}));
    EXPECT_EQ(second->callCount(), 0u) << "the veto stops the firing at the first sink";
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    // The veto comes before the request and the undo unit, so neither exists and the modified flag
    // stays down.
    EXPECT_TRUE(agent_->sentIds().empty()) << agent_->logText();
    EXPECT_EQ(undoable(), 0u);
    EXPECT_FALSE(cpp().modified());
    testsupport::unadvise(controller_.get(), DIID__IPQXDataDefControllerEvents, secondCookie);
}

TEST_F(DataDefControllerTest, ASendTheServerRefusesIsTakenBackAndFilesNoUnit)
{
    // Makes the first forwarded request fail, which is after the item has already been added
    // locally.
    agent_->failAt(AgentOperation::ForwardRequest, 1, E_FAIL);
    DefinitionLayout layout;
    layout.resultFields = {newDatabaseField(u"ID")};
    EXPECT_EQ(updateData(newDefinition(layout).get(), false), E_FAIL);
    EXPECT_EQ(localText(), "R[] G[] S[] P[] F[] RF[] GF[]");
    EXPECT_EQ(undoable(), 0u);
    // The list of sent ids holds accepted requests only, so the refused one does not appear in it.
    EXPECT_TRUE(agent_->sentIds().empty());
    // Taking the item back fires its own pair of removing events. A listener that mirrors the
    // definition therefore ends up where it started.
    EXPECT_EQ(heard(), (Texts{"Adding(1,0,ID)", "Added(1,0,ID)", "Removing(1,0,ID)", "Removed(1,0,ID)"}));
}

// ---- Transactions ----

TEST_F(DataDefControllerTest, TransactionsGoThroughTheAgentAndAreAnnounced)
{
    EXPECT_EQ(controller_->BeginTransaction(), S_OK);
    EXPECT_EQ(agent_->openTransactions(), 1);
    EXPECT_EQ(controller_->EndTransaction(), S_OK);
    EXPECT_EQ(agent_->openTransactions(), 0);
    // The exact log shows that a transaction consists of these two calls and brings no other
    // request with it.
    EXPECT_EQ(agent_->logText(), "BeginTransaction,EndTransaction");
    EXPECT_EQ(heard(), (Texts{"BeginTransaction", "EndTransaction"}));

    // A transaction the agent refuses is not announced.
    forget();
    // Set after a begin that worked, so the failure meets the next one.
    agent_->failAt(AgentOperation::BeginTransaction, 1, E_FAIL);
    EXPECT_EQ(controller_->BeginTransaction(), E_FAIL);
    EXPECT_EQ(takeReported().sourceFile, unit);
    EXPECT_TRUE(heard().empty());

    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    // Without an agent a transaction answers E_UNEXPECTED, unlike a data change, which reports
    // errInternal with a description.
    EXPECT_EQ(controller_->BeginTransaction(), E_UNEXPECTED);
    EXPECT_EQ(controller_->EndTransaction(), E_UNEXPECTED);
    EXPECT_TRUE(heard().empty());
}

// ---- The modified flag ----

TEST_F(DataDefControllerTest, EveryNotificationButOfCurrentValuesMarksTheDefinitionModified)
{
    struct Case {
        const char* name;
        // A pointer to the member function lets one table cover the changed, added and removed
        // notifications, which share a signature.
        void (CDataDefController::*notify)(LONG, LONG, IDispatch*);
        LONG kind;
        bool marks;
        const char* heard;
    };
    const Case cases[] = {
        {"changed current values", &CDataDefController::notifyChanged, kind::currentValues, false, "Changed(8,0,null)"},
        {"changed parameter", &CDataDefController::notifyChanged, kind::parameterField, true, "Changed(6,0,null)"},
        {"changed group", &CDataDefController::notifyChanged, kind::group, true, "Changed(2,0,null)"},
        {"added", &CDataDefController::notifyAdded, kind::resultField, true, "Added(1,0,null)"},
        {"removed", &CDataDefController::notifyRemoved, kind::sort, true, "Removed(3,0,null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own controller, because a flag raised by an earlier case would hide
        // one that fails to raise it.
        const ComPtr<IPQXDataDefController> fresh = newController();
        ASSERT_TRUE(fresh);
        const ComPtr<testsupport::RecordingSink> sink = testsupport::makeSink(DIID__IPQXDataDefControllerEvents);
        EventTexts texts;
        texts.attach(*sink);
        const DWORD cookie = testsupport::advise(fresh.get(), DIID__IPQXDataDefControllerEvents, sink.get());
        CDataDefController& controller = *static_cast<CDataDefController*>(fresh.get());
        EXPECT_FALSE(controller.modified());
        (controller.*c.notify)(c.kind, 0, nullptr);
        // The event is fired in either case; current values differ from the rest only in leaving
        // the flag alone.
        EXPECT_EQ(controller.modified(), c.marks);
        EXPECT_EQ(texts.heard(), (Texts{c.heard}));
        testsupport::unadvise(fresh.get(), DIID__IPQXDataDefControllerEvents, cookie);
        // Detaches the handler while texts still exists. It is declared after the sink and so
        // destroyed first, and the sink must not keep a callback into it.
        sink->onInvoke({});
    }
}

TEST_F(DataDefControllerTest, MovesAreAnnouncedWithBothIndexes)
{
    const ComPtr<sa::IPQXField> id = own(u"ID");
    // Only this first event can be refused, so its outcome is returned and checked; the closing
    // event below has nothing to return.
    const platform::com::VetoResult veto = cpp().fireMoving(kind::group, 0, 1, as<IDispatch>(id.get()).get());
    EXPECT_FALSE(veto.vetoed());
    cpp().fireMoved(kind::group, 0, 1, as<IDispatch>(id.get()).get());
    EXPECT_EQ(heard(), (Texts{"Moving(2,0,1,ID)", "Moved(2,0,1,ID)"}));
    // Firing the two events does not raise the flag by itself, in contrast to the notify methods
    // tested above.
    EXPECT_FALSE(cpp().modified());
}

// ---- The interface ----

TEST_F(DataDefControllerTest, TheDispatchTableIsSoundAndTheSubControllersAreHandedOut)
{
    testsupport::expectSoundTable(CDataDefController::dispatchTable());
    ComPtr<IPQXResultFieldController> resultFields;
    EXPECT_EQ(controller_->get_ResultFieldController(resultFields.put()), S_OK);
    EXPECT_TRUE(resultFields);
    ComPtr<IPQXFilterController> filter;
    EXPECT_EQ(controller_->get_RecordFilterController(filter.put()), S_OK);
    EXPECT_EQ(controller_->get_GroupFilterController(filter.put()), S_OK);
    // A null out pointer is refused with E_POINTER rather than written to.
    EXPECT_EQ(controller_->get_ParameterFieldController(nullptr), E_POINTER);

    ComPtr<ISupportErrorInfo> support = as<ISupportErrorInfo>(controller_.get());
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXDataDefController::iid), S_OK);
    EXPECT_TRUE(as<IObjectWithSite>(controller_.get()));
    EXPECT_TRUE(as<IConnectionPointContainer>(controller_.get()));

    ComPtr<sa::IPQXDataDefinition> held;
    EXPECT_EQ(controller_->get_DataDefinition(nullptr), E_POINTER);
    ASSERT_EQ(controller_->get_DataDefinition(held.put()), S_OK);
    // The getter hands out the object that was put in, not a copy, so changes made through it are
    // changes to the controller's definition.
    EXPECT_EQ(held.get(), definition_.get());
    ComPtr<sa::IPQXDatabase> database;
    ASSERT_EQ(controller_->get_Database(database.put()), S_OK);
    EXPECT_EQ(database.get(), database_.get());
    ComVariant locale;
    // Goes through IDispatch by name, as a script would, and so exercises the dispatch table as
    // well as the property.
    EXPECT_EQ(testsupport::callByName(controller_.get(), u"LocaleID", DISPATCH_PROPERTYGET, {}, &locale), S_OK);
    EXPECT_EQ(locale.get().lVal, 1024);
}

TEST_F(DataDefControllerTest, AContainedControllerIsAControllerOfItsOwn)
{
    ComPtr<CDataDefController> contained;
    ASSERT_EQ(raisedBy([&] { contained = CDataDefController::createContained(); }).hr, S_OK);
    ASSERT_TRUE(contained);
    // Both sides are compared as the same interface type, since pointers to different bases of one
    // object could differ without meaning two objects.
    EXPECT_NE(static_cast<IPQXDataDefController*>(contained.get()), controller_.get());
    ComPtr<sa::IPQXDataDefinition> held;
    EXPECT_EQ(contained->get_DataDefinition(held.put()), S_OK);
    // A new contained controller has no definition, and asking for it succeeds with null instead
    // of failing.
    EXPECT_FALSE(held);
    EXPECT_FALSE(contained->modified());
}

}  // namespace
}  // namespace datadeftest
