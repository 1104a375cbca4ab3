// The subreport controller on the fake remote agent: the names and databases read once and kept,
// UpdateData dropping kept databases, the refused arguments, replies without the expected object,
// and a subreport table pointed at another table with request 250 both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ComTestSupport.h"
#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tests/tolvark/databasecontroller/TableLocationSupport.h"
#include "tolvark/interfaces/SubreportController.h"
#include "tolvark/subreportcontroller.h"

namespace subreporttest {
namespace {

using databasemodel::newDatabase;
using databasemodel::newStrings;
using databasemodel::newTable;
using databasemodel::tableAt;
using databasetest::FakeRemoteAgent;
using databasetest::Reported;
using databasetest::ReportServerClasses;
using databasetest::takeReported;
using databasetest::Texts;
using locationtest::bagEntry;
using locationtest::newConnection;
using locationtest::sentTable;
using locationtest::tableText;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::reportserver::AgentCall;
using platform::reportserver::AgentOperation;

// The ids the controller sends to the agent: 251 is answered with a strings collection, 252 with
// the database of the subreport named in ReportName, and 250 carries the current and the new
// table.
constexpr LONG namesRequest = 251;
constexpr LONG databaseRequest = 252;
constexpr LONG locationRequest = 250;
// Expected both for a current table with an empty alias and for an alias the subreport does not
// have; the description tells the two apart.
constexpr HRESULT tableNotFound = static_cast<HRESULT>(0x80042016);
constexpr HRESULT internalError = static_cast<HRESULT>(0x80041014);

// A subreport's tables as the server answers 252: A on S1 and B on S1, named as aliased.
ComPtr<sa::IPQXDatabase> subreportTables()
{
    // A is at index 0 and B at index 1, and the tests below pick their tables by these positions.
    ComPtr<sa::IPQXTable> a = newTable(u"A", {{u"ID"}});
    ComPtr<sa::IPQXTable> b = newTable(u"B", {{u"ID"}});
    EXPECT_EQ(a->put_ConnectionInfo(newConnection(u"S1").get()), S_OK);
    EXPECT_EQ(b->put_ConnectionInfo(newConnection(u"S1").get()), S_OK);
    return newDatabase({a, b});
}

// A table aliased alias that lives in name on server.
ComPtr<sa::IPQXTable> locatedTable(std::u16string_view alias, std::u16string_view name, std::u16string_view server)
{
    // Alias and name are set apart, so a move can be seen: alias B, name B2 and server S2 read
    // back as "B:B2@S2/db/u".
    ComPtr<sa::IPQXTable> table = newTable(alias, {{u"ID"}}, std::u16string(name));
    EXPECT_EQ(table->put_ConnectionInfo(newConnection(server).get()), S_OK);
    return table;
}

// Each test gets its own agent, controller and undo manager. Requests 251 and 252 have answers
// from the start, and a test that needs another answer replaces it with respond. Most checks come
// down to which requests were sent and whether two reads gave the same object.
class SubreportControllerTest : public sa_error::test::ErrorTest {
protected:
    void SetUp() override
    {
        ErrorTest::SetUp();
        // Fatal checks, because the lines below use both pointers; a fatal failure in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(agent_);
        ASSERT_TRUE(controller_);
        // The same collection answers each 251, so equal pointers alone do not show that the
        // controller kept the names; the list of sent ids does.
        agent_->respond(namesRequest, FakeRemoteAgent::makeResult(S_OK, newStrings({u"Sub1", u"Sub2"}).get()));
        // A database of its own for every 252, so that a second send is seen in what is kept.
        agent_->respond(databaseRequest, [](IUnknown*, const AgentCall&) {
            return FakeRemoteAgent::makeResult(S_OK, subreportTables().get());
        });
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(controller_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(controller_->put_UndoManager(manager_.get()), S_OK);
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager: emptied as a container does.
        if (manager_) {
            // A null unit empties the undo and redo stacks at once, which breaks the ring of
            // references between units, controller and manager.
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        ErrorTest::TearDown();
    }

    // Goes through the controller, so it sends request 252 when the name is not kept, and that
    // send then appears in sent(). On failure it records a test failure and returns an empty
    // pointer.
    ComPtr<sa::IPQXDatabase> database(std::u16string_view name)
    {
        ComPtr<sa::IPQXDatabase> database;
        EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(name).get(), database.put()), S_OK);
        return database;
    }
    HRESULT setTableLocation(std::u16string_view name, sa::IPQXTable* current, sa::IPQXTable* target)
    {
        return controller_->SetTableLocation(ComBstr(name).get(), current, target);
    }
    // The ids in sending order since the log was last cleared.
    std::vector<LONG> sent() const { return agent_->sentIds(); }
    // The property bags of every send of request 250 as "ReportName=...|current|new".
    Texts locationRequests() const
    {
        Texts texts;
        for (const AgentCall& call : agent_->calls()) {
            // The agent's log holds other calls too, so both the kind of call and the id are
            // checked.
            if (!call.isSend() || call.id != locationRequest) {
                continue;
            }
            const platform::reportserver::RequestValue* bag = call.argument("PropertyBag");
            const platform::reportserver::RequestValue* reportName = bagEntry(bag, "ReportName");
            // A missing report name is written as "absent", so a malformed request gives a
            // readable mismatch instead of a null access.
            texts.push_back("ReportName=" + (reportName != nullptr ? reportName->describe() : std::string("absent")) +
                            "|" + sentTable(bagEntry(bag, "CurrentTable")) + "|" +
                            sentTable(bagEntry(bag, "NewTable")));
        }
        return texts;
    }
    // A table location change that succeeds adds one unit here; a refused or failed one must add
    // none.
    std::size_t undoable() const { return testsupport::unitsOn(*manager_); }

    // Declared first, so it is built before the agent and the controller below and destroyed after
    // them.
    ReportServerClasses classes_;
    ComPtr<FakeRemoteAgent> agent_ = FakeRemoteAgent::create();
    ComPtr<IPQXSubreportController> controller_ =
        testsupport::makeObject<tolvark::CSubreportController, IPQXSubreportController>();
    ComPtr<IOleUndoManager> manager_;
};

TEST_F(SubreportControllerTest, TheClassTableServesTheControllerAggregatable)
{
    // Without this flag the loop would pass without checking anything if the class were absent
    // from the table.
    bool found = false;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid != CLSID_SubreportController) {
            continue;
        }
        found = true;
        ASSERT_NE(entry.create, nullptr);
        ComPtr<IPQXSubreportController> made;
        // A null outer object asks for a plain instance; whether the class also allows aggregation
        // is checked after the loop.
        EXPECT_EQ(entry.create(nullptr, IPQXSubreportController::iid, made.putVoid()), S_OK);
        EXPECT_TRUE(made);
        EXPECT_EQ(std::string(entry.registration.progId), "OmbrelReports.SubreportController.2");
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(tolvark::CSubreportController::aggregatable);
}

TEST_F(SubreportControllerTest, TheNamesAreAskedForOnceAndUpdateDataLeavesThem)
{
    ComPtr<sa::IPQXStrings> first;
    ComPtr<sa::IPQXStrings> second;
    ASSERT_EQ(controller_->QuerySubreportNames(first.put()), S_OK);
    EXPECT_EQ(databasemodel::stringsOf(first.get()), (std::vector<std::string>{"Sub1", "Sub2"}));
    // Both forms of UpdateData, for all subreports and for one, are tried between the two reads,
    // and neither may cause a second 251.
    ASSERT_EQ(controller_->UpdateData(nullptr), S_OK);
    ASSERT_EQ(controller_->UpdateData(ComBstr(u"Sub1").get()), S_OK);
    ASSERT_EQ(controller_->QuerySubreportNames(second.put()), S_OK);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(sent(), (std::vector<LONG>{namesRequest}));
    EXPECT_EQ(controller_->QuerySubreportNames(nullptr), E_POINTER);
}

TEST_F(SubreportControllerTest, ADatabaseIsAskedForOncePerNameCaseIncluded)
{
    const ComPtr<sa::IPQXDatabase> first = database(u"Sub1");
    const ComPtr<sa::IPQXDatabase> again = database(u"Sub1");
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest}));
    // A copy of the 252 send just made, taken before the read in another case adds a further call.
    const AgentCall send = agent_->calls().back();
    EXPECT_EQ(send.requestClass, "PropertyBag");
    ASSERT_NE(send.argument("ReportName"), nullptr);
    EXPECT_EQ(send.argument("ReportName")->describe(), "Sub1");
    EXPECT_EQ(databasemodel::tableAliases(first.get()), "A,B");

    // Names are compared exactly: another case is another subreport.
    const ComPtr<sa::IPQXDatabase> otherCase = database(u"sub1");
    // The agent builds a new database for each 252, so different pointers show that the second
    // name had a request and an entry of its own.
    EXPECT_NE(otherCase.get(), first.get());
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest, databaseRequest}));
}

TEST_F(SubreportControllerTest, TwoFirstReadersOfOneSubreportBothGetTheEntryTheMapKept)
{
    // Each send waits until both readers are sending, so both ask the server before either stores.
    std::mutex mutex;
    // Shared with the agent's hook, which runs on both reading threads; the mutex guards arrived.
    std::condition_variable arrivedChanged;
    int arrived = 0;
    agent_->onCall(AgentOperation::ExecuteRequest, [&](const AgentCall&) {
        std::unique_lock lock(mutex);
        ++arrived;
        arrivedChanged.notify_all();
        // The first reader waits here until the second raises arrived to 2. The wait has a limit,
        // so a controller that let one request through at a time would fail the count of sends
        // below instead of hanging the test.
        arrivedChanged.wait_for(lock, std::chrono::seconds(10), [&] { return arrived >= 2; });
        return S_OK;
    });
    ComPtr<sa::IPQXDatabase> first;
    ComPtr<sa::IPQXDatabase> second;
    // Starts as a failure, so a call that did not run cannot pass for a success. It is read after
    // the join, when the other thread has finished writing it.
    HRESULT otherResult = E_FAIL;
    std::thread other([&] { otherResult = controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), second.put()); });
    const HRESULT result = controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), first.put());
    other.join();
    // The hook refers to the locals above, while the agent belongs to the fixture and outlives
    // them, so it is removed before they go, and after the join, when no reader is still inside
    // it.
    agent_->clearHooks();
    ASSERT_EQ(result, S_OK);
    ASSERT_EQ(otherResult, S_OK);
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest, databaseRequest}));
    // The two requests were answered with different databases, so equal pointers mean that the
    // reader who stored second was given the entry already in the map.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(database(u"Sub1").get(), first.get());
}

TEST_F(SubreportControllerTest, UpdateDataDropsOneNameOrEveryName)
{
    struct Case {
        const char* what;
        BSTR name;  // what UpdateData is given
        std::vector<LONG> resent;
    };
    // The cases hold bare BSTRs, so these owners must stay alive until the loop is done.
    const ComBstr sub1(u"Sub1");
    const ComBstr empty(u"");
    const ComBstr unknown(u"Nowhere");
    const Case cases[] = {
        {"the name", sub1.get(), {databaseRequest}},
        {"an empty name", empty.get(), {databaseRequest, databaseRequest}},
        {"a null name", nullptr, {databaseRequest, databaseRequest}},
        {"a name not kept", unknown.get(), {}},
    };
    // The cases share one controller. Reading both names at the start of each round fills whatever
    // the round before dropped, so each case begins with both databases kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComPtr<sa::IPQXDatabase> sub1Before = database(u"Sub1");
        const ComPtr<sa::IPQXDatabase> sub2Before = database(u"Sub2");
        // Forgets the sends of those first reads, so what remains after UpdateData is just what
        // had to be asked for again.
        agent_->clearLog();
        ASSERT_EQ(controller_->UpdateData(c.name), S_OK);
        const ComPtr<sa::IPQXDatabase> sub1After = database(u"Sub1");
        const ComPtr<sa::IPQXDatabase> sub2After = database(u"Sub2");
        EXPECT_EQ(sent(), c.resent);
        // Sub1 is dropped in each case that resends anything, Sub2 only when both are resent. For
        // "the name" one id is resent, so Sub1 must differ and Sub2, as 1 < 2, must be the same
        // object.
        EXPECT_EQ(sub1After.get() == sub1Before.get(), c.resent.empty());
        EXPECT_EQ(sub2After.get() == sub2Before.get(), c.resent.size() < 2);
    }
}

TEST_F(SubreportControllerTest, UpdateDataCalledWithoutArgumentThroughDispatchEmptiesTheMap)
{
    const ComPtr<sa::IPQXDatabase> before = database(u"Sub1");
    // All zero, so cArgs is 0 and the call carries no name, as when a script leaves the argument
    // out.
    DISPPARAMS none{};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(
        controller_->Invoke(dispIdSubreportUpdateData, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
        S_OK);
    // Cleared before the second read, so the single 252 expected below belongs to that read and
    // shows that the kept database was dropped.
    agent_->clearLog();
    const ComPtr<sa::IPQXDatabase> after = database(u"Sub1");
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest}));
}

TEST_F(SubreportControllerTest, ARefusedNameOrPointerSendsNothing)
{
    ComPtr<sa::IPQXDatabase> database;
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"").get(), database.put()), E_INVALIDARG);
    // Taken right after the refused call, so the text checked belongs to this call and not to the
    // ones that follow.
    const Reported refused = takeReported();
    EXPECT_EQ(refused.description, u"A subreport name is required.");
    EXPECT_EQ(refused.sourceFile, u"subreportcontroller");
    EXPECT_EQ(controller_->GetSubreportDatabase(nullptr, database.put()), E_POINTER);
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), nullptr), E_POINTER);
    EXPECT_FALSE(database);

    const ComPtr<sa::IPQXTable> target = locatedTable(u"B", u"B2", u"S2");
    EXPECT_EQ(setTableLocation(u"", target.get(), target.get()), E_INVALIDARG);
    EXPECT_EQ(takeReported().description, u"A subreport name is required.");
    // A null name counts as an empty one here and gives E_INVALIDARG, whereas GetSubreportDatabase
    // answers a null name with E_POINTER.
    EXPECT_EQ(controller_->SetTableLocation(nullptr, target.get(), target.get()), E_INVALIDARG);
    EXPECT_EQ(setTableLocation(u"Sub1", nullptr, target.get()), E_POINTER);
    EXPECT_EQ(setTableLocation(u"Sub1", target.get(), nullptr), E_POINTER);
    // Covers all the calls above: the arguments are checked before the database is read or a unit
    // is put on the undo manager.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(undoable(), 0u);
}

TEST_F(SubreportControllerTest, ACurrentTableWithoutAliasIsRefusedBeforeAnyRequest)
{
    const ComPtr<sa::IPQXTable> noAlias = locatedTable(u"", u"B", u"S1");
    const ComPtr<sa::IPQXTable> target = locatedTable(u"B", u"B2", u"S2");
    // The alias is checked before the subreport's database is fetched, so the code is the same as
    // for an unknown table but not even a 252 goes out.
    EXPECT_EQ(setTableLocation(u"Sub1", noAlias.get(), target.get()), tableNotFound);
    EXPECT_EQ(takeReported().description, u"Table alias cannot be empty.");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SubreportControllerTest, AnAliasTheSubreportLacksIsNamedInTheErrorAndTheDatabaseStaysKept)
{
    const ComPtr<sa::IPQXTable> missing = locatedTable(u"Orders", u"Orders", u"S1");
    const ComPtr<sa::IPQXTable> target = locatedTable(u"Orders", u"Orders2", u"S2");
    EXPECT_EQ(setTableLocation(u"Sub1", missing.get(), target.get()), tableNotFound);
    // Kept in a variable because the reported error is taken once and its text is checked twice.
    const std::u16string text = takeReported().description;
    EXPECT_NE(text.find(u"Orders"), std::u16string::npos) << ComBstr(text).toUtf8();
    EXPECT_EQ(text, u"The table Orders does not exist in the document.");
    EXPECT_EQ(undoable(), 0u);
    // This read would send a second 252 if the failed move had dropped the database, and the list
    // below would then hold two ids.
    database(u"Sub1");
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest})) << "the database read for the check is kept";
}

TEST_F(SubreportControllerTest, WithoutAnAgentEveryReadFailsAsInternal)
{
    // Undoes what SetUp set, so the reads below find no agent to ask.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<sa::IPQXStrings> names;
    EXPECT_EQ(controller_->QuerySubreportNames(names.put()), internalError);
    EXPECT_EQ(takeReported().description, u"The remote agent is not set");
    ComPtr<sa::IPQXDatabase> database;
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put()), internalError);
    EXPECT_FALSE(names);
    EXPECT_FALSE(database);
}

TEST_F(SubreportControllerTest, AFailedReplyIsTheErrorAndNothingIsKept)
{
    // The failure code inside the reply must reach the caller unchanged, and the out pointers must
    // stay empty.
    agent_->respond(databaseRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED));
    agent_->respond(namesRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED));
    ComPtr<sa::IPQXDatabase> database;
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put()), E_ACCESSDENIED);
    ComPtr<sa::IPQXStrings> names;
    EXPECT_EQ(controller_->QuerySubreportNames(names.put()), E_ACCESSDENIED);
    EXPECT_FALSE(database);
    EXPECT_FALSE(names);
}

TEST_F(SubreportControllerTest, AReplyWithoutTheExpectedObjectIsNoInterfaceAndNothingIsKept)
{
    // A reply of nothing, and a reply of the wrong object: neither may be kept.
    const ComPtr<sa::IPQXStrings> wrongObject = newStrings({u"not a database"});
    const ComPtr<sa::IPQXDatabase> wrongForNames = subreportTables();
    // A successful reply that carries no object; the names request below gets a successful reply
    // with a database in place of the strings.
    agent_->respond(databaseRequest, FakeRemoteAgent::makeResult(S_OK));
    agent_->respond(namesRequest, FakeRemoteAgent::makeResult(S_OK, wrongForNames.get()));

    ComPtr<sa::IPQXDatabase> database;
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put()), E_NOINTERFACE);
    EXPECT_FALSE(database);
    const ComPtr<sa::IPQXTable> target = locatedTable(u"B", u"B2", u"S2");
    // The move needs the subreport's database first, so it stops with the same error as the plain
    // read.
    EXPECT_EQ(setTableLocation(u"Sub1", target.get(), target.get()), E_NOINTERFACE) << "and no crash";
    ComPtr<sa::IPQXStrings> names;
    EXPECT_EQ(controller_->QuerySubreportNames(names.put()), E_NOINTERFACE);
    EXPECT_FALSE(names);

    // The right answers afterwards are asked for again and kept.
    agent_->respond(databaseRequest, FakeRemoteAgent::makeResult(S_OK, wrongObject.get()));
    EXPECT_EQ(controller_->GetSubreportDatabase(ComBstr(u"Sub1").get(), database.put()), E_NOINTERFACE);
    agent_->respond(databaseRequest, FakeRemoteAgent::makeResult(S_OK, subreportTables().get()));
    agent_->respond(namesRequest, FakeRemoteAgent::makeResult(S_OK, newStrings({u"Sub1"}).get()));
    // Drops the failed requests from the log. One 252 and one 251 afterwards show that neither bad
    // reply was kept as an answer.
    agent_->clearLog();
    // this-> is needed because the local pointer named database hides the fixture's method.
    EXPECT_EQ(databasemodel::tableAliases(this->database(u"Sub1").get()), "A,B");
    ASSERT_EQ(controller_->QuerySubreportNames(names.put()), S_OK);
    EXPECT_EQ(databasemodel::stringsOf(names.get()), (std::vector<std::string>{"Sub1"}));
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest, namesRequest}));
}

TEST_F(SubreportControllerTest, SetTableLocationAndItsUndoSendTheTablesSwappedAndMoveTheKeptTable)
{
    const ComPtr<sa::IPQXDatabase> kept = database(u"Sub1");
    // Held across the move, undo and redo, so the checks below show that the kept table object
    // itself is changed and not replaced by another.
    const ComPtr<sa::IPQXTable> keptB = tableAt(kept.get(), 1);
    agent_->clearLog();
    // The client names the table by a copy of its own: only its alias matters.
    const ComPtr<sa::IPQXTable> current = locatedTable(u"b", u"whatever", u"S9");
    const ComPtr<sa::IPQXTable> target = locatedTable(u"B", u"B2", u"S2");

    ASSERT_EQ(setTableLocation(u"Sub1", current.get(), target.get()), S_OK);
    EXPECT_EQ(agent_->logText(), "ExecuteForward,ForwardRequest:250");
    // Read as the report name, then the table as it was, then the table it is to become.
    EXPECT_EQ(locationRequests(), (Texts{"ReportName=Sub1|B:B@S1/db/u|B:B2@S2/db/u"}));
    EXPECT_EQ(tableText(keptB.get()), "B:B2@S2/db/u");
    EXPECT_EQ(tableText(tableAt(database(u"Sub1").get(), 1).get()), "B:B2@S2/db/u") << "the kept database moved";
    EXPECT_EQ(undoable(), 1u);

    // A later edit of the client's table reaches neither the step nor the kept table.
    ASSERT_EQ(target->put_Name(ComBstr(u"edited").get()), S_OK);
    // A null unit means the most recent one. Undoing sends request 250 again with the two tables
    // exchanged, and the kept table goes back to S1.
    ASSERT_EQ(manager_->UndoTo(nullptr), S_OK);
    EXPECT_EQ(tableText(keptB.get()), "B:B@S1/db/u");
    ASSERT_EQ(manager_->RedoTo(nullptr), S_OK);
    EXPECT_EQ(tableText(keptB.get()), "B:B2@S2/db/u");
    // Three requests in all: the move, the undo with its tables swapped, and the redo, which
    // equals the first.
    EXPECT_EQ(locationRequests(),
              (Texts{"ReportName=Sub1|B:B@S1/db/u|B:B2@S2/db/u", "ReportName=Sub1|B:B2@S2/db/u|B:B@S1/db/u",
                     "ReportName=Sub1|B:B@S1/db/u|B:B2@S2/db/u"}));
    EXPECT_EQ(tableText(tableAt(kept.get(), 0).get()), "A:A@S1/db/u") << "the other table stays";
}

TEST_F(SubreportControllerTest, TheFirstTableLocationReadsTheDatabaseOnce)
{
    const ComPtr<sa::IPQXTable> target = locatedTable(u"A", u"A2", u"S2");
    // The same table serves as current and new. That works because the current one is used for its
    // alias, here A, to find the kept table.
    ASSERT_EQ(setTableLocation(u"Sub1", target.get(), target.get()), S_OK);
    ASSERT_EQ(setTableLocation(u"Sub1", target.get(), locatedTable(u"A", u"A3", u"S3").get()), S_OK);
    // The first move had to fetch the database before sending its 250; the second found it kept
    // and sent just the 250.
    EXPECT_EQ(sent(), (std::vector<LONG>{databaseRequest, locationRequest, locationRequest}));
    EXPECT_EQ(tableText(tableAt(database(u"Sub1").get(), 0).get()), "A:A3@S3/db/u");
}

TEST_F(SubreportControllerTest, AFailedLocationRequestLeavesTheTableAndTheUndoManager)
{
    const ComPtr<sa::IPQXDatabase> kept = database(u"Sub1");
    // Only the answer to 250 fails; the database was read beforehand, so the failure comes from
    // the move itself.
    agent_->respond(locationRequest, FakeRemoteAgent::makeResult(E_ACCESSDENIED));
    const ComPtr<sa::IPQXTable> target = locatedTable(u"B", u"B2", u"S2");
    EXPECT_TRUE(FAILED(setTableLocation(u"Sub1", target.get(), target.get())));
    // The kept table still shows S1 and no unit was added: a move the server refuses must leave
    // nothing changed here and nothing to undo.
    EXPECT_EQ(tableText(tableAt(kept.get(), 1).get()), "B:B@S1/db/u");
    EXPECT_EQ(undoable(), 0u);
}

}  // namespace
}  // namespace subreporttest
