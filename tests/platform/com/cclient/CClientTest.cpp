// The runtime as a C client uses it: its API bound by plain names, the icon library registered with
// regsvr into a registry of the test's own, and a program written in C that creates the class,
// calls it through its vtable and through IDispatch, reads its error information and releases it.
// The C program prints what it saw; these tests read its lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistration.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/DynamicSymbols.h"
#include "tests/support/ComClient.h"

namespace {

using Lines = std::map<std::string, std::string>;
using Expected = std::vector<std::pair<std::string, std::string>>;

struct ClientRun {
    int exitCode = -1;
    Lines lines;
};

// Runs the C client against the registry file `registry`, its output into a file of `folder`.
ClientRun runClient(const std::filesystem::path& registry, const std::filesystem::path& folder)
{
    const std::filesystem::path output = folder / "cclient.out";
    ClientRun run;
    run.exitCode = testsupport::runProgram({CCLIENT_PROGRAM}, {"COM_REGISTRY=" + registry.string()}, output);
    std::ifstream in(output);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            run.lines[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return run;
}

void expectLines(const Lines& lines, const Expected& expected)
{
    for (const auto& [name, value] : expected) {
        const auto found = lines.find(name);
        if (found == lines.end()) {
            ADD_FAILURE() << "the client printed no " << name;
        } else {
            EXPECT_EQ(found->second, value) << name;
        }
    }
}

// The client runs once for the whole suite: the library is loaded once per process anyway.
class CClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registry().emplace("cclient");
        ASSERT_TRUE(registry()->isValid());
        ASSERT_EQ(testsupport::runProgram({REGSVR_PROGRAM, SARVENNAICON_LIBRARY}), 0);
        run() = runClient(registry()->file(), registry()->folder());
    }
    static void TearDownTestSuite() { registry().reset(); }

    static std::optional<testsupport::TemporaryRegistry>& registry()
    {
        static std::optional<testsupport::TemporaryRegistry> registry;
        return registry;
    }
    static ClientRun& run()
    {
        static ClientRun run;
        return run;
    }
    static const Lines& lines() { return run().lines; }
};

TEST_F(CClientTest, TheProgramSucceedsOnlyWhenEveryStepDid)
{
    EXPECT_EQ(run().exitCode, 0);
    expectLines(lines(), {{"result", "ok"}});
}

TEST_F(CClientTest, CreatesTheClassByProgIdAndThroughItsClassObject)
{
    expectLines(lines(), {
                             {"progid.hr", "0x00000000"},
                             {"clsid", "{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}"},
                             {"progid.back.hr", "0x00000000"},
                             {"progid.back", "SarvennaIcon.MorvathIcon"},
                             {"create.hr", "0x00000000"},
                             {"factory.hr", "0x00000000"},
                             {"factory.create", "0x00000000"},
                             {"factory.query", "0x00000000"},
                         });
}

TEST_F(CClientTest, CallsGetIconThroughTheVtableAndThroughInvoke)
{
    expectLines(lines(), {
                             {"vtable.hr", "0x00000000"},
                             {"dispatch.query", "0x00000000"},
                             {"names.hr", "0x00000000"},
                             {"names.dispid", "0x60030000"},
                             {"invoke.hr", "0x00000000"},
                             {"invoke.vt", std::to_string(VT_DISPATCH)},
                             {"invoke.samepicture", "1"},
                             {"invoke.clear", "0x00000000"},
                         });
}

TEST_F(CClientTest, ReadsTheErrorOfABadIndexThroughGetErrorInfoOnce)
{
    expectLines(lines(), {
                             {"badindex.hr", "0x8002000B"},
                             {"badindex.picture", "null"},
                             {"errorinfo.hr", "0x00000000"},
                             {"errorinfo.description", "Index 0 is out of range: the icons are numbered 1 to 111."},
                             {"errorinfo.source", "SarvennaIcon.MorvathIcon"},
                             {"errorinfo.guid", "{686261C5-A032-474A-8AB3-6E1BB2EDD6A5}"},
                             {"errorinfo.again", "0x00000001"},
                         });
}

// The client finds the library from the code behind its object, as the runtime loaded it.
TEST_F(CClientTest, TheLibraryCanUnloadOnceEverythingIsReleased)
{
    ASSERT_TRUE(lines().contains("library"));
    EXPECT_EQ(std::filesystem::canonical(lines().at("library")), std::filesystem::canonical(SARVENNAICON_LIBRARY));
    expectLines(lines(), {{"unload.alive", "0x00000001"}, {"unload.released", "0x00000000"}});
}

// The C declarations must lay the values out exactly as the runtime does, or every call that passes
// a VARIANT or an EXCEPINFO would read the wrong bytes.
TEST_F(CClientTest, TheCLayoutsMatchTheRuntime)
{
    expectLines(lines(), {
                             {"layout.GUID", std::to_string(sizeof(GUID))},
                             {"layout.DECIMAL", std::to_string(sizeof(DECIMAL))},
                             {"layout.VARIANT", std::to_string(sizeof(VARIANT))},
                             {"layout.VARIANT.lVal", std::to_string(offsetof(VARIANT, lVal))},
                             {"layout.VARIANT.decVal", std::to_string(offsetof(VARIANT, decVal))},
                             {"layout.DISPPARAMS", std::to_string(sizeof(DISPPARAMS))},
                             {"layout.DISPPARAMS.cArgs", std::to_string(offsetof(DISPPARAMS, cArgs))},
                             {"layout.EXCEPINFO", std::to_string(sizeof(EXCEPINFO))},
                             {"layout.EXCEPINFO.bstrDescription", std::to_string(offsetof(EXCEPINFO, bstrDescription))},
                             {"layout.EXCEPINFO.scode", std::to_string(offsetof(EXCEPINFO, scode))},
                         });
}

// Without the registration the ProgID is unknown: the client says so and fails.
TEST_F(CClientTest, AnUnregisteredClassFailsTheProgram)
{
    const testsupport::TemporaryFolder empty("cclient-empty");
    ASSERT_TRUE(empty.isValid());
    const ClientRun failed = runClient(empty.path() / "registry.txt", empty.path());
    EXPECT_NE(failed.exitCode, 0);
    expectLines(failed.lines, {{"progid.hr", "0x800401F3"}, {"result", "failed"}});
}

// A C client binds to these names as they are: no C++ mangling, no overloads.
TEST(CClientExportsTest, TheRuntimeExportsItsApiUnderPlainNames)
{
    const std::string path = platform::com::modulePathOf(reinterpret_cast<const void*>(&SysAllocString));
    ASSERT_FALSE(path.empty());
    std::map<std::string, bool> plain;
    for (const testsupport::DynamicSymbol& symbol : testsupport::exportedSymbols(path)) {
        plain[symbol.name] = symbol.name == symbol.demangled;
    }
    for (const char* name : {
             "CoCreateInstance",      "CoGetClassObject",      "CLSIDFromProgID",       "ProgIDFromCLSID",
             "SysAllocString",        "SysAllocStringLen",     "SysAllocStringByteLen", "SysReAllocString",
             "SysReAllocStringLen",   "SysStringLen",          "SysStringByteLen",      "SysFreeString",
             "VariantInit",           "VariantClear",          "VariantCopy",           "VariantCopyInd",
             "VariantChangeType",     "VariantChangeTypeEx",   "SafeArrayCreate",       "SafeArrayCreateVector",
             "SafeArrayDestroy",      "SafeArrayGetDim",       "SafeArrayGetElemsize",  "SafeArrayGetLBound",
             "SafeArrayGetUBound",    "SafeArrayGetVartype",   "SafeArrayLock",         "SafeArrayUnlock",
             "SafeArrayAccessData",   "SafeArrayUnaccessData", "SafeArrayGetElement",   "SafeArrayPutElement",
             "SafeArrayPtrOfIndex",   "SafeArrayCopy",         "SafeArrayRedim",        "GetErrorInfo",
             "SetErrorInfo",          "CreateErrorInfo",       "CoTaskMemAlloc",        "CoTaskMemRealloc",
             "CoTaskMemFree",         "StringFromGUID2",       "CLSIDFromString",       "IIDFromString",
             "IID_IClassFactory",     "IID_IDispatch",         "IID_IErrorInfo",        "IID_ICreateErrorInfo",
             "IID_ISupportErrorInfo",
         }) {
        const auto found = plain.find(name);
        EXPECT_TRUE(found != plain.end() && found->second) << path << " does not export " << name;
    }
}

}  // namespace
