// The in-process class table.
#include "platform/com/ClassTable.h"

#include <algorithm>
#include <utility>

namespace platform::com {

HRESULT ClassTable::registerClassObject(REFCLSID clsid, const ComPtr<IUnknown>& classObject, DWORD* cookie)
{
    if (cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    if (!classObject) {
        return E_INVALIDARG;
    }
    std::lock_guard guard(mutex_);
    if (nextCookie_ == 0) {
        nextCookie_ = 1;  // 0 stays "no registration" even after wrapping
    }
    const DWORD issued = nextCookie_++;
    entries_.push_back(Entry{clsid, issued, classObject});
    // Release: a lookup that sees the new count also sees the entry once it takes the lock.
    entryCount_.store(entries_.size(), std::memory_order_release);
    *cookie = issued;
    return S_OK;
}

HRESULT ClassTable::revokeClassObject(DWORD cookie)
{
    ComPtr<IUnknown> released;
    {
        std::lock_guard guard(mutex_);
        auto found =
            std::find_if(entries_.begin(), entries_.end(), [cookie](const Entry& e) { return e.cookie == cookie; });
        if (found == entries_.end()) {
            return E_INVALIDARG;
        }
        released = std::move(found->classObject);
        entries_.erase(found);
        entryCount_.store(entries_.size(), std::memory_order_release);
    }
    // Released here, outside the lock: the class object's destructor may use the table again.
    return S_OK;
}

HRESULT ClassTable::getClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // An empty table answers without the lock. A registration racing with this call may or may not
    // be seen, exactly as if it had come a moment later or earlier.
    if (entryCount_.load(std::memory_order_acquire) == 0) {
        return REGDB_E_CLASSNOTREG;
    }
    ComPtr<IUnknown> classObject;
    {
        std::lock_guard guard(mutex_);
        auto found =
            std::find_if(entries_.rbegin(), entries_.rend(), [&clsid](const Entry& e) { return e.clsid == clsid; });
        if (found == entries_.rend()) {
            return REGDB_E_CLASSNOTREG;
        }
        classObject = found->classObject;
    }
    // Queried outside the lock, so a class object that calls back into the table cannot deadlock.
    return classObject->QueryInterface(riid, ppv);
}

ClassTable& classTable()
{
    // Never destroyed: class objects registered by libraries must not be released after those
    // libraries' own statics are gone at exit.
    static ClassTable* table = new ClassTable;
    return *table;
}

HRESULT registerClassObject(REFCLSID clsid, const ComPtr<IUnknown>& classObject, DWORD* cookie)
{
    return classTable().registerClassObject(clsid, classObject, cookie);
}

HRESULT revokeClassObject(DWORD cookie)
{
    return classTable().revokeClassObject(cookie);
}

}  // namespace platform::com
