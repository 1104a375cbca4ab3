// Values: the data-definition model's value collection as a stand-in: the current or default values
// of a parameter field, the values of a filter's field range. Each is a plain VARIANT, or a value
// object (a discrete or range value) held as that object.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

namespace platform::reportserver {

struct ValuesState {
    // Plain values, or VT_DISPATCH holding a discrete or range value object.
    std::vector<com::ComVariant> values;

    // A deep copy clones the value objects.
    HRESULT detach(bool deep);
    // Same types and texts in order; value objects by their own Equals, and a plain value equal to
    // a discrete value object of the same value.
    HRESULT equals(const ValuesState& other, bool& equal) const;
    std::u16string text() const;
    // One "Item" element per value, a value object written by itself.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Values final : public ModelObject<Values, sa::IPQXValues, ValuesState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Values, "Values Class", "ReportServer.Values", {}, "Both", {}, {}};

    static const com::DispatchTable<Values>& dispatchTable();

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, VARIANT* value) override;
    HRESULT Add(VARIANT value) override;
    // -1 appends; 0..Count puts the value before the one at that index; else DISP_E_BADINDEX.
    HRESULT Insert(VARIANT value, LONG index, LONG* insertedAt) override;
    HRESULT Remove(LONG index) override;
    HRESULT Clear() override;
    // A negative count is E_INVALIDARG.
    HRESULT Reserve(LONG count) override;

private:
    friend com::ClassAccess;
    Values() = default;
    ~Values() override = default;
};

}  // namespace platform::reportserver
