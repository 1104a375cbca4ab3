// The icon library's exports: the four entry points of an in-process server and nothing else, so
// nothing of the runtime or the standard library can bind across it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/platform/com/DynamicSymbols.h"

namespace {

TEST(SarvennaIconModuleTest, ExportsExactlyTheFourEntryPoints)
{
    std::vector<std::string> names;
    for (const testsupport::DynamicSymbol& symbol : testsupport::exportedSymbols(SARVENNAICON_LIBRARY)) {
        names.push_back(symbol.demangled);
    }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"};
    EXPECT_EQ(names, expected);
}

}  // namespace
