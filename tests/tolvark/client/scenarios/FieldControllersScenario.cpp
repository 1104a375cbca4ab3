// Scenario "fieldcontrollers": the data-definition controller's group controller driven late-bound,
// as a script drives it. The controller is made with CoCreateInstance by its CLSID, the undo manager
// by ProgID, the model objects by CLSID; the controller gets a fake remote agent of the client's
// own, the manager, a database of one table T (Customer and Region, both text, both sortable), an
// empty data definition and the client's sink on its events. The group controller, taken from the
// controller's GroupController property through IDispatch, adds a group on Customer by name; its
// sort comes with it. Two undos take the sort and then the group back, two redos bring both again.
// Then a group on Region is added while the sink refuses the sort that would come with it in
// OnAdding (0x80040201, "refused by sink"): the group stays, its sort is not made.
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
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/client/scenarios/DataDefScenarioRun.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG sortKind = 3;

// The client's sink: while armed it refuses every sort it is told is being added.
class FieldControllersSink final : public ClientSink<FieldControllersSink> {
public:
    FieldControllersSink() : EventSink(DIID__IPQXDataDefControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (dispId != dispid::datadef_controller_events::OnAdding || params == nullptr || params->cArgs != 5) {
            return S_OK;
        }
        // DISPPARAMS holds the arguments last first: kind, index, object, ErrorCode, ErrorInfo.
        const VARIANT& kind = params->rgvarg[4];
        if (kind.vt == VT_I4 && kind.lVal == sortKind && refusingSorts) {
            vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
        }
        return S_OK;
    }

    bool refusingSorts = false;

private:
    ~FieldControllersSink() override = default;
};

// A client's group on a field of the table with plain options, as a script builds one.
ComPtr<sa::IPQXGroup> groupOn(std::u16string_view fieldName)
{
    const auto group = create<sa::IPQXGroup>(CLSID_Group);
    const auto options = create<sa::IPQXGroupOptions>(CLSID_GroupOptions);
    if (!group || !options) {
        return {};
    }
    group->put_ConditionField(databaseField(fieldName, text).get());
    group->put_GroupOptions(options.get());
    return group;
}

// Group controller's Add through IDispatch: (IndexToAdd -1, Group); the new index is its result.
HRESULT addGroupByName(IDispatch* groups, std::u16string_view fieldName)
{
    const ComPtr<sa::IPQXGroup> group = groupOn(fieldName);
    if (!group) {
        return E_FAIL;
    }
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = -1;
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = group.get();  // borrowed for the call
    VARIANT added;
    added.vt = VT_EMPTY;
    return callByName(groups, u"Add", DISPATCH_METHOD, args, &added);
}

void runSteps(IPQXDataDefController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent,
              FieldControllersSink& sink)
{
    // The group controller as a script reaches it: the controller's property, late-bound.
    VARIANT property;
    property.vt = VT_EMPTY;
    printResult("groupcontroller", callByName(controller, u"GroupController", DISPATCH_PROPERTYGET, {}, &property));
    if (property.vt != VT_DISPATCH || property.pdispVal == nullptr) {
        printLine("groupcontroller.type", std::to_string(property.vt));
        VariantClear(&property);
        return;
    }
    const ComPtr<IDispatch> groups(property.pdispVal);
    VariantClear(&property);

    agent.clearLog();
    printResult("add", addGroupByName(groups.get(), u"Customer"));
    printLine("add.sent", joined(agent.sentIds()));

    agent.clearLog();
    printResult("undo1", undoOne(manager));
    printResult("undo2", undoOne(manager));
    printLine("undo.sent", joined(agent.sentIds()));
    printLine("undo.groups", countOf(controller, &sa::IPQXDataDefinition::get_Groups));

    agent.clearLog();
    printResult("redo1", redoOne(manager));
    printResult("redo2", redoOne(manager));
    printLine("redo.sent", joined(agent.sentIds()));

    sink.refusingSorts = true;
    printResult("veto.hr", addGroupByName(groups.get(), u"Region"));
    printLine("veto.description", takeErrorDescription());
    sink.refusingSorts = false;
    printLine("groups", countOf(controller, &sa::IPQXDataDefinition::get_Groups));
    printLine("sorts", countOf(controller, &sa::IPQXDataDefinition::get_Sorts));
}

}  // namespace

int fieldControllersScenario()
{
    return runDataDefScenario<FieldControllersSink>(
        oneTableDatabase({{u"Customer", text}, {u"Region", text}}),
        [](IPQXDataDefController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent,
           FieldControllersSink& sink) { runSteps(controller, manager, agent, sink); });
}

}  // namespace tolvark::client
