// ConnectionTables: its comparison, text, XML and dispatch table, and the empty list it starts with.
#include "reportserver/models/ConnectionTables.h"

#include "reportserver/models/DirectoryCollections.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Implements the copy, compare, text and XML steps of a table list with its fetched flag, and
// gives a new object its empty list. The flag is handled here directly, while work on the list
// goes to the nested-object helpers. A detach that is not deep does nothing, so the state keeps
// the list pointer it has.
HRESULT ConnectionTablesState::detach(bool deep)
{
    return deep ? cloneNested(items) : S_OK;
}

HRESULT ConnectionTablesState::equals(const ConnectionTablesState& other, bool& equal) const
{
    equal = fetched == other.fetched;
    // The lists are compared only when the flags agree. Otherwise equal is already false, and S_OK
    // says that the comparison itself worked.
    return equal ? nestedEqual(items.get(), other.items.get(), equal) : S_OK;
}

std::u16string ConnectionTablesState::text() const
{
    return std::u16string(fetched != VARIANT_FALSE ? u"fetched " : u"not fetched ") + nestedText(items.get());
}

void ConnectionTablesState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeBool(element, u"Fetched", fetched);
    saveNested(element, u"Items", items, context);
}

void ConnectionTablesState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readBool(element, u"Fetched", &fetched);
    // A null result leaves the present list in place, so items is not overwritten with null.
    if (com::ComPtr<sa::IPQXConnectionDirectoryItems> read =
            loadNested<sa::IPQXConnectionDirectoryItems>(element, u"Items", context)) {
        items = std::move(read);
    }
}

const com::DispatchTable<ConnectionTables>& ConnectionTables::dispatchTable()
{
    static const com::DispatchTable<ConnectionTables> table =
        modelTable(com::property(u"Fetched", 1, &ConnectionTables::get_Fetched, &ConnectionTables::put_Fetched),
                   com::property(u"Items", 2, &ConnectionTables::get_Items));
    return table;
}

HRESULT ConnectionTables::finalConstruct() noexcept
{
    // A clone target returns with items still null; no list is made for it here.
    if (isCloneTarget()) {
        return S_OK;
    }
    com::ComPtr<sa::IPQXConnectionDirectoryItems> items;
    if (HRESULT hr = makeDirectoryItems(items); FAILED(hr)) {
        return hr;
    }
    // After the swap the local pointer holds the former value, which is released only when this
    // method ends, after locked has returned.
    locked([&](ConnectionTablesState& state) { state.items.swap(items); });
    return S_OK;
}

}  // namespace platform::reportserver
