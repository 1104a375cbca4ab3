// RangeValue: a range of values a parameter takes, as a stand-in: a begin and an end value, each
// with its bound type (0 no bound, 1 exclusive, 2 inclusive; a new range has no bounds).
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct RangeValueState {
    com::ComVariant beginValue;
    com::ComVariant endValue;
    LONG lowerBoundType = 0;
    LONG upperBoundType = 0;

    HRESULT detach(bool) { return S_OK; }
    // Both values (type and text) and both bound types.
    HRESULT equals(const RangeValueState& other, bool& equal) const;
    // "[1 .. 5)": a bracket for an inclusive bound, a parenthesis for an exclusive one, and neither
    // bracket nor value for no bound (".. 5]").
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class RangeValue final : public ModelObject<RangeValue, sa::IPQXRangeValue, RangeValueState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_RangeValue, "RangeValue Class", "ReportServer.RangeValue", {}, "Both", {}, {}};

    static const com::DispatchTable<RangeValue>& dispatchTable();

    // Values as the discrete value takes them: plain values only, else E_INVALIDARG.
    HRESULT get_BeginValue(VARIANT* value) override;
    HRESULT put_BeginValue(VARIANT value) override;
    HRESULT get_EndValue(VARIANT* value) override;
    HRESULT put_EndValue(VARIANT value) override;
    // 0, 1 or 2; anything else is E_INVALIDARG.
    HRESULT get_LowerBoundType(LONG* type) override;
    HRESULT put_LowerBoundType(LONG type) override;
    HRESULT get_UpperBoundType(LONG* type) override;
    HRESULT put_UpperBoundType(LONG type) override;

private:
    friend com::ClassAccess;
    RangeValue() = default;
    ~RangeValue() override = default;

    HRESULT writeBoundType(LONG RangeValueState::*member, LONG type);
};

}  // namespace platform::reportserver
