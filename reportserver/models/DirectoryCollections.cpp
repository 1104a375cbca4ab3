// The directory's lists: their dispatch tables and the emptying of an item list; the rest is
// ModelCollection's.
#include "reportserver/models/DirectoryCollections.h"

#include <utility>
#include <vector>

namespace platform::reportserver {

const com::DispatchTable<ConnectionDirectoryItems>& ConnectionDirectoryItems::dispatchTable()
{
    static const com::DispatchTable<ConnectionDirectoryItems> table =
        modelTable(com::property(u"Count", 1, &ConnectionDirectoryItems::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &ConnectionDirectoryItems::get_Item),
                   com::method(u"Add", 2, &ConnectionDirectoryItems::Add),
                   com::method(u"Clear", 3, &ConnectionDirectoryItems::Clear));
    return table;
}

HRESULT ConnectionDirectoryItems::Clear()
{
    // The items leave after the lock: an item's last release may run anything.
    State emptied;
    locked([&](State& state) { std::swap(state, emptied); });
    return S_OK;
}

HRESULT makeDirectoryItems(com::ComPtr<sa::IPQXConnectionDirectoryItems>& items)
{
    return ConnectionDirectoryItems::Create(nullptr, sa::IPQXConnectionDirectoryItems::iid, items.putVoid());
}

const com::DispatchTable<DirectoryFields>& DirectoryFields::dispatchTable()
{
    static const com::DispatchTable<DirectoryFields> table =
        modelTable(com::property(u"Count", 1, &DirectoryFields::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &DirectoryFields::get_Item),
                   com::method(u"Add", 2, &DirectoryFields::Add));
    return table;
}

}  // namespace platform::reportserver
