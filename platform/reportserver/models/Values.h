// Values: the data-definition model's value collection as a stand-in: the current values of a
// parameter field, each a plain VARIANT.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ModelObject.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

namespace platform::reportserver {

struct ValuesState {
    std::vector<com::ComVariant> values;

    HRESULT detach(bool) { return S_OK; }
    // Same types and the same texts, in order.
    HRESULT equals(const ValuesState& other, bool& equal) const;
    std::u16string text() const;
    // One "Item" element per value.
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

private:
    friend com::ClassAccess;
    Values() = default;
    ~Values() override = default;
};

}  // namespace platform::reportserver
