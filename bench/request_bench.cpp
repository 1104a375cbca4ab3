// What the controller library's request path costs over the bare agent calls, on a quiet fake
// remote agent (calls counted, not logged; one shared result):
//   send request       a plain read through a controller's frame (ControllerUtil::SendRequest in the
//                      lock-free frame: the agent copied under the lock, Prepare, ExecuteRequest, the
//                      status checked) beside the bare ExecuteRequest;
//   execute undo redo  one agent unit (an add action on the add/remove template submitted to an undo
//                      manager, then UndoTo and RedoTo, each step committed, built and sent by the
//                      agent) beside the same action's three commits and three requests made and
//                      sent directly.
// The send's Prepare is part of the work (every synchronous send readies the link first); a third,
// unpaired benchmark times Prepare and ExecuteRequest bare, to tell that call from the frame.
// Both sides of the second pair make the action, set its target and empty the list each time.
// The request and model classes come from libreportserver.so, registered into a registry file of
// the benchmark's own. The closing lines give the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/submitaction.h"

namespace {

using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG readRequestId = 275;
constexpr LONG addRequestId = 901;
constexpr LONG removeRequestId = 902;

using bench::check;
using bench::fail;

struct IBenchReads : IUnknown {
    static constexpr IID iid = platform::com::guid("{7D0B5E3A-2F61-4C9A-B8E4-91C6A02D5F17}");
    // Sends the plain read and drops its result.
    virtual HRESULT Read() = 0;

protected:
    ~IBenchReads() = default;
};

// A controller as the library's are built: a read that sends a request, and a list of fields that
// an add/remove action changes between its (unheard) events.
class CBenchController final : public tolvark::Controller<CBenchController, IBenchReads> {
public:
    static constexpr std::string_view unitName = "benchcontroller";

    HRESULT Read() override
    {
        return lockFreeFrame([&] {
            const ComPtr<IPQXResultInfo> result = server_.SendRequest(readRequestId, 0, nullptr);
            return S_OK;
        });
    }

    // No sink is connected: each event costs what an unheard one costs.
    platform::com::VetoResult fireAdding(LONG, LONG, IDispatch*) { return {}; }
    platform::com::VetoResult fireRemoving(LONG, LONG, IDispatch*) { return {}; }
    void notifyAdded(LONG, LONG, IDispatch*) {}
    void notifyRemoved(LONG, LONG, IDispatch*) {}

    LONG insertField(LONG index, sa::IPQXField* field)
    {
        return locked([&] {
            const LONG at = index == -1 ? static_cast<LONG>(fields_.size()) : index;
            fields_.insert(fields_.begin() + at, ComPtr<sa::IPQXField>(field));
            return at;
        });
    }
    void removeField(LONG index)
    {
        locked([&] { fields_.erase(fields_.begin() + index); });
    }
    ComPtr<sa::IPQXField> fieldAt(LONG index)
    {
        return locked([&] { return fields_.at(static_cast<std::size_t>(index)); });
    }
    void clearFields()
    {
        locked([&] { fields_.clear(); });
    }

    tolvark::ControllerUtil& server() noexcept { return server_; }

private:
    friend platform::com::ClassAccess;
    CBenchController() = default;
    ~CBenchController() override = default;

    tolvark::ControllerUtil server_{criticalSection(), unitName, LocaleID};
    std::vector<ComPtr<sa::IPQXField>> fields_;
};

class CBenchAddAction final
    : public tolvark::CAddRemoveElementActionImpl<CBenchAddAction, sa::IPQXField, CBenchController, 1> {
public:
    static constexpr std::string_view unitName = "benchaddaction";

    LONG insertElement(LONG index, sa::IPQXField* field) { return controller()->insertField(index, field); }
    void removeElement(LONG index) { controller()->removeField(index); }
    ComPtr<sa::IPQXField> getElement(LONG index) { return controller()->fieldAt(index); }

private:
    friend platform::com::ClassAccess;
    CBenchAddAction() { setRequestIds(addRequestId, removeRequestId); }
    ~CBenchAddAction() override = default;
};

// The quiet agent, a controller holding it and an undo manager, and the field the actions add.
struct Fixture {
    Fixture()
    {
        agent = bench::quietAgent();
        ComPtr<IBenchReads> reads;
        if (FAILED(CBenchController::Create(nullptr, IBenchReads::iid, reads.putVoid()))) {
            fail("the controller cannot be made");
        }
        controller = ComPtr<CBenchController>(static_cast<CBenchController*>(reads.get()));
        controller->server().putRemoteAgent(agent->asAgent());
        if (FAILED(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()))) {
            fail("the undo manager cannot be made");
        }
        ComPtr<sa::IPQXModelField> made;
        if (FAILED(CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXModelField::iid,
                                    made.putVoid()))) {
            fail("a field cannot be made");
        }
        platform::com::ComBstr name(u"Customer");
        made->put_Name(name.get());
        field = ComPtr<sa::IPQXField>(made.get());
    }
    ~Fixture()
    {
        manager->DiscardFrom(nullptr);
        controller->clearFields();
        controller->server().putRemoteAgent(nullptr);
    }

    ComPtr<CBenchAddAction> newAddAction()
    {
        ComPtr<ISAOleUndoUnit> unit;
        if (FAILED(CBenchAddAction::Create(nullptr, ISAOleUndoUnit::iid, unit.putVoid()))) {
            fail("the action cannot be made");
        }
        ComPtr<CBenchAddAction> action(static_cast<CBenchAddAction*>(unit.get()));
        action->put_Controller(controller.get());
        if (FAILED(action->SetAddTarget(-1, field.get()))) {
            fail("the action's target cannot be set");
        }
        return action;
    }

    ComPtr<FakeRemoteAgent> agent;
    ComPtr<CBenchController> controller;
    ComPtr<IOleUndoManager> manager;
    ComPtr<sa::IPQXField> field;
};

void BM_SendThroughFrame(benchmark::State& state)
{
    Fixture fixture;
    IBenchReads* reads = fixture.controller.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(reads->Read());
    }
}

void BM_SendBare(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    for (auto _ : state) {
        ComPtr<IPQXResultInfo> result;
        benchmark::DoNotOptimize(agent->ExecuteRequest(readRequestId, 0, nullptr, requestSendMode, result.put()));
    }
}

// Not a side of a pair: the two agent calls a plain send makes (the link readied, then the send),
// to show how much of the first ratio is the fake agent's own cost of a second call.
void BM_PrepareAndSendBare(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    for (auto _ : state) {
        benchmark::DoNotOptimize(agent->Prepare());
        ComPtr<IPQXResultInfo> result;
        benchmark::DoNotOptimize(agent->ExecuteRequest(readRequestId, 0, nullptr, requestSendMode, result.put()));
    }
}

void BM_UnitExecuteUndoRedo(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    IOleUndoManager* manager = fixture.manager.get();
    for (auto _ : state) {
        const ComPtr<CBenchAddAction> action = fixture.newAddAction();
        tolvark::submitAction(static_cast<ISAOleUndoUnit*>(action.get()), agent, manager, {}, 0x409,
                              CBenchController::unitName);
        check(manager->UndoTo(nullptr), "UndoTo failed");
        check(manager->RedoTo(nullptr), "RedoTo failed");
        // The unit leaves the history and the list is emptied, as the bare side's action goes.
        check(manager->DiscardFrom(nullptr), "DiscardFrom failed");
        fixture.controller->clearFields();
    }
}

void sendBuilt(ISARemoteAgent* agent, LONG id, const ComPtr<ISARequest>& request)
{
    ComPtr<IPQXResultInfo> result;
    check(agent->ExecuteRequest(id, 0, request.get(), requestSendMode, result.put()), "a send failed");
}

void BM_CommitsAndSendsBare(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    for (auto _ : state) {
        const ComPtr<CBenchAddAction> action = fixture.newAddAction();
        ISARequestAction* steps = action.get();
        ComPtr<ISARequest> request;
        check(steps->CommitDo(), "CommitDo failed");
        check(steps->CreateDoRequest(request.put()), "CreateDoRequest failed");
        sendBuilt(agent, addRequestId, request);
        check(steps->CommitUndo(), "CommitUndo failed");
        check(steps->CreateUndoRequest(request.put()), "CreateUndoRequest failed");
        sendBuilt(agent, removeRequestId, request);
        check(steps->CommitDo(), "CommitDo failed");
        check(steps->CreateDoRequest(request.put()), "CreateDoRequest failed");
        sendBuilt(agent, addRequestId, request);
        fixture.controller->clearFields();
    }
}

BENCHMARK(BM_SendThroughFrame);
BENCHMARK(BM_SendBare);
BENCHMARK(BM_PrepareAndSendBare);
BENCHMARK(BM_UnitExecuteUndoRedo);
BENCHMARK(BM_CommitsAndSendsBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "request_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthrough the library / bare agent calls\n");
        bench::printRatio("send request", reporter.time("BM_SendThroughFrame"), reporter.time("BM_SendBare"), 2);
        std::printf("  (the send through the frame beside Prepare and ExecuteRequest bare: %.2f)\n",
                    reporter.time("BM_PrepareAndSendBare") > 0
                        ? reporter.time("BM_SendThroughFrame") / reporter.time("BM_PrepareAndSendBare")
                        : 0.0);
        bench::printRatio("execute undo redo", reporter.time("BM_UnitExecuteUndoRedo"),
                          reporter.time("BM_CommitsAndSendsBare"), 1.5);
    });
}
