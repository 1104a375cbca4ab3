// ParameterField: a parameter field of the data-definition model as a stand-in: the report it
// belongs to, its name, the kind of its values and its current values.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

namespace platform::reportserver {

struct ParameterFieldState {
    std::u16string reportName;
    std::u16string name;
    LONG valueKind = 0;
    com::ComPtr<sa::IPQXValues> currentValues;

    HRESULT detach(bool deep);
    HRESULT equals(const ParameterFieldState& other, bool& equal) const;
    std::u16string text() const;
    // The texts as child elements of their names, the current values as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ParameterField final : public ModelObject<ParameterField, sa::IPQXParameterField, ParameterFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ParameterField, "ParameterField Class", "ReportServer.ParameterField", {}, "Both", {}, {}};

    static const com::DispatchTable<ParameterField>& dispatchTable();

    // A null BSTR for a field without a name, as the field interface promises.
    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ReportName(BSTR* reportName) override;
    HRESULT put_ReportName(BSTR reportName) override;
    HRESULT get_CurrentValues(sa::IPQXValues** values) override;
    HRESULT put_CurrentValues(sa::IPQXValues* values) override;
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT put_ValueKind(LONG valueKind) override;

private:
    friend com::ClassAccess;
    ParameterField() = default;
    ~ParameterField() override = default;
};

}  // namespace platform::reportserver
