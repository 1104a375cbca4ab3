// libtolvark.so as a client loads it: DllRegisterServer writes both ProgIDs and the class key of
// every class of the library's table, DllUnregisterServer removes them, and a class that is
// registered but not built yet has no class object.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Registry.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/support/ComClient.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryValue;

// The library's entry points, loaded once; the process registry is a file of this test's own.
struct Library {
    // Each pointer is null until SetUpTestSuite has looked its export up by name, so no test may
    // call through one before that step has succeeded.
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
};

// One registry and one set of entry points serve the whole suite, not one per test. What a test
// registers is therefore seen by the tests after it, which is why those that register successfully
// also unregister at their end.
class TolvarkRegistrationTest : public ::testing::Test {
protected:
    // The registry is put in place before the library is loaded, because the library's load hook
    // already reads its log options from the process registry.
    static void SetUpTestSuite()
    {
        registry().emplace("tolvark-reg");
        ASSERT_TRUE(registry()->isValid());
        // The library stays loaded after `tolvark` goes, so the entry points stay callable.
        const testsupport::LoadedLibrary tolvark(TOLVARK_LIBRARY);
        ASSERT_TRUE(tolvark.isLoaded()) << tolvark.error();
        // Each find fills one member of the shared Library. The first export that is not found
        // ends the set-up there, and the members after it stay null.
        ASSERT_TRUE(tolvark.find("DllRegisterServer", library().registerServer)) << "DllRegisterServer";
        ASSERT_TRUE(tolvark.find("DllUnregisterServer", library().unregisterServer)) << "DllUnregisterServer";
        ASSERT_TRUE(tolvark.find("DllCanUnloadNow", library().canUnloadNow)) << "DllCanUnloadNow";
        ASSERT_TRUE(tolvark.find("DllGetClassObject", library().getClassObject)) << "DllGetClassObject";
    }
    // Destroys the registry here, at the end of the suite, rather than when the static itself is
    // destroyed at process exit.
    static void TearDownTestSuite() { registry().reset(); }
    // A function-local static holds the optional, so it exists, empty, from the first call on.
    // SetUpTestSuite fills it and TearDownTestSuite empties it again.
    static std::optional<testsupport::TemporaryRegistry>& registry()
    {
        static std::optional<testsupport::TemporaryRegistry> registry;
        return registry;
    }
    static Library& library()
    {
        static Library entries;
        return entries;
    }

    // Reads one value of the process registry as text. A failed query gives "<missing>", which
    // equals none of the expected texts, so an absent key shows up as such in the failure message
    // instead of looking like an empty value.
    static std::string text(const std::string& key, const std::string& name = "")
    {
        RegistryValue value;
        if (com::registry::defaultRegistry().queryValue(key, name, value) != RegistryError::Ok) {
            return "<missing>";
        }
        return value.text;
    }
};

// One expected registration. The name yields the description and both ProgIDs. The class ID is
// written with its braces, because it is used unchanged both as a key name and as an expected
// value. The threading model is compared with its case, so "both" and "Both" are different
// results.
struct Class {
    const char* name;
    const char* clsid;
    const char* threadingModel;
};

// Every registered class of the table, as its registration script writes it ("both" in lower case
// where the script has it); the marshaller of script 102 is registered by no class.
const std::vector<Class> registeredClasses = {
    {"ConnectionDirManager", "{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}", "Both"},
    {"ReportDefController", "{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}", "Both"},
    {"CubeDefController", "{521E8A8E-CC81-487C-918D-23E27B698BC7}", "Both"},
    {"CubeDrillThruController", "{0F24612A-C78E-401C-8D85-2FEE83692CC0}", "Both"},
    {"SearchResultValueGrid", "{DC351090-0B4A-4DB3-B255-C6A45B57BE3E}", "Both"},
    {"ReportSource", "{1F309029-73BC-455D-B9F0-3A34F6573936}", "Both"},
    {"RequestContext", "{0D0D6C02-EA48-455C-91F9-0841308B21BE}", "Both"},
    {"SubreportRequestContext", "{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}", "Both"},
    {"TotallerNodeID", "{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}", "both"},
    {"TotallerRequestContext", "{F67D2A7B-7EAA-4809-9E02-708507A45796}", "Both"},
    {"PageRequestContext", "{C701CCEB-7D34-49D3-A197-3255C24956CF}", "Both"},
    {"DrillDownRequestContext", "{6A046314-BE39-4F14-AC44-2F5692C6CFC3}", "Both"},
    {"FindTextRequestContext", "{C624CFE2-598C-4BB5-8224-FFE326310623}", "Both"},
    {"FindGroupRequestContext", "{E344F9CD-C6BC-4104-8189-3490A4404C40}", "Both"},
    {"ExportOptions", "{3BB2DE9A-1C63-4F3E-8F42-C9999506D039}", "Both"},
    {"ReportPartFetchOptions", "{DE995A50-E70C-40EF-9135-55B2500851E1}", "Both"},
    {"ReportPartRequestContext", "{D75D9563-22E4-4865-A419-C041FE7BE46D}", "Both"},
    {"DrillReportPartRequestContext", "{6CC0BC73-A868-4179-B686-331B3298DB22}", "both"},
    {"PromptingRequestInfo", "{1995F32B-A139-4A5A-9903-5B6EEE71CFF7}", "Both"},
    {"ReportStateInfo", "{E91F4330-BA38-455E-8962-097F94639CB4}", "Both"},
    {"SubreportController", "{DB110EE4-20ED-49F9-AABD-D32D4308C152}", "Both"},
    {"ReportDefController2", "{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}", "Both"},
    {"SearchController", "{2682C95A-5D3B-43F3-8EB7-3D0D42B1C70C}", "Both"},
    {"ReportInfo", "{B979F255-DBF1-423C-9E67-518DF2985A44}", "Both"},
    {"ReportPartNavigationRequestContext", "{39BC0100-B899-4FB8-AF10-8C1300440796}", "Both"},
    {"ReportPartNavigationResult", "{7B0A6D6C-5318-4AE7-8F7E-B7AA2D895F09}", "Both"},
    {"PDFExportFormatOptions", "{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}", "Both"},
    {"ExcelExportFormatOptions", "{9E80C48C-5767-4BFE-B013-A2227070ED42}", "Both"},
    {"RTFWordExportFormatOptions", "{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}", "Both"},
    {"CustomFunctionController", "{7FEFEC29-314F-4E28-98D3-43E4F8B552C5}", "Both"},
    {"PrintOutputController", "{8EC533E5-EFAB-4BCE-8BA2-91E06335F1C6}", "Both"},
    {"RowsetController", "{B6FACC61-A88A-453D-A835-8910FBF9F185}", "Both"},
    {"DatabaseController", "{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}", "Both"},
    {"DataDefController", "{50912D04-4F19-4573-8848-CECE466590C7}", "Both"},
};

// Derives every expected key from the table row. For ExportOptions that is the description
// "ExportOptions Class", the ProgID "OmbrelReports.ExportOptions.2" and the version-independent
// ProgID "OmbrelReports.ExportOptions". After the loop it counts what was written in total, then
// unregisters and looks for the same keys again.
TEST_F(TolvarkRegistrationTest, RegistrationWritesEveryClassAndUnregistrationRemovesIt)
{
    // Guards the table itself: a row lost from it would otherwise only shorten the loops below,
    // and its class would go unchecked.
    ASSERT_EQ(registeredClasses.size(), 34u);
    ASSERT_EQ(library().registerServer(), S_OK);
    auto& store = com::registry::defaultRegistry();

    for (const Class& c : registeredClasses) {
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
        // CurVer leads from the version-independent ProgID to the versioned one, while the class
        // key's ProgID and VersionIndependentProgID lead back to both, so the links are checked in
        // each direction.
        EXPECT_EQ(text("HKCR\\" + independent + "\\CurVer"), progId);
        EXPECT_EQ(text(classKey), description);
        EXPECT_EQ(text(classKey + "\\ProgID"), progId);
        EXPECT_EQ(text(classKey + "\\VersionIndependentProgID"), independent);
        // Only the presence of this key is checked, not a value under it.
        EXPECT_TRUE(store.keyExists(classKey + "\\Programmable"));
        EXPECT_EQ(text(classKey + "\\InprocServer32", "ThreadingModel"), c.threadingModel);
        // The expected path is made canonical but the registered one is not, so registration has
        // to write the absolute path with symbolic links already resolved.
        EXPECT_EQ(std::filesystem::path(text(classKey + "\\InprocServer32")),
                  std::filesystem::canonical(TOLVARK_LIBRARY));
        EXPECT_EQ(text(classKey + "\\TypeLib"), "{34097DA3-3F6D-46B4-A0B0-066285F76A4B}");
    }
    // Nothing else: 34 classes registered, the marshaller of script 102 not.
    std::vector<std::string> progIds;
    ASSERT_EQ(store.enumSubkeys("HKCR", progIds), RegistryError::Ok);
    int registered = 0;
    for (const std::string& key : progIds) {
        // Adds 1 for each versioned ProgID. The version-independent ones do not count:
        // "OmbrelReports.ReportDefController2" ends in "r2", not ".2", while
        // "OmbrelReports.ReportDefController2.2" does count. Each class therefore adds exactly
        // one.
        registered += key.starts_with("OmbrelReports.") && key.ends_with(".2");
    }
    EXPECT_EQ(registered, 34);
    EXPECT_FALSE(store.keyExists("HKCR\\OmbrelReports.FetchDirItemSinkMarshaller.2"));
    EXPECT_FALSE(store.keyExists("HKCR\\CLSID\\{90F22DB8-29EA-4554-8D61-F02C0D40A347}"));
    // Each class key names the type library, but no type library itself is registered.
    EXPECT_FALSE(store.keyExists("HKCR\\TypeLib\\{34097DA3-3F6D-46B4-A0B0-066285F76A4B}"));

    // Unregistration runs on the complete registration checked above, so a key still found below
    // is one it left behind.
    ASSERT_EQ(library().unregisterServer(), S_OK);
    for (const Class& c : registeredClasses) {
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\CLSID\\") + c.clsid)) << c.name;
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\OmbrelReports.") + c.name + ".2")) << c.name;
        EXPECT_FALSE(store.keyExists(std::string("HKCR\\OmbrelReports.") + c.name)) << c.name;
    }
    // Only the classes' own keys go. The shared CLSID parent has to survive, since other servers'
    // classes would be registered under it too.
    EXPECT_TRUE(store.keyExists("HKCR\\CLSID"));
}

// Asks DllGetClassObject directly, so nothing needs to be registered first. Both refusals must
// leave the out-pointer null and hold no reference that would keep the library from unloading.
TEST_F(TolvarkRegistrationTest, AClassTheLibraryDoesNotHaveHasNoClassObject)
{
    platform::com::ComPtr<IClassFactory> factory;
    const CLSID unknownClass = platform::com::guid("{3B89E723-7319-476E-B9DA-2DCEB3C83CC5}");
    EXPECT_EQ(library().getClassObject(unknownClass, IID_IClassFactory, factory.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(factory);
    EXPECT_EQ(library().getClassObject(CLSID_NULL, IID_IClassFactory, factory.putVoid()), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(library().canUnloadNow(), S_OK);
}

// Goes the way a client does, from ProgID through the registry to class ID and object, so
// registration has to come first. The version-independent and the versioned name must lead to the
// same class.
TEST_F(TolvarkRegistrationTest, TheReportDefinitionControllerIsMadeByItsProgId)
{
    ASSERT_EQ(library().registerServer(), S_OK);
    for (const char16_t* progId : {u"OmbrelReports.ReportDefController2", u"OmbrelReports.ReportDefController2.2"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(platform::com::formatGuidUtf8(clsid), "{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}");
        // Declared inside the loop so that each controller is released at the end of its pass. One
        // still held would make the DllCanUnloadNow check after the loop fail.
        platform::com::ComPtr<IPQXReportDefController2> controller;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPQXReportDefController2::iid, controller.putVoid()),
            S_OK);
        // Starts at 0, so the expected 1024 can only have come from the call.
        LONG localeId = 0;
        EXPECT_EQ(controller->get_LocaleID(&localeId), S_OK);
        EXPECT_EQ(localeId, 1024);
    }
    // The controllers and the data-definition controllers they contained are gone.
    EXPECT_EQ(library().canUnloadNow(), S_OK);
    ASSERT_EQ(library().unregisterServer(), S_OK);
}

// Follows the same path for ReportDefController, whose names differ from those of
// ReportDefController2 only by the final 2 of the class name. The class ID check shows that the
// two are not mixed up.
TEST_F(TolvarkRegistrationTest, TheServerSideReportDefinitionControllerIsMadeByItsProgId)
{
    ASSERT_EQ(library().registerServer(), S_OK);
    for (const char16_t* progId : {u"OmbrelReports.ReportDefController", u"OmbrelReports.ReportDefController.2"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(platform::com::formatGuidUtf8(clsid), "{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}");
        platform::com::ComPtr<IPQXReportDefController> controller;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IPQXReportDefController::iid, controller.putVoid()),
            S_OK);
        // It keeps nothing undoable: no transactions, no sub-controllers.
        platform::com::ComPtr<IPQXReportDefController2> layout;
        EXPECT_EQ(controller->QueryInterface(IPQXReportDefController2::iid, layout.putVoid()), E_NOINTERFACE);
        LONG localeId = 0;
        EXPECT_EQ(controller->get_LocaleID(&localeId), S_OK);
        EXPECT_EQ(localeId, 1024);
    }
    // S_OK here also shows that the refused QueryInterface left no reference behind.
    EXPECT_EQ(library().canUnloadNow(), S_OK);
    ASSERT_EQ(library().unregisterServer(), S_OK);
}

// Registration has to allocate, so it meets the failure inside the library. The exception must be
// turned into E_OUTOFMEMORY before it reaches the exported function's caller.
TEST_F(TolvarkRegistrationTest, NoExceptionLeavesAnExportWhenMemoryRunsOut)
{
    HRESULT registered = S_OK;
    {
        // Lives only for the inner block. The result is kept outside it and checked afterwards,
        // because the test framework needs working allocation to report a failure.
        testsupport::FailingAllocation failing;
        registered = library().registerServer();
    }
    EXPECT_EQ(registered, E_OUTOFMEMORY);
}

}  // namespace
