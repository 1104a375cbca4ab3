// TableLinks: the collection's look-up by the pair of aliases and its dispatch table.
#include "reportserver/models/TableLinks.h"

#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

// Finds a link by its two aliases and names the collection's members for late-bound callers.
// FindByAliases gives the inherited findFirst a test that reads both aliases through the link's
// interface and ignores case. Direction counts: a link from Orders to Items matches ("orders",
// "items") but not ("items", "orders").
HRESULT TableLinks::FindByAliases(BSTR sourceAlias, BSTR targetAlias, LONG* index)
{
    const std::u16string_view source = com::bstrView(sourceAlias);
    const std::u16string_view target = com::bstrView(targetAlias);
    return findFirst(
        [&](sa::IPQXTableLink* link, bool& found) {
            // Cleared first, so that the early returns on a failed read do not report a match.
            found = false;
            std::u16string linkSource;
            std::u16string linkTarget;
            if (HRESULT hr = readTextOf(link, &sa::IPQXTableLink::get_SourceTableAlias, linkSource); FAILED(hr)) {
                return hr;
            }
            if (HRESULT hr = readTextOf(link, &sa::IPQXTableLink::get_TargetTableAlias, linkTarget); FAILED(hr)) {
                return hr;
            }
            found = sameNameNoCase(linkSource, source) && sameNameNoCase(linkTarget, target);
            return S_OK;
        },
        index);
}

const com::DispatchTable<TableLinks>& TableLinks::dispatchTable()
{
    // DISPID_VALUE makes Item the default member, so a script may write links(i) for
    // links.Item(i). Count and Item have no setter.
    static const com::DispatchTable<TableLinks> table = modelTable(
        com::property(u"Count", 1, &TableLinks::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &TableLinks::get_Item), com::method(u"Add", 2, &TableLinks::Add),
        com::method(u"FindByAliases", 3, &TableLinks::FindByAliases), com::method(u"Insert", 4, &TableLinks::Insert),
        com::method(u"Remove", 5, &TableLinks::Remove));
    return table;
}

}  // namespace platform::reportserver
