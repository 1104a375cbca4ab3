// Tests of a library's object map: class objects made once, the module lock, and the registry
// entries registration writes and removes.
#include "platform/com/ObjectMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryStore;
using com::registry::RegistryValue;
using platform::com::ClassRegistration;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ObjectMap;
using platform::com::ObjectMapEntry;
using platform::com::ServerModule;

// Carries its own IID, so a caller can pass IGadget::iid next to the pointer it wants filled, as
// the CreateInstance call below does.
struct IGadget : IUnknown {
    static constexpr IID iid = platform::com::guid("{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1A01}");
    virtual int number() = 0;

protected:
    // Protected and not virtual: deleting through an IGadget pointer does not compile, so a caller
    // gives the object up through Release.
    ~IGadget() = default;
};

// One module for the whole program, not one for each test. A gadget or server lock left over from
// one test would still make canUnloadNow answer S_FALSE in the next.
ServerModule gadgetModule;

// The constructor is private and the base is a friend, so gadgets come from the Create inherited
// from ComObject, which the object map entries point to.
class Gadget final : public ComObject<Gadget, IGadget> {
public:
    int number() override { return 7; }

private:
    friend class ComObject<Gadget, IGadget>;
    // The lock is a member, so it is taken on construction and given back with the object. This is
    // what ties canUnloadNow to living gadgets.
    Gadget() : lock_(gadgetModule) {}
    platform::com::ModuleLock lock_;
};

constexpr CLSID CLSID_Gadget = platform::com::guid("{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1A10}");
constexpr CLSID CLSID_Hidden = platform::com::guid("{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1A11}");
constexpr GUID LIBID_Gadgets = platform::com::guid("{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1AFF}");

// Both classes make a Gadget. The trailing false keeps the second out of registration; the first
// entry leaves that field at its default and is registered.
const ObjectMapEntry gadgetClasses[] = {
    {ClassRegistration{CLSID_Gadget, "Gadget Class", "Toys.Gadget.2", "Toys.Gadget", "Both", LIBID_Gadgets, {}},
     &Gadget::Create},
    {ClassRegistration{CLSID_Hidden, "Hidden Class", "Toys.Hidden.2", "Toys.Hidden", "Both", LIBID_Gadgets, {}},
     &Gadget::Create, false},
};

class ObjectMapTest : public ::testing::Test {
protected:
    // An empty name reads the key's default value. A failed query gives "<missing>", so an absent
    // value shows in the failure message and differs from an empty one.
    std::string text(const std::string& key, const std::string& name = "")
    {
        RegistryValue value;
        if (store.queryValue(key, name, value) != RegistryError::Ok) {
            return "<missing>";
        }
        return value.text;
    }

    com::registry::test::TempFolder folder;
    // Must stay below folder, whose path it uses: members are built in this order and destroyed in
    // reverse, so the store is gone before its folder.
    RegistryStore store{folder.path() / "registry.txt"};
    ObjectMap map{gadgetClasses, gadgetModule};
};

TEST_F(ObjectMapTest, ClassObjectIsMadeOnceAndMakesObjects)
{
    ComPtr<IClassFactory> first;
    ComPtr<IClassFactory> second;
    ASSERT_EQ(map.getClassObject(CLSID_Gadget, IID_IClassFactory, first.putVoid()), S_OK);
    ASSERT_EQ(map.getClassObject(CLSID_Gadget, IID_IClassFactory, second.putVoid()), S_OK);
    EXPECT_EQ(first, second);

    ComPtr<IGadget> gadget;
    ASSERT_EQ(first->CreateInstance(nullptr, IGadget::iid, gadget.putVoid()), S_OK);
    EXPECT_EQ(gadget->number(), 7);
    EXPECT_EQ(map.canUnloadNow(), S_FALSE) << "a live object keeps the library";
    gadget.reset();
    // Both class object pointers are still held here, so a reference to a class object alone does
    // not keep the library loaded.
    EXPECT_EQ(map.canUnloadNow(), S_OK);

    // Each LockServer(TRUE) needs its FALSE, or the shared module stays locked for later tests.
    EXPECT_EQ(first->LockServer(TRUE), S_OK);
    EXPECT_EQ(map.canUnloadNow(), S_FALSE);
    EXPECT_EQ(first->LockServer(FALSE), S_OK);
    EXPECT_EQ(map.canUnloadNow(), S_OK);
}

TEST_F(ObjectMapTest, UnknownClassAndMissingOutPointer)
{
    // Starts as a non-null dummy, so the null check after the failed call proves that the callee
    // cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        map.getClassObject(platform::com::guid("{00000000-0000-0000-0000-0000000000AB}"), IID_IClassFactory, &out),
        CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(map.getClassObject(CLSID_Gadget, IID_IClassFactory, nullptr), E_POINTER);
    EXPECT_EQ(map.getClassObject(CLSID_Gadget, IID_IErrorInfo, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ObjectMapTest, RegistrationWritesBothProgIdsAndTheClassKey)
{
    ASSERT_EQ(map.registerServer(store, "/opt/toys/libtoys.so"), S_OK);
    // The text form of CLSID_Gadget; registration must write it in exactly this form, braces and
    // upper case included.
    const std::string clsid = "{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1A10}";
    const std::string classKey = "HKCR\\CLSID\\" + clsid;
    struct Expected {
        std::string key;
        std::string name;
        std::string value;
    };
    // The two ProgIDs differ in one key: the one without a version also has CurVer, which names
    // the versioned one. Both lead to the same CLSID, and the class key leads back to both.
    const std::vector<Expected> expected = {
        {"HKCR\\Toys.Gadget.2", "", "Gadget Class"},
        {"HKCR\\Toys.Gadget.2\\CLSID", "", clsid},
        {"HKCR\\Toys.Gadget", "", "Gadget Class"},
        {"HKCR\\Toys.Gadget\\CLSID", "", clsid},
        {"HKCR\\Toys.Gadget\\CurVer", "", "Toys.Gadget.2"},
        {classKey, "", "Gadget Class"},
        {classKey + "\\ProgID", "", "Toys.Gadget.2"},
        {classKey + "\\VersionIndependentProgID", "", "Toys.Gadget"},
        {classKey + "\\InprocServer32", "", "/opt/toys/libtoys.so"},
        {classKey + "\\InprocServer32", "ThreadingModel", "Both"},
        {classKey + "\\TypeLib", "", "{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1AFF}"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(text(e.key, e.name), e.value) << e.key << " " << e.name;
    }
    // Checked for existence only, as no value is expected under it.
    EXPECT_TRUE(store.keyExists(classKey + "\\Programmable"));
    EXPECT_FALSE(store.keyExists("HKCR\\Toys.Hidden.2")) << "a class marked unregistered is left out";
    EXPECT_FALSE(store.keyExists("HKCR\\CLSID\\{7A1E0C55-3B8D-4F2A-9E61-0C4B2D8F1A11}"));

    ASSERT_EQ(map.unregisterServer(store), S_OK);
    EXPECT_FALSE(store.keyExists(classKey));
    EXPECT_FALSE(store.keyExists("HKCR\\Toys.Gadget.2"));
    EXPECT_FALSE(store.keyExists("HKCR\\Toys.Gadget"));
    EXPECT_TRUE(store.keyExists("HKCR\\CLSID")) << "the CLSID key itself stays";
    EXPECT_EQ(map.unregisterServer(store), S_OK) << "unregistering twice is no error";
}

TEST_F(ObjectMapTest, RegistrationIntoACorruptStoreFailsAndKeepsTheFile)
{
    const auto file = folder.path() / "corrupt.txt";
    // The file is compared byte for byte afterwards, so a failed registration may not rewrite or
    // empty it.
    com::registry::test::writeWholeFile(file, "this is not a registry\n\x01\x02");
    RegistryStore corrupt(file);
    EXPECT_EQ(map.registerServer(corrupt, "/opt/toys/libtoys.so"), REGDB_E_WRITEREGDB);
    EXPECT_EQ(com::registry::test::readWholeFile(file), "this is not a registry\n\x01\x02");
}

}  // namespace
