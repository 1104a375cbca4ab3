// What libtolvark.so exports: its four entry points and nothing else, also once it holds classes
// built on the runtime's templates (the probe build), whose type information and vtables would
// otherwise be visible.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/platform/com/DynamicSymbols.h"

namespace {

std::set<std::string> exportsOf(const char* path)
{
    std::set<std::string> names;
    for (const testsupport::DynamicSymbol& symbol : testsupport::exportedSymbols(path)) {
        names.insert(symbol.demangled);
    }
    return names;
}

const std::set<std::string> entryPoints = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                           "DllUnregisterServer"};

TEST(TolvarkExportsTest, TheLibraryExportsTheFourEntryPointsOnly)
{
    EXPECT_EQ(exportsOf(TOLVARK_LIBRARY), entryPoints);
}

TEST(TolvarkExportsTest, ALibraryWithAClassExportsTheFourEntryPointsOnly)
{
    EXPECT_EQ(exportsOf(TOLVARK_PROBE_LIBRARY), entryPoints);
}

}  // namespace
