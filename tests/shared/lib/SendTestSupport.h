// What the tests of the sends share: a small controller that holds a ControllerUtil as every
// controller does and runs a test's body in its lock-free frame, a request and an action to hand to
// the agent, and a fixture with the fake remote agent already given to the controller.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/saoleundounit.h"
#include "shared/lib/sarequestsinks.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace sendtest {

using platform::com::ComPtr;
using platform::reportserver::AgentOperation;
using platform::reportserver::FakeRemoteAgent;
using tolvark::ControllerUtil;

inline constexpr std::u16string_view probeUnit = u"sendprobe";

// The properties a controller offers for its agent and undo manager.
struct ISendProbe : IUnknown {
    static constexpr IID iid = platform::com::guid("{3B0E6C51-7A2F-4D18-9E44-51C0D7A3E201}");
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    virtual HRESULT get_RemoteAgent(ISARemoteAgent** agent) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    virtual HRESULT get_UndoManager(IOleUndoManager** manager) = 0;

protected:
    ~ISendProbe() = default;
};

class CSendProbe final : public tolvark::Controller<CSendProbe, ISendProbe> {
public:
    static constexpr std::string_view unitName = "sendprobe";

    HRESULT put_RemoteAgent(IUnknown* agent) override
    {
        return lockFreeFrame([&] {
            server_.putRemoteAgent(agent);
            return S_OK;
        });
    }
    HRESULT get_RemoteAgent(ISARemoteAgent** agent) override
    {
        if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
            return hr;
        }
        return lockFreeFrame([&] { return server_.remoteAgent().copyTo(agent); });
    }
    HRESULT put_UndoManager(IUnknown* manager) override
    {
        return lockFreeFrame([&] {
            server_.putUndoManager(manager);
            return S_OK;
        });
    }
    HRESULT get_UndoManager(IOleUndoManager** manager) override
    {
        if (HRESULT hr = checkPointer(manager); FAILED(hr)) {
            return hr;
        }
        return lockFreeFrame([&] { return server_.undoManager().copyTo(manager); });
    }

    // A member of a controller, as the test writes it: the body runs in the frame and may raise.
    HRESULT run(const std::function<void(ControllerUtil&)>& body)
    {
        return lockFreeFrame([&] {
            body(server_);
            return S_OK;
        });
    }
    void setLocaleId(LCID localeId) { LocaleID = localeId; }

private:
    friend platform::com::ClassAccess;
    CSendProbe() = default;
    ~CSendProbe() override = default;

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
};

// A request: its id and option, and the order in which they were read.
class TestRequest final : public platform::com::ComClass<TestRequest, ISARequest> {
public:
    static const platform::com::DispatchTable<TestRequest>& dispatchTable()
    {
        static const platform::com::DispatchTable<TestRequest> table{
            platform::com::property(u"RequestCommandId", 1, &TestRequest::get_RequestCommandId,
                                    &TestRequest::put_RequestCommandId),
            platform::com::property(u"RequestOption", 2, &TestRequest::get_RequestOption,
                                    &TestRequest::put_RequestOption),
        };
        return table;
    }

    HRESULT get_RequestCommandId(LONG* id) override
    {
        note("id");
        *id = id_;
        return S_OK;
    }
    HRESULT put_RequestCommandId(LONG id) override
    {
        id_ = id;
        return S_OK;
    }
    HRESULT get_RequestOption(LONG* option) override
    {
        note("option");
        *option = option_;
        return S_OK;
    }
    HRESULT put_RequestOption(LONG option) override
    {
        option_ = option;
        return S_OK;
    }

    std::vector<std::string> reads() const
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    friend platform::com::ClassAccess;
    TestRequest() = default;
    ~TestRequest() override = default;

    void note(std::string what)
    {
        std::lock_guard lock(mutex_);
        reads_.push_back(std::move(what));
    }

    LONG id_ = 0;
    LONG option_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> reads_;
};

inline ComPtr<ISARequest> newRequest(LONG id, LONG option = 0)
{
    ComPtr<ISARequest> request = testsupport::makeObject<TestRequest, ISARequest>();
    if (request) {
        request->put_RequestCommandId(id);
        request->put_RequestOption(option);
    }
    return request;
}

// An action whose forward request is doId and reverse request undoId; either build may be made to
// fail with a code and an error object of the action's own.
class TestAction final : public platform::com::ComClass<TestAction, ISARequestAction> {
public:
    static const platform::com::DispatchTable<TestAction>& dispatchTable()
    {
        return tolvark::requestActionDispatchTable<TestAction>();
    }

    HRESULT CommitDo() override
    {
        note("CommitDo");
        return S_OK;
    }
    HRESULT CommitUndo() override
    {
        note("CommitUndo");
        return S_OK;
    }
    HRESULT CreateDoRequest(ISARequest** request) override
    {
        note("CreateDoRequest");
        return build(doId_, doFailure_, request);
    }
    HRESULT CreateUndoRequest(ISARequest** request) override
    {
        note("CreateUndoRequest");
        return build(undoId_, undoFailure_, request);
    }

    void failDoBuild(HRESULT hr) { doFailure_ = hr; }
    void failUndoBuild(HRESULT hr) { undoFailure_ = hr; }
    std::vector<std::string> steps() const
    {
        std::lock_guard lock(mutex_);
        return steps_;
    }

private:
    friend platform::com::ClassAccess;
    TestAction(LONG doId, LONG undoId) : doId_(doId), undoId_(undoId) {}
    ~TestAction() override = default;

    void note(std::string step)
    {
        std::lock_guard lock(mutex_);
        steps_.push_back(std::move(step));
    }
    static HRESULT build(LONG id, HRESULT failure, ISARequest** request)
    {
        *request = nullptr;
        if (FAILED(failure)) {
            ComPtr<IErrorInfo> error = sa_error::test::plainError(u"TestAction", u"the request cannot be built");
            SetErrorInfo(0, error.get());
            return failure;
        }
        return newRequest(id).copyTo(request);
    }

    const LONG doId_;
    const LONG undoId_;
    HRESULT doFailure_ = S_OK;
    HRESULT undoFailure_ = S_OK;
    mutable std::mutex mutex_;
    std::vector<std::string> steps_;
};

inline ComPtr<TestAction> newAction(LONG doId, LONG undoId)
{
    ComPtr<ISARequestAction> action = testsupport::makeObject<TestAction, ISARequestAction>(doId, undoId);
    return ComPtr<TestAction>(static_cast<TestAction*>(action.get()));
}

// A result sink as a directory fetch gives the agent: it keeps each result and the thread it came on.
class RecordingResultSink final : public tolvark::SARequestResultSinkBase<RecordingResultSink> {
public:
    HRESULT OnResult(IPQXResultInfo* result) override
    {
        std::lock_guard lock(mutex_);
        results_.emplace_back(result);
        threads_.push_back(std::this_thread::get_id());
        return S_OK;
    }
    std::vector<ComPtr<IPQXResultInfo>> results() const
    {
        std::lock_guard lock(mutex_);
        return results_;
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    friend platform::com::ClassAccess;
    RecordingResultSink() = default;
    ~RecordingResultSink() override = default;

    mutable std::mutex mutex_;
    std::vector<ComPtr<IPQXResultInfo>> results_;
    std::vector<std::thread::id> threads_;
};

inline ComPtr<RecordingResultSink> newResultSink()
{
    ComPtr<ISARequestResultSink> sink = testsupport::makeObject<RecordingResultSink, ISARequestResultSink>();
    return ComPtr<RecordingResultSink>(static_cast<RecordingResultSink*>(sink.get()));
}

// Every send test: ResultInfo creatable, a fresh fake agent given to a fresh controller.
class SendFixture : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        agent_ = FakeRemoteAgent::create();
        ASSERT_TRUE(agent_);
        probe_ = testsupport::makeObject<CSendProbe, ISendProbe>();
        ASSERT_TRUE(probe_);
        ASSERT_EQ(probe_->put_RemoteAgent(agent_->asAgent()), S_OK);
    }
    void TearDown() override
    {
        agent_->waitForDeliveries();
        ErrorTest::TearDown();
    }

    CSendProbe& probe() { return static_cast<CSendProbe&>(*probe_); }
    HRESULT run(const std::function<void(ControllerUtil&)>& body) { return probe().run(body); }
    // The error the last call published, as the report server's result object.
    static ComPtr<IPQXResultInfo> publishedError()
    {
        return sa_error::test::resultOf(sa_error::test::takeThreadError().get());
    }
    // Opens n server transactions as a client would, then forgets those calls.
    void openTransactions(int n)
    {
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(agent_->BeginTransaction(), S_OK);
        }
        agent_->clearLog();
    }

    ComPtr<FakeRemoteAgent> agent_;
    ComPtr<ISendProbe> probe_;
};

}  // namespace sendtest
