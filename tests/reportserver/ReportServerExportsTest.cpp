// What libreportserver.so exports: its four entry points and nothing else, not the type
// information or vtables of the runtime's classes its objects are built on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/platform/com/DynamicSymbols.h"

namespace {

TEST(ReportServerExportsTest, TheLibraryExportsTheFourEntryPointsOnly)
{
    std::set<std::string> names;
    for (const testsupport::DynamicSymbol& symbol : testsupport::exportedSymbols(REPORTSERVER_LIBRARY)) {
        names.insert(symbol.demangled);
    }
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"}));
}

}  // namespace
