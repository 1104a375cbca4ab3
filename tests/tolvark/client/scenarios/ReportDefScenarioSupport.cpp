// What the report-definition scenarios share (see ReportDefScenarioSupport.h).
#include "tests/tolvark/client/scenarios/ReportDefScenarioSupport.h"

#include "platform/com/ComBstr.h"

namespace tolvark::client {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeRemoteAgent;

LayoutSink::LayoutSink(const IID& events) : EventSink(events) {}

HRESULT LayoutSink::Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    namespace events = dispid::reportdef_controller2_events;
    // Indexed directly by DISPID, so the order here must follow the events' numbers; the empty
    // first slot stands for 0, which is no event.
    static constexpr const char* names[] = {"",           "OnChanged", "OnAdded",   "OnRemoved",
                                            "OnChanging", "OnAdding",  "OnRemoving"};
    // The range check keeps the index inside the table; an event outside it is written down as its
    // bare number.
    const bool named = dispId >= events::OnChanged && dispId <= events::OnRemoving;
    events_.push_back(named ? names[dispId] : std::to_string(dispId));
    if (params != nullptr && params->cArgs >= 2) {
        // The arguments last first: nType is the last one.
        const VARIANT& kind = params->rgvarg[params->cArgs - 1];
        // A kind that is not a VT_I4 reads as -1. An event with fewer than two arguments leaves
        // the kind of the one before it in place.
        lastKind_ = kind.vt == VT_I4 ? kind.lVal : -1;
    }
    // By now the event is written down, so a refused one still shows in takeEvents(). The refusal
    // travels in the ErrorCode and ErrorInfo arguments, and Invoke itself still returns S_OK.
    if (vetoing && dispId == vetoedEvent && params != nullptr && params->cArgs == 4) {
        // ErrorInfo, ErrorCode, the object, nType.
        vetoEvent(params->rgvarg[1], params->rgvarg[0], sinkVetoCode, sinkVetoText);
    }
    return S_OK;
}

std::string LayoutSink::takeEvents()
{
    const std::string heard = joined(events_);
    events_.clear();
    return heard;
}

// Nothing throws when an object cannot be made; its pointer just stays empty. Call ready() before
// sink(), which dereferences sinkDispatch unchecked.
LayoutClient::LayoutClient()
    : manager(made<IOleUndoManager>(u"ReportServer.UndoManager")),
      data(made<sa::IPQXDataDefinition>(u"ReportServer.DataDefinition")),
      agent(FakeRemoteAgent::create())
{
    printResult("create", createByProgId(u"OmbrelReports.ReportDefController2", IPQXReportDefController2::iid,
                                         controller.putVoid()));
    LayoutSink::Create(nullptr, IID_IDispatch, sinkDispatch.putVoid());
}

bool LayoutClient::ready() const
{
    return controller && manager && data && agent && sinkDispatch;
}

ComPtr<sa::IPQXReportObject> namedObject(const char16_t* progId, std::u16string_view name)
{
    const ComPtr<sa::IPQXReportObject> object = made<sa::IPQXReportObject>(progId);
    if (object) {
        object->put_Name(ComBstr(name).get());
    }
    return object;
}

ComPtr<sa::IPQXSection> addArea(sa::IPQXReportDefinition& report, LONG kind, std::u16string_view name,
                                const std::vector<ComPtr<sa::IPQXReportObject>>& objects,
                                std::u16string_view sectionName, LONG height)
{
    const ComPtr<sa::IPQXArea> area = made<sa::IPQXArea>(u"ReportServer.Area");
    const ComPtr<sa::IPQXSection> section = made<sa::IPQXSection>(u"ReportServer.Section");
    ComPtr<sa::IPQXAreas> areas;
    ComPtr<sa::IPQXSections> sections;
    ComPtr<sa::IPQXReportObjects> held;
    // Everything that can stop the build is fetched before the first change, so a failure here
    // leaves the report without a half-made area.
    if (!area || !section || FAILED(report.get_Areas(areas.put())) || FAILED(area->get_Sections(sections.put())) ||
        FAILED(section->get_ReportObjects(held.put()))) {
        printLine("report.build", "failed");
        return {};
    }
    area->put_Kind(kind);
    area->put_Name(ComBstr(name).get());
    section->put_Kind(kind);
    // Without a section name, "ReportHeader" gives "ReportHeaderSection1".
    section->put_Name(
        ComBstr(sectionName.empty() ? std::u16string(name) + u"Section1" : std::u16string(sectionName)).get());
    // A height of 0, the default, means the section keeps the height it was created with.
    if (height > 0) {
        section->put_Height(height);
    }
    for (const ComPtr<sa::IPQXReportObject>& object : objects) {
        held->Add(object.get());
    }
    // Joined from the inside out: the area enters the report only once its section and objects are
    // in place.
    sections->Add(section.get());
    areas->Add(area.get());
    return section;
}

std::vector<ComPtr<sa::IPQXSection>> addTwoGroupAreas(sa::IPQXReportDefinition& report,
                                                      std::u16string_view detailSection)
{
    struct AreaRow {
        LONG kind;
        const char16_t* name;
    };
    // The footers run in the reverse order of the headers, so group 2 nests inside group 1 around
    // the detail area.
    static constexpr AreaRow rows[] = {{1, u"ReportHeader"}, {2, u"PageHeader"}, {3, u"GroupHeader1"},
                                       {3, u"GroupHeader2"}, {4, u"Detail"},     {5, u"GroupFooter2"},
                                       {5, u"GroupFooter1"}, {7, u"PageFooter"}, {8, u"ReportFooter"}};
    std::vector<ComPtr<sa::IPQXSection>> sections;
    for (const AreaRow& row : rows) {
        // Just the row of kind 4 takes the caller's name; an empty one makes addArea build the
        // name itself, such as "PageHeaderSection1".
        ComPtr<sa::IPQXSection> section =
            addArea(report, row.kind, row.name, {}, row.kind == 4 ? detailSection : std::u16string_view{}, 250);
        // Areas appended before the failure stay in the report, though the returned list is empty.
        if (!section) {
            return {};
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

// The position counts all logged calls, not just sends, so take it from agent.calls().size()
// before the step. With 5 before and 8 after, entries 5 to 7 are looked at.
std::vector<AgentCall> sendsSince(const FakeRemoteAgent& agent, std::size_t before)
{
    std::vector<AgentCall> sends;
    const std::vector<AgentCall> calls = agent.calls();
    for (std::size_t i = before; i < calls.size(); ++i) {
        if (calls[i].isSend()) {
            sends.push_back(calls[i]);
        }
    }
    return sends;
}

std::string idsOf(const std::vector<AgentCall>& sends)
{
    std::vector<LONG> ids;
    for (const AgentCall& send : sends) {
        ids.push_back(send.id);
    }
    return joined(ids);
}

}  // namespace tolvark::client
