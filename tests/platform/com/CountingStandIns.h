// What the lifetime tests of the runtime share: exact reference counts and identities read from
// outside an object, construction and destruction counts for component classes, and a stand-in
// that counts every AddRef and Release made on it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

namespace testsupport {

// The object's IUnknown, which compares equal for every interface of one object.
inline IUnknown* identityOf(IUnknown* object)
{
    platform::com::ComPtr<IUnknown> unknown;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, unknown.putVoid()), S_OK);
    return unknown.get();
}

// The count after one more AddRef, with the reference given back.
inline ULONG countOf(IUnknown* object)
{
    const ULONG count = object->AddRef();
    object->Release();
    return count - 1;
}

// A component class's constructions and destructions; the fixture resets them.
struct LifeCounts {
    int constructed = 0;
    int destroyed = 0;
};

// Implements Interface's IUnknown by hand, counting every call, over Methods (Interface with its
// own methods filled in). Not a ComObject, so it can test the runtime's reference handling
// without relying on it. Starts at one reference, owned by the caller; destroyed (and counted)
// when the count returns to zero.
template <typename Interface, typename Methods = Interface>
class CountingStandIn final : public Methods {
public:
    static inline int addRefs = 0;
    static inline int releases = 0;
    static inline int destroyed = 0;
    static void resetCounters() { addRefs = releases = destroyed = 0; }

    static CountingStandIn* Create() { return new CountingStandIn; }

    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == platform::com::iidOf<Interface>()) {
            *ppv = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        ++addRefs;
        return ++count_;
    }
    ULONG Release() override
    {
        ++releases;
        const ULONG left = --count_;
        if (left == 0) {
            ++destroyed;
            delete this;
        }
        return left;
    }
    ULONG count() const { return count_; }

private:
    CountingStandIn() = default;
    ~CountingStandIn() = default;
    // Atomic because some tests release the stand-in on another thread.
    std::atomic<ULONG> count_{1};
};

}  // namespace testsupport
