// Scenario "datasource": the database controller's log-ons, data sources and table locations as a
// client process meets them. The controller and a grouping undo manager are made by ProgID; the
// controller gets a fake remote agent of the client's own, the manager, a sink on its data-source
// events and a local copy holding A and B, both on one kind-1 server as user "u". Then: the
// distinct log-ons, the same log-on given back with password "p", a three-row recordset as the
// whole report's data source, B pointed at a table named "B2", and one undo. The lines give each
// result, the requests each step sent, the rows the server received and B's name after each of the
// last two steps.
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/AdoRecordset.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "reportserver/testing/MemoryRecordset.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/databasecontroller/DataSourceEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark::client {

namespace {

using namespace databasemodel;
using datasourcetest::DataSourceSink;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;

// A log-on to the server "Depot", database "Weighing", as user "u" (no password yet).
ComPtr<sa::IPQXConnectionInfo> newLogon()
{
    const auto info = make<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    const auto attributes = make<sa::IPQXPropertyBag>(CLSID_PropertyBag);
    if (!info || !attributes) {
        return info;
    }
    attributes->put_Value(ComBstr(u"Server Name").get(), ComVariant(u"Depot").get());
    attributes->put_Value(ComBstr(u"Database Name").get(), ComVariant(u"Weighing").get());
    info->put_Kind(1);
    info->put_UserName(ComBstr(u"u").get());
    info->put_Attributes(attributes.get());
    return info;
}

ComPtr<sa::IPQXTable> newTableOnDepot(std::u16string_view alias)
{
    const ComPtr<sa::IPQXTable> table = newTable(alias, {{u"ID", wholeNumber}, {u"Name", text}});
    if (table) {
        table->put_ConnectionInfo(newLogon().get());
    }
    return table;
}

// Three rows of two columns, as a client's recordset.
ComPtr<ado::Recordset> newRecordset()
{
    platform::reportserver::testing::MemoryRecordsetContent content;
    content.columns = {{u"ID", ado::adInteger, 4}, {u"Name", ado::adVarWChar, 20}};
    content.rows = {{ComVariant(std::int32_t{1}), ComVariant(u"one")},
                    {ComVariant(std::int32_t{2}), ComVariant(u"two")},
                    {ComVariant(std::int32_t{3}), ComVariant(u"three")}};
    ComPtr<ado::Recordset> recordset;
    platform::reportserver::testing::makeMemoryRecordset(std::move(content), recordset.put());
    return recordset;
}

// The rows of the data set a request 272 carried, read back as the server would.
std::string rowsSent(IUnknown* request)
{
    ComPtr<sa::IPQXPropertyBag> bag;
    if (request == nullptr || FAILED(request->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid()))) {
        return "no bag";
    }
    ComVariant value;
    bag->get_Value(ComBstr(u"DataSourceObj").get(), value.receive());
    ComPtr<sa::IPQXDataSet> dataSet;
    ComPtr<sa::IPQXDataSetRowset> rowset;
    LONG rows = -1;
    if ((value.type() != VT_DISPATCH && value.type() != VT_UNKNOWN) || value.get().punkVal == nullptr ||
        FAILED(value.get().punkVal->QueryInterface(sa::IPQXDataSet::iid, dataSet.putVoid())) ||
        FAILED(dataSet->get_Rowset(rowset.put())) || !rowset || FAILED(rowset->get_RecordCount(&rows))) {
        return "no data set";
    }
    return std::to_string(rows);
}

std::string nameOfB(IPQXDatabaseController* controller)
{
    ComPtr<sa::IPQXDatabase> database;
    controller->get_Database(database.put());
    ComPtr<sa::IPQXTables> all;
    LONG index = -1;
    ComPtr<sa::IPQXTable> table;
    if (!database || FAILED(database->get_Tables(all.put())) || !all ||
        FAILED(all->FindByAlias(ComBstr(u"B").get(), &index)) || index < 0 ||
        FAILED(all->get_Item(index, table.put()))) {
        return "no B";
    }
    return nameOf(table.get());
}

void runSteps(IPQXDatabaseController* controller, IOleUndoManager* manager, FakeRemoteAgent& agent,
              const DataSourceSink& sink)
{
    const ComPtr<sa::IPQXDatabase> database = newDatabase({newTableOnDepot(u"A"), newTableOnDepot(u"B")});
    printResult("database.put", controller->put_Database(database.get()));

    // Both tables log on to one server as one user: one log-on to ask the user about.
    ComPtr<sa::IPQXConnectionInfos> logons;
    printResult("getlogons", controller->GetConnectionInfos(nullptr, logons.put()));
    LONG count = 0;
    if (logons) {
        logons->get_Count(&count);
    }
    printLine("logons", std::to_string(count));

    ComPtr<sa::IPQXConnectionInfo> logon;
    if (logons && count > 0) {
        logons->get_Item(0, logon.put());
    }
    if (logon) {
        logon->put_Password(ComBstr(u"p").get());
    }
    agent.clearLog();
    printResult("setlogons", controller->SetConnectionInfos(logons.get()));
    printLine("setlogons.sent", joined(agent.sentIds()));

    // The whole report's rows from the client, late-bound with the two aliases left out.
    ComPtr<IUnknown> sent;
    agent.respond(272, [&sent](IUnknown* request, const AgentCall&) {
        sent = ComPtr<IUnknown>(request);
        return FakeRemoteAgent::makeResult(S_OK);
    });
    const ComPtr<ado::Recordset> recordset = newRecordset();
    VARIANT source;
    source.vt = VT_DISPATCH;
    source.pdispVal = recordset.get();
    agent.clearLog();
    printResult("datasource",
                callByName(controller, u"SetDataSource", DISPATCH_METHOD, std::span<const VARIANT>(&source, 1)));
    printLine("datasource.sent", joined(agent.sentIds()));
    printLine("dataset.rows", rowsSent(sent.get()));
    printLine("datasource.events", sink.names());

    // B moves to the table B2 of the same server; the local B is what the client points at.
    ComPtr<sa::IPQXDatabase> local;
    controller->get_Database(local.put());
    ComPtr<sa::IPQXTable> currentB = local ? tableAt(local.get(), 1) : nullptr;
    const ComPtr<sa::IPQXTable> b2 = newTable(u"B", {{u"ID", wholeNumber}, {u"Name", text}}, u"B2");
    if (b2) {
        b2->put_ConnectionInfo(newLogon().get());
    }
    printResult("location", controller->SetTableLocation(currentB.get(), b2.get()));
    printLine("location.name", nameOfB(controller));
    printResult("location.undo", undoOne(manager));
    printLine("location.undo.name", nameOfB(controller));
}

}  // namespace

int dataSourceScenario()
{
    ComPtr<IPQXDatabaseController> controller;
    printResult("create",
                createByProgId(u"OmbrelReports.DatabaseController", IPQXDatabaseController::iid, controller.putVoid()));
    ComPtr<IOleUndoManager> manager;
    printResult("manager.create", createByProgId(u"ReportServer.UndoManager", IOleUndoManager::iid, manager.putVoid()));
    ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ComPtr<IDispatch> sinkDispatch;
    DataSourceSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    if (!controller || !manager || !agent || !sinkDispatch) {
        return 1;
    }
    const DataSourceSink& sink = static_cast<DataSourceSink&>(*sinkDispatch);

    runBound(*controller, agent->asAgent(), *manager, DIID__IPQXDatabaseControllerEvents, sinkDispatch.get(),
             [&] { runSteps(controller.get(), manager.get(), *agent, sink); });
    return 0;
}

}  // namespace tolvark::client
