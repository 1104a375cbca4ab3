// What the report-definition scenarios share: the client's sink on the controller's events, model
// objects made by ProgID, a report built area by area, and the requests the agent logged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark::client {

// The client's sink: it writes down each event's name and the kind it carried, and while armed
// refuses one before-change event with sinkVetoCode and an error object "refused by sink".
class LayoutSink final : public ClientSink<LayoutSink> {
public:
    // events: the controller's (by default) or the server-side controller's event interface, whose
    // first events share their numbers.
    explicit LayoutSink(const IID& events = DIID__IPQXReportDefController2Events);

    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

    // The events heard since the last call, and the kind (nType) the last of them carried.
    std::string takeEvents();
    LONG lastKind() const { return lastKind_; }

    bool vetoing = false;
    DISPID vetoedEvent = dispid::reportdef_controller2_events::OnChanging;

private:
    ~LayoutSink() override = default;
    std::vector<std::string> events_;
    LONG lastKind_ = -1;
};

// A new object of the report server's class by its ProgID; none (and the line "made=failed") when
// it cannot be made.
template <typename I>
platform::com::ComPtr<I> made(const char16_t* progId)
{
    platform::com::ComPtr<I> object;
    if (FAILED(createByProgId(progId, I::iid, object.putVoid()))) {
        printLine("made", "failed");
    }
    return object;
}

platform::com::ComPtr<sa::IPQXReportObject> namedObject(const char16_t* progId, std::u16string_view name);

// An area of the kind appended to the report, with one section (named sectionName, or the area's
// name followed by "Section1"; of the height, when one is given) holding the objects; the section.
platform::com::ComPtr<sa::IPQXSection> addArea(sa::IPQXReportDefinition& report, LONG kind, std::u16string_view name,
                                               const std::vector<platform::com::ComPtr<sa::IPQXReportObject>>& objects,
                                               std::u16string_view sectionName = {}, LONG height = 0);

// The nine areas of a report of two groups appended to the report (report header, page header, two
// group headers, the detail area, two group footers, page footer, report footer), each with one
// empty section of height 250, the detail's named detailSection when one is given; the sections in
// area order (empty when the report could not be built).
std::vector<platform::com::ComPtr<sa::IPQXSection>> addTwoGroupAreas(sa::IPQXReportDefinition& report,
                                                                     std::u16string_view detailSection = {});

// What a report-definition scenario binds: the controller made by its ProgID (line "create"), an
// undo manager and an empty data definition made by theirs, the fake agent and the client's sink.
struct LayoutClient {
    LayoutClient();
    // Whether everything could be made.
    bool ready() const;
    LayoutSink& sink() const { return static_cast<LayoutSink&>(*sinkDispatch); }

    platform::com::ComPtr<IPQXReportDefController2> controller;
    platform::com::ComPtr<IOleUndoManager> manager;
    platform::com::ComPtr<sa::IPQXDataDefinition> data;
    platform::com::ComPtr<platform::reportserver::FakeRemoteAgent> agent;
    platform::com::ComPtr<IDispatch> sinkDispatch;
};

// The sends the agent logged from the first after `before` on, and their ids as a line prints them.
std::vector<platform::reportserver::AgentCall> sendsSince(const platform::reportserver::FakeRemoteAgent& agent,
                                                          std::size_t before);
std::string idsOf(const std::vector<platform::reportserver::AgentCall>& sends);

}  // namespace tolvark::client
