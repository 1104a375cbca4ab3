// Alert: one triggered alert of the data-definition model as a stand-in: its name.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// The state struct holds an alert's data and the operations on it, while Alert adds the COM
// identity and the Name property and passes the struct to ModelObject as a template argument. None
// of these functions is virtual, so their names and signatures must stay as the template expects
// them.
struct AlertState {
    std::u16string name;

    // The name is a string held by value, so a copied state shares nothing and deep and shallow
    // copies need the same: no work.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const AlertState& other, bool& equal) const;
    std::u16string text() const { return name; }
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Alert final : public ModelObject<Alert, sa::IPQXAlert, AlertState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Alert, "Alert Class", "ReportServer.Alert", {}, "Both", {}, {}};

    static const com::DispatchTable<Alert>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;

private:
    friend com::ClassAccess;
    Alert() = default;
    ~Alert() override = default;
};

}  // namespace platform::reportserver
