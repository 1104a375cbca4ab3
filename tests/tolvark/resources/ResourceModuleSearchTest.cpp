// Finding a resource module beside the main module: the order of names, and refusing modules of
// another version.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shared/lib/res_module.h"
#include "tests/tolvark/resources/ResModuleFolder.h"

namespace {

using namespace tolvark::resources::testing;
using _res_util::LoadResourceDLL;

// Tests LoadResourceDLL by itself, without a manager: which file beside the main module it picks
// for a language, and when it gives none. Each case fills a new folder, searches once and compares
// the path and one text. The names are tried in the order xx, three letters, two letters. A file
// that cannot be loaded is passed over, while a library with a wrong or absent version ends the
// search with no result. Some files hold another language than their name says, so that the text
// tells which one was opened.
constexpr LANGID indonesian = 0x0421;
constexpr LANGID german = 0x0407;
// Null can serve as the marker because the real sources are path strings. It has to be recognised
// before add, which would pass it on to copy_file.
constexpr const char* garbage = nullptr;  // a file of that name that is no library

struct SearchCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // The order here is only the order of creation; all files exist before the search starts, so
    // it does not affect the result.
    std::vector<std::pair<std::string, const char*>> files;
    LANGID langId;
    const char* expectedFile;  // nullptr: no module found
    // The module's text for id 4127; not compared when no file is expected.
    std::u16string expectedTrue;
};

void PrintTo(const SearchCase& c, std::ostream* out)
{
    *out << c.name;
}

class ResourceModuleSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ResourceModuleSearch, FindsTheFirstNameThatLoads)
{
    const auto& c = GetParam();
    ResModuleFolder folder;
    for (const auto& [name, source] : c.files) {
        if (source == garbage) {
            folder.addGarbage(name);
        } else {
            folder.add(name, source);
        }
    }

    // The main module is a temporary that is gone after this statement, so the checks below use
    // the found module without it. `folder` was declared earlier and outlives both.
    const auto module = LoadResourceDLL(*folder.mainModule(), c.langId);

    // Returns here because the checks below dereference the module.
    if (c.expectedFile == nullptr) {
        EXPECT_EQ(module, nullptr);
        return;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->path(), folder.pathOf(c.expectedFile));
    EXPECT_TRUE(module->isLibrary());
    EXPECT_EQ(module->version(), tolvark::resources::resModuleVersion);
    EXPECT_EQ(textOf(module, 4127), c.expectedTrue);
}

// In ThreeLettersBeforeTwo the IN file is German, so "Benar" can only come from IND. In
// XxBeforeTheLanguage a German module (0x0407) answers a request for 0x0421: the language inside
// the file is not held against it. The last case and WrongVersionRefusedAndSearchStops differ only
// in the IND file: garbage lets the search go on to IN, but a library of version 0x08000000 ends
// it although IN would fit.
INSTANTIATE_TEST_SUITE_P(
    Names, ResourceModuleSearch,
    ::testing::Values(
        SearchCase{"NoModuleAtAll", {}, indonesian, nullptr, u""},
        SearchCase{
            "TwoLetterName", {{"Tolvark_RES_IN.so", indonesianModule}}, indonesian, "Tolvark_RES_IN.so", u"Benar"},
        SearchCase{"ThreeLettersBeforeTwo",
                   {{"Tolvark_RES_IND.so", indonesianModule}, {"Tolvark_RES_IN.so", germanModule}},
                   indonesian,
                   "Tolvark_RES_IND.so",
                   u"Benar"},
        SearchCase{"XxBeforeTheLanguage",
                   {{"Tolvark_RES_xx.so", germanModule}, {"Tolvark_RES_IND.so", indonesianModule}},
                   indonesian,
                   "Tolvark_RES_xx.so",
                   u"Wahr"},
        SearchCase{"OtherLanguageIgnored", {{"Tolvark_RES_DEU.so", germanModule}}, indonesian, nullptr, u""},
        SearchCase{
            "GermanByThreeLetters", {{"Tolvark_RES_DEU.so", germanModule}}, german, "Tolvark_RES_DEU.so", u"Wahr"},
        SearchCase{"WrongVersionRefusedAndSearchStops",
                   {{"Tolvark_RES_IND.so", outdatedModule}, {"Tolvark_RES_IN.so", indonesianModule}},
                   indonesian,
                   nullptr,
                   u""},
        SearchCase{"WrongVersionXxHidesTheLanguage",
                   {{"Tolvark_RES_xx.so", outdatedModule}, {"Tolvark_RES_IND.so", indonesianModule}},
                   indonesian,
                   nullptr,
                   u""},
        SearchCase{"WithoutVersionExportRefused",
                   {{"Tolvark_RES_IND.so", unversionedModule}, {"Tolvark_RES_IN.so", indonesianModule}},
                   indonesian,
                   nullptr,
                   u""},
        SearchCase{"UnloadableFileSkipped",
                   {{"Tolvark_RES_IND.so", garbage}, {"Tolvark_RES_IN.so", indonesianModule}},
                   indonesian,
                   "Tolvark_RES_IN.so",
                   u"Benar"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceModuleSearchBase, WithoutBaseNameStringUsesTheMainFileName)
{
    ResModuleFolder folder;
    folder.add("libtolvark_RES_IND.so", indonesianModule);
    // A decoy in German: it would be picked if the base name were still "Tolvark".
    folder.add("Tolvark_RES_IND.so", germanModule);
    // Only the version text is given, so the modules' version can still match while no base name
    // is found. The name then comes from the file: "libtolvark.so" without its ending, plus
    // "_RES_IND.so". The array and the table are locals that must outlive `main`.
    const tolvark::resources::ResString strings[] = {{_res_util::resVersionStringId, u"9, 0, 0, 0"}};
    const tolvark::resources::ResStringTable table{4105, 1, strings};
    const _res_util::ResourceModule main(table, folder.pathOf("libtolvark.so"));

    const auto module = LoadResourceDLL(main, indonesian);

    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->path(), folder.pathOf("libtolvark_RES_IND.so"));
}

TEST(ResourceModuleSearchBase, UserDefaultLanguageComesFromTheEnvironment)
{
    ResModuleFolder folder;
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    folder.add("Tolvark_RES_DEU.so", germanModule);
    // Both languages are in the folder, so "Benar" shows that id_ID was followed and not merely
    // that some module was found.
    ScopedEnv language("LC_ALL", "id_ID.UTF-8");

    EXPECT_EQ(textOf(LoadResourceDLL(*folder.mainModule(), 1024), 4127), u"Benar");
}

TEST(ResourceModuleSearchBase, MainModuleWithoutFolderFindsNothing)
{
    // dlopen would otherwise search the library path instead of the main module's folder.
    const _res_util::ResourceModule main(tolvark::resources::mainStringTable(), "libtolvark.so");
    EXPECT_EQ(LoadResourceDLL(main, indonesian), nullptr);
}

// The module lists 16897, 4127, 4128, 4109. A binary search for 4109 over that raw order would
// look at 4128, 4127 and then 16897, and miss it.
TEST(ResourceModuleSearchBase, ModuleTextsAreFoundInWhateverOrderTheModuleListsThem)
{
    ResModuleFolder folder;
    folder.add("Tolvark_RES_IN.so", indonesianModule);
    const auto module = LoadResourceDLL(*folder.mainModule(), indonesian);

    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->language(), indonesian);
    EXPECT_EQ(textOf(module, 16897), u"Agen jarak jauh belum diatur");
    EXPECT_EQ(textOf(module, 4109), u"Jumlah %1");
    // The main table does have 17122, so this shows that a module's own lookup does not fall back
    // to the English texts.
    EXPECT_EQ(textOf(module, 17122), u"<none>");
}

}  // namespace
