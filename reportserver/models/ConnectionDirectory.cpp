// ConnectionDirectory and DirectoryContext: comparison, text, XML and dispatch tables.
#include "reportserver/models/ConnectionDirectory.h"

#include "reportserver/models/DirectoryCollections.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Supplies the state handling and dispatch tables for a directory and for its browse context. The
// directory's items are a nested object that is cloned, compared and saved through the
// nested-object helpers. Its context is treated as a mere reference: copies share it and the XML
// leaves it out. The context class itself is simpler, with one string to save and load.
HRESULT ConnectionDirectoryState::detach(bool deep)
{
    // The context is the server's handle: a copy of the directory names the same browse.
    return deep ? cloneNested(rootItems) : S_OK;
}

HRESULT ConnectionDirectoryState::equals(const ConnectionDirectoryState& other, bool& equal) const
{
    // Contexts are compared directly, without nestedEqual, so the ids inside them are not
    // consulted here.
    equal = context == other.context;
    return equal ? nestedEqual(rootItems.get(), other.rootItems.get(), equal) : S_OK;
}

std::u16string ConnectionDirectoryState::text() const
{
    return u"directory " + nestedText(rootItems.get());
}

void ConnectionDirectoryState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"RootItems", rootItems, context);
}

void ConnectionDirectoryState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    // The items are replaced only if the XML has some; otherwise the collection made in
    // finalConstruct stays, and the pointer does not become null. The context is not touched by
    // loading.
    if (com::ComPtr<sa::IPQXConnectionDirectoryItems> read =
            loadNested<sa::IPQXConnectionDirectoryItems>(element, u"RootItems", context)) {
        rootItems = std::move(read);
    }
}

const com::DispatchTable<ConnectionDirectory>& ConnectionDirectory::dispatchTable()
{
    static const com::DispatchTable<ConnectionDirectory> table =
        modelTable(com::property(u"RootItems", 1, &ConnectionDirectory::get_RootItems),
                   com::property(u"Context", 2, &ConnectionDirectory::get_Context, &ConnectionDirectory::put_Context));
    return table;
}

HRESULT ConnectionDirectory::finalConstruct() noexcept
{
    // The state copied into a clone brings its own items, so making a collection here would be
    // wasted.
    if (isCloneTarget()) {
        return S_OK;
    }
    com::ComPtr<sa::IPQXConnectionDirectoryItems> items;
    if (HRESULT hr = makeDirectoryItems(items); FAILED(hr)) {
        return hr;
    }
    // The lock covers just the swap; the collection is made before it is taken.
    locked([&](ConnectionDirectoryState& state) { state.rootItems.swap(items); });
    return S_OK;
}

void DirectoryContextState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"ContextId", SABstr(contextId), context);
}

void DirectoryContextState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    contextId = readStringElement(element, u"ContextId");
}

const com::DispatchTable<DirectoryContext>& DirectoryContext::dispatchTable()
{
    static const com::DispatchTable<DirectoryContext> table =
        modelTable(com::property(u"ContextId", 1, &DirectoryContext::get_ContextId, &DirectoryContext::put_ContextId));
    return table;
}

}  // namespace platform::reportserver
