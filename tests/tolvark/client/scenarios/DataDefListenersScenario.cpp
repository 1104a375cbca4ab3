// Scenario "datadeflisteners": the data-definition controller listening to the database controller,
// as a client process wires the two. Both controllers are made with CoCreateInstance by CLSID, the
// grouping undo manager by ProgID, the model objects by CLSID. Both get one fake remote agent of the
// client's own, the manager, the same database (A with ID and Name, B with ID and Qty, no links) and
// one site of the client's own whose service provider answers each controller's IID with that
// controller, so each finds the other. The data definition is put into the model directly: result
// fields {A.Name} and {B.Qty}, a group on {B.ID}, no sorts. A client sink on the data-definition
// events refuses a group's OnRemoving (0x80040201, "refused by sink") while armed.
//
// RemoveTable("B") with the sink armed is refused with the sink's code, its text the innermost of
// the error chain; disarmed, the removal takes the group and the result field before the table.
// Everything is undone, then redone. The lines give each result, the requests every step sent and
// the groups, result fields and tables left after it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Site.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/databasecontroller/DatabaseEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark::client {

namespace {

using namespace databasemodel;
using platform::reportserver::FakeRemoteAgent;

constexpr HRESULT sinkVetoCode = static_cast<HRESULT>(0x80040201);
constexpr std::u16string_view sinkVetoText = u"refused by sink";

constexpr LONG groupKind = 2;

// The client's sink on the data-definition events: while armed it refuses every group it is told
// is being removed.
class ListenersSink final : public ClientSink<ListenersSink> {
public:
    ListenersSink() : EventSink(DIID__IPQXDataDefControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (dispId != dispid::datadef_controller_events::OnRemoving || params == nullptr || params->cArgs != 5) {
            return S_OK;
        }
        // DISPPARAMS holds the arguments last first: kind, index, object, ErrorCode, ErrorInfo.
        const VARIANT& kind = params->rgvarg[4];
        if (kind.vt == VT_I4 && kind.lVal == groupKind) {
            ++groupsRemoving;
            if (refusingGroups) {
                vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
            }
        }
        return S_OK;
    }

    bool refusingGroups = false;
    int groupsRemoving = 0;

private:
    ~ListenersSink() override = default;
};

// The client's site: each controller's IID, asked as service and interface alike, answers that
// controller, so the two find each other through it. Anything else it does not provide. It holds
// both controllers until let go, and they hold it while it is their site: the client takes the
// site back from both before letting go.
class ControllersSite final : public platform::com::ComObject<ControllersSite, IServiceProvider> {
public:
    void provide(ComPtr<IPQXDatabaseController> database, ComPtr<IPQXDataDefController> dataDef)
    {
        database_ = std::move(database);
        dataDef_ = std::move(dataDef);
    }
    void letGo()
    {
        database_.reset();
        dataDef_.reset();
    }

    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (service == IPQXDatabaseController::iid && database_) {
            return database_->QueryInterface(riid, object);
        }
        if (service == IPQXDataDefController::iid && dataDef_) {
            return dataDef_->QueryInterface(riid, object);
        }
        return E_NOINTERFACE;
    }

private:
    friend platform::com::ClassAccess;
    ControllersSite() = default;
    ~ControllersSite() override = default;

    ComPtr<IPQXDatabaseController> database_;
    ComPtr<IPQXDataDefController> dataDef_;
};

HRESULT giveSite(IUnknown* controller, IUnknown* site)
{
    ComPtr<IObjectWithSite> withSite;
    const HRESULT hr = controller->QueryInterface(IID_IObjectWithSite, withSite.putVoid());
    return FAILED(hr) ? hr : withSite->SetSite(site);
}

ComPtr<sa::IPQXField> asField(IUnknown* object)
{
    ComPtr<sa::IPQXField> field;
    if (object != nullptr) {
        object->QueryInterface(sa::IPQXField::iid, field.putVoid());
    }
    return field;
}

// The definition as the client puts it into the model: result fields {A.Name} and {B.Qty}, a group
// on {B.ID}, no sorts.
ComPtr<sa::IPQXDataDefinition> definition()
{
    const auto made = make<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    const auto group = make<sa::IPQXGroup>(CLSID_Group);
    const auto options = make<sa::IPQXGroupOptions>(CLSID_GroupOptions);
    if (!made || !group || !options) {
        return {};
    }
    ComPtr<sa::IPQXFields> results;
    ComPtr<sa::IPQXGroups> groups;
    if (FAILED(made->get_ResultFields(results.put())) || !results || FAILED(made->get_Groups(groups.put())) ||
        !groups) {
        return {};
    }
    results->Add(asField(newField(u"A", {u"Name", text}).get()).get());
    results->Add(asField(newField(u"B", {u"Qty", wholeNumber}).get()).get());
    group->put_ConditionField(asField(newField(u"B", {u"ID", wholeNumber}).get()).get());
    group->put_GroupOptions(options.get());
    LONG at = -1;
    groups->Insert(group.get(), -1, &at);
    return made;
}

// The text a client shows for a failure: the innermost non-empty description of the thread's
// error chain, which is taken (and so cleared).
std::string innermostDescription()
{
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return {};
    }
    std::string innermost;
    ComPtr<IPQXResultInfo> link;
    if (FAILED(info->QueryInterface(IPQXResultInfo::iid, link.putVoid())) || !link) {
        ComBstr description;
        info->GetDescription(description.receive());
        return description.toUtf8();
    }
    while (link) {
        ComBstr description;
        if (SUCCEEDED(link->get_Description(description.receive())) && !description.toUtf8().empty()) {
            innermost = description.toUtf8();
        }
        ComPtr<IPQXResultInfo> inner;
        link->get_InnerResultInfo(inner.put());
        link = std::move(inner);
    }
    return innermost;
}

template <typename Collection>
std::string countOf(IPQXDataDefController* controller, HRESULT (sa::IPQXDataDefinition::*getter)(Collection**))
{
    ComPtr<sa::IPQXDataDefinition> held;
    ComPtr<Collection> collection;
    LONG count = -1;
    if (FAILED(controller->get_DataDefinition(held.put())) || !held ||
        FAILED((held.get()->*getter)(collection.put())) || !collection || FAILED(collection->get_Count(&count))) {
        return "?";
    }
    return std::to_string(count);
}

std::string tablesOf(IPQXDatabaseController* controller)
{
    ComPtr<sa::IPQXDatabase> database;
    controller->get_Database(database.put());
    return tableAliases(database.get());
}

// Undoes (or redoes) the top unit until none is left; how many there were, -1 - done on a failure.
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

struct Parts {
    IPQXDatabaseController* database;
    IPQXDataDefController* dataDef;
    IOleUndoManager* manager;
    FakeRemoteAgent& agent;
    ListenersSink& sink;
};

void printState(const Parts& parts, const std::string& prefix)
{
    printLine(prefix + ".sent", joined(parts.agent.sentIds()));
    printLine(prefix + ".groups", countOf(parts.dataDef, &sa::IPQXDataDefinition::get_Groups));
    printLine(prefix + ".results", countOf(parts.dataDef, &sa::IPQXDataDefinition::get_ResultFields));
    printLine(prefix + ".tables", tablesOf(parts.database));
}

void runSteps(const Parts& parts)
{
    parts.agent.clearLog();
    parts.sink.refusingGroups = true;
    printResult("veto.hr", parts.database->RemoveTable(ComBstr(u"B").get()));
    printLine("veto.innermost", innermostDescription());
    parts.sink.refusingGroups = false;
    printLine("veto.heard", std::to_string(parts.sink.groupsRemoving));
    printState(parts, "veto");

    parts.agent.clearLog();
    printResult("cascade.hr", parts.database->RemoveTable(ComBstr(u"B").get()));
    printState(parts, "cascade");

    parts.agent.clearLog();
    printLine("undo.count", std::to_string(unwindAll(parts.manager, true)));
    printState(parts, "undo");

    parts.agent.clearLog();
    printLine("redo.count", std::to_string(unwindAll(parts.manager, false)));
    printState(parts, "redo");
    printLine("transactions", std::to_string(parts.agent.openTransactions()));
}

}  // namespace

int dataDefListenersScenario()
{
    ComPtr<IPQXDatabaseController> database;
    printResult("database.create", CoCreateInstance(CLSID_DatabaseController, nullptr, CLSCTX_INPROC_SERVER,
                                                    IPQXDatabaseController::iid, database.putVoid()));
    ComPtr<IPQXDataDefController> dataDef;
    printResult("datadef.create", CoCreateInstance(CLSID_DataDefController, nullptr, CLSCTX_INPROC_SERVER,
                                                   IPQXDataDefController::iid, dataDef.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<IUnknown> grouping;
    printResult("manager.grouping",
                manager ? manager->QueryInterface(ISAUndoManagerGroup::iid, grouping.putVoid()) : E_POINTER);
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    ListenersSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    ComPtr<IDispatch> databaseSink;
    DatabaseSink::Create(nullptr, IID_IDispatch, databaseSink.putVoid());
    ComPtr<IServiceProvider> site;
    ControllersSite::Create(nullptr, IID_IServiceProvider, site.putVoid());
    const ComPtr<sa::IPQXDatabase> reportDatabase =
        newDatabase({newTable(u"A", {{u"ID", wholeNumber}, {u"Name", text}}),
                     newTable(u"B", {{u"ID", wholeNumber}, {u"Qty", wholeNumber}})});
    const ComPtr<sa::IPQXDataDefinition> reportDefinition = definition();
    if (!database || !dataDef || !manager || !grouping || !agent || !sinkDispatch || !databaseSink || !site ||
        !reportDatabase || !reportDefinition) {
        printLine("setup", "failed");
        return 1;
    }
    ListenersSink& sink = static_cast<ListenersSink&>(*sinkDispatch);
    ControllersSite& controllersSite = static_cast<ControllersSite&>(*site);
    const LoadedServer tolvarkLibrary(dataDef.get());

    printResult("database.put", database->put_Database(reportDatabase.get()));
    printResult("datadef.database.put", dataDef->put_Database(reportDatabase.get()));
    printResult("definition.put", dataDef->put_DataDefinition(reportDefinition.get()));
    controllersSite.provide(database, dataDef);
    printResult("database.site", giveSite(database.get(), site.get()));
    printResult("datadef.site", giveSite(dataDef.get(), site.get()));

    const Parts parts{database.get(), dataDef.get(), manager.get(), *agent, sink};
    runBound(*database, agent->asAgent(), *manager, DIID__IPQXDatabaseControllerEvents, databaseSink.get(), [&] {
        runBound(*dataDef, agent->asAgent(), *manager, DIID__IPQXDataDefControllerEvents, sinkDispatch.get(),
                 [&] { runSteps(parts); });
    });

    // The site goes back first: the controllers let go of it (and of their connections to each
    // other), then it lets go of them.
    printResult("datadef.unsite", giveSite(dataDef.get(), nullptr));
    printResult("database.unsite", giveSite(database.get(), nullptr));
    controllersSite.letGo();
    dataDef->put_DataDefinition(nullptr);
    dataDef->put_Database(nullptr);
    database->put_Database(nullptr);
    dataDef.reset();
    database.reset();
    manager.reset();
    grouping.reset();
    printResult("unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
