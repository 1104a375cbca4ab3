// The prompting request: which parameters the report source is to return for prompting (all of
// them or not, with those of on-demand subreports or without) and for which report.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportState.h"

namespace tolvark {

namespace promptingRequestInfoTable {
using I = IPQXPromptingRequestInfo;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::booleanProperty(1, u"All", &I::get_All, &I::put_All).byDefault(true),
    valueobject::booleanProperty(2, u"IncludeOndemandSubreport", &I::get_IncludeOndemandSubreport,
                                 &I::put_IncludeOndemandSubreport)
        .named(u"IncludeODS"),
    valueobject::textProperty(3, u"ReportName", &I::get_ReportName, &I::put_ReportName).byDefault(u""),
};
}  // namespace promptingRequestInfoTable

class CPromptingRequestInfo final
    : public ValueClass<CPromptingRequestInfo, IPQXPromptingRequestInfo, promptingRequestInfoTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}");
    static constexpr std::string_view unitName = "promptingrequestinfo";

    HRESULT get_All(VARIANT_BOOL* value) override { return getValue<&Interface::get_All>(value); }
    HRESULT put_All(VARIANT_BOOL value) override { return putValue<&Interface::put_All>(value); }
    HRESULT get_IncludeOndemandSubreport(VARIANT_BOOL* value) override
    {
        return getValue<&Interface::get_IncludeOndemandSubreport>(value);
    }
    HRESULT put_IncludeOndemandSubreport(VARIANT_BOOL value) override
    {
        return putValue<&Interface::put_IncludeOndemandSubreport>(value);
    }
    HRESULT get_ReportName(BSTR* value) override { return getValue<&Interface::get_ReportName>(value); }
    HRESULT put_ReportName(BSTR value) override { return putValue<&Interface::put_ReportName>(value); }

private:
    friend platform::com::ClassAccess;
    CPromptingRequestInfo() = default;
    ~CPromptingRequestInfo() override = default;
};

}  // namespace tolvark
