// SpecialField: the field's content and its special-field type.
#include "reportserver/models/SpecialField.h"

namespace platform::reportserver {

// Adds one number, the special-field type, to what FieldState compares, describes and stores. Each
// state method calls its FieldState counterpart first and then deals with the type, so a change to
// the common field content reaches special fields too. The property methods go through the
// inherited readValue and writeValue.
HRESULT SpecialFieldState::equals(const SpecialFieldState& other, bool& equal) const
{
    if (HRESULT hr = FieldState::equals(other, equal); FAILED(hr)) {
        return hr;
    }
    // The type can only turn equal into unequal: fields that differ in their common content stay
    // unequal even with the same type.
    equal = equal && specialFieldType == other.specialFieldType;
    return S_OK;
}

std::u16string SpecialFieldState::text() const
{
    // Type 3 adds " (special 3)" to the field's own text.
    return FieldState::text() + u" (special " + numberText(specialFieldType) + u")";
}

void SpecialFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    FieldState::save(element, context);
    _xml_util::writeLong(element, u"SpecialFieldType", specialFieldType);
}

void SpecialFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    FieldState::load(element, context);
    _xml_util::readLong(element, u"SpecialFieldType", &specialFieldType);
}

const com::DispatchTable<SpecialField>& SpecialField::dispatchTable()
{
    static const com::DispatchTable<SpecialField> table = fieldTable(com::property(
        u"SpecialFieldType", 4, &SpecialField::get_SpecialFieldType, &SpecialField::put_SpecialFieldType));
    return table;
}

HRESULT SpecialField::get_SpecialFieldType(LONG* type)
{
    return readValue(&SpecialFieldState::specialFieldType, type);
}

HRESULT SpecialField::put_SpecialFieldType(LONG type)
{
    return writeValue(&SpecialFieldState::specialFieldType, type);
}

}  // namespace platform::reportserver
