// Tests of the free-threaded marshaler: its no-op answers, its counting as an aggregated inner
// object, and the AggregatedMarshaler pattern a component class uses to answer IMarshal.
#include "platform/com/FreeThreadedMarshaler.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "tests/platform/com/CountingStandIns.h"

namespace {

using platform::com::AggregatedMarshaler;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::iidOf;
using testsupport::countOf;
using testsupport::identityOf;

// This small interface exists only for these tests. Its IID is a compile-time constant made from
// text, so it can be passed wherever a REFIID is wanted and also serves as an interface id that
// the marshaler does not know.
struct IWidget : IUnknown {
    static constexpr IID iid = platform::com::guid("{D87B028A-1A43-4048-9710-ADE4D9773759}");
    virtual int widget() = 0;

protected:
    // Protected and non-virtual: deleting through an IWidget pointer does not compile, so an
    // object can only end through Release.
    ~IWidget() = default;
};

using Counts = testsupport::LifeCounts;
// Shared by Widget and LazyWidget, which both count their constructors and destructors here.
// PlainOuter leaves it alone.
Counts widgetCounts;

// A component class as every library class is written: the marshaler aggregated in finalConstruct
// under the controlling unknown, IID_IMarshal forwarded to it.
class Widget final : public ComObject<Widget, IWidget> {
public:
    Widget() { ++widgetCounts.constructed; }
    int widget() override { return 42; }

private:
    ~Widget() override { ++widgetCounts.destroyed; }
    // Passing the controlling unknown is what makes the marshaler's IMarshal share the widget's
    // identity and count. The HRESULT of create becomes the result of finalConstruct.
    HRESULT finalConstruct() noexcept override { return marshaler_.create(controllingUnknown()); }
    // query answers E_NOINTERFACE and clears the out-parameter for anything but IMarshal, so its
    // result can be returned unchanged.
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return marshaler_.query(riid, ppv); }

    // The widget owns the marshaler's inner unknown, while an IMarshal handed out counts on the
    // widget. As the inner takes no reference on the widget, the two do not keep each other alive.
    AggregatedMarshaler marshaler_;
};

// An outer that only counts, so the marshaler's own counting can be watched from outside.
class PlainOuter final : public ComObject<PlainOuter, IWidget> {
public:
    int widget() override { return 7; }

private:
    ~PlainOuter() override = default;
};

// T is the class to create and has to be named by the caller. The check is an EXPECT because the
// ASSERT macros return without a value, which does not compile in a function that returns a
// pointer.
template <typename T>
ComPtr<IWidget> makeWidget()
{
    ComPtr<IWidget> widget;
    EXPECT_EQ(T::Create(nullptr, IWidget::iid, widget.putVoid()), S_OK);
    return widget;
}

class FreeThreadedMarshalerTest : public ::testing::Test {
protected:
    // The counts are global, so they go back to zero before each test; that lets the tests compare
    // them with absolute numbers.
    void SetUp() override { widgetCounts = {}; }
};

TEST_F(FreeThreadedMarshalerTest, AStandAloneMarshalerAnswersIMarshalWithOneIdentity)
{
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, &unknown), S_OK);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(countOf(unknown), 1u);

    // Raw pointers are used here so the values returned by Release can be checked on the way down:
    // 2, then 1, then 0.
    IMarshal* marshal = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    // With no outer, the interface and the unknown share one count: 1 from creation plus 1 from
    // the query.
    EXPECT_EQ(countOf(unknown), 2u);
    EXPECT_EQ(identityOf(marshal), unknown);
    EXPECT_EQ(iidOf<IMarshal>(), IID_IMarshal);
    EXPECT_EQ(IID_IMarshal, platform::com::guid("{00000003-0000-0000-C000-000000000046}"));

    // The out-pointer starts as a non-null dummy, so the null check below proves that the failing
    // query wrote to it.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(unknown->QueryInterface(IWidget::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(marshal->Release(), 1u);
    EXPECT_EQ(unknown->Release(), 0u);
}

TEST_F(FreeThreadedMarshalerTest, EveryMethodIsANoOpThatClearsItsOutParameters)
{
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(nullptr, unknown.put()), S_OK);
    ComPtr<IMarshal> marshal = unknown.as<IMarshal>(IID_IMarshal);
    ASSERT_TRUE(marshal);
    ComPtr<IStream> stream;
    ASSERT_EQ(platform::com::createMemoryStream({}, stream.put()), S_OK);

    // The variable starts with a real id, so finding CLSID_NULL afterwards shows that the method
    // cleared it although it returned E_NOTIMPL. The size of 99 below plays the same part.
    CLSID clsid = IWidget::iid;
    EXPECT_EQ(marshal->GetUnmarshalClass(IWidget::iid, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &clsid),
              E_NOTIMPL);
    EXPECT_EQ(clsid, CLSID_NULL);
    DWORD size = 99;
    EXPECT_EQ(marshal->GetMarshalSizeMax(IWidget::iid, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, &size),
              E_NOTIMPL);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(marshal->MarshalInterface(stream.get(), IWidget::iid, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL),
              E_NOTIMPL);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(marshal->UnmarshalInterface(stream.get(), IWidget::iid, &out), E_NOTIMPL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(marshal->ReleaseMarshalData(stream.get()), E_NOTIMPL);
    // The one method here that reports success: there is nothing to disconnect, so a caller
    // shutting down gets S_OK instead of an error.
    EXPECT_EQ(marshal->DisconnectObject(0), S_OK);

    // Null out-parameters are tolerated, and nothing was written to the stream.
    EXPECT_EQ(marshal->GetUnmarshalClass(IWidget::iid, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(marshal->GetMarshalSizeMax(IWidget::iid, nullptr, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL, nullptr),
              E_NOTIMPL);
    EXPECT_EQ(marshal->UnmarshalInterface(stream.get(), IWidget::iid, nullptr), E_NOTIMPL);
    // The stream was created empty, so a size of 0 shows that MarshalInterface wrote nothing.
    // STATFLAG_NONAME leaves out the name, which the caller would otherwise have to free.
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
}

TEST_F(FreeThreadedMarshalerTest, ANullOutParameterIsRefused)
{
    EXPECT_EQ(CoCreateFreeThreadedMarshaler(nullptr, nullptr), E_POINTER);
}

TEST_F(FreeThreadedMarshalerTest, AggregatedItCountsOnTheOuterAndItsInnerUnknownOnItself)
{
    // PlainOuter knows nothing of the marshaler, so this test holds the inner unknown itself and
    // has to release it by hand.
    ComPtr<IWidget> outer = makeWidget<PlainOuter>();
    IUnknown* inner = nullptr;
    ASSERT_EQ(CoCreateFreeThreadedMarshaler(outer.get(), &inner), S_OK);
    // A reference on the outer here would form a cycle in a class such as Widget, which owns its
    // marshaler: neither count could reach zero.
    EXPECT_EQ(countOf(outer.get()), 1u) << "creating the inner takes no reference on the outer";
    EXPECT_EQ(countOf(inner), 1u);
    EXPECT_EQ(identityOf(inner), inner) << "the inner unknown does not delegate";

    IMarshal* marshal = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    EXPECT_EQ(countOf(outer.get()), 2u) << "the interface counts on the outer";
    EXPECT_EQ(countOf(inner), 1u);
    // Identity questions on the interface go to the outer.
    EXPECT_EQ(identityOf(marshal), identityOf(outer.get()));
    ComPtr<IWidget> back;
    ASSERT_EQ(marshal->QueryInterface(IWidget::iid, back.putVoid()), S_OK);
    EXPECT_EQ(back.get(), outer.get());
    // back raised the outer's count from 2 to 3. It is dropped here so that the Release below
    // returns 1.
    back.reset();

    EXPECT_EQ(marshal->Release(), 1u) << "the outer's count";
    EXPECT_EQ(inner->Release(), 0u) << "the outer's reference was the last: the marshaler is gone";
    EXPECT_EQ(countOf(outer.get()), 1u);
}

TEST_F(FreeThreadedMarshalerTest, AComponentAnswersIMarshalThroughItsAggregatedMarshaler)
{
    ComPtr<IWidget> widget = makeWidget<Widget>();
    ASSERT_EQ(widgetCounts.constructed, 1);
    EXPECT_EQ(countOf(widget.get()), 1u);

    ComPtr<IMarshal> marshal;
    ASSERT_EQ(widget->QueryInterface(IID_IMarshal, marshal.putVoid()), S_OK);
    ASSERT_TRUE(marshal);
    // The marshaler is a separate object, so its interface pointer differs from the widget's even
    // though both report the same identity.
    EXPECT_NE(static_cast<void*>(marshal.get()), static_cast<void*>(widget.get()));
    EXPECT_EQ(countOf(widget.get()), 2u) << "the marshaler's interface is a reference on the widget";

    // IUnknown from IMarshal is the widget's identity; IMarshal reaches the widget's interfaces.
    EXPECT_EQ(identityOf(marshal.get()), identityOf(widget.get()));
    EXPECT_EQ(identityOf(widget.get()), static_cast<IUnknown*>(widget.get()));
    // The temporary pointers in these checks release their references at the end of each
    // statement, which is why the count below is still 2.
    EXPECT_EQ(marshal.as<IWidget>(IWidget::iid).get(), widget.get());
    EXPECT_EQ(marshal.as<IWidget>(IWidget::iid)->widget(), 42);
    EXPECT_EQ(widget.as<IMarshal>(IID_IMarshal).get(), marshal.get()) << "one marshaler per object";
    EXPECT_EQ(countOf(widget.get()), 2u) << "no query above leaked a reference";

    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(marshal->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(countOf(widget.get()), 2u);

    // The marshaler's interface alone keeps the widget (and so the marshaler) alive.
    widget.reset();
    EXPECT_EQ(widgetCounts.destroyed, 0);
    EXPECT_EQ(marshal->DisconnectObject(0), S_OK);
    // Asked through IMarshal, the count is the widget's: 2 less the reference just dropped.
    EXPECT_EQ(countOf(marshal.get()), 1u);
    marshal.reset();
    EXPECT_EQ(widgetCounts.destroyed, 1);
}

TEST_F(FreeThreadedMarshalerTest, TheMemberAnswersOnlyIMarshalAndOnlyOnceCreated)
{
    // A member on which create was never called has no marshaler, so even IMarshal is refused.
    AggregatedMarshaler member;
    EXPECT_FALSE(member);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(member.query(IID_IMarshal, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(member.query(IID_IMarshal, nullptr), E_POINTER);

    ComPtr<IWidget> outer = makeWidget<PlainOuter>();
    ASSERT_EQ(member.create(outer.get()), S_OK);
    EXPECT_TRUE(member);
    out = reinterpret_cast<void*>(0x1);
    // The inner unknown does not delegate, so a caller holding it would see a different identity
    // from the outer's and could not reach the outer's interfaces.
    EXPECT_EQ(member.query(IID_IUnknown, &out), E_NOINTERFACE) << "the inner unknown is never handed out";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(member.query(IWidget::iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    ComPtr<IMarshal> marshal;
    ASSERT_EQ(member.query(IID_IMarshal, marshal.putVoid()), S_OK);
    EXPECT_EQ(countOf(outer.get()), 2u);
    // The interface goes first. It counts on the outer, not on the inner unknown, so resetting the
    // member earlier would destroy the marshaler while this pointer still referred to it.
    marshal.reset();
    member.reset();
    EXPECT_FALSE(member);
    EXPECT_EQ(countOf(outer.get()), 1u);
}

// A class that aggregates its marshaler when IMarshal is first asked for.
class LazyWidget final : public ComObject<LazyWidget, IWidget> {
public:
    LazyWidget() { ++widgetCounts.constructed; }
    int widget() override { return 9; }
    // Only reads the member's state and never creates the marshaler, so a test can ask before and
    // after a query.
    bool hasMarshaler() const { return static_cast<bool>(marshaler_); }

private:
    ~LazyWidget() override { ++widgetCounts.destroyed; }
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        // The three-argument form also takes the controlling unknown, because it may have to
        // create the marshaler during the query. It does so only when IMarshal is asked for.
        return marshaler_.query(riid, ppv, controllingUnknown());
    }

    AggregatedMarshaler marshaler_;
};

TEST_F(FreeThreadedMarshalerTest, ALazyMemberAggregatesTheMarshalerOnTheFirstAskForIMarshalOnly)
{
    ComPtr<IWidget> widget = makeWidget<LazyWidget>();
    // The downcast is valid because makeWidget was told to create a LazyWidget. It is needed to
    // reach hasMarshaler, which IWidget does not have.
    auto& lazy = static_cast<LazyWidget&>(*widget);
    EXPECT_FALSE(lazy.hasMarshaler()) << "nothing made up front";
    EXPECT_FALSE(widget.as<IUnknown>(IID_IDispatch));
    EXPECT_FALSE(lazy.hasMarshaler()) << "another interface asked for makes none";

    ComPtr<IMarshal> marshal = widget.as<IMarshal>(IID_IMarshal);
    ASSERT_TRUE(marshal);
    EXPECT_TRUE(lazy.hasMarshaler());
    EXPECT_EQ(identityOf(marshal.get()), identityOf(widget.get())) << "the marshaler joins the object";
    EXPECT_EQ(countOf(widget.get()), 2u) << "IMarshal counts on the object";
    EXPECT_EQ(widget.as<IMarshal>(IID_IMarshal).get(), marshal.get()) << "made once";
    marshal.reset();
    widget.reset();
    EXPECT_EQ(widgetCounts.destroyed, 1);
}

TEST_F(FreeThreadedMarshalerTest, ThreadsAskingFirstAtOnceShareOneMarshaler)
{
    // Only the first query on an object can race to create the marshaler, so each round starts
    // with a new widget.
    for (int round = 0; round < 20; ++round) {
        ComPtr<IWidget> widget = makeWidget<LazyWidget>();
        constexpr std::size_t threadCount = 8;
        std::array<ComPtr<IMarshal>, threadCount> seen;
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                // The threads spin until all have been started, so that their first queries
                // overlap as closely as possible.
                while (!go.load()) {
                }
                // Each thread writes only its own slot, and the slots are read after the joins, so
                // the array needs no lock. The index is captured by value because the loop goes on
                // changing it.
                seen[i] = widget.as<IMarshal>(IID_IMarshal);
            });
        }
        go = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const ComPtr<IMarshal>& marshal : seen) {
            ASSERT_TRUE(marshal);
            EXPECT_EQ(marshal.get(), seen[0].get());
        }
        // The eight references have to go before the count is read: 1 for widget plus 8 makes 9,
        // and must come back to 1. A marshaler made by a thread that lost the race must not leave
        // a reference behind either.
        for (ComPtr<IMarshal>& marshal : seen) {
            marshal.reset();
        }
        EXPECT_EQ(countOf(widget.get()), 1u) << "each IMarshal handed out counted on the object";
    }
}

}  // namespace
