// Directory fetches and the sinks the agent reports to: the synchronous fetch hands the result to
// the result sink itself, the asynchronous one lets the agent deliver result and progress on its
// own thread through the fetching-status adapter, which passes every report on unchanged.
#include "shared/lib/fetchingstatussinkadapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/sarequestsinks.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/shared/lib/SendTestSupport.h"

namespace {

using namespace sendtest;
using platform::com::ComBstr;
using sa_error::test::identityOf;

// The client's progress sink: every report, the thread it came on, and its own lifetime.
class ClientStatusSink final : public platform::com::ComObject<ClientStatusSink, IPQXFetchingStatusSink> {
public:
    // The text is held as a string of its own, so a report can still be read after the caller has
    // freed the BSTR it passed.
    struct Report {
        LONG status;
        LONG progress;
        LONG progressMax;
        std::u16string text;
        std::thread::id thread;
    };

    // The answer is what both sink methods return, so a test can tell whether it came back through
    // the adapter. The flag is optional: null means the lifetime is not tracked, and a flag that
    // is given must outlive the object, since the destructor writes to it.
    ClientStatusSink(HRESULT answer, std::atomic<bool>* alive) : answer_(answer), alive_(alive)
    {
        if (alive_ != nullptr) {
            *alive_ = true;
        }
    }

    HRESULT OnStatusChanged(LONG FetchingStatus, LONG Progress, LONG ProgressMax, BSTR StatusText) override
    {
        // Reports may come on the agent's thread while the test reads from its own, so each access
        // to the list and the counter takes this mutex.
        std::lock_guard lock(mutex_);
        reports_.push_back({FetchingStatus, Progress, ProgressMax, std::u16string(platform::com::bstrView(StatusText)),
                            std::this_thread::get_id()});
        return answer_;
    }
    HRESULT OnStatusFailed() override
    {
        std::lock_guard lock(mutex_);
        ++failures_;
        return answer_;
    }

    std::vector<Report> reports() const
    {
        // The list is copied out under the lock, which lets the test walk its copy without holding
        // up a report.
        std::lock_guard lock(mutex_);
        return reports_;
    }
    int failures() const
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    ~ClientStatusSink() override
    {
        if (alive_ != nullptr) {
            *alive_ = false;
        }
    }

    const HRESULT answer_;
    std::atomic<bool>* alive_;
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    int failures_ = 0;
};

// The object is made through its interface and then cast back to the class, which is sound because
// it was created as a ClientStatusSink just above. The returned pointer needs a reference of its
// own, as the interface pointer gives up its reference on return.
ComPtr<ClientStatusSink> newClientSink(HRESULT answer = S_OK, std::atomic<bool>* alive = nullptr)
{
    ComPtr<IPQXFetchingStatusSink> sink =
        testsupport::makeObject<ClientStatusSink, IPQXFetchingStatusSink>(answer, alive);
    return ComPtr<ClientStatusSink>(static_cast<ClientStatusSink*>(sink.get()));
}

std::vector<LONG> statusesOf(const std::vector<ClientStatusSink::Report>& reports)
{
    std::vector<LONG> statuses;
    for (const auto& report : reports) {
        statuses.push_back(report.status);
    }
    return statuses;
}

class SendFetchTest : public SendFixture {};

// A status of 1 is not a failure as an HRESULT, so run answers S_OK for it. A status of -1 has the
// top bit set and is raised with its own value, but only after the sink has been given the result.
TEST_F(SendFetchTest, TheSynchronousFetchHandsTheResultToItsSinkWithoutPrepareThenRaisesAFailedStatus)
{
    const struct {
        const char* what;
        HRESULT status;
        HRESULT expected;
    } cases[] = {
        {"0", S_OK, S_OK},
        {"1", S_FALSE, S_OK},
        {"-1", static_cast<HRESULT>(-1), static_cast<HRESULT>(-1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One agent serves all the rounds. Without this the log text would grow with each round,
        // and the first call would still be the one from the first round.
        agent_->clearLog();
        ComPtr<IPQXResultInfo> given = FakeRemoteAgent::makeResult(c.status);
        ASSERT_TRUE(given);
        agent_->respond(300, given);
        ComPtr<RecordingResultSink> sink = newResultSink();
        EXPECT_EQ(run([&](ControllerUtil& u) { u.FetchRequest(300, 4, nullptr, sink.get()); }), c.expected);
        ASSERT_EQ(sink->results().size(), 1u) << "the sink hears of a failed status too";
        EXPECT_EQ(sink->results()[0], given);
        // The same thread shows that the sink was called within FetchRequest itself, so no wait is
        // needed before the checks.
        EXPECT_EQ(sink->threads()[0], std::this_thread::get_id());
        EXPECT_EQ(agent_->logText(), "ExecuteRequest:300");
        EXPECT_EQ(agent_->calls()[0].option, 4);
        // The result object itself becomes the thread's error. Two interface pointers to one
        // object may differ, so the comparison goes through identityOf.
        if (FAILED(c.expected)) {
            EXPECT_EQ(identityOf(publishedError().get()), identityOf(given.get()));
        }
    }
}

TEST_F(SendFetchTest, TheAsynchronousFetchIsDeliveredOnTheAgentsThreadThroughTheAdapter)
{
    // Delivery mode, progress and response are set before the send, because the agent's thread may
    // start to deliver as soon as the request is accepted.
    agent_->setDelivery(FakeRemoteAgent::Delivery::OnAgentThread);
    agent_->setProgressStatuses({1, 2, 7, 4});
    ComPtr<IPQXResultInfo> given = FakeRemoteAgent::makeResult(S_OK);
    agent_->respond(300, given);
    ComPtr<RecordingResultSink> resultSink = newResultSink();
    ComPtr<ClientStatusSink> client = newClientSink();

    EXPECT_EQ(run([&](ControllerUtil& u) { u.FetchRequestAsync(300, 4, nullptr, resultSink.get(), client.get()); }),
              S_OK);
    // FetchRequestAsync may return before anything has been delivered. Without this wait the sinks
    // could still be empty when they are checked.
    agent_->waitForDeliveries();

    EXPECT_EQ(agent_->logText(), "ExecuteRequestAsync:300") << "no Prepare";
    EXPECT_EQ(agent_->calls()[0].mode, requestSendMode);
    ASSERT_EQ(resultSink->results().size(), 1u);
    EXPECT_EQ(resultSink->results()[0], given);
    EXPECT_NE(resultSink->threads()[0], std::this_thread::get_id());
    const std::vector<ClientStatusSink::Report> reports = client->reports();
    EXPECT_EQ(statusesOf(reports), (std::vector<LONG>{1, 2, 7, 4})) << "a status outside 0 to 4 passes unchanged";
    // Progress and result arrive on one and the same thread, which the check above has shown not
    // to be the test's.
    for (const auto& report : reports) {
        EXPECT_EQ(report.thread, resultSink->threads()[0]);
    }
}

// The two outcomes are separate: run answers S_OK for the accepted send, while the E_FAIL status
// reaches the client as one OnStatusFailed call. The result sink is still handed the failed
// result, once.
TEST_F(SendFetchTest, AFailedAsynchronousFetchReachesTheClientAsAFailure)
{
    agent_->setProgressStatuses({1, 2, 4});
    agent_->respond(300, FakeRemoteAgent::makeResult(E_FAIL));
    ComPtr<RecordingResultSink> resultSink = newResultSink();
    ComPtr<ClientStatusSink> client = newClientSink();
    EXPECT_EQ(run([&](ControllerUtil& u) { u.FetchRequestAsync(300, 0, nullptr, resultSink.get(), client.get()); }),
              S_OK)
        << "the send was accepted; its outcome travels to the sinks";
    agent_->waitForDeliveries();
    EXPECT_EQ(client->failures(), 1);
    EXPECT_EQ(resultSink->results().size(), 1u);
}

// The fixture has set an agent, so E_POINTER comes from the null sink and not from a missing
// agent. The empty log shows that the check comes before any call to the agent.
TEST_F(SendFetchTest, AFetchWithoutAResultSinkSendsNothing)
{
    EXPECT_EQ(run([](ControllerUtil& u) { u.FetchRequest(300, 0, nullptr, nullptr); }), E_POINTER);
    EXPECT_EQ(run([](ControllerUtil& u) { u.FetchRequestAsync(300, 0, nullptr, nullptr, nullptr); }), E_POINTER);
    EXPECT_EQ(agent_->logText(), "");
}

// This fixture has neither agent nor controller. The adapter is called directly, on the test's own
// thread, so nothing has to be waited for.
class SendStatusAdapterTest : public sa_error::test::ErrorTest {};

TEST_F(SendStatusAdapterTest, EachReportReachesTheClientUnchangedAndItsAnswerComesBack)
{
    // The client answers S_FALSE because an adapter that dropped the answer and returned S_OK
    // would otherwise look the same.
    ComPtr<ClientStatusSink> client = newClientSink(S_FALSE);
    ComPtr<ISARequestStatusSink> adapter = tolvark::CreateFetchingStatusSinkAdapter(client.get());
    ASSERT_TRUE(adapter);
    ComBstr text(u"Reading tables");
    // 0 and 4 are the ends of the usual range, 7 and -3 lie outside it. An adapter that clamped or
    // refused a status would change the list compared below.
    for (const LONG status : {0, 4, 7, -3}) {
        EXPECT_EQ(adapter->OnStatusChanged(status, 5, 10, text.get()), S_FALSE);
    }
    EXPECT_EQ(adapter->OnStatusFailed(), S_FALSE);
    const std::vector<ClientStatusSink::Report> reports = client->reports();
    EXPECT_EQ(statusesOf(reports), (std::vector<LONG>{0, 4, 7, -3}));
    EXPECT_EQ(reports.back().progress, 5);
    EXPECT_EQ(reports.back().progressMax, 10);
    EXPECT_EQ(reports.back().text, u"Reading tables");
    EXPECT_EQ(client->failures(), 1);
}

TEST_F(SendStatusAdapterTest, AnAdapterWithoutAClientSinkAnswersSOkToBoth)
{
    ComPtr<ISARequestStatusSink> adapter = tolvark::CreateFetchingStatusSinkAdapter(nullptr);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->OnStatusChanged(2, 1, 2, nullptr), S_OK);
    EXPECT_EQ(adapter->OnStatusFailed(), S_OK);
}

TEST_F(SendStatusAdapterTest, AnAdapterThatCannotBeMadeIsRaisedAsOutOfMemory)
{
    // The client is made before allocations start to fail, so that the adapter is the object whose
    // creation is refused.
    ComPtr<ClientStatusSink> client = newClientSink();
    HRESULT raised = S_OK;
    std::size_t refused = 0;
    {
        // The block keeps the failure as short as possible. The checks stand after it, since a
        // test assertion may need memory itself.
        testsupport::FailingAllocation failing;
        try {
            tolvark::CreateFetchingStatusSinkAdapter(client.get());
        } catch (const _com_error& error) {
            raised = error.Error();
        }
        // The count is read while the guard still exists. Above zero, it shows that an allocation
        // really was refused; had nothing been thrown, raised would still be S_OK.
        refused = failing.refused();
    }
    EXPECT_EQ(raised, E_OUTOFMEMORY);
    EXPECT_GT(refused, 0u);
}

TEST_F(SendStatusAdapterTest, ReportsArriveByNameAndTheAdapterReleasesTheClientWhenItGoes)
{
    testsupport::expectSoundTable(tolvark::CFetchingStatusSinkAdapter::dispatchTable());
    // Declared before the pointers and so destroyed after them: the sink's destructor can still
    // write here when an assertion leaves the test early.
    std::atomic<bool> alive = false;
    ComPtr<ClientStatusSink> client = newClientSink(S_OK, &alive);
    ComPtr<ISARequestStatusSink> adapter = tolvark::CreateFetchingStatusSinkAdapter(client.get());
    ASSERT_TRUE(adapter);
    EXPECT_EQ(testsupport::callByName(adapter.get(), u"OnStatusChanged", DISPATCH_METHOD,
                                      {testsupport::variantOf(LONG{7}), testsupport::variantOf(LONG{1}),
                                       testsupport::variantOf(LONG{3}), testsupport::variantOf(u"Menunggu")}),
              S_OK);
    // The first and last arguments of the call above are checked further down, as status 7 and the
    // text, so a mix-up in their order would show.
    EXPECT_EQ(testsupport::callByName(adapter.get(), u"OnStatusFailed", DISPATCH_METHOD), S_OK);
    const std::vector<ClientStatusSink::Report> reports = client->reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, 7);
    EXPECT_EQ(reports[0].text, u"Menunggu");
    EXPECT_EQ(client->failures(), 1);

    // The test lets go first, which leaves the adapter as the sink's only holder. The flag then
    // falls when the adapter goes.
    client = nullptr;
    EXPECT_TRUE(alive) << "the adapter holds the client's sink";
    adapter = nullptr;
    EXPECT_FALSE(alive);
}

TEST_F(SendStatusAdapterTest, AResultSinkTakesItsResultByName)
{
    testsupport::expectSoundTable(RecordingResultSink::dispatchTable());
    ComPtr<RecordingResultSink> sink = newResultSink();
    ComPtr<IPQXResultInfo> result = FakeRemoteAgent::makeResult(S_OK);
    ASSERT_TRUE(result);
    EXPECT_EQ(testsupport::callByName(static_cast<ISARequestResultSink*>(sink.get()), u"OnResult", DISPATCH_METHOD,
                                      {testsupport::variantOf(result.get())}),
              S_OK);
    ASSERT_EQ(sink->results().size(), 1u);
    // The result travelled inside a variant, so it is compared by identity, which holds for
    // whichever interface pointer arrived.
    EXPECT_EQ(identityOf(sink->results()[0].get()), identityOf(result.get()));
}

}  // namespace
