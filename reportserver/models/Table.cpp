// Table: two texts and a flag kept as values; the log-on and the field collections held as objects
// of their own that a deep copy clones. The further interfaces of a parameterized table are faces
// of the table itself, answered while the flag is set.
#include "reportserver/models/Table.h"

#include <utility>

#include "reportserver/models/Fields.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// Holds a table's alias, name and parameterized flag as values, and its log-on and two field
// collections as references to separate objects. TableState copies, compares and stores them, and
// Table gives access to them under the lock. finalConstruct gives a new table its empty
// collections, as load does where stored ones are missing. While the flag is set, queryOther also
// hands out two embedded faces, which send identity, reference counting and dispatch back to the
// table, so that a client sees one object.
HRESULT TableState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // The first failed clone ends the copy; the members after it are then still shared with the
    // source.
    if (HRESULT hr = cloneNested(connectionInfo); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = cloneNested(fields); FAILED(hr)) {
        return hr;
    }
    return cloneNested(parameterFields);
}

HRESULT TableState::equals(const TableState& other, bool& equal) const
{
    equal = false;
    // The plain values come first, as they need no calls into other objects. The texts are
    // compared exactly, so aliases that differ only in case make the tables unequal.
    if (alias != other.alias || name != other.name || parameterized != other.parameterized) {
        return S_OK;
    }
    // Each nested comparison runs only if the one before it succeeded and found equality, so the
    // last one gives the final answer.
    if (HRESULT hr = nestedEqual(connectionInfo.get(), other.connectionInfo.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    if (HRESULT hr = nestedEqual(fields.get(), other.fields.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(parameterFields.get(), other.parameterFields.get(), equal);
}

std::u16string TableState::text() const
{
    return alias + u" (" + name + u")";
}

void TableState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"Alias", SABstr(alias), context);
    _xml_util::writeString(element, u"Name", SABstr(name), context);
    saveNested(element, u"ConnectionInfo", connectionInfo, context);
    saveNested(element, u"Fields", fields, context);
    _xml_util::writeBool(element, u"Parameterized", parameterized ? VARIANT_TRUE : VARIANT_FALSE);
    saveNested(element, u"ParameterFields", parameterFields, context);
}

// A missing field collection reads as an empty one, as a new table has.
void TableState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    alias = readStringElement(element, u"Alias");
    name = readStringElement(element, u"Name");
    // No substitute is made for a missing log-on, unlike the collections below: a new table has
    // none either until a client puts one.
    connectionInfo = loadNested<sa::IPQXConnectionInfo>(element, u"ConnectionInfo", context);
    fields = loadNested<sa::IPQXFields>(element, u"Fields", context);
    ensureHeld<Fields>(fields);
    VARIANT_BOOL flag = VARIANT_FALSE;
    _xml_util::readBool(element, u"Parameterized", &flag);
    // VARIANT_TRUE is -1, so the flag is tested against VARIANT_FALSE, and any other value counts
    // as set.
    parameterized = flag != VARIANT_FALSE;
    parameterFields = loadNested<sa::IPQXFields>(element, u"ParameterFields", context);
    ensureHeld<Fields>(parameterFields);
}

const com::DispatchTable<Table>& Table::dispatchTable()
{
    // Fields and ParameterFields have a getter only: a client can work on the collection it gets,
    // but cannot replace the one the table holds.
    static const com::DispatchTable<Table> table =
        modelTable(com::property(u"Alias", 1, &Table::get_Alias, &Table::put_Alias),
                   com::property(u"Name", 2, &Table::get_Name, &Table::put_Name),
                   com::property(u"ConnectionInfo", 3, &Table::get_ConnectionInfo, &Table::put_ConnectionInfo),
                   com::property(u"Fields", 4, &Table::get_Fields),
                   com::property(u"ParameterFields", 5, &Table::get_ParameterFields));
    return table;
}

HRESULT Table::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXFields> fields;
    com::ComPtr<sa::IPQXFields> parameterFields;
    // Both collections are made before the state is touched, so a failure of either leaves it
    // unchanged, and no object is created under the lock.
    if (HRESULT hr = makeHeld<Fields>(fields); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<Fields>(parameterFields); FAILED(hr)) {
        return hr;
    }
    // After the swap the locals hold the former null pointers, so nothing is released when they go
    // out of scope.
    locked([&](TableState& state) {
        state.fields.swap(fields);
        state.parameterFields.swap(parameterFields);
    });
    return S_OK;
}

HRESULT Table::queryOther(REFIID riid, void** ppv) noexcept
{
    *ppv = nullptr;
    // The flag is read once under the lock, and both tests below use that one value.
    const bool parameterized = locked([](const TableState& state) { return state.parameterized; });
    if (parameterized && riid == sa::IPQXParameterTable::iid) {
        *ppv = static_cast<sa::IPQXParameterTable*>(&parameterFace_);
    } else if (parameterized && riid == sa::IPQXCommandTable::iid) {
        *ppv = static_cast<sa::IPQXCommandTable*>(&commandFace_);
    } else {
        return E_NOINTERFACE;
    }
    // The count is raised on the table because a face has none; the client's later Release on the
    // face comes back to the table and balances it.
    AddRef();
    return S_OK;
}

void Table::setParameterized(bool parameterized) noexcept
{
    // Affects later queries only: a face already handed out stays usable after the flag is
    // cleared.
    locked([&](TableState& state) { state.parameterized = parameterized; });
}

HRESULT Table::get_Alias(BSTR* alias)
{
    return readText(&TableState::alias, alias);
}

HRESULT Table::put_Alias(BSTR alias)
{
    return writeText(&TableState::alias, alias);
}

HRESULT Table::get_Name(BSTR* name)
{
    return readText(&TableState::name, name);
}

HRESULT Table::put_Name(BSTR name)
{
    return writeText(&TableState::name, name);
}

HRESULT Table::get_ConnectionInfo(sa::IPQXConnectionInfo** info)
{
    if (info == nullptr) {
        return E_POINTER;
    }
    // The caller's reference is taken under the lock; otherwise a put on another thread could
    // release the object between reading the pointer and counting it.
    return locked([&](const TableState& state) { return state.connectionInfo.copyTo(info); });
}

HRESULT Table::put_ConnectionInfo(sa::IPQXConnectionInfo* info)
{
    com::ComPtr<sa::IPQXConnectionInfo> held(info);
    // The old one is released after the lock, with `held`.
    locked([&](TableState& state) { state.connectionInfo.swap(held); });
    return S_OK;
}

HRESULT Table::get_Fields(sa::IPQXFields** fields)
{
    if (fields == nullptr) {
        return E_POINTER;
    }
    // The caller gets the table's own collection, not a copy, so a change made through it is a
    // change to the table.
    return locked([&](const TableState& state) { return state.fields.copyTo(fields); });
}

HRESULT Table::get_ParameterFields(sa::IPQXFields** fields)
{
    if (fields == nullptr) {
        return E_POINTER;
    }
    return locked([&](const TableState& state) { return state.parameterFields.copyTo(fields); });
}

template <typename Interface>
HRESULT Table::Face<Interface>::QueryInterface(REFIID riid, void** ppv)
{
    // Asking a face for IUnknown gives the same pointer as asking the table, which COM requires of
    // a single object.
    return owner_.QueryInterface(riid, ppv);
}

template <typename Interface>
ULONG Table::Face<Interface>::AddRef()
{
    // A face is a part of the table, so a reference to it has to keep the whole table alive.
    return owner_.AddRef();
}

template <typename Interface>
ULONG Table::Face<Interface>::Release()
{
    // This may destroy the table and the face with it, so nothing may touch the face after the
    // call.
    return owner_.Release();
}

template <typename Interface>
HRESULT Table::Face<Interface>::GetTypeInfoCount(UINT* count)
{
    // The type information is that of the table's interface, not of the face's own.
    return static_cast<sa::IPQXTable&>(owner_).GetTypeInfoCount(count);
}

template <typename Interface>
HRESULT Table::Face<Interface>::GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo)
{
    return static_cast<sa::IPQXTable&>(owner_).GetTypeInfo(index, lcid, typeInfo);
}

template <typename Interface>
HRESULT Table::Face<Interface>::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* dispIds)
{
    // Names resolve to the table's ids, which Invoke below passes to the table too, so both calls
    // on a face agree.
    return static_cast<sa::IPQXTable&>(owner_).GetIDsOfNames(riid, names, count, lcid, dispIds);
}

template <typename Interface>
HRESULT Table::Face<Interface>::Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO* exception, UINT* argumentError)
{
    return static_cast<sa::IPQXTable&>(owner_).Invoke(dispId, riid, lcid, flags, params, result, exception,
                                                      argumentError);
}

// The Face members are defined in this source file, so they are instantiated here for the two
// interfaces that have a face.
template class Table::Face<sa::IPQXParameterTable>;
template class Table::Face<sa::IPQXCommandTable>;

HRESULT Table::ParameterFace::get_ParameterFields(sa::IPQXFields** fields)
{
    // Goes through the table's getter, so the face and the table return the same collection under
    // the same lock.
    return owner_.get_ParameterFields(fields);
}

}  // namespace platform::reportserver
