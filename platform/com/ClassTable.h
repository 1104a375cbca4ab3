// ClassTable: class objects registered in this process by CLSID, found before the registry, so
// tests and stand-ins can make a class creatable by CLSID without a library file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

namespace platform::com {

class PLATFORM_COM_API ClassTable {
public:
    ClassTable() = default;
    ClassTable(const ClassTable&) = delete;
    ClassTable& operator=(const ClassTable&) = delete;

    // Holds a reference to classObject until revoked. A later registration of the same CLSID hides
    // an earlier one until it is revoked. The cookie (never 0) names this registration.
    HRESULT registerClassObject(REFCLSID clsid, const ComPtr<IUnknown>& classObject, DWORD* cookie);
    // E_INVALIDARG for a cookie that is not registered (or already revoked).
    HRESULT revokeClassObject(DWORD cookie);
    // The newest class object for clsid through riid; REGDB_E_CLASSNOTREG when none is registered.
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** ppv);

private:
    struct Entry {
        CLSID clsid;
        DWORD cookie;
        ComPtr<IUnknown> classObject;
    };

    std::mutex mutex_;
    std::vector<Entry> entries_;
    // entries_.size(), readable without the lock: a process that registers nothing in the table
    // (every program outside the tests) then skips the lock on each activation.
    std::atomic<std::size_t> entryCount_{0};
    DWORD nextCookie_ = 1;
};

// The table CoGetClassObject looks in.
PLATFORM_COM_API ClassTable& classTable();

// Shorthands for the process table.
PLATFORM_COM_API HRESULT registerClassObject(REFCLSID clsid, const ComPtr<IUnknown>& classObject, DWORD* cookie);
PLATFORM_COM_API HRESULT revokeClassObject(DWORD cookie);

}  // namespace platform::com
