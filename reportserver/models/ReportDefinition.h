// ReportDefinition: a report's layout in the report-definition model as a stand-in: its areas and
// its style, with the finds of a report object and of a section by name.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct ReportDefinitionState {
    com::ComPtr<sa::IPQXAreas> areas;  // never null once the definition is made
    LONG reportStyle = sa::noReportStyle;

    HRESULT detach(bool deep);
    HRESULT equals(const ReportDefinitionState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ReportDefinition final : public ModelObject<ReportDefinition, sa::IPQXReportDefinition, ReportDefinitionState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportDefinition, "ReportDefinition Class", "ReportServer.ReportDefinition", {}, "Both", {}, {}};

    static const com::DispatchTable<ReportDefinition>& dispatchTable();

    HRESULT get_Areas(sa::IPQXAreas** areas) override { return readObject(&ReportDefinitionState::areas, areas); }
    HRESULT get_ReportStyle(LONG* style) override { return readValue(&ReportDefinitionState::reportStyle, style); }
    HRESULT put_ReportStyle(LONG style) override { return writeValue(&ReportDefinitionState::reportStyle, style); }
    HRESULT FindReportObjectByName(BSTR name, sa::IPQXReportObject** object) override;
    HRESULT FindSectionByName(BSTR name, sa::IPQXSection** section) override;

private:
    friend com::ClassAccess;
    ReportDefinition() = default;
    ~ReportDefinition() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
