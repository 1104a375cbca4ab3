// The connection-information actions run as the controller's log-on members run them: through the
// agent onto the undo manager, forward and back, with their requests, events and vetoes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/lib/sa_error.h"
#include "shared/lib/submitaction.h"
#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tests/tolvark/databasecontroller/TableLocationSupport.h"
#include "tolvark/action_settableconninfo.h"

namespace databasetest {
namespace {

using namespace locationtest;

// The tests build an action with one of two factories, give it its target and the new connection
// through SetTarget, and run it, mostly by submit, which sends request 152 and files the action
// for undo. Results are read back from three places: the agent's recorded calls, the events the
// sink heard, and the table or connection object itself. Undo and redo send and fire again, so
// calls and events pile up within a test. SetUp sets the baseline these readings start from.
constexpr LONG connectionRequest = 152;
constexpr LONG kindConnInfo = 1;
constexpr LCID english = 0x0409;

class ConnectionInfoAction : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        // Table 0, alias A, starts with S1/db/u, the state an undo must bring back; table 1, alias
        // B, stays without a connection for the test that undoes to none.
        ASSERT_EQ(local(0)->put_ConnectionInfo(newConnection(u"S1").get()), S_OK);
        // Log and event count are reset last, so that whatever set-up itself sent or fired does
        // not show in sentFrom(0) and heard().
        agent_->clearLog();
        heardBefore_ = sink_->heard().size();
    }

    ComPtr<sa::IPQXTable> local(LONG index) const { return tableAt(localCopy().get(), index); }
    tolvark::CDatabaseController& databaseController() const { return controllerClass(controller_.get()); }

    // Runs the action as a unit through the agent and files it on the undo manager.
    HRESULT submit(IUnknown* action) const
    {
        try {
            // A failure arrives here as a thrown _com_error; turning it back into its HRESULT lets
            // the veto test compare it with the sink's own code.
            tolvark::submitAction(action, agent_->asAgent(), manager_.get(), tolvark::SubmitOptions{},
                                  LANGIDFROMLCID(english), "test");
            return S_OK;
        } catch (const _com_error& error) {
            return error.Error();
        }
    }

    // The last send of request 152 as "alias|connection": "-" for no alias set, "absent" for no
    // connection information set.
    std::string lastConnectionRequest() const
    {
        const std::vector<AgentCall> calls = agent_->calls();
        // Searches from the newest call back, because the log is not cleared between a change and
        // its undo: after both it holds S2's request and then S1's, and S1's is the one wanted.
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (!call->isSend() || call->id != connectionRequest) {
                continue;
            }
            EXPECT_EQ(call->requestClass, "ConnectionInfoRequest");
            const platform::reportserver::RequestValue* alias = call->argument("TableAlias");
            return (alias != nullptr ? alias->describe() : std::string("-")) + "|" +
                   sentConnection(call->argument("ConnectionInfo"));
        }
        return "no request";
    }
};

TEST_F(ConnectionInfoAction, ATablesConnectionIsSetAndUndoneWithBothEvents)
{
    const ComPtr<sa::IPQXTable> localA = local(0);
    const ComPtr<sa::IPQXConnectionInfo> given = newConnection(u"S2");
    const auto action = tolvark::newSetTableConnInfoAction(databaseController(), english);
    ASSERT_EQ(action->SetTarget(localA.get(), given.get()), S_OK);
    // The action holds its own clone: an edit of the caller's object after set-up changes nothing.
    ASSERT_EQ(given->put_ServerName(ComBstr(u"edited").get()), S_OK);

    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    EXPECT_EQ(sentFrom(0), (std::vector<LONG>{connectionRequest}));
    EXPECT_EQ(lastConnectionRequest(), "A|S2/db/u");
    EXPECT_EQ(tableConnection(local(0).get()), "S2/db/u");
    EXPECT_NE(connectionOf(local(0).get()).get(), given.get()) << "the table holds a clone";
    // The third part of an event text shows its object: the alias for a table, "object" for a bare
    // connection, "null" for none.
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,A)", "Changed(1,-1,A)"}));
    ASSERT_EQ(undoable(), 1u);

    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(lastConnectionRequest(), "A|S1/db/u");
    EXPECT_EQ(tableConnection(local(0).get()), "S1/db/u");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,A)", "Changed(1,-1,A)", "Changing(1,-1,A)", "Changed(1,-1,A)"}));

    // A null unit asks the undo manager for the top of its redo stack, here the action just
    // undone.
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(tableConnection(local(0).get()), "S2/db/u") << "a redo sets the action's own clone again";
    EXPECT_EQ(lastConnectionRequest(), "A|S2/db/u");
}

TEST_F(ConnectionInfoAction, UndoOntoATableThatHadNoneLeavesItWithout)
{
    ASSERT_EQ(tableConnection(local(1).get()), "none");
    const auto action = tolvark::newSetTableConnInfoAction(databaseController(), english);
    ASSERT_EQ(action->SetTarget(local(1).get(), newConnection(u"S2").get()), S_OK);
    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    EXPECT_EQ(tableConnection(local(1).get()), "S2/db/u");

    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(tableConnection(local(1).get()), "none");
    EXPECT_EQ(lastConnectionRequest(), "B|absent") << "the reverse request names no connection";
}

TEST_F(ConnectionInfoAction, AReportConnectionIsCopiedIntoAndBackWithTheObjectAsEventObject)
{
    const ComPtr<sa::IPQXConnectionInfo> report = newConnection(u"S1");
    const ComPtr<sa::IPQXConnectionInfo> given = newConnection(u"S2", u"db2", u"v");
    const auto action = tolvark::newUpdateConnInfoAction(databaseController(), english);
    ASSERT_EQ(action->SetTarget(report.get(), given.get()), S_OK);
    ASSERT_EQ(given->put_ServerName(ComBstr(u"edited").get()), S_OK);

    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    // Unlike the table action, which puts a clone in place, this one writes into the object given
    // as target, so whoever holds that object sees the change and the undo without fetching it
    // again.
    EXPECT_EQ(connectionText(report.get()), "S2/db2/v") << "copied into the report's own object";
    EXPECT_EQ(lastConnectionRequest(), "-|S2/db2/v");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,object)", "Changed(1,-1,object)"}));

    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(connectionText(report.get()), "S1/db/u");
    EXPECT_EQ(lastConnectionRequest(), "-|S1/db/u");
    EXPECT_EQ(heard().size(), 4u);
}

TEST_F(ConnectionInfoAction, AnUpdateWithoutATargetBuildsItsRequestAndFiresWithANullObject)
{
    const auto action = tolvark::newUpdateConnInfoAction(databaseController(), english);
    // The first argument may be null for this action: the change is then a request and its events,
    // with no object to write to.
    ASSERT_EQ(action->SetTarget(nullptr, newConnection(u"S2").get()), S_OK);
    ASSERT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), S_OK);
    EXPECT_EQ(sentFrom(0), (std::vector<LONG>{connectionRequest}));
    EXPECT_EQ(lastConnectionRequest(), "-|S2/db/u");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,null)", "Changed(1,-1,null)"}));
    EXPECT_EQ(tableConnection(local(0).get()), "S1/db/u") << "no table is touched";

    ASSERT_EQ(undoOne(), S_OK);
    // With no target there was no earlier connection to remember, so the reverse request goes out
    // without one.
    EXPECT_EQ(lastConnectionRequest(), "-|absent");
    EXPECT_EQ(heard().size(), 4u);
}

TEST_F(ConnectionInfoAction, RequiredTargetsAreRefusedWithEPointer)
{
    const ComPtr<sa::IPQXConnectionInfo> info = newConnection(u"S2");
    const auto setTable = tolvark::newSetTableConnInfoAction(databaseController(), english);
    EXPECT_EQ(setTable->SetTarget(nullptr, info.get()), E_POINTER);
    EXPECT_EQ(setTable->SetTarget(local(0).get(), nullptr), E_POINTER);
    const auto update = tolvark::newUpdateConnInfoAction(databaseController(), english);
    EXPECT_EQ(update->SetTarget(info.get(), nullptr), E_POINTER);
    EXPECT_EQ(update->SetTarget(nullptr, info.get()), S_OK);

    // An action never given a target has nothing to commit.
    const auto bare = tolvark::newSetTableConnInfoAction(databaseController(), english);
    // CommitDo fails before the Changing event, as the empty event list below shows; the refused
    // SetTarget calls fired none either.
    EXPECT_EQ(bare->CommitDo(), E_UNEXPECTED);
    EXPECT_TRUE(heard().empty());
}

TEST_F(ConnectionInfoAction, AVetoIsHandedBackWithTheSinksErrorAndChangesNothing)
{
    constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040203);
    // Vetoes the Changing event of kind 1 and supplies an error object, so both the code and its
    // text can be followed to the caller.
    sink_->vetoOn(event::changing, kindConnInfo, vetoCode,
                  ComPtr<IUnknown>(sa_error::test::plainError(u"sink", u"log-on in use").get()));
    const auto action = tolvark::newSetTableConnInfoAction(databaseController(), english);
    ASSERT_EQ(action->SetTarget(local(0).get(), newConnection(u"S2").get()), S_OK);
    EXPECT_EQ(action->CommitDo(), vetoCode);
    EXPECT_EQ(takeReported().description, u"log-on in use");
    EXPECT_EQ(tableConnection(local(0).get()), "S1/db/u");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,A)"}));

    // Through the agent the veto ends the unit: nothing is sent and nothing is filed.
    EXPECT_EQ(submit(static_cast<ISAOleUndoUnit*>(action.get())), vetoCode);
    // Changing is thus asked before anything reaches the server; had the request gone first, a
    // veto would leave server and local copy apart.
    EXPECT_TRUE(agent_->sentIds().empty());
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(tableConnection(local(0).get()), "S1/db/u");
}

}  // namespace
}  // namespace databasetest
