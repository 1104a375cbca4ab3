// Loading a library's exports and class objects, and serving them by CLSID for a test.
#include "tests/support/LibraryClasses.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"

namespace testsupport {

void* librarySymbol(const char* library, const char* name)
{
    // RTLD_NODELETE as the runtime loads a server: a class object or entry point handed out here
    // stays valid for the rest of the process.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << ::dlerror();
    void* symbol = handle != nullptr ? ::dlsym(handle, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << library << " exports no " << name;
    return symbol;
}

platform::com::ComPtr<IUnknown> libraryClassObject(const char* library, REFCLSID clsid)
{
    platform::com::ComPtr<IUnknown> classObject;
    if (const auto entry = libraryEntry<DllGetClassObjectFunction>(library, "DllGetClassObject")) {
        EXPECT_EQ(entry(clsid, IID_IUnknown, classObject.putVoid()), S_OK) << "the library's class object";
    }
    return classObject;
}

ServedClasses::ServedClasses(const char* library, std::initializer_list<CLSID> clsids)
{
    for (const CLSID& clsid : clsids) {
        addFrom(library, clsid);
    }
}

ServedClasses::~ServedClasses()
{
    for (auto it = cookies_.rbegin(); it != cookies_.rend(); ++it) {
        platform::com::revokeClassObject(*it);
    }
}

bool ServedClasses::add(REFCLSID clsid, const platform::com::ComPtr<IUnknown>& classObject)
{
    DWORD cookie = 0;
    const HRESULT hr = classObject ? platform::com::registerClassObject(clsid, classObject, &cookie) : E_POINTER;
    EXPECT_EQ(hr, S_OK) << "registering a class object";
    if (FAILED(hr)) {
        return false;
    }
    cookies_.push_back(cookie);
    return true;
}

bool ServedClasses::addFrom(const char* library, REFCLSID clsid)
{
    return add(clsid, libraryClassObject(library, clsid));
}

}  // namespace testsupport
