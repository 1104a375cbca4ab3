// DiscreteValue: a plain value, compared and described as every value stand-in does.
#include "reportserver/models/DiscreteValue.h"

#include <new>
#include <utility>

#include "reportserver/models/PlainValue.h"

namespace platform::reportserver {

// Holds a single plain value and leaves its comparison and text to the shared plain-value helpers.
// Values come in by put_Value or from XML, and both ways turn away what is not plain.
HRESULT DiscreteValueState::equals(const DiscreteValueState& other, bool& equal) const
{
    equal = plainValuesEqual(value.get(), other.value.get());
    return S_OK;
}

std::u16string DiscreteValueState::text() const
{
    return plainValueText(value.get());
}

void DiscreteValueState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeVariantElement(element, u"Value", value.get(), context);
}

void DiscreteValueState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readVariantElement(element, u"Value", value.receive(), nullptr, context);
    // XML can describe values that put_Value would refuse, so the check is repeated here. load
    // returns nothing, hence the exception.
    if (!isPlainValue(value.get())) {
        throw _com_error(E_INVALIDARG);
    }
}

const com::DispatchTable<DiscreteValue>& DiscreteValue::dispatchTable()
{
    // DISPID_VALUE marks the default property, so a script can read the object itself as its
    // value.
    static const com::DispatchTable<DiscreteValue> table =
        modelTable(com::property(u"Value", DISPID_VALUE, &DiscreteValue::get_Value, &DiscreteValue::put_Value));
    return table;
}

HRESULT DiscreteValue::get_Value(VARIANT* value)
{
    return readVariant(&DiscreteValueState::value, value);
}

HRESULT DiscreteValue::put_Value(VARIANT value)
{
    return writePlainValue(&DiscreteValueState::value, value);
}

}  // namespace platform::reportserver
