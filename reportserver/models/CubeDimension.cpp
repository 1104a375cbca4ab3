// CubeDimension: the name under the dimension's lock; the date-time flag asked of its first
// hierarchy with no lock held.
#include "reportserver/models/CubeDimension.h"

#include "reportserver/models/CubeCollections.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps a dimension's name and its hierarchies, and works out whether it is a date-time dimension.
// The name goes through the locked helpers, and the collection is made once in finalConstruct. The
// date-time answer is not stored: each call asks the first hierarchy, which may in turn ask its
// levels.
const com::DispatchTable<CubeDimension>& CubeDimension::dispatchTable()
{
    static const com::DispatchTable<CubeDimension> table{
        com::property(u"Name", 1, &CubeDimension::get_Name, &CubeDimension::put_Name),
        com::property(u"Hierarchies", 2, &CubeDimension::get_Hierarchies),
        com::property(u"IsDateTime", 3, &CubeDimension::get_IsDateTime, com::boolValue),
    };
    return table;
}

HRESULT CubeDimension::finalConstruct() noexcept
{
    return makeCubeCollection<CubeHierarchies>(hierarchies_);
}

HRESULT CubeDimension::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT CubeDimension::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT CubeDimension::get_Hierarchies(cube::ICubeHierarchies** hierarchies)
{
    return handOutCollection(hierarchies_, hierarchies);
}

HRESULT CubeDimension::get_IsDateTime(VARIANT_BOOL* isDateTime)
{
    if (isDateTime == nullptr) {
        return E_POINTER;
    }
    *isDateTime = VARIANT_FALSE;
    LONG count = 0;
    // An empty collection leaves here as well, with the success code of get_Count and the answer
    // already set to false.
    if (HRESULT hr = hierarchies_->get_Count(&count); FAILED(hr) || count == 0) {
        return hr;
    }
    com::ComPtr<cube::ICubeHierarchy> first;
    if (HRESULT hr = hierarchies_->get_Item(0, first.put()); FAILED(hr)) {
        return hr;
    }
    // Later hierarchies have no say. A first item that is null despite a successful get_Item
    // becomes E_POINTER instead of a call through null.
    return first ? first->get_IsDateTime(isDateTime) : E_POINTER;
}

}  // namespace platform::reportserver
