// Where a report part lies: its page and section numbers and the totaller node to drill down to.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportParts.h"

namespace tolvark {

namespace reportPartNavigationResultTable {
using I = IPQXReportPartNavigationResult;
// In compare, copy and save order. The getters answer a null out-pointer with E_POINTER alone.
inline constexpr auto properties = std::tuple{
    valueobject::longProperty(1, u"PageNumber", &I::get_PageNumber, &I::put_PageNumber),
    valueobject::longProperty(2, u"SectionNumber", &I::get_SectionNumber, &I::put_SectionNumber),
    valueobject::objectProperty(3, u"DrillDownContext", &I::get_DrillDownContext, &I::put_DrillDownContext),
};
}  // namespace reportPartNavigationResultTable

class CPQXReportPartNavigationResult final
    : public ValueClass<CPQXReportPartNavigationResult, IPQXReportPartNavigationResult,
                        reportPartNavigationResultTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}");
    static constexpr std::string_view unitName = "reportpartnavigationresult";

    HRESULT get_PageNumber(LONG* value) override { return getValue<&Interface::get_PageNumber>(value); }
    HRESULT put_PageNumber(LONG value) override { return putValue<&Interface::put_PageNumber>(value); }
    HRESULT get_SectionNumber(LONG* value) override { return getValue<&Interface::get_SectionNumber>(value); }
    HRESULT put_SectionNumber(LONG value) override { return putValue<&Interface::put_SectionNumber>(value); }
    HRESULT get_DrillDownContext(IPQXTotallerNodeID** value) override
    {
        return getValue<&Interface::get_DrillDownContext>(value);
    }
    HRESULT put_DrillDownContext(IPQXTotallerNodeID* value) override
    {
        return putValue<&Interface::put_DrillDownContext>(value);
    }

private:
    friend platform::com::ClassAccess;
    CPQXReportPartNavigationResult() = default;
    ~CPQXReportPartNavigationResult() override = default;
};

}  // namespace tolvark
