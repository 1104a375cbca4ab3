// What one undoable change through the custom-function controller costs over its bare work, on a
// quiet fake remote agent (it commits, builds and sends as a server's agent does, but records
// nothing and answers every send with one shared result):
//   modify and undo   Modify (the old function given by name) and UndoTo on the undo manager,
//                     through the controller with one sink connected to its events: the name
//                     resolved in the cached collection, the arguments checked, the action made
//                     with its two deep clones and submitted, OnChanging and OnChanged fired to the
//                     sink around each copy into the item, request 276 built and sent each way.
//                     The next Modify clears the redo stack, so the manager holds one unit.
//   bare              the same two steps' own work: the two deep clones the action keeps, two
//                     CopyTo into the collection's item, and two ExecuteRequest of a ready 276
//                     request on the same agent.
// The controller comes from libtolvark.so and the functions, requests, results and undo manager
// from libreportserver.so, both registered into a registry file of the benchmark's own. The
// closing line gives the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "bench/BenchSupport.h"
#include "bench/QuietAgent.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tolvark/interfaces/CustomFunctionController.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

using bench::check;
using bench::createByClsid;
using bench::fail;

// A sink that hears both events and lets every change through, as a client that only watches.
class ListeningSink final : public platform::com::ComObject<ListeningSink, IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        heard += dispId == dispIdCustomFunctionOnChanging || dispId == dispIdCustomFunctionOnChanged ? 1 : 0;
        return S_OK;
    }

    long heard = 0;

private:
    ~ListeningSink() override = default;

    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        if (riid == DIID__IPQXCustomFunctionControllerEvents) {
            AddRef();
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

ComPtr<sa::IPQXCustomFunction> makeFunction(std::u16string_view name, LONG syntax, std::u16string_view body)
{
    auto function = createByClsid<sa::IPQXCustomFunction>(CLSID_CustomFunction, "a custom function cannot be made");
    check(function->put_Name(ComBstr(name).get()), "put_Name failed");
    check(function->put_Syntax(syntax), "put_Syntax failed");
    check(function->put_Text(ComBstr(body).get()), "put_Text failed");
    return function;
}

// The quiet agent answering 275 with a collection of one function, the controller holding the agent
// and an undo manager, its collection read once, and the sink connected.
struct Fixture {
    Fixture()
    {
        agent = bench::quietAgent();
        const auto reply =
            createByClsid<sa::IPQXCustomFunctions>(CLSID_CustomFunctions, "the function collection cannot be made");
        check(reply->Add(makeFunction(u"Tax", 1, u"Tax = Amount * 0.11").get()), "Add failed");
        agent->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, reply.get()));

        controller = createByClsid<IPQXCustomFunctionController>(CLSID_CustomFunctionController,
                                                                 "the controller cannot be made");
        check(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager.putVoid()),
              "the undo manager cannot be made");
        check(controller->put_RemoteAgent(agent->asAgent()), "put_RemoteAgent failed");
        check(controller->put_UndoManager(manager.get()), "put_UndoManager failed");
        check(controller->GetCustomFunctions(functions.put()), "GetCustomFunctions failed");
        check(functions->get_Item(0, item.put()), "the function cannot be read");
        // Every later send is a 276, answered with the quiet agent's one shared result.
        agent->clearResponders();

        check(ListeningSink::Create(nullptr, IID_IDispatch, sink.putVoid()), "the sink cannot be made");
        ComPtr<IConnectionPointContainer> container;
        check(controller->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), "no connection points");
        check(container->FindConnectionPoint(DIID__IPQXCustomFunctionControllerEvents, point.put()),
              "no event connection point");
        check(point->Advise(sink.get(), &cookie), "Advise failed");

        replacement = makeFunction(u"Tax", 2, u"Function Tax(Amount)\n  Tax = Amount * 0.12\nEnd Function");
        request = createByClsid<ISAElementRequest>(CLSID_ElementRequest, "the element request cannot be made");
        check(request->put_RequestCommandId(modifyCustomFunctionRequestId), "the request id cannot be set");
        check(request->put_Element(replacement.get()), "the request's element cannot be set");
    }
    ~Fixture()
    {
        manager->DiscardFrom(nullptr);
        point->Unadvise(cookie);
        controller->put_RemoteAgent(nullptr);
        controller->put_UndoManager(nullptr);
    }

    ComPtr<FakeRemoteAgent> agent;
    ComPtr<IPQXCustomFunctionController> controller;
    ComPtr<IOleUndoManager> manager;
    ComPtr<sa::IPQXCustomFunctions> functions;
    ComPtr<sa::IPQXCustomFunction> item;
    ComPtr<IDispatch> sink;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    ComPtr<sa::IPQXCustomFunction> replacement;
    ComPtr<ISAElementRequest> request;
};

void BM_ModifyAndUndo(benchmark::State& state)
{
    Fixture fixture;
    ComBstr oldName(u"Tax");
    VARIANT oldFunction;
    oldFunction.vt = VT_BSTR;
    oldFunction.bstrVal = oldName.get();
    IPQXCustomFunctionController* controller = fixture.controller.get();
    IOleUndoManager* manager = fixture.manager.get();
    for (auto _ : state) {
        check(controller->Modify(oldFunction, fixture.replacement.get()), "Modify failed");
        check(manager->UndoTo(nullptr), "UndoTo failed");
    }
    const long heard = static_cast<ListeningSink&>(*fixture.sink).heard;
    if (heard != static_cast<long>(state.iterations()) * 4) {
        fail("the sink did not hear two events per step");
    }
}

void BM_ModifyAndUndoBare(benchmark::State& state)
{
    Fixture fixture;
    ISARemoteAgent* agent = fixture.agent->asAgent();
    sa::IPQXCustomFunction* item = fixture.item.get();
    for (auto _ : state) {
        ComPtr<sa::IPQXCustomFunction> oldClone;
        ComPtr<sa::IPQXCustomFunction> newClone;
        check(item->Clone(VARIANT_TRUE, oldClone.put()), "Clone failed");
        check(fixture.replacement->Clone(VARIANT_TRUE, newClone.put()), "Clone failed");
        check(newClone->CopyTo(item, VARIANT_TRUE), "CopyTo failed");
        ComPtr<IPQXResultInfo> result;
        check(agent->ExecuteRequest(modifyCustomFunctionRequestId, 0, fixture.request.get(), requestSendMode,
                                    result.put()),
              "a send failed");
        check(oldClone->CopyTo(item, VARIANT_TRUE), "CopyTo failed");
        check(agent->ExecuteRequest(modifyCustomFunctionRequestId, 0, fixture.request.get(), requestSendMode,
                                    result.put()),
              "a send failed");
    }
}

BENCHMARK(BM_ModifyAndUndo);
BENCHMARK(BM_ModifyAndUndoBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "customfunction_bench");
    bench::registerServerLibrary(TOLVARK_LIBRARY, "customfunction_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        std::printf("\nthrough the controller / bare work\n");
        bench::printRatio("modify and undo", reporter.time("BM_ModifyAndUndo"), reporter.time("BM_ModifyAndUndoBare"),
                          5);
    });
}
