// ReportObject: a report object of a kind without properties of its own (invalid, subreport,
// crosstab, map, OLAP grid) as a stand-in; kind 0 when new.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ReportObjectFrame.h"

namespace platform::reportserver {

class ReportObject final : public ReportObjectFrame<ReportObject, sa::IPQXReportObject, NoOwnContent> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportObject, "ReportObject Class", "ReportServer.ReportObject", {}, "Both", {}, {}};
    static constexpr LONG defaultKind = sa::reportObjectInvalid;

    static bool acceptsKind(LONG kind);
    static const com::DispatchTable<ReportObject>& dispatchTable();

private:
    friend com::ClassAccess;
    ReportObject() = default;
    ~ReportObject() override = default;
};

}  // namespace platform::reportserver
