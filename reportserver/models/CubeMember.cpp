// CubeMember: the dimension's name and the path under the member's lock.
#include "reportserver/models/CubeMember.h"

#include <new>
#include <utility>

#include "reportserver/ReportServerModule.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps one member's path as a growing list of key and caption pairs next to its dimension name.
// AddPosition appends at the end, get_Depth tells how many positions there are, and get_Value
// reads one half of a position by index. The code here has no way to remove or change a position,
// so an index that was once valid stays valid. Name and path share mutex_.
CubeMember::CubeMember() : moduleLock_(reportServerModule()) {}

CubeMember::~CubeMember() = default;

const com::DispatchTable<CubeMember>& CubeMember::dispatchTable()
{
    static const com::DispatchTable<CubeMember> table{
        com::property(u"DimensionName", 1, &CubeMember::get_DimensionName, &CubeMember::put_DimensionName),
        com::property(u"Depth", 2, &CubeMember::get_Depth),
        com::propertyGet(u"Value", 3, &CubeMember::get_Value),
        com::method(u"AddPosition", 4, &CubeMember::AddPosition),
    };
    return table;
}

HRESULT CubeMember::get_DimensionName(BSTR* name)
{
    return readLocked(mutex_, dimensionName_, name);
}

HRESULT CubeMember::put_DimensionName(BSTR name)
{
    return writeLocked(mutex_, dimensionName_, name);
}

HRESULT CubeMember::get_Depth(LONG* depth)
{
    if (depth == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    *depth = static_cast<LONG>(path_.size());
    return S_OK;
}

HRESULT CubeMember::get_Value(LONG position, LONG kind, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // Comes before the argument checks so that a rejected call still leaves an empty variant, and
    // because VariantCopy clears its target first and so needs an initialised one.
    VariantInit(value);
    if (kind != olap::memberKey && kind != olap::memberCaption) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(mutex_);
    // The sign is tested before the cast, since a negative position would turn into a huge
    // unsigned number. With two positions, 0 and 1 pass and 2 is refused.
    if (position < 0 || static_cast<std::size_t>(position) >= path_.size()) {
        return E_INVALIDARG;
    }
    const Position& at = path_[static_cast<std::size_t>(position)];
    return VariantCopy(value, kind == olap::memberKey ? &at.key.get() : &at.caption.get());
}

HRESULT CubeMember::AddPosition(VARIANT key, VARIANT caption)
{
    try {
        // Both values are copied into a local position before the lock is taken, so a failed copy
        // leaves the path as it was.
        Position added;
        if (HRESULT hr = VariantCopyInd(added.key.receive(), &key); FAILED(hr)) {
            return hr;
        }
        if (HRESULT hr = VariantCopyInd(added.caption.receive(), &caption); FAILED(hr)) {
            return hr;
        }
        const std::lock_guard lock(mutex_);
        path_.push_back(std::move(added));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
