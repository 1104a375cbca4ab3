// An action's own request sent with the client's server transactions suspended: the transactions
// ended before and begun again after, the change taken back when they cannot be begun again, and
// a suspension or resumption that fails part-way leaving the client with what it had open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/lib/controllerutil.h"
#include "tests/shared/lib/SendTestSupport.h"

namespace {

using namespace sendtest;
using platform::reportserver::AgentCall;
using sa_error::test::codeOf;
using sa_error::test::innerOf;
using sa_error::test::textOf;
using tolvark::RequestDirection;

// Each failing step has its own code, so the HRESULT a test gets back tells which step it came
// from. All of them have the top bit set and so count as failures.
constexpr HRESULT beginFails = static_cast<HRESULT>(0x80041311);
constexpr HRESULT endFails = static_cast<HRESULT>(0x80041312);
constexpr HRESULT buildFails = static_cast<HRESULT>(0x80041313);
constexpr HRESULT sendFails = static_cast<HRESULT>(0x80041314);
constexpr HRESULT prepareFails = static_cast<HRESULT>(0x80041315);

class SendTransactionsTest : public SendFixture {
protected:
    // The lambda runs the whole sequence of suspend, build, send and resume in one call. The
    // HRESULT from run stands for whatever that call raised, or S_OK.
    HRESULT sendOutside(TestAction* action, RequestDirection direction)
    {
        return run([&](ControllerUtil& u) { u.SendActionRequestOutsideTransactions(action, direction); });
    }
    // The transactions open when each request reached the agent.
    std::vector<LONG> openAtEachSend() const
    {
        std::vector<LONG> open;
        for (const AgentCall& call : agent_->calls()) {
            // Only ExecuteRequest calls are kept, in call order, so the size of the result is the
            // number of sends. Comparing it with {0} checks two things at once: exactly one
            // request went out, and no transaction was open at that moment.
            if (call.operation == AgentOperation::ExecuteRequest) {
                open.push_back(call.openTransactions);
            }
        }
        return open;
    }
};

TEST_F(SendTransactionsTest, AnActionsRequestIsSentAfterEveryOpenTransactionEndedAndTheyAreBegunAgainAfter)
{
    // The log pins the full order of agent calls. SuspendTransactions accounts for the count, the
    // ends and the first Prepare; ResumeTransactions for the last Prepare, the second count and
    // the begins. The Prepare in the middle belongs to the send itself. ExecuteRequest carries the
    // id of the request: 109 for the do request, 110 for the undo request.
    const struct {
        const char* what;
        int open;
        RequestDirection direction;
        std::string log;
        std::vector<std::string> steps;
    } cases[] = {
        {"two open, forward",
         2,
         RequestDirection::forward,
         "GetOpenTransactionCount,EndTransaction,EndTransaction,Prepare,Prepare,ExecuteRequest:109,"
         "Prepare,GetOpenTransactionCount,BeginTransaction,BeginTransaction",
         {"CreateDoRequest"}},
        {"two open, reverse",
         2,
         RequestDirection::reverse,
         "GetOpenTransactionCount,EndTransaction,EndTransaction,Prepare,Prepare,ExecuteRequest:110,"
         "Prepare,GetOpenTransactionCount,BeginTransaction,BeginTransaction",
         {"CreateUndoRequest"}},
        {"none open: nothing ended or begun, Prepare still runs",
         0,
         RequestDirection::forward,
         "GetOpenTransactionCount,Prepare,Prepare,ExecuteRequest:109,Prepare,GetOpenTransactionCount",
         {"CreateDoRequest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The agent is shared by the cases, and the first two leave two transactions open. Ending
        // them first is what gives the last case its count of 0.
        while (agent_->openTransactions() > 0) {
            ASSERT_EQ(agent_->EndTransaction(), S_OK);
        }
        openTransactions(c.open);
        ComPtr<TestAction> action = newAction(109, 110);
        EXPECT_EQ(sendOutside(action.get(), c.direction), S_OK);
        EXPECT_EQ(agent_->logText(), c.log);
        EXPECT_EQ(openAtEachSend(), std::vector<LONG>{0});
        EXPECT_EQ(agent_->openTransactions(), c.open);
        EXPECT_EQ(action->steps(), c.steps) << "the action's commits are not this send's business";
    }
}

TEST_F(SendTransactionsTest, ABeginFailingAfterTheSendTakesTheChangeBackOutsideTheTransactionsAndRaisesTheBeginsError)
{
    openTransactions(2);
    // The failure is armed after the two transactions are open, so it hits the second begin of the
    // resumption, when one is already open again. That one has to be ended before 110 is sent, or
    // the second entry of openAtEachSend would be 1. Only one begin fails, so the resumption after
    // the take-back reaches two.
    agent_->failAt(AgentOperation::BeginTransaction, 2, beginFails);
    ComPtr<TestAction> action = newAction(109, 110);
    EXPECT_EQ(sendOutside(action.get(), RequestDirection::forward), beginFails);

    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), beginFails);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), probeUnit);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{109, 110})) << "the change, then the change taken back";
    EXPECT_EQ(openAtEachSend(), (std::vector<LONG>{0, 0})) << "both outside the transactions";
    EXPECT_EQ(agent_->openTransactions(), 2) << "two open before, two after";
    EXPECT_EQ(action->steps(), (std::vector<std::string>{"CreateDoRequest", "CreateUndoRequest"}));
}

TEST_F(SendTransactionsTest, ATakeBackWhoseBuildFailsSendsNothingAndChainsTheBuildFailureToTheBeginsError)
{
    openTransactions(2);
    agent_->failAt(AgentOperation::BeginTransaction, 2, beginFails);
    ComPtr<TestAction> action = newAction(109, 110);
    // The undo request is needed only for the take-back, so the forward send of 109 still succeeds
    // and this failure shows up after the begin has failed.
    action->failUndoBuild(buildFails);
    EXPECT_EQ(sendOutside(action.get(), RequestDirection::forward), beginFails);

    ComPtr<IPQXResultInfo> error = publishedError();
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), beginFails);
    // The chain has three levels: the begin's error outermost, because it started the trouble,
    // then the failed take-back, then the error the action itself described. Returning the build
    // failure instead would hide why a take-back was tried at all.
    ComPtr<IPQXResultInfo> inner = innerOf(*error);
    ASSERT_TRUE(inner);
    EXPECT_EQ(codeOf(*inner), buildFails) << "the failed take-back travels with the error";
    ComPtr<IPQXResultInfo> actionsOwn = innerOf(*inner);
    ASSERT_TRUE(actionsOwn);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *actionsOwn), u"the request cannot be built");
    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{109}) << "no take-back was sent";
    EXPECT_EQ(agent_->openTransactions(), 2) << "the transactions are begun once more";
}

TEST_F(SendTransactionsTest, AFailedBuildOrSendIsRaisedAndTheTransactionsAreBegunAgainWithNothingTakenBack)
{
    const struct {
        const char* what;
        bool failBuild;
        HRESULT expected;
    } cases[] = {
        {"the build fails", true, buildFails},
        {"the send fails", false, sendFails},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hooks go before the clean-up loop, because that loop calls the agent too and should meet
        // no failure armed for an earlier case.
        agent_->clearHooks();
        while (agent_->openTransactions() > 0) {
            ASSERT_EQ(agent_->EndTransaction(), S_OK);
        }
        openTransactions(2);
        ComPtr<TestAction> action = newAction(109, 110);
        // The build fails before the agent sees a request; the send fails inside the first
        // ExecuteRequest. In both cases no change was accepted, so a take-back would undo
        // something that never happened.
        if (c.failBuild) {
            action->failDoBuild(buildFails);
        } else {
            agent_->failAt(AgentOperation::ExecuteRequest, 1, sendFails);
        }
        EXPECT_EQ(sendOutside(action.get(), RequestDirection::forward), c.expected);
        // An ExecuteRequest that failed is not listed in sentIds, so the list is empty in the
        // second case too.
        EXPECT_TRUE(agent_->sentIds().empty());
        EXPECT_EQ(action->steps(), std::vector<std::string>{"CreateDoRequest"}) << "nothing taken back";
        EXPECT_EQ(agent_->openTransactions(), 2);
    }
}

TEST_F(SendTransactionsTest, ASuspensionFailingPartWayBeginsAgainWhatItEnded)
{
    // The log includes the call that fails. In the first case one end succeeds and the second
    // fails, which leaves two open, so a single begin restores three. In the second case all three
    // have ended when Prepare fails, so three begins are needed.
    const struct {
        const char* what;
        AgentOperation failing;
        int n;
        HRESULT code;
        std::string log;
    } cases[] = {
        {"the second of three ends", AgentOperation::EndTransaction, 2, endFails,
         "GetOpenTransactionCount,EndTransaction,EndTransaction,BeginTransaction"},
        {"Prepare after all three ended", AgentOperation::Prepare, 1, prepareFails,
         "GetOpenTransactionCount,EndTransaction,EndTransaction,EndTransaction,Prepare,"
         "BeginTransaction,BeginTransaction,BeginTransaction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        agent_->clearHooks();
        while (agent_->openTransactions() > 0) {
            ASSERT_EQ(agent_->EndTransaction(), S_OK);
        }
        openTransactions(3);
        agent_->failAt(c.failing, c.n, c.code);
        // The caller gets the code of the step that failed, even though the begins that repair the
        // count succeed afterwards.
        EXPECT_EQ(run([](ControllerUtil& u) { u.SuspendTransactions(); }), c.code);
        EXPECT_EQ(agent_->logText(), c.log);
        EXPECT_EQ(agent_->openTransactions(), 3);
    }
}

TEST_F(SendTransactionsTest, SuspendingAndResumingRestoresTheCountAndResumingBeginsOnlyTheMissingOnes)
{
    openTransactions(2);
    // Starting at -1 shows that the count of 2 really came from SuspendTransactions.
    LONG ended = -1;
    EXPECT_EQ(run([&](ControllerUtil& u) { ended = u.SuspendTransactions(); }), S_OK);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(agent_->openTransactions(), 0);
    EXPECT_EQ(run([&](ControllerUtil& u) { u.ResumeTransactions(ended); }), S_OK);
    EXPECT_EQ(agent_->openTransactions(), 2);

    // The argument of ResumeTransactions is the count to reach, not the number to begin: with one
    // open and a target of 3, two are begun. A target at or below the open count begins nothing
    // and ends nothing, so 2 open with target 0 stays at 2.
    const struct {
        int open;
        LONG target;
        std::string log;
        LONG after;
    } cases[] = {
        {1, 3, "Prepare,GetOpenTransactionCount,BeginTransaction,BeginTransaction", 3},
        {2, 2, "Prepare,GetOpenTransactionCount", 2},
        {2, 0, "Prepare,GetOpenTransactionCount", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        while (agent_->openTransactions() > 0) {
            ASSERT_EQ(agent_->EndTransaction(), S_OK);
        }
        openTransactions(c.open);
        EXPECT_EQ(run([&](ControllerUtil& u) { u.ResumeTransactions(c.target); }), S_OK);
        EXPECT_EQ(agent_->logText(), c.log);
        EXPECT_EQ(agent_->openTransactions(), c.after);
    }
}

}  // namespace
