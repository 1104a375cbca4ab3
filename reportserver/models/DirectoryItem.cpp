// The directory's items: what each part of their content does on a copy, a comparison, a text and
// XML, and their dispatch tables.
#include "reportserver/models/DirectoryItem.h"

#include "reportserver/models/DirectoryCollections.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

namespace {

// Gives the three kinds of directory item their content: how it is first made, detached from a
// copied item, compared, described, and moved to and from XML. The work is layered:
// DirectoryItemCore handles what the items share, and the connection and table states call it
// first, then go on to their own nested objects. A failure, an inequality already found or a
// shallow copy ends the work before that second step. These methods are not virtual, so the state
// type given to the frame decides which version runs, and the core's version has to be called by
// its qualified name.
template <typename Made, typename I>
HRESULT makeNew(com::ComPtr<I>& object)
{
    return Made::Create(nullptr, com::iidOf<I>(), object.putVoid());
}

}  // namespace

// Runs on a fresh state that the frame swaps into the item only on success, so a failure halfway
// leaves no half-made item behind.
HRESULT DirectoryItemCore::makeParts()
{
    if (HRESULT hr = makeDirectoryItems(children); FAILED(hr)) {
        return hr;
    }
    properties = DirectoryItemProperties::create();
    // create gives back only an empty pointer on failure, so whatever went wrong is reported as
    // out of memory.
    return properties ? S_OK : E_OUTOFMEMORY;
}

HRESULT DirectoryItemCore::detach(bool deep)
{
    // A shallow copy goes on pointing at the same child list and property collection as its
    // source, so a change made through one item shows in the other.
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(children); FAILED(hr)) {
        return hr;
    }
    // An item may hold no property collection, and then there is nothing to copy.
    if (properties) {
        com::ComPtr<DirectoryItemProperties> copied;
        if (HRESULT hr = properties->copy(copied); FAILED(hr)) {
            return hr;
        }
        // Replaced only once the copy has succeeded; until then the pointer still refers to the
        // source's collection.
        properties = std::move(copied);
    }
    return S_OK;
}

HRESULT DirectoryItemCore::equals(const DirectoryItemCore& other, bool& equal) const
{
    // The plain members are compared first, so that a difference in them spares the walk through
    // properties and children.
    equal =
        name == other.name && kind == other.kind && childrenFetched == other.childrenFetched && isLeaf == other.isLeaf;
    if (!equal) {
        return S_OK;
    }
    // The same collection on both sides, or none on either, needs no look at its content. With one
    // side null the items are unequal; two separate collections are compared entry by entry.
    if (properties != other.properties) {
        equal = properties && other.properties && properties->sameAs(*other.properties);
        if (!equal) {
            return S_OK;
        }
    }
    return nestedEqual(children.get(), other.children.get(), equal);
}

std::u16string DirectoryItemCore::text() const
{
    return name + u" (kind " + numberText(kind) + u")";
}

// The named properties are not written, so they do not travel with the XML.
void DirectoryItemCore::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    _xml_util::writeLong(element, u"Kind", kind);
    _xml_util::writeBool(element, u"ChildrenFetched", childrenFetched);
    _xml_util::writeBool(element, u"IsLeaf", isLeaf);
    saveNested(element, u"Children", children, context);
}

void DirectoryItemCore::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    name = readStringElement(element, u"Name");
    _xml_util::readLong(element, u"Kind", &kind);
    _xml_util::readBool(element, u"ChildrenFetched", &childrenFetched);
    _xml_util::readBool(element, u"IsLeaf", &isLeaf);
    // The child list is replaced only when one was read. Otherwise the list made by makeParts
    // stays, and get_Children still has an object to hand out.
    if (com::ComPtr<sa::IPQXConnectionDirectoryItems> read =
            loadNested<sa::IPQXConnectionDirectoryItems>(element, u"Children", context)) {
        children = std::move(read);
    }
}

const com::DispatchTable<DirectoryItem>& DirectoryItem::dispatchTable()
{
    // No lines of its own: a plain item answers just the frame's properties, ids 1 to 6.
    static const com::DispatchTable<DirectoryItem> table = itemTable();
    return table;
}

HRESULT ConnectionItemState::makeParts()
{
    // The detail and the tables are left null here, unlike the child list.
    return DirectoryItemCore::makeParts();
}

HRESULT ConnectionItemState::detach(bool deep)
{
    // For a shallow copy hr is S_OK at this point, so the one return serves both the failure and
    // the finished shallow case.
    if (HRESULT hr = DirectoryItemCore::detach(deep); FAILED(hr) || !deep) {
        return hr;
    }
    if (HRESULT hr = cloneNested(detail); FAILED(hr)) {
        return hr;
    }
    return cloneNested(tables);
}

HRESULT ConnectionItemState::equals(const ConnectionItemState& other, bool& equal) const
{
    // An inequality also leaves here, with S_OK as the result and equal already false. Going on
    // would let the next comparison overwrite that answer.
    if (HRESULT hr = DirectoryItemCore::equals(other, equal); FAILED(hr) || !equal) {
        return hr;
    }
    if (HRESULT hr = nestedEqual(detail.get(), other.detail.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(tables.get(), other.tables.get(), equal);
}

std::u16string ConnectionItemState::text() const
{
    return DirectoryItemCore::text() + u" detail=" + nestedText(detail.get()) + u" tables=" + nestedText(tables.get());
}

void ConnectionItemState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    DirectoryItemCore::save(element, context);
    saveNested(element, u"ConnectionDetail", detail, context);
    saveNested(element, u"Tables", tables, context);
}

void ConnectionItemState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    DirectoryItemCore::load(element, context);
    // Assigned without a check, unlike the children: null is a valid state for the detail and the
    // tables, so a load that yields nothing clears what was held.
    detail = loadNested<sa::IPQXConnectionInfo>(element, u"ConnectionDetail", context);
    tables = loadNested<sa::IPQXConnectionTables>(element, u"Tables", context);
}

const com::DispatchTable<ConnectionItem>& ConnectionItem::dispatchTable()
{
    // Own ids start at 7 because the frame's lines take 1 to 6; a new line in the frame would have
    // to avoid 7 and 8.
    static const com::DispatchTable<ConnectionItem> table =
        itemTable(com::property(u"ConnectionDetail", 7, &ConnectionItem::get_ConnectionDetail,
                                &ConnectionItem::put_ConnectionDetail),
                  com::property(u"Tables", 8, &ConnectionItem::get_Tables, &ConnectionItem::put_Tables));
    return table;
}

HRESULT ConnectionItem::get_ConnectionDetail(sa::IPQXConnectionInfo** detail)
{
    return readObject(&ConnectionItemState::detail, detail);
}

HRESULT ConnectionItem::put_ConnectionDetail(sa::IPQXConnectionInfo* detail)
{
    return writeObject(&ConnectionItemState::detail, detail);
}

HRESULT ConnectionItem::get_Tables(sa::IPQXConnectionTables** tables)
{
    return readObject(&ConnectionItemState::tables, tables);
}

HRESULT ConnectionItem::put_Tables(sa::IPQXConnectionTables* tables)
{
    return writeObject(&ConnectionItemState::tables, tables);
}

HRESULT TableItemState::makeParts()
{
    if (HRESULT hr = DirectoryItemCore::makeParts(); FAILED(hr)) {
        return hr;
    }
    // Set after the core's parts are made, and only as a default: put_IsLeaf and load can still
    // change it.
    isLeaf = VARIANT_TRUE;  // a table's content is its fields, not children
    return makeNew<DirectoryFields>(fields);
}

HRESULT TableItemState::detach(bool deep)
{
    if (HRESULT hr = DirectoryItemCore::detach(deep); FAILED(hr) || !deep) {
        return hr;
    }
    // Reached only for a deep copy; a shallow one shares the field list with its source.
    return cloneNested(fields);
}

HRESULT TableItemState::equals(const TableItemState& other, bool& equal) const
{
    if (HRESULT hr = DirectoryItemCore::equals(other, equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(fields.get(), other.fields.get(), equal);
}

std::u16string TableItemState::text() const
{
    return DirectoryItemCore::text() + u" fields=" + nestedText(fields.get());
}

void TableItemState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    DirectoryItemCore::save(element, context);
    saveNested(element, u"Fields", fields, context);
}

void TableItemState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    DirectoryItemCore::load(element, context);
    // Like the children, the field list made at construction survives when none was read. It
    // matters more here, since the item has no put_Fields to supply one later.
    if (com::ComPtr<sa::IPQXDirectoryFields> read = loadNested<sa::IPQXDirectoryFields>(element, u"Fields", context)) {
        fields = std::move(read);
    }
}

const com::DispatchTable<TableItem>& TableItem::dispatchTable()
{
    // Id 7 is also ConnectionDetail on a connection item; the two do not clash because each class
    // has its own table. With no setter given, Fields is read-only, though the list it returns is
    // the item's own.
    static const com::DispatchTable<TableItem> table = itemTable(com::property(u"Fields", 7, &TableItem::get_Fields));
    return table;
}

HRESULT TableItem::get_Fields(sa::IPQXDirectoryFields** fields)
{
    return readObject(&TableItemState::fields, fields);
}

}  // namespace platform::reportserver
