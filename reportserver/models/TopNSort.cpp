// TopNSort: the field held as an object of its own, which a deep copy clones; the rest values.
#include "reportserver/models/TopNSort.h"

#include "reportserver/models/FieldReferences.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/Sort.h"

namespace platform::reportserver {

// The numbers and the group name are plain values in the struct, so only the field pointer needs
// work here. A shallow copy goes on pointing at the same field object and succeeds at once.
HRESULT TopNSortState::detach(bool deep)
{
    return deep ? cloneNested(sortField) : S_OK;
}

HRESULT TopNSortState::equals(const TopNSortState& other, bool& equal) const
{
    // Set before the first return, so a mismatch is S_OK with false, and a failure code can come
    // only from comparing the fields.
    equal = false;
    // The plain members go first, so the field objects are asked only when the rest already match.
    // The group name must match exactly, case included.
    if (direction != other.direction || individualGroups != other.individualGroups ||
        othersGroupName != other.othersGroupName) {
        return S_OK;
    }
    return sameField(sortField.get(), other.sortField.get(), equal);
}

std::u16string TopNSortState::text() const
{
    // With 5 groups and the name Rest, the text ends in: top 5, others "Rest". The name goes in as
    // it stands, so a quote inside it is not escaped.
    return sortText(sortField.get(), direction) + u", top " + numberText(individualGroups) + u", others \"" +
           othersGroupName + u"\"";
}

void TopNSortState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"SortField", sortField, context);
    _xml_util::writeLong(element, u"SortDirection", direction);
    _xml_util::writeLong(element, u"NIndividualGroups", individualGroups);
    _xml_util::writeString(element, u"OthersGroupName", SABstr(othersGroupName), context);
}

void TopNSortState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // The four element names must stay the same as those written by save, or a saved sort loses
    // that property when it is read back.
    sortField = loadNested<sa::IPQXField>(element, u"SortField", context);
    _xml_util::readLong(element, u"SortDirection", &direction);
    _xml_util::readLong(element, u"NIndividualGroups", &individualGroups);
    othersGroupName = readStringElement(element, u"OthersGroupName");
}

const com::DispatchTable<TopNSort>& TopNSort::dispatchTable()
{
    // Built once, on the first call, and kept until the process ends, so the reference returned
    // stays valid. The numbers 1 to 4 are dispatch ids: late-bound callers may hold on to them, so
    // an id must not be given to another property.
    static const com::DispatchTable<TopNSort> table = modelTable(
        com::property(u"SortField", 1, &TopNSort::get_SortField, &TopNSort::put_SortField),
        com::property(u"SortDirection", 2, &TopNSort::get_SortDirection, &TopNSort::put_SortDirection),
        com::property(u"NIndividualGroups", 3, &TopNSort::get_NIndividualGroups, &TopNSort::put_NIndividualGroups),
        com::property(u"OthersGroupName", 4, &TopNSort::get_OthersGroupName, &TopNSort::put_OthersGroupName));
    return table;
}

HRESULT TopNSort::get_SortField(sa::IPQXField** field)
{
    return readObject(&TopNSortState::sortField, field);
}

HRESULT TopNSort::put_SortField(sa::IPQXField* field)
{
    return writeObject(&TopNSortState::sortField, field);
}

HRESULT TopNSort::get_SortDirection(LONG* direction)
{
    return readValue(&TopNSortState::direction, direction);
}

HRESULT TopNSort::put_SortDirection(LONG direction)
{
    return writeValue(&TopNSortState::direction, direction);
}

HRESULT TopNSort::get_NIndividualGroups(LONG* count)
{
    return readValue(&TopNSortState::individualGroups, count);
}

HRESULT TopNSort::put_NIndividualGroups(LONG count)
{
    return writeValue(&TopNSortState::individualGroups, count);
}

HRESULT TopNSort::get_OthersGroupName(BSTR* name)
{
    return readText(&TopNSortState::othersGroupName, name);
}

HRESULT TopNSort::put_OthersGroupName(BSTR name)
{
    return writeText(&TopNSortState::othersGroupName, name);
}

}  // namespace platform::reportserver
