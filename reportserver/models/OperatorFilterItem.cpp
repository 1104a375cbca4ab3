// OperatorFilterItem: one text, kept as a value.
#include "reportserver/models/OperatorFilterItem.h"

namespace platform::reportserver {

// Writes the operator as one child element, Operator; load must use the same name to read it back.
void OperatorFilterItemState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Operator", SABstr(op), context);
}

void OperatorFilterItemState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    op = readStringElement(element, u"Operator");
}

// Built on the first call and shared by every instance; 1 is the dispatch id callers may have
// bound to, so it must not change.
const com::DispatchTable<OperatorFilterItem>& OperatorFilterItem::dispatchTable()
{
    static const com::DispatchTable<OperatorFilterItem> table =
        modelTable(com::property(u"Operator", 1, &OperatorFilterItem::get_Operator, &OperatorFilterItem::put_Operator));
    return table;
}

HRESULT OperatorFilterItem::get_Operator(BSTR* text)
{
    return readText(&OperatorFilterItemState::op, text);
}

HRESULT OperatorFilterItem::put_Operator(BSTR text)
{
    return writeText(&OperatorFilterItemState::op, text);
}

}  // namespace platform::reportserver
