// RowsetMetaData: the field collection held, copied by sharing.
#include "reportserver/models/RowsetMetaData.h"

#include "reportserver/models/Fields.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Holds a field collection and a capacity number behind one mutex, and hands both on to copies.
// The collection is made during construction and put_Fields refuses null, which is what lets
// put_Capacity call it without a null check. References are taken under the lock, and calls into
// the collection are made after it is released.
const com::DispatchTable<RowsetMetaData>& RowsetMetaData::dispatchTable()
{
    static const com::DispatchTable<RowsetMetaData> table{
        com::property(u"Fields", 1, &RowsetMetaData::get_Fields, &RowsetMetaData::put_Fields),
        com::method(u"Copy", 2, &RowsetMetaData::Copy),
        com::property(u"Capacity", 3, &RowsetMetaData::get_Capacity, &RowsetMetaData::put_Capacity),
    };
    return table;
}

HRESULT RowsetMetaData::finalConstruct() noexcept
{
    return Fields::Create(nullptr, sa::IPQXFields::iid, fields_.putVoid());
}

HRESULT RowsetMetaData::get_Fields(sa::IPQXFields** fields)
{
    if (fields == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    // The caller's reference is taken under the lock, so a concurrent put_Fields cannot release
    // the collection in between.
    return fields_.copyTo(fields);
}

HRESULT RowsetMetaData::put_Fields(sa::IPQXFields* fields)
{
    if (fields == nullptr) {
        return E_POINTER;
    }
    // After the swap this holds the former collection and releases it when the function returns,
    // outside the lock.
    com::ComPtr<sa::IPQXFields> held(fields);
    {
        const std::lock_guard lock(mutex_);
        fields_.swap(held);
    }
    return S_OK;
}

HRESULT RowsetMetaData::Copy(sa::IPQXRowsetMetaData** copy)
{
    if (copy == nullptr) {
        return E_POINTER;
    }
    *copy = nullptr;
    com::ComPtr<sa::IPQXRowsetMetaData> made;
    if (HRESULT hr = RowsetMetaData::Create(nullptr, sa::IPQXRowsetMetaData::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    com::ComPtr<sa::IPQXFields> fields;
    LONG capacity = 0;
    {
        // Both values are read under one lock, so the copy never pairs a collection with a
        // capacity from another moment.
        const std::lock_guard lock(mutex_);
        fields = fields_;
        capacity = capacity_;
    }
    // The downcast holds because the object was just made by this class's own Create.
    auto* target = static_cast<RowsetMetaData*>(made.get());
    {
        const std::lock_guard lock(target->mutex_);
        target->fields_.swap(fields);
        target->capacity_ = capacity;
    }
    *copy = made.detach();
    return S_OK;
}

HRESULT RowsetMetaData::get_Capacity(LONG* capacity)
{
    return readLocked(mutex_, capacity_, capacity);
}

HRESULT RowsetMetaData::put_Capacity(LONG capacity)
{
    if (capacity < 0) {
        return E_INVALIDARG;
    }
    // A reference of its own keeps the collection alive through Reserve even if put_Fields
    // replaces it meanwhile.
    com::ComPtr<sa::IPQXFields> fields;
    {
        const std::lock_guard lock(mutex_);
        capacity_ = capacity;
        fields = fields_;
    }
    return fields->Reserve(capacity);
}

}  // namespace platform::reportserver
