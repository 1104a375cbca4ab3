// The resource-module manager with real modules: texts in the caller's language, each language
// searched for once however many threads ask, and the default module's load/unload cycle.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "shared/lib/res_util.h"
#include "tests/tolvark/resources/ResModuleFolder.h"

namespace {

using namespace tolvark::resources::testing;
using _res_util::CResourceDLLManager;
using _res_util::ResourceModulePtr;

// Drives CResourceDLLManager with real modules copied into a scratch folder, from one thread
// through load and from several through onManyThreads. A module has to be in the folder before the
// first lookup of its language, because the manager remembers the outcome of that search, even a
// failed one. The default module is set either directly with SetModules or by LoadDefaultModule,
// which follows the user's language; 1024 asks for that default. Each module has its own wording
// for id 4127 ("Benar", "Wahr", "True"), so a text shows which module answered.
constexpr LANGID indonesian = 0x0421;
constexpr LANGID german = 0x0407;
constexpr LANGID french = 0x040C;

std::u16string load(CResourceDLLManager& manager, LANGID langId, UINT id)
{
    // The old content makes an untouched output visible: a lookup that returned 0 but left "stale"
    // would fail the length check, 0 against 5.
    std::u16string text = u"stale";
    const UINT length = manager.LoadString(langId, id, text);
    EXPECT_EQ(length, text.size());
    return text;
}

// Runs `body` on several threads released together, and gives back what each returned.
template <typename Body>
std::vector<ResourceModulePtr> onManyThreads(Body body)
{
    constexpr int threadCount = 8;
    // Sized before the threads start, so each thread writes only its own element and the vector
    // never reallocates under them; no lock is needed.
    std::vector<ResourceModulePtr> results(threadCount);
    // The count must equal the number of threads: with fewer arrivals, all of them would wait
    // forever.
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // `i` is copied because the loop goes on changing it. The rest is taken by reference,
        // which holds because every thread is joined before this function returns.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = body();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return results;
}

// A main module in a scratch folder, and a manager of its own for it; each test puts the resource
// modules it needs into the folder.
class ResourceManager : public ::testing::Test {
protected:
    // The order of these members matters: main needs the folder's path and manager needs main.
    // Destruction runs backwards, so the folder is deleted last.
    ResModuleFolder folder;
    const ResourceModulePtr main = folder.mainModule();
    CResourceDLLManager manager{main};
};

// The same, for a user whose language is Indonesian.
class ResourceManagerOfIndonesianUser : public ResourceManager {
protected:
    // Set after the base class has built the manager, so these tests rely on the language being
    // read when a module is asked for, not at construction.
    ScopedEnv language{"LC_ALL", "id_ID.UTF-8"};
};

TEST_F(ResourceManager, MessagesInTwoLanguagesAndTheDefaultForOthers)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    folder.add("Tolvark_RES_DE.so", germanModule);
    manager.SetModules(main, main);

    EXPECT_EQ(load(manager, indonesian, 16897), u"Agen jarak jauh belum diatur");
    EXPECT_EQ(load(manager, german, 16897), u"Der Remote-Agent ist nicht gesetzt");
    EXPECT_EQ(load(manager, german, 4109), u"Summe von %1");
    EXPECT_EQ(load(manager, french, 16897), u"The remote agent is not set");
    // 99 is in neither the German module nor the main table; the result is an empty text and
    // length 0.
    EXPECT_EQ(load(manager, german, 99), u"");
}

TEST_F(ResourceManager, MissingLanguageIsSearchedOnceThenAnsweredByTheDefault)
{
    folder.add("Tolvark_RES_DEU.so", germanModule);
    // Loaded without the manager, so a German default can be told from the main module: the
    // fallback text is "Wahr", not "True".
    const auto defaultModule = _res_util::LoadResourceDLL(*main, german);
    ASSERT_NE(defaultModule, nullptr);
    manager.SetModules(main, defaultModule);

    EXPECT_EQ(manager.GetResourceModule(indonesian), defaultModule);
    // A module that turns up later is not looked for again.
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    EXPECT_EQ(manager.GetResourceModule(indonesian), defaultModule);
    EXPECT_EQ(load(manager, indonesian, 4127), u"Wahr");
}

TEST_F(ResourceManager, WithoutDefaultAMissingLanguageGetsTheMainModule)
{
    EXPECT_EQ(manager.GetResourceModule(indonesian), main);
    EXPECT_EQ(load(manager, indonesian, 4128), u"False");
}

TEST_F(ResourceManagerOfIndonesianUser, UserDefaultLanguageGivesTheDefaultModuleWithoutSearching)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    manager.SetModules(main, main);

    // The Indonesian module is in the folder, yet the default set above wins; "Benar" below would
    // mean that a search took place.
    EXPECT_EQ(manager.GetResourceModule(1024), main);
    EXPECT_EQ(load(manager, 1024, 4127), u"True");
}

TEST_F(ResourceManager, ConcurrentFirstLookupsLoadTheModuleOnce)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);

    const auto results = onManyThreads([&] { return manager.GetResourceModule(indonesian); });

    ASSERT_NE(results.front(), nullptr);
    // Equal pointers alone would also result if every thread had fallen back to the main module;
    // the text rules that out.
    EXPECT_EQ(textOf(results.front(), 4127), u"Benar");
    for (const auto& module : results) {
        EXPECT_EQ(module, results.front());
    }
    EXPECT_EQ(manager.GetResourceModule(indonesian), results.front());
}

TEST_F(ResourceManagerOfIndonesianUser, DefaultModuleLoadsOncePerCycle)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);

    const auto loaded = onManyThreads([&] { return manager.LoadDefaultModule(); });

    // LoadDefaultModule falls back to the main module, and then the comparisons below would hold
    // without anything having been loaded.
    ASSERT_NE(loaded.front(), main);
    EXPECT_EQ(textOf(loaded.front(), 4127), u"Benar");
    for (const auto& module : loaded) {
        EXPECT_EQ(module, loaded.front());
    }
    EXPECT_EQ(manager.GetResourceModule(1024), loaded.front());
    EXPECT_EQ(manager.LoadDefaultModule(), loaded.front());
}

TEST_F(ResourceManagerOfIndonesianUser, UnloadKeepsTheOldDefaultAliveForItsHoldersAndReloadFindsItAgain)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    const auto firstDefault = manager.LoadDefaultModule();
    ASSERT_NE(firstDefault, main);

    manager.UnloadDefaultModule();

    EXPECT_EQ(manager.GetResourceModule(1024), main);
    EXPECT_EQ(load(manager, 1024, 4127), u"True");
    // Still readable: the library stays open while someone holds the module.
    EXPECT_EQ(textOf(firstDefault, 4127), u"Benar");
    const auto secondDefault = manager.LoadDefaultModule();
    // Compared with main only, which leaves open whether the reload gives a new object or the one
    // still held by firstDefault.
    EXPECT_NE(secondDefault, main);
    EXPECT_EQ(textOf(secondDefault, 16897), u"Agen jarak jauh belum diatur");
}

TEST_F(ResourceManagerOfIndonesianUser, NoModuleForTheUserLanguageMakesTheMainModuleTheDefault)
{
    folder.add("Tolvark_RES_DEU.so", germanModule);

    EXPECT_EQ(manager.LoadDefaultModule(), main);
    EXPECT_EQ(manager.GetResourceModule(1024), main);
    // The failed search for the user's language does not keep other languages from being found.
    EXPECT_EQ(manager.GetResourceModule(german)->language(), german);
}

TEST_F(ResourceManagerOfIndonesianUser, LookupsDuringUnloadAndReloadAlwaysGetAUsableModule)
{
    folder.add("Tolvark_RES_IND.so", indonesianModule);
    manager.LoadDefaultModule();

    std::thread cycler([&] {
        for (int i = 0; i < 50; ++i) {
            manager.UnloadDefaultModule();
            manager.LoadDefaultModule();
        }
    });
    const auto seen = onManyThreads([&] {
        // Holding the pointer keeps the module usable while its text is read, even if the cycler
        // unloads the default in between.
        ResourceModulePtr last;
        for (int i = 0; i < 200; ++i) {
            last = manager.GetResourceModule(1024);
            const auto text = textOf(last, 4127);
            if (text != u"Benar" && text != u"True") {
                return ResourceModulePtr();
            }
        }
        return last;
    });
    cycler.join();

    for (const auto& module : seen) {
        EXPECT_NE(module, nullptr);
    }
}

}  // namespace
