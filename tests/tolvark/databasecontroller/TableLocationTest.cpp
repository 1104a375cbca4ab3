// Pointing a table of the report at another table: the checks before anything happens, request 250
// both ways, what the local table takes from the reply or from the step's own table, undo, and a
// veto.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tests/tolvark/databasecontroller/TableLocationSupport.h"
#include "tolvark/action_settableconninfo.h"

namespace databasetest {
namespace {

using namespace locationtest;

// Do, undo and redo share this one id, so a test tells the direction only by which table sits in
// CurrentTable and which in NewTable. The canned replies are registered under it too.
constexpr LONG locationRequest = 250;

// Every test works on table B, which stands at index 1 behind A. SetUp gives it server S1, so its
// untouched state reads "B:B@S1/db/u" and a move to movedB() reads "B:B2@S2/db/u".
class TableLocation : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since local(1), the agent and the sink used below
        // come from it.
        DatabaseControllerTest::SetUp();
        ASSERT_EQ(local(1)->put_ConnectionInfo(newConnection(u"S1").get()), S_OK);
        // Clearing the log and marking the sink's position come last in the setup, so that the
        // tests can expect exact lists of requests and events, or empty ones, for their own step
        // alone.
        agent_->clearLog();
        heardBefore_ = sink_->heard().size();
    }

    // Looks the table up anew on each call, so a check after a change, an undo or useDatabase
    // reads the present state and not a pointer kept from before.
    ComPtr<sa::IPQXTable> local(LONG index) const { return tableAt(localCopy().get(), index); }

    HRESULT setTableLocation(sa::IPQXTable* current, sa::IPQXTable* target)
    {
        return call(u"SetTableLocation", {object(current), object(target)});
    }

    // A table aliased B that lives in "B2" on server S2.
    static ComPtr<sa::IPQXTable> movedB(std::u16string_view name = u"B2", std::u16string_view server = u"S2")
    {
        // The alias stays B whatever the name is, because the alias is what ties the new table to
        // the local one. An empty server skips put_ConnectionInfo, which leaves a table that reads
        // "@none", not one with a blank server.
        ComPtr<sa::IPQXTable> table = newTable(u"B", {{u"ID", wholeNumber}}, std::u16string(name));
        if (!server.empty()) {
            EXPECT_EQ(table->put_ConnectionInfo(newConnection(server).get()), S_OK);
        }
        return table;
    }

    // The property bag of the last send of request 250 as "ReportName=|CurrentTable|NewTable".
    std::string lastLocationRequest() const
    {
        const std::vector<AgentCall> calls = agent_->calls();
        // Walks from the newest call back, so after a do and an undo this gives the undo's
        // request.
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (!call->isSend() || call->id != locationRequest) {
                continue;
            }
            EXPECT_EQ(call->requestClass, "GenericRequest");
            const platform::reportserver::RequestValue* bag = call->argument("PropertyBag");
            const platform::reportserver::RequestValue* reportName = bagEntry(bag, "ReportName");
            // An empty report name gives "ReportName=|", while a bag lacking the entry gives
            // "ReportName=absent|". The two tables are read from clones taken at the send, so they
            // show the state at that moment even if the objects changed later.
            return "ReportName=" + (reportName != nullptr ? reportName->describe() : std::string("absent")) + "|" +
                   sentTable(bagEntry(bag, "CurrentTable")) + "|" + sentTable(bagEntry(bag, "NewTable"));
        }
        return "no request";
    }
};

TEST_F(TableLocation, RequestCarriesAnEmptyReportNameAndBothTablesAndUndoSendsThemSwapped)
{
    ASSERT_EQ(setTableLocation(local(1).get(), movedB().get()), S_OK);
    EXPECT_EQ(sentFrom(0), (std::vector<LONG>{locationRequest}));
    EXPECT_EQ(lastLocationRequest(), "ReportName=|B:B@S1/db/u|B:B2@S2/db/u");
    EXPECT_EQ(heard(), (Texts{"Changing(2,-1,B)", "Changed(2,-1,B)"}));
    EXPECT_EQ(undoable(), 1u);

    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(sentFrom(0), (std::vector<LONG>{locationRequest, locationRequest}));
    EXPECT_EQ(lastLocationRequest(), "ReportName=|B:B2@S2/db/u|B:B@S1/db/u");
    // Both directions raise the same two texts, since the events show the alias B, which a move
    // doesn't change.
    EXPECT_EQ(heard(), (Texts{"Changing(2,-1,B)", "Changed(2,-1,B)", "Changing(2,-1,B)", "Changed(2,-1,B)"}));
}

TEST_F(TableLocation, TheRequestGoesWithNoServerTransactionOpenAndTheClientsAreResumed)
{
    // A transaction is opened beforehand to show that the action leaves it for the send and
    // restores it: the count is 0 when the request goes out and 1 again when the call returns.
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    agent_->clearLog();
    ASSERT_EQ(setTableLocation(local(1).get(), movedB().get()), S_OK);
    const std::vector<AgentCall> calls = agent_->calls();
    const auto send = std::find_if(calls.begin(), calls.end(), [](const AgentCall& c) { return c.isSend(); });
    ASSERT_NE(send, calls.end());
    EXPECT_EQ(send->text(), "ExecuteRequest:250") << "the action sends its request itself";
    EXPECT_EQ(send->openTransactions, 0);
    EXPECT_EQ(agent_->openTransactions(), 1);
}

TEST_F(TableLocation, WithoutAnAgentNothingIsHeardOrChanged)
{
    // With no agent the call has to fail before the Changing event, or listeners would be told of
    // a change that can't be sent.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    EXPECT_TRUE(FAILED(setTableLocation(local(1).get(), movedB().get())));
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
}

TEST_F(TableLocation, TheLocalObjectAsCurrentTableIsMovedAndUndoRestoresIt)
{
    // The caller hands in the controller's own table: the action must remember it as it was.
    const ComPtr<sa::IPQXTable> localB = local(1);
    // localB is the very object the step rewrites. If the action kept just this pointer, its
    // "before" table would read B2@S2 after the do, and undo would have nothing to go back to.
    ASSERT_EQ(setTableLocation(localB.get(), movedB().get()), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B2@S2/db/u");
    EXPECT_EQ(tables(), "A,B") << "the alias stays";

    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");

    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B2@S2/db/u");
    // Redo sends the tables in the order of the first do again, not in the swapped order the undo
    // used.
    EXPECT_EQ(lastLocationRequest(), "ReportName=|B:B@S1/db/u|B:B2@S2/db/u");
}

TEST_F(TableLocation, TheReplysTableIsCopiedIntoTheLocalTable)
{
    const ComPtr<sa::IPQXTable> served = movedB(u"B_server", u"S3");
    // The reply differs from the request in both name and server, so the result shows its source:
    // B_server@S3 comes from the reply, B2@S2 would come from the caller's table.
    agent_->respond(locationRequest, FakeRemoteAgent::makeResult(S_OK, served.get()));
    const ComPtr<sa::IPQXTable> target = movedB();
    ASSERT_EQ(setTableLocation(local(1).get(), target.get()), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B_server@S3/db/u");

    // Copied, not shared: later edits of the reply's or the caller's objects reach no local table.
    ASSERT_EQ(connectionOf(served.get())->put_ServerName(ComBstr(u"edited").get()), S_OK);
    ASSERT_EQ(connectionOf(target.get())->put_ServerName(ComBstr(u"edited").get()), S_OK);
    ASSERT_EQ(target->put_Name(ComBstr(u"edited").get()), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B_server@S3/db/u");
    // The request still shows B2@S2 although target now reads "edited", because the logged tables
    // are clones made at the send.
    EXPECT_EQ(lastLocationRequest(), "ReportName=|B:B@S1/db/u|B:B2@S2/db/u");
}

TEST_F(TableLocation, AReplyWithoutATableUsesTheStepsOwnTable)
{
    // A reply object of another kind is no table: the step falls back on the table it was given.
    const ComPtr<sa::IPQXConnectionInfo> notATable = newConnection(u"S9");
    agent_->respond(locationRequest, FakeRemoteAgent::makeResult(S_OK, notATable.get()));
    ASSERT_EQ(setTableLocation(local(1).get(), movedB().get()), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B2@S2/db/u");
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
}

TEST_F(TableLocation, MissingConnectionInformationOnEitherSide)
{
    struct Case {
        const char* what;
        bool localHasOne;
        const char16_t* newServer;  // empty: the new table has none
        const char* after;
        const char* undone;
    };
    // Name and connection are taken over separately. In the second row the new table brings the
    // name B2 but no connection, so the local table keeps S1 and reads "B:B2@S1/db/u"; undo then
    // puts back just the name.
    const Case cases[] = {
        {"the local table has none: it gets a clone of the new one's, and undo takes it away again", false, u"S2",
         "B:B2@S2/db/u", "B:B@none"},
        {"the new table has none: the local one keeps its own", true, u"", "B:B2@S1/db/u", "B:B@S1/db/u"},
        {"neither has one", false, u"", "B:B2@none", "B:B@none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from a fresh database whose tables have no connection information, so
        // nothing of the previous row or of SetUp's S1 carries over. A is kept in front so that B
        // stays at index 1.
        useDatabase(newDatabase({newTable(u"A", {{u"ID", wholeNumber}}), newTable(u"B", {{u"ID", wholeNumber}})}));
        if (c.localHasOne) {
            ASSERT_EQ(local(1)->put_ConnectionInfo(newConnection(u"S1").get()), S_OK);
        }
        const ComPtr<sa::IPQXTable> target = movedB(u"B2", c.newServer);
        ASSERT_EQ(setTableLocation(local(1).get(), target.get()), S_OK);
        EXPECT_EQ(tableText(local(1).get()), c.after);
        // Rows whose new table has no connection skip this check, as there is no object that could
        // be shared.
        if (const ComPtr<sa::IPQXConnectionInfo> given = connectionOf(target.get())) {
            EXPECT_NE(connectionOf(local(1).get()).get(), given.get()) << "a clone, never the caller's object";
        }
        // Undo copies from the table as it was: a table that had no connection information has none
        // again.
        ASSERT_EQ(undoOne(), S_OK);
        EXPECT_EQ(tableText(local(1).get()), c.undone);
    }
}

TEST_F(TableLocation, RefusedBeforeAnythingIsSentOrHeard)
{
    const ComPtr<sa::IPQXTable> noAlias = newTable(u"", {});
    const ComPtr<sa::IPQXTable> unknown = newTable(u"Z", {});
    const ComPtr<sa::IPQXTable> noName = movedB(u"");
    const ComPtr<sa::IPQXTable> target = movedB();
    // The rows below hold raw pointers, so these named pointers must outlive the loop; a temporary
    // from local(1) or movedB() written into a row would be released too early.
    const ComPtr<sa::IPQXTable> localB = local(1);
    struct Case {
        const char* what;
        sa::IPQXTable* current;
        sa::IPQXTable* target;
        HRESULT hr;
        std::u16string message;
    };
    // Each row breaks one rule and keeps the other table valid, so the code and message can come
    // from that check alone.
    const Case cases[] = {
        {"current table without an alias", noAlias.get(), target.get(), qxErrInvalidTableAlias,
         u"Table alias cannot be empty."},
        {"current table not in the report", unknown.get(), target.get(), qxErrTableNotFound,
         u"The table Z does not exist in the document."},
        {"new table without a name", localB.get(), noName.get(), qxErrInvalidTable, u"The table name is missing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(setTableLocation(c.current, c.target), c.hr);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.hr, c.hr);
        EXPECT_EQ(reported.description, c.message);
        EXPECT_EQ(reported.sourceFile, unit);
    }
    // Checked once after the loop, this covers all three refusals together: none sent a request,
    // raised an event or left an undo step.
    EXPECT_TRUE(agent_->sentIds().empty());
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
}

TEST_F(TableLocation, NullTablesAreRefusedWithEPointer)
{
    EXPECT_EQ(setTableLocation(nullptr, movedB().get()), E_POINTER);
    EXPECT_EQ(setTableLocation(local(1).get(), nullptr), E_POINTER);
    EXPECT_TRUE(agent_->sentIds().empty());
}

TEST_F(TableLocation, TheActionCarriesTheReportNameItIsGivenAndNeedsBothTables)
{
    const ComPtr<sa::IPQXTable> target = movedB();
    // The action is made directly here because SetTableLocation sends an empty report name, and a
    // name such as Sub1 can be given only through SetParameters.
    const auto action = tolvark::newSetTableLocationAction(controllerClass(controller_.get()), 0x0409);
    EXPECT_EQ(action->SetParameters(nullptr, nullptr, target.get()), E_POINTER);
    EXPECT_EQ(action->SetParameters(nullptr, local(1).get(), nullptr), E_POINTER);
    // A request needs both tables: an action never given them builds none.
    ComPtr<ISARequest> request;
    // The two refused SetParameters calls must leave nothing half set: the action still counts as
    // having no tables, and the out pointer stays null.
    EXPECT_EQ(action->CreateDoRequest(request.put()), E_UNEXPECTED);
    EXPECT_FALSE(request);

    // The temporary string ends with this statement, yet both commits below send Sub1, so the
    // action has to keep its own copy of the name.
    ASSERT_EQ(action->SetParameters(ComBstr(u"Sub1").get(), local(1).get(), target.get()), S_OK);
    EXPECT_EQ(action->CommitDo(), S_OK);
    EXPECT_EQ(lastLocationRequest(), "ReportName=Sub1|B:B@S1/db/u|B:B2@S2/db/u");
    EXPECT_EQ(action->CommitUndo(), S_OK);
    EXPECT_EQ(lastLocationRequest(), "ReportName=Sub1|B:B2@S2/db/u|B:B@S1/db/u");
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
}

TEST_F(TableLocation, AStepFindsNoTableWhenTheReportLostItsAlias)
{
    const auto action = tolvark::newSetTableLocationAction(controllerClass(controller_.get()), 0x0409);
    ASSERT_EQ(action->SetParameters(nullptr, local(1).get(), movedB().get()), S_OK);
    // B is found when the parameters are set and is gone when the step runs. CommitDo therefore
    // has to look the alias up again in the current database, and must fail before the event and
    // the send.
    useDatabase(newDatabase({newTable(u"A", {{u"ID", wholeNumber}})}));
    EXPECT_EQ(action->CommitDo(), E_INVALIDARG);
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(agent_->sentIds().empty());
}

TEST_F(TableLocation, AVetoStopsTheSendAndChangesNothing)
{
    constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040202);
    // The veto answers the Changing event, which comes before the send. So that event is heard
    // without a Changed, no request goes out, and the listener's own code and text reach the
    // caller unaltered.
    sink_->vetoOn(event::changing, kindTable, vetoCode,
                  ComPtr<IUnknown>(sa_error::test::plainError(u"sink", u"B is locked").get()));
    EXPECT_EQ(setTableLocation(local(1).get(), movedB().get()), vetoCode);
    EXPECT_EQ(takeReported().description, u"B is locked");
    EXPECT_TRUE(agent_->sentIds().empty());
    EXPECT_EQ(heard(), (Texts{"Changing(2,-1,B)"}));
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(TableLocation, AFailedSendLeavesTheLocalTableAsItWas)
{
    agent_->respond(locationRequest, FakeRemoteAgent::makeResult(E_FAIL, nullptr, u"server refused"));
    EXPECT_TRUE(FAILED(setTableLocation(local(1).get(), movedB().get())));
    // Changing is raised before the send and Changed only after it succeeds, so a refused request
    // leaves the first event alone. The local table is written after the reply, which is why there
    // is nothing to roll back.
    EXPECT_EQ(heard(), (Texts{"Changing(2,-1,B)"}));
    EXPECT_EQ(tableText(local(1).get()), "B:B@S1/db/u");
    EXPECT_EQ(undoable(), 0u);
}

}  // namespace
}  // namespace databasetest
