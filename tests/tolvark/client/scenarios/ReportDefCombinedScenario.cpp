// Scenario "reportdefcombined": the report-definition controller's data-definition edits, the
// subreport controller and the server-side report-definition controller, each as a client reaches
// it by ProgID. Bound as in "reportdef", over a report of two groups (nine areas) whose data
// definition groups on Customer and Country. Through the controller's data-definition controller
// (its internal interface), a client's sink on the data-definition events refuses, while armed,
// the group controller's Add of a group on Region; disarmed, the same Add brings the group's two
// areas and its sort; two undos and two redos. Then the subreport controller ("Sub1" holding tables
// A and B): the names and the database asked twice each, B moved to a table named "B2", undone and
// redone, the caches emptied late-bound without an argument and the database asked again. Then the
// server-side controller: a style with no report definition, and a report-header chart added over
// an undo manager holding one unit of the client's.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/support/ClientUndoUnit.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/client/scenarios/DataDefScenarioRun.h"
#include "tests/tolvark/client/scenarios/ReportDefScenarioSupport.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/ReportDefController.h"
#include "tolvark/interfaces/SubreportController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG subreportNamesRequest = 251;
constexpr LONG subreportDatabaseRequest = 252;

// The client's sink on the data-definition events: while armed it refuses every item being added.
class AddingSink final : public ClientSink<AddingSink> {
public:
    AddingSink() : EventSink(DIID__IPQXDataDefControllerEvents) {}

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The arguments last first: ErrorInfo and ErrorCode lead.
        if (vetoing && dispId == dispid::datadef_controller_events::OnAdding && params != nullptr &&
            params->cArgs == 5) {
            vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
        }
        return S_OK;
    }

    bool vetoing = false;

private:
    ~AddingSink() override = default;
};

std::string areaCount(sa::IPQXReportDefinition& report)
{
    ComPtr<sa::IPQXAreas> areas;
    LONG count = -1;
    if (FAILED(report.get_Areas(areas.put())) || !areas || FAILED(areas->get_Count(&count))) {
        return "?";
    }
    return std::to_string(count);
}

// A report of two groups (nine areas), every section empty.
ComPtr<sa::IPQXReportDefinition> twoGroupReport()
{
    const ComPtr<sa::IPQXReportDefinition> report = made<sa::IPQXReportDefinition>(u"ReportServer.ReportDefinition");
    if (!report || addTwoGroupAreas(*report).empty()) {
        return {};
    }
    return report;
}

// A client's group on a column of the report's table, with plain options.
ComPtr<sa::IPQXGroup> groupOn(std::u16string_view column)
{
    const ComPtr<sa::IPQXGroup> group = made<sa::IPQXGroup>(u"ReportServer.Group");
    const ComPtr<sa::IPQXGroupOptions> options = made<sa::IPQXGroupOptions>(u"ReportServer.GroupOptions");
    if (group && options) {
        group->put_ConditionField(databaseField(column, text).get());
        group->put_GroupOptions(options.get());
    }
    return group;
}

// The group controller's Add late-bound, as a script calls it: (IndexToAdd -1, Group).
HRESULT addGroup(IPQXGroupController& groups, sa::IPQXGroup* group)
{
    VARIANT args[2];
    args[0].vt = VT_I4;
    args[0].lVal = -1;
    args[1].vt = VT_DISPATCH;
    args[1].pdispVal = group;  // borrowed for the call
    VARIANT added;
    added.vt = VT_EMPTY;
    return callByName(&groups, u"Add", DISPATCH_METHOD, args, &added);
}

void runGroupSteps(IPQXReportDefController2& controller, IOleUndoManager& manager, FakeRemoteAgent& agent,
                   sa::IPQXReportDefinition& report)
{
    ComPtr<IPQXReportDefControllerInternal2> internal;
    controller.QueryInterface(IPQXReportDefControllerInternal2::iid, internal.putVoid());
    ComPtr<IPQXDataDefController> dataDef;
    printResult("datadefcontroller", internal ? internal->get_DataDefController(dataDef.put()) : E_NOINTERFACE);
    ComPtr<IPQXGroupController> groups;
    if (dataDef) {
        printResult("database.put",
                    dataDef->put_Database(
                        oneTableDatabase({{u"Customer", text}, {u"Country", text}, {u"Region", text}}).get()));
        printResult("groupcontroller", dataDef->get_GroupController(groups.put()));
    }
    ComPtr<IDispatch> sinkDispatch;
    AddingSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
    if (!groups || !sinkDispatch) {
        return;
    }
    AddingSink& sink = static_cast<AddingSink&>(*sinkDispatch);
    // The client advises on the data-definition controller it was handed, as on any other.
    const DWORD cookie = adviseSink(dataDef.get(), DIID__IPQXDataDefControllerEvents, sinkDispatch.get());

    sink.vetoing = true;
    std::size_t before = agent.calls().size();
    printResult("veto.hr", addGroup(*groups, groupOn(u"Region").get()));
    printLine("veto.description", takeErrorDescription());
    printLine("veto.sent", idsOf(sendsSince(agent, before)));
    printLine("veto.areas", areaCount(report));
    sink.vetoing = false;

    before = agent.calls().size();
    printResult("add.hr", addGroup(*groups, groupOn(u"Region").get()));
    printLine("add.sent", idsOf(sendsSince(agent, before)));
    printLine("add.areas", areaCount(report));

    before = agent.calls().size();
    undoOne(&manager);
    undoOne(&manager);
    printLine("undo.sent", idsOf(sendsSince(agent, before)));
    printLine("undo.areas", areaCount(report));

    before = agent.calls().size();
    redoOne(&manager);
    redoOne(&manager);
    printLine("redo.sent", idsOf(sendsSince(agent, before)));
    printLine("redo.areas", areaCount(report));

    unadviseSink(dataDef.get(), DIID__IPQXDataDefControllerEvents, cookie);
}

// A table of the subreport's, aliased alias and named name, on server S1.
ComPtr<sa::IPQXTable> subreportTable(std::u16string_view alias, std::u16string_view name)
{
    const ComPtr<sa::IPQXTable> table = made<sa::IPQXTable>(u"ReportServer.Table");
    const ComPtr<sa::IPQXConnectionInfo> connection = made<sa::IPQXConnectionInfo>(u"ReportServer.ConnectionInfo");
    if (table && connection) {
        table->put_Alias(ComBstr(alias).get());
        table->put_Name(ComBstr(name).get());
        connection->put_Kind(1);
        connection->put_ServerName(ComBstr(u"S1").get());
        table->put_ConnectionInfo(connection.get());
    }
    return table;
}

// What the server answers 252 with: a new database of A and B each time.
ComPtr<IPQXResultInfo> subreportDatabase(IUnknown*, const AgentCall&)
{
    const ComPtr<sa::IPQXDatabase> database = made<sa::IPQXDatabase>(u"ReportServer.Database");
    const ComPtr<sa::IPQXTables> tables = made<sa::IPQXTables>(u"ReportServer.Tables");
    if (database && tables) {
        tables->Add(subreportTable(u"A", u"A").get());
        tables->Add(subreportTable(u"B", u"B").get());
        database->put_Tables(tables.get());
    }
    return FakeRemoteAgent::makeResult(S_OK, database.get());
}

// The name of the cached subreport's second table, B.
std::string tableBName(IPQXSubreportController& subreports)
{
    ComPtr<sa::IPQXDatabase> database;
    ComPtr<sa::IPQXTables> tables;
    ComPtr<sa::IPQXTable> table;
    ComBstr name;
    if (FAILED(subreports.GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put())) || !database ||
        FAILED(database->get_Tables(tables.put())) || !tables || FAILED(tables->get_Item(1, table.put())) || !table ||
        FAILED(table->get_Name(name.receive()))) {
        return "?";
    }
    return name.toUtf8();
}

void runSubreportSteps(IOleUndoManager& manager, FakeRemoteAgent& agent)
{
    ComPtr<IPQXSubreportController> subreports;
    printResult("subreport.create", createByProgId(u"OmbrelReports.SubreportController", IPQXSubreportController::iid,
                                                   subreports.putVoid()));
    if (!subreports) {
        return;
    }
    const ComPtr<sa::IPQXStrings> names = made<sa::IPQXStrings>(u"ReportServer.Strings");
    if (names) {
        names->Add(ComBstr(u"Sub1").get());
    }
    agent.respond(subreportNamesRequest, FakeRemoteAgent::makeResult(S_OK, names.get()));
    agent.respond(subreportDatabaseRequest, &subreportDatabase);
    subreports->put_RemoteAgent(agent.asAgent());
    subreports->put_UndoManager(&manager);
    const std::size_t before = agent.calls().size();

    for (int i = 0; i < 2; ++i) {
        ComPtr<sa::IPQXStrings> held;
        subreports->QuerySubreportNames(held.put());
        ComPtr<sa::IPQXDatabase> database;
        subreports->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put());
    }
    printResult("location.hr", subreports->SetTableLocation(ComBstr(u"Sub1").get(), subreportTable(u"B", u"B").get(),
                                                            subreportTable(u"B", u"B2").get()));
    printLine("location.name", tableBName(*subreports));
    undoOne(&manager);
    printLine("location.undo.name", tableBName(*subreports));
    redoOne(&manager);
    // Late-bound without its optional name: every subreport's database is fetched again.
    printResult("update.hr", callByName(subreports.get(), u"UpdateData", DISPATCH_METHOD, {}));
    ComPtr<sa::IPQXDatabase> database;
    subreports->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put());
    printLine("subreport.sent", idsOf(sendsSince(agent, before)));
    printResult("subreport.discard", manager.DiscardFrom(nullptr));
}

// A chart for the report header, with one condition field and one summary as its data.
ComPtr<sa::IPQXChartObject> reportHeaderChart()
{
    const ComPtr<sa::IPQXChartObject> chart = made<sa::IPQXChartObject>(u"ReportServer.ChartObject");
    ComPtr<sa::IPQXChartDefinition> definition;
    ComPtr<sa::IPQXFields> conditions;
    ComPtr<sa::IPQXFields> data;
    if (!chart || FAILED(chart->get_ChartDefinition(definition.put())) || !definition ||
        FAILED(definition->get_ConditionFields(conditions.put())) || FAILED(definition->get_DataFields(data.put()))) {
        return {};
    }
    chart->put_Name(ComBstr(u"Sales").get());
    chart->put_Kind(sa::reportObjectChart);
    chart->put_PlacementKind(sa::areaReportHeader);
    conditions->Add(made<sa::IPQXField>(u"ReportServer.Field").get());
    data->Add(made<sa::IPQXField>(u"ReportServer.SummaryField").get());
    return chart;
}

void runServerSteps(IOleUndoManager& manager, FakeRemoteAgent& agent)
{
    ComPtr<IPQXReportDefController> server;
    printResult("server.create",
                createByProgId(u"OmbrelReports.ReportDefController", IPQXReportDefController::iid, server.putVoid()));
    ComPtr<IDispatch> sinkDispatch;
    LayoutSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid(), DIID__IPQXReportDefControllerEvents);
    ComPtr<IOleUndoUnit> clientUnit;
    testsupport::ClientUndoUnit::Create(nullptr, IOleUndoUnit::iid, clientUnit.putVoid());
    if (!server || !sinkDispatch || !clientUnit) {
        return;
    }
    LayoutSink& sink = static_cast<LayoutSink&>(*sinkDispatch);
    manager.Add(clientUnit.get());
    runBound(*server, agent.asAgent(), manager, DIID__IPQXReportDefControllerEvents, sinkDispatch.get(), [&] {
        std::size_t before = agent.calls().size();
        printResult("server.nodefinition.hr", server->ApplyReportStyle(3));
        printLine("server.nodefinition.sent", idsOf(sendsSince(agent, before)));
        sink.takeEvents();

        before = agent.calls().size();
        printResult("chart.hr", server->AddChartObject(reportHeaderChart().get()));
        printLine("chart.sent", idsOf(sendsSince(agent, before)));
        printLine("chart.events", sink.takeEvents());
        // The server changed the report itself: what the client could undo no longer matches it.
        printLine("chart.undo.count", std::to_string(undoableCount(manager)));
    });
}

}  // namespace

int reportDefCombinedScenario()
{
    LayoutClient client;
    const ComPtr<sa::IPQXReportDefinition> report = twoGroupReport();
    if (!client.ready() || !report) {
        return 1;
    }
    // The data definition groups on the two columns the report's group areas stand for.
    ComPtr<sa::IPQXGroups> groups;
    if (FAILED(client.data->get_Groups(groups.put())) || !groups) {
        return 1;
    }
    for (const char16_t* column : {u"Customer", u"Country"}) {
        LONG at = -1;
        groups->Insert(groupOn(column).get(), -1, &at);
    }

    IPQXReportDefController2& controller = *client.controller;
    const LoadedServer tolvarkLibrary(&controller);
    printResult("definition.put", controller.put_ReportDefinition(report.get()));
    printResult("datadefinition.put", controller.put_DataDefinition(client.data.get()));
    runBound(controller, client.agent->asAgent(), *client.manager, DIID__IPQXReportDefController2Events,
             client.sinkDispatch.get(), [&] { runGroupSteps(controller, *client.manager, *client.agent, *report); });
    controller.put_ReportDefinition(nullptr);
    client.controller.reset();

    runSubreportSteps(*client.manager, *client.agent);
    runServerSteps(*client.manager, *client.agent);
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
