// What the runtime library exports: its own names only. The standard library's template
// instantiations, type information and local statics that come along with exported types stay
// inside, so they never bind to another library's copies.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistration.h"
#include "tests/platform/com/DynamicSymbols.h"

namespace {

TEST(ExportsTest, NoStandardLibrarySymbolIsExported)
{
    const std::string path = platform::com::modulePathOf(reinterpret_cast<const void*>(&SysAllocString));
    ASSERT_FALSE(path.empty());
    const auto symbols = testsupport::exportedSymbols(path);
    ASSERT_FALSE(symbols.empty());
    bool foundOwn = false;
    for (const testsupport::DynamicSymbol& symbol : symbols) {
        const std::string_view name = symbol.demangled;
        foundOwn = foundOwn || name == "SysAllocString";
        for (std::string_view prefix : {"std::", "__gnu_cxx::"}) {
            for (std::string_view kind :
                 {"", "typeinfo for ", "typeinfo name for ", "vtable for ", "VTT for ", "guard variable for "}) {
                EXPECT_FALSE(name.starts_with(std::string(kind) + std::string(prefix))) << path << " exports " << name;
            }
        }
    }
    EXPECT_TRUE(foundOwn) << "the runtime's own functions are exported";
}

}  // namespace
