// DatabaseField: texts, a value kind and a flag, compared and copied as values.
#include "reportserver/models/DatabaseField.h"

namespace platform::reportserver {

// Holds one database field as plain values and offers them as COM properties, XML elements and
// text. Most properties pass a pointer to their state member to the shared read and write helpers;
// Name and IsLinkField do more, as an empty name is reported as a null BSTR and a bool has to
// become a VARIANT_BOOL. save and load rely on the same element names, so a name must change in
// both.
void DatabaseFieldState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"ValueKind", valueKind);
    _xml_util::writeString(element, u"TableAlias", SABstr(tableAlias), context);
    _xml_util::writeString(element, u"HeadingText", SABstr(headingText), context);
    _xml_util::writeBool(element, u"IsLinkField", isLinkField ? VARIANT_TRUE : VARIANT_FALSE);
}

// A missing IsLinkField reads as true, the value of a new field.
void DatabaseFieldState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"ValueKind", &valueKind);
    tableAlias = readStringElement(element, u"TableAlias");
    headingText = readStringElement(element, u"HeadingText");
    // Without the element the member is left as it stands, which is true in a fresh state.
    if (_xml_util::findChildElement(element, u"IsLinkField")) {
        VARIANT_BOOL flag = VARIANT_TRUE;
        _xml_util::readBool(element, u"IsLinkField", &flag);
        // Whatever is not VARIANT_FALSE counts as true, as in put_IsLinkField.
        isLinkField = flag != VARIANT_FALSE;
    }
}

HRESULT DatabaseFieldState::equals(const DatabaseFieldState& other, bool& equal) const
{
    // Texts are compared exactly, so \"Amount\" and \"amount\" differ, and fields that differ in
    // their heading alone are not equal.
    equal = name == other.name && valueKind == other.valueKind && tableAlias == other.tableAlias &&
            headingText == other.headingText && isLinkField == other.isLinkField;
    return S_OK;
}

std::u16string DatabaseFieldState::text() const
{
    // Alias \"Orders\", name \"Amount\" and kind 3 give \"Orders.Amount (value kind 3)\"; without
    // an alias the point is left out too.
    const std::u16string qualified = tableAlias.empty() ? name : tableAlias + u"." + name;
    return qualified + u" (value kind " + numberText(valueKind) + u")";
}

const com::DispatchTable<DatabaseField>& DatabaseField::dispatchTable()
{
    static const com::DispatchTable<DatabaseField> table =
        modelTable(com::property(u"Name", 1, &DatabaseField::get_Name, &DatabaseField::put_Name),
                   com::property(u"ValueKind", 2, &DatabaseField::get_ValueKind, &DatabaseField::put_ValueKind),
                   com::property(u"TableAlias", 3, &DatabaseField::get_TableAlias, &DatabaseField::put_TableAlias),
                   com::property(u"HeadingText", 4, &DatabaseField::get_HeadingText, &DatabaseField::put_HeadingText),
                   com::property(u"IsLinkField", 5, &DatabaseField::get_IsLinkField, &DatabaseField::put_IsLinkField,
                                 com::boolValue));
    return table;
}

HRESULT DatabaseField::get_Name(BSTR* name)
{
    // Has to come first, since the target is set to null right after.
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    const bool unnamed = locked([](const DatabaseFieldState& state) { return state.name.empty(); });
    // For an empty name the null set above is the answer, with S_OK, so callers must expect a null
    // BSTR on success. The other texts go straight to readText.
    return unnamed ? S_OK : readText(&DatabaseFieldState::name, name);
}

HRESULT DatabaseField::put_Name(BSTR name)
{
    return writeText(&DatabaseFieldState::name, name);
}

HRESULT DatabaseField::get_ValueKind(LONG* valueKind)
{
    return readValue(&DatabaseFieldState::valueKind, valueKind);
}

HRESULT DatabaseField::put_ValueKind(LONG valueKind)
{
    return writeValue(&DatabaseFieldState::valueKind, valueKind);
}

HRESULT DatabaseField::get_TableAlias(BSTR* alias)
{
    return readText(&DatabaseFieldState::tableAlias, alias);
}

HRESULT DatabaseField::put_TableAlias(BSTR alias)
{
    return writeText(&DatabaseFieldState::tableAlias, alias);
}

HRESULT DatabaseField::get_HeadingText(BSTR* heading)
{
    return readText(&DatabaseFieldState::headingText, heading);
}

HRESULT DatabaseField::put_HeadingText(BSTR heading)
{
    return writeText(&DatabaseFieldState::headingText, heading);
}

HRESULT DatabaseField::get_IsLinkField(VARIANT_BOOL* isLinkField)
{
    // Checked here because readValue is not used: the state holds a bool, the caller wants a
    // VARIANT_BOOL.
    if (isLinkField == nullptr) {
        return E_POINTER;
    }
    *isLinkField =
        locked([](const DatabaseFieldState& state) { return state.isLinkField; }) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DatabaseField::put_IsLinkField(VARIANT_BOOL isLinkField)
{
    // The comparison reduces the flag to a bool: 1 and VARIANT_TRUE (-1) are stored alike, and
    // both read back as -1.
    return writeValue(&DatabaseFieldState::isLinkField, isLinkField != VARIANT_FALSE);
}

}  // namespace platform::reportserver
