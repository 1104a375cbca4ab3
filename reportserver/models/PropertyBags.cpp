// PropertyBags: the bags kept in order under a lock; reads hand out the bag itself.
#include "reportserver/models/PropertyBags.h"

#include <new>

#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

// Keeps a growing list of property bags, filled through Add and read through Count and a
// zero-based Item. The three calls share one vector and take the same mutex, so a reader finds a
// bag either fully added or not at all.
PropertyBags::PropertyBags() : moduleLock_(reportServerModule()) {}

const com::DispatchTable<PropertyBags>& PropertyBags::dispatchTable()
{
    static const com::DispatchTable<PropertyBags> table{
        com::property(u"Count", 1, &PropertyBags::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &PropertyBags::get_Item),
        com::method(u"Add", 2, &PropertyBags::Add),
    };
    return table;
}

HRESULT PropertyBags::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(bags_.size());
    return S_OK;
}

HRESULT PropertyBags::get_Item(LONG index, sa::IPQXPropertyBag** bag)
{
    if (bag == nullptr) {
        return E_POINTER;
    }
    *bag = nullptr;
    // The lock spans the range check and the reading of the element, so that an Add cannot move
    // the vector's storage in between.
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= bags_.size()) {
        return DISP_E_BADINDEX;
    }
    *bag = com::ComPtr<sa::IPQXPropertyBag>(bags_[static_cast<std::size_t>(index)]).detach();
    return S_OK;
}

HRESULT PropertyBags::Add(sa::IPQXPropertyBag* bag)
{
    if (bag == nullptr) {
        return E_POINTER;
    }
    // Growing the vector can throw, and no exception may cross a COM interface.
    try {
        std::lock_guard lock(mutex_);
        bags_.emplace_back(bag);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
