// Alert: its name, compared case-sensitively.
#include "reportserver/models/Alert.h"

namespace platform::reportserver {

// An alert's whole state is its name: save writes it to the element "Name" and load reads it back
// from there, so the two literals must stay the same. The property accessors hand the base class a
// pointer to the state's name field.
void AlertState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
}

void AlertState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
}

HRESULT AlertState::equals(const AlertState& other, bool& equal) const
{
    // Strings are compared code unit by code unit, so "Late" and "late" differ.
    equal = name == other.name;
    return S_OK;
}

const com::DispatchTable<Alert>& Alert::dispatchTable()
{
    static const com::DispatchTable<Alert> table =
        modelTable(com::property(u"Name", 1, &Alert::get_Name, &Alert::put_Name));
    return table;
}

HRESULT Alert::get_Name(BSTR* name)
{
    return readText(&AlertState::name, name);
}

HRESULT Alert::put_Name(BSTR name)
{
    return writeText(&AlertState::name, name);
}

}  // namespace platform::reportserver
