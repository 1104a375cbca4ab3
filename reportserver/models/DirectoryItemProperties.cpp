// DirectoryItemProperties: look-up and storing by name, and the copy a deep clone of an item takes.
#include "reportserver/models/DirectoryItemProperties.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/com/Bstr.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/PlainValue.h"

namespace platform::reportserver {

// Keeps named values in a list in the order they were first stored, guarded by a mutex. Lookup and
// Put search the list from the front by exact name, so names that differ in case are separate
// entries. Copying and comparing work on snapshots, which keeps the lock short.
DirectoryItemProperties::DirectoryItemProperties() : moduleLock_(reportServerModule()) {}

const com::DispatchTable<DirectoryItemProperties>& DirectoryItemProperties::dispatchTable()
{
    static const com::DispatchTable<DirectoryItemProperties> table{
        com::method(u"Lookup", 1, &DirectoryItemProperties::Lookup),
        com::method(u"Put", 2, &DirectoryItemProperties::Put),
    };
    return table;
}

com::ComPtr<DirectoryItemProperties> DirectoryItemProperties::create()
{
    com::ComPtr<sa::IPQXPropertyCollection> made;
    if (FAILED(Create(nullptr, sa::IPQXPropertyCollection::iid, made.putVoid()))) {
        return {};
    }
    // The downcast holds because Create has just built an object of this very class.
    return com::ComPtr<DirectoryItemProperties>(static_cast<DirectoryItemProperties*>(made.get()));
}

HRESULT DirectoryItemProperties::Lookup(BSTR name, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    const std::u16string_view key = com::bstrView(name);
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.name == key; });
    // An unknown name is S_FALSE, which passes SUCCEEDED, and value is left untouched. Callers
    // must test for S_OK before they use it.
    if (found == entries_.end()) {
        return S_FALSE;
    }
    // Frees what the caller's VARIANT held, so it must be initialized before the call.
    VariantClear(value);
    return VariantCopy(value, &found->value.get());
}

HRESULT DirectoryItemProperties::Put(BSTR name, VARIANT value)
{
    try {
        const VARIANT* source = &value;
        if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr) {
            source = value.pvarVal;
        }
        // Declared ahead of the lock and so destroyed after it; the swap below relies on this to
        // release the old value unlocked.
        com::ComVariant copy;
        if (HRESULT hr = copy.copyFrom(*source); FAILED(hr)) {
            return hr;
        }
        std::u16string key(com::bstrView(name));
        // The value replaced leaves after the lock: an object's last release may run anything.
        std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.name == key; });
        if (found != entries_.end()) {
            // The entry keeps its place: storing A, B and then A again leaves the order A, B,
            // which sameAs depends on.
            std::swap(found->value, copy);
        } else {
            entries_.push_back(Entry{std::move(key), std::move(copy)});
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Allocation failures become a result code, as a C++ exception must not cross a COM call.
        return E_OUTOFMEMORY;
    }
}

std::vector<DirectoryItemProperties::Entry> DirectoryItemProperties::snapshot() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

HRESULT DirectoryItemProperties::copy(com::ComPtr<DirectoryItemProperties>& made) const
{
    made = create();
    if (!made) {
        return E_OUTOFMEMORY;
    }
    try {
        // Written without the new collection's lock, since no other thread can know of it yet.
        made->entries_ = snapshot();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

bool DirectoryItemProperties::sameAs(const DirectoryItemProperties& other) const
{
    // The snapshots are taken one after the other, so the two locks are never held together. Two
    // threads comparing the same pair in opposite order cannot deadlock.
    const std::vector<Entry> mine = snapshot();
    const std::vector<Entry> theirs = other.snapshot();
    // Given both end iterators, std::equal also reports lists of different lengths as unequal.
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(), [](const Entry& a, const Entry& b) {
        return a.name == b.name && plainValuesEqual(a.value.get(), b.value.get());
    });
}

}  // namespace platform::reportserver
