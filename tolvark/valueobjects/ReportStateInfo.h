// The report state: the state a report is viewed under (database log-on information, the record
// selection formula, the parameter fields with their values and the view-time selection formula).
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML. It is
// the plain frame: no critical section, no free-threaded marshaler and no ISupportErrorInfo, as
// every request context and report info holds one and it takes no lock anyway.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportState.h"

namespace tolvark {

namespace reportStateInfoTable {
using I = IPQXReportStateInfo;
// In compare, copy and save order. Formulas that are unset or empty read as the null string.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(3, u"ParameterFields", &I::get_ParameterFields, &I::put_ParameterFields),
    valueobject::objectProperty(1, u"DatabaseLogOnInfos", &I::get_DatabaseLogOnInfos, &I::put_DatabaseLogOnInfos)
        .reported()
        .named(u"ConnectionInfos"),
    valueobject::textProperty(2, u"SelectionFormula", &I::get_SelectionFormula, &I::put_SelectionFormula)
        .nullWhenEmpty(),
    // The element's spelling is what saved report states already carry.
    valueobject::textProperty(4, u"ViewTimeSelectionFormula", &I::get_ViewTimeSelectionFormula,
                              &I::put_ViewTimeSelectionFormula)
        .nullWhenEmpty()
        .named(u"ViewTimeSelecitonFormula"),
};
}  // namespace reportStateInfoTable

class CReportStateInfo final
    : public PlainValueClass<CReportStateInfo, IPQXReportStateInfo, reportStateInfoTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{E91F4330-BA38-455E-8962-097F94639CB4}");
    static constexpr std::string_view unitName = "requestcontext";

    HRESULT get_DatabaseLogOnInfos(sa::IPQXConnectionInfos** value) override
    {
        return getValue<&Interface::get_DatabaseLogOnInfos>(value);
    }
    HRESULT put_DatabaseLogOnInfos(sa::IPQXConnectionInfos* value) override
    {
        return putValue<&Interface::put_DatabaseLogOnInfos>(value);
    }
    HRESULT get_SelectionFormula(BSTR* value) override { return getValue<&Interface::get_SelectionFormula>(value); }
    HRESULT put_SelectionFormula(BSTR value) override { return putValue<&Interface::put_SelectionFormula>(value); }
    HRESULT get_ParameterFields(sa::IPQXFields** value) override
    {
        return getValue<&Interface::get_ParameterFields>(value);
    }
    HRESULT put_ParameterFields(sa::IPQXFields* value) override
    {
        return putValue<&Interface::put_ParameterFields>(value);
    }
    HRESULT get_ViewTimeSelectionFormula(BSTR* value) override
    {
        return getValue<&Interface::get_ViewTimeSelectionFormula>(value);
    }
    HRESULT put_ViewTimeSelectionFormula(BSTR value) override
    {
        return putValue<&Interface::put_ViewTimeSelectionFormula>(value);
    }

private:
    friend platform::com::ClassAccess;
    CReportStateInfo() = default;
    ~CReportStateInfo() override = default;
};

}  // namespace tolvark
