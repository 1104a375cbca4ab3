// The guarded exports of every component library, loaded as a client loads them: when memory runs
// out, each entry point answers E_OUTOFMEMORY (and nulls the caller's pointer) instead of letting
// std::bad_alloc leave the library, also on the first call, which builds the library's object map;
// and a call that failed so leaves the library able to serve its classes once memory returns.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/support/ComClient.h"

namespace {

using platform::com::guid;

struct ServerLibrary {
    const char* name;
    const char* path;
    CLSID clsid;          // a class in the library's map
    HRESULT classAnswer;  // what DllGetClassObject gives for it with memory enough
};

// The real libraries and the probe build of Tolvark (its exports with one class served).
const ServerLibrary serverLibraries[] = {
    {"SarvennaIcon", SARVENNAICON_LIBRARY, guid("{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}"), S_OK},
    {"ReportServer", REPORTSERVER_LIBRARY, guid("{DD2F2151-6244-41C5-B040-D4733763D24F}"), S_OK},
    // DataDefController.
    {"Tolvark", TOLVARK_LIBRARY, guid("{50912D04-4F19-4573-8848-CECE466590C7}"), S_OK},
    {"TolvarkProbe", TOLVARK_PROBE_LIBRARY, guid("{0C5D7E21-93B4-4A6F-8E12-5B9F3D6A2C48}"), S_OK},
};

// Names the library in test names and failure messages instead of dumping the row's bytes.
void PrintTo(const ServerLibrary& library, std::ostream* out)
{
    *out << library.name;
}

struct Exports {
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
};

class ServerExportsTest : public ::testing::TestWithParam<ServerLibrary> {
protected:
    // Loading reads the process registry (Tolvark's load hook reads its options): a file of the
    // test's own, made before anything opens the store.
    static void SetUpTestSuite() { registry().emplace("server-exports"); }
    static void TearDownTestSuite() { registry().reset(); }
    static std::optional<testsupport::TemporaryRegistry>& registry()
    {
        static std::optional<testsupport::TemporaryRegistry> registry;
        return registry;
    }

    void SetUp() override
    {
        ASSERT_TRUE(registry()->isValid());
        // The library stays loaded after `library` goes, so the entry points stay callable.
        const testsupport::LoadedLibrary library(GetParam().path);
        ASSERT_TRUE(library.isLoaded()) << library.error();
        ASSERT_TRUE(library.find("DllGetClassObject", exports_.getClassObject));
        ASSERT_TRUE(library.find("DllCanUnloadNow", exports_.canUnloadNow));
        ASSERT_TRUE(library.find("DllRegisterServer", exports_.registerServer));
        ASSERT_TRUE(library.find("DllUnregisterServer", exports_.unregisterServer));
    }

    Exports exports_;
};

// Comes first, so that in a run of the whole program it is also the first call into each library
// and meets the map unbuilt (CTest runs every test in a process of its own anyway).
TEST_P(ServerExportsTest, EveryExportAnswersOutOfMemoryWhenAllocationFails)
{
    int stale = 0;
    void* object = &stale;
    HRESULT classObject = S_OK;
    HRESULT registered = S_OK;
    HRESULT unregistered = S_OK;
    HRESULT canUnload = S_OK;
    std::size_t refused = 0;
    {
        testsupport::FailingAllocation failing;
        classObject = exports_.getClassObject(GetParam().clsid, IID_IClassFactory, &object);
        registered = exports_.registerServer();
        unregistered = exports_.unregisterServer();
        canUnload = exports_.canUnloadNow();
        refused = failing.refused();
    }
    EXPECT_GT(refused, 0u);
    EXPECT_EQ(classObject, E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(registered, E_OUTOFMEMORY);
    EXPECT_EQ(unregistered, E_OUTOFMEMORY);
    // Answering may need no memory at all (Tolvark's module answers without its map); it must
    // never claim an object is alive.
    EXPECT_TRUE(canUnload == S_OK || canUnload == E_OUTOFMEMORY) << std::hex << canUnload;
}

TEST_P(ServerExportsTest, AFailedFirstCallLeavesTheLibraryServingItsClasses)
{
    platform::com::ComPtr<IClassFactory> factory;
    {
        testsupport::FailingAllocation failing;
        ASSERT_EQ(exports_.getClassObject(GetParam().clsid, IID_IClassFactory, factory.putVoid()), E_OUTOFMEMORY);
    }
    EXPECT_EQ(exports_.getClassObject(GetParam().clsid, IID_IClassFactory, factory.putVoid()), GetParam().classAnswer);
    EXPECT_EQ(static_cast<bool>(factory), GetParam().classAnswer == S_OK);
    EXPECT_EQ(exports_.getClassObject(GetParam().clsid, IID_IClassFactory, nullptr), E_POINTER);
    factory = nullptr;
    EXPECT_EQ(exports_.canUnloadNow(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ServerExportsTest, ::testing::ValuesIn(serverLibraries),
                         [](const ::testing::TestParamInfo<ServerLibrary>& info) { return info.param.name; });

}  // namespace
