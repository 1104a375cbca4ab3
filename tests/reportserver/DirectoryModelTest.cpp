// The connection directory's stand-ins and the fake directory server as the directory manager
// relies on them: items with their children, flags and properties, copies that keep what they
// must, the requests' logged arguments, and the server's answers to each directory request.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/testing/FakeDirectoryServer.h"
#include "reportserver/testing/FakeRemoteAgent.h"
#include "tests/reportserver/ModelStandInTestSupport.h"
#include "tests/support/ComTestSupport.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::AgentCall;
using platform::reportserver::FakeDirectoryServer;
using platform::reportserver::FakeRemoteAgent;
using platform::reportserver::test::cloneOf;
using platform::reportserver::test::create;
using platform::reportserver::test::ModelStandInFixture;
using platform::reportserver::test::sameObject;
using testsupport::variantOf;

using DirectoryModelTest = ModelStandInFixture;

// Exercises the connection directory objects by themselves and then through a fake server that
// answers requests by number. The first tests create items, connections, tables and requests, and
// check their starting values, cloning and logged arguments. The server tests walk down a tree,
// each answer supplying the item for the next request: directory, connections of a root, tables of
// a connection, fields of a table. Small helper functions read names, counts, children and
// properties, and record a test failure when a getter fails.
template <typename I>
std::string directoryNameOf(I* item)
{
    ComBstr name;
    EXPECT_EQ(item->get_Name(name.receive()), S_OK);
    return name.toUtf8();
}

// The count starts at -1, so a getter that succeeds without writing anything is not mistaken for
// an empty collection. It serves each collection type here that has get_Count, from items to
// property bags.
template <typename Collection>
LONG directoryCountOf(Collection* items)
{
    LONG count = -1;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    return count;
}

// Returns the collection the item itself holds, not a copy: a child added through the returned
// pointer belongs to the item and is found again by the next call.
ComPtr<sa::IPQXConnectionDirectoryItems> directoryChildrenOf(sa::IPQXConnectionDirectoryItem* item)
{
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    EXPECT_EQ(item->get_Children(children.put()), S_OK);
    return children;
}

ComPtr<sa::IPQXPropertyCollection> directoryPropertiesOf(IUnknown* item)
{
    const auto model = testsupport::query<sa::IPQXModelObject>(item);
    ComPtr<sa::IPQXPropertyCollection> properties;
    EXPECT_TRUE(model);
    // EXPECT_TRUE records a failure but does not leave the function, so the call through model
    // needs this check. The caller then gets an empty pointer.
    if (model) {
        EXPECT_EQ(model->get_Properties(properties.put()), S_OK);
    }
    return properties;
}

// The text a property collection holds under name; "<none>" when it holds none.
std::string directoryLookup(sa::IPQXPropertyCollection* properties, std::u16string_view name)
{
    ComVariant value;
    const HRESULT hr = properties->Lookup(ComBstr(name).get(), value.receive());
    // S_FALSE is a success code that here means the name is absent, so it has to be handled before
    // the check for S_OK. A value that is present but isn't text comes back as "?".
    if (hr == S_FALSE) {
        return "<none>";
    }
    EXPECT_EQ(hr, S_OK);
    return value.get().vt == VT_BSTR ? ComBstr(platform::com::bstrView(value.get().bstrVal)).toUtf8() : "?";
}

// Sets the name and nothing else; the kind stays at its starting value, which is why the log test
// further down expects "Root2 (kind 0)".
ComPtr<sa::IPQXConnectionDirectoryItem> directoryItemNamed(std::u16string_view name)
{
    auto item = create<sa::IPQXConnectionDirectoryItem>(CLSID_ConnectionDirectoryItem);
    EXPECT_EQ(item->put_Name(ComBstr(name).get()), S_OK);
    return item;
}

TEST_F(DirectoryModelTest, AnItemStartsWithoutChildrenAndKeepsWhatIsPutUnderEachName)
{
    const auto item = directoryItemNamed(u"Root1");
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that returns S_OK without
    // writing its result fails the comparison.
    VARIANT_BOOL fetched = 7;
    VARIANT_BOOL leaf = 7;
    ASSERT_EQ(item->get_ChildrenFetched(&fetched), S_OK);
    ASSERT_EQ(item->get_IsLeaf(&leaf), S_OK);
    EXPECT_EQ(fetched, VARIANT_FALSE);
    EXPECT_EQ(leaf, VARIANT_FALSE);
    EXPECT_EQ(directoryCountOf(directoryChildrenOf(item.get()).get()), 0);

    const auto properties = directoryPropertiesOf(item.get());
    EXPECT_EQ(directoryLookup(properties.get(), u"Description"), "<none>");
    ASSERT_EQ(properties->Put(ComBstr(u"Description").get(), variantOf(u"first").get()), S_OK);
    ASSERT_EQ(properties->Put(ComBstr(u"Description").get(), variantOf(u"second").get()), S_OK);
    EXPECT_EQ(directoryLookup(properties.get(), u"Description"), "second") << "a second Put replaces";
    EXPECT_TRUE(sameObject(properties.get(), directoryPropertiesOf(item.get()).get())) << "the held collection";
}

// Clones first and then changes one side at a time. What the other side still shows tells whether
// the two share a collection or have one each.
TEST_F(DirectoryModelTest, ADeepCloneCopiesChildrenAndPropertiesAShallowOneSharesTheChildren)
{
    const auto item = directoryItemNamed(u"Root1");
    ASSERT_EQ(directoryChildrenOf(item.get())->Add(directoryItemNamed(u"Child").get()), S_OK);
    ASSERT_EQ(directoryPropertiesOf(item.get())->Put(ComBstr(u"Owner").get(), variantOf(u"sa").get()), S_OK);

    const auto deep = cloneOf(item.get(), true);
    const auto shallow = cloneOf(item.get(), false);
    EXPECT_TRUE(platform::reportserver::test::equal(item.get(), deep.get()));
    EXPECT_FALSE(sameObject(directoryChildrenOf(item.get()).get(), directoryChildrenOf(deep.get()).get()));
    EXPECT_TRUE(sameObject(directoryChildrenOf(item.get()).get(), directoryChildrenOf(shallow.get()).get()));

    // Changes the deep copy alone. The original must keep "sa", and the two, equal a moment ago,
    // must now differ by this one property.
    ASSERT_EQ(directoryPropertiesOf(deep.get())->Put(ComBstr(u"Owner").get(), variantOf(u"other").get()), S_OK);
    EXPECT_EQ(directoryLookup(directoryPropertiesOf(item.get()).get(), u"Owner"), "sa");
    EXPECT_FALSE(platform::reportserver::test::equal(item.get(), deep.get())) << "properties take part in Equals";

    // Emptying the original's children must leave the deep copy with its one child, since the copy
    // has a collection of its own. The shallow copy isn't checked here, because it holds the very
    // collection being cleared.
    ASSERT_EQ(directoryChildrenOf(item.get())->Clear(), S_OK);
    EXPECT_EQ(directoryCountOf(directoryChildrenOf(item.get()).get()), 0);
    EXPECT_EQ(directoryCountOf(directoryChildrenOf(deep.get()).get()), 1);
}

TEST_F(DirectoryModelTest, AConnectionKeepsItsDetailAndTablesATableStartsALeafWithItsFieldList)
{
    const auto connection = create<sa::IPQXConnectionItem>(CLSID_ConnectionItem);
    ComPtr<sa::IPQXConnectionTables> none;
    ASSERT_EQ(connection->get_Tables(none.put()), S_OK);
    EXPECT_FALSE(none) << "no tables until fetched";

    const auto detail = create<sa::IPQXConnectionInfo>(CLSID_ConnectionInfo);
    ASSERT_EQ(detail->put_ServerName(ComBstr(u"db1").get()), S_OK);
    ASSERT_EQ(connection->put_ConnectionDetail(detail.get()), S_OK);
    const auto tables = create<sa::IPQXConnectionTables>(CLSID_ConnectionTables);
    VARIANT_BOOL fetched = 7;
    ASSERT_EQ(tables->get_Fetched(&fetched), S_OK);
    EXPECT_EQ(fetched, VARIANT_FALSE);
    ASSERT_EQ(connection->put_Tables(tables.get()), S_OK);

    // The clone is made through the general item interface and then asked for the connection
    // interface. That query succeeds only if cloning kept the concrete class.
    const auto copied = testsupport::query<sa::IPQXConnectionItem>(
        cloneOf<sa::IPQXConnectionDirectoryItem>(connection.get(), true).get());
    ASSERT_TRUE(copied) << "a clone is of the item's own class";
    ComPtr<sa::IPQXConnectionInfo> copiedDetail;
    ASSERT_EQ(copied->get_ConnectionDetail(copiedDetail.put()), S_OK);
    // The next check needs a real object: an empty pointer would also count as different from the
    // original detail, and the test would pass for the wrong reason.
    ASSERT_TRUE(copiedDetail);
    EXPECT_FALSE(sameObject(copiedDetail.get(), detail.get())) << "a deep clone copies the detail";
    ComBstr server;
    ASSERT_EQ(copiedDetail->get_ServerName(server.receive()), S_OK);
    EXPECT_EQ(server.toUtf8(), "db1");

    const auto table = create<sa::IPQXTableItem>(CLSID_ConnectionTableItem);
    // Starts at the opposite of the expected value, so the getter has to write VARIANT_TRUE
    // itself.
    VARIANT_BOOL leaf = VARIANT_FALSE;
    ASSERT_EQ(table->get_IsLeaf(&leaf), S_OK);
    EXPECT_EQ(leaf, VARIANT_TRUE);
    ComPtr<sa::IPQXDirectoryFields> fields;
    ASSERT_EQ(table->get_Fields(fields.put()), S_OK);
    ASSERT_TRUE(fields);
    EXPECT_EQ(directoryCountOf(fields.get()), 0);
}

// What the manager's requests carry, as the agent logs it.
TEST_F(DirectoryModelTest, TheRequestsLogTheirArgumentsAndThePropertyNamesInOrder)
{
    // No responder is registered, so the sends succeed without a reply. The test reads the
    // requests back from the agent's log.
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    const auto context = create<sa::IPQXDirectoryContext>(CLSID_DirectoryContext);
    ASSERT_EQ(context->put_ContextId(ComBstr(u"c7").get()), S_OK);

    const auto children = create<ISAFetchDirectoryItemChildrenRequest>(CLSID_FetchDirectoryItemChildrenRequest);
    ASSERT_EQ(children->put_DirectoryItem(directoryItemNamed(u"Root2").get()), S_OK);
    ASSERT_EQ(children->put_Context(context.get()), S_OK);
    const auto properties = create<ISAFetchDirectoryItemPropertiesRequest>(CLSID_FetchDirectoryItemPropertiesRequest);
    // The names are added one by one, and each becomes a logged argument of its own, all under the
    // same argument name, PropertyName.
    ASSERT_EQ(properties->AddPropertyName(ComBstr(u"Owner").get()), S_OK);
    ASSERT_EQ(properties->AddPropertyName(ComBstr(u"Created").get()), S_OK);
    ComPtr<sa::IPQXStrings> names;
    ASSERT_EQ(properties->get_PropertyNames(names.put()), S_OK);
    ASSERT_EQ(directoryCountOf(names.get()), 2);

    ComPtr<IPQXResultInfo> result;
    ASSERT_EQ(agent->ExecuteRequest(135, 0, children.get(), requestSendMode, result.put()), S_OK);
    ASSERT_EQ(agent->ExecuteRequest(195, 0, properties.get(), requestSendMode, result.put()), S_OK);
    const std::vector<AgentCall> calls = agent->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].requestClass, "FetchDirectoryItemChildrenRequest");
    // argument() gives a null pointer for a name that was not logged, so this has to stop the test
    // before the next line dereferences the result.
    ASSERT_NE(calls[0].argument("DirectoryItem"), nullptr);
    EXPECT_EQ(calls[0].argument("DirectoryItem")->describe(), "Root2 (kind 0)");
    ASSERT_NE(calls[0].argument("Context"), nullptr);
    EXPECT_EQ(calls[0].argument("Context")->describe(), "context c7");
    std::vector<std::string> logged;
    // argument() returns a single value, which isn't enough for a name that was logged twice. The
    // loop goes through the arguments in their logged order, and so checks that Owner comes before
    // Created.
    for (const auto& argument : calls[1].arguments) {
        if (argument.name == "PropertyName") {
            logged.push_back(argument.value.describe());
        }
    }
    EXPECT_EQ(logged, (std::vector<std::string>{"Owner", "Created"}));
}

TEST_F(DirectoryModelTest, AServiceContextHandsOutItsAgentAndLanguage)
{
    const auto context = create<ISOrvexServiceContext>(CLSID_ServiceContext);
    // The context reports a locale before one is put, 1024. The zero here would show a getter that
    // wrote nothing.
    LONG localeId = 0;
    ASSERT_EQ(context->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1024);
    const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
    ASSERT_EQ(context->put_RemoteAgent(agent->asAgent()), S_OK);
    ASSERT_EQ(context->put_LocaleID(1031), S_OK);
    ComPtr<IUnknown> held;
    ASSERT_EQ(context->get_RemoteAgent(held.put()), S_OK);
    EXPECT_TRUE(sameObject(held.get(), agent->asAgent()));
    ASSERT_EQ(context->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1031);
    // Null is accepted as an agent too; putting it succeeds after a real agent was held.
    ASSERT_EQ(context->put_RemoteAgent(nullptr), S_OK);
}

// The fake server: the tree's shape and each answer as the manager reads it.
class DirectoryModelServerTest : public ModelStandInFixture {
protected:
    void SetUp() override
    {
        // The base goes first, as the agent is created inside the environment it prepares.
        ModelStandInFixture::SetUp();
        agent = FakeRemoteAgent::create();
        server = std::make_unique<FakeDirectoryServer>(*agent);
    }
    void TearDown() override
    {
        // The server was built on a reference to the agent, so it has to go before the agent does.
        // The base fixture ends last, when both are gone.
        server.reset();
        agent.reset();
        ModelStandInFixture::TearDown();
    }
    template <typename I>
    ComPtr<I> reply(LONG id, IUnknown* request, HRESULT* status = nullptr)
    {
        // Two outcomes are kept apart here: the call itself must return S_OK, while the status
        // inside the result goes to the caller through status. A failed status does not rule out a
        // reply: the properties test gets E_FAIL together with a bag of one entry.
        ComPtr<IPQXResultInfo> result;
        EXPECT_EQ(agent->ExecuteRequest(id, 0, request, requestSendMode, result.put()), S_OK);
        // Starts as a failure, so a result that reports success without writing a status can't be
        // read as S_OK.
        HRESULT answered = E_UNEXPECTED;
        EXPECT_EQ(result->get_HResult(&answered), S_OK);
        if (status != nullptr) {
            *status = answered;
        }
        ComPtr<IUnknown> object;
        EXPECT_EQ(result->get_ReplyObject(object.put()), S_OK);
        // A result without a reply object gives an empty pointer. A reply that doesn't support the
        // interface asked for is meant to show up the same way to the caller, who checks the
        // pointer.
        return object ? testsupport::query<I>(object.get()) : ComPtr<I>();
    }
    ComPtr<ISAFetchDirectoryItemChildrenRequest> childrenRequest(IDispatch* item)
    {
        // Requests 135 and 176 both take this class: with a root as the item the answer is its
        // connections, with a connection it is its tables.
        auto request = create<ISAFetchDirectoryItemChildrenRequest>(CLSID_FetchDirectoryItemChildrenRequest);
        EXPECT_EQ(request->put_DirectoryItem(item), S_OK);
        return request;
    }

    ComPtr<FakeRemoteAgent> agent;
    std::unique_ptr<FakeDirectoryServer> server;
};

// Follows the tree downwards through 101, 135, 176 and 177. The numbers in the title are those of
// the server's constants, against which each level is counted.
TEST_F(DirectoryModelServerTest, TwoRootsThreeConnectionsThreeTablesFourFieldsWithDetailOnlyFrom177)
{
    const auto directory = reply<sa::IPQXConnectionDirectory>(101, nullptr);
    ASSERT_TRUE(directory);
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(directory->get_RootItems(roots.put()), S_OK);
    ASSERT_EQ(directoryCountOf(roots.get()), FakeDirectoryServer::rootCount);
    ComPtr<sa::IPQXConnectionDirectoryItem> root;
    // Indexes count from 0 while the names count from 1, so index 1 is Root2. In the same way
    // index 2 below gives Root2.Conn3, and field index 1 gives Field2.
    ASSERT_EQ(roots->get_Item(1, root.put()), S_OK);
    EXPECT_EQ(directoryNameOf(root.get()), "Root2");
    ComPtr<IDispatch> context;
    ASSERT_EQ(directory->get_Context(context.put()), S_OK);
    ComBstr contextId;
    ASSERT_EQ(testsupport::query<sa::IPQXDirectoryContext>(context.get())->get_ContextId(contextId.receive()), S_OK);
    EXPECT_EQ(contextId.toU16String(), FakeDirectoryServer::contextId);

    const auto connections = reply<sa::IPQXConnectionDirectoryItems>(135, childrenRequest(root.get()).get());
    ASSERT_EQ(directoryCountOf(connections.get()), FakeDirectoryServer::connectionsPerRoot);
    ComPtr<sa::IPQXConnectionDirectoryItem> connection;
    ASSERT_EQ(connections->get_Item(2, connection.put()), S_OK);
    EXPECT_EQ(directoryNameOf(connection.get()), "Root2.Conn3");

    const auto tables = reply<sa::IPQXConnectionTables>(176, childrenRequest(connection.get()).get());
    ASSERT_TRUE(tables);
    ComPtr<sa::IPQXConnectionDirectoryItems> tableItems;
    ASSERT_EQ(tables->get_Items(tableItems.put()), S_OK);
    ASSERT_EQ(directoryCountOf(tableItems.get()), FakeDirectoryServer::tablesPerConnection);

    const auto detailRequest =
        create<ISAFetchConnectionTableDetailInfoRequest>(CLSID_FetchConnectionTableDetailInfoRequest);
    // The detail request takes the whole collection of tables that 176 returned, not a single
    // item, and the answer has as many tables as were passed in.
    ASSERT_EQ(detailRequest->put_DirectoryItems(tableItems.get()), S_OK);
    const auto detailed = reply<sa::IPQXConnectionDirectoryItems>(177, detailRequest.get());
    ASSERT_EQ(directoryCountOf(detailed.get()), FakeDirectoryServer::tablesPerConnection);
    // Runs the same checks over both answers, with the value kind expected from each: 0 for the
    // tables of 176, VT_BSTR for those of 177. The long{} gives both pairs the same type, which
    // the braced list of a range-for needs.
    for (const auto& [list, kind] : {std::pair{tableItems, 0L}, std::pair{detailed, long{VT_BSTR}}}) {
        ComPtr<sa::IPQXConnectionDirectoryItem> item;
        ASSERT_EQ(list->get_Item(0, item.put()), S_OK);
        EXPECT_EQ(directoryNameOf(item.get()), "Root2.Conn3.Table1");
        ComPtr<sa::IPQXDirectoryFields> fields;
        ASSERT_EQ(testsupport::query<sa::IPQXTableItem>(item.get())->get_Fields(fields.put()), S_OK);
        ASSERT_EQ(directoryCountOf(fields.get()), FakeDirectoryServer::fieldsPerTable);
        ComPtr<sa::IPQXDirectoryField> second;
        ASSERT_EQ(fields->get_Item(1, second.put()), S_OK);
        EXPECT_EQ(directoryNameOf(second.get()), "Field2");
        LONG valueKind = -1;
        ASSERT_EQ(second->get_ValueKind(&valueKind), S_OK);
        EXPECT_EQ(valueKind, kind) << "names with 176, detail with 177";
    }
}

TEST_F(DirectoryModelServerTest, PropertiesStopAtTheFirstUnknownNameWithAFailureAndClosesRecordTheirContext)
{
    const auto request = create<ISAFetchDirectoryItemPropertiesRequest>(CLSID_FetchDirectoryItemPropertiesRequest);
    ASSERT_EQ(request->put_DirectoryItem(directoryItemNamed(u"Root1").get()), S_OK);
    // The order matters for the second half of the test: Secret stands between two names that stay
    // known.
    for (const char16_t* name : {u"Owner", u"Secret", u"Created"}) {
        ASSERT_EQ(request->AddPropertyName(ComBstr(name).get()), S_OK);
    }
    HRESULT status = E_UNEXPECTED;
    const auto all = reply<sa::IPQXPropertyBag>(195, request.get(), &status);
    EXPECT_EQ(status, S_OK);
    EXPECT_EQ(directoryCountOf(all.get()), 3);

    // Secret is now unknown to the server. The same request is answered up to it: Owner is in the
    // bag, Secret brings E_FAIL, and Created is not reached although it is known, which leaves a
    // count of 1.
    server->answerOnlyProperties({u"Owner", u"Created"});
    const auto some = reply<sa::IPQXPropertyBag>(195, request.get(), &status);
    EXPECT_EQ(status, E_FAIL);
    ASSERT_EQ(directoryCountOf(some.get()), 1);
    ComVariant value;
    ASSERT_EQ(some->get_ValueAt(0, value.receive()), S_OK);
    EXPECT_EQ(ComBstr(platform::com::bstrView(value.get().bstrVal)).toUtf8(), "Owner of Root1");

    server->failNext(101, E_ACCESSDENIED);
    // The failure set above applies to the next 101 and comes without a reply object; the call
    // after it gets a directory again.
    EXPECT_FALSE(reply<sa::IPQXConnectionDirectory>(101, nullptr, &status));
    EXPECT_EQ(status, E_ACCESSDENIED);
    EXPECT_TRUE(reply<sa::IPQXConnectionDirectory>(101, nullptr, &status)) << "once only";

    // A close sends the directory object itself as the request of 136. It needs nothing but its
    // context, whose id the server records.
    const auto closing = create<sa::IPQXConnectionDirectory>(CLSID_ConnectionDirectory);
    const auto context = create<sa::IPQXDirectoryContext>(CLSID_DirectoryContext);
    ASSERT_EQ(context->put_ContextId(ComBstr(u"browse-9").get()), S_OK);
    ASSERT_EQ(closing->put_Context(context.get()), S_OK);
    // The reply is of no interest here; the helper still checks that the call went through.
    reply<IUnknown>(136, closing.get());
    EXPECT_EQ(server->closedContexts(), std::vector<std::u16string>{u"browse-9"});
}

}  // namespace
