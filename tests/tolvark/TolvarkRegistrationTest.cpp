// libtolvark.so as a client loads it: DllRegisterServer writes both ProgIDs and the class key of
// every class of the library's table, DllUnregisterServer removes them, and a class that is
// registered but not built yet has no class object.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registry.h"
#include "tests/platform/com/FailingAllocation.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryValue;

// The library's entry points, loaded once; the process registry is a file of this test's own.
struct Library {
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
};

template <typename Function>
void bind(void* library, const char* name, Function& function)
{
    void* symbol = ::dlsym(library, name);
    ASSERT_NE(symbol, nullptr) << name;
    std::memcpy(&function, &symbol, sizeof symbol);
}

class TolvarkRegistrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder() = std::filesystem::temp_directory_path() / ("tolvark-reg-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder());
        ::setenv("COM_REGISTRY", (folder() / "registry.txt").c_str(), 1);
        void* handle = ::dlopen(TOLVARK_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        bind(handle, "DllRegisterServer", library().registerServer);
        bind(handle, "DllUnregisterServer", library().unregisterServer);
        bind(handle, "DllCanUnloadNow", library().canUnloadNow);
        bind(handle, "DllGetClassObject", library().getClassObject);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    }
    static std::filesystem::path& folder()
    {
        static std::filesystem::path path;
        return path;
    }
    static Library& library()
    {
        static Library entries;
        return entries;
    }

    static std::string text(const std::string& key, const std::string& name = "")
    {
        RegistryValue value;
        if (com::registry::defaultRegistry().queryValue(key, name, value) != RegistryError::Ok) {
            return "<missing>";
        }
        return value.text;
    }
};

struct Class {
    const char* name;
    const char* clsid;
    const char* threadingModel;
};

// A sample of the table: the first and last scripts, the two written "both" in lower case, and
// classes in between.
const std::vector<Class> sample = {
    {"ConnectionDirManager", "{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}", "Both"},
    {"TotallerNodeID", "{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}", "both"},
    {"DrillReportPartRequestContext", "{6CC0BC73-A868-4179-B686-331B3298DB22}", "both"},
    {"ReportDefController2", "{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}", "Both"},
    {"PDFExportFormatOptions", "{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}", "Both"},
    {"DataDefController", "{50912D04-4F19-4573-8848-CECE466590C7}", "Both"},
};

TEST_F(TolvarkRegistrationTest, RegistrationWritesEveryClassAndUnregistrationRemovesIt)
{
    ASSERT_EQ(library().registerServer(), S_OK);
    auto& store = com::registry::defaultRegistry();

    for (const Class& c : sample) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string description = name + " Class";
        const std::string progId = "OmbrelReports." + name + ".2";
        const std::string independent = "OmbrelReports." + name;
        const std::string classKey = std::string("HKCR\\CLSID\\") + c.clsid;
        EXPECT_EQ(text("HKCR\\" + progId), description);
        EXPECT_EQ(text("HKCR\\" + progId + "\\CLSID"), c.clsid);
        EXPECT_EQ(text("HKCR\\" + independent), description);
        EXPECT_EQ(text("HKCR\\" + independent + "\\CLSID"), c.clsid);
        EXPECT_EQ(text("HKCR\\" + independent + "\\CurVer"), progId);
        EXPECT_EQ(text(classKey), description);
        EXPECT_EQ(text(classKey + "\\ProgID"), progId);
        EXPECT_EQ(text(classKey + "\\VersionIndependentProgID"), independent);
        EXPECT_TRUE(store.keyExists(classKey + "\\Programmable"));
        EXPECT_EQ(text(classKey + "\\InprocServer32", "ThreadingModel"), c.threadingModel);
        EXPECT_EQ(std::filesystem::path(text(classKey + "\\InprocServer32")),
                  std::filesystem::canonical(TOLVARK_LIBRARY));
        EXPECT_EQ(text(classKey + "\\TypeLib"), "{34097DA3-3F6D-46B4-A0B0-066285F76A4B}");
    }
    // Every class of the table: 34 registered, the marshaller of script 102 not.
    std::vector<std::string> progIds;
    ASSERT_EQ(store.enumSubkeys("HKCR", progIds), RegistryError::Ok);
    int registered = 0;
    for (const std::string& key : progIds) {
        registered += key.starts_with("OmbrelReports.") && key.ends_with(".2");
    }
    EXPECT_EQ(registered, 34);
    EXPECT_FALSE(store.keyExists("HKCR\\OmbrelReports.FetchDirItemSinkMarshaller.2"));
    EXPECT_FALSE(store.keyExists("HKCR\\CLSID\\{90F22DB8-29EA-4554-8D61-F02C0D40A347}"));

    ASSERT_EQ(library().unregisterServer(), S_OK);
    for (const Class& c : sample) {
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\CLSID\\") + c.clsid)) << c.name;
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\OmbrelReports.") + c.name + ".2")) << c.name;
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\OmbrelReports.") + c.name)) << c.name;
    }
    EXPECT_TRUE(store.keyExists("HKCR\\CLSID"));
}

TEST_F(TolvarkRegistrationTest, AClassNotBuiltYetHasNoClassObject)
{
    platform::com::ComPtr<IClassFactory> factory;
    const CLSID dataDefController = platform::com::guid("{50912D04-4F19-4573-8848-CECE466590C7}");
    EXPECT_EQ(library().getClassObject(dataDefController, IID_IClassFactory, factory.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
    EXPECT_EQ(library().getClassObject(CLSID_NULL, IID_IClassFactory, factory.putVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(library().canUnloadNow(), S_OK);
}

TEST_F(TolvarkRegistrationTest, NoExceptionLeavesAnExportWhenMemoryRunsOut)
{
    HRESULT registered = S_OK;
    {
        testsupport::FailingAllocation failing;
        registered = library().registerServer();
    }
    EXPECT_EQ(registered, E_OUTOFMEMORY);
}

}  // namespace
