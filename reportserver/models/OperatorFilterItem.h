// OperatorFilterItem: an operator between the items of a filter as a stand-in ("AND", "OR", "NOT",
// "(" or ")"); its text is the operator.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct OperatorFilterItemState {
    std::u16string op;

    HRESULT detach(bool) { return S_OK; }
    // The same operator, case-sensitively: a filter's formula text is compared so too.
    HRESULT equals(const OperatorFilterItemState& other, bool& equal) const
    {
        equal = op == other.op;
        return S_OK;
    }
    std::u16string text() const { return op; }
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class OperatorFilterItem final
    : public ModelObject<OperatorFilterItem, sa::IPQXOperatorFilterItem, OperatorFilterItemState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_OperatorFilterItem, "OperatorFilterItem Class", "ReportServer.OperatorFilterItem", {}, "Both", {}, {}};

    static const com::DispatchTable<OperatorFilterItem>& dispatchTable();

    // Any text is kept; which operators a filter takes is the controller's check.
    HRESULT get_Operator(BSTR* text) override;
    HRESULT put_Operator(BSTR text) override;

private:
    friend com::ClassAccess;
    OperatorFilterItem() = default;
    ~OperatorFilterItem() override = default;
};

}  // namespace platform::reportserver
