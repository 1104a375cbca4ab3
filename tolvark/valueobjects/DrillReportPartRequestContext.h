// A request to drill into a report part: the parts' identifiers, the offset within the part that
// was drilled on and the report state.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportParts.h"

namespace tolvark {

namespace drillReportPartRequestContextTable {
using I = IPQXDrillReportPartRequestContext;
// In compare, copy and save order. The getters answer a null out-pointer with E_POINTER alone.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"ReportPartIDs", &I::get_ReportPartIDs, &I::put_ReportPartIDs),
    valueobject::longProperty(3, u"XOffset", &I::get_XOffset, &I::put_XOffset),
    valueobject::longProperty(4, u"YOffset", &I::get_YOffset, &I::put_YOffset),
    valueobject::objectProperty(5, u"ReportStateInfo", &I::get_ReportStateInfo, &I::put_ReportStateInfo),
};
}  // namespace drillReportPartRequestContextTable

class DrillReportPartRequestContext final
    : public ValueClass<DrillReportPartRequestContext, IPQXDrillReportPartRequestContext,
                        drillReportPartRequestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{6CC0BC73-A868-4179-B686-331B3298DB22}");
    static constexpr std::string_view unitName = "drillreportpartrequestcontext";

    HRESULT get_ReportPartIDs(sa::IPQXReportPartIDs** value) override
    {
        return getValue<&Interface::get_ReportPartIDs>(value);
    }
    HRESULT put_ReportPartIDs(sa::IPQXReportPartIDs* value) override
    {
        return putValue<&Interface::put_ReportPartIDs>(value);
    }
    HRESULT get_XOffset(LONG* value) override { return getValue<&Interface::get_XOffset>(value); }
    HRESULT put_XOffset(LONG value) override { return putValue<&Interface::put_XOffset>(value); }
    HRESULT get_YOffset(LONG* value) override { return getValue<&Interface::get_YOffset>(value); }
    HRESULT put_YOffset(LONG value) override { return putValue<&Interface::put_YOffset>(value); }
    HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) override
    {
        return getValue<&Interface::get_ReportStateInfo>(value);
    }
    HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) override
    {
        return putValue<&Interface::put_ReportStateInfo>(value);
    }

private:
    friend platform::com::ClassAccess;
    DrillReportPartRequestContext() = default;
    ~DrillReportPartRequestContext() override = default;
};

}  // namespace tolvark
