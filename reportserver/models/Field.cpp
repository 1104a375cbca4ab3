// Field: name, kind and value kind, compared and copied as values.
#include "reportserver/models/Field.h"

namespace platform::reportserver {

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
    return name + u" (kind " + numberText(kind) + u")";
}

const com::DispatchTable<Field>& Field::dispatchTable()
{
    static const com::DispatchTable<Field> table =
        modelTable(com::property(u"Name", 1, &Field::get_Name, &Field::put_Name),
                   com::property(u"Kind", 2, &Field::get_Kind, &Field::put_Kind),
                   com::property(u"ValueKind", 3, &Field::get_ValueKind, &Field::put_ValueKind));
    return table;
}

HRESULT Field::get_Name(BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    const bool unnamed = locked([](const FieldState& state) { return state.name.empty(); });
    return unnamed ? S_OK : readText(&FieldState::name, name);
}

HRESULT Field::put_Name(BSTR name)
{
    return writeText(&FieldState::name, name);
}

HRESULT Field::get_Kind(LONG* kind)
{
    return readValue(&FieldState::kind, kind);
}

HRESULT Field::put_Kind(LONG kind)
{
    return writeValue(&FieldState::kind, kind);
}

HRESULT Field::get_ValueKind(LONG* valueKind)
{
    return readValue(&FieldState::valueKind, valueKind);
}

HRESULT Field::put_ValueKind(LONG valueKind)
{
    return writeValue(&FieldState::valueKind, valueKind);
}

}  // namespace platform::reportserver
