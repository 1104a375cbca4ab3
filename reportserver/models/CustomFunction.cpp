// CustomFunction: name, syntax and body, compared and copied as values.
#include "reportserver/models/CustomFunction.h"

#include <new>

namespace platform::reportserver {

// Gives a custom function its value behaviour: the state struct writes itself to XML, reads itself
// back, compares itself and makes a one-line text. The COM class on top holds no fields of its own
// and reaches the state through the base class helpers, naming the wanted member by pointer. The
// body travels as "Text" in the XML and in the dispatch table, while the struct's text() feeds
// Description.
void CustomFunctionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Syntax", syntax);
    _xml_util::writeString(element, u"Text", SABstr(body), context);
}

// Reads the same three element names that save writes; a name changed in one must change in the
// other, or the value is lost on the way back.
void CustomFunctionState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Syntax", &syntax);
    body = readStringElement(element, u"Text");
}

HRESULT CustomFunctionState::equals(const CustomFunctionState& other, bool& equal) const
{
    // An exact comparison, case included: "TAX" and "Tax" differ here, although the collection's
    // FindByName treats them as the same name.
    equal = name == other.name && syntax == other.syntax && body == other.body;
    return S_OK;
}

std::u16string CustomFunctionState::text() const
{
    // The name "Tax" with the default syntax gives "Tax (syntax 1)".
    return name + u" (syntax " + numberText(syntax) + u")";
}

const com::DispatchTable<CustomFunction>& CustomFunction::dispatchTable()
{
    static const com::DispatchTable<CustomFunction> table{
        com::method(u"Clone", 1001, &CustomFunction::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &CustomFunction::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &CustomFunction::Equals, com::boolValue),
        com::property(u"Description", 1004, &CustomFunction::get_Description),
        com::property(u"Name", 1, &CustomFunction::get_Name, &CustomFunction::put_Name),
        com::property(u"Syntax", 2, &CustomFunction::get_Syntax, &CustomFunction::put_Syntax),
        com::property(u"Text", 3, &CustomFunction::get_Text, &CustomFunction::put_Text),
    };
    return table;
}

HRESULT CustomFunction::get_Description(BSTR* description)
{
    if (description == nullptr) {
        return E_POINTER;
    }
    *description = nullptr;
    try {
        // The text is built from a snapshot of the state, so the name and the syntax in it belong
        // together. The strings can run out of memory, and the catch turns that into a result code
        // instead of letting an exception cross the COM boundary.
        return copyText(snapshot().text(), description);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CustomFunction::get_Name(BSTR* name)
{
    return readText(&CustomFunctionState::name, name);
}

HRESULT CustomFunction::put_Name(BSTR name)
{
    return writeText(&CustomFunctionState::name, name);
}

HRESULT CustomFunction::get_Syntax(LONG* syntax)
{
    return readValue(&CustomFunctionState::syntax, syntax);
}

HRESULT CustomFunction::put_Syntax(LONG syntax)
{
    return writeValue(&CustomFunctionState::syntax, syntax);
}

HRESULT CustomFunction::get_Text(BSTR* text)
{
    return readText(&CustomFunctionState::body, text);
}

HRESULT CustomFunction::put_Text(BSTR text)
{
    return writeText(&CustomFunctionState::body, text);
}

}  // namespace platform::reportserver
