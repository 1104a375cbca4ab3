// DirectoryField: its comparison, text, XML and dispatch table.
#include "reportserver/models/DirectoryField.h"

namespace platform::reportserver {

// Compares, describes, saves and loads the values of a directory field, and lists its properties
// for late-bound callers. Equality covers the whole state, while the text leaves the description
// out. Saving and loading must use the same child element names, so a name changed in one has to
// change in the other.
HRESULT DirectoryFieldState::equals(const DirectoryFieldState& other, bool& equal) const
{
    equal = name == other.name && valueKind == other.valueKind && length == other.length &&
            description == other.description;
    // Unequal is an answer and not a failure: it goes out through equal, and the result stays
    // S_OK.
    return S_OK;
}

std::u16string DirectoryFieldState::text() const
{
    // A field Price of kind 3 and length 8 reads "Price (kind 3, length 8)".
    return name + u" (kind " + numberText(valueKind) + u", length " + numberText(length) + u")";
}

void DirectoryFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
    _xml_util::writeLong(element, u"Length", length);
    _xml_util::writeString(element, u"Description", SABstr(description), context);
}

void DirectoryFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"ValueKind", &valueKind);
    _xml_util::readLong(element, u"Length", &length);
    description = readStringElement(element, u"Description");
}

const com::DispatchTable<DirectoryField>& DirectoryField::dispatchTable()
{
    // Built on the first call; later calls return the same table. The numbers are dispatch ids
    // that clients may have bound to, so they must not be reassigned.
    static const com::DispatchTable<DirectoryField> table = modelTable(
        com::property(u"Name", 1, &DirectoryField::get_Name, &DirectoryField::put_Name),
        com::property(u"ValueKind", 2, &DirectoryField::get_ValueKind, &DirectoryField::put_ValueKind),
        com::property(u"Length", 3, &DirectoryField::get_Length, &DirectoryField::put_Length),
        com::property(u"Description", 4, &DirectoryField::get_Description, &DirectoryField::put_Description));
    return table;
}

}  // namespace platform::reportserver
