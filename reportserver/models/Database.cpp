// Database: the two collections held as objects of their own; a deep copy clones them, and with
// them every table and link.
#include "reportserver/models/Database.h"

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/TableLinks.h"
#include "reportserver/models/Tables.h"

namespace platform::reportserver {

// Keeps a database's tables and links as two collection objects and hands the work of copying,
// comparing, describing, saving and loading to them through the nested helpers. finalConstruct
// fills both, the setters refuse null and load fills in a missing one, which together keep the
// pointers set. Access through the properties goes through locked.
HRESULT DatabaseState::detach(bool deep)
{
    // A shallow copy keeps the pointers, so the copy and its source share both collections and a
    // table added through one shows in the other.
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(tables); FAILED(hr)) {
        return hr;
    }
    return cloneNested(tableLinks);
}

HRESULT DatabaseState::equals(const DatabaseState& other, bool& equal) const
{
    // Unequal tables settle the answer: the result is returned with equal false and the links are
    // not compared.
    if (HRESULT hr = nestedEqual(tables.get(), other.tables.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(tableLinks.get(), other.tableLinks.get(), equal);
}

std::u16string DatabaseState::text() const
{
    return u"tables: " + nestedText(tables.get()) + u" | links: " + nestedText(tableLinks.get());
}

void DatabaseState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"Tables", tables, context);
    saveNested(element, u"TableLinks", tableLinks, context);
}

// A missing collection reads as an empty one, as a new database has.
void DatabaseState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    tables = loadNested<sa::IPQXTables>(element, u"Tables", context);
    ensureHeld<Tables>(tables);
    tableLinks = loadNested<sa::IPQXTableLinks>(element, u"TableLinks", context);
    ensureHeld<TableLinks>(tableLinks);
}

const com::DispatchTable<Database>& Database::dispatchTable()
{
    // Built once, on the first call. Late-bound callers may keep the ids 1 and 2, so these should
    // stay with their properties.
    static const com::DispatchTable<Database> table =
        modelTable(com::property(u"Tables", 1, &Database::get_Tables, &Database::put_Tables),
                   com::property(u"TableLinks", 2, &Database::get_TableLinks, &Database::put_TableLinks));
    return table;
}

HRESULT Database::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXTables> tables;
    com::ComPtr<sa::IPQXTableLinks> links;
    if (HRESULT hr = makeHeld<Tables>(tables); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<TableLinks>(links); FAILED(hr)) {
        return hr;
    }
    // Both collections exist before either enters the state, so a failure above leaves the state
    // untouched.
    locked([&](DatabaseState& state) {
        state.tables.swap(tables);
        state.tableLinks.swap(links);
    });
    return S_OK;
}

HRESULT Database::get_Tables(sa::IPQXTables** tables)
{
    if (tables == nullptr) {
        return E_POINTER;
    }
    // The pointer is copied out within the lock, so a put_Tables on another thread cannot release
    // the collection halfway.
    return locked([&](const DatabaseState& state) { return state.tables.copyTo(tables); });
}

HRESULT Database::put_Tables(sa::IPQXTables* tables)
{
    // Null is refused because the state's other users count on a collection being there.
    if (tables == nullptr) {
        return E_POINTER;
    }
    com::ComPtr<sa::IPQXTables> held(tables);
    // The old collection is released after the lock, with `held`.
    locked([&](DatabaseState& state) { state.tables.swap(held); });
    return S_OK;
}

HRESULT Database::get_TableLinks(sa::IPQXTableLinks** links)
{
    if (links == nullptr) {
        return E_POINTER;
    }
    return locked([&](const DatabaseState& state) { return state.tableLinks.copyTo(links); });
}

HRESULT Database::put_TableLinks(sa::IPQXTableLinks* links)
{
    if (links == nullptr) {
        return E_POINTER;
    }
    com::ComPtr<sa::IPQXTableLinks> held(links);
    // After the swap `links` is in the state and `held` has the old collection, which it lets go
    // on return, outside the lock.
    locked([&](DatabaseState& state) { state.tableLinks.swap(held); });
    return S_OK;
}

}  // namespace platform::reportserver
