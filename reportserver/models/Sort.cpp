// Sort: the field held as an object of its own, which a deep copy clones; the direction a number.
#include "reportserver/models/Sort.h"

#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Gives a sort its text, comparison, copy and XML form, and exposes its two properties through a
// dispatch table. SortState does the work on the data, while the Sort methods only pass pointers
// to its members to the helpers inherited from ModelObject. Any direction other than 0 and 1 is
// described by its number: 5 gives the field name followed by " direction 5".
std::u16string sortText(sa::IPQXField* field, LONG direction)
{
    std::u16string text = fieldNameText(field);
    switch (direction) {
        case 0:
            return text + u" ascending";
        case 1:
            return text + u" descending";
        default:
            return text + u" direction " + numberText(direction);
    }
}

HRESULT SortState::detach(bool deep)
{
    // A shallow copy goes on sharing the field object with its source, so a change made to that
    // object shows in both.
    return deep ? cloneNested(sortField) : S_OK;
}

HRESULT SortState::equals(const SortState& other, bool& equal) const
{
    equal = false;
    // Different directions settle the matter without a call into the fields; being unequal is a
    // result, not an error, hence S_OK.
    if (direction != other.direction) {
        return S_OK;
    }
    return sameField(sortField.get(), other.sortField.get(), equal);
}

void SortState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"SortField", sortField, context);
    _xml_util::writeLong(element, u"SortDirection", direction);
}

void SortState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // The element names must stay the same as in save, or stored sorts no longer read back.
    sortField = loadNested<sa::IPQXField>(element, u"SortField", context);
    _xml_util::readLong(element, u"SortDirection", &direction);
}

const com::DispatchTable<Sort>& Sort::dispatchTable()
{
    static const com::DispatchTable<Sort> table =
        modelTable(com::property(u"SortField", 1, &Sort::get_SortField, &Sort::put_SortField),
                   com::property(u"SortDirection", 2, &Sort::get_SortDirection, &Sort::put_SortDirection));
    return table;
}

HRESULT Sort::get_SortField(sa::IPQXField** field)
{
    return readObject(&SortState::sortField, field);
}

HRESULT Sort::put_SortField(sa::IPQXField* field)
{
    return writeObject(&SortState::sortField, field);
}

HRESULT Sort::get_SortDirection(LONG* direction)
{
    return readValue(&SortState::direction, direction);
}

HRESULT Sort::put_SortDirection(LONG direction)
{
    return writeValue(&SortState::direction, direction);
}

}  // namespace platform::reportserver
