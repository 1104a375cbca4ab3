// Scenario "undo": changes through actions, vetoes and the undo manager, as a client process meets
// them. The probe build's names controller and the report server's undo manager are made by ProgID,
// the controller is given a fake remote agent of the client's own and the manager (by name through
// IDispatch), and the client's own sink listens to its events. Then: Add("A") through the agent; an
// Add("B") the sink vetoes with E_FAIL and an error object of its own; UndoTo and RedoTo on the
// manager; a direct Add("C") with two server transactions open, which the controller's action
// sends itself with the transactions suspended. The lines give each result, the count after each
// step, the agent's sends and calls, the events, and whether the library can unload once the
// manager is emptied and everything released (units hold the controller that holds the manager).
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/probe/ProbeNames.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

std::string nameOf(IUnknown* object)
{
    ComPtr<sa::IPQXField> field;
    if (object == nullptr || FAILED(object->QueryInterface(sa::IPQXField::iid, field.putVoid()))) {
        return "?";
    }
    ComBstr name;
    return SUCCEEDED(field->get_Name(name.receive())) ? name.toUtf8() : "?";
}

// The client's sink for the names controller's events: it writes each event down as
// "Adding(index,name)" and, while armed, vetoes OnAdding with E_FAIL and an error object of its own.
class NamesSink final : public ClientSink<NamesSink> {
public:
    static constexpr std::u16string_view vetoText = u"The client refuses this name.";

    NamesSink() : EventSink(DIID_ProbeNamesEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        static const char* const names[] = {"", "Adding", "Added", "Removing", "Removed"};
        if (params == nullptr || params->cArgs < 3 || dispId < 1 || dispId > 4) {
            return DISP_E_MEMBERNOTFOUND;
        }
        // DISPPARAMS holds the arguments last first: kind, index, field[, ErrorCode, ErrorInfo].
        const UINT count = params->cArgs;
        const VARIANT& index = params->rgvarg[count - 2];
        const VARIANT& field = params->rgvarg[count - 3];
        events.push_back(std::string(names[dispId]) + "(" + std::to_string(index.vt == VT_I4 ? index.lVal : -99) + "," +
                         nameOf(field.vt == VT_DISPATCH ? field.pdispVal : nullptr) + ")");
        if (dispId == dispIdProbeOnAdding && vetoAdding && count == 5) {
            vetoEvent(params->rgvarg[1], params->rgvarg[0], E_FAIL, vetoText);
        }
        return S_OK;
    }

    bool vetoAdding = false;
    std::vector<std::string> events;

private:
    ~NamesSink() override = default;
};

// Add(name, direct) as a late-bound client calls it.
HRESULT addByName(IProbeNames* names, std::u16string_view name, bool direct)
{
    ComBstr text(name);
    VARIANT args[2];
    args[0].vt = VT_BSTR;
    args[0].bstrVal = text.get();
    args[1].vt = VT_BOOL;
    args[1].boolVal = direct ? VARIANT_TRUE : VARIANT_FALSE;
    return callByName(names, u"Add", DISPATCH_METHOD, args);
}

void printCount(std::string_view line, IProbeNames* names)
{
    LONG count = -1;
    names->get_Count(&count);
    printLine(line, std::to_string(count));
}

std::string itemsOf(IProbeNames* names)
{
    LONG count = 0;
    names->get_Count(&count);
    std::vector<std::string> items;
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        items.push_back(SUCCEEDED(names->get_Item(i, name.receive())) ? name.toUtf8() : "?");
    }
    return joined(items);
}

// The steps on a controller that has its agent, manager and sink.
void runSteps(IProbeNames* names, IOleUndoManager* manager, FakeRemoteAgent& agent, NamesSink& sink)
{
    printResult("add.hr", addByName(names, u"A", false));
    printCount("count.add", names);

    sink.vetoAdding = true;
    printResult("veto.hr", addByName(names, u"B", false));
    printLine("veto.description", takeErrorDescription());
    sink.vetoAdding = false;
    printCount("count.veto", names);

    printResult("undo.hr", manager->UndoTo(nullptr));
    printCount("count.undo", names);
    printResult("redo.hr", manager->RedoTo(nullptr));
    printCount("count.redo", names);

    agent.BeginTransaction();
    agent.BeginTransaction();
    const std::size_t before = agent.calls().size();
    printResult("direct.hr", addByName(names, u"C", true));
    printCount("count.direct", names);
    const std::vector<std::string> calls = agent.callTexts();
    printLine("direct.log",
              joined(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end())));
    printLine("transactions", std::to_string(agent.openTransactions()));

    printLine("agent.ids", joined(agent.sentIds()));
    printLine("items", itemsOf(names));
    printLine("events", joined(sink.events));
}

}  // namespace

int undoScenario()
{
    ComPtr<IProbeNames> names;
    printResult("names.create", createByProgId(u"OmbrelReports.ProbeNames", IProbeNames::iid, names.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    NamesSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    if (!names || !manager || !agent || !sinkDispatch) {
        return 1;
    }
    NamesSink& sink = static_cast<NamesSink&>(*sinkDispatch);
    const LoadedServer probeLibrary(names.get());

    printResult("agent.put", names->put_RemoteAgent(agent->asAgent()));
    VARIANT managerValue;
    managerValue.vt = VT_UNKNOWN;
    managerValue.punkVal = manager.get();
    printResult("manager.put", callByName(names.get(), u"UndoManager", DISPATCH_PROPERTYPUTREF, {&managerValue, 1}));
    const DWORD cookie = adviseSink(names.get(), DIID_ProbeNamesEvents, sinkDispatch.get());

    runSteps(names.get(), manager.get(), *agent, sink);

    // Emptied as a container does when it lets go of its manager: the units let go of the controller.
    printResult("discard.hr", manager->DiscardFrom(nullptr));
    unadviseSink(names.get(), DIID_ProbeNamesEvents, cookie);
    names->put_RemoteAgent(nullptr);
    names->put_UndoManager(nullptr);
    printResult("probe.alive", probeLibrary.canUnloadNow());
    names.reset();
    manager.reset();
    printResult("probe.unload", probeLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
