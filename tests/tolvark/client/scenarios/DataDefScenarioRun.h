// How the data-definition scenarios build and run alike: model objects made by CLSID, a report
// database of one table T, and the run: the controller made by its ProgID, an undo manager,
// the fake agent and the scenario's Sink advised on the controller's events; the report's database
// and a new, empty data definition put; the scenario's steps; then everything let go, as a
// container lets go, and the library asked whether it may be unloaded (line "unload").
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark::client {

inline constexpr LONG wholeNumber = 7;
inline constexpr LONG text = 11;

// A new model object of that class; null when it cannot be made (the set-up then says so).
template <typename I>
platform::com::ComPtr<I> create(REFCLSID clsid)
{
    platform::com::ComPtr<I> object;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid());
    return object;
}

// A database field of table T, as a client names one.
inline platform::com::ComPtr<sa::IPQXField> databaseField(std::u16string_view name, LONG valueKind)
{
    using platform::com::ComBstr;
    const auto field = create<sa::IPQXDatabaseField>(CLSID_DatabaseField);
    if (!field) {
        return {};
    }
    field->put_Name(ComBstr(name).get());
    field->put_ValueKind(valueKind);
    field->put_TableAlias(ComBstr(u"T").get());
    field->put_HeadingText(ComBstr(name).get());
    platform::com::ComPtr<sa::IPQXField> asField;
    field->QueryInterface(sa::IPQXField::iid, asField.putVoid());
    return asField;
}

// The report's database: the one table T with these columns (name, value kind), no links.
inline platform::com::ComPtr<sa::IPQXDatabase> oneTableDatabase(
    std::initializer_list<std::pair<std::u16string_view, LONG>> columns)
{
    using platform::com::ComBstr;
    const auto made = create<sa::IPQXDatabase>(CLSID_Database);
    const auto tables = create<sa::IPQXTables>(CLSID_Tables);
    const auto table = create<sa::IPQXTable>(CLSID_Table);
    if (!made || !tables || !table) {
        return {};
    }
    table->put_Alias(ComBstr(u"T").get());
    table->put_Name(ComBstr(u"T").get());
    platform::com::ComPtr<sa::IPQXFields> fields;
    if (SUCCEEDED(table->get_Fields(fields.put())) && fields) {
        for (const auto& [name, valueKind] : columns) {
            fields->Add(databaseField(name, valueKind).get());
        }
    }
    tables->Add(table.get());
    made->put_Tables(tables.get());
    made->put_TableLinks(create<sa::IPQXTableLinks>(CLSID_TableLinks).get());
    return made;
}

// steps(controller, manager, agent, sink) runs while the controller is bound. 1 when the set-up
// failed (line "setup=failed"), else 0.
template <typename Sink, typename Steps>
int runDataDefScenario(const platform::com::ComPtr<sa::IPQXDatabase>& reportDatabase, Steps&& steps)
{
    using platform::com::ComPtr;
    using platform::reportserver::FakeRemoteAgent;
    ComPtr<IPQXDataDefController> controller;
    printResult("create",
                createByProgId(u"OmbrelReports.DataDefController", IPQXDataDefController::iid, controller.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    Sink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    ComPtr<sa::IPQXDataDefinition> definition;
    CoCreateInstance(CLSID_DataDefinition, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXDataDefinition::iid,
                     definition.putVoid());
    if (!controller || !manager || !agent || !sinkDispatch || !reportDatabase || !definition) {
        printLine("setup", "failed");
        return 1;
    }
    Sink& sink = static_cast<Sink&>(*sinkDispatch);
    const LoadedServer tolvarkLibrary(controller.get());

    printResult("database.put", controller->put_Database(reportDatabase.get()));
    printResult("definition.put", controller->put_DataDefinition(definition.get()));
    runBound(*controller, agent->asAgent(), *manager, DIID__IPQXDataDefControllerEvents, sinkDispatch.get(),
             [&] { steps(controller.get(), manager.get(), *agent, sink); });
    controller->put_DataDefinition(nullptr);
    controller->put_Database(nullptr);
    controller.reset();
    manager.reset();
    printResult("unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
