// A request for report parts: the identifiers of the parts, how to page through them and the
// report state they are fetched in.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportParts.h"

namespace tolvark {

namespace reportPartRequestContextTable {
using I = IPQXReportPartRequestContext;
// In compare, copy and save order. The getters answer a null out-pointer with E_POINTER alone.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"ReportPartIDs", &I::get_ReportPartIDs, &I::put_ReportPartIDs),
    valueobject::objectProperty(2, u"ReportPartFetchOptions", &I::get_ReportPartFetchOptions,
                                &I::put_ReportPartFetchOptions),
    valueobject::objectProperty(3, u"ReportStateInfo", &I::get_ReportStateInfo, &I::put_ReportStateInfo),
};
}  // namespace reportPartRequestContextTable

class ReportPartRequestContext final : public ValueClass<ReportPartRequestContext, IPQXReportPartRequestContext,
                                                         reportPartRequestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{D75D9563-22E4-4865-A419-C041FE7BE46D}");
    static constexpr std::string_view unitName = "reportpartrequestcontext";

    HRESULT get_ReportPartIDs(sa::IPQXReportPartIDs** value) override
    {
        return getValue<&Interface::get_ReportPartIDs>(value);
    }
    HRESULT put_ReportPartIDs(sa::IPQXReportPartIDs* value) override
    {
        return putValue<&Interface::put_ReportPartIDs>(value);
    }
    HRESULT get_ReportPartFetchOptions(IPQXReportPartFetchOptions** value) override
    {
        return getValue<&Interface::get_ReportPartFetchOptions>(value);
    }
    HRESULT put_ReportPartFetchOptions(IPQXReportPartFetchOptions* value) override
    {
        return putValue<&Interface::put_ReportPartFetchOptions>(value);
    }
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
    ReportPartRequestContext() = default;
    ~ReportPartRequestContext() override = default;
};

}  // namespace tolvark
