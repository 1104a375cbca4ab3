// Scenario "customfunction": one change through the custom-function controller, undone, redone and
// then refused, as a client process meets it. The controller and the undo manager are made by
// ProgID; the controller gets a fake remote agent of the client's own, whose reply to the read of
// the custom functions (275) is a collection holding "Tax" (syntax 1, body "old"), the manager, and
// the client's sink on its event interface. The functions are read through the vtable; Modify is
// called through IDispatch by name, the old function given as the text "tax" in other letter case
// and the new one as a "Tax" of syntax 1 with body "new". Undo and redo go through the manager.
// A second Modify, the old function given as the collection's own item, is vetoed by the sink with
// 0x80040201 and an error object "refused by sink". The lines give each result, the events heard and
// the requests sent by each step, the body after each step, the units on the undo stack at the end,
// and whether the controller library can unload once the manager is emptied and all is released.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/CustomFunctionsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/CustomFunctionController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

// The client's sink for the controller's events: it writes down each event's name and the
// Reserved, Index and object of the last one, and while armed refuses OnChanging with its own code
// and error object.
class FunctionSink final : public ClientSink<FunctionSink> {
public:
    FunctionSink() : EventSink(DIID__IPQXCustomFunctionControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        const bool changing = dispId == dispIdCustomFunctionOnChanging;
        const UINT expected = changing ? 5 : 3;
        if ((!changing && dispId != dispIdCustomFunctionOnChanged) || params == nullptr || params->cArgs != expected) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // DISPPARAMS holds the arguments last first: Reserved, Index, object[, ErrorCode, ErrorInfo].
        const VARIANT& reserved = params->rgvarg[expected - 1];
        const VARIANT& index = params->rgvarg[expected - 2];
        const VARIANT& object = params->rgvarg[expected - 3];
        events.push_back(changing ? "OnChanging" : "OnChanged");
        lastReserved = reserved.vt == VT_I4 ? reserved.lVal : -99;
        lastIndex = index.vt == VT_I4 ? index.lVal : -99;
        lastObject = ComPtr<IUnknown>(object.vt == VT_DISPATCH ? object.pdispVal : nullptr);
        if (changing && vetoing) {
            vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
        }
        return S_OK;
    }

    bool vetoing = false;
    std::vector<std::string> events;
    LONG lastReserved = -99;
    LONG lastIndex = -99;
    ComPtr<IUnknown> lastObject;

private:
    ~FunctionSink() override = default;
};

ComPtr<sa::IPQXCustomFunction> makeFunction(std::u16string_view name, LONG syntax, std::u16string_view body)
{
    ComPtr<sa::IPQXCustomFunction> function;
    printResult("function.create",
                createByProgId(u"ReportServer.CustomFunction", sa::IPQXCustomFunction::iid, function.putVoid()));
    if (function) {
        function->put_Name(ComBstr(name).get());
        function->put_Syntax(syntax);
        function->put_Text(ComBstr(body).get());
    }
    return function;
}

// The server's answer to 275: a collection of one function.
ComPtr<sa::IPQXCustomFunctions> serverFunctions()
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    printResult("functions.create",
                createByProgId(u"ReportServer.CustomFunctions", sa::IPQXCustomFunctions::iid, functions.putVoid()));
    const ComPtr<sa::IPQXCustomFunction> tax = makeFunction(u"Tax", 1, u"old");
    if (functions && tax) {
        functions->Add(tax.get());
    }
    return functions;
}

// Modify(old, new) as a late-bound client calls it: the DISPID looked up by name, the old function
// as its name in a VT_BSTR.
HRESULT modifyByName(IPQXCustomFunctionController* controller, std::u16string_view oldName,
                     sa::IPQXCustomFunction* replacement)
{
    ComBstr text(oldName);
    VARIANT args[2];
    args[0].vt = VT_BSTR;
    args[0].bstrVal = text.get();
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = replacement;
    return callByName(controller, u"Modify", DISPATCH_METHOD, args);
}

std::string bodyOf(sa::IPQXCustomFunction* function)
{
    ComBstr body;
    return function != nullptr && SUCCEEDED(function->get_Text(body.receive())) ? body.toUtf8() : "?";
}

// The body of the report's first function as a fresh read shows it: each read is a copy.
std::string reportBody(IPQXCustomFunctionController* controller)
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    ComPtr<sa::IPQXCustomFunction> first;
    if (FAILED(controller->GetCustomFunctions(functions.put())) || !functions ||
        FAILED(functions->get_Item(0, first.put()))) {
        return "?";
    }
    return bodyOf(first.get());
}

// The ids the agent sent from the first after `before` on.
std::vector<LONG> sentSince(const FakeRemoteAgent& agent, std::size_t before)
{
    const std::vector<LONG> ids = agent.sentIds();
    return std::vector<LONG>(ids.begin() + static_cast<std::ptrdiff_t>(std::min(before, ids.size())), ids.end());
}

// The steps on a controller that has its agent, manager and sink.
void runSteps(IPQXCustomFunctionController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent,
              FunctionSink& sink)
{
    ComPtr<sa::IPQXCustomFunctions> functions;
    printResult("getfunctions", controller->GetCustomFunctions(functions.put()));
    if (!functions) {
        return;
    }
    LONG count = -1;
    functions->get_Count(&count);
    printLine("functions.count", std::to_string(count));
    ComPtr<sa::IPQXCustomFunction> item;
    functions->get_Item(0, item.put());

    const ComPtr<sa::IPQXCustomFunction> replacement = makeFunction(u"Tax", 1, u"new");
    printResult("modify", modifyByName(controller, u"tax", replacement.get()));
    printLine("events", joined(sink.events));
    printLine("event.reserved", std::to_string(sink.lastReserved));
    printLine("event.index", std::to_string(sink.lastIndex));
    // The events carry the controller's own item, never the copy the client was handed.
    printLine("event.item", sameObject(sink.lastObject.get(), item.get()) ? "client copy" : "kept item");
    printLine("sent", joined(agent.sentIds()));
    printLine("text", reportBody(controller));
    printLine("copy.text", bodyOf(item.get()));

    // The client's object is its own: changing it later changes neither the item nor the undo.
    replacement->put_Text(ComBstr(u"changed by the client").get());

    std::size_t before = agent.sentIds().size();
    printResult("undo", manager->UndoTo(nullptr));
    printLine("undo.text", reportBody(controller));
    printLine("undo.sent", joined(sentSince(agent, before)));

    before = agent.sentIds().size();
    printResult("redo", manager->RedoTo(nullptr));
    printLine("redo.text", reportBody(controller));
    printLine("redo.sent", joined(sentSince(agent, before)));

    const std::size_t heard = sink.events.size();
    before = agent.sentIds().size();
    sink.vetoing = true;
    const ComPtr<sa::IPQXCustomFunction> refused = makeFunction(u"TAX", 2, u"refused");
    VARIANT oldFunction;
    oldFunction.vt = VT_DISPATCH;
    oldFunction.pdispVal = item.get();
    printResult("veto", controller->Modify(oldFunction, refused.get()));
    printLine("veto.description", takeErrorDescription());
    sink.vetoing = false;
    printLine("veto.events", joined(std::vector<std::string>(sink.events.begin() + static_cast<std::ptrdiff_t>(heard),
                                                             sink.events.end())));
    printLine("veto.sent", joined(sentSince(agent, before)));
    printLine("veto.text", reportBody(controller));
    printLine("undo.count", std::to_string(undoableCount(*manager)));
}

}  // namespace

int customFunctionScenario()
{
    ComPtr<IPQXCustomFunctionController> controller;
    printResult("create", createByProgId(u"OmbrelReports.CustomFunctionController", IPQXCustomFunctionController::iid,
                                         controller.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    FunctionSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    const ComPtr<sa::IPQXCustomFunctions> reply = serverFunctions();
    if (!controller || !manager || !agent || !sinkDispatch || !reply) {
        return 1;
    }
    FunctionSink& sink = static_cast<FunctionSink&>(*sinkDispatch);
    const LoadedServer tolvarkLibrary(controller.get());
    agent->respond(getCustomFunctionsRequestId, FakeRemoteAgent::makeResult(S_OK, reply.get()));

    runBound(*controller, agent->asAgent(), *manager, DIID__IPQXCustomFunctionControllerEvents, sinkDispatch.get(),
             [&] { runSteps(controller.get(), manager.get(), *agent, sink); });
    printResult("tolvark.alive", tolvarkLibrary.canUnloadNow());
    controller.reset();
    manager.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
