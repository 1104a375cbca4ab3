// DateGroupOptions: the period kept as a number.
#include "reportserver/models/DateGroupOptions.h"

namespace platform::reportserver {

// Carries one number, the date condition, between a COM property, an XML element and a short text,
// with the same element name for saving and loading so that a saved value is found again.
std::u16string DateGroupOptionsState::text() const
{
    // The number is shown as it is: 4 gives \"by date period 4\".
    return u"by date period " + numberText(dateCondition);
}

void DateGroupOptionsState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    _xml_util::writeLong(element, u"DateCondition", dateCondition);
}

void DateGroupOptionsState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"DateCondition", &dateCondition);
}

const com::DispatchTable<DateGroupOptions>& DateGroupOptions::dispatchTable()
{
    // Built on the first call and shared by all objects of the class.
    static const com::DispatchTable<DateGroupOptions> table = modelTable(
        com::property(u"DateCondition", 1, &DateGroupOptions::get_DateCondition, &DateGroupOptions::put_DateCondition));
    return table;
}

HRESULT DateGroupOptions::get_DateCondition(LONG* condition)
{
    return readValue(&DateGroupOptionsState::dateCondition, condition);
}

HRESULT DateGroupOptions::put_DateCondition(LONG condition)
{
    return writeValue(&DateGroupOptionsState::dateCondition, condition);
}

}  // namespace platform::reportserver
