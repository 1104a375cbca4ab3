// How a controller's handlers reach its neighbours' events: the event-sink helper's connections (one
// per event interface, by cookie, replaced on advising again, ended one by one or all at once) and
// the data-definition controller connecting them when its site is set, replaced or cleared, never
// for a contained controller, and never keeping a released controller alive.
#include "tests/tolvark/datadef/DataDefListenersSupport.h"

#include <vector>

#include "shared/lib/controllereventsink.h"

namespace datadeftest {
namespace {

using tolvark::test::FakeRowsetController;

constexpr LONG serverSideClear = 4;

// A controller-like owner: what it hears of the rowset and database events.
class Listener {
public:
    // The table is a static inside the function: built at the first call and kept until the
    // program ends, so it outlives each listener that is connected with it.
    static const platform::com::DispatchTable<Listener>& rowsetEvents()
    {
        static const platform::com::DispatchTable<Listener> table{
            platform::com::method(u"OnCacheStatusChanged", 4, &Listener::onCacheStatusChanged),
        };
        return table;
    }
    static const platform::com::DispatchTable<Listener>& databaseEvents()
    {
        static const platform::com::DispatchTable<Listener> table{
            platform::com::method(u"OnAdded", 2, &Listener::onAdded),
        };
        return table;
    }

    HRESULT onCacheStatusChanged(LONG eventType, VARIANT)
    {
        heard.push_back(eventType);
        return S_OK;
    }
    HRESULT onAdded(LONG databaseType, LONG, IDispatch*)
    {
        // Adding 100 keeps database events apart from rowset events in the one list: a rowset
        // event of type 4 is noted as 4, a database event of type 1 as 101.
        heard.push_back(100 + databaseType);
        return S_OK;
    }

    std::vector<LONG> heard;
    // Declared after the list, so it is destroyed before it. The connections end while the list
    // the handlers write to still exists.
    tolvark::ControllerEventSink<Listener> sinks{*this};
};

// A class with several COM interfaces has an IUnknown base under each, and a direct conversion
// would be ambiguous. Going through one named interface settles which is used.
IUnknown* unknownOf(FakeRowsetController* rowset)
{
    return static_cast<IPQXRowsetController*>(rowset);
}

// The helpers count the connections at the source's end, so a test sees what the source really
// holds and not just what the event-sink helper believes.
class DataDefListenersSinkTest : public ListenersFixture {
public:
    std::size_t rowsetConnections(FakeRowsetController* rowset) const
    {
        return connectionsOn(unknownOf(rowset), DIID__IPQXRowsetControllerEvents);
    }
    std::size_t databaseConnections(IPQXDatabaseController* database) const
    {
        return connectionsOn(database, DIID__IPQXDatabaseControllerEvents);
    }
};

TEST_F(DataDefListenersSinkTest, AdvisingAgainReplacesTheConnectionOfThatInterface)
{
    // Made outside the inner block, so its connections can still be counted once the listener has
    // gone.
    const ComPtr<FakeRowsetController> other = FakeRowsetController::create();
    {
        Listener listener;
        listener.sinks.advise(unknownOf(rowset_.get()), DIID__IPQXRowsetControllerEvents, Listener::rowsetEvents());
        // The cookie is kept to tell a new connection from the old one left in place, as the count
        // is 2 either way.
        const DWORD first = listener.sinks.cookie(DIID__IPQXRowsetControllerEvents);
        EXPECT_NE(first, 0U);
        EXPECT_EQ(rowsetConnections(rowset_.get()), 2U) << "the controller's own and the listener's";
        ASSERT_EQ(rowset_->fireCacheStatusChanged(serverSideClear), S_OK);
        EXPECT_EQ(listener.heard, (std::vector<LONG>{serverSideClear}));

        listener.sinks.advise(unknownOf(rowset_.get()), DIID__IPQXRowsetControllerEvents, Listener::rowsetEvents());
        EXPECT_EQ(rowsetConnections(rowset_.get()), 2U) << "the old connection went first";
        EXPECT_NE(listener.sinks.cookie(DIID__IPQXRowsetControllerEvents), first);
        ASSERT_EQ(rowset_->fireCacheStatusChanged(3), S_OK);
        // Two events give two entries. With the old connection still open, the 3 would stand in
        // the list twice.
        EXPECT_EQ(listener.heard, (std::vector<LONG>{serverSideClear, 3})) << "heard once";

        // The helper keeps one connection for each event interface, whatever the source. Turning
        // to another source therefore lets the first one go, and its count falls from 2 to 1.
        listener.sinks.advise(unknownOf(other.get()), DIID__IPQXRowsetControllerEvents, Listener::rowsetEvents());
        EXPECT_EQ(rowsetConnections(rowset_.get()), 1U);
        EXPECT_EQ(rowsetConnections(other.get()), 1U);
    }
    EXPECT_EQ(rowsetConnections(other.get()), 0U) << "the helper's end ends its connections";
}

TEST_F(DataDefListenersSinkTest, UnadvisingOneInterfaceLeavesTheOthers)
{
    // The test has sources of its own, to which the fixture's controller is not connected, so the
    // counts start from zero.
    const ComPtr<FakeRowsetController> rowset = FakeRowsetController::create();
    const ComPtr<IPQXDatabaseController> database = newDatabaseController();
    ASSERT_TRUE(database);
    Listener listener;
    listener.sinks.advise(unknownOf(rowset.get()), DIID__IPQXRowsetControllerEvents, Listener::rowsetEvents());
    listener.sinks.advise(database.get(), DIID__IPQXDatabaseControllerEvents, Listener::databaseEvents());
    EXPECT_EQ(rowsetConnections(rowset.get()), 1U);
    EXPECT_EQ(databaseConnections(database.get()), 1U);

    listener.sinks.unadvise(DIID__IPQXRowsetControllerEvents);
    EXPECT_FALSE(listener.sinks.isAdvised(DIID__IPQXRowsetControllerEvents));
    EXPECT_TRUE(listener.sinks.isAdvised(DIID__IPQXDatabaseControllerEvents));
    EXPECT_EQ(rowsetConnections(rowset.get()), 0U);
    EXPECT_EQ(databaseConnections(database.get()), 1U);
    ASSERT_EQ(rowset->fireCacheStatusChanged(serverSideClear), S_OK);
    // The source still fires and succeeds, but nobody is connected to hear it.
    EXPECT_TRUE(listener.heard.empty());
    listener.sinks.unadvise(DIID__IPQXRowsetControllerEvents);  // nothing left to end

    listener.sinks.unadviseAll();
    EXPECT_EQ(databaseConnections(database.get()), 0U);
}

TEST_F(DataDefListenersSinkTest, ASourceWithoutTheEventsRefusesTheConnection)
{
    Listener listener;
    const ComPtr<FakeRowsetController> rowset = FakeRowsetController::create();
    // The code starts as S_OK, so a call that fails to throw shows up in the check after the
    // block.
    HRESULT hr = S_OK;
    try {
        listener.sinks.advise(unknownOf(rowset.get()), DIID__IPQXDatabaseControllerEvents, Listener::databaseEvents());
    } catch (const _com_error& error) {
        hr = error.Error();
    }
    EXPECT_EQ(hr, CONNECT_E_NOCONNECTION);
    // A refused connection must leave no entry behind, or a later unadvise would try to end
    // something that never began.
    EXPECT_FALSE(listener.sinks.isAdvised(DIID__IPQXDatabaseControllerEvents));
    try {
        listener.sinks.advise(nullptr, DIID__IPQXDatabaseControllerEvents, Listener::databaseEvents());
        // Reached only if the call does not throw. It wipes the code left by the first try, so
        // that one cannot appear as the outcome of this one.
        hr = S_OK;
    } catch (const _com_error& error) {
        hr = error.Error();
    }
    EXPECT_EQ(hr, E_POINTER);
}

TEST_F(DataDefListenersSinkTest, TheSiteConnectsItsNeighboursAndANewOrNoSiteLetsThemGo)
{
    // The fixture has already set the site, so its controller starts with one connection to each
    // neighbour.
    EXPECT_EQ(databaseConnections(databaseController_.get()), 1U);
    EXPECT_EQ(rowsetConnections(rowset_.get()), 1U);

    const ComPtr<FakeRowsetController> otherRowset = FakeRowsetController::create();
    const ComPtr<IPQXDatabaseController> otherDatabase = newDatabaseController();
    const ComPtr<IServiceProvider> other = ControllersSite::make();
    // The site hands out its neighbours by interface id, and the controller has to ask for both
    // ids to be connected to both.
    ControllersSite::of(other.get()).offer(IPQXDatabaseController::iid, otherDatabase.get());
    ControllersSite::of(other.get()).offer(IPQXRowsetController::iid, unknownOf(otherRowset.get()));
    ASSERT_EQ(setSite(controller_.get(), other.get()), S_OK);
    // The old neighbours must be let go, or the controller would go on acting on events from a
    // site it has left.
    EXPECT_EQ(databaseConnections(databaseController_.get()), 0U);
    EXPECT_EQ(rowsetConnections(rowset_.get()), 0U);
    EXPECT_EQ(databaseConnections(otherDatabase.get()), 1U);
    EXPECT_EQ(rowsetConnections(otherRowset.get()), 1U);

    // The same site again: still one connection each.
    ASSERT_EQ(setSite(controller_.get(), other.get()), S_OK);
    EXPECT_EQ(databaseConnections(otherDatabase.get()), 1U);
    EXPECT_EQ(rowsetConnections(otherRowset.get()), 1U);

    ASSERT_EQ(setSite(controller_.get(), nullptr), S_OK);
    EXPECT_EQ(databaseConnections(otherDatabase.get()), 0U);
    EXPECT_EQ(rowsetConnections(otherRowset.get()), 0U);

    // A site that offers no neighbours is a site all the same.
    ASSERT_EQ(setSite(controller_.get(), ControllersSite::make().get()), S_OK);
    ComPtr<IUnknown> kept;
    // The site is read back, because finding no neighbours must not make the controller refuse or
    // drop it.
    EXPECT_EQ(as<IObjectWithSite>(controller_.get())->GetSite(IID_IUnknown, kept.putVoid()), S_OK);
    EXPECT_TRUE(kept);
}

TEST_F(DataDefListenersSinkTest, AReleasedControllerIsFreedAndHearsNoMore)
{
    // This second controller shares the fixture's site, so the counts of 2 below are the fixture's
    // controller and this one.
    ComPtr<IPQXDataDefController> connected = newController();
    ASSERT_TRUE(connected);
    ASSERT_EQ(setSite(connected.get(), site_.get()), S_OK);
    EXPECT_EQ(databaseConnections(databaseController_.get()), 2U);
    EXPECT_EQ(rowsetConnections(rowset_.get()), 2U);

    // The connections hold no reference to it: its last release frees it, which ends them.
    connected.reset();
    EXPECT_EQ(databaseConnections(databaseController_.get()), 1U);
    EXPECT_EQ(rowsetConnections(rowset_.get()), 1U);
    // The log is cleared so that it holds the reads of the one event fired next.
    rowset_->log()->clear();
    ASSERT_EQ(rowset_->fireCacheStatusChanged(serverSideClear), S_OK);
    // Each controller that hears the event reads the options, so the number of reads is the number
    // of listeners. A connection left behind would make it 2.
    EXPECT_EQ(rowset_->log()->callsOf("RefreshOptions").size(), 1U) << "only the fixture's controller heard it";
}

TEST_F(DataDefListenersSinkTest, AContainedControllerConnectsNothing)
{
    ComPtr<tolvark::CDataDefController> contained;
    // Creation reports failure by raising an error, so it runs inside raisedBy, which turns that
    // into a code to check.
    ASSERT_EQ(raisedBy([&] { contained = tolvark::CDataDefController::createContained(); }).hr, S_OK);
    ASSERT_TRUE(contained);
    IUnknown* asUnknown = static_cast<IPQXDataDefController*>(contained.get());
    // The contained controller accepts the site like any other. The difference shows only in the
    // counts, which stay at the fixture's one each.
    ASSERT_EQ(setSite(asUnknown, site_.get()), S_OK);
    EXPECT_EQ(databaseConnections(databaseController_.get()), 1U) << "the fixture's controller only";
    EXPECT_EQ(rowsetConnections(rowset_.get()), 1U);
    // Clearing the site has to succeed as well, though there are no connections to end.
    ASSERT_EQ(setSite(asUnknown, nullptr), S_OK);
}

}  // namespace
}  // namespace datadeftest
