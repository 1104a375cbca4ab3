// The database controller's changes end to end on the fake remote agent and a grouping undo
// manager: adding a table with the client's transactions suspended around its request, removing a
// table with its links as one undoable step, merging links, renaming tables and field headings,
// smart linking, and loading or clearing the whole local copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tolvark/databasecontroller.h"

namespace databasetest {
namespace {

// The server's answer to 109: the table it was sent, under the name the server gives it.
platform::reportserver::Responder serverNames(std::u16string_view name)
{
    // The lambda keeps its own string, because it runs at a later send, when the text behind the
    // view need not exist any more.
    return [name = std::u16string(name)](IUnknown*, const AgentCall& call) {
        ComPtr<sa::IPQXTable> table;
        // With no Element, or an element without a clone, table stays null and the reply is a
        // success that carries no table.
        if (const platform::reportserver::RequestValue* element = call.argument("Element"); element && element->clone) {
            ComPtr<IDispatch> copy = element->clone;
            copy->QueryInterface(sa::IPQXTable::iid, table.putVoid());
        }
        if (table) {
            // The name is set on the very object that goes back as the result, so the controller
            // receives the sent table with the new name and its old alias.
            table->put_Name(ComBstr(name).get());
        }
        return FakeRemoteAgent::makeResult(S_OK, table.get());
    };
}

// The alias differs from the fixture's A and B, so the table lands at index 2 behind them. Each
// call builds a new object.
ComPtr<sa::IPQXTable> tableC()
{
    return newTable(u"C", {{u"ID", wholeNumber}, {u"Price", realNumber}});
}

// ---- AddTable ----

TEST_F(DatabaseControllerTest, AddTableSendsOutsideTheOpenTransactionsAndKeepsTheServersCopy)
{
    // The reply's name differs from the alias C, so the test can tell a copied reply from the
    // client's own table.
    agent_->respond(109, serverNames(u"C on server"));
    // Two levels are opened so that the log shows each one ended and begun again. The log is
    // cleared afterwards, which makes the controller's first query entry 0.
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    agent_->clearLog();

    const ComPtr<sa::IPQXTable> table = tableC();
    ASSERT_EQ(addTable(table.get()), S_OK);
    // Resuming asks how many are open, so that it begins only the missing ones.
    const Texts suspended = {
        "GetOpenTransactionCount", "EndTransaction", "EndTransaction",          "Prepare",          "Prepare",
        "ExecuteRequest:109",      "Prepare",        "GetOpenTransactionCount", "BeginTransaction", "BeginTransaction"};
    // The order matters: both transactions end before 109 is executed, and they begin again after
    // it.
    EXPECT_EQ(agent_->callTexts(), suspended);
    const std::vector<AgentCall> calls = agent_->calls();
    // An assertion, because entry 5 is read next. Counting from 0, the two ends are entries 1 and
    // 2, the first two prepares 3 and 4, and the execute is 5.
    ASSERT_EQ(calls.size(), suspended.size());
    EXPECT_EQ(calls[5].openTransactions, 0) << "109 goes with no transaction open";
    EXPECT_EQ(calls[5].requestClass, "AddElementRequest");
    EXPECT_EQ(agent_->openTransactions(), 2);

    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(nameOf(tableAt(localCopy().get(), 2).get()), "C on server");
    // The numbers are the kind (2 for a table) and the index. Before the change the index is -1,
    // as the table has no place yet; afterwards it is 2.
    EXPECT_EQ(heard(), (Texts{"Adding(2,-1,C)", "Added(2,2,C)"}));
    EXPECT_EQ(undoable(), 1u);

    // The client's later edits of its table change no step.
    ASSERT_EQ(table->put_Name(ComBstr(u"edited").get()), S_OK);
    ASSERT_EQ(table->put_Alias(ComBstr(u"Edited").get()), S_OK);
    std::size_t before = agent_->calls().size();
    // A null unit asks the manager for the unit on top of its undo stack.
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    // Undo suspends and resumes the client's transactions just as the first change did, so the
    // same list serves with 110 in place of 109 at entry 5.
    Texts undone = suspended;
    undone[5] = "ExecuteRequest:110";
    EXPECT_EQ(callsFrom(before), undone);
    EXPECT_EQ(tables(), "A,B");
    EXPECT_EQ(argumentText(agent_->calls()[before + 5], "Index"), "2") << "110 removes the table where it landed";

    // A second name for the redo: if the controller reused its first reply, the table would still
    // be called "C on server".
    agent_->respond(109, serverNames(u"C again"));
    before = agent_->calls().size();
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(callsFrom(before), suspended);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(nameOf(tableAt(localCopy().get(), 2).get()), "C again") << "the reply is copied in again";
    // The redo announces index 2 instead of -1, since the place where the table landed is known by
    // then.
    EXPECT_EQ(heard(), (Texts{"Adding(2,-1,C)", "Added(2,2,C)", "Removing(2,2,C)", "Removed(2,2,C)", "Adding(2,2,C)",
                              "Added(2,2,C)"}));
    EXPECT_EQ(agent_->openTransactions(), 2);
}

// A related link is taken when one end names the new table, in any case, and the other end names a
// table of the local copy. The rest are passed over without an error.
TEST_F(DatabaseControllerTest, AddTableAddsRelatedLinksFromEitherEndAndSkipsTheRest)
{
    const ComPtr<sa::IPQXTableLinks> related = newLinks({
        newLink(u"c", u"A", {u"ID"}, {u"ID"}),  // the new table as source, in other case
        newLink(u"B", u"C", {u"ID"}, {u"ID"}),  // the new table as target
        newLink(u"C", u"Z", {u"ID"}, {u"ID"}),  // the other table is missing
        newLink(u"A", u"B", {u"ID"}, {u"ID"}),  // names neither end
    });
    ASSERT_EQ(addTable(tableC().get(), object(related.get())), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    // The link keeps its own spelling of the alias, so the first one reads c-A although the table
    // is C.
    EXPECT_EQ(links(), "c-A,B-C");
    // The table goes first, so the server knows both ends when a link arrives. Two 111s for four
    // links show that the skipped ones are not sent.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{109, 111, 111}));
}

TEST_F(DatabaseControllerTest, AFailedBeginAfterTheRequestTakesTheTableBackAndReportsTheBeginsError)
{
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    agent_->clearLog();
    constexpr HRESULT refused = static_cast<HRESULT>(0x80040F02);
    // The refusal meets the controller while it resumes the two suspended transactions, when the
    // server has already accepted 109.
    agent_->failAt(AgentOperation::BeginTransaction, 1, refused);

    EXPECT_EQ(addTable(tableC().get()), refused);
    EXPECT_EQ(takeReported().hr, refused);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{109, 110})) << "the change is taken back";
    // The count is back at two in spite of the refusal, so the client's own EndTransaction calls
    // still match its begins.
    EXPECT_EQ(agent_->openTransactions(), 2);
    EXPECT_EQ(tables(), "A,B");
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DatabaseControllerTest, AReplyWithoutATableLeavesTheClientsTable)
{
    agent_->respond(109, FakeRemoteAgent::makeResult(S_OK));
    // The name is given apart from the alias here, so the check below can see that the client's
    // name survives a reply with nothing to copy.
    ASSERT_EQ(addTable(newTable(u"C", {{u"ID", wholeNumber}}, u"client name").get()), S_OK);
    EXPECT_EQ(nameOf(tableAt(localCopy().get(), 2).get()), "client name");
}

TEST_F(DatabaseControllerTest, WithoutALocalCopyReadsSeeAnEmptyOneAndAddTableMakesOne)
{
    // Reading the property still succeeds without a local copy: the tables() helper expects S_OK
    // and sees no tables.
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    EXPECT_EQ(tables(), "");
    ASSERT_EQ(addTable(tableC().get()), S_OK);
    EXPECT_EQ(tables(), "C");
}

// ---- RemoveTable ----

class DatabaseControllerRemoval : public DatabaseControllerTest {
protected:
    // Three of the four links name B: index 0 as target, index 1 as source in lower case, index 3
    // as target. A-C at index 2 must survive, so a removal that took a plain run of links would
    // show.
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        useDatabase(newDatabase({newTable(u"A", {{u"ID", wholeNumber}}), newTable(u"B", {{u"ID", wholeNumber}}),
                                 newTable(u"C", {{u"ID", wholeNumber}})},
                                {newLink(u"A", u"B", {u"ID"}, {u"ID"}), newLink(u"b", u"C", {u"ID"}, {u"ID"}),
                                 newLink(u"A", u"C", {u"ID"}, {u"ID"}), newLink(u"C", u"B", {u"ID"}, {u"ID"})}));
    }
};

// One call is followed through every channel: the local copy, the requests, the transaction, the
// events, and the undo group.
TEST_F(DatabaseControllerRemoval, RemovesTheLinksLastFirstThenTheTableInOneTransactionAndOneUndo)
{
    ASSERT_EQ(removeTable(u"B"), S_OK);
    EXPECT_EQ(tables(), "A,C");
    EXPECT_EQ(links(), "A-C");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 112, 110}));
    const Texts all = agent_->callTexts();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "GetOpenTransactionCount");
    EXPECT_EQ(all[1], "BeginTransaction");
    EXPECT_EQ(all.back(), "EndTransaction");
    EXPECT_EQ(agent_->openTransactions(), 0);
    // The link removals run inside the transaction the member began; the table's own request is
    // sent with it suspended.
    for (const AgentCall& c : agent_->calls()) {
        // The filter keeps requests that really went out. Each 112 must see one open transaction
        // and the 110 none.
        if (c.isSend() && c.sent) {
            EXPECT_EQ(c.openTransactions, c.id == 112 ? 1 : 0) << c.text();
        }
    }
    // The links go at indexes 3, 1 and 0. Working from the end keeps the indexes of links still to
    // be visited valid; after index 0 went first, b-C would have moved from 1 to 0.
    EXPECT_EQ(heard(), (Texts{"Removing(3,3,C-B)", "Removed(3,3,C-B)", "Removing(3,1,b-C)", "Removed(3,1,b-C)",
                              "Removing(3,0,A-B)", "Removed(3,0,A-B)", "Removing(2,1,B)", "Removed(2,1,B)"}));
    EXPECT_EQ(undoable(), 1u) << "one group";

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    // Undo puts each link back at its old place, not at the end, so A-C is third again.
    EXPECT_EQ(links(), "A-B,b-C,A-C,C-B");
}

// When the count asked for at the start is not zero, the member begins no transaction of its own
// and must not end the client's.
TEST_F(DatabaseControllerRemoval, AnOpenTransactionIsLeftToTheClient)
{
    ASSERT_EQ(agent_->BeginTransaction(), S_OK);
    agent_->clearLog();
    ASSERT_EQ(removeTable(u"b"), S_OK);
    EXPECT_EQ(tables(), "A,C");
    EXPECT_EQ(agent_->openTransactions(), 1);
    const Texts all = agent_->callTexts();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), "GetOpenTransactionCount");
    // Only the last call is checked: an EndTransaction may stand earlier in the log, because the
    // table's 110 is sent with the client's transaction suspended.
    EXPECT_NE(all.back(), "EndTransaction");
}

TEST_F(DatabaseControllerRemoval, AVetoedTableRemovalReachesTheClientEndsTheTransactionAndKeepsTheLinksUndo)
{
    constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040201);
    // The veto applies to tables alone. The three link removals come first and go through, so the
    // call fails halfway.
    sink_->vetoOn(event::removing, kindTable, vetoCode,
                  ComPtr<IUnknown>(sa_error::test::plainError(u"sink", u"B is still in use").get()));
    EXPECT_EQ(removeTable(u"B"), vetoCode);
    EXPECT_EQ(takeReported().description, u"B is still in use");
    EXPECT_EQ(agent_->callTexts().back(), "EndTransaction");
    EXPECT_EQ(agent_->openTransactions(), 0);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(links(), "A-C") << "the link removals stand";
    // There is no 110, since the Removing event is fired before the table's request and the veto
    // stops it there.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 112}));
    ASSERT_EQ(undoable(), 1u) << "the removals that stand are one undoable step";

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(links(), "A-B,b-C,A-C,C-B");
}

// The lookup fails before anything is removed, so there is nothing to send, and no empty group is
// left on the undo stack.
TEST_F(DatabaseControllerRemoval, AMissingTableFailsWith16931AndTheTransactionEnds)
{
    EXPECT_EQ(removeTable(u"Z"), qxErrTableNotFound);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.description, u"The table Z does not exist in the document.");
    EXPECT_EQ(agent_->openTransactions(), 0);
    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{});
    EXPECT_EQ(undoable(), 0u);
}

// ---- Links ----

class DatabaseControllerLinks : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        // The link goes straight into the collection, past the controller, so it leaves no event
        // and no undo unit for the tests to subtract.
        addLocalLink(newLink(u"A", u"B", {u"ID"}, {u"ID"}));
        agent_->clearLog();
    }
};

// Aliases and field names are compared without regard to case. An equal link ends the call early,
// before the agent is even asked for its transaction count.
TEST_F(DatabaseControllerLinks, AnEqualLinkSendsNothing)
{
    ASSERT_EQ(addTableLink(newLink(u"a", u"b", {u"id"}, {u"Id"}).get()), S_OK);
    EXPECT_EQ(agent_->callTexts(), Texts{});
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(sink_->count(), 0);
}

// A link between the same two tables in the same direction is merged into the held one, so there
// is a single modify request and never a second link.
TEST_F(DatabaseControllerLinks, AnExtraPairOrAnotherJoinTypeSendsOne113WithTheMergedCopy)
{
    struct Case {
        const char* what;
        ComPtr<sa::IPQXTableLink> link;
        std::string merged;
    };
    // In the first case the held pair ID=ID is also in the new link and appears once, with Name=ID
    // added. In the second the pairs stay and join type 2 replaces 0.
    const Case cases[] = {
        {"an extra pair", newLink(u"A", u"B", {u"ID", u"Name"}, {u"ID", u"ID"}), "A-B(ID=ID;Name=ID)/j0"},
        {"another join type", newLink(u"A", u"B", {u"ID"}, {u"ID"}, 2), "A-B(ID=ID)/j2"},
    };
    // Both cases start from A-B(ID=ID) with join type 0, because the undo at the end of each round
    // restores it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = agent_->calls().size();
        ASSERT_EQ(addTableLink(c.link.get()), S_OK);
        const std::vector<AgentCall> calls = agent_->calls();
        std::vector<AgentCall> sends;
        for (std::size_t i = before; i < calls.size(); ++i) {
            if (calls[i].isSend() && calls[i].sent) {
                sends.push_back(calls[i]);
            }
        }
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0].id, 113);
        EXPECT_EQ(sentLink(sends[0]), c.merged);
        EXPECT_EQ(links(true), c.merged);
        // The list runs on through all rounds, so its last entry belongs to this one. It must be
        // read before the undo below, which can add events.
        EXPECT_EQ(heard().back(), "Changed(3,0,A-B)") << "kind 3";
        ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
        EXPECT_EQ(links(true), "A-B(ID=ID)/j0");
    }
}

// Qty is no link field but ID is, and one such field in a pair is enough. B-A runs against the
// held A-B, so it is added as a link of its own instead of being merged.
TEST_F(DatabaseControllerLinks, ALinkWithOnePassingFieldIsAddedAndUndone)
{
    ASSERT_EQ(addTableLink(newLink(u"B", u"A", {u"Qty"}, {u"ID"}).get()), S_OK);
    EXPECT_EQ(links(), "A-B,B-A");
    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{111});
    // The link passed in is a new object with the same content: the held link is found by
    // comparison, not by identity.
    ASSERT_EQ(removeTableLink(newLink(u"B", u"A", {u"Qty"}, {u"ID"}).get()), S_OK);
    EXPECT_EQ(links(), "A-B");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{111, 112}));
    // The add and the removal are separate units. The first undo brings B-A back, the second takes
    // away the add itself.
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(links(), "A-B,B-A");
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(links(), "A-B");
}

// ---- Aliases and headings ----

class DatabaseControllerAlias : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        // Between them the three links hold the alias as source, as target and at both ends, in
        // both cases, so a rename that misses one place leaves an old name behind.
        addLocalLink(newLink(u"a", u"B", {u"ID"}, {u"ID"}));
        addLocalLink(newLink(u"B", u"A", {u"ID"}, {u"ID"}));
        addLocalLink(newLink(u"A", u"a", {u"ID"}, {u"ID"}));
        agent_->clearLog();
    }
};

TEST_F(DatabaseControllerAlias, ARenameReachesFieldsAndEveryLinkEndAndIsUndone)
{
    const ComPtr<sa::IPQXTable> a = tableAt(database_.get(), 0);
    ASSERT_EQ(modifyTableAlias(a.get(), u"Alpha"), S_OK);
    EXPECT_EQ(tables(), "Alpha,B");
    EXPECT_EQ(links(), "Alpha-B,B-Alpha,Alpha-Alpha");
    ComBstr fieldAlias;
    ASSERT_EQ(fieldOf(a.get(), 1)->get_TableAlias(fieldAlias.receive()), S_OK);
    EXPECT_EQ(fieldAlias.toUtf8(), "Alpha");
    // The first event still carries the old alias and the last one the new. The event between them
    // carries both.
    EXPECT_EQ(heard(), (Texts{"Changing(2,0,A)", "AliasChanged(2,0,Alpha,A>Alpha)", "Changed(2,0,Alpha)"}));
    const std::vector<AgentCall> calls = agent_->calls();
    std::vector<AgentCall> sends;
    for (const AgentCall& c : calls) {
        if (c.isSend() && c.sent) {
            sends.push_back(c);
        }
    }
    ASSERT_EQ(sends.size(), 1u) << "one 201";
    EXPECT_EQ(sends[0].id, 201);
    EXPECT_EQ(sends[0].option, 1);
    EXPECT_EQ(undoable(), 1u);

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(tables(), "A,B");
    // Undo writes the table's old alias, A, into every matching end. The lower-case spellings the
    // links began with do not return, so this is not a-B,B-A,A-a.
    EXPECT_EQ(links(), "A-B,B-A,A-A");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{201, 201}));
}

TEST_F(DatabaseControllerAlias, AHeadingChangeSendsOne201WithTheFieldAndIsUndone)
{
    const ComPtr<sa::IPQXDatabaseField> name = fieldOf(tableAt(database_.get(), 0).get(), 1);
    // The client's own field of the same table and name: the local one is changed.
    const ComPtr<sa::IPQXDatabaseField> given = newField(u"a", {u"NAME", text});
    ASSERT_EQ(modifyFieldHeading(given.get(), u"Full name"), S_OK);
    ComBstr heading;
    ASSERT_EQ(name->get_HeadingText(heading.receive()), S_OK);
    EXPECT_EQ(heading.toUtf8(), "Full name");
    // The middle event is about the field: kind 4, index 1 within its table. The events around it
    // name the owning table, kind 2 at index 0.
    EXPECT_EQ(heard(), (Texts{"Changing(2,0,A)", "AliasChanged(4,1,Name,Name>Full name)", "Changed(2,0,A)"}));
    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{201}) << "sent once";
    const std::vector<AgentCall> calls = agent_->calls();
    // The check above proves that exactly one request was sent, so this loop cannot pass by
    // finding none. Option 2 sets the request apart from a table rename, which sends 201 with
    // option 1.
    for (const AgentCall& c : calls) {
        if (c.isSend() && c.sent) {
            EXPECT_EQ(c.option, 2);
            EXPECT_NE(c.argument("Field"), nullptr);
        }
    }
    EXPECT_EQ(tables(), "A,B") << "the alias stays";

    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    ComBstr restored;
    ASSERT_EQ(name->get_HeadingText(restored.receive()), S_OK);
    EXPECT_EQ(restored.toUtf8(), "Name");
}

// ---- Smart linking ----

struct SmartCase {
    const char* what;
    std::vector<ComPtr<sa::IPQXTable>> tables;
    // The expected links in detail form, as aliases, field pairs and join type; empty when no
    // tables are to be joined.
    std::string links;
};

TEST_F(DatabaseControllerTest, DoSmartLinkingJoinsTablesByEqualFieldNamesOfEqualKinds)
{
    const auto t = [](std::u16string_view alias, std::vector<FieldLayout> fields) { return newTable(alias, fields); };
    // In the chain each table shares a name only with its neighbour, giving three links for four
    // tables. In the two groups the partners are not adjacent: P pairs with Q across R. A link
    // spells each field as its own table does, hence K3=k3.
    const SmartCase cases[] = {
        {"no shared names", {t(u"A", {{u"ID"}}), t(u"B", {{u"Code"}})}, ""},
        {"equal names of other kinds", {t(u"A", {{u"ID", wholeNumber}}), t(u"B", {{u"id", text}})}, ""},
        {"a chain of four",
         {t(u"T1", {{u"K1"}}), t(u"T2", {{u"K1"}, {u"K2"}}), t(u"T3", {{u"K2"}, {u"K3"}}), t(u"T4", {{u"k3"}})},
         "T1-T2(K1=K1)/j0,T2-T3(K2=K2)/j0,T3-T4(K3=k3)/j0"},
        {"two separate groups",
         {t(u"P", {{u"K"}}), t(u"R", {{u"M"}}), t(u"Q", {{u"K"}}), t(u"S", {{u"M"}})},
         "P-Q(K=K)/j0,R-S(M=M)/j0"},
        {"a pair of no link fields is skipped",
         {t(u"A", {{u"X", wholeNumber, false}, {u"ID"}}), t(u"B", {{u"X", wholeNumber, false}, {u"ID"}})},
         "A-B(ID=ID)/j0"},
        {"only a pair of no link fields",
         {t(u"A", {{u"X", wholeNumber, false}}), t(u"B", {{u"X", wholeNumber, false}})},
         ""},
    };
    for (const SmartCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new copy without links and a cleared log, so the requests counted below
        // are its own.
        useDatabase(newDatabase(c.tables));
        ASSERT_EQ(doSmartLinking(), S_OK);
        EXPECT_EQ(links(true), c.links);
        // With no old links to remove, only adds may be sent. For the cases without a link the
        // loop has nothing to visit.
        for (const LONG id : agent_->sentIds()) {
            EXPECT_EQ(id, 111);
        }
    }
}

TEST_F(DatabaseControllerTest, DoSmartLinkingRemovesTheOldLinksFirst)
{
    // C shares no field name with the others, so its old link is not made again. The old B-A comes
    // back as A-B, following the order of the tables.
    useDatabase(newDatabase({newTable(u"A", {{u"ID"}}), newTable(u"B", {{u"ID"}}), newTable(u"C", {{u"Code"}})},
                            {newLink(u"A", u"C", {u"ID"}, {u"Code"}), newLink(u"B", u"A", {u"ID"}, {u"ID"})}));
    ASSERT_EQ(doSmartLinking(), S_OK);
    EXPECT_EQ(links(), "A-B");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 111}));
    EXPECT_EQ(heard().front(), "Removing(3,1,B-A)") << "the last link goes first";
}

// ---- ResetData / UpdateData ----

class DatabaseControllerBulk : public DatabaseControllerTest {
protected:
    static ComPtr<sa::IPQXDatabase> threeTables()
    {
        // A chain in which B is an end of both links. Each call builds new objects, so a test can
        // load one set without touching another.
        return newDatabase({newTable(u"A", {{u"ID"}}), newTable(u"B", {{u"ID"}}), newTable(u"C", {{u"ID"}})},
                           {newLink(u"A", u"B", {u"ID"}, {u"ID"}), newLink(u"B", u"C", {u"ID"}, {u"ID"})});
    }
};

// Links go before tables, so at no moment does a link name a table that is gone. Undo and redo
// must keep to that rule as well.
TEST_F(DatabaseControllerBulk, ResetDataRemovesLinksThenTablesLastFirstAsOneUndoStep)
{
    useDatabase(threeTables());
    ASSERT_EQ(resetData(false), S_OK);
    EXPECT_EQ(tables(), "");
    EXPECT_EQ(links(), "");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 110, 110, 110}));
    EXPECT_EQ(heard(), (Texts{"Removing(3,1,B-C)", "Removed(3,1,B-C)", "Removing(3,0,A-B)", "Removed(3,0,A-B)",
                              "Removing(2,2,C)", "Removed(2,2,C)", "Removing(2,1,B)", "Removed(2,1,B)",
                              "Removing(2,0,A)", "Removed(2,0,A)"}));
    ASSERT_EQ(undoable(), 1u) << "the tables and the links are one step";

    // Undone, the tables come back first, then the links that name them; never a link without its
    // tables.
    std::size_t before = agent_->sentIds().size();
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(links(), "A-B,B-C");
    EXPECT_EQ(sentFrom(before), (std::vector<LONG>{109, 109, 109, 111, 111}));
    before = agent_->sentIds().size();
    // Redo repeats the original order, links before tables, and leaves one unit on the undo stack
    // again, so the step can be undone once more.
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(tables(), "");
    EXPECT_EQ(links(), "");
    EXPECT_EQ(sentFrom(before), (std::vector<LONG>{112, 112, 110, 110, 110}));
    EXPECT_EQ(undoable(), 1u);
}

TEST_F(DatabaseControllerBulk, ResetDataOnAManagerThatCannotGroupFilesNothing)
{
    // The wrapper passes everything on to the fixture's manager, so undoable() would still count
    // any unit the controller filed through it.
    ComPtr<IOleUndoManager> plain = PlainUndoManager::over(manager_);
    ASSERT_EQ(controller_->put_UndoManager(plain.get()), S_OK);
    useDatabase(threeTables());
    ASSERT_EQ(resetData(false), S_OK);
    EXPECT_EQ(tables(), "");
    EXPECT_EQ(links(), "");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 110, 110, 110}));
    EXPECT_EQ(undoable(), 0u) << "a part of the reset undone alone could leave links without their tables";
}

TEST_F(DatabaseControllerBulk, ResetDataClientOnlyFiresEventsAndSendsAndFilesNothing)
{
    useDatabase(threeTables());
    ASSERT_EQ(resetData(true), S_OK);
    EXPECT_EQ(tables(), "");
    EXPECT_EQ(links(), "");
    // An empty log means that even the transaction count was not asked for.
    EXPECT_EQ(agent_->callTexts(), Texts{});
    // Two links and three tables go, each with an event before and one after: 5 times 2 is 10.
    EXPECT_EQ(heard().size(), 10u);
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DatabaseControllerBulk, ResetDataWithoutALocalCopyDoesNothing)
{
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    agent_->clearLog();
    EXPECT_EQ(resetData(false), S_OK);
    EXPECT_EQ(agent_->callTexts(), Texts{});
}

// Loading also works from no local copy at all. Tables go before links, so both ends of a link
// exist when it is added.
TEST_F(DatabaseControllerBulk, UpdateDataAddsTablesThenLinksInOrderAndFilesOnlyTheLinks)
{
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    agent_->clearLog();
    ASSERT_EQ(updateData(threeTables().get(), false), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(links(), "A-B,B-C");
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{109, 109, 109, 111, 111}));
    EXPECT_EQ(heard(),
              (Texts{"Adding(2,-1,A)", "Added(2,0,A)", "Adding(2,-1,B)", "Added(2,1,B)", "Adding(2,-1,C)",
                     "Added(2,2,C)", "Adding(3,-1,A-B)", "Added(3,0,A-B)", "Adding(3,-1,B-C)", "Added(3,1,B-C)"}));
    // One unit for each of the two links and none for the three tables. The undo below therefore
    // takes back B-C alone.
    ASSERT_EQ(undoable(), 2u);
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(links(), "A-B");
    EXPECT_EQ(tables(), "A,B,C");
}

TEST_F(DatabaseControllerBulk, UpdateDataClientOnlyFiresEventsAndSendsAndFilesNothing)
{
    useDatabase(newDatabase({}));
    ASSERT_EQ(updateData(threeTables().get(), true), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(links(), "A-B,B-C");
    EXPECT_EQ(agent_->callTexts(), Texts{});
    // Three tables and two links come in with two events each, which makes 10. Client only
    // silences the server and the undo stack, not the sinks.
    EXPECT_EQ(heard().size(), 10u);
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DatabaseControllerBulk, UpdateDataRefusesACopyThatIsNotEmptyAndLeavesIt)
{
    // A copy with a link but no tables counts as not empty too, so a check of the tables alone
    // would let this one through.
    const ComPtr<sa::IPQXDatabase> linksOnly = newDatabase({}, {newLink(u"A", u"B", {u"ID"}, {u"ID"})});
    for (const ComPtr<sa::IPQXDatabase>& held : {database_, linksOnly}) {
        useDatabase(held);
        const std::string before = tables() + "|" + links();
        // The agent is set here although the constant is named for a missing one, so the
        // description checked next is what tells the client the cause.
        EXPECT_EQ(updateData(threeTables().get(), false), remoteAgentNotSet);
        EXPECT_EQ(takeReported().description, u"Unable to update database.");
        EXPECT_EQ(tables() + "|" + links(), before);
        EXPECT_EQ(agent_->callTexts(), Texts{});
        EXPECT_EQ(heard(), Texts{});
    }
    // The local copy still holds a link at this point, and yet the answer is E_INVALIDARG: the
    // argument is checked before the copy.
    EXPECT_EQ(updateData(nullptr, false), E_INVALIDARG);
}

TEST_F(DatabaseControllerBulk, AfterAFailedSecondTableTheCopyHoldsExactlyWhatWasSent)
{
    useDatabase(newDatabase({}));
    constexpr HRESULT serverRefuses = static_cast<HRESULT>(0x80041301);
    int adds = 0;
    // The counter is captured by reference, so the responder may run only while this test body
    // does. It accepts A, refuses B and returns no table, which leaves A as the client gave it.
    agent_->respond(109, [&adds](IUnknown*, const AgentCall&) {
        return FakeRemoteAgent::makeResult(++adds == 2 ? serverRefuses : S_OK, nullptr, u"no room for B");
    });
    EXPECT_EQ(updateData(threeTables().get(), false), serverRefuses);
    EXPECT_EQ(takeReported().description, u"no room for B");
    EXPECT_EQ(tables(), "A");
    EXPECT_EQ(links(), "");
    // The load stops at the refusal: C and the links are not sent. B needs no 110, because the
    // server did not take it.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{109, 109}));
}

// ---- The object ----

TEST_F(DatabaseControllerTest, LateBoundNamesReachTheirDispidsAndTheTableIsSound)
{
    // The number behind each name is part of the contract, since a client may bind by number and
    // keep it. Changing an id breaks such a client even if the name stays.
    testsupport::expectSoundTable(tolvark::CDatabaseController::dispatchTable());
    const struct {
        const char16_t* name;
        DISPID id;
    } members[] = {
        {u"RemoteAgent", 1},      {u"Database", 2},        {u"Advise", 3},
        {u"Unadvise", 4},         {u"LocaleID", 5},        {u"UndoManager", 6},
        {u"BeginTransaction", 7}, {u"EndTransaction", 8},  {u"AddTable", 10},
        {u"RemoveTable", 12},     {u"AddTableLink", 20},   {u"RemoveTableLink", 21},
        {u"ModifyTableLink", 22}, {u"DoSmartLinking", 29}, {u"ModifyTableAlias", 37},
        {u"ResetData", 38},       {u"UpdateData", 39},     {u"ModifyFieldHeading", 40},
    };
    for (const auto& member : members) {
        // GetIDsOfNames takes pointers to writable text, so the constant name is copied into a
        // string of its own first.
        std::u16string name(member.name);
        LPOLESTR names[] = {name.data()};
        // The start value matches none of the members, so a lookup that fails to write an id
        // cannot pass the comparison.
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(controller_->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << ComBstr(member.name).toUtf8();
        EXPECT_EQ(id, member.id) << ComBstr(member.name).toUtf8();
    }
}

TEST_F(DatabaseControllerTest, ErrorInformationIsOfferedForTheControllerInterfaceOnly)
{
    const ComPtr<ISupportErrorInfo> support = testsupport::query<ISupportErrorInfo>(controller_);
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IPQXDatabaseController::iid), S_OK);
    // S_FALSE is a success code, so the exact value is compared; a test with SUCCEEDED would
    // accept both answers.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
}

// The tests expect this code back from the controller unchanged, along with the text the reply
// carries.
constexpr HRESULT serverRefusal = static_cast<HRESULT>(0x80041301);

platform::reportserver::Responder refuseWith(std::u16string_view text)
{
    // The text is copied into the lambda, which is called after this function has returned.
    return [text = std::u16string(text)](IUnknown*, const AgentCall&) {
        return FakeRemoteAgent::makeResult(serverRefusal, nullptr, text);
    };
}

TEST_F(DatabaseControllerAlias, ARenameTheServerRefusesReportsItsErrorAndChangesAndFilesNothing)
{
    agent_->respond(201, refuseWith(u"alias refused"));
    EXPECT_EQ(modifyTableAlias(tableAt(database_.get(), 0).get(), u"Alpha"), serverRefusal);
    EXPECT_EQ(takeReported().description, u"alias refused");
    EXPECT_EQ(tables(), "A,B");
    // The links keep even their mixed case, so no end was rewritten before the server had
    // answered.
    EXPECT_EQ(links(), "a-B,B-A,A-a");
    // The before-change event comes ahead of the request, so sinks hear it even though the server
    // then refuses. They must not take it as proof of a change.
    EXPECT_EQ(heard(), Texts{"Changing(2,0,A)"}) << "nothing changed, so no after-change event";
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(DatabaseControllerBulk, AFailedTableRemovalInResetDataPutsThatTableBack)
{
    useDatabase(threeTables());
    int removals = 0;
    agent_->respond(110, [&removals](IUnknown*, const AgentCall&) {
        // Tables go last first, so the second 110 is the one for B: C is already gone and A has
        // not been tried.
        return FakeRemoteAgent::makeResult(++removals == 2 ? serverRefusal : S_OK, nullptr, u"B is locked");
    });
    EXPECT_EQ(resetData(false), serverRefusal);
    EXPECT_EQ(takeReported().description, u"B is locked");
    EXPECT_EQ(tables(), "A,B") << "C went; B's removal was taken back";
    EXPECT_EQ(links(), "");
    // No 109 follows the refused 110. The server still has B, so only the local copy has to take
    // it back.
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{112, 112, 110, 110}));
    // What went is one step, which brings it back whole.
    ASSERT_EQ(undoable(), 1u);
    // The unit holds both links and C. C must return before B-C, which names it.
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(tables(), "A,B,C");
    EXPECT_EQ(links(), "A-B,B-C");
}

}  // namespace
}  // namespace databasetest
