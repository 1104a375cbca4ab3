// A built component library's classes served inside the test process: its exports loaded as
// CoCreateInstance loads them, its class objects, and registrations by CLSID that last as long as
// the object holding them, so the code under test makes those classes by CLSID without a registry.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

namespace testsupport {

// An export of the library, loaded as CoCreateInstance loads it (never unloaded); null, and a test
// failure, when the library or the export is missing.
void* librarySymbol(const char* library, const char* name);

// The same export as the function type it has.
template <typename Function>
Function libraryEntry(const char* library, const char* name)
{
    void* symbol = librarySymbol(library, name);
    Function entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

// The library's class object for the class (its DllGetClassObject, asked for IUnknown); empty, and a
// test failure, when it gives none.
platform::com::ComPtr<IUnknown> libraryClassObject(const char* library, REFCLSID clsid);

// Class objects creatable by CLSID in this process while this lives. A later registration of a
// CLSID hides an earlier one; all are revoked newest first.
class ServedClasses {
public:
    ServedClasses() = default;
    // The library's own class object for each class in the list.
    ServedClasses(const char* library, std::initializer_list<CLSID> clsids);
    ~ServedClasses();
    ServedClasses(const ServedClasses&) = delete;
    ServedClasses& operator=(const ServedClasses&) = delete;

    // false, and a test failure, when there is no class object or the registration is refused.
    bool add(REFCLSID clsid, const platform::com::ComPtr<IUnknown>& classObject);
    bool addFrom(const char* library, REFCLSID clsid);

private:
    std::vector<DWORD> cookies_;
};

}  // namespace testsupport
