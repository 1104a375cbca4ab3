// Scenario "datadef": a data definition filled through the data-definition controller, as a client
// process meets it. The controller and the undo manager are made by ProgID, the report server's
// model objects by CLSID; the controller gets a fake remote agent of the client's own, the manager,
// a database of one table T (ID and Amount whole numbers, Name text), an empty data definition and
// the client's sink on its events. UpdateData(false) is given a definition of two parameters, two
// groups, three result fields and one record-filter item while the sink refuses the second group's
// OnAdding with 0x80040201 and an error object "refused by sink"; the three changes made before the
// refusal are undone; the same update runs again without the refusal, and all of it is undone and
// redone. The lines give the results, the refusal's text, the requests each step sent, whether the
// redone definition equals the one the second update made, and whether the controller library can
// unload once all is released.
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
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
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

constexpr HRESULT sinkVetoCode = static_cast<HRESULT>(0x80040201);
constexpr std::u16string_view sinkVetoText = u"refused by sink";

constexpr LONG groupKind = 2;

// The client's sink: while armed it refuses the second group it is told is being added.
class DataDefSink final : public ClientSink<DataDefSink> {
public:
    DataDefSink() : EventSink(DIID__IPQXDataDefControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++heard;
        if (dispId != dispid::datadef_controller_events::OnAdding || params == nullptr || params->cArgs != 5) {
            return S_OK;
        }
        // DISPPARAMS holds the arguments last first: kind, index, object, ErrorCode, ErrorInfo.
        const VARIANT& kind = params->rgvarg[4];
        if (kind.vt == VT_I4 && kind.lVal == groupKind && vetoing && ++groupsAdding == 2) {
            vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
        }
        return S_OK;
    }

    bool vetoing = false;
    int groupsAdding = 0;
    int heard = 0;

private:
    ~DataDefSink() override = default;
};

template <typename Collection, typename Item>
void append(Collection* collection, Item* item)
{
    LONG at = -1;
    if (collection != nullptr && item != nullptr) {
        collection->Insert(item, -1, &at);
    }
}

// What the client asks the controller to fill in: two parameters, two groups, three result fields
// and one record-filter item, all the client's own objects.
ComPtr<sa::IPQXDataDefinition> wanted()
{
    const auto definition = create<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    if (!definition) {
        return {};
    }
    ComPtr<sa::IPQXFields> parameters;
    definition->get_ParameterFields(parameters.put());
    for (const std::u16string_view name : {u"From", u"To"}) {
        const auto parameter = create<sa::IPQXParameterField>(CLSID_ParameterField);
        if (parameter) {
            parameter->put_Name(ComBstr(name).get());
            parameter->put_ValueKind(wholeNumber);
            ComPtr<sa::IPQXField> asField;
            parameter->QueryInterface(sa::IPQXField::iid, asField.putVoid());
            append(parameters.get(), asField.get());
        }
    }
    ComPtr<sa::IPQXGroups> groups;
    definition->get_Groups(groups.put());
    for (const std::u16string_view name : {u"Name", u"ID"}) {
        const auto group = create<sa::IPQXGroup>(CLSID_Group);
        if (group) {
            group->put_ConditionField(databaseField(name, name == u"ID" ? wholeNumber : text).get());
            append(groups.get(), group.get());
        }
    }
    ComPtr<sa::IPQXFields> results;
    definition->get_ResultFields(results.put());
    append(results.get(), databaseField(u"ID", wholeNumber).get());
    append(results.get(), databaseField(u"Name", text).get());
    append(results.get(), databaseField(u"Amount", wholeNumber).get());

    const auto filter = create<sa::IPQXFilter>(CLSID_Filter);
    const auto range = create<sa::IPQXFieldRangeFilterItem>(CLSID_FieldRangeFilterItem);
    if (filter && range) {
        range->put_RangeField(databaseField(u"Amount", wholeNumber).get());
        range->put_Operation(4);  // greater than
        ComPtr<sa::IPQXValues> values;
        if (SUCCEEDED(range->get_Values(values.put())) && values) {
            VARIANT hundred;
            hundred.vt = VT_I4;
            hundred.lVal = 100;
            values->Add(hundred);
        }
        ComPtr<sa::IPQXFilterItems> items;
        filter->get_Items(items.put());
        ComPtr<sa::IPQXFilterItem> item;
        range->QueryInterface(sa::IPQXFilterItem::iid, item.putVoid());
        append(items.get(), item.get());
        definition->put_RecordFilter(filter.get());
    }
    return definition;
}

ComPtr<sa::IPQXDataDefinition> localDefinition(IPQXDataDefController* controller)
{
    ComPtr<sa::IPQXDataDefinition> definition;
    controller->get_DataDefinition(definition.put());
    return definition;
}

// Undoes (or redoes) the top unit until none is left; how many there were.
int unwindAll(IOleUndoManager* manager, bool undo)
{
    int count = 0;
    for (;;) {
        ComPtr<IEnumOleUndoUnits> units;
        ComPtr<IOleUndoUnit> top;
        ULONG fetched = 0;
        if (FAILED(undo ? manager->EnumUndoable(units.put()) : manager->EnumRedoable(units.put())) || !units ||
            units->Next(1, top.put(), &fetched) != S_OK) {
            return count;
        }
        if (FAILED(undo ? manager->UndoTo(top.get()) : manager->RedoTo(top.get()))) {
            return -1 - count;
        }
        ++count;
    }
}

void runSteps(IPQXDataDefController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent, DataDefSink& sink)
{
    const ComPtr<sa::IPQXDataDefinition> source = wanted();
    if (!source) {
        printLine("source", "missing");
        return;
    }

    sink.vetoing = true;
    printResult("update.hr", controller->UpdateData(source.get(), VARIANT_FALSE));
    printLine("veto.description", takeErrorDescription());
    sink.vetoing = false;
    printLine("sent", joined(agent.sentIds()));

    agent.clearLog();
    for (int i = 1; i <= 3; ++i) {
        printResult("undo" + std::to_string(i), undoOne(manager));
    }
    printLine("undo.sent", joined(agent.sentIds()));

    agent.clearLog();
    printResult("update2.hr", controller->UpdateData(source.get(), VARIANT_FALSE));
    printLine("sent2", joined(agent.sentIds()));
    ComPtr<sa::IPQXDataDefinition> updated;
    const ComPtr<sa::IPQXDataDefinition> filled = localDefinition(controller);
    if (!filled || FAILED(filled->Clone(VARIANT_TRUE, updated.put())) || !updated) {
        printLine("update2.clone", "failed");
        return;
    }

    printLine("undoall.count", std::to_string(unwindAll(manager, true)));
    printLine("redoall.count", std::to_string(unwindAll(manager, false)));
    VARIANT_BOOL equal = VARIANT_FALSE;
    const ComPtr<sa::IPQXDataDefinition> redone = localDefinition(controller);
    printLine("redo.equal",
              redone && SUCCEEDED(redone->Equals(updated.get(), &equal)) && equal == VARIANT_TRUE ? "1" : "0");
}

}  // namespace

int dataDefScenario()
{
    return runDataDefScenario<DataDefSink>(
        oneTableDatabase({{u"ID", wholeNumber}, {u"Name", text}, {u"Amount", wholeNumber}}),
        [](IPQXDataDefController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent, DataDefSink& sink) {
            runSteps(controller, manager, agent, sink);
        });
}

}  // namespace tolvark::client
