// String tables as modules: reading the version text and looking texts up by id.
#include "shared/lib/res_module.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/com/Utf.h"

namespace {

using _res_util::ParseResVersion;
using _res_util::ResourceModule;
using tolvark::resources::ResString;
using tolvark::resources::ResStringTable;

struct VersionCase {
    std::u16string text;
    DWORD version;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping the bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* out)
{
    *out << platform::com::utf16ToUtf8(c.text);
}

class ResVersionText : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ResVersionText, ParsesToOneNumber)
{
    EXPECT_EQ(ParseResVersion(GetParam().text), GetParam().version);
}

// Four parts fill the number from the top byte down, so "1,2,3,4" gives 0x01020304. Runs of commas
// and white space count as one separator, missing parts are zero ("9, 1" gives 0x09010000) and a
// fifth part is ignored. A part outside 0 to 255, such as 256 or -1, makes the whole result 0
// rather than being cut to a byte.
INSTANTIATE_TEST_SUITE_P(Texts, ResVersionText,
                         ::testing::Values(VersionCase{u"9, 0, 0, 0", 0x09000000}, VersionCase{u"1,2,3,4", 0x01020304},
                                           VersionCase{u"1\t2\n3 4", 0x01020304},
                                           VersionCase{u"  9 ,, 1 , 2,3  ", 0x09010203},
                                           VersionCase{u"255, 255, 255, 255", 0xFFFFFFFF},
                                           VersionCase{u"9, 0, 0, 256", 0}, VersionCase{u"9, -1, 0, 0", 0},
                                           VersionCase{u"99999999999999999999, 0, 0, 0", 0},
                                           VersionCase{u"9, 1", 0x09010000}, VersionCase{u"", 0},
                                           VersionCase{u"9, 0, 0, 0, 7", 0x09000000}));

TEST(ResourceModule, FindsTextsByIdAndNothingElse)
{
    // The ids are unsorted and 3 appears twice: a lookup must not rely on order, and the first
    // entry wins. 40000 lies above 32767, so an id squeezed into a signed 16-bit number would be
    // missed.
    const ResString strings[] = {{17, u"seventeen"}, {3, u"three"}, {40000, u"forty thousand"}, {3, u"three again"}};
    const ResStringTable table{4105, 4, strings};
    const ResourceModule module(table, "/opt/tolvark/libtolvark.so");

    EXPECT_EQ(module.find(3), std::u16string_view(u"three"));
    EXPECT_EQ(module.find(17), std::u16string_view(u"seventeen"));
    EXPECT_EQ(module.find(40000), std::u16string_view(u"forty thousand"));
    EXPECT_FALSE(module.find(4));
    EXPECT_FALSE(module.find(0));
    EXPECT_EQ(module.language(), 4105);
    EXPECT_FALSE(module.isLibrary());
}

TEST(ResourceModule, CompiledInTableTakesItsVersionFromItsVersionText)
{
    const ResString withVersion[] = {{_res_util::resVersionStringId, u"8, 1, 0, 2"}};
    const ResString withoutVersion[] = {{100, u"Tolvark"}};

    EXPECT_EQ(ResourceModule(ResStringTable{4105, 1, withVersion}, "").version(), 0x08010002u);
    // A table without the version entry is still usable and reports version 0.
    EXPECT_EQ(ResourceModule(ResStringTable{4105, 1, withoutVersion}, "").version(), 0u);
}

}  // namespace
