// Tests of connection points and their container: connecting and disconnecting sinks, firing by
// DISPID (argument order, changes to the list during a firing, vetoes), the enumerators, the
// lifetime rules (also when the container is aggregated) and concurrent use. The sinks are counting
// stand-ins that implement IDispatch by hand and record what each call saw.
#include "platform/com/ConnectionPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ConnectionPoint;
using platform::com::ConnectionPoints;

// Connects hand-written sinks to a source object and checks which of them hear a firing, in what
// order and with what arguments. The fixture creates a Source and looks up its connection point
// for kEvents; a firing started by raise or through events() reaches a connected sink's Invoke,
// which records the call and then runs an optional hook. Sinks count references without deleting
// themselves, so ownership is checked by reading the count. They belong to the test body, so each
// must be disconnected, or the source released, before it goes out of scope.
constexpr IID kEvents = platform::com::guid("{3D0A6C11-8E2B-4F7A-9C41-5B2E7D9A1001}");
constexpr IID kOtherEvents = platform::com::guid("{3D0A6C11-8E2B-4F7A-9C41-5B2E7D9A1002}");
// Left out of Source's list of event interfaces, so looking it up has to fail.
constexpr IID kUnsourced = platform::com::guid("{3D0A6C11-8E2B-4F7A-9C41-5B2E7D9A10FF}");
constexpr DISPID kDispId = 7;

struct IHost : IUnknown {
    static constexpr IID iid = platform::com::guid("{3D0A6C11-8E2B-4F7A-9C41-5B2E7D9A1010}");
    // Fires event kDispId of kEvents with one VT_I4 argument.
    virtual void raise(LONG value) = 0;

protected:
    ~IHost() = default;
};

struct IOuter : IUnknown {
    static constexpr IID iid = platform::com::guid("{3D0A6C11-8E2B-4F7A-9C41-5B2E7D9A1011}");
    virtual int outer() = 0;

protected:
    ~IOuter() = default;
};

// The value sits inside the VARIANT, so the result owns nothing and needs no VariantClear.
VARIANT longArg(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

using Counts = testsupport::LifeCounts;
Counts sourceCounts;
Counts outerCounts;

// Sources two event interfaces; the enumeration test expects them back in the order given here.
class Source final : public ComObject<Source, IHost, ConnectionPoints<kEvents, kOtherEvents>> {
public:
    // Needed by Outer below, which creates a Source with itself as the controlling object.
    static constexpr bool aggregatable = true;
    Source() { ++sourceCounts.constructed; }
    void raise(LONG value) override
    {
        // A local is enough even though sinks keep shallow copies: a VT_I4 carries its value
        // inline, so the copies stay readable after raise returns.
        const VARIANT arg = longArg(value);
        events().fire(kDispId, {&arg, 1});
    }
    // Dereferenced without a check because kEvents is in the class's list; for an unlisted IID
    // connectionPoint returns null.
    ConnectionPoint& events() { return *connectionPoint(kEvents); }

private:
    ~Source() override { ++sourceCounts.destroyed; }
};

// Aggregates a Source: its IHost and IConnectionPointContainer are the outer's.
class Outer final : public ComObject<Outer, IOuter> {
public:
    Outer() { ++outerCounts.constructed; }
    int outer() override { return 1; }

private:
    ~Outer() override { ++outerCounts.destroyed; }
    HRESULT finalConstruct() noexcept override
    {
        // Requests IUnknown, the interface an outer object is allowed to ask for, and keeps the
        // inner's own unknown. The inner's interfaces count on this Outer from then on.
        return Source::Create(controllingUnknown(), IID_IUnknown, inner_.putVoid());
    }
    // Passes on IIDs that Outer does not list, IHost and the container interface among them.
    // inner_ answers these itself instead of sending them back here.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return inner_->QueryInterface(riid, ppv); }

    ComPtr<IUnknown> inner_;
};

// One Invoke as the sink saw it; the arguments are shallow copies, valid while the caller's are.
struct Call {
    DISPID dispId;
    IID riid;
    LCID lcid;
    WORD flags;
    UINT namedArgs;
    std::vector<VARIANT> args;  // as passed: reversed
};

// Owned by the test; counts references without deleting itself, so every count can be checked.
class Sink final : public IDispatch {
public:
    // events is the single event IID this sink will answer to, and id is the number it writes into
    // a shared log.
    explicit Sink(const IID& events = kEvents, int id = 0) : events_(events), id_(id) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Answering for events_ is what lets Advise accept the sink. The IDispatch pointer serves
        // for that IID too, because events arrive through Invoke.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == events_) {
            AddRef();
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    // Reaching zero deletes nothing, so a test can read the count after the source has let go.
    ULONG Release() override { return static_cast<ULONG>(--refs_); }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Records the call first, then runs the hook and returns the preset result, so a sink set to
    // fail still shows up in the log and in calls().
    HRESULT Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override
    {
        ++invocations_;
        if (log_ != nullptr) {
            // Several sinks may append to the same vector, so this lock is shared by all of them
            // rather than held per sink.
            std::lock_guard<std::mutex> hold(logLock_);
            log_->push_back(id_);
        }
        {
            // The scope ends before the hook runs, so a hook that connects, disconnects or causes
            // another firing does not do so under this lock.
            std::lock_guard<std::mutex> hold(callsLock_);
            // Copies the VARIANT structs only. A string argument still belongs to the caller, so a
            // test must read it before freeing it.
            calls_.push_back(Call{dispId, riid, lcid, flags, params->cNamedArgs,
                                  std::vector<VARIANT>(params->rgvarg, params->rgvarg + params->cArgs)});
        }
        if (onInvoke) {
            onInvoke(*params);
        }
        return result_;
    }

    long refs() const { return refs_.load(); }
    int invocations() const { return invocations_.load(); }
    // Hands out the vector without taking callsLock_, so it is meant for reading when no firing is
    // in progress.
    const std::vector<Call>& calls() const { return calls_; }
    void logInto(std::vector<int>* log) { log_ = log; }
    void failWith(HRESULT hr) { result_ = hr; }

    // Lets a test act in the middle of a firing, for example by changing the connection list or
    // filling in out-arguments. It is read without a lock, so set it before firing.
    std::function<void(DISPPARAMS&)> onInvoke;

private:
    const IID events_;
    const int id_;
    // Atomic because the concurrent test has several threads taking and dropping references on one
    // sink.
    std::atomic<long> refs_{0};
    std::atomic<int> invocations_{0};
    std::mutex callsLock_;
    std::vector<Call> calls_;
    // Static, since it guards a log that belongs to no single sink.
    static inline std::mutex logLock_;
    std::vector<int>* log_ = nullptr;
    HRESULT result_ = S_OK;
};

// A sink that implements nothing but IUnknown.
class Deaf final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // Refuses both IDispatch and the event IID, so Advise finds nothing it could call and must
        // turn this sink away.
        if (riid == IID_IUnknown) {
            AddRef();
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override { return static_cast<ULONG>(--refs_); }
    long refs() const { return refs_; }

private:
    long refs_ = 0;
};

class ConnectionPointTest : public ::testing::Test {
protected:
    // Leaves the Source with three references, one each for host_, container_ and point_. Tests
    // that predict a count start from that number.
    void SetUp() override
    {
        sourceCounts = {};
        outerCounts = {};
        ASSERT_EQ(Source::Create(nullptr, IHost::iid, host_.putVoid()), S_OK);
        // The downcast is valid because Create returned the IHost part of a real Source. The
        // result is not counted, so it may be used only while one of the smart pointers keeps the
        // object alive.
        source_ = static_cast<Source*>(host_.get());
        ASSERT_EQ(host_->QueryInterface(IID_IConnectionPointContainer, container_.putVoid()), S_OK);
        ASSERT_EQ(container_->FindConnectionPoint(kEvents, point_.put()), S_OK);
    }

    // Connects a sink and insists on a non-zero cookie; the tests rely on zero naming no
    // connection.
    DWORD advise(IUnknown* sink)
    {
        DWORD cookie = 0;
        EXPECT_EQ(point_->Advise(sink, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        return cookie;
    }

    // Drops the fixture's three references. The Source is destroyed here only if the test holds no
    // further pointer to it or its connection points, and source_ is cleared because it would
    // otherwise dangle.
    void releaseSource()
    {
        point_.reset();
        container_.reset();
        host_.reset();
        source_ = nullptr;
    }

    ComPtr<IHost> host_;
    Source* source_ = nullptr;
    ComPtr<IConnectionPointContainer> container_;
    ComPtr<IConnectionPoint> point_;
};

TEST_F(ConnectionPointTest, AdviseHoldsTheSinkAndFiringCallsItAsAMethod)
{
    Sink sink;
    const DWORD cookie = advise(&sink);
    EXPECT_EQ(sink.refs(), 1) << "one counted reference while connected";

    host_->raise(42);
    ASSERT_EQ(sink.calls().size(), 1u);
    const Call& call = sink.calls()[0];
    EXPECT_EQ(call.dispId, kDispId);
    EXPECT_EQ(call.riid, IID_NULL);
    EXPECT_EQ(call.lcid, 0x400u);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.namedArgs, 0u);
    ASSERT_EQ(call.args.size(), 1u);
    EXPECT_EQ(call.args[0].vt, VT_I4);
    EXPECT_EQ(call.args[0].lVal, 42);
    EXPECT_EQ(sink.refs(), 1) << "the firing's own reference is gone";

    EXPECT_EQ(point_->Unadvise(cookie), S_OK);
    EXPECT_EQ(sink.refs(), 0);
    // Fires with nothing connected; the recorded calls stay at one, so the disconnected sink heard
    // nothing.
    host_->raise(43);
    EXPECT_EQ(sink.calls().size(), 1u);
    EXPECT_EQ(point_->Unadvise(cookie), CONNECT_E_NOCONNECTION) << "a cookie works once";
}

TEST_F(ConnectionPointTest, AdviseAndUnadviseRefuseWhatTheyCannotUse)
{
    Deaf deaf;
    // A marker other than zero, so that reading 0 afterwards proves Advise cleared the cookie
    // although it failed.
    DWORD cookie = 99;
    EXPECT_EQ(point_->Advise(&deaf, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(deaf.refs(), 0);

    Sink otherSink(kOtherEvents);
    cookie = 99;
    EXPECT_EQ(point_->Advise(&otherSink, &cookie), CONNECT_E_CANNOTCONNECT) << "sink of another interface";
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(otherSink.refs(), 0);

    cookie = 99;
    EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(cookie, 0u);
    Sink sink;
    EXPECT_EQ(point_->Advise(&sink, nullptr), E_POINTER);
    EXPECT_EQ(sink.refs(), 0);

    const DWORD good = advise(&sink);
    // Tries zero, a number next to the live cookie and the largest DWORD. None names a connection,
    // and the sink's reference has to survive all three.
    for (const DWORD bad : {DWORD{0}, good + 1, DWORD{0xFFFFFFFF}}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(point_->Unadvise(bad), CONNECT_E_NOCONNECTION);
    }
    EXPECT_EQ(sink.refs(), 1) << "a bad cookie disconnects nothing";

    ComPtr<IConnectionPoint> other;
    ASSERT_EQ(container_->FindConnectionPoint(kOtherEvents, other.put()), S_OK);
    EXPECT_EQ(other->Unadvise(good), CONNECT_E_NOCONNECTION) << "cookies belong to their connection point";
    EXPECT_EQ(point_->Unadvise(good), S_OK);
}

TEST_F(ConnectionPointTest, ArgumentsArriveReversedAndSinkFailuresAreIgnored)
{
    Sink first(kEvents, 1);
    Sink second(kEvents, 2);
    // The failing sink is connected first, so the second hears the event only if the firing
    // carries on past an error.
    first.failWith(E_FAIL);
    advise(&first);
    advise(&second);
    const BSTR text = SysAllocString(u"two");
    VARIANT args[3] = {longArg(1), {}, longArg(3)};
    args[1].vt = VT_BSTR;
    args[1].bstrVal = text;

    // The arguments go in as 1, "two", 3 and are expected in the sinks as 3, "two", 1, the
    // reversed order that IDispatch uses.
    source_->events().fire(kDispId, args);

    ASSERT_EQ(second.calls().size(), 1u) << "the first sink's failure does not stop the firing";
    for (const Sink* sink : {&first, &second}) {
        const Call& call = sink->calls().at(0);
        ASSERT_EQ(call.args.size(), 3u);
        EXPECT_EQ(call.args[0].vt, VT_I4);
        EXPECT_EQ(call.args[0].lVal, 3);
        EXPECT_EQ(call.args[1].vt, VT_BSTR);
        EXPECT_EQ(platform::com::bstrView(call.args[1].bstrVal), u"two");
        EXPECT_EQ(call.args[2].vt, VT_I4);
        EXPECT_EQ(call.args[2].lVal, 1);
    }
    EXPECT_EQ(args[1].vt, VT_BSTR) << "the caller's arguments are left as they were";
    EXPECT_EQ(args[1].bstrVal, text);
    // Freed only now because the recorded calls share this string and the checks above read it.
    SysFreeString(text);
    releaseSource();
    EXPECT_EQ(first.refs() + second.refs(), 0);
}

TEST_F(ConnectionPointTest, SinksAreCalledInConnectionOrderAndCookiesAreNotReused)
{
    std::vector<int> log;
    Sink a(kEvents, 1), b(kEvents, 2), c(kEvents, 3), d(kEvents, 4);
    for (Sink* s : {&a, &b, &c, &d}) {
        s->logInto(&log);
    }
    const DWORD cookieA = advise(&a);
    const DWORD cookieB = advise(&b);
    const DWORD cookieC = advise(&c);
    EXPECT_NE(cookieA, cookieB);
    EXPECT_NE(cookieB, cookieC);
    EXPECT_NE(cookieA, cookieC);

    EXPECT_EQ(point_->Unadvise(cookieB), S_OK);
    // Connected after b has left a gap. The new cookie must match none of the earlier three, and
    // sink 4 must be called last rather than in b's old place, giving 1, 3, 4.
    const DWORD cookieD = advise(&d);
    for (const DWORD used : {cookieA, cookieB, cookieC}) {
        EXPECT_NE(cookieD, used);
    }
    EXPECT_EQ(point_->Unadvise(cookieB), CONNECT_E_NOCONNECTION) << "the old cookie names nothing now";

    host_->raise(0);
    EXPECT_EQ(log, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(b.refs(), 0);
    releaseSource();
    EXPECT_EQ(a.refs() + c.refs() + d.refs(), 0);
}

TEST_F(ConnectionPointTest, ChangesToTheListDuringAFiring)
{
    struct Case {
        const char* name;
        // What sink 1 does when it is called; cookies[i] belongs to sink i+1, `late` is sink 4.
        std::function<void(IConnectionPoint*, const std::vector<DWORD>&, Sink& late)> action;
        // The ids expected in the log for the firing during which sink 1 acts.
        std::vector<int> firstFiring;
        // The ids expected when the event is fired again, with the changed list and no further
        // action.
        std::vector<int> secondFiring;
    };
    const Case cases[] = {
        {"sink unadvises itself",
         [](IConnectionPoint* p, const std::vector<DWORD>& cookies, Sink&) {
             // Removing the running sink must not make the firing skip its neighbour, so 2 and 3
             // still follow.
             EXPECT_EQ(p->Unadvise(cookies[0]), S_OK);
         },
         {1, 2, 3},
         {2, 3}},
        {"sink unadvises the next sink",
         [](IConnectionPoint* p, const std::vector<DWORD>& cookies, Sink&) {
             // Sink 2 is gone before its turn, so the firing must notice that and pass over it: 1,
             // 3.
             EXPECT_EQ(p->Unadvise(cookies[1]), S_OK);
         },
         {1, 3},
         {1, 3}},
        {"sink unadvises every sink",
         [](IConnectionPoint* p, const std::vector<DWORD>& cookies, Sink&) {
             // Includes the running sink's own cookie, so the list is empty when its Invoke
             // returns and nobody else is called.
             for (const DWORD cookie : cookies) {
                 EXPECT_EQ(p->Unadvise(cookie), S_OK);
             }
         },
         {1},
         {}},
        {"sink adds a sink",
         [](IConnectionPoint* p, const std::vector<DWORD>&, Sink& late) {
             DWORD cookie = 0;
             // A sink connected during a firing is left out of that firing and first hears the
             // next one.
             EXPECT_EQ(p->Advise(&late, &cookie), S_OK);
         },
         {1, 2, 3},
         {1, 2, 3, 4}},
        {"sink leaves and a new sink could take its slot",
         [](IConnectionPoint* p, const std::vector<DWORD>& cookies, Sink& late) {
             // Frees the first place just before another sink connects. The newcomer must neither
             // be called in this firing nor jump the queue in the next, which runs 2, 3, 4.
             EXPECT_EQ(p->Unadvise(cookies[0]), S_OK);
             DWORD cookie = 0;
             EXPECT_EQ(p->Advise(&late, &cookie), S_OK);
         },
         {1, 2, 3},
         {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        Sink s1(kEvents, 1), s2(kEvents, 2), s3(kEvents, 3), late(kEvents, 4);
        for (Sink* s : {&s1, &s2, &s3, &late}) {
            s->logInto(&log);
        }
        // A braced list is evaluated from left to right, so the sinks connect in the order 1, 2, 3
        // and cookies[0] belongs to s1.
        std::vector<DWORD> cookies{advise(&s1), advise(&s2), advise(&s3)};
        bool acted = false;
        s1.onInvoke = [&](DISPPARAMS&) {
            // Limits the action to the first firing. In the second, sink 1 may still be connected,
            // and repeating the action would try to use a spent cookie or connect late twice.
            if (!acted) {
                acted = true;
                c.action(point_.get(), cookies, late);
            }
        };

        host_->raise(0);
        EXPECT_EQ(log, c.firstFiring);
        log.clear();
        host_->raise(0);
        EXPECT_EQ(log, c.secondFiring);

        // Disconnect whatever is left, then every sink must be back to no reference at all.
        ComPtr<IEnumConnections> connections;
        ASSERT_EQ(point_->EnumConnections(connections.put()), S_OK);
        CONNECTDATA data{};
        // The enumerator walks a snapshot, so disconnecting inside the loop does not upset it. A
        // null count is allowed because one item is requested.
        while (connections->Next(1, &data, nullptr) == S_OK) {
            // Gives back the reference that came with the item; otherwise the count checked below
            // would stay above zero.
            data.pUnk->Release();
            EXPECT_EQ(point_->Unadvise(data.dwCookie), S_OK);
        }
        // The snapshot holds references of its own, so it has to go before the counts are compared
        // with zero.
        connections.reset();
        for (const Sink* s : {&s1, &s2, &s3, &late}) {
            EXPECT_EQ(s->refs(), 0);
        }
    }
}

// A firing of one sink reads the list only when it starts, so Advise may compact the list under it.
TEST_F(ConnectionPointTest, TheOnlySinkChangesTheListDuringAFiring)
{
    for (const bool leaves : {false, true}) {
        SCOPED_TRACE(leaves ? "the sink leaves and a new one takes its slot" : "the sink adds a sink");
        std::vector<int> log;
        Sink only(kEvents, 1), late(kEvents, 2);
        only.logInto(&log);
        late.logInto(&log);
        const DWORD cookie = advise(&only);
        DWORD lateCookie = 0;
        only.onInvoke = [&](DISPPARAMS&) {
            // The cookie doubles as the flag for having acted: Advise sets it to a non-zero value,
            // so the hook does nothing in the second firing.
            if (lateCookie == 0) {
                if (leaves) {
                    EXPECT_EQ(point_->Unadvise(cookie), S_OK);
                }
                EXPECT_EQ(point_->Advise(&late, &lateCookie), S_OK);
            }
        };

        host_->raise(0);
        EXPECT_EQ(log, std::vector<int>{1});
        log.clear();
        host_->raise(0);
        // If the sink left, only the newcomer hears the second firing; otherwise both do, in
        // connection order.
        EXPECT_EQ(log, leaves ? std::vector<int>{2} : (std::vector<int>{1, 2}));

        // In the other variant the hook has already spent this cookie.
        if (!leaves) {
            EXPECT_EQ(point_->Unadvise(cookie), S_OK);
        }
        EXPECT_EQ(point_->Unadvise(lateCookie), S_OK);
        EXPECT_EQ(only.refs(), 0);
        EXPECT_EQ(late.refs(), 0);
    }
}

TEST_F(ConnectionPointTest, GeneralFireStopsWhenThePredicateSaysSo)
{
    std::vector<int> log;
    Sink s1(kEvents, 1), s2(kEvents, 2), s3(kEvents, 3);
    for (Sink* s : {&s1, &s2, &s3}) {
        s->logInto(&log);
        advise(s);
    }
    int before = 0;
    int after = 0;
    // The first callable runs before each sink and the second after it, where true ends the
    // firing. after is 1 following sink 1 and 2 following sink 2, so sink 3 is not called and both
    // counters stop at 2.
    source_->events().fire(
        kDispId, {}, [&before] { ++before; }, [&after] { return ++after == 2; });
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    releaseSource();
    EXPECT_EQ(s1.refs() + s2.refs() + s3.refs(), 0);
}

// What one sink does with the two out-arguments of a before-change event.
struct VetoBehaviour {
    // Written to ErrorCode by the sink; a negative value is a veto and stops the firing.
    LONG code;
    const char16_t* info;  // nullptr: leave ErrorInfo alone
};

// sinks gives the behaviour of each sink in connection order, called the ids that should be
// reached, and code and info what the caller is left with.
struct VetoCase {
    const char* name;
    std::vector<VetoBehaviour> sinks;
    std::vector<int> called;
    LONG code;
    const char16_t* info;  // nullptr: ErrorInfo empty
};

TEST_F(ConnectionPointTest, BeforeChangeEventsStopAtTheFirstVeto)
{
    const VetoCase cases[] = {
        {"no sinks", {}, {}, 0, nullptr},
        {"first of two vetoes", {{-5, u"refused"}, {-6, u"second"}}, {1}, -5, u"refused"},
        {"veto with empty ErrorInfo", {{-5, nullptr}, {0, nullptr}}, {1}, -5, nullptr},
        {"positive code is no veto", {{7, u"warning"}, {0, nullptr}}, {1, 2}, 0, nullptr},
        {"second vetoes", {{0, nullptr}, {-9, u"late"}, {0, nullptr}}, {1, 2}, -9, u"late"},
        {"last sink's positive code stays", {{0, nullptr}, {3, u"note"}}, {1, 2}, 3, u"note"},
    };
    for (const VetoCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> log;
        std::vector<std::unique_ptr<Sink>> sinks;
        std::vector<DWORD> cookies;
        // Also expected to be cleared when no sink is connected: the first case ends with code 0
        // and an empty ErrorInfo.
        LONG errorCode = 12345;  // stale values from the caller must not survive
        VARIANT errorInfo;
        VariantInit(&errorInfo);
        errorInfo.vt = VT_BSTR;
        errorInfo.bstrVal = SysAllocString(u"stale");

        for (std::size_t i = 0; i < c.sinks.size(); ++i) {
            // Held by pointer so that a sink's address stays fixed while the vector grows; the
            // connection point and the hook both depend on it.
            sinks.push_back(std::make_unique<Sink>(kEvents, static_cast<int>(i) + 1));
            Sink& sink = *sinks.back();
            sink.logInto(&log);
            const VetoBehaviour behaviour = c.sinks[i];
            // behaviour is captured by value because the local ends with this loop pass, before
            // the firing. The two out-arguments are captured by reference so that their addresses
            // can be compared.
            sink.onInvoke = [behaviour, &errorCode, &errorInfo](DISPPARAMS& params) {
                // A failed ASSERT leaves only this hook, not the test, but it keeps the lines
                // below from reading arguments that are absent or of the wrong type.
                ASSERT_EQ(params.cArgs, 3u);
                // ErrorInfo last, ErrorCode before it, then the input: reversed, pointing at the caller's.
                ASSERT_EQ(params.rgvarg[0].vt, VT_BYREF | VT_VARIANT);
                ASSERT_EQ(params.rgvarg[1].vt, VT_BYREF | VT_I4);
                EXPECT_EQ(params.rgvarg[0].pvarVal, &errorInfo);
                EXPECT_EQ(params.rgvarg[1].plVal, &errorCode);
                EXPECT_EQ(params.rgvarg[2].vt, VT_I4);
                EXPECT_EQ(params.rgvarg[2].lVal, 4);
                // This is what keeps an earlier sink's values from leaking through. In the
                // positive-code case sink 1 leaves 7 and "warning", sink 2 finds 0 and empty, and
                // since it adds nothing the caller ends with 0 and no text.
                EXPECT_EQ(*params.rgvarg[1].plVal, 0) << "ErrorCode is cleared before each sink";
                EXPECT_EQ(params.rgvarg[0].pvarVal->vt, VT_EMPTY) << "ErrorInfo is cleared before each sink";
                *params.rgvarg[1].plVal = behaviour.code;
                if (behaviour.info != nullptr) {
                    params.rgvarg[0].pvarVal->vt = VT_BSTR;
                    // The new string belongs to the caller's VARIANT from here on; the one left at
                    // the end of the case is freed by the VariantClear below.
                    params.rgvarg[0].pvarVal->bstrVal = SysAllocString(behaviour.info);
                }
            };
            cookies.push_back(advise(&sink));
        }

        const VARIANT input = longArg(4);
        // Returns S_OK even when a sink vetoes; the caller learns of the veto from errorCode.
        EXPECT_EQ(source_->events().fireVetoable(kDispId, {&input, 1}, errorCode, errorInfo), S_OK);
        EXPECT_EQ(log, c.called);
        EXPECT_EQ(errorCode, c.code);
        EXPECT_EQ(platform::com::isVeto(errorCode), c.code < 0);
        if (c.info == nullptr) {
            EXPECT_EQ(errorInfo.vt, VT_EMPTY);
        } else {
            ASSERT_EQ(errorInfo.vt, VT_BSTR);
            EXPECT_EQ(platform::com::bstrView(errorInfo.bstrVal), c.info);
        }
        VariantClear(&errorInfo);
        // The sinks are destroyed at the end of this pass while point_ lives on, so each must be
        // disconnected first.
        for (const DWORD cookie : cookies) {
            EXPECT_EQ(point_->Unadvise(cookie), S_OK);
        }
    }
}

TEST(ConnectionPointVetoRuleTest, OnlyNegativeCodesVeto)
{
    // Covers both sides of zero and the extremes: 0x7FFFFFFF is the largest positive LONG, and
    // 0x80004005 turns negative once cast.
    const std::pair<LONG, bool> cases[] = {
        {0, false}, {1, false}, {0x7FFFFFFF, false}, {-1, true}, {static_cast<LONG>(0x80004005u), true}};
    for (const auto& [code, veto] : cases) {
        EXPECT_EQ(platform::com::isVeto(code), veto) << code;
    }
}

TEST_F(ConnectionPointTest, EnumConnectionsWalksASnapshot)
{
    Sink a(kEvents, 1), b(kEvents, 2), c(kEvents, 3), late(kEvents, 4);
    const DWORD cookieA = advise(&a);
    const DWORD cookieB = advise(&b);
    const DWORD cookieC = advise(&c);
    // Leaves a gap between a and c, which the enumerator must not report as a connection.
    ASSERT_EQ(point_->Unadvise(cookieB), S_OK);

    ComPtr<IEnumConnections> walk;
    ASSERT_EQ(point_->EnumConnections(walk.put()), S_OK);
    advise(&late);  // after the snapshot: not in it
    EXPECT_EQ(a.refs(), 2) << "the snapshot holds its own reference";
    EXPECT_EQ(late.refs(), 1);

    CONNECTDATA data[3]{};
    ULONG fetched = 99;
    // Three are requested and two exist, so the answer is S_FALSE with fetched telling how many
    // entries of data may be read.
    EXPECT_EQ(walk->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookieA);
    EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(&a));
    EXPECT_EQ(data[1].dwCookie, cookieC);
    EXPECT_EQ(data[1].pUnk, static_cast<IUnknown*>(&c));
    // One reference is the connection's, one the snapshot's and one came with data[0].
    EXPECT_EQ(a.refs(), 3) << "each handed-out pUnk carries a reference for the caller";
    data[0].pUnk->Release();
    data[1].pUnk->Release();
    EXPECT_EQ(walk->Next(1, data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);

    EXPECT_EQ(walk->Reset(), S_OK);
    // Steps over a, so that the clone taken next and the original both have c as their next item.
    EXPECT_EQ(walk->Skip(1), S_OK);
    ComPtr<IEnumConnections> clone;
    ASSERT_EQ(walk->Clone(clone.put()), S_OK);
    EXPECT_EQ(walk->Next(1, data, nullptr), S_OK) << "fetched may be null when one is asked for";
    EXPECT_EQ(data[0].dwCookie, cookieC);
    data[0].pUnk->Release();
    EXPECT_EQ(clone->Next(1, data, &fetched), S_OK) << "the clone starts where the original was";
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, cookieC);
    data[0].pUnk->Release();
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(walk->Reset(), S_OK);
    // Only two items exist, so a skip of three falls short; the Next that follows confirms that
    // the position is then at the end.
    EXPECT_EQ(walk->Skip(3), S_FALSE) << "skipping past the end";
    EXPECT_EQ(walk->Next(1, data, &fetched), S_FALSE);

    EXPECT_EQ(walk->Next(1, nullptr, &fetched), E_POINTER);
    // With more than one requested, a null count would leave the caller unable to tell how many
    // entries were filled.
    EXPECT_EQ(walk->Next(2, data, nullptr), E_POINTER);
    EXPECT_EQ(walk->Clone(nullptr), E_POINTER);
    EXPECT_EQ(point_->EnumConnections(nullptr), E_POINTER);

    // Once both enumerators are gone, only the reference of the connection itself may remain on
    // each sink.
    walk.reset();
    clone.reset();
    EXPECT_EQ(a.refs(), 1);
    EXPECT_EQ(c.refs(), 1);
    releaseSource();
    EXPECT_EQ(a.refs(), 0);
}

TEST_F(ConnectionPointTest, EnumConnectionPointsListsEveryEventInterface)
{
    ComPtr<IEnumConnectionPoints> walk;
    ASSERT_EQ(container_->EnumConnectionPoints(walk.put()), S_OK);
    IConnectionPoint* points[3]{};
    ULONG fetched = 0;
    EXPECT_EQ(walk->Next(3, points, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    const IID* expected[] = {&kEvents, &kOtherEvents};
    for (ULONG i = 0; i < fetched; ++i) {
        ComPtr<IConnectionPoint> point;
        // Adopts the reference that Next handed out, so it is released at the end of the pass
        // without an extra AddRef.
        point.attach(points[i]);
        IID iid{};
        EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
        EXPECT_EQ(iid, *expected[i]);
        ComPtr<IConnectionPoint> found;
        ASSERT_EQ(container_->FindConnectionPoint(iid, found.put()), S_OK);
        // Looking the interface up again gives the same pointer, so sinks connected by either
        // route end up in one list.
        EXPECT_EQ(found.get(), point.get());
    }
    EXPECT_EQ(walk->Reset(), S_OK);
    EXPECT_EQ(walk->Skip(2), S_OK);
    EXPECT_EQ(walk->Next(1, points, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(walk->Next(1, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(container_->EnumConnectionPoints(nullptr), E_POINTER);

    // Its connection points keep the container alive.
    releaseSource();
    // The fixture's references are gone, so only the enumerator still holds the Source; releasing
    // it destroys the object.
    EXPECT_EQ(sourceCounts.destroyed, 0);
    walk.reset();
    EXPECT_EQ(sourceCounts.destroyed, 1);
}

TEST_F(ConnectionPointTest, FindConnectionPointAnswersOnlyForSourcedInterfaces)
{
    IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(0x1);
    EXPECT_EQ(container_->FindConnectionPoint(kUnsourced, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
    // Sinks answer to IDispatch, but it is not an event interface of the Source, so the lookup
    // fails.
    EXPECT_EQ(container_->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(container_->FindConnectionPoint(kEvents, nullptr), E_POINTER);
    EXPECT_EQ(source_->connectionPoint(kUnsourced), nullptr);
}

TEST_F(ConnectionPointTest, ConnectionPointCountsOnItsContainer)
{
    IID iid{};
    EXPECT_EQ(point_->GetConnectionInterface(nullptr), E_POINTER);
    ASSERT_EQ(point_->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kEvents);

    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point_->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_EQ(back.get(), container_.get());
    EXPECT_EQ(point_->GetConnectionPointContainer(nullptr), E_POINTER);

    // Its own identity, but the container's count: host_, container_, point_, back and this one.
    ComPtr<IUnknown> identity = point_.as<IUnknown>(IID_IUnknown);
    // A connection point is an object of its own to QueryInterface, although its references are
    // counted on the container.
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(point_.get()));
    EXPECT_NE(identity.get(), host_.as<IUnknown>(IID_IUnknown).get());
    // The five holders named above plus this call make 6. The Release through host_ undoes it,
    // which works only because both pointers share one count.
    EXPECT_EQ(point_->AddRef(), 6u);
    EXPECT_EQ(host_->Release(), 5u);
    void* nothing = reinterpret_cast<void*>(0x1);
    // The container is reached through GetConnectionPointContainer, not by query, since the two
    // have separate identities.
    EXPECT_EQ(point_->QueryInterface(IID_IConnectionPointContainer, &nothing), E_NOINTERFACE);
    EXPECT_EQ(nothing, nullptr);

    identity.reset();
    back.reset();
    host_.reset();
    container_.reset();
    EXPECT_EQ(sourceCounts.destroyed, 0) << "a held connection point keeps its container";
    point_.reset();
    EXPECT_EQ(sourceCounts.destroyed, 1);
}

TEST_F(ConnectionPointTest, ReleasingTheContainerReleasesEverySink)
{
    Sink a(kEvents), b(kEvents), other(kOtherEvents);
    advise(&a);
    advise(&b);
    ComPtr<IConnectionPoint> otherPoint;
    ASSERT_EQ(container_->FindConnectionPoint(kOtherEvents, otherPoint.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(otherPoint->Advise(&other, &cookie), S_OK);
    // Given up before the final check, because a held connection point would keep the whole
    // container alive.
    otherPoint.reset();
    EXPECT_EQ(a.refs() + b.refs() + other.refs(), 3);

    releaseSource();
    EXPECT_EQ(sourceCounts.destroyed, 1);
    EXPECT_EQ(a.refs(), 0);
    EXPECT_EQ(b.refs(), 0);
    EXPECT_EQ(other.refs(), 0);
}

TEST_F(ConnectionPointTest, AggregatedContainerAnswersThroughTheOuter)
{
    // Gets rid of the fixture's own Source and then zeroes the tally, so that the counts below
    // concern only the one inside Outer.
    releaseSource();
    sourceCounts = {};
    ComPtr<IOuter> outer;
    ASSERT_EQ(Outer::Create(nullptr, IOuter::iid, outer.putVoid()), S_OK);
    ASSERT_EQ(sourceCounts.constructed, 1);

    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(outer->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(kEvents, point.put()), S_OK);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
    ComPtr<IUnknown> outerIdentity = outer.as<IUnknown>(IID_IUnknown);
    EXPECT_EQ(back.as<IUnknown>(IID_IUnknown).get(), outerIdentity.get()) << "the container's identity is the outer";
    // Released here so that it does not add to the count of 6 checked further down.
    back.reset();

    Sink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    ComPtr<IHost> host = outer.as<IHost>(IHost::iid);
    ASSERT_TRUE(host);
    host->raise(5);
    ASSERT_EQ(sink.calls().size(), 1u);
    EXPECT_EQ(sink.calls()[0].args.at(0).lVal, 5);

    // outer, outerIdentity, container, point, host, and the AddRef below: all on the outer's count.
    EXPECT_EQ(point->AddRef(), 6u);
    point->Release();
    host.reset();
    container.reset();
    outerIdentity.reset();
    outer.reset();
    EXPECT_EQ(outerCounts.destroyed, 0) << "the connection point keeps the outer alive";
    // The last reference on the outer's count. Destroying Outer releases the Source inside it,
    // which in turn lets go of the sink.
    point.reset();
    EXPECT_EQ(outerCounts.destroyed, 1);
    EXPECT_EQ(sourceCounts.destroyed, 1);
    EXPECT_EQ(sink.refs(), 0);
}

TEST_F(ConnectionPointTest, ConcurrentAdviseUnadviseAndFire)
{
    constexpr int threads = 4;
    constexpr int rounds = 200;
    std::vector<std::unique_ptr<Sink>> sinks;
    // One sink per thread, so that each thread connects and disconnects only its own.
    for (int i = 0; i < threads; ++i) {
        sinks.push_back(std::make_unique<Sink>());
    }
    Sink resident;  // connected throughout: hears every firing exactly once
    const DWORD residentCookie = advise(&resident);
    // Threads add up their failures here, and the test judges the sum after joining them.
    std::atomic<int> failures{0};
    std::atomic<int> fired{0};

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                DWORD cookie = 0;
                if (point_->Advise(sinks[t].get(), &cookie) != S_OK) {
                    ++failures;
                }
                host_->raise(r);
                // Counted after the firing returns; the total is compared only after the join,
                // when each raise has been matched by one increment.
                ++fired;
                if (point_->Unadvise(cookie) != S_OK) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }

    EXPECT_EQ(failures.load(), 0);
    // Four threads of 200 rounds make 800 firings, and the resident sink must have heard each
    // exactly once despite the list changing around it.
    EXPECT_EQ(resident.invocations(), fired.load());
    for (const auto& sink : sinks) {
        // Connected during its own thread's firing each round, so heard at least that one.
        EXPECT_GE(sink->invocations(), rounds);
        EXPECT_EQ(sink->refs(), 0);
    }
    ComPtr<IEnumConnections> left;
    ASSERT_EQ(point_->EnumConnections(left.put()), S_OK);
    CONNECTDATA data[2]{};
    ULONG fetched = 0;
    // Asks for two so that a leftover connection would show; S_FALSE with one item means that only
    // the resident remains.
    EXPECT_EQ(left->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, residentCookie);
    data[0].pUnk->Release();
    left.reset();
    releaseSource();
    EXPECT_EQ(resident.refs(), 0);
}

}  // namespace
