// DiscreteValue: one value a parameter takes, as a stand-in: a plain value in a VARIANT.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DiscreteValueState {
    com::ComVariant value;

    HRESULT detach(bool) { return S_OK; }
    // The same type and text.
    HRESULT equals(const DiscreteValueState& other, bool& equal) const;
    // The value's text.
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class DiscreteValue final : public ModelObject<DiscreteValue, sa::IPQXDiscreteValue, DiscreteValueState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DiscreteValue, "DiscreteValue Class", "ReportServer.DiscreteValue", {}, "Both", {}, {}};

    static const com::DispatchTable<DiscreteValue>& dispatchTable();

    // A copy the caller clears; VT_EMPTY for a new value.
    HRESULT get_Value(VARIANT* value) override;
    // A copy of a plain value; an object, an array or a by-reference value is E_INVALIDARG.
    HRESULT put_Value(VARIANT value) override;

private:
    friend com::ClassAccess;
    DiscreteValue() = default;
    ~DiscreteValue() override = default;
};

}  // namespace platform::reportserver
