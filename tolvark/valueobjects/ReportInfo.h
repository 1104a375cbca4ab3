// The report info: the page size of a report and its current report state, as the report source
// hands them out for a report. The source makes it by its class ID. It is not a value object: it
// is neither cloned nor compared nor saved.
#pragma once

#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/ReportInfo.h"

namespace tolvark {

class CReportInfo final : public Controller<CReportInfo, IPQXReportInfo> {
public:
    static constexpr CLSID clsid = platform::com::guid("{B979F255-DBF1-423C-9E67-518DF2985A44}");
    static constexpr std::string_view unitName = "ReportInfo";
    static const platform::com::ClassRegistration& classRegistration();
    static const platform::com::DispatchTable<CReportInfo>& dispatchTable();

    // The accessors take no lock: each reads or writes one member, as the source fills the object
    // before it hands it out.
    HRESULT get_PageWidth(LONG* value) override;
    HRESULT put_PageWidth(LONG value) override;
    HRESULT get_PageHeight(LONG* value) override;
    HRESULT put_PageHeight(LONG value) override;
    HRESULT get_ReportStateInfo(IPQXReportStateInfo** value) override;
    HRESULT put_ReportStateInfo(IPQXReportStateInfo* value) override;

private:
    friend platform::com::ClassAccess;
    CReportInfo() = default;
    ~CReportInfo() override = default;

    LONG pageWidth_ = 0;
    LONG pageHeight_ = 0;
    platform::com::ComPtr<IPQXReportStateInfo> reportState_;
};

}  // namespace tolvark
