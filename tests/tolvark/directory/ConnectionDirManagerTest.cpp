// The directory manager's state machine and its waited-for fetches over the fake directory
// server: what each operation asks of the server, what it answers from the model objects, the
// events, the refresh, the merge of the table detail, and Close.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "tests/tolvark/directory/DirectoryTestSupport.h"

namespace directorytest {
namespace {

using ConnectionDirManagerTest = DirectoryManagerTest;

// The tests call the manager's waited-for operations and compare three traces: the requests logged
// by the fake agent, the events fired and the model objects handed back. Most start from an opened
// manager, fetch the roots and go down from there, because lower levels need the directory that
// the root fetch creates. What an item already holds is answered without a request, so the log
// also shows what was reused. Operations refused for the manager's state share this one code, and
// the message text tells the cases apart.
constexpr HRESULT invalidState = static_cast<HRESULT>(0x80042026);

// needed × current → message, as the operation that needs the state answers it.
TEST(ConnectionDirManagerStateTest, EveryNeededStateAgainstEveryCurrentOneGivesItsMessage)
{
    // One signature for the three operations lets a single table drive them; the context is used
    // by Initialize alone.
    struct Operation {
        const char* name;
        std::function<HRESULT(IPQXConnectionDirManager&, IUnknown* context)> run;
    };
    // Initialize belongs to another interface of the same object, so it is reached by a query.
    const Operation initialize{"Initialize", [](IPQXConnectionDirManager& manager, IUnknown* context) {
                                   return testsupport::query<ISOrvexAppService>(&manager)->Initialize(context);
                               }};
    const Operation open{"Open", [](IPQXConnectionDirManager& manager, IUnknown*) { return manager.Open(1, 0); }};
    const Operation getRoots{"GetRoots", [](IPQXConnectionDirManager& manager, IUnknown*) {
                                 ComPtr<sa::IPQXConnectionDirectoryItems> items;
                                 return manager.GetRoots(items.put());
                             }};
    const std::string initialized = "The ConnectionDirManager has already been initialized.";
    const std::string opened = "The ConnectionDirManager is already opened.";
    const std::string closed = "The ConnectionDirManager is already closed.";
    const std::string notInitialized = "The ConnectionDirManager has not been initialized.";
    const std::string notOpened = "The ConnectionDirManager has not been opened.";
    struct Case {
        const Operation* operation;
        // The states as the loop sets them up: 0 is a new manager, 1 initialized, 2 opened and 3
        // closed.
        LONG current;
        std::string message;  // "" for a pass
    };
    // The message depends on which side of the needed state the manager is. GetRoots needs state
    // 2: in 1 it says what has not been done yet, in 3 that the manager is already closed. Open
    // needs 1, so state 2 is already too late for it.
    const std::vector<Case> cases{
        {&initialize, 0, ""},
        {&initialize, 1, initialized},
        {&initialize, 2, opened},
        {&initialize, 3, closed},
        {&open, 0, notInitialized},
        {&open, 1, ""},
        {&open, 2, opened},
        {&open, 3, closed},
        {&getRoots, 0, notInitialized},
        {&getRoots, 1, notOpened},
        {&getRoots, 2, ""},
        {&getRoots, 3, closed},
    };

    // This test has no fixture, so it makes its own registrations and keeps them until the loop
    // ends.
    DirectoryClasses classes;
    sa_error::test::ClassObjectRegistration resultInfo{sa_error::test::reportServerClassObject()};
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.operation->name) + " in state " + std::to_string(test.current));
        // Agent, server and manager are new in every round, since no operation in the table leads
        // out of the closed state.
        const ComPtr<FakeRemoteAgent> agent = FakeRemoteAgent::create();
        FakeDirectoryServer server(*agent);
        const auto manager = testsupport::makeObject<tolvark::CSAConnectionDirManager, IPQXConnectionDirManager>();
        ComPtr<ISOrvexServiceContext> context;
        ASSERT_EQ(CoCreateInstance(CLSID_ServiceContext, nullptr, CLSCTX_INPROC_SERVER, ISOrvexServiceContext::iid,
                                   context.putVoid()),
                  S_OK);
        ASSERT_EQ(context->put_RemoteAgent(agent->asAgent()), S_OK);
        // State 3 skips this step: Close also succeeds on a manager that was never initialized and
        // leaves it closed. State 2 takes this step and the next.
        if (test.current >= 1 && test.current != 3) {
            ASSERT_EQ(initialize.run(*manager, context.get()), S_OK);
        }
        if (test.current == 2) {
            ASSERT_EQ(open.run(*manager, context.get()), S_OK);
        }
        if (test.current == 3) {
            ASSERT_EQ(manager->Close(), S_OK);
        }
        // Empties the thread's error object so that the text read afterwards must come from the
        // operation under test and not from the set-up.
        SetErrorInfo(0, nullptr);
        const HRESULT hr = test.operation->run(*manager, context.get());
        if (test.message.empty()) {
            EXPECT_EQ(hr, S_OK);
        } else {
            EXPECT_EQ(hr, invalidState);
            EXPECT_EQ(takeErrorText(), test.message);
        }
    }
}

TEST_F(ConnectionDirManagerTest, InitializeTakesTheAgentAndLanguageFromTheServiceContext)
{
    initialize();
    ComPtr<IUnknown> agent;
    ASSERT_EQ(manager_->get_RemoteAgent(agent.put()), S_OK);
    // Both sides are reduced to IUnknown first, because COM guarantees one stable pointer per
    // object for that interface alone.
    EXPECT_EQ(ComPtr<IUnknown>(agent_->asAgent()).as<IUnknown>(IID_IUnknown), agent.as<IUnknown>(IID_IUnknown));
    LONG localeId = 0;
    ASSERT_EQ(manager_->get_LocaleID(&localeId), S_OK);
    EXPECT_EQ(localeId, 1033);
}

TEST_F(ConnectionDirManagerTest, WaitedForFetchesWalkRootsChildrenTablesAndFieldsWithTheirEvents)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    ASSERT_EQ(countOf(roots.get()), 2);
    // Event 3 announces the answer and event 1 follows once the roots are applied; a failed root
    // fetch fires 3 alone, as the last test shows.
    EXPECT_EQ(firedEvents(), (std::vector<DISPID>{3, 1}));
    EXPECT_EQ(agent_->calls().front().option, qxDirectoryItemFolder | qxDirectoryItemConnection)
        << "the item types of Open go with the root fetch";

    const auto root = itemAt(roots.get(), 0);
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    ASSERT_EQ(manager_->GetChildren(root.get(), children.put()), S_OK);
    ASSERT_EQ(countOf(children.get()), 3);
    EXPECT_EQ(nameOf(itemAt(children.get(), 1).get()), "Root1.Conn2");
    // The same call again; the log must not grow, so the children have to come from the item.
    ASSERT_EQ(manager_->GetChildren(root.get(), children.put()), S_OK);
    EXPECT_EQ(log(), "ExecuteRequest:101,ExecuteRequest:135") << "fetched children are answered by the item";

    const auto connection = testsupport::query<sa::IPQXConnectionItem>(itemAt(children.get(), 1).get());
    ASSERT_TRUE(connection);
    ComPtr<sa::IPQXConnectionDirectoryItems> tables;
    ASSERT_EQ(manager_->GetTables(connection.get(), tables.put()), S_OK);
    ASSERT_EQ(countOf(tables.get()), 3);
    ComPtr<sa::IPQXConnectionInfo> detail;
    ASSERT_EQ(connection->get_ConnectionDetail(detail.put()), S_OK);
    ASSERT_TRUE(detail) << "the connection keeps its detail through the tables fetch";

    const auto table = testsupport::query<sa::IPQXTableItem>(itemAt(tables.get(), 2).get());
    ComPtr<sa::IPQXDirectoryFields> fields;
    ASSERT_EQ(table->get_Fields(fields.put()), S_OK);
    ComPtr<sa::IPQXDirectoryField> kept;
    // The field is taken before GetFields and once more after it. Equal pointers prove that the
    // detail was written into the existing object; a replaced field would leave the caller holding
    // stale data.
    ASSERT_EQ(fields->get_Item(1, kept.put()), S_OK);
    ASSERT_EQ(manager_->GetFields(tables.get()), S_OK);
    ComPtr<sa::IPQXDirectoryField> after;
    ASSERT_EQ(fields->get_Item(1, after.put()), S_OK);
    EXPECT_EQ(after.get(), kept.get()) << "the merge keeps the caller's field";
    LONG kind = 0;
    LONG length = 0;
    ComBstr description;
    ASSERT_EQ(kept->get_ValueKind(&kind), S_OK);
    ASSERT_EQ(kept->get_Length(&length), S_OK);
    ASSERT_EQ(kept->get_Description(description.receive()), S_OK);
    // The server numbers from one while the collections count from zero, so index 1 is Field2 and
    // table index 2 is Table3.
    EXPECT_EQ(kind, FakeDirectoryServer::fieldValueKind(2));
    EXPECT_EQ(length, FakeDirectoryServer::fieldLength(2));
    EXPECT_EQ(description.toUtf8(), "Field2 of Root1.Conn2.Table3");
    // The order in which events fired over the whole walk: the two of the roots come first, and
    // the five behind them belong to the children, tables and fields fetches.
    EXPECT_EQ(firedEvents(), (std::vector<DISPID>{3, 1, 4, 2, 6, 2, 5}));
}

// What is sent is a trimmed copy of the item, and what is trimmed depends on the request. The same
// connection is used for a tables fetch and a refresh so that the two copies can be compared.
TEST_F(ConnectionDirManagerTest, RequestsCarryCopiesWithoutDetailOrTablesAndTheContext)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    ASSERT_EQ(manager_->GetChildren(itemAt(roots.get(), 0).get(), children.put()), S_OK);
    const auto connection = testsupport::query<sa::IPQXConnectionItem>(itemAt(children.get(), 0).get());
    // A null out parameter is accepted: the tables are fetched and stored without being handed
    // back.
    ASSERT_EQ(manager_->GetTables(connection.get(), nullptr), S_OK);
    ASSERT_EQ(manager_->Refresh(connection.get()), S_OK);

    const std::vector<AgentCall> calls = agent_->calls();
    // The four are the roots (101), the children (135), the tables (176) and the refresh, which is
    // a children request (135) again.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].id, 176);
    EXPECT_EQ(calls[3].id, 135);
    // The root fetch, calls[0], is left out; the three later requests must name the browse they
    // belong to.
    for (const AgentCall& call : {calls[1], calls[2], calls[3]}) {
        SCOPED_TRACE(call.text());
        EXPECT_EQ(call.requestClass, "FetchDirectoryItemChildrenRequest");
        ASSERT_NE(call.argument("Context"), nullptr);
        EXPECT_EQ(call.argument("Context")->describe(), "context browse-1");
    }
    // The tables request keeps the connection detail and leaves the tables out.
    const std::string tablesSent = calls[2].argument("DirectoryItem")->describe();
    EXPECT_NE(tablesSent.find("tables=none"), std::string::npos) << tablesSent;
    EXPECT_NE(tablesSent.find("detail=kind 0 server=Root1.Conn1"), std::string::npos) << tablesSent;
    // The children request is the reverse. GetTables has run by now, so the connection has tables,
    // and the copy must not report them as none.
    const std::string childrenSent = calls[3].argument("DirectoryItem")->describe();
    EXPECT_NE(childrenSent.find("detail=none"), std::string::npos) << "a children copy leaves the detail out";
    EXPECT_EQ(childrenSent.find("tables=none"), std::string::npos) << childrenSent;
}

TEST_F(ConnectionDirManagerTest, RefreshOfAParentEmptiesItsChildrenBeforeFetchingThemAgain)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    const auto root = itemAt(roots.get(), 1);
    // This list is held across the refresh and counted afterwards. If the refresh appended to it
    // without emptying it first, the count would be 6 instead of 3.
    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    ASSERT_EQ(manager_->GetChildren(root.get(), children.put()), S_OK);

    ASSERT_EQ(manager_->Refresh(root.get()), S_OK);

    EXPECT_EQ(countOf(children.get()), 3) << "each child once";
    EXPECT_EQ(log(), "ExecuteRequest:101,ExecuteRequest:135,ExecuteRequest:135");
}

TEST_F(ConnectionDirManagerTest, RefreshWithoutAParentDropsTheDirectorySoTheRootsAreFetchedAgain)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    ASSERT_EQ(manager_->Refresh(nullptr), S_OK);
    ComPtr<sa::IPQXConnectionDirectoryItems> again;
    ASSERT_EQ(manager_->GetRoots(again.put()), S_OK);
    EXPECT_EQ(log(), "ExecuteRequest:101,ExecuteRequest:101");
    // The pointers can be compared because the old list is still held here, so its address cannot
    // be reused by the new one.
    EXPECT_NE(again.get(), roots.get()) << "the new directory's roots";
}

// The two forms differ on purpose in what they do without roots: the asynchronous one refuses at
// once, while the waited one fetches the roots itself and then goes on to the children.
TEST_F(ConnectionDirManagerTest, AChildrenFetchBeforeTheRootsFailsAsynchronouslyButFetchesTheRootsWaited)
{
    openManager();
    // Made by hand, since an item taken from the manager would already have fetched the roots.
    const auto root = testsupport::query<sa::IPQXConnectionDirectoryItem>([] {
        ComPtr<IUnknown> made;
        EXPECT_EQ(CoCreateInstance(CLSID_ConnectionDirectoryItem, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   made.putVoid()),
                  S_OK);
        return made;
    }()
                                                                              .get());
    // The name of the server's first root, which the children request below is answered for.
    ASSERT_EQ(root->put_Name(ComBstr(u"Root1").get()), S_OK);
    const auto sink = testsupport::makeObject<ItemSink, IPQXFetchingDirectoryItemSink>();
    // Neither VARIANT_TRUE nor VARIANT_FALSE, so any write by the failing call would show.
    VARIANT_BOOL fetching = 7;
    EXPECT_EQ(manager_->GetChildrenAsync(root.get(), sink.get(), nullptr, &fetching),
              qxErrConnectionDirectoryNotFetched);
    EXPECT_EQ(takeErrorText(),
              "The Connection Directory has not been retrieved.  Users need to begin by retrieving DirectoryItems "
              "from the RootItems collection.");
    EXPECT_EQ(fetching, 7) << "untouched on failure";
    EXPECT_EQ(log(), "");

    ComPtr<sa::IPQXConnectionDirectoryItems> children;
    // The same item now succeeds: request 101 brings the roots, then 135 its children.
    ASSERT_EQ(manager_->GetChildren(root.get(), children.put()), S_OK);
    EXPECT_EQ(log(), "ExecuteRequest:101,ExecuteRequest:135");
}

// The table-detail merge pairs by position and stops at the shorter list, of tables and of fields.
TEST_F(ConnectionDirManagerTest, TheTableDetailMergeStopsAtTheShorterListEitherWay)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    struct Case {
        LONG replyTables;
        LONG replyFields;
    };
    // The caller's side is fixed at 3 tables of 4 fields. The replies have fewer tables, more
    // tables, fewer fields and more fields, so each list is the shorter one once at both levels.
    for (const Case test : {Case{1, 4}, Case{5, 4}, Case{3, 2}, Case{3, 7}}) {
        SCOPED_TRACE(std::to_string(test.replyTables) + " tables of " + std::to_string(test.replyFields));
        // The case is captured by value because the handler stays with the agent after the loop
        // variable is gone. Each round's handler must take over from the one before.
        agent_->respond(177, [test](IUnknown*, const AgentCall&) {
            ComPtr<sa::IPQXConnectionDirectoryItems> items;
            CoCreateInstance(CLSID_ConnectionDirectoryItems, nullptr, CLSCTX_INPROC_SERVER,
                             sa::IPQXConnectionDirectoryItems::iid, items.putVoid());
            for (LONG t = 0; t < test.replyTables; ++t) {
                ComPtr<sa::IPQXTableItem> table;
                CoCreateInstance(CLSID_ConnectionTableItem, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXTableItem::iid,
                                 table.putVoid());
                ComPtr<sa::IPQXDirectoryFields> fields;
                table->get_Fields(fields.put());
                for (LONG f = 0; f < test.replyFields; ++f) {
                    ComPtr<sa::IPQXDirectoryField> field;
                    CoCreateInstance(CLSID_DirectoryField, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXDirectoryField::iid,
                                     field.putVoid());
                    // The length marks the position: field 0 carries 100 and field 3 carries 103.
                    // An untouched field reads 0, so a merged field cannot be mistaken for one
                    // left alone.
                    field->put_Length(100 + f);
                    fields->Add(field.get());
                }
                items->Add(table.get());
            }
            return FakeRemoteAgent::makeResult(S_OK, items.get());
        });
        ComPtr<sa::IPQXConnectionDirectoryItems> mine;
        ASSERT_EQ(CoCreateInstance(CLSID_ConnectionDirectoryItems, nullptr, CLSCTX_INPROC_SERVER,
                                   sa::IPQXConnectionDirectoryItems::iid, mine.putVoid()),
                  S_OK);
        // The caller's field lists are kept aside so that the lengths are read from the caller's
        // own objects after the merge.
        std::vector<ComPtr<sa::IPQXDirectoryFields>> myFields;
        for (LONG t = 0; t < 3; ++t) {
            ComPtr<sa::IPQXTableItem> table;
            ASSERT_EQ(CoCreateInstance(CLSID_ConnectionTableItem, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXTableItem::iid,
                                       table.putVoid()),
                      S_OK);
            ComPtr<sa::IPQXDirectoryFields> fields;
            ASSERT_EQ(table->get_Fields(fields.put()), S_OK);
            for (LONG f = 0; f < 4; ++f) {
                ComPtr<sa::IPQXDirectoryField> field;
                ASSERT_EQ(CoCreateInstance(CLSID_DirectoryField, nullptr, CLSCTX_INPROC_SERVER,
                                           sa::IPQXDirectoryField::iid, field.putVoid()),
                          S_OK);
                ASSERT_EQ(fields->Add(field.get()), S_OK);
            }
            myFields.push_back(fields);
            ASSERT_EQ(mine->Add(table.get()), S_OK);
        }

        const auto sink = testsupport::makeObject<ItemSink, IPQXFetchingDirectoryItemSink>();
        ASSERT_EQ(manager_->GetFieldsAsync(mine.get(), sink.get(), nullptr, nullptr), S_OK);
        // The sink is given the caller's three tables whether the reply had 1, 3 or 5. The log is
        // read without a wait, as delivery is not held in these tests.
        EXPECT_EQ(static_cast<ItemSink*>(sink.get())->log.events(), Texts{"fetched:3"})
            << "pairing within both lists is a success";

        for (LONG t = 0; t < 3; ++t) {
            for (LONG f = 0; f < 4; ++f) {
                ComPtr<sa::IPQXDirectoryField> field;
                ASSERT_EQ(myFields[t]->get_Item(f, field.put()), S_OK);
                LONG length = -1;
                ASSERT_EQ(field->get_Length(&length), S_OK);
                // With a reply of 3 tables of 2 fields, fields 0 and 1 of each table read 100 and
                // 101 while 2 and 3 stay 0. With 1 table of 4 fields, table 0 reads 100 to 103 and
                // the other two tables stay at 0.
                const bool paired = t < test.replyTables && f < test.replyFields;
                EXPECT_EQ(length, paired ? 100 + f : 0) << "table " << t << " field " << f;
            }
        }
    }
}

TEST_F(ConnectionDirManagerTest, PropertiesComeFromTheItemFirstAndOnlyTheMissingNamesAreAsked)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    const auto root = itemAt(roots.get(), 0);
    ComPtr<sa::IPQXPropertyCollection> held;
    ASSERT_EQ(testsupport::query<sa::IPQXModelObject>(root.get())->get_Properties(held.put()), S_OK);
    // Put into the item directly, with a text the server would not give, so the result shows where
    // the value came from.
    ASSERT_EQ(held->Put(ComBstr(u"Owner").get(), testsupport::variantOf(u"kept").get()), S_OK);

    ComVariant values;
    ASSERT_EQ(manager_->GetItemProperties(root.get(), namesVariant({u"Owner", u"Created"}).get(), values.receive()),
              S_OK)
        << takeErrorText() << " / " << log();
    // Tested with ASSERT because parray is valid only when the variant holds an array.
    ASSERT_EQ(values.get().vt, VT_ARRAY | VT_VARIANT);
    // One value from the item and one from the server, merged back into the order of the names
    // asked.
    EXPECT_EQ(valueTexts(values.get().parray), (Texts{"kept", "Created of Root1"}));
    const AgentCall sent = agent_->calls().back();
    EXPECT_EQ(sent.id, 195);
    // Each name travels as an argument of its own called PropertyName, so they are all collected;
    // Owner must not be among them.
    std::vector<std::string> asked;
    for (const auto& argument : sent.arguments) {
        if (argument.name == "PropertyName") {
            asked.push_back(argument.value.describe());
        }
    }
    EXPECT_EQ(asked, Texts{"Created"});

    ComVariant again;
    ASSERT_EQ(manager_->GetItemProperties(root.get(), namesVariant({u"Created"}).get(), again.receive()), S_OK);
    EXPECT_EQ(agent_->calls().back().id, 195);
    // The two calls are the root fetch and the first properties request; the second question added
    // none.
    EXPECT_EQ(agent_->calls().size(), 2u) << "the answer was stored into the item";
}

TEST_F(ConnectionDirManagerTest, CloseSendsTheContextBeforeClosingTheAgentAndEverythingAfterFails)
{
    openManager();
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    ASSERT_EQ(manager_->GetRoots(roots.put()), S_OK);
    // Forgets the root fetch, so the log below holds nothing but what Close sends.
    agent_->clearLog();

    ASSERT_EQ(manager_->Close(), S_OK);

    // The order matters: a closed agent answers no more requests, so the browse has to be ended on
    // the server first.
    EXPECT_EQ(log(), "ExecuteRequest:136,Close");
    EXPECT_EQ(server_.closedContexts(), std::vector<std::u16string>{u"browse-1"});
    ComPtr<IUnknown> agent;
    ASSERT_EQ(manager_->get_RemoteAgent(agent.put()), S_OK);
    // The manager also lets go of its agent, and the getter still succeeds, with a null pointer.
    EXPECT_FALSE(agent);
    EXPECT_EQ(manager_->GetRoots(roots.put()), invalidState);
    EXPECT_EQ(takeErrorText(), "The ConnectionDirManager is already closed.");
    EXPECT_EQ(manager_->Refresh(nullptr), invalidState);
}

TEST_F(ConnectionDirManagerTest, AWaitedFetchWithoutAResultFailsBeforeTheAnswerIsApplied)
{
    openManager();
    agent_->respond(101, [](IUnknown*, const AgentCall&) { return ComPtr<IPQXResultInfo>(); });
    ComPtr<sa::IPQXConnectionDirectoryItems> roots;
    // The missing result becomes the call's own return code; the asynchronous form reports the
    // same situation to its sink with another code.
    EXPECT_EQ(manager_->GetRoots(roots.put()), E_POINTER);
    EXPECT_TRUE(firedEvents().empty()) << "the handler never heard of it";

    server_.failNext(101, E_ACCESSDENIED);
    // Takes the place of the empty answer set above. The manager is still open after the first
    // failure, so the same call can be made again.
    agent_->respond(101, FakeRemoteAgent::makeResult(E_ACCESSDENIED));
    EXPECT_EQ(manager_->GetRoots(roots.put()), E_ACCESSDENIED);
    // Event 3 without event 1: a result did arrive this time, but its failure code kept the roots
    // from being applied.
    EXPECT_EQ(firedEvents(), std::vector<DISPID>{3}) << "a failed answer is announced, not applied";
}

}  // namespace
}  // namespace directorytest
