// Scenario "reportdefedits": a client edits a report's layout through the report-definition
// controller's sub-controllers. Bound as in "reportdef" (controller, undo manager, data definition
// and report made by ProgID; the fake agent, the manager and the client's sink), over a report of two
// groups whose detail section "Details" (height 250) is empty. Through the report-object controller,
// driven late-bound by name: a text object (top 0, height 200) added; a second alike while the sink
// refuses OnAdding; the add undone and redone; the first object modified (its width only). Through
// the section controller: the section's height set to 500; its name set to "Body" and undone; a
// section holding one object added to the detail area. The lines give each result, what the sink
// heard, what was sent, what the report holds and what the caller's section still holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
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
using platform::reportserver::RequestValue;

struct EditedReport {
    ComPtr<sa::IPQXReportDefinition> report;
    ComPtr<sa::IPQXArea> detailArea;
    ComPtr<sa::IPQXSection> details;
};

// A report of two groups (nine areas) whose detail section is "Details"; every section empty.
EditedReport twoGroupReport()
{
    EditedReport made{tolvark::client::made<sa::IPQXReportDefinition>(u"ReportServer.ReportDefinition"), {}, {}};
    if (!made.report) {
        return made;
    }
    const std::vector<ComPtr<sa::IPQXSection>> sections = addTwoGroupAreas(*made.report, u"Details");
    if (sections.size() > 4) {
        made.details = sections[4];
    }
    ComPtr<sa::IPQXAreas> areas;
    if (SUCCEEDED(made.report->get_Areas(areas.put()))) {
        areas->get_Item(4, made.detailArea.put());
    }
    return made;
}

VARIANT dispatchArgument(IUnknown* object)
{
    VARIANT argument;
    argument.vt = VT_DISPATCH;
    argument.pdispVal = nullptr;
    if (object != nullptr) {
        object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&argument.pdispVal));
    }
    return argument;
}

VARIANT longArgument(LONG value)
{
    VARIANT argument;
    argument.vt = VT_I4;
    argument.lVal = value;
    return argument;
}

// A late-bound call with arguments the call takes over (they are cleared after it).
HRESULT callWith(IUnknown* object, std::u16string_view name, std::vector<VARIANT> args)
{
    const HRESULT hr = callByName(object, name, DISPATCH_METHOD, args);
    for (VARIANT& argument : args) {
        VariantClear(&argument);
    }
    return hr;
}

ComPtr<sa::IPQXReportObject> newTextObject()
{
    const ComPtr<sa::IPQXReportObject> text = made<sa::IPQXReportObject>(u"ReportServer.TextObject");
    if (text) {
        text->put_Kind(2);
        text->put_Left(0);
        text->put_Top(0);
        text->put_Width(1440);
        text->put_Height(200);
    }
    return text;
}

std::string countOf(sa::IPQXSection* section)
{
    ComPtr<sa::IPQXReportObjects> objects;
    LONG count = -1;
    if (section == nullptr || FAILED(section->get_ReportObjects(objects.put())) || !objects ||
        FAILED(objects->get_Count(&count))) {
        return "?";
    }
    return std::to_string(count);
}

template <typename Element>
std::string nameOf(Element* element)
{
    ComBstr name;
    if (element == nullptr || FAILED(element->get_Name(name.receive()))) {
        return "?";
    }
    return name.toUtf8();
}

ComPtr<sa::IPQXReportObject> firstObject(sa::IPQXSection* section)
{
    ComPtr<sa::IPQXReportObjects> objects;
    ComPtr<sa::IPQXReportObject> first;
    if (section != nullptr && SUCCEEDED(section->get_ReportObjects(objects.put())) && objects) {
        objects->get_Item(0, first.put());
    }
    return first;
}

// The names of the bag the one send carried as its argument.
std::string bagKeysOf(const std::vector<AgentCall>& sends)
{
    if (sends.size() != 1) {
        return "?";
    }
    for (const auto& argument : sends[0].arguments) {
        if (argument.value.kind == RequestValue::Kind::PropertyBag) {
            std::vector<std::string> names;
            for (const auto& entry : argument.value.entries) {
                names.push_back(entry.name);
            }
            return joined(names);
        }
    }
    return "";
}

void runSteps(IPQXReportDefController2& controller, IOleUndoManager& manager, FakeRemoteAgent& agent, LayoutSink& sink,
              const EditedReport& edited)
{
    namespace events = dispid::reportdef_controller2_events;
    ComPtr<IPQXReportObjectController> objects;
    ComPtr<IPQXReportSectionController> sections;
    printResult("objectcontroller", controller.get_ReportObjectController(objects.put()));
    printResult("sectioncontroller", controller.get_ReportSectionController(sections.put()));
    if (!objects || !sections) {
        return;
    }
    sink.takeEvents();

    std::size_t before = agent.calls().size();
    printResult("add.hr", callWith(objects.get(), u"Add",
                                   {dispatchArgument(newTextObject().get()), dispatchArgument(edited.details.get())}));
    printLine("add.events", sink.takeEvents());
    printLine("add.kind", std::to_string(sink.lastKind()));
    std::vector<AgentCall> sent = sendsSince(agent, before);
    printLine("add.sent", idsOf(sent));
    printLine("add.keys", bagKeysOf(sent));
    const ComPtr<sa::IPQXReportObject> added = firstObject(edited.details.get());
    printLine("add.name", nameOf(added.get()));

    sink.vetoing = true;
    sink.vetoedEvent = events::OnAdding;
    before = agent.calls().size();
    printResult("veto.hr", callWith(objects.get(), u"Add",
                                    {dispatchArgument(newTextObject().get()), dispatchArgument(edited.details.get()),
                                     longArgument(-1)}));
    printLine("veto.description", takeErrorDescription());
    printLine("veto.sent", idsOf(sendsSince(agent, before)));
    printLine("veto.objects", countOf(edited.details.get()));
    sink.vetoing = false;
    sink.takeEvents();

    before = agent.calls().size();
    printResult("undo.hr", undoOne(&manager));
    printLine("undo.sent", idsOf(sendsSince(agent, before)));
    printLine("undo.events", sink.takeEvents());
    printLine("undo.objects", countOf(edited.details.get()));

    before = agent.calls().size();
    printResult("redo.hr", redoOne(&manager));
    printLine("redo.sent", idsOf(sendsSince(agent, before)));
    printLine("redo.objects", countOf(edited.details.get()));

    // The client changes a copy of the report's object and hands both over.
    const ComPtr<sa::IPQXReportObject> current = firstObject(edited.details.get());
    ComPtr<sa::IPQXReportObject> changed;
    if (current && SUCCEEDED(current->Clone(VARIANT_TRUE, changed.put())) && changed) {
        changed->put_Width(2880);
    }
    before = agent.calls().size();
    printResult("modify.hr",
                callWith(objects.get(), u"Modify", {dispatchArgument(current.get()), dispatchArgument(changed.get())}));
    printLine("modify.sent", idsOf(sendsSince(agent, before)));

    before = agent.calls().size();
    printResult("height.hr", sections->SetProperty(edited.details.get(), qxReportSectionPropertyHeight,
                                                   platform::com::ComVariant(std::int32_t{500}).get()));
    printLine("height.sent", idsOf(sendsSince(agent, before)));

    before = agent.calls().size();
    printResult("rename.hr", sections->SetProperty(edited.details.get(), qxReportSectionPropertyName,
                                                   platform::com::ComVariant(u"Body").get()));
    printLine("rename.sent", idsOf(sendsSince(agent, before)));
    printLine("rename.name", nameOf(edited.details.get()));
    printResult("rename.undo.hr", undoOne(&manager));
    printLine("rename.undo.name", nameOf(edited.details.get()));

    // A section of the client's own holding one object.
    const ComPtr<sa::IPQXSection> extra = made<sa::IPQXSection>(u"ReportServer.Section");
    ComPtr<sa::IPQXReportObjects> extraObjects;
    if (extra && SUCCEEDED(extra->get_ReportObjects(extraObjects.put())) && extraObjects) {
        extra->put_Name(ComBstr(u"Extra").get());
        extra->put_Kind(4);
        extra->put_Height(250);
        const ComPtr<sa::IPQXReportObject> note = newTextObject();
        note->put_Name(ComBstr(u"Note1").get());
        extraObjects->Add(note.get());
    }
    printResult("addsection.hr", sections->Add(extra.get(), edited.detailArea.get(), -1));
    printLine("addsection.caller.objects", countOf(extra.get()));
}

}  // namespace

int reportDefEditsScenario()
{
    LayoutClient client;
    const EditedReport edited = twoGroupReport();
    if (!client.ready() || !edited.report || !edited.details || !edited.detailArea) {
        return 1;
    }
    IPQXReportDefController2& controller = *client.controller;
    const LoadedServer tolvarkLibrary(&controller);
    printResult("definition.put", controller.put_ReportDefinition(edited.report.get()));
    printResult("datadefinition.put", controller.put_DataDefinition(client.data.get()));

    runBound(controller, client.agent->asAgent(), *client.manager, DIID__IPQXReportDefController2Events,
             client.sinkDispatch.get(),
             [&] { runSteps(controller, *client.manager, *client.agent, client.sink(), edited); });
    controller.put_ReportDefinition(nullptr);
    client.controller.reset();
    printResult("tolvark.unload", tolvarkLibrary.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
