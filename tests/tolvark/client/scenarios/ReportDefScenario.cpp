// Scenario "reportdef": the report-definition controller as a client process meets it. The
// controller, the undo manager, a data definition and a report of two charts are made by ProgID: a
// report header whose section holds a chart and a field, and a report footer whose section holds
// the second chart. The controller gets a fake remote agent of the client's own (answering the
// restyle, 150), the manager holding one unit of the client's, and the client's sink on its events,
// which refuses OnChanging with 0x80040201 and an error object "refused by sink" while armed. Then:
// style 3 before the controller has a report definition; style 3 refused by the sink; style 3
// allowed; style 255 (none); and the report's charts as the controller hands them out. The lines
// give each result, what was heard and sent, the units left on the undo stack and the style.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/support/ClientUndoUnit.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tests/tolvark/client/scenarios/ReportDefScenarioSupport.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark::client {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;

constexpr LONG restyleRequestId = 150;

std::string styleOf(sa::IPQXReportDefinition& report)
{
    LONG style = -1;
    return SUCCEEDED(report.get_ReportStyle(&style)) ? std::to_string(style) : "?";
}

void runSteps(IPQXReportDefController2& controller, IOleUndoManager& manager, FakeRemoteAgent& agent, LayoutSink& sink,
              sa::IPQXReportDefinition& report, sa::IPQXDataDefinition& data,
              const std::vector<ComPtr<sa::IPQXReportObject>>& charts)
{
    std::size_t before = agent.calls().size();
    printResult("nodefinition.hr", controller.ApplyReportStyle(3));
    printLine("nodefinition.sent", idsOf(sendsSince(agent, before)));
    sink.takeEvents();

    printResult("definition.put", controller.put_ReportDefinition(&report));
    printResult("datadefinition.put", controller.put_DataDefinition(&data));

    sink.vetoing = true;
    before = agent.calls().size();
    printResult("veto.hr", controller.ApplyReportStyle(3));
    printLine("veto.description", takeErrorDescription());
    printLine("veto.sent", idsOf(sendsSince(agent, before)));
    printLine("veto.undo.count", std::to_string(undoableCount(manager)));
    sink.vetoing = false;
    sink.takeEvents();

    before = agent.calls().size();
    printResult("style.hr", controller.ApplyReportStyle(3));
    printLine("style.events", sink.takeEvents());
    const std::vector<AgentCall> sent = sendsSince(agent, before);
    printLine("style.sent", idsOf(sent));
    printLine("style.option", sent.size() == 1 ? std::to_string(sent[0].option) : "?");
    printLine("style.undo.count", std::to_string(undoableCount(manager)));
    printLine("style.value", styleOf(report));

    before = agent.calls().size();
    printResult("none.hr", controller.ApplyReportStyle(sa::noReportStyle));
    printLine("none.sent", idsOf(sendsSince(agent, before)));
    printLine("none.value", styleOf(report));

    ComPtr<sa::IPQXReportObjects> found;
    printResult("charts.hr", controller.QueryChartObjects(found.put()));
    LONG count = 0;
    if (found) {
        found->get_Count(&count);
    }
    printLine("charts", std::to_string(count));
    // Copies of the report's charts, equal to them, never the report's own objects.
    bool copies = found && count == static_cast<LONG>(charts.size());
    for (LONG i = 0; copies && i < count; ++i) {
        ComPtr<sa::IPQXReportObject> item;
        VARIANT_BOOL equal = VARIANT_FALSE;
        copies = SUCCEEDED(found->get_Item(i, item.put())) && item &&
                 !sameObject(item.get(), charts[static_cast<std::size_t>(i)].get()) &&
                 SUCCEEDED(item->Equals(charts[static_cast<std::size_t>(i)].get(), &equal)) && equal == VARIANT_TRUE;
    }
    printLine("charts.copies", copies ? "1" : "0");
}

}  // namespace

int reportDefScenario()
{
    LayoutClient client;
    const ComPtr<sa::IPQXReportDefinition> report = made<sa::IPQXReportDefinition>(u"ReportServer.ReportDefinition");
    ComPtr<IOleUndoUnit> clientUnit;
    testsupport::ClientUndoUnit::Create(nullptr, IOleUndoUnit::iid, clientUnit.putVoid());
    if (!client.ready() || !report || !clientUnit) {
        return 1;
    }
    const std::vector<ComPtr<sa::IPQXReportObject>> charts{namedObject(u"ReportServer.ChartObject", u"Chart1"),
                                                           namedObject(u"ReportServer.ChartObject", u"Chart2")};
    addArea(*report, 1, u"ReportHeader", {charts[0], namedObject(u"ReportServer.FieldObject", u"Field1")});
    addArea(*report, 8, u"ReportFooter", {charts[1]});
    printResult("client.unit", client.manager->Add(clientUnit.get()));
    client.agent->respond(restyleRequestId, FakeRemoteAgent::makeResult(S_OK));
    IPQXReportDefController2& controller = *client.controller;
    const LoadedServer tolvarkLibrary(&controller);

    runBound(controller, client.agent->asAgent(), *client.manager, DIID__IPQXReportDefController2Events,
             client.sinkDispatch.get(), [&] {
                 runSteps(controller, *client.manager, *client.agent, client.sink(), *report, *client.data, charts);
             });
    controller.put_ReportDefinition(nullptr);
    client.controller.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
