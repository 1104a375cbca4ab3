// ReportPartID: one report-part identifier of the report-definition model as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"

namespace platform::reportserver {

// Keeps three texts as plain values and supplies the copy, compare, describe and XML steps that
// the ModelObject base is parameterised with. The class below it turns those texts into COM
// properties and carries the registration data. A new text has to be added to the comparison and
// to both XML steps as well as to the struct, or it is silently left out of them.
struct ReportPartIDState {
    std::u16string reportName;
    std::u16string objectName;
    std::u16string dataContext;

    // The flag is ignored because the state has no object pointers: copied strings are already
    // independent of their source.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const ReportPartIDState& other, bool& equal) const;
    std::u16string text() const;
    // Each property as a child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ReportPartID final : public ModelObject<ReportPartID, sa::IPQXReportPart, ReportPartIDState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportPartID, "ReportPartID Class", "ReportServer.ReportPartID", {}, "Both", {}, {}};

    static const com::DispatchTable<ReportPartID>& dispatchTable();

    HRESULT get_ReportName(BSTR* reportName) override;
    HRESULT put_ReportName(BSTR reportName) override;
    HRESULT get_ObjectName(BSTR* objectName) override;
    HRESULT put_ObjectName(BSTR objectName) override;
    HRESULT get_DataContext(BSTR* dataContext) override;
    HRESULT put_DataContext(BSTR dataContext) override;

private:
    // The private constructor and destructor leave making and destroying instances to ClassAccess
    // and the class itself.
    friend com::ClassAccess;
    ReportPartID() = default;
    ~ReportPartID() override = default;
};

}  // namespace platform::reportserver
