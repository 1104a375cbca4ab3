// Tests of activation: the in-process class table, CLSID lookup in a registry file and ProgIDs.
#include "platform/com/Activation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TaskMemory.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryStore;
using com::registry::RegistryValue;
using platform::com::ClassFactory;
using platform::com::ComObject;
using platform::com::ComPtr;

// Exercises class activation with a registry file of its own for each test: class objects
// registered in the process table, libraries found through a CLSID's InprocServer32 key, and
// translation between ProgIDs and CLSIDs. Widgets answer with a number fixed at compile time, so a
// test can tell which factory made an object, and a shared counter shows their destruction. Many
// failure checks preset the out-parameter to a junk address to prove that the call clears it.
// Tests that load the icon library run their bodies in a child process and report back through its
// exit code.
struct IWidget : IUnknown {
    static constexpr IID iid = platform::com::guid("{2D0C7F4A-9E51-4B0B-8C2E-51A7D3E90B01}");
    virtual int kind() = 0;

protected:
    // Protected and not virtual, so nobody can delete a widget through this interface; its life
    // ends through Release.
    ~IWidget() = default;
};

constexpr CLSID CLSID_Widget = platform::com::guid("{2D0C7F4A-9E51-4B0B-8C2E-51A7D3E90B10}");
constexpr CLSID CLSID_OtherWidget = platform::com::guid("{2D0C7F4A-9E51-4B0B-8C2E-51A7D3E90B11}");
// No test puts a factory for this class into the process table, so what a lookup finds depends on
// the registry alone.
constexpr CLSID CLSID_Unregistered = platform::com::guid("{2D0C7F4A-9E51-4B0B-8C2E-51A7D3E90BFF}");
// A class of the icon library, a real component library the activation can load.
constexpr CLSID CLSID_MorvathIcon = platform::com::guid("{DEE4BC3A-DBDD-40F9-9C7C-83AA286BC89D}");

// Shared by all Widget instantiations and set back to zero in SetUp.
int widgetsDestroyed = 0;

// Each Kind is a type of its own with its own factory, which lets two factories under one CLSID be
// told apart by what kind() returns.
template <int Kind>
class Widget final : public ComObject<Widget<Kind>, IWidget> {
public:
    int kind() override { return Kind; }

private:
    // The constructor is private, so the base needs friendship to reach it and tests have to get
    // their widgets through a factory.
    friend class ComObject<Widget<Kind>, IWidget>;
    Widget() = default;
    ~Widget() override { ++widgetsDestroyed; }
};

// Hands the class factory out as plain IUnknown, the form registration takes. The check is an
// EXPECT because GoogleTest's ASSERT macros only work in functions returning void.
template <typename T>
ComPtr<IUnknown> factoryOf()
{
    ComPtr<IUnknown> factory;
    EXPECT_EQ(ClassFactory<T>::Create(nullptr, IID_IUnknown, factory.putVoid()), S_OK);
    return factory;
}

// Registrations made by one test are revoked when it ends, so the process table stays clean.
class Registration {
public:
    Registration(REFCLSID clsid, const ComPtr<IUnknown>& classObject)
    {
        EXPECT_EQ(platform::com::registerClassObject(clsid, classObject, &cookie_), S_OK);
    }
    ~Registration() { revoke(); }
    // May be called more than once: clearing the cookie turns the destructor's call into a no-op
    // after a test has revoked by hand. A cookie of 0 means that nothing is registered.
    void revoke()
    {
        if (cookie_ != 0) {
            EXPECT_EQ(platform::com::revokeClassObject(cookie_), S_OK);
            cookie_ = 0;
        }
    }
    DWORD cookie() const { return cookie_; }

private:
    DWORD cookie_ = 0;
};

std::string clsidKey(REFCLSID clsid)
{
    return "HKEY_CLASSES_ROOT\\CLSID\\" + platform::com::formatGuidUtf8(clsid);
}

// Also used to overwrite a value, so creating a key that already exists has to return Ok. A failed
// ASSERT leaves this helper only; the calling test goes on.
void setDefaultValue(RegistryStore& store, const std::string& key, const std::string& text)
{
    ASSERT_EQ(store.createKey(key), RegistryError::Ok);
    ASSERT_EQ(store.setValue(key, "", RegistryValue::string(text)), RegistryError::Ok);
}

class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widgetsDestroyed = 0;
        ASSERT_FALSE(folder_.path().empty());
        store_ = std::make_unique<RegistryStore>(folder_.path() / "registry.txt");
    }

    void setDefault(const std::string& key, const std::string& text) { setDefaultValue(*store_, key, text); }

    // Declared before the store so that it is destroyed after it: the store is gone by the time
    // its folder is cleaned up.
    com::registry::test::TempFolder folder_;
    std::unique_ptr<RegistryStore> store_;
};

TEST_F(ActivationTest, RegisteredClassIsCreatableByClsid)
{
    Registration registration(CLSID_Widget, factoryOf<Widget<1>>());
    ComPtr<IWidget> widget;
    ASSERT_EQ(platform::com::createInstance(*store_, CLSID_Widget, nullptr, CLSCTX_INPROC_SERVER, IWidget::iid,
                                            widget.putVoid()),
              S_OK);
    EXPECT_EQ(widget->kind(), 1);
    // Drops the last reference. A count of 1 afterwards shows that neither the factory nor the
    // table kept the widget alive.
    widget.reset();
    EXPECT_EQ(widgetsDestroyed, 1);
}

TEST_F(ActivationTest, PublicEntryPointsFindTheClassTable)
{
    // CoGetClassObject and CoCreateInstance take no store, so this registration in the process
    // table is what lets them find the class.
    Registration registration(CLSID_Widget, factoryOf<Widget<1>>());
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_Widget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid()),
              S_OK);
    ComPtr<IWidget> widget;
    ASSERT_EQ(CoCreateInstance(CLSID_Widget, nullptr, CLSCTX_INPROC_SERVER, IWidget::iid, widget.putVoid()), S_OK);
    EXPECT_EQ(widget->kind(), 1);

    void* out = reinterpret_cast<void*>(0x1);
    int reserved = 0;
    // The reserved argument must be null; anything else is refused even though the class is
    // registered, and the out-parameter is still cleared.
    EXPECT_EQ(CoGetClassObject(CLSID_Widget, CLSCTX_INPROC_SERVER, &reserved, IID_IClassFactory, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoGetClassObject(CLSID_Widget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ActivationTest, AggregationIsRefusedThroughActivation)
{
    Registration registration(CLSID_Widget, factoryOf<Widget<1>>());
    // Any live object can play the outer one; a second factory is simply at hand.
    ComPtr<IUnknown> outer = factoryOf<Widget<2>>();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(
        platform::com::createInstance(*store_, CLSID_Widget, outer.get(), CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
        CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ActivationTest, RevokeRemovesTheClassAndReleasesItsObject)
{
    ComPtr<IClassFactory> watched;
    {
        // The temporary pointer from factoryOf is gone at the end of this statement, which leaves
        // the table as the factory's only owner until the lookup below adds a reference.
        Registration registration(CLSID_Widget, factoryOf<Widget<1>>());
        ASSERT_EQ(platform::com::getClassObject(*store_, CLSID_Widget, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                                                watched.putVoid()),
                  S_OK);
        // The table and this test hold one reference each; AddRef shows the count.
        EXPECT_EQ(watched->AddRef(), 3u);
        watched->Release();
        // Copied first, because revoke() sets the stored cookie to 0 and the second revocation
        // below needs the real one.
        const DWORD cookie = registration.cookie();
        registration.revoke();
        // The table's reference is gone: one held by watched plus the one just added makes 2. The
        // Release that follows undoes the probe.
        EXPECT_EQ(watched->AddRef(), 2u);
        watched->Release();
        EXPECT_EQ(platform::com::revokeClassObject(cookie), E_INVALIDARG) << "a cookie is revoked once";
    }
    void* out = reinterpret_cast<void*>(0x1);
    // The factory still lives through watched, yet the lookup fails: being in the table counts,
    // not whether the object exists.
    EXPECT_EQ(platform::com::getClassObject(*store_, CLSID_Widget, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ActivationTest, NewestRegistrationWinsUntilRevoked)
{
    // Two registrations of one CLSID may stand side by side; the third, under another CLSID, shows
    // that the choice is made per class.
    Registration first(CLSID_Widget, factoryOf<Widget<1>>());
    Registration second(CLSID_Widget, factoryOf<Widget<2>>());
    Registration other(CLSID_OtherWidget, factoryOf<Widget<3>>());
    auto kindOf = [this](REFCLSID clsid) {
        ComPtr<IWidget> widget;
        const HRESULT hr = platform::com::createInstance(*store_, clsid, nullptr, CLSCTX_INPROC_SERVER, IWidget::iid,
                                                         widget.putVoid());
        // -1 stands for a failed activation, a value none of the widgets here returns.
        return SUCCEEDED(hr) ? widget->kind() : -1;
    };
    EXPECT_EQ(kindOf(CLSID_Widget), 2);
    EXPECT_EQ(kindOf(CLSID_OtherWidget), 3);
    // Revoking the newer registration uncovers the older one, so kind() goes from 2 back to 1.
    second.revoke();
    EXPECT_EQ(kindOf(CLSID_Widget), 1);
    EXPECT_NE(first.cookie(), other.cookie());
}

TEST_F(ActivationTest, RegisterRejectsBadArguments)
{
    // Starts at 99 so that the check for 0 proves the failing call wrote to it.
    DWORD cookie = 99;
    EXPECT_EQ(platform::com::registerClassObject(CLSID_Widget, nullptr, &cookie), E_INVALIDARG);
    EXPECT_EQ(cookie, 0u);
    // A missing cookie pointer has its own code, E_POINTER, while a missing class object gives
    // E_INVALIDARG.
    EXPECT_EQ(platform::com::registerClassObject(CLSID_Widget, factoryOf<Widget<1>>(), nullptr), E_POINTER);
    EXPECT_EQ(platform::com::revokeClassObject(0), E_INVALIDARG);
}

// One registry state and the code a lookup must return for it; prepare runs on a store opened
// after the file was deleted.
struct RegistryCase {
    const char* name;
    std::function<void(RegistryStore&)> prepare;
    DWORD clsctx;
    HRESULT expected;
};

TEST_F(ActivationTest, RegistryLookupFailuresHaveTheirCodes)
{
    const std::string server = clsidKey(CLSID_Unregistered) + "\\InprocServer32";
    // The last two cases register the same library and differ only in the context. With
    // CLSCTX_INPROC_SERVER the lookup gets as far as the missing entry point; with 0 it reports an
    // unregistered class.
    const std::vector<RegistryCase> cases = {
        {"no key at all", [](RegistryStore&) {}, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"CLSID key without a server",
         [](RegistryStore& store) { ASSERT_EQ(store.createKey(clsidKey(CLSID_Unregistered)), RegistryError::Ok); },
         CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"server key without a path",
         [server](RegistryStore& store) { ASSERT_EQ(store.createKey(server), RegistryError::Ok); },
         CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"library missing",
         [server](RegistryStore& store) { setDefaultValue(store, server, "/nonexistent/libnothing.so"); },
         CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
        // A real library that loads but has no entry point.
        {"library without DllGetClassObject",
         [server](RegistryStore& store) { setDefaultValue(store, server, "libm.so.6"); }, CLSCTX_INPROC_SERVER,
         HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
        {"no in-process context asked", [server](RegistryStore& store) { setDefaultValue(store, server, "libm.so.6"); },
         0, REGDB_E_CLASSNOTREG},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The case before left its keys in this file. Deleting it and then opening a new store
        // keeps them out of this case; the store made by SetUp was opened while the file could
        // still exist.
        std::filesystem::remove(folder_.path() / "registry.txt");
        store_ = std::make_unique<RegistryStore>(folder_.path() / "registry.txt");
        c.prepare(*store_);
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(platform::com::getClassObject(*store_, CLSID_Unregistered, c.clsctx, IID_IClassFactory, &out),
                  c.expected);
        EXPECT_EQ(out, nullptr);
        out = reinterpret_cast<void*>(0x1);
        // createInstance has to pass on the code of the failed class lookup unchanged, so both
        // calls share one expected value.
        EXPECT_EQ(platform::com::createInstance(*store_, CLSID_Unregistered, nullptr, c.clsctx, IWidget::iid, &out),
                  c.expected);
        EXPECT_EQ(out, nullptr);
    }
}

// Looking a class up allocates (key names, the class cache); running out of memory there is a
// result code and an empty out-parameter, never an exception out of the activation functions.
TEST_F(ActivationTest, RunningOutOfMemoryDuringLookupIsAResultCode)
{
    // Written while memory is still available, so that the failure can only come from the lookup
    // itself.
    setDefault(clsidKey(CLSID_Unregistered) + "\\InprocServer32", "libm.so.6");
    void* out = reinterpret_cast<void*>(0x1);
    HRESULT hr = S_OK;
    {
        // Kept to a small scope so that allocation works again before the results are compared and
        // reported.
        testsupport::FailingAllocation failing;
        EXPECT_NO_THROW(hr = platform::com::getClassObject(*store_, CLSID_Unregistered, CLSCTX_INPROC_SERVER,
                                                           IID_IClassFactory, &out));
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    // Set back to junk, as the first call has already nulled it and would hide a second call that
    // leaves it alone.
    out = reinterpret_cast<void*>(0x1);
    {
        testsupport::FailingAllocation failing;
        EXPECT_NO_THROW(hr = platform::com::createInstance(*store_, CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER,
                                                           IWidget::iid, &out));
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
    // With memory back the same lookup reaches the library, which has no entry point.
    EXPECT_EQ(platform::com::getClassObject(*store_, CLSID_Unregistered, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out),
              HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
}

// These load a real component library (the icon library) through the registry. They run in a
// child process each, so the library's first use, which the export tests check, stays theirs.
using ActivationCacheDeathTest = ActivationTest;

// A class resolved once is kept (per thread and for the process) while its registration is
// unchanged; every change this process writes counts at the next lookup, on every thread.
void resolvedClassFollowsThisProcessesRegistration(RegistryStore& store)
{
    const std::string server = clsidKey(CLSID_MorvathIcon) + "\\InprocServer32";
    // The factory is released on return, so the test itself keeps no class object alive between
    // lookups.
    const auto lookUp = [&] {
        ComPtr<IClassFactory> factory;
        return platform::com::getClassObject(store, CLSID_MorvathIcon, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                                             factory.putVoid());
    };
    const auto lookUpElsewhere = [&] {
        // Starts as a failure so that the result can only come from the lookup. A new thread has
        // no cache of its own yet, so it depends on the process's cache or the registry.
        HRESULT hr = E_UNEXPECTED;
        std::thread([&] { hr = lookUp(); }).join();
        return hr;
    };
    const auto lookUpOnAThreadThatKeepsItsCache = [&](const std::function<void()>& change) {
        // One thread resolves the class (filling its own cache), waits while the change is made,
        // then looks again.
        std::promise<void> resolved;
        std::promise<void> changed;
        HRESULT before = E_UNEXPECTED;
        HRESULT after = E_UNEXPECTED;
        std::thread worker([&] {
            before = lookUp();
            // The second lookup runs against a filled cache. It is skipped after a failure so that
            // the first error is the one reported.
            before = SUCCEEDED(before) ? lookUp() : before;
            resolved.set_value();
            // Keeps the thread alive across the change; a new thread would begin with an empty
            // cache and prove nothing about a stale one.
            changed.get_future().wait();
            after = lookUp();
        });
        // The change must not begin until the worker has resolved the class, or the lookups before
        // it could already see the new state.
        resolved.get_future().wait();
        change();
        // Reached even if an ASSERT inside change fails, since that returns from the lambda only;
        // the worker is therefore not left waiting.
        changed.set_value();
        // Joined before before and after are read, as the worker writes them without a lock.
        worker.join();
        return std::pair{before, after};
    };

    setDefaultValue(store, server, SARVENNAICON_LIBRARY);
    // Three lookups: the library loaded, then the process's cache, then this thread's.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lookUp(), S_OK) << i;
    }
    EXPECT_EQ(lookUpElsewhere(), S_OK);

    // Pointed at a library without the entry point: the kept class object must not answer.
    setDefaultValue(store, server, "libm.so.6");
    // The key still exists but names another library, so the expected error is the missing entry
    // point, not an unregistered class.
    EXPECT_EQ(lookUp(), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(lookUpElsewhere(), HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));

    // Pointing back to the icon library must work at once too: the failed lookups must not be
    // remembered.
    setDefaultValue(store, server, SARVENNAICON_LIBRARY);
    EXPECT_EQ(lookUp(), S_OK);
    EXPECT_EQ(lookUp(), S_OK);

    // Unregistered while another thread holds the class in its own cache.
    const auto [before, after] = lookUpOnAThreadThatKeepsItsCache(
        [&] { ASSERT_EQ(store.deleteKeyTree(clsidKey(CLSID_MorvathIcon)), RegistryError::Ok); });
    EXPECT_EQ(before, S_OK);
    EXPECT_EQ(after, REGDB_E_CLASSNOTREG);
    // The worker's lookups are over; this thread held the class in its own cache as well and must
    // drop it too.
    EXPECT_EQ(lookUp(), REGDB_E_CLASSNOTREG);

    // Registered again: found at once, here and there.
    setDefaultValue(store, server, SARVENNAICON_LIBRARY);
    EXPECT_EQ(lookUp(), S_OK);
    EXPECT_EQ(lookUpElsewhere(), S_OK);
}

// Another writer of the file (another process, here a second store on the same file) is noticed
// once the change stamp is looked at again, which happens within a short time.
void resolvedClassFollowsAnotherWriter(RegistryStore& store, const std::filesystem::path& file)
{
    const std::string server = clsidKey(CLSID_MorvathIcon) + "\\InprocServer32";
    setDefaultValue(store, server, SARVENNAICON_LIBRARY);
    const auto lookUp = [&] {
        ComPtr<IClassFactory> factory;
        return platform::com::getClassObject(store, CLSID_MorvathIcon, CLSCTX_INPROC_SERVER, IID_IClassFactory,
                                             factory.putVoid());
    };
    // Looked up twice so that the class is cached before the other store touches the file.
    ASSERT_EQ(lookUp(), S_OK);
    ASSERT_EQ(lookUp(), S_OK);

    // Writes made through this store do not pass through the first one, which has to learn of them
    // from the file.
    RegistryStore other(file);
    ASSERT_EQ(other.deleteKeyTree(clsidKey(CLSID_MorvathIcon)), RegistryError::Ok);
    // Polled, not timed: the bound only keeps a broken cache from hanging the test.
    HRESULT hr = S_OK;
    // One limit of ten seconds covers both polling loops, not ten seconds for each.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends on a changed result or at the limit; the check after the loop tells the two apart.
    while ((hr = lookUp()) == S_OK && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);

    setDefaultValue(other, server, SARVENNAICON_LIBRARY);
    // Now the other way round: a lookup that failed a moment ago must start to succeed once the
    // other writer restores the key.
    while ((hr = lookUp()) != S_OK && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(hr, S_OK);
}

TEST_F(ActivationCacheDeathTest, ResolvedClassFollowsThisProcessesRegistrationAtOnce)
{
    // Failures recorded in the child do not reach the parent's test result, so they are turned
    // into exit code 1, and anything but 0 fails the test here.
    EXPECT_EXIT(
        {
            resolvedClassFollowsThisProcessesRegistration(*store_);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ActivationCacheDeathTest, ResolvedClassFollowsAnotherWritersChange)
{
    EXPECT_EXIT(
        {
            resolvedClassFollowsAnotherWriter(*store_, folder_.path() / "registry.txt");
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ActivationTest, UnreadableRegistryIsNotAnUnregisteredClass)
{
    {
        // The inner scope closes the stream, so the text is on disk before the store reads the
        // file.
        std::ofstream file(folder_.path() / "corrupt.txt");
        file << "this is not a registry file {{{\n";
    }
    RegistryStore corrupt(folder_.path() / "corrupt.txt");
    // Makes sure the text really fails to load; otherwise the lookup below would be testing a
    // registry that is merely empty.
    ASSERT_NE(corrupt.loadError(), RegistryError::Ok);
    void* out = reinterpret_cast<void*>(0x1);
    // The caller must be able to tell a registry that could not be read from a class that is not
    // in it, hence REGDB_E_READREGDB and not REGDB_E_CLASSNOTREG.
    EXPECT_EQ(platform::com::getClassObject(corrupt, CLSID_Unregistered, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out),
              REGDB_E_READREGDB);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ActivationTest, ProgIdRoundTrip)
{
    const std::string clsidText = platform::com::formatGuidUtf8(CLSID_Widget);
    // The two directions are separate entries: the ProgID's key names the CLSID, and the CLSID's
    // key names the ProgID. Each translation needs its own.
    setDefault("HKEY_CLASSES_ROOT\\Vurno.Widget\\CLSID", clsidText);
    setDefault(clsidKey(CLSID_Widget) + "\\ProgID", "Vurno.Widget");

    CLSID clsid{};
    ASSERT_EQ(platform::com::clsidFromProgId(*store_, u"Vurno.Widget", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Widget);
    // Key names compare without case, as ProgIDs are typed by people.
    ASSERT_EQ(platform::com::clsidFromProgId(*store_, u"vurno.widget", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Widget);

    char16_t* progId = nullptr;
    ASSERT_EQ(platform::com::progIdFromClsid(*store_, clsid, &progId), S_OK);
    ASSERT_NE(progId, nullptr);
    EXPECT_EQ(std::u16string(progId), u"Vurno.Widget");
    // The returned text belongs to the caller and must be freed as COM task memory.
    CoTaskMemFree(progId);
}

struct ProgIdCase {
    const char* name;
    const char16_t* progId;
    HRESULT expected;
};

TEST_F(ActivationTest, ProgIdFailuresHaveTheirCodes)
{
    setDefault("HKEY_CLASSES_ROOT\\Vurno.Good\\CLSID", platform::com::formatGuidUtf8(CLSID_Widget));
    // The key exists but has no CLSID below it. That counts as an unregistered class, whereas a
    // ProgID without any key is an invalid class string.
    ASSERT_EQ(store_->createKey("HKEY_CLASSES_ROOT\\Vurno.NoClsid"), RegistryError::Ok);
    setDefault("HKEY_CLASSES_ROOT\\Vurno.BadClsid\\CLSID", "{not-a-guid}");
    // The separator case would lead to a real key, HKEY_CLASSES_ROOT\Vurno.Good\CLSID, if the text
    // were simply appended to the root; it must be refused as a ProgID instead.
    const ProgIdCase cases[] = {
        {"registered", u"Vurno.Good", S_OK},
        {"unknown ProgID", u"Vurno.Missing", CO_E_CLASSSTRING},
        {"empty ProgID", u"", CO_E_CLASSSTRING},
        {"ProgID with a separator", u"Vurno.Good\\CLSID", CO_E_CLASSSTRING},
        {"ProgID without a CLSID", u"Vurno.NoClsid", REGDB_E_CLASSNOTREG},
        {"ProgID with a malformed CLSID", u"Vurno.BadClsid", REGDB_E_CLASSNOTREG},
    };
    for (const ProgIdCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a third CLSID, neither the one registered nor null, so a call that leaves it
        // untouched fails in every case.
        CLSID clsid = CLSID_OtherWidget;
        EXPECT_EQ(platform::com::clsidFromProgId(*store_, c.progId, &clsid), c.expected);
        EXPECT_EQ(clsid, SUCCEEDED(c.expected) ? CLSID_Widget : CLSID_NULL);
    }
    EXPECT_EQ(platform::com::clsidFromProgId(*store_, u"Vurno.Good", nullptr), E_POINTER);
    CLSID clsid = CLSID_Widget;
    // Missing text is a bad argument and still clears the result, while a missing result pointer
    // gives E_POINTER.
    EXPECT_EQ(platform::com::clsidFromProgId(*store_, nullptr, &clsid), E_INVALIDARG);
    EXPECT_EQ(clsid, CLSID_NULL);
}

TEST_F(ActivationTest, ProgIdOfAClassWithoutOneIsNotRegistered)
{
    // The class has a key but no ProgID below it, which gives the same code as a class that is not
    // registered.
    ASSERT_EQ(store_->createKey(clsidKey(CLSID_Widget)), RegistryError::Ok);
    char16_t* progId = reinterpret_cast<char16_t*>(0x1);
    EXPECT_EQ(platform::com::progIdFromClsid(*store_, CLSID_Widget, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
    EXPECT_EQ(platform::com::progIdFromClsid(*store_, CLSID_Widget, nullptr), E_POINTER);
}

}  // namespace
