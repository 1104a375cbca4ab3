// Helpers of the model stand-in tests: the library registered into the test registry for the
// length of each test, objects created by CLSID as a client creates them, and their texts and
// comparisons read back in one call.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "tests/platform/reportserver/ReportServerTestSupport.h"

namespace platform::reportserver::test {

// Registers the library before each test and removes it after, checking that every object the test
// made was freed (the library could unload).
class ModelStandInFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(callEntryPoint("DllRegisterServer"), S_OK); }
    void TearDown() override
    {
        EXPECT_EQ(callEntryPoint("DllCanUnloadNow"), S_OK) << "an object of the library outlived its test";
        EXPECT_EQ(callEntryPoint("DllUnregisterServer"), S_OK);
    }
};

template <typename Interface>
com::ComPtr<Interface> create(const CLSID& clsid)
{
    com::ComPtr<Interface> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, Interface::iid, object.putVoid()), S_OK);
    return object;
}

template <typename Interface>
std::u16string textOf(Interface* object)
{
    com::ComBstr text;
    EXPECT_EQ(object->get_Text(text.receive()), S_OK);
    return text.toU16String();
}

template <typename Interface>
bool equal(Interface* a, Interface* b)
{
    VARIANT_BOOL result = 7;
    EXPECT_EQ(a->Equals(b, &result), S_OK);
    EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE) << "Equals answers a proper Boolean";
    return result == VARIANT_TRUE;
}

template <typename Interface>
com::ComPtr<Interface> cloneOf(Interface* object, bool deep)
{
    com::ComPtr<Interface> clone;
    EXPECT_EQ(object->Clone(deep ? VARIANT_TRUE : VARIANT_FALSE, clone.put()), S_OK);
    return clone;
}

// Whether two pointers are one object (the same IUnknown).
inline bool sameObject(IUnknown* a, IUnknown* b)
{
    com::ComPtr<IUnknown> identityA;
    com::ComPtr<IUnknown> identityB;
    EXPECT_EQ(a->QueryInterface(IID_IUnknown, identityA.putVoid()), S_OK);
    EXPECT_EQ(b->QueryInterface(IID_IUnknown, identityB.putVoid()), S_OK);
    return identityA == identityB;
}

}  // namespace platform::reportserver::test
