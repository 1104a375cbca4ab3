// The controller library's class table, linked in process (tolvark_classes) as the tests of its
// classes link it: each class has a CLSID and ProgIDs of its own, its texts follow the library's
// naming (the table is written out as literals, so a slip in one row is caught here).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "tolvark/TolvarkClasses.h"

namespace {

using platform::com::ObjectMapEntry;

TEST(TolvarkClassesTest, EveryClassHasItsOwnClsidAndProgIds)
{
    const auto entries = tolvark::objectMapEntries();
    ASSERT_EQ(entries.size(), 35u);
    std::set<std::string> clsids;
    std::set<std::string_view> progIds;
    for (const ObjectMapEntry& entry : entries) {
        const platform::com::ClassRegistration& r = entry.registration;
        SCOPED_TRACE(std::string(r.progId));
        EXPECT_TRUE(clsids.insert(platform::com::formatGuidUtf8(r.clsid)).second);
        EXPECT_TRUE(progIds.insert(r.progId).second);
        EXPECT_TRUE(progIds.insert(r.versionIndependentProgId).second);
        // "<class> Class", "OmbrelReports.<class>.2", "OmbrelReports.<class>"
        ASSERT_TRUE(r.description.ends_with(" Class"));
        const std::string name(r.description.substr(0, r.description.size() - 6));
        EXPECT_EQ(r.progId, "OmbrelReports." + name + ".2");
        EXPECT_EQ(r.versionIndependentProgId, "OmbrelReports." + name);
        EXPECT_EQ(r.typeLib, tolvark::LIBID_OmbrelReportsControllersLib);
    }
}

}  // namespace
