// ReportOptions: the report options of the report-definition model as a stand-in: the initial
// report parts' object names and their data context.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"

namespace platform::reportserver {

// Holds two texts by value together with the operations a model object needs on them, and plugs
// them into the ModelObject base as its state type. The object class adds the property accessors,
// the registration data and the dispatch table. Both texts start empty.
struct ReportOptionsState {
    std::u16string initialReportPartNames;
    std::u16string initialDataContext;

    // Copying the state already copies both strings, so a deep and a shallow copy come out alike
    // and nothing can fail.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const ReportOptionsState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ReportOptions final : public ModelObject<ReportOptions, sa::IPQXReportOptions, ReportOptionsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportOptions, "ReportOptions Class", "ReportServer.ReportOptions", {}, "Both", {}, {}};

    static const com::DispatchTable<ReportOptions>& dispatchTable();

    HRESULT get_InitialReportPartNames(BSTR* names) override;
    HRESULT put_InitialReportPartNames(BSTR names) override;
    HRESULT get_InitialDataContext(BSTR* dataContext) override;
    HRESULT put_InitialDataContext(BSTR dataContext) override;

private:
    // Constructor and destructor are private, which rules out stack instances and a direct delete;
    // creation goes through ClassAccess.
    friend com::ClassAccess;
    ReportOptions() = default;
    ~ReportOptions() override = default;
};

}  // namespace platform::reportserver
