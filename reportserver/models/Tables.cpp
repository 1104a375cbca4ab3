// Tables: the collection's look-up by alias and its dispatch table.
#include "reportserver/models/Tables.h"

#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

// Finds a table by its alias, ignoring case, and names the collection's members for late-bound
// callers. The search itself is the inherited findFirst, which gets a test for a single table.
HRESULT Tables::FindByAlias(BSTR alias, LONG* index)
{
    const std::u16string_view wanted = com::bstrView(alias);
    return findFirst(
        [&](sa::IPQXTable* table, bool& found) {
            std::u16string itemAlias;
            const HRESULT hr = readTextOf(table, &sa::IPQXTable::get_Alias, itemAlias);
            // A failed read is no match, and its error is still returned to findFirst rather than
            // being taken for a different alias.
            found = SUCCEEDED(hr) && sameNameNoCase(itemAlias, wanted);
            return hr;
        },
        index);
}

const com::DispatchTable<Tables>& Tables::dispatchTable()
{
    // Item is the default member through DISPID_VALUE.
    static const com::DispatchTable<Tables> table = modelTable(
        com::property(u"Count", 1, &Tables::get_Count), com::propertyGet(u"Item", DISPID_VALUE, &Tables::get_Item),
        com::method(u"Add", 2, &Tables::Add), com::method(u"FindByAlias", 3, &Tables::FindByAlias),
        com::method(u"Insert", 4, &Tables::Insert), com::method(u"Remove", 5, &Tables::Remove));
    return table;
}

}  // namespace platform::reportserver
