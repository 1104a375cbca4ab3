// Tests of ControllerEventSink, the helper a controller listens to its neighbours' events with, on
// a source of the test's own raising two event interfaces under the same DISPIDs and a plain owner
// whose handlers write down what reaches them: each interface reaches its own table; an advise that
// fails still lets the old connection of its interface go; a sink a source still holds after
// detach reaches nothing, even once the owner is gone. (The data-definition tests cover
// re-advising, unadvising one interface and the controller's end on the real neighbours.)
#include "shared/lib/controllereventsink.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"
#include "shared/lib/sa_error.h"

namespace {

using platform::com::ComPtr;
using platform::com::DispatchTable;
using platform::com::Events;

struct ITwoEventSource : IDispatch {
    static constexpr IID iid = platform::com::guid("{3C51F0A2-8B7E-4D19-A6C4-5E20D9B7F301}");
    // Raises OnPing(value) on the first event interface.
    virtual HRESULT Ping(LONG value) = 0;

protected:
    ~ITwoEventSource() = default;
};

inline constexpr IID DIID_FirstEvents = platform::com::guid("{3C51F0A2-8B7E-4D19-A6C4-5E20D9B7F310}");
inline constexpr IID DIID_SecondEvents = platform::com::guid("{3C51F0A2-8B7E-4D19-A6C4-5E20D9B7F311}");
inline constexpr IID DIID_UnraisedEvents = platform::com::guid("{3C51F0A2-8B7E-4D19-A6C4-5E20D9B7F312}");
constexpr DISPID dispIdOnPing = 1;  // (LONG value) on either interface

// Raises OnPing on either of its two event interfaces when told to.
class CTwoEventSource final
    : public platform::com::ComClass<CTwoEventSource, ITwoEventSource, Events<DIID_FirstEvents, DIID_SecondEvents>> {
public:
    static const DispatchTable<CTwoEventSource>& dispatchTable()
    {
        static const DispatchTable<CTwoEventSource> table{platform::com::method(u"Ping", 1, &CTwoEventSource::Ping)};
        return table;
    }
    static ComPtr<CTwoEventSource> make()
    {
        ComPtr<ITwoEventSource> made;
        EXPECT_EQ(Create(nullptr, ITwoEventSource::iid, made.putVoid()), S_OK);
        return ComPtr<CTwoEventSource>(static_cast<CTwoEventSource*>(made.get()));
    }

    // The object as a client holds it.
    IUnknown* unknown() { return static_cast<ITwoEventSource*>(this); }

    HRESULT Ping(LONG value) override { return fire<DIID_FirstEvents>(dispIdOnPing, value); }
    HRESULT pingFirst(LONG value) { return Ping(value); }
    HRESULT pingSecond(LONG value) { return fire<DIID_SecondEvents>(dispIdOnPing, value); }

    // The connections the source holds on one of its event interfaces.
    std::size_t connectionsOn(const IID& events)
    {
        ComPtr<IConnectionPoint> point;
        ComPtr<IEnumConnections> connections;
        if (FAILED(FindConnectionPoint(events, point.put())) || !point ||
            FAILED(point->EnumConnections(connections.put())) || !connections) {
            ADD_FAILURE() << "no connection point";
            return 0;
        }
        std::size_t count = 0;
        CONNECTDATA data{};
        ULONG fetched = 0;
        while (connections->Next(1, &data, &fetched) == S_OK && fetched == 1) {
            if (data.pUnk != nullptr) {
                data.pUnk->Release();
            }
            ++count;
        }
        return count;
    }

private:
    friend platform::com::ClassAccess;
    CTwoEventSource() = default;
    ~CTwoEventSource() override = default;
};

// A controller as the helper sees it: a plain object with handler members, one table per event
// interface, the helper a member of it.
class Listener {
public:
    static const DispatchTable<Listener>& firstTable()
    {
        static const DispatchTable<Listener> table{platform::com::method(u"OnPing", dispIdOnPing, &Listener::onFirst)};
        return table;
    }
    static const DispatchTable<Listener>& secondTable()
    {
        static const DispatchTable<Listener> table{platform::com::method(u"OnPing", dispIdOnPing, &Listener::onSecond)};
        return table;
    }

    HRESULT onFirst(LONG value)
    {
        first.push_back(value);
        return S_OK;
    }
    HRESULT onSecond(LONG value)
    {
        second.push_back(value);
        return S_OK;
    }

    std::vector<LONG> first;
    std::vector<LONG> second;
    tolvark::ControllerEventSink<Listener> sinks{*this};
};

// Advises and reports the code a raised _com_error carried; S_OK when nothing was raised.
HRESULT adviseOn(Listener& listener, IUnknown* source, const IID& events, const DispatchTable<Listener>& table)
{
    try {
        listener.sinks.advise(source, events, table);
        return S_OK;
    } catch (const _com_error& error) {
        return error.Error();
    }
}

TEST(DataDefListenersEventSinkTest, EachEventInterfaceReachesItsOwnHandlers)
{
    const ComPtr<CTwoEventSource> source = CTwoEventSource::make();
    Listener listener;
    ASSERT_EQ(adviseOn(listener, source->unknown(), DIID_FirstEvents, Listener::firstTable()), S_OK);
    ASSERT_EQ(adviseOn(listener, source->unknown(), DIID_SecondEvents, Listener::secondTable()), S_OK);
    EXPECT_TRUE(listener.sinks.isAdvised(DIID_FirstEvents));
    EXPECT_NE(listener.sinks.cookie(DIID_FirstEvents), 0U);
    EXPECT_NE(listener.sinks.cookie(DIID_SecondEvents), 0U);

    EXPECT_EQ(source->pingFirst(1), S_OK);
    EXPECT_EQ(source->pingSecond(2), S_OK);
    EXPECT_EQ(listener.first, (std::vector<LONG>{1}));
    EXPECT_EQ(listener.second, (std::vector<LONG>{2}));
    listener.sinks.unadviseAll();
}

TEST(DataDefListenersEventSinkTest, AFailedAdviseIsRaisedAndStillDropsTheOldConnection)
{
    const ComPtr<CTwoEventSource> source = CTwoEventSource::make();
    const ComPtr<CTwoEventSource> refusing = CTwoEventSource::make();
    Listener listener;
    ASSERT_EQ(adviseOn(listener, source->unknown(), DIID_FirstEvents, Listener::firstTable()), S_OK);

    // A source without that connection point: the new connection does not come about, and the
    // old one is gone all the same.
    EXPECT_TRUE(FAILED(adviseOn(listener, refusing->unknown(), DIID_UnraisedEvents, Listener::firstTable())));
    EXPECT_FALSE(listener.sinks.isAdvised(DIID_UnraisedEvents));
    EXPECT_EQ(listener.sinks.cookie(DIID_UnraisedEvents), 0U);
    EXPECT_TRUE(listener.sinks.isAdvised(DIID_FirstEvents)) << "another interface's connection is not touched";

    // A null source is refused and leaves no connection of its interface behind.
    EXPECT_TRUE(FAILED(adviseOn(listener, nullptr, DIID_FirstEvents, Listener::firstTable())));
    EXPECT_FALSE(listener.sinks.isAdvised(DIID_FirstEvents));
    EXPECT_EQ(source->connectionsOn(DIID_FirstEvents), 0U);
    EXPECT_EQ(source->pingFirst(1), S_OK);
    EXPECT_TRUE(listener.first.empty());
}

TEST(DataDefListenersEventSinkTest, OffersAnswersWhetherTheSourceHasTheConnectionPoint)
{
    const ComPtr<CTwoEventSource> source = CTwoEventSource::make();
    EXPECT_TRUE(tolvark::ControllerEventSink<Listener>::offers(source->unknown(), DIID_FirstEvents));
    EXPECT_TRUE(tolvark::ControllerEventSink<Listener>::offers(source->unknown(), DIID_SecondEvents));
    EXPECT_FALSE(tolvark::ControllerEventSink<Listener>::offers(source->unknown(), DIID_UnraisedEvents));
    EXPECT_FALSE(tolvark::ControllerEventSink<Listener>::offers(nullptr, DIID_FirstEvents));
}

TEST(DataDefListenersEventSinkTest, UnadvisingForASourceEndsOnlyAConnectionToThatSource)
{
    const ComPtr<CTwoEventSource> first = CTwoEventSource::make();
    const ComPtr<CTwoEventSource> second = CTwoEventSource::make();
    Listener listener;
    ASSERT_EQ(adviseOn(listener, first->unknown(), DIID_FirstEvents, Listener::firstTable()), S_OK);
    ASSERT_EQ(adviseOn(listener, second->unknown(), DIID_SecondEvents, Listener::secondTable()), S_OK);

    // The second source holds no connection of the first interface: nothing ends.
    listener.sinks.unadvise(DIID_FirstEvents, second->unknown());
    listener.sinks.unadvise(DIID_FirstEvents, nullptr);
    EXPECT_TRUE(listener.sinks.isAdvised(DIID_FirstEvents));
    EXPECT_EQ(first->connectionsOn(DIID_FirstEvents), 1U);
    EXPECT_EQ(first->pingFirst(1), S_OK);
    EXPECT_EQ(listener.first, (std::vector<LONG>{1}));

    // Named by another of its interfaces, the source is still itself.
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(first->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    listener.sinks.unadvise(DIID_FirstEvents, container.get());
    EXPECT_FALSE(listener.sinks.isAdvised(DIID_FirstEvents));
    EXPECT_EQ(first->connectionsOn(DIID_FirstEvents), 0U);
    EXPECT_TRUE(listener.sinks.isAdvised(DIID_SecondEvents)) << "the other interface's connection stays";
    EXPECT_EQ(second->pingSecond(2), S_OK);
    EXPECT_EQ(listener.second, (std::vector<LONG>{2}));
    listener.sinks.unadviseAll();
}

TEST(DataDefListenersEventSinkTest, ASinkAHeldSourceKeepsReachesNothingOnceDetached)
{
    const ComPtr<CTwoEventSource> source = CTwoEventSource::make();
    auto listener = std::make_unique<Listener>();
    ASSERT_EQ(adviseOn(*listener, source->unknown(), DIID_FirstEvents, Listener::firstTable()), S_OK);

    // A source that copied its sink before the connection ended (as one raising on another thread
    // has) may still call it: after detach the call is answered and goes nowhere, even once the
    // listener is gone.
    ComPtr<IConnectionPoint> point;
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(source->FindConnectionPoint(DIID_FirstEvents, point.put()), S_OK);
    ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
    CONNECTDATA data{};
    ULONG fetched = 0;
    ASSERT_EQ(connections->Next(1, &data, &fetched), S_OK);
    const ComPtr<IUnknown> kept(data.pUnk);
    data.pUnk->Release();
    ComPtr<IDispatch> sink;
    ASSERT_EQ(kept->QueryInterface(DIID_FirstEvents, sink.putVoid()), S_OK);

    listener->sinks.detach();
    EXPECT_EQ(source->connectionsOn(DIID_FirstEvents), 0U);
    listener.reset();

    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 9;
    DISPPARAMS params{&value, nullptr, 1, 0};
    EXPECT_EQ(sink->Invoke(dispIdOnPing, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
}

}  // namespace
