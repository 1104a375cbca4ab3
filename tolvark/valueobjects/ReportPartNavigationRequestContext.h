// A request to find where a report part lies: the part and the report state.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportParts.h"

namespace tolvark {

namespace reportPartNavigationRequestContextTable {
using I = IPQXReportPartNavigationRequestContext;
// In compare, copy and save order. The getters answer a null out-pointer with E_POINTER alone.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"ReportPart", &I::get_ReportPart, &I::put_ReportPart).comparedThroughGetters(),
    valueobject::objectProperty(2, u"ReportStateInfo", &I::get_ReportStateInfo, &I::put_ReportStateInfo),
};
}  // namespace reportPartNavigationRequestContextTable

class CPQXReportPartNavigationRequestContext final
    : public ValueClass<CPQXReportPartNavigationRequestContext, IPQXReportPartNavigationRequestContext,
                        reportPartNavigationRequestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{39BC0100-B899-4FB8-AF10-8C1300440796}");
    static constexpr std::string_view unitName = "reportpartnavigationrequestcontext";

    // Makes an empty ReportPartID on first use and keeps it.
    HRESULT get_ReportPart(sa::IPQXReportPart** value) override;
    HRESULT put_ReportPart(sa::IPQXReportPart* value) override { return putValue<&Interface::put_ReportPart>(value); }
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
    CPQXReportPartNavigationRequestContext() = default;
    ~CPQXReportPartNavigationRequestContext() override = default;
};

}  // namespace tolvark
