// The request context: the report state a request is made under, and which subreport and totaller
// node it is about.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace requestContextTable {
using I = IPQXRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"SubreportRequestContext", &I::get_SubreportRequestContext,
                                &I::put_SubreportRequestContext)
        .reported()
        .named(u"SubreportContext"),
    valueobject::objectProperty(2, u"TotallerNodeID", &I::get_TotallerNodeID, &I::put_TotallerNodeID),
    valueobject::objectProperty(3, u"ReportStateInfo", &I::get_ReportStateInfo, &I::put_ReportStateInfo).reported(),
};
}  // namespace requestContextTable

class CRequestContext final : public ValueClass<CRequestContext, IPQXRequestContext, requestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{0D0D6C02-EA48-455C-91F9-0841308B21BE}");
    static constexpr std::string_view unitName = "requestcontext";

    HRESULT get_SubreportRequestContext(IPQXSubreportRequestContext** value) override
    {
        return getValue<&Interface::get_SubreportRequestContext>(value);
    }
    HRESULT put_SubreportRequestContext(IPQXSubreportRequestContext* value) override
    {
        return putValue<&Interface::put_SubreportRequestContext>(value);
    }
    HRESULT get_TotallerNodeID(IPQXTotallerNodeID** value) override
    {
        return getValue<&Interface::get_TotallerNodeID>(value);
    }
    HRESULT put_TotallerNodeID(IPQXTotallerNodeID* value) override
    {
        return putValue<&Interface::put_TotallerNodeID>(value);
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
    CRequestContext() = default;
    ~CRequestContext() override = default;
};

}  // namespace tolvark
