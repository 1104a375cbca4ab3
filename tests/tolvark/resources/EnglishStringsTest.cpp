// Tolvark's English string table and the English resource module built from it.
#include "shared/res/EnglishStrings.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "shared/lib/res_module.h"
#include "tests/platform/com/DynamicSymbols.h"

namespace {

using tolvark::resources::englishStrings;
using tolvark::resources::mainStringTable;

std::u16string textOf(UINT id)
{
    const auto strings = englishStrings();
    const auto it = std::find_if(strings.begin(), strings.end(), [id](const auto& entry) { return entry.id == id; });
    return it == strings.end() ? u"<none>" : std::u16string(it->text);
}

TEST(EnglishStrings, EveryIdOnceInOrder)
{
    const auto strings = englishStrings();
    // 5 about the modules and the message range, 11 class descriptions, 33 words, 203 messages.
    EXPECT_EQ(strings.size(), 252u);
    // With `<`, equal neighbours still count as sorted, so a repeated id passes here and needs the
    // next check. That one compares neighbours only, which is enough just because equal ids stand
    // side by side in a sorted table.
    EXPECT_TRUE(
        std::is_sorted(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.id < b.id; }));
    EXPECT_TRUE(std::adjacent_find(strings.begin(), strings.end(),
                                   [](const auto& a, const auto& b) { return a.id == b.id; }) == strings.end());
    // The range is wider than its contents: 26 ids from 114 to 139, 11 of them used.
    EXPECT_EQ(std::count_if(strings.begin(), strings.end(), [](const auto& e) { return e.id >= 114 && e.id <= 139; }),
              11);
    // 4096 to 4128 is exactly 33 ids, so with no id repeated this count also proves that the words
    // have no gap.
    EXPECT_EQ(std::count_if(strings.begin(), strings.end(), [](const auto& e) { return e.id >= 4096 && e.id <= 4128; }),
              33);
    // Both bounds are left out: 16896 and 20479 are entries themselves, counted with 100, 64321
    // and 64322 as the 5. 5 + 11 + 33 + 203 gives the 252 above, so an entry added outside these
    // ranges changes the total alone.
    EXPECT_EQ(std::count_if(strings.begin(), strings.end(), [](const auto& e) { return e.id > 16896 && e.id < 20479; }),
              203);
    for (const auto& entry : strings) {
        EXPECT_NE(entry.text, nullptr) << entry.id;
        EXPECT_FALSE(std::u16string_view(entry.text).empty()) << entry.id;
    }
}

struct Sample {
    UINT id;
    std::u16string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Sample's namespace. A
// failing sample is then named by its id.
void PrintTo(const Sample& sample, std::ostream* out)
{
    *out << "id " << sample.id;
}

class EnglishStringSample : public ::testing::TestWithParam<Sample> {};

TEST_P(EnglishStringSample, TextStandsAsWritten)
{
    EXPECT_EQ(textOf(GetParam().id), GetParam().text);
}

// The texts are compared character by character, including odd spellings, the two spaces in
// "Variance of  %1" and the trailing space of 16903. Tidying a text on one side only makes its
// sample fail.
INSTANTIATE_TEST_SUITE_P(
    Table, EnglishStringSample,
    ::testing::Values(Sample{100, u"Tolvark"}, Sample{64321, u"9, 0, 0, 0"}, Sample{64322, u"Tolvark"},
                      Sample{16896, u"First error (no need to be localized)"},
                      Sample{20479, u"Last error (no need to be localized)"}, Sample{114, u"QXTotallerNodeID Class"},
                      Sample{139, u"DrillReportPartContext Class"}, Sample{4096, u"Others"},
                      Sample{4111, u"Variance of  %1"}, Sample{4127, u"True"}, Sample{4128, u"False"},
                      Sample{16897, u"The remote agent is not set"},
                      Sample{16903, u"Modifications to running total fields are not supported in DataDefController. "},
                      Sample{16930, u"The table link \"%1\" -> \"%2\" does not exist."},
                      Sample{16969, u"The field is not in the result field collection of the data defintion."},
                      Sample{16977, u"Cannot perfom Top N sort on the field."},
                      Sample{16985, u"There is no defined named groups in sepecified group options."},
                      Sample{17095,
                             u"The option value \"%1\" given in DataDefController::GetPromptParameterFields() is not "
                             u"supported."},
                      Sample{17122, u"The Hyperlink type is not valid for this type of object."},
                      // Gaps in the message range stay gaps.
                      Sample{16904, u"<none>"}, Sample{17121, u"<none>"}, Sample{115, u"<none>"}));

// The main table goes by 4105 (0x1009), while the built module below reports 0x0409 for the same
// strings. The data pointers are compared, so a copy of the table would fail even with equal
// texts.
TEST(EnglishStrings, MainTableIsTheEnglishTableAsLanguage4105)
{
    const auto& table = mainStringTable();
    EXPECT_EQ(table.language, 4105);
    EXPECT_EQ(table.strings, englishStrings().data());
    EXPECT_EQ(table.count, englishStrings().size());
}

TEST(EnglishStrings, VersionTextIsTheVersionOurModulesCarry)
{
    // The constructor gets a table and a path but no version number. The table's text 64321, "9,
    // 0, 0, 0", corresponds to 0x09000000, with the 9 in the top byte.
    const _res_util::ResourceModule main(mainStringTable(), "/opt/tolvark/libtolvark.so");
    EXPECT_EQ(main.version(), tolvark::resources::resModuleVersion);
    // The literal pins the number itself: changing the text and resModuleVersion together would
    // still pass the line above, but not this one.
    EXPECT_EQ(main.version(), 0x09000000u);
}

// unique_ptr does not call its deleter for a null pointer, so dlclose is not reached when dlopen
// fails. It does run when an ASSERT leaves the test early.
struct LibraryCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

TEST(EnglishResourceModule, ExportsTheEnglishTableAtTheRightVersion)
{
    const std::unique_ptr<void, LibraryCloser> library(dlopen(TOLVARK_RES_ENGLISH, RTLD_NOW | RTLD_LOCAL));
    ASSERT_NE(library, nullptr) << dlerror();
    const auto version = reinterpret_cast<tolvark::resources::GetResDllVersionFunction>(
        dlsym(library.get(), tolvark::resources::versionExportName));
    const auto tableOf = reinterpret_cast<tolvark::resources::GetResStringTableFunction>(
        dlsym(library.get(), tolvark::resources::tableExportName));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(tableOf, nullptr);

    EXPECT_EQ(version(), 0x09000000u);
    // The table lies inside the library, so it may be read only while `library` is still open,
    // which here is until the test ends.
    const auto* table = tableOf();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->language, 0x0409);
    // Has to be an ASSERT: the loop indexes englishStrings() up to the module's count and would
    // run past its end if the module had more entries.
    ASSERT_EQ(table->count, englishStrings().size());
    for (std::uint32_t i = 0; i < table->count; ++i) {
        EXPECT_EQ(table->strings[i].id, englishStrings()[i].id);
        // The texts are pointers into two different binaries, so they are wrapped in views to
        // compare characters and not addresses.
        EXPECT_EQ(std::u16string_view(table->strings[i].text), std::u16string_view(englishStrings()[i].text));
    }
}

TEST(EnglishResourceModule, ExportsItsVersionAndItsTableOnly)
{
    std::set<std::string> names;
    for (const testsupport::DynamicSymbol& symbol : testsupport::exportedSymbols(TOLVARK_RES_ENGLISH)) {
        names.insert(symbol.demangled);
    }
    // Set equality works both ways: a missing export fails, and so does any further symbol that
    // becomes visible.
    EXPECT_EQ(names,
              (std::set<std::string>{tolvark::resources::versionExportName, tolvark::resources::tableExportName}));
}

TEST(EnglishResourceModule, IsFoundBesideTheMainModuleForEnglish)
{
    // The module is built into the folder the library itself is built into.
    const auto folder = std::filesystem::path(TOLVARK_RES_ENGLISH).parent_path();
    // The table comes from this process; the path supplies the folder to search.
    const _res_util::ResourceModule main(mainStringTable(), (folder / "libtolvark.so").string());

    const auto module = _res_util::LoadResourceDLL(main, 0x0409);

    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->path(), (folder / "Tolvark_RES_ENU.so").string());
    EXPECT_EQ(module->language(), 0x0409);
    // find gives an optional, so a missing id compares unequal here instead of being dereferenced.
    EXPECT_EQ(module->find(17052), std::u16string_view(u"A subreport name is required."));
}

}  // namespace
