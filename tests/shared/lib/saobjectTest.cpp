// The frame of a call and the module lock, on a small probe class built the way every class of the
// library is: a null out-pointer is published with the unit and line, a rule of the object raises
// its message, a failing inner call is chained at each method it passes, and objects keep the
// module (and its resources) loaded from construction to destruction.
#include "shared/lib/saobject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Utf.h"
#include "shared/lib/error_message.h"
#include "shared/lib/log_sa_error.h"
#include "shared/lib/rescommodule.h"
#include "tests/platform/com/FailingAllocation.h"
#include "tests/platform/com/RegistryTestSupport.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace sa_error::test;

// Identifier of the string whose text the tests below expect as "The remote agent is not set".
constexpr UINT remoteAgentNotSet = 16897;

// The probe's COM interface: a property with a rule to break, and a call that passes from one
// probe to the next.
struct IFrameProbe : IUnknown {
    static constexpr IID iid = platform::com::guid("{5C1B8E70-2A4D-4F0E-9B36-7D2E91A0C401}");
    virtual HRESULT get_Value(LONG* value) = 0;
    virtual HRESULT put_Value(LONG value) = 0;
    // Asks the next probe to relay, or fails with the probe's own message at the end of the row.
    virtual HRESULT Relay() = 0;

protected:
    // Protected and not virtual, so nobody can delete a probe through the interface; it goes away
    // through Release.
    ~IFrameProbe() = default;
};

// Each public method runs its body inside frame, which turns whatever is thrown there into a
// returned HRESULT. raise breaks off with a message from the string table, and call does the same
// for a failed inner call while adding an entry to its chain.
class CFrameProbe final : public ComObject<CFrameProbe, IFrameProbe>, public SAObject {
public:
    static constexpr bool aggregatable = true;

    // This name becomes the unit in the object's errors, and the tests look for it as the source
    // file.
    CFrameProbe() : SAObject("frameprobe") {}

    HRESULT get_Value(LONG* value) override
    {
        // The out-pointer is checked before the frame is entered, so the body may write through it
        // without a test of its own.
        if (HRESULT hr = checkPointer(value); FAILED(hr)) {
            return hr;
        }
        return frame([&] {
            *value = value_;
            return S_OK;
        });
    }
    HRESULT put_Value(LONG value) override
    {
        return frame([&] {
            // The check comes before the assignment, and raise does not come back, so a refused
            // value leaves the old one in place.
            if (value < 0) {
                raise(E_INVALIDARG, remoteAgentNotSet);
            }
            value_ = value;
            return S_OK;
        });
    }
    HRESULT Relay() override
    {
        return frame([&] {
            // A probe without a successor is the end of the row and is where the error starts.
            if (!next_) {
                raise(E_FAIL, remoteAgentNotSet);
            }
            // Going through call is what adds this probe's location. Returning the result of
            // next_->Relay() directly would pass the code on but leave the chain one entry short.
            return call([&] { return next_->Relay(); });
        });
    }

    // Each probe holds a counted reference to its successor, so a row must not be closed into a
    // ring, or its probes would keep each other alive. The method is not part of the interface, so
    // the tests cast to the class to reach it.
    void setNext(platform::com::ComPtr<IFrameProbe> next) { next_ = std::move(next); }
    // Any body in the frame, for what may be thrown inside one.
    template <typename Body>
    HRESULT runInFrame(Body&& body)
    {
        return frame(std::forward<Body>(body));
    }

private:
    // The controlling unknown is the outer object when the probe is aggregated, and whatever is
    // set up here has to share that identity.
    HRESULT finalConstruct() noexcept override { return constructObject(controllingUnknown()); }
    // Takes requests for interfaces that the probe does not implement itself. This is how a query
    // for IMarshal gets its answer.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return queryMarshaler(riid, ppv); }

    LONG value_ = 0;
    platform::com::ComPtr<IFrameProbe> next_;
};

// Uses EXPECT because the ASSERT macros need a function that returns void. When creation fails,
// the pointer returned may be null.
ComPtr<IFrameProbe> newProbe()
{
    ComPtr<IFrameProbe> probe;
    EXPECT_EQ(CFrameProbe::Create(nullptr, IFrameProbe::iid, probe.putVoid()), S_OK);
    return probe;
}

class SAObjectTest : public ErrorTest {};

TEST_F(SAObjectTest, NullOutPointerIsPublishedWithUnitAndLine)
{
    ComPtr<IFrameProbe> probe = newProbe();
    EXPECT_EQ(probe->get_Value(nullptr), E_POINTER);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), E_POINTER);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"frameprobe");
    // The line lies inside the probe class and moves with the code, so only its presence is
    // checked.
    EXPECT_GT(lineOf(*error), 0);
    // A null pointer has no message in the string table, so the description is the system's own
    // for E_POINTER. 0x400 is the user's default language.
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), sa_error::GetSystemMessage(0x400, E_POINTER));
}

TEST_F(SAObjectTest, ARuleOfTheObjectRaisesItsMessageAndTheValueStays)
{
    ComPtr<IFrameProbe> probe = newProbe();
    ASSERT_EQ(probe->put_Value(7), S_OK);
    EXPECT_EQ(probe->put_Value(-1), E_INVALIDARG);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"The remote agent is not set");
    // Reads the value back through the object after the failure: the 7 set earlier must still be
    // there, not -1.
    LONG value = 0;
    ASSERT_EQ(probe->get_Value(&value), S_OK);
    EXPECT_EQ(value, 7);
}

TEST_F(SAObjectTest, AnErrorPassedThroughThreeMethodsChainsThreeLocations)
{
    ComPtr<IFrameProbe> first = newProbe();
    ComPtr<IFrameProbe> second = newProbe();
    ComPtr<IFrameProbe> third = newProbe();
    // The casts hold because newProbe creates nothing but CFrameProbe objects.
    static_cast<CFrameProbe*>(first.get())->setNext(second);
    static_cast<CFrameProbe*>(second.get())->setNext(third);

    // first calls second and second calls third, which has no successor and raises. The error then
    // passes back through both callers.
    EXPECT_EQ(first->Relay(), E_FAIL);
    ComPtr<IErrorInfo> error = takeThreadError();
    ASSERT_TRUE(error);
    const std::u16string chain = sa_error::FormatErrorChainText(_com_error(E_FAIL, error), 7);
    std::vector<std::u16string> entries;
    // Cuts the chain text at its blank lines. For the last entry find gives npos, and npos - start
    // is still more than what is left, so substr takes the rest and the loop ends.
    for (std::size_t start = 0;;) {
        const std::size_t end = chain.find(u"\n\n", start);
        entries.push_back(chain.substr(start, end - start));
        if (end == std::u16string::npos) {
            break;
        }
        start = end + 2;
    }
    ASSERT_EQ(entries.size(), 3u) << platform::com::utf16ToUtf8(chain);
    for (const std::u16string& entry : entries) {
        EXPECT_TRUE(entry.starts_with(u"frameprobe (")) << platform::com::utf16ToUtf8(entry);
        EXPECT_NE(entry.find(u"0x80004005"), std::u16string::npos);
        EXPECT_TRUE(entry.ends_with(u"The remote agent is not set")) << platform::com::utf16ToUtf8(entry);
    }
    // The innermost entry is where the rule was broken; the outer two where the call was made.
    EXPECT_NE(entries[0], entries[2]);
    EXPECT_EQ(entries[0], entries[1]) << "both relays fail on the same line";
}

TEST_F(SAObjectTest, OutOfMemoryInABodyIsReturnedEvenWhenNoErrorTextCanBeMade)
{
    ComPtr<IFrameProbe> probe = newProbe();
    auto& object = static_cast<CFrameProbe&>(*probe);
    HRESULT hr = S_OK;
    HRESULT nullPointer = S_OK;
    {
        // The error's text cannot be allocated either: the frame must still return, not terminate.
        testsupport::FailingAllocation failing;
        // The results are kept in variables and checked after the block, because a check that
        // fails would need memory for its own message while allocation is being refused.
        hr = object.runInFrame([]() -> HRESULT { throw std::bad_alloc(); });
        // The pointer check lies outside the frame but publishes an error too, so it must also get
        // by without memory and still return its own code.
        nullPointer = probe->get_Value(nullptr);
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(nullPointer, E_POINTER);
}

TEST_F(SAObjectTest, AForeignExceptionInABodyBecomesEUnexpectedWithItsLocation)
{
    ComPtr<IFrameProbe> probe = newProbe();
    // An int is not derived from any exception class, so only a handler for everything can stop it
    // at the frame.
    EXPECT_EQ(static_cast<CFrameProbe&>(*probe).runInFrame([]() -> HRESULT { throw 42; }), E_UNEXPECTED);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(codeOf(*error), E_UNEXPECTED);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"frameprobe");
}

TEST_F(SAObjectTest, TheFrameAllocatesNothingOnTheSuccessPath)
{
    ComPtr<IFrameProbe> probe = newProbe();
    LONG value = 0;
    HRESULT put = E_FAIL;
    HRESULT get = E_FAIL;
    std::size_t refused = 0;
    {
        // Any allocation on the way would be refused and turn the call into a failure.
        testsupport::FailingAllocation failing;
        put = probe->put_Value(5);
        get = probe->get_Value(&value);
        // Has to be read inside the block, while the failing allocator still exists. A count of 0
        // shows that no allocation was even tried, which the S_OK results alone would not prove.
        refused = failing.refused();
    }
    EXPECT_EQ(put, S_OK);
    EXPECT_EQ(get, S_OK);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(refused, 0u);
}

TEST_F(SAObjectTest, AnErrorReturnedAtTheBoundaryIsLoggedWithItsChainAndASuccessIsNot)
{
    com::registry::test::TempFolder temp;
    com::registry::RegistryStore store(temp.path() / "registry.txt");
    // The root key and the subkey are joined with a backslash into one path. The logger's settings
    // are looked up under it.
    const std::string key(log_sa_error::CLogErrorRegOptions::kRootKey.data() + std::string("\\") +
                          log_sa_error::CLogErrorRegOptions::kSubkey.data());
    const std::filesystem::path logFile = temp.path() / "errors.log";
    ASSERT_EQ(store.createKey(key), com::registry::RegistryError::Ok);
    ASSERT_EQ(store.setValue(key, "LogError", com::registry::RegistryValue::string("Yes")),
              com::registry::RegistryError::Ok);
    ASSERT_EQ(store.setValue(key, "LogFile", com::registry::RegistryValue::string(logFile.string())),
              com::registry::RegistryError::Ok);
    log_sa_error::CErrorLogger& logger = log_sa_error::errorLogger();
    // The settings have to be in the store before this call, since the logger reads from it
    // whether to log and to which file.
    logger.setUp(store);
    ASSERT_TRUE(logger.enabled());

    ComPtr<IFrameProbe> probe = newProbe();
    const HRESULT succeeded = probe->put_Value(1);
    const HRESULT failed = probe->put_Value(-1);
    // The logger is shared by the whole process, so it is turned off before the file is read and
    // before other tests can cause errors.
    logger.turnOff();

    EXPECT_EQ(succeeded, S_OK);
    EXPECT_EQ(failed, E_INVALIDARG);
    const std::string log = com::registry::test::readWholeFile(logFile);
    // The record opens with an empty message and the unit of the error. Its chain text follows
    // inside a CDATA section, where 0x80070057 is E_INVALIDARG.
    EXPECT_TRUE(log.starts_with("<Log>\n  <Message></Message>\n  <File>frameprobe</File>\n")) << log;
    EXPECT_NE(log.find("<![CDATA[frameprobe ("), std::string::npos) << log;
    EXPECT_NE(log.find(": 0x80070057\nThe remote agent is not set\n]]>"), std::string::npos) << log;
    // The first record starts at position 0, so a search from 1 finds only a second one.
    EXPECT_EQ(log.find("<Log>", 1), std::string::npos) << "one record, for the failure only";
}

TEST_F(SAObjectTest, ObjectsAggregateTheMarshalerAndKeepOneIdentity)
{
    ComPtr<IFrameProbe> probe = newProbe();
    // The probe does not implement IMarshal, so the pointer comes from the marshaler aggregated in
    // it. COM still demands a single identity, so asking either pointer for IUnknown must lead to
    // the probe.
    ComPtr<IUnknown> marshaler = probe.as<IUnknown>(IID_IMarshal);
    ASSERT_TRUE(marshaler);
    EXPECT_EQ(identityOf(marshaler.get()), identityOf(probe.get()));
}

// Releases every probe and unloads the resources, so a test starts a fresh load cycle.
void unloadModule()
{
    // The question itself does the work: when no object is left, DllCanUnloadNow answers S_OK and
    // unloads the resources. A test that calls this must not hold a probe.
    ASSERT_EQ(_Module().DllCanUnloadNow(), S_OK);
    ASSERT_FALSE(_Module().resourcesLoaded());
}

TEST_F(SAObjectTest, ResourcesLoadOnceAtTheFirstObjectAndUnloadWhenNoneIsLeft)
{
    unloadModule();
    // The counter runs on across tests, so only the difference from this value means anything.
    const std::uint64_t loads = _Module().resourceLoadCount();
    ComPtr<IFrameProbe> first = newProbe();
    EXPECT_TRUE(_Module().resourcesLoaded());
    ComPtr<IFrameProbe> second = newProbe();
    EXPECT_EQ(_Module().resourceLoadCount(), loads + 1);
    // Asking while objects are alive must have no effect: the answer is S_FALSE and the resources
    // stay loaded.
    EXPECT_EQ(_Module().DllCanUnloadNow(), S_FALSE) << "objects hold the module";
    EXPECT_TRUE(_Module().resourcesLoaded());

    // Both must go, since a single remaining object would still hold the module.
    first.reset();
    second.reset();
    EXPECT_EQ(_Module().DllCanUnloadNow(), S_OK);
    EXPECT_FALSE(_Module().resourcesLoaded());

    ComPtr<IFrameProbe> again = newProbe();
    EXPECT_TRUE(_Module().resourcesLoaded());
    EXPECT_EQ(_Module().resourceLoadCount(), loads + 2) << "a later object loads them again";
}

TEST_F(SAObjectTest, ConcurrentFirstObjectsLoadTheResourcesOnce)
{
    unloadModule();
    const std::uint64_t loads = _Module().resourceLoadCount();
    constexpr int threads = 8;
    // Sized before the threads start, so each thread writes only to its own slot and the vector
    // needs no lock.
    std::vector<ComPtr<IFrameProbe>> probes(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            // Each thread reports in and then spins until all 8 have done so. That makes the first
            // creations fall as close together as possible, which gives a double load its best
            // chance to show.
            ready.fetch_add(1);
            while (ready.load() < threads) {
            }
            probes[i] = newProbe();
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(_Module().resourceLoadCount(), loads + 1);
    // The probes hold the module, so they must be released before it can be unloaded. All workers
    // have been joined by then, so none is still writing to the vector.
    probes.clear();
    EXPECT_EQ(_Module().DllCanUnloadNow(), S_OK);
}

}  // namespace
