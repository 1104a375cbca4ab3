// The directory manager's fetches that are not waited for: answers held by the fake agent until the
// test releases them on the agent's thread, a client sink blocked while the client calls on, the
// manager's life while a sink holds it, failures of the handlers and a partial properties answer.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/tolvark/directory/DirectoryTestSupport.h"

namespace directorytest {
namespace {

// The tests drive the manager's asynchronous calls against a fake agent that holds each answer
// until the test releases or drops it, so the moment of delivery is under the test's control. A
// test calls an Async method with a sink, checks what must still be silent, lets the answer go and
// then waits on the sink's log, since delivery runs on another thread and an unwaited check would
// race it. Waited-for GetRoots is answered despite the holding, which is how tests fill the
// directory first. What the directory already holds reaches the sink inside the call, with nothing
// to release.
class ConnectionDirManagerAsyncTest : public DirectoryManagerTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls the most derived SetUp, so the base one has to be called by hand.
        // Holding is switched on before the manager is opened, so no test can receive an answer it
        // has not released.
        DirectoryManagerTest::SetUp();
        agent_->setDelivery(FakeRemoteAgent::Delivery::Held);
        openManager();
    }
    // The roots fetched, waited for.
    ComPtr<sa::IPQXConnectionDirectoryItems> roots()
    {
        ComPtr<sa::IPQXConnectionDirectoryItems> items;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; on failure the caller gets an empty pointer.
        EXPECT_EQ(manager_->GetRoots(items.put()), S_OK);
        return items;
    }

    // Kept as the concrete sink, not its interface, so that tests can reach log, lastItems and
    // afterFetched. The downcast holds because the object is created as an ItemSink in the same
    // expression.
    ComPtr<ItemSink> itemSink_ = ComPtr<ItemSink>(
        static_cast<ItemSink*>(testsupport::makeObject<ItemSink, IPQXFetchingDirectoryItemSink>().get()));
};

TEST_F(ConnectionDirManagerAsyncTest, AnswersComeOnTheAgentThreadOnlyOnceReleased)
{
    // Starts as false so that the true checked below must have been written by the call.
    VARIANT_BOOL fetching = VARIANT_FALSE;
    ASSERT_EQ(manager_->GetRootsAsync(itemSink_.get(), nullptr, &fetching), S_OK);
    EXPECT_EQ(fetching, VARIANT_TRUE);
    EXPECT_TRUE(itemSink_->log.events().empty());
    EXPECT_TRUE(firedEvents().empty());
    EXPECT_EQ(agent_->heldCount(), 1u);

    ASSERT_TRUE(agent_->releaseNext());
    ASSERT_TRUE(itemSink_->log.waitFor(1));
    // The sink can log while the delivery is still running; waiting for the delivery to end as
    // well makes the list of fired events complete before it is compared.
    ASSERT_TRUE(agent_->waitForDeliveries(waitLimit));
    EXPECT_EQ(itemSink_->log.events(), Texts{"fetched:2"});
    EXPECT_NE(itemSink_->log.threads().front(), std::this_thread::get_id());
    EXPECT_EQ(firedEvents(), (std::vector<DISPID>{3, 1}));

    // A second sink starts with an empty log, so waitFor(1) cannot be satisfied by the roots'
    // event.
    const auto children = testsupport::makeObject<ItemSink, IPQXFetchingDirectoryItemSink>();
    auto* childSink = static_cast<ItemSink*>(children.get());
    ASSERT_EQ(
        manager_->GetChildrenAsync(itemAt(itemSink_->lastItems.get(), 0).get(), children.get(), nullptr, &fetching),
        S_OK);
    EXPECT_EQ(fetching, VARIANT_TRUE);
    ASSERT_TRUE(agent_->releaseNext());
    ASSERT_TRUE(childSink->log.waitFor(1));
    EXPECT_EQ(childSink->log.events(), Texts{"fetched:3"});
    EXPECT_EQ(log(), "ExecuteRequestAsync:101,ExecuteRequestAsync:135");
}

TEST_F(ConnectionDirManagerAsyncTest, ASecondRootFetchIsAnsweredFromTheDirectoryAndANullSinkIsSkipped)
{
    roots();
    // Starts as true, the opposite of the expected answer, so a call that leaves it untouched
    // fails the check.
    VARIANT_BOOL fetching = VARIANT_TRUE;
    ASSERT_EQ(manager_->GetRootsAsync(itemSink_.get(), nullptr, &fetching), S_OK);
    EXPECT_EQ(fetching, VARIANT_FALSE);
    // Read without a wait: the sink is called before GetRootsAsync returns, on the caller's own
    // thread, as the next check confirms.
    EXPECT_EQ(itemSink_->log.events(), Texts{"fetched:2"});
    EXPECT_EQ(itemSink_->log.threads().front(), std::this_thread::get_id());

    ASSERT_EQ(manager_->GetRootsAsync(nullptr, nullptr, &fetching), S_OK);
    EXPECT_EQ(fetching, VARIANT_FALSE);
    EXPECT_EQ(log(), "ExecuteRequest:101") << "no request for what the manager holds";
}

// A client sink blocked on the agent's thread must not stop the client's own calls.
TEST_F(ConnectionDirManagerAsyncTest, AClientSinkBlockedOnALatchDoesNotBlockCloseGetRootsOrRefresh)
{
    std::promise<void> entered;
    std::promise<void> latch;
    std::shared_future<void> opened = latch.get_future().share();
    // The callback reports that it is running and then blocks. Its wait is bounded, so the agent's
    // thread goes on even if the latch is not opened. A promise can be set once, so this sink must
    // be called a single time.
    itemSink_->afterFetched = [&entered, opened] {
        entered.set_value();
        opened.wait_for(waitLimit);
    };
    ASSERT_EQ(manager_->GetRootsAsync(itemSink_.get(), nullptr, nullptr), S_OK);
    ASSERT_TRUE(agent_->releaseNext());
    // The client's calls may start only when the sink is known to be blocked; otherwise they could
    // finish before it and prove nothing.
    ASSERT_EQ(entered.get_future().wait_for(waitLimit), std::future_status::ready);

    // Run on a thread of their own so that the test can give up after the limit instead of hanging
    // with them. After Close succeeds, the second GetRoots is expected to fail with the state
    // error.
    std::future<std::vector<HRESULT>> calls = std::async(std::launch::async, [this] {
        std::vector<HRESULT> answered;
        ComPtr<sa::IPQXConnectionDirectoryItems> items;
        answered.push_back(manager_->GetRoots(items.put()));
        answered.push_back(manager_->Refresh(nullptr));
        answered.push_back(manager_->Close());
        answered.push_back(manager_->GetRoots(items.put()));
        return answered;
    });
    const bool finished = calls.wait_for(waitLimit) == std::future_status::ready;
    // Opened before the assertion: a failing ASSERT leaves the test, and the future from
    // std::async then waits in its destructor for calls that may be stuck behind the sink.
    latch.set_value();
    ASSERT_TRUE(finished) << "the client's calls waited for the blocked sink";
    EXPECT_EQ(calls.get(), (std::vector<HRESULT>{S_OK, S_OK, S_OK, static_cast<HRESULT>(0x80042026)}));
    ASSERT_TRUE(agent_->waitForDeliveries(waitLimit));
    EXPECT_EQ(itemSink_->log.events(), Texts{"fetched:2"});
}

// The pending sink owns a reference to the manager, so the test's release is not the last one. The
// manager goes when the answer is delivered or when the agent drops the sink, and the Close in the
// agent's log marks that moment.
TEST_F(ConnectionDirManagerAsyncTest, AReleasedManagerLivesUntilDeliveryAndADroppedSinkLetsItGo)
{
    for (const bool deliver : {true, false}) {
        SCOPED_TRACE(deliver ? "delivered" : "dropped");
        auto manager = testsupport::makeObject<tolvark::CSAConnectionDirManager, IPQXConnectionDirManager>();
        ASSERT_EQ(manager->put_RemoteAgent(agent_->asAgent()), S_OK);
        // A failed Initialize must leave the manager new, because the same object is initialized
        // successfully below.
        ASSERT_EQ(testsupport::query<ISOrvexAppService>(manager)->Initialize(nullptr), E_POINTER);
        agent_->clearLog();
        // Initialized through a service context like a session does.
        ComPtr<ISOrvexServiceContext> context;
        ASSERT_EQ(CoCreateInstance(CLSID_ServiceContext, nullptr, CLSCTX_INPROC_SERVER, ISOrvexServiceContext::iid,
                                   context.putVoid()),
                  S_OK);
        // A closed agent answers nothing more: each round uses an agent of its own.
        const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
        FakeDirectoryServer server(*agent);
        agent->setDelivery(FakeRemoteAgent::Delivery::Held);
        ASSERT_EQ(context->put_RemoteAgent(agent->asAgent()), S_OK);
        ASSERT_EQ(testsupport::query<ISOrvexAppService>(manager)->Initialize(context.get()), S_OK);
        ASSERT_EQ(manager->Open(1, 0), S_OK);
        ASSERT_EQ(manager->GetRootsAsync(itemSink_.get(), nullptr, nullptr), S_OK);

        // Gives up the test's own reference. Were it the last, the log would already end in Close.
        manager.reset();
        EXPECT_EQ(agent->logText(), "ExecuteRequestAsync:101") << "the pending sink holds the manager";

        if (deliver) {
            ASSERT_TRUE(agent->releaseNext());
            ASSERT_TRUE(agent->waitForDeliveries(waitLimit));
            EXPECT_EQ(agent->logText(), "ExecuteRequestAsync:101,ExecuteRequest:136,Close")
                << "delivered, then gone: the browse it had fetched is closed";
        } else {
            // No roots were applied in this round, so there is no browse to end and request 136 is
            // absent. The log is read straight away, so the manager must be released within
            // dropNext.
            ASSERT_TRUE(agent->dropNext());
            EXPECT_EQ(agent->logText(), "ExecuteRequestAsync:101,Close") << "gone with the dropped sink";
        }
    }
}

// Both the call and the agent's answer report success, so the sink is the one place left where the
// client can learn of the failure. The code it hears is E_NOINTERFACE.
TEST_F(ConnectionDirManagerAsyncTest, AHandlerThatFailsAfterASuccessStillTellsTheClient)
{
    const auto items = roots();
    agent_->respond(135, [](IUnknown*, const AgentCall&) {
        // A success whose reply is no item list: applying it fails.
        return FakeRemoteAgent::makeResult(S_OK, nullptr);
    });
    ASSERT_EQ(manager_->GetChildrenAsync(itemAt(items.get(), 0).get(), itemSink_.get(), nullptr, nullptr), S_OK);
    ASSERT_TRUE(agent_->releaseNext());
    ASSERT_TRUE(itemSink_->log.waitFor(1));
    EXPECT_EQ(itemSink_->log.events(), Texts{"failed:0x80004002"});
}

TEST_F(ConnectionDirManagerAsyncTest, AnAnswerWithoutAResultReachesTheClientAsNullResultInfo)
{
    const auto items = roots();
    // An empty pointer, unlike the previous test's result object that carries S_OK and no reply;
    // the client gets a different code for it.
    agent_->respond(135, [](IUnknown*, const AgentCall&) { return ComPtr<IPQXResultInfo>(); });
    ASSERT_EQ(manager_->GetChildrenAsync(itemAt(items.get(), 1).get(), itemSink_.get(), nullptr, nullptr), S_OK);
    ASSERT_TRUE(agent_->releaseNext());
    ASSERT_TRUE(itemSink_->log.waitFor(1));
    EXPECT_EQ(itemSink_->log.events(), Texts{"failed:0x80041003"});
}

TEST_F(ConnectionDirManagerAsyncTest, APartialPropertiesAnswerGivesEveryValueAndReadsAsAWarning)
{
    const auto items = roots();
    const auto root = itemAt(items.get(), 0);
    server_.answerOnlyProperties({u"Owner"});
    const auto sink = testsupport::makeObject<PropertiesSink, IPQXFetchingItemPropertiesSink>();
    auto* properties = static_cast<PropertiesSink*>(sink.get());
    VARIANT_BOOL fetching = VARIANT_FALSE;

    // Values come back in the order of the names asked: Owner has its text, and Created, which the
    // server leaves out, becomes an empty value instead of failing the whole fetch.
    ASSERT_EQ(manager_->GetItemPropertiesAsync(root.get(), namesVariant({u"Owner", u"Created"}).get(), sink.get(),
                                               nullptr, &fetching),
              S_OK);
    EXPECT_EQ(fetching, VARIANT_TRUE);
    ASSERT_TRUE(agent_->releaseNext());
    ASSERT_TRUE(properties->log.waitFor(1));
    EXPECT_EQ(properties->log.events(), Texts{"values:Owner of Root1|<empty>"});
    HRESULT status = S_OK;
    ASSERT_EQ(server_.lastResult(195)->get_HResult(&status), S_OK);
    EXPECT_EQ(status, qxErrWarning);

    // What came is kept by the item: asked again it answers at once.
    ASSERT_EQ(
        manager_->GetItemPropertiesAsync(root.get(), namesVariant({u"Owner"}).get(), sink.get(), nullptr, &fetching),
        S_OK);
    EXPECT_EQ(fetching, VARIANT_FALSE);
    EXPECT_EQ(properties->log.events().back(), "values:Owner of Root1");

    // Nothing at all came: the client hears of the failure.
    server_.answerOnlyProperties({});
    ASSERT_EQ(
        manager_->GetItemPropertiesAsync(root.get(), namesVariant({u"Created"}).get(), sink.get(), nullptr, nullptr),
        S_OK);
    ASSERT_TRUE(agent_->releaseNext());
    // Three events by now: the partial answer, the value read from the item and this failure.
    // Created was left unstored by the partial answer, so it is requested again.
    ASSERT_TRUE(properties->log.waitFor(3));
    EXPECT_EQ(properties->log.events().back(), "failed:0x80004005");
}

TEST_F(ConnectionDirManagerAsyncTest, FetchesBelowTheRootsBeforeThemAnswerNotFetched)
{
    const auto sink = testsupport::makeObject<PropertiesSink, IPQXFetchingItemPropertiesSink>();
    ComPtr<sa::IPQXConnectionDirectoryItems> list;
    // A real, empty list, so the missing roots are the one reason left for the refusal.
    ASSERT_EQ(CoCreateInstance(CLSID_ConnectionDirectoryItems, nullptr, CLSCTX_INPROC_SERVER,
                               sa::IPQXConnectionDirectoryItems::iid, list.putVoid()),
              S_OK);
    EXPECT_EQ(manager_->GetFieldsAsync(list.get(), itemSink_.get(), nullptr, nullptr),
              qxErrConnectionDirectoryNotFetched);
    EXPECT_EQ(manager_->GetItemPropertiesAsync(nullptr, namesVariant({u"Owner"}).get(), sink.get(), nullptr, nullptr),
              qxErrConnectionDirectoryNotFetched)
        << "tested before the arguments";
    EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace directorytest
