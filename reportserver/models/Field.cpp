// Field: name, kind and value kind, compared and copied as values.
#include "reportserver/models/Field.h"

namespace platform::reportserver {

// Saves, loads, compares and describes a model field by its name, kind and value kind; the
// accessors and most of the dispatch lines come from FieldBase.
void FieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Kind", kind);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
}

void FieldState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Kind", &kind);
    _xml_util::readLong(element, u"ValueKind", &valueKind);
}

HRESULT FieldState::equals(const FieldState& other, bool& equal) const
{
    equal = name == other.name && kind == other.kind && valueKind == other.valueKind;
    return S_OK;
}

std::u16string FieldState::text() const
{
    // The value kind is left out, so two fields can read alike and still be unequal.
    return name + u" (kind " + numberText(kind) + u")";
}

const com::DispatchTable<Field>& Field::dispatchTable()
{
    // Nothing is added to the lines that FieldBase supplies.
    static const com::DispatchTable<Field> table = fieldTable();
    return table;
}

}  // namespace platform::reportserver
