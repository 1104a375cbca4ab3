// Tests of tolvark::Controller, the class kit joined with SAObject: a veto raised as the method's
// error, sinks that call back from another thread while an event fires (the lock-free frame), the
// locked frame still serialising its bodies, and what every controller object answers.
#include "shared/lib/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using namespace sa_error::test;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::DispatchTable;
using platform::com::Events;
using testsupport::advise;
using testsupport::makeSink;
using testsupport::RecordingSink;
using testsupport::SinkCall;

struct IKitController : IDispatch {
    static constexpr IID iid = platform::com::guid("{7D0C2B91-4E3A-4F5B-8C6D-2E1F0A9B8C01}");
    virtual HRESULT get_Name(BSTR* name) = 0;
    // Fires OnRenaming (vetoable) and OnRenamed; an empty name is refused with a message.
    virtual HRESULT put_Name(BSTR name) = 0;
    // A body in the locked frame that counts how many bodies run at once.
    virtual HRESULT Work() = 0;
    // Where text occurs in the name (-1: nowhere) and how often; wholeWord (default true) matches
    // the whole name only.
    virtual HRESULT Find(BSTR text, LONG* position, VARIANT_BOOL wholeWord, LONG* count) = 0;

protected:
    ~IKitController() = default;
};

constexpr IID DIID_KitControllerEvents = platform::com::guid("{7D0C2B91-4E3A-4F5B-8C6D-2E1F0A9B8C10}");
constexpr DISPID dispIdOnRenaming = 1;  // (BSTR name, LONG* ErrorCode, VARIANT* ErrorInfo)
constexpr DISPID dispIdOnRenamed = 2;   // (BSTR name)
// The number of a message: raising with it gives the description "The remote agent is not set",
// which the test of the raised rule expects.
constexpr UINT remoteAgentNotSet = 16897;

// The smallest controller that uses both kinds of frame. The methods in the lock-free frame take
// the lock just around their access to name_, while Work runs its whole body under the lock.
class CKitController final
    : public tolvark::Controller<CKitController, IKitController, Events<DIID_KitControllerEvents>> {
public:
    static constexpr std::string_view unitName = "kitcontroller";

    static const DispatchTable<CKitController>& dispatchTable()
    {
        // Both extras of Find concern wholeWord, the argument at place 2 counting from 0: it is
        // true when a caller by name leaves it out, and it is treated as a boolean. The last out
        // pointer, count, comes back as the result of the call.
        static const DispatchTable<CKitController> table{
            platform::com::property(u"Name", 1, &CKitController::get_Name, &CKitController::put_Name),
            platform::com::method(u"Work", 2, &CKitController::Work),
            platform::com::method(u"Find", 3, &CKitController::Find, platform::com::defaults<true>,
                                  platform::com::boolAt<2>),
        };
        return table;
    }

    HRESULT get_Name(BSTR* name) override
    {
        if (HRESULT hr = checkPointer(name); FAILED(hr)) {
            return hr;
        }
        return lockFreeFrame([&] {
            *name = locked([&] { return name_.copy(); });
            return S_OK;
        });
    }
    // The order is the contract: check the rule, ask the sinks, change the name, tell the sinks.
    // The lock is not held during either event, so a sink may call back from any thread without a
    // deadlock.
    HRESULT put_Name(BSTR name) override
    {
        return lockFreeFrame([&] {
            if (platform::com::bstrView(name).empty()) {
                raise(E_INVALIDARG, remoteAgentNotSet);
            }
            // A veto leaves the body here, so neither the assignment nor OnRenamed is reached.
            raiseVeto(fireBefore(dispIdOnRenaming, name));
            // The new string is built and stored under the lock, so a reader in another thread
            // gets the whole old name or the whole new one.
            locked([&] { name_ = ComBstr(platform::com::bstrView(name)); });
            // By now the change has been made, so a failure reported from this point does not take
            // the new name back.
            checkFired(fire(dispIdOnRenamed, name));
            return S_OK;
        });
    }
    HRESULT Work() override
    {
        return frame([&] {
            // fetch_add returns the count before this body came in, so 1 is added to include it; a
            // body that runs alone sees 1.
            const int now = inside_.fetch_add(1) + 1;
            int seen = mostInside_.load();
            // Raises the recorded maximum without losing a higher one: when the exchange fails,
            // seen is reloaded with the current value and compared again. With now 2 and seen 1, 2
            // is stored; had another thread stored 3 meanwhile, the loop ends.
            while (now > seen && !mostInside_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();  // give another thread every chance to enter as well
            // A plain increment on purpose left to the frame's lock: if two bodies overlapped,
            // updates could be lost and the total would fall short.
            ++work_;
            inside_.fetch_sub(1);
            return S_OK;
        });
    }

    HRESULT Find(BSTR text, LONG* position, VARIANT_BOOL wholeWord, LONG* count) override
    {
        if (HRESULT hr = checkPointer(position); FAILED(hr)) {
            return hr;
        }
        // Both pointers are checked before either is written, so a refused call leaves the
        // caller's values as they were.
        if (HRESULT hr = checkPointer(count); FAILED(hr)) {
            return hr;
        }
        return lockFreeFrame([&] {
            // Works on a copy taken under the lock, so the search itself runs unlocked and a
            // rename meanwhile cannot disturb it.
            const std::u16string name = locked([&] { return name_.toU16String(); });
            const std::u16string_view wanted = platform::com::bstrView(text);
            *position = -1;
            *count = 0;
            // Compared with VARIANT_FALSE because VARIANT_TRUE is -1; any value other than 0
            // counts as true.
            if (wholeWord != VARIANT_FALSE) {
                if (name == wanted) {
                    *position = 0;
                    *count = 1;
                }
                return S_OK;
            }
            // Going on from at + 1 finds overlapping matches too: "aa" in "aaa" counts 2. An empty
            // text is excluded, since find would report it at every position; it answers -1 and 0.
            for (std::size_t at = name.find(wanted); !wanted.empty() && at != std::u16string::npos;
                 at = name.find(wanted, at + 1)) {
                if (*count == 0) {
                    *position = static_cast<LONG>(at);
                }
                ++*count;
            }
            return S_OK;
        });
    }

    int mostInside() const { return mostInside_.load(); }
    // Reads without the lock, so it may be called once the threads that run Work have been joined.
    long work() const { return work_; }
    LCID localeId() const { return LocaleID; }

private:
    friend platform::com::ClassAccess;
    CKitController() = default;
    ~CKitController() override = default;

    ComBstr name_;
    std::atomic<int> inside_{0};
    std::atomic<int> mostInside_{0};
    long work_ = 0;  // guarded by the frame's lock
};

ComPtr<IKitController> newController()
{
    return testsupport::makeObject<CKitController, IKitController>();
}

// The downcast is valid for pointers from newController, whose objects are CKitController itself.
CKitController& objectOf(const ComPtr<IKitController>& controller)
{
    return static_cast<CKitController&>(*controller);
}

std::u16string nameOf(IKitController* controller)
{
    ComBstr name;
    EXPECT_EQ(controller->get_Name(name.receive()), S_OK);
    return name.toU16String();
}

class ComKitControllerTest : public ErrorTest {};

TEST_F(ComKitControllerTest, AControllerIsDispatchableAnswersTheMarshalerAndStartsInTheDefaultLocale)
{
    ComPtr<IKitController> controller = newController();
    ASSERT_TRUE(controller);
    testsupport::expectSoundTable(CKitController::dispatchTable());
    ComPtr<IUnknown> marshaler = controller.as<IUnknown>(IID_IMarshal);
    ASSERT_TRUE(marshaler);
    // The marshaler shares the controller's identity, as COM requires of every interface reached
    // by QueryInterface on one object.
    EXPECT_EQ(identityOf(marshaler.get()), identityOf(controller.get()));
    EXPECT_TRUE(controller.as<IUnknown>(IID_IConnectionPointContainer));
    ComPtr<ISupportErrorInfo> support = controller.as<ISupportErrorInfo>(IID_ISupportErrorInfo);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IKitController::iid), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IMarshal), S_FALSE);
    EXPECT_EQ(objectOf(controller).localeId(), 0x400u);

    platform::com::ComVariant result;
    ASSERT_EQ(
        testsupport::callByName(controller.get(), u"Name", DISPATCH_PROPERTYPUT, {testsupport::variantOf(u"Brutto")}),
        S_OK);
    EXPECT_EQ(nameOf(controller.get()), u"Brutto");
}

// An outer object that aggregates a controller and hands out its interfaces as its own.
class KitOuter final : public platform::com::ComObject<KitOuter, IUnknown> {
public:
    // COM demands that an aggregated object be created with IID_IUnknown, since the outer object
    // needs the inner one's own IUnknown to own it and to forward queries to it.
    HRESULT create() { return CKitController::Create(controllingUnknown(), IID_IUnknown, inner_.putVoid()); }

private:
    // Interfaces the outer object does not have itself are looked up in the inner one, so create
    // must have succeeded before anyone asks for them; inner_ is null until then.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return inner_->QueryInterface(riid, ppv); }

    ComPtr<IUnknown> inner_;
};

TEST_F(ComKitControllerTest, AnAggregatedControllerAndItsMarshalerAnswerAsTheOuterObject)
{
    ComPtr<IUnknown> outer = testsupport::makeObject<KitOuter, IUnknown>();
    ASSERT_EQ(static_cast<KitOuter&>(*outer).create(), S_OK);
    ComPtr<IKitController> controller = outer.as<IKitController>(IKitController::iid);
    ASSERT_TRUE(controller);
    EXPECT_EQ(identityOf(controller.get()), outer) << "the controller's identity is the outer object";
    ComPtr<IUnknown> marshaler = controller.as<IUnknown>(IID_IMarshal);
    ASSERT_TRUE(marshaler);
    EXPECT_EQ(identityOf(marshaler.get()), outer);
}

TEST_F(ComKitControllerTest, AMethodWithADefaultAndAByReferenceOutAnswersByName)
{
    ComPtr<IKitController> controller = newController();
    ComBstr name(u"abab");
    ASSERT_EQ(controller->put_Name(name.get()), S_OK);
    const struct {
        const char* what;
        std::u16string text;
        // Three states, so that leaving the argument out can be tested apart from passing false
        // (0) or true (1).
        int wholeWord;  // -1: left out
        LONG position;
        LONG count;
    } cases[] = {
        {"whole word by default, no match", u"ab", -1, -1, 0},
        {"whole word by default, a match", u"abab", -1, 0, 1},
        {"parts of the name", u"ab", 0, 0, 2},
        {"a part later on", u"ba", 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LONG position = 99;
        // The position travels by reference and is written into the local variable, while the
        // count arrives in result. 99 is an answer no case expects, so a missing write is noticed.
        std::vector<platform::com::ComVariant> args{testsupport::variantOf(std::u16string_view(c.text)),
                                                    testsupport::byRef(position)};
        platform::com::ComVariant result;
        HRESULT hr = E_FAIL;
        if (c.wholeWord < 0) {
            hr = testsupport::callByName(controller.get(), u"Find", DISPATCH_METHOD, {args[0], args[1]}, &result);
        } else {
            hr = testsupport::callByName(controller.get(), u"Find", DISPATCH_METHOD,
                                         {args[0], args[1], testsupport::boolVariant(c.wholeWord != 0)}, &result);
        }
        ASSERT_EQ(hr, S_OK);
        EXPECT_EQ(position, c.position);
        ASSERT_EQ(result.type(), VT_I4);
        EXPECT_EQ(result.get().lVal, c.count);
    }
}

TEST_F(ComKitControllerTest, AVetoIsRaisedWithTheSinksCodeAndErrorObject)
{
    ComPtr<IKitController> controller = newController();
    ComPtr<RecordingSink> sink = makeSink(DIID_KitControllerEvents);
    advise(controller.get(), DIID_KitControllerEvents, sink.get());
    // The sink's reason is a ResultInfo of the report server, handed over as VT_UNKNOWN.
    ComPtr<IPQXResultInfo> reason = newResult(static_cast<HRESULT>(0x80041301), u"the sink refuses");
    sink->vetoOn(dispIdOnRenaming, static_cast<LONG>(0x80041301), reason.get());

    ComBstr name(u"Tara");
    EXPECT_EQ(controller->put_Name(name.get()), static_cast<HRESULT>(0x80041301));
    ComPtr<IErrorInfo> error = takeThreadError();
    ASSERT_TRUE(error);
    // The sink's own error object reaches the caller, not a copy with the same text.
    EXPECT_EQ(identityOf(error.get()), identityOf(reason.get()));
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *resultOf(error.get())), u"the sink refuses");
    EXPECT_EQ(nameOf(controller.get()), u"") << "a vetoed change is not made";
    ASSERT_EQ(sink->callCount(), 1u) << "no after-change event";
}

TEST_F(ComKitControllerTest, ARuleRaisedInTheLockFreeFrameIsPublishedWithTheUnit)
{
    ComPtr<IKitController> controller = newController();
    ComBstr empty(u"");
    EXPECT_EQ(controller->put_Name(empty.get()), E_INVALIDARG);
    ComPtr<IPQXResultInfo> error = resultOf(takeThreadError().get());
    ASSERT_TRUE(error);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *error), u"kitcontroller");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *error), u"The remote agent is not set");
}

TEST_F(ComKitControllerTest, ASinkMayCallBackFromAnotherThreadWhileTheEventFires)
{
    ComPtr<IKitController> controller = newController();
    ComPtr<RecordingSink> sink = makeSink(DIID_KitControllerEvents);
    advise(controller.get(), DIID_KitControllerEvents, sink.get());
    // Renamed once before the callback is installed, so there is an old name to read and seen
    // stays free of this first change.
    ComBstr first(u"Pertama");
    ASSERT_EQ(controller->put_Name(first.get()), S_OK);

    std::vector<std::u16string> seen;
    IKitController* target = controller.get();
    sink->onInvoke([&](RecordingSink&, const SinkCall&) {
        // Were the firing object's lock held now, this thread would wait for it for ever.
        std::thread other([&] { seen.push_back(nameOf(target)); });
        // Joining inside the handler keeps the event open until the other thread has read the
        // name, so the test really covers a call during the event. It also means seen is touched
        // by one thread at a time.
        other.join();
    });
    ComBstr second(u"Kedua");
    ASSERT_EQ(controller->put_Name(second.get()), S_OK);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Pertama", u"Kedua"}))
        << "the old name before the change, the new one after it";
}

TEST_F(ComKitControllerTest, TheLockedFrameNeverRunsTwoBodiesAtOnce)
{
    ComPtr<IKitController> controller = newController();
    constexpr int threads = 4;
    constexpr int rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                controller->Work();
            }
        });
    }
    // All workers must end before the counters are read, because work() takes no lock and the
    // lambdas refer to locals of this test.
    for (std::thread& worker : workers) {
        worker.join();
    }
    // More than 1 would mean two bodies overlapped. The total must come to exactly 4 * 2000 =
    // 8000, which a lost increment would miss.
    EXPECT_EQ(objectOf(controller).mostInside(), 1);
    EXPECT_EQ(objectOf(controller).work(), threads * rounds);
}

}  // namespace
