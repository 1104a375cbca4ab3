// Loading message strings through the library's one resource-module manager, which answers from
// the table compiled into the library while no resource module is loaded.
#include "shared/lib/res_util.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComBstr.h"
#include "shared/res/EnglishStrings.h"

namespace {

using platform::com::ComBstr;

TEST(ResUtil, GlobalManagerStartsWithTheCompiledInTable)
{
    const auto main = _res_util::ResourceDLLManager().mainModule();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->language(), 4105);
    EXPECT_EQ(main->version(), 0x09000000u);
    // The library names itself by its own file; here that is the test program.
    EXPECT_NE(main->path().find("tolvark_shared_tests"), std::string::npos) << main->path();
}

TEST(ResUtil, LoadResStringGivesANewStringForAPresentId)
{
    ComBstr text;
    // The language asked for (0x0409) is not the table's own 4105 (0x1009); the compiled-in table
    // answers all the same.
    _res_util::LoadResString(0x0409, 16898, text.receive());
    EXPECT_EQ(text.view(),
              u"The Connection Directory has not been retrieved.  Users need to begin by retrieving "
              u"DirectoryItems from the RootItems collection.");
}

TEST(ResUtil, LoadResStringLeavesTheOutValueAloneForAnAbsentId)
{
    const ComBstr before(u"before");
    // Holds the very pointer that before owns, so comparing pointers afterwards shows that no
    // other string was stored, not even one with equal text.
    BSTR out = before.get();
    _res_util::LoadResString(0x0409, 16904, &out);
    EXPECT_EQ(out, before.get());
    _res_util::LoadResString(1024, 65535, &out);
    EXPECT_EQ(out, before.get());
    _res_util::LoadResString(0x0409, 16897, nullptr);  // no place to put it: nothing happens
}

TEST(ResUtil, LoadResStringToBufferCountsCharacters)
{
    std::u16string buffer = u"old text";
    // The count leaves out any terminator: 8 for "Variance", 3 for " of", 2 spaces and 2 for "%1"
    // make 15. The old content is replaced, not appended to.
    EXPECT_EQ(_res_util::LoadResStringToBuffer(0x0421, 4111, buffer), 15u);
    EXPECT_EQ(buffer, u"Variance of  %1");
    // An absent id empties the buffer, unlike LoadResString, which leaves its out value untouched.
    EXPECT_EQ(_res_util::LoadResStringToBuffer(0x0421, 4129, buffer), 0u);
    EXPECT_EQ(buffer, u"");
}

TEST(ResUtil, UserDefaultLanguageGivesTheDefaultModule)
{
    // The manager is shared by the whole test program, so the module put in below must be taken
    // out again before the test ends.
    auto& manager = _res_util::ResourceDLLManager();
    const auto main = manager.mainModule();
    const tolvark::resources::ResString strings[] = {{4127, u"Ja"}};
    const auto other = std::make_shared<const _res_util::ResourceModule>(
        tolvark::resources::ResStringTable{0x0407, 1, strings}, main->path());

    _res_util::SetResourceModules(main, other);
    EXPECT_EQ(manager.GetResourceModule(1024), other);
    std::u16string text;
    _res_util::LoadResStringToBuffer(1024, 4127, text);
    EXPECT_EQ(text, u"Ja");

    // Passing the main module twice undoes the replacement, and id 4127 reads "True" from the
    // compiled-in table again. The checks above are EXPECTs, so a failed one does not skip this
    // step.
    _res_util::SetResourceModules(main, main);
    EXPECT_EQ(manager.GetResourceModule(1024), main);
    _res_util::LoadResStringToBuffer(1024, 4127, text);
    EXPECT_EQ(text, u"True");
}

}  // namespace
