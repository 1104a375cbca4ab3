// Tests of the database controller's log-ons: listing the distinct ones (from the tables, from the
// server's list fetched once, or from the server's answer for other reports), setting user name and
// password on them as undoable changes, changing one table's, logging every table on, and whether
// the report's data can be reached by SQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "tests/tolvark/databasecontroller/ConnectionInfoTestSupport.h"
#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"
#include "tests/tolvark/databasecontroller/WrappedTable.h"
#include "tolvark/databasecontroller.h"

namespace {

using namespace databasetest;
using conninfotest::bagOf;
using conninfotest::describe;
using conninfotest::Entries;
using conninfotest::HostSite;
using conninfotest::info;
using conninfotest::infosOf;
using conninfotest::logOnReply;
using conninfotest::onServer;
using conninfotest::serverListsFlag;
using testsupport::variantOf;
using Info = conninfotest::Info;

// Drives the controller through its log-on methods and reads the effects back as text in the form
// kind:server/user:password. The fixture's tables give the local log-ons; a scripted reply to
// request 212 gives the server's, which the controller asks for when the host site's flag or a
// prompt bag calls for them. Changes go out as request 152, fire Changing and Changed, and are
// filed as one undo unit each. A fetched server list is kept between listings, so a test scripts
// the reply before the first listing. The last tests cover SQL reachability and the matching rule.
constexpr LONG logOnQuery = 212;
// One request id serves two uses: with a table alias it changes that table's log-on, without one
// it tells the server of a log-on that is not tied to a single table.
constexpr LONG setLogOn = 152;

ComVariant longValue(LONG value)
{
    return variantOf(value);
}

// A table that carries parameter fields but is no command table: it answers the first of the two
// further table interfaces alone, which the model's own table never does. Everything else is the
// wrapped table's.
class ParameterOnlyTable final : public WrappedTable<ParameterOnlyTable, sa::IPQXParameterTable> {
public:
    HRESULT get_ParameterFields(sa::IPQXFields** fields) override { return inner_->get_Fields(fields); }

private:
    friend platform::com::ClassAccess;
    ParameterOnlyTable() = default;
    ~ParameterOnlyTable() override = default;
};

class ConnectionInfoControllerTest : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        for (const CLSID& clsid : {CLSID_ConnectionInfo, CLSID_ConnectionInfos, CLSID_PropertyBag,
                                   CLSID_ConnectionInfoRequest, CLSID_GenericRequest}) {
            ASSERT_TRUE(classes_.addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        DatabaseControllerTest::SetUp();
        // A and B share one log-on, C is the server's own kind, D another server, E has none.
        useDatabase(newDatabase({withLogOn(u"A", info(1, onServer(u"S1"), u"u", u"pu")),
                                 withLogOn(u"B", info(1, onServer(u"S1"), u"u", u"pu")),
                                 withLogOn(u"D", info(1, onServer(u"S2"), u"v", u"pv")),
                                 withLogOn(u"C", info(4, {{u"URI", variantOf(u"http://gudang")}}, u"k", u"pk")),
                                 newTable(u"E", {{u"ID", wholeNumber}})}));
    }
    void TearDown() override
    {
        if (site_) {
            HostSite::giveTo(controller_.get(), nullptr);
        }
        DatabaseControllerTest::TearDown();
    }

    static ComPtr<sa::IPQXTable> withLogOn(std::u16string_view alias, const Info& logOn)
    {
        ComPtr<sa::IPQXTable> table = newTable(alias, {{u"ID", wholeNumber}});
        EXPECT_EQ(table->put_ConnectionInfo(logOn.get()), S_OK);
        return table;
    }

    void hostWithFlags(LONG flags)
    {
        // The site is kept in a member because tests change its flags or make its reads fail
        // later, through HostSite::of, while the controller is using it.
        site_ = HostSite::make(flags);
        HostSite::giveTo(controller_.get(), site_.get());
    }

    ComPtr<sa::IPQXConnectionInfos> listed(sa::IPQXPropertyBag* prompt = nullptr, HRESULT expected = S_OK)
    {
        ComPtr<sa::IPQXConnectionInfos> infos;
        EXPECT_EQ(controller_->GetConnectionInfos(prompt, infos.put()), expected);
        return infos;
    }
    std::string listedText(sa::IPQXPropertyBag* prompt = nullptr) { return describe(listed(prompt).get()); }

    // The log-on of the local table of that alias, described.
    std::string logOnOf(std::u16string_view alias) const
    {
        ComPtr<sa::IPQXTables> all = tablesOf(localCopy().get());
        LONG index = -1;
        EXPECT_EQ(all->FindByAlias(ComBstr(alias).get(), &index), S_OK);
        ComPtr<sa::IPQXTable> table;
        EXPECT_EQ(all->get_Item(index, table.put()), S_OK);
        Info held;
        EXPECT_EQ(table->get_ConnectionInfo(held.put()), S_OK);
        return describe(held.get());
    }

    // The log-on queries sent, each as its bag, which is the request object itself.
    Texts queries() const
    {
        Texts bags;
        for (const AgentCall& sent : agent_->calls()) {
            if (sent.isSend() && sent.id == logOnQuery) {
                EXPECT_EQ(sent.requestClass, "PropertyBag");
                std::string bag = "{";
                for (const platform::reportserver::NamedValue& entry : sent.arguments) {
                    // A size above 1 means that an entry already follows the opening brace, so the
                    // comma goes between entries and never first: {All=True,ReportName=}. Entries
                    // keep the order they were sent in, so the expected texts fix that order too.
                    bag += (bag.size() > 1 ? "," : "") + entry.name + "=" + entry.value.describe();
                }
                bags.push_back(bag + "}");
            }
        }
        return bags;
    }
    // The log-on changes sent, each as "alias|connection".
    Texts logOnChanges() const
    {
        Texts changes;
        for (const AgentCall& sent : agent_->calls()) {
            if (sent.isSend() && sent.id == setLogOn) {
                EXPECT_EQ(sent.requestClass, "ConnectionInfoRequest");
                changes.push_back(argumentText(sent, "TableAlias") + "|" + connectionSent(sent));
            }
        }
        return changes;
    }
    static std::string connectionSent(const AgentCall& sent)
    {
        const platform::reportserver::RequestValue* value = sent.argument("ConnectionInfo");
        // A missing argument and an argument without an object both read as none; the undo of a
        // server-only change gives "|none" this way.
        if (value == nullptr || !value->clone) {
            return "none";
        }
        Info held;
        value->clone->QueryInterface(sa::IPQXConnectionInfo::iid, held.putVoid());
        return describe(held.get());
    }

    ComPtr<IServiceProvider> site_;
};

// What the controller asks to complete a listing of its own report: the tables already answer for
// that report, so only subreports are requested. A prompt that goes beyond it is sent with
// SubreportOnly=False instead.
const std::string allQuery = "{SubreportOnly=True,All=True,IncludeOndemandSubreport=False,ReportName=}";

// ---- Listing ----

TEST_F(ConnectionInfoControllerTest, WithoutASiteEachDistinctLogOnIsListedOnceWithoutAskingTheServer)
{
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv") << "A and B share one; C is the server's kind; E has none";
    EXPECT_EQ(agent_->logText(), "");

    ComVariant result;
    ASSERT_EQ(testsupport::callByName(controller_.get(), u"GetConnectionInfos", DISPATCH_METHOD, {}, &result), S_OK)
        << "the prompt properties may be left out";
    ASSERT_EQ(result.type(), VT_DISPATCH);
}

TEST_F(ConnectionInfoControllerTest, AListedLogOnIsTheClientsOwnCopy)
{
    const ComPtr<sa::IPQXConnectionInfos> infos = listed();
    Info first;
    ASSERT_EQ(infos->get_Item(0, first.put()), S_OK);
    ASSERT_EQ(first->put_UserName(ComBstr(u"edited").get()), S_OK);
    // The server name lies in a nested bag, so this edit would reach the report unless the copy is
    // deep; copying the outer log-on alone would still pass the user-name check.
    ComPtr<sa::IPQXPropertyBag> attributes;
    ASSERT_EQ(first->get_Attributes(attributes.put()), S_OK);
    ASSERT_EQ(attributes->put_Value(ComBstr(u"Server Name").get(), variantOf(u"S9").get()), S_OK);

    EXPECT_EQ(logOnOf(u"A"), "1:S1/u:pu");
    EXPECT_EQ(logOnOf(u"B"), "1:S1/u:pu");
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv");
    EXPECT_TRUE(heard().empty());

    // Only SetConnectionInfos changes the report.
    ASSERT_EQ(controller_->SetConnectionInfos(infos.get()), S_OK);
    // The first list entry is now S9/edited:pu and matches no table, and the second still carries
    // D's own values, so neither touches A.
    EXPECT_EQ(logOnOf(u"A"), "1:S1/u:pu") << "S9 is another server";
}

TEST_F(ConnectionInfoControllerTest, WithTheFlagTheServersLogOnsAreFetchedOnceAndListedAfterTheTables)
{
    hostWithFlags(serverListsFlag);
    // The server repeats S1 with user x: the tables' entry wins and x is dropped, while S3 is new
    // and is added at the end with its empty password.
    agent_->respond(logOnQuery, logOnReply({info(1, onServer(u"S3"), u"w"), info(1, onServer(u"S1"), u"x")}));
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv,1:S3/w:") << "the server's S1 is the tables' S1";
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv,1:S3/w:");
    EXPECT_EQ(queries(), Texts{allQuery}) << "fetched once, then kept";
    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{logOnQuery});
}

TEST_F(ConnectionInfoControllerTest, AReplyWithoutLogOnsLeavesTheTablesLogOns)
{
    hostWithFlags(serverListsFlag | 1);
    agent_->respond(logOnQuery, FakeRemoteAgent::makeResult(S_OK, bagOf({}).get()));
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv");
}

TEST_F(ConnectionInfoControllerTest, AFlagThatCannotBeReadCountsAsClear)
{
    hostWithFlags(serverListsFlag);
    HostSite::of(site_.get()).failReads(E_ACCESSDENIED);
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv");
    EXPECT_EQ(agent_->logText(), "");
    HostSite::of(site_.get()).failReads(S_OK);
    // Sets every bit but the flag, so code that tested the value for non-zero instead of masking
    // it would send a query here.
    HostSite::of(site_.get()).setFlags(~serverListsFlag);
    EXPECT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv");
    EXPECT_EQ(agent_->logText(), "") << "other bits are not the flag";
}

TEST_F(ConnectionInfoControllerTest, TheServersListTakesTheCredentialsKnownHereByTheLooseMatch)
{
    // Each reply entry tries one branch. The s1 entry differs from A's in case and still gets
    // u:pu; the kind 5 entry carries S2 as QE_ServerDescription and gets D's v:pv; the kind 0
    // entry names no server; the last matches nothing and keeps own:own.
    const Info looseS1 = info(1, {{u"Server Name", variantOf(u"s1")}});
    const Info kind5 = info(5, {{u"QE_DatabaseType", variantOf(u"ODBC")}, {u"QE_ServerDescription", variantOf(u"S2")}});
    const Info anyKind = info(0, {});
    const Info elsewhere = info(2, {{u"URI", variantOf(u"http://kantor")}}, u"own", u"own");
    agent_->respond(logOnQuery, logOnReply({looseS1, kind5, anyKind, elsewhere}));

    // All false, here as a long 0, sends the listing to the server even without a host site; the
    // tables' log-ons then serve only as a source of credentials.
    const auto prompt = bagOf({{u"All", longValue(0)}});
    EXPECT_EQ(listedText(prompt.get()), "1:s1/u:pu,5:S2/v:pv,0:/v:pv,2:http://kantor/own:own")
        << "a kind-0 log-on takes the last known one's; the server's own kind (C) gives none";
    EXPECT_EQ(queries(), Texts{"{SubreportOnly=False,All=False,IncludeOndemandSubreport=False,ReportName=}"});
    EXPECT_EQ(describe(looseS1.get()), "1:s1/:") << "the reply itself is not written to";
}

TEST_F(ConnectionInfoControllerTest, TheServersListIsEmptyWhenTheReplyHasNone)
{
    // One reply has a bag without log-ons, the other no bag at all; both must give an empty
    // collection and S_OK, so a client can loop over it without a null test.
    for (const ComPtr<IPQXResultInfo>& reply :
         {FakeRemoteAgent::makeResult(S_OK, bagOf({}).get()), FakeRemoteAgent::makeResult(S_OK)}) {
        agent_->respond(logOnQuery, reply);
        const auto prompt = bagOf({{u"All", testsupport::boolVariant(false)}});
        const ComPtr<sa::IPQXConnectionInfos> infos = listed(prompt.get());
        ASSERT_TRUE(infos);
        EXPECT_EQ(describe(infos.get()), "");
    }
}

TEST_F(ConnectionInfoControllerTest, PromptValuesReadAsTheReportSourceWritesThem)
{
    hostWithFlags(serverListsFlag);
    agent_->respond(logOnQuery, logOnReply({}));

    // A bag with only a report name keeps All true: without the flag the tables answer.
    HostSite::of(site_.get()).setFlags(0);
    EXPECT_EQ(listedText(bagOf({{u"ReportName", variantOf(u"Sub")}}).get()), "1:S1/u:pu,1:S2/v:pv");
    EXPECT_TRUE(queries().empty());

    HostSite::of(site_.get()).setFlags(serverListsFlag);
    struct Case {
        const char* what;
        Entries prompt;
        std::string query;
    };
    // Any one of three settings leaves the report's own scope: a report name, on-demand subreports
    // included, or All false. SubreportOnly is then sent as False. Longs of 1 and -1 both read as
    // true, and Booleans are taken as well.
    const Case cases[] = {
        {"a report name alone",
         {{u"ReportName", variantOf(u"Sub")}},
         "{SubreportOnly=False,All=True,IncludeOndemandSubreport=False,ReportName=Sub}"},
        {"longs of 1",
         {{u"All", longValue(1)}, {u"IncludeOndemandSubreport", longValue(1)}},
         "{SubreportOnly=False,All=True,IncludeOndemandSubreport=True,ReportName=}"},
        {"a long of -1 and a Boolean",
         {{u"All", testsupport::boolVariant(false)}, {u"IncludeOndemandSubreport", longValue(-1)}},
         "{SubreportOnly=False,All=False,IncludeOndemandSubreport=True,ReportName=}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        agent_->clearLog();
        // The scripted reply is empty, so an empty listing proves that the tables did not answer;
        // their S1 and S2 would show otherwise.
        EXPECT_EQ(listedText(bagOf(c.prompt).get()), "");
        EXPECT_EQ(queries(), Texts{c.query});
    }

    agent_->clearLog();
    // These values equal the defaults, so the listing is the report's own again: the tables
    // answer, and the server's list for this scope is fetched for the first time in this test, the
    // earlier queries having had another scope.
    EXPECT_EQ(listedText(bagOf({{u"All", longValue(1)}, {u"IncludeOndemandSubreport", longValue(0)}}).get()),
              "1:S1/u:pu,1:S2/v:pv");
    EXPECT_EQ(queries(), Texts{allQuery}) << "this report's own: the tables, completed once by the server";
}

// ---- Setting user names and passwords ----

TEST_F(ConnectionInfoControllerTest, NewCredentialsReachEveryMatchingTableAsOneUnitEach)
{
    const auto infos = infosOf({info(1, onServer(u"S1"), u"u2", u"p2"), info(1, onServer(u"S9"), u"z", u"pz")});
    ASSERT_EQ(controller_->SetConnectionInfos(infos.get()), S_OK);

    // The unit of change is the single table, not the log-on given: S1 is passed once and goes out
    // twice, for A and for B, in table order.
    EXPECT_EQ(logOnChanges(), (Texts{"A|1:S1/u2:p2", "B|1:S1/u2:p2", "|1:S9/z:pz"}))
        << "S9 matches no table: the server is told of it alone";
    EXPECT_EQ(undoable(), 3u);
    EXPECT_EQ(logOnOf(u"A"), "1:S1/u2:p2");
    EXPECT_EQ(logOnOf(u"B"), "1:S1/u2:p2");
    EXPECT_EQ(logOnOf(u"D"), "1:S2/v:pv");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,A)", "Changed(1,-1,A)", "Changing(1,-1,B)", "Changed(1,-1,B)",
                              "Changing(1,-1,null)", "Changed(1,-1,null)"}));

    agent_->clearLog();
    heardBefore_ = sink_->heard().size();
    // Units come back last in, first out: the first undo takes S9, the second B, and A keeps
    // u2:p2. S9 had no earlier log-on here, hence the request with none.
    ASSERT_EQ(undoOne(), S_OK);
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(logOnOf(u"B"), "1:S1/u:pu");
    EXPECT_EQ(logOnOf(u"A"), "1:S1/u2:p2");
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,null)", "Changed(1,-1,null)", "Changing(1,-1,B)", "Changed(1,-1,B)"}));
    EXPECT_EQ(logOnChanges(), (Texts{"|none", "B|1:S1/u:pu"})) << "undo sends the old log-on back";
}

TEST_F(ConnectionInfoControllerTest, KnownCredentialsChangeNothing)
{
    const auto infos =
        infosOf({info(1, onServer(u"S1"), u"u", u"pu"), info(1, {{u"Server Name", variantOf(u"S2")}}, u"v", u"pv")});
    ASSERT_EQ(controller_->SetConnectionInfos(infos.get()), S_OK);
    EXPECT_EQ(agent_->logText(), "") << "the first is A's and B's; the second loosely D's, which has these already";
    EXPECT_EQ(undoable(), 0u);
    EXPECT_EQ(controller_->SetConnectionInfos(infosOf({}).get()), S_OK);

    EXPECT_EQ(controller_->SetConnectionInfos(nullptr), E_INVALIDARG);
    EXPECT_EQ(takeReported().hr, E_INVALIDARG);
}

TEST_F(ConnectionInfoControllerTest, WithTheFlagTheServersLogOnsAndTheServerAreToldToo)
{
    hostWithFlags(serverListsFlag);
    agent_->respond(logOnQuery, logOnReply({info(1, onServer(u"S3"), u"w", u"pw")}));
    // This listing is needed for its side effect: it fetches the server's list, and the S3 log-on
    // kept from it is what the change below has to update.
    ASSERT_EQ(listedText(), "1:S1/u:pu,1:S2/v:pv,1:S3/w:pw");
    agent_->clearLog();

    const auto infos = infosOf({info(1, onServer(u"S1"), u"u2", u"p2"), info(1, onServer(u"S3"), u"w3", u"p3")});
    ASSERT_EQ(controller_->SetConnectionInfos(infos.get()), S_OK);
    // S1 gives three changes: A, B and the server itself. S3 has no table but still gives two, for
    // the kept server log-on and for the server, so the same text appears twice. Three and two
    // make the five undo units.
    EXPECT_EQ(logOnChanges(), (Texts{"A|1:S1/u2:p2", "B|1:S1/u2:p2", "|1:S1/u2:p2", "|1:S3/w3:p3", "|1:S3/w3:p3"}));
    EXPECT_EQ(undoable(), 5u);
    EXPECT_EQ(listedText(), "1:S1/u2:p2,1:S2/v:pv,1:S3/w3:p3") << "the kept server log-on changed";
    EXPECT_EQ(queries(), Texts{}) << "still kept";

    // The two undos take back both S3 units, so the kept log-on returns to w:pw, while S1's three
    // units stay done.
    ASSERT_EQ(undoOne(), S_OK);
    ASSERT_EQ(undoOne(), S_OK);
    EXPECT_EQ(listedText(), "1:S1/u2:p2,1:S2/v:pv,1:S3/w:pw");
}

// ---- One table's log-on ----

TEST_F(ConnectionInfoControllerTest, OneTablesLogOnChangesOnlyWhenItDiffers)
{
    EXPECT_EQ(controller_->ModifyTableConnectionInfo(nullptr, info(1, {}).get()), E_POINTER);
    EXPECT_EQ(controller_->ModifyTableConnectionInfo(ComBstr(u"A").get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(controller_->ModifyTableConnectionInfo(ComBstr(u"Z").get(), info(1, {}).get()), qxErrTableNotFound);
    EXPECT_EQ(takeReported().description, u"The table Z does not exist in the document.");

    // The alias "a" finds table A, so the lookup ignores case. Equal kind, server, user and
    // password then end the call before any request or undo unit.
    EXPECT_EQ(controller_->ModifyTableConnectionInfo(ComBstr(u"a").get(), info(1, onServer(u"S1"), u"u", u"pu").get()),
              S_OK);
    EXPECT_EQ(agent_->logText(), "") << "an equal log-on is no change";
    EXPECT_EQ(undoable(), 0u);

    ASSERT_EQ(call(u"ModifyTableConnectionInfo", {textArg(u"A"), object(info(1, onServer(u"S7"), u"q").get())}), S_OK);
    ASSERT_EQ(controller_->ModifyTableConnectionInfo(ComBstr(u"E").get(), info(2, {}, u"e").get()), S_OK);
    EXPECT_EQ(logOnChanges(), (Texts{"A|1:S7/q:", "E|2:/e:"})) << "a table without one gets one";
    EXPECT_EQ(logOnOf(u"A"), "1:S7/q:");
    EXPECT_EQ(logOnOf(u"E"), "2:/e:");
    EXPECT_EQ(undoable(), 2u);
    EXPECT_EQ(heard(), (Texts{"Changing(1,-1,A)", "Changed(1,-1,A)", "Changing(1,-1,E)", "Changed(1,-1,E)"}));
}

// ---- Logging every table on ----

TEST_F(ConnectionInfoControllerTest, LogOnChangesOnlyTheTablesWhoseLogOnDiffers)
{
    ASSERT_EQ(call(u"logon", {textArg(u"u"), textArg(u"pu")}), S_OK);
    EXPECT_EQ(logOnChanges(), Texts{"D|1:S2/u:pu"}) << "A and B have them; C is the server's own kind; E has none";
    EXPECT_EQ(logOnOf(u"C"), "4:http://gudang/k:pk");
    EXPECT_EQ(undoable(), 1u);
    // Logging on fills in credentials only where a log-on exists; it does not create one for E, as
    // ModifyTableConnectionInfo would.
    EXPECT_EQ(logOnOf(u"E"), "none");
    EXPECT_TRUE(queries().empty());
}

TEST_F(ConnectionInfoControllerTest, WithTheFlagLogOnAlsoUpdatesEveryLogOnTheServerNames)
{
    hostWithFlags(serverListsFlag);
    agent_->respond(logOnQuery, logOnReply({info(1, onServer(u"S7"), u"old"), info(4, {{u"URI", variantOf(u"y")}}),
                                            info(2, {{u"URI", variantOf(u"x")}})}));
    ASSERT_EQ(controller_->logon(ComBstr(u"n").get(), ComBstr(u"pn").get()), S_OK);
    // Unlike the listing's own query, this one includes on-demand subreports and sends All as
    // False.
    EXPECT_EQ(queries(), Texts{"{SubreportOnly=True,All=False,IncludeOndemandSubreport=True,ReportName=}"});
    EXPECT_EQ(logOnChanges(), (Texts{"A|1:S1/n:pn", "B|1:S1/n:pn", "D|1:S2/n:pn", "|1:S7/n:pn", "|2:x/n:pn"}))
        << "the server's own kind (the table C, the server's y) is left alone";
    EXPECT_EQ(undoable(), 5u);
}

TEST_F(ConnectionInfoControllerTest, AFailingLogOnQueryIsRaisedWithTheServersOwnError)
{
    hostWithFlags(serverListsFlag);
    constexpr HRESULT refused = static_cast<HRESULT>(0x80043001);
    agent_->respond(logOnQuery, FakeRemoteAgent::makeResult(refused, nullptr, u"the server refused"));
    EXPECT_EQ(controller_->logon(ComBstr(u"u").get(), ComBstr(u"pu").get()), refused);
    EXPECT_EQ(takeReported().description, u"the server refused");
    // D's change stays although the call failed: the query follows the tables, and no request
    // takes back what was already done. A caller that sees the error must expect altered tables.
    EXPECT_EQ(logOnChanges(), Texts{"D|1:S2/u:pu"}) << "the tables came first";
}

// ---- SQL reachability ----

TEST_F(ConnectionInfoControllerTest, SqlReachabilityByTablesAndTheirLogOns)
{
    const auto kindOnly = [](LONG kind) { return info(kind, onServer(u"S1")); };
    const auto sqlDb = [](const ComVariant& value) {
        return info(5, {{u"QE_DatabaseType", variantOf(u"ODBC")}, {u"QE_SQLDB", value}});
    };
    const auto parameterized = [](const ComPtr<sa::IPQXTable>& table) {
        ComPtr<platform::reportserver::ITableSetup> setup;
        EXPECT_EQ(table->QueryInterface(platform::reportserver::ITableSetup::iid, setup.putVoid()), S_OK);
        setup->setParameterized(true);
        return table;
    };
    struct Case {
        const char* what;
        std::vector<ComPtr<sa::IPQXTable>> tables;
        bool reachable;
    };
    // Together the cases give the rule: at least one table, the same log-on on each of them, and a
    // kind of 1, 2 or 3, or 5 with QE_SQLDB present and true. A command table counts only when it
    // is the sole table, and one that has parameter fields without being a command table does not
    // count even alone.
    const Case cases[] = {
        {"no tables", {}, false},
        {"kind 0", {withLogOn(u"A", kindOnly(0))}, false},
        {"kind 1", {withLogOn(u"A", kindOnly(1))}, true},
        {"kind 2", {withLogOn(u"A", kindOnly(2))}, true},
        {"kind 3", {withLogOn(u"A", kindOnly(3))}, true},
        {"kind 4", {withLogOn(u"A", kindOnly(4))}, false},
        {"kind 5 without QE_SQLDB", {withLogOn(u"A", kindOnly(5))}, false},
        {"kind 5, QE_SQLDB true", {withLogOn(u"A", sqlDb(testsupport::boolVariant(true)))}, true},
        {"kind 5, QE_SQLDB false", {withLogOn(u"A", sqlDb(testsupport::boolVariant(false)))}, false},
        {"kind 6", {withLogOn(u"A", kindOnly(6))}, false},
        {"a table without a log-on", {newTable(u"A", {{u"ID", wholeNumber}})}, false},
        {"two tables, one log-on", {withLogOn(u"A", kindOnly(1)), withLogOn(u"B", kindOnly(1))}, true},
        {"two servers", {withLogOn(u"A", info(1, onServer(u"S1"))), withLogOn(u"B", info(1, onServer(u"S2")))}, false},
        {"the second without a log-on", {withLogOn(u"A", kindOnly(1)), newTable(u"B", {{u"ID", wholeNumber}})}, false},
        {"a command table alone", {parameterized(withLogOn(u"A", kindOnly(1)))}, true},
        {"a command table beside another",
         {parameterized(withLogOn(u"A", kindOnly(1))), withLogOn(u"B", kindOnly(1))},
         false},
        {"a command table second", {withLogOn(u"A", kindOnly(1)), parameterized(withLogOn(u"B", kindOnly(1)))}, false},
        {"a parameter table that is no command table", {ParameterOnlyTable::wrap(withLogOn(u"A", kindOnly(1)))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useDatabase(newDatabase(c.tables));
        LONG count = -1;
        // Makes sure the case's tables really reached the local copy; an empty one also answers
        // false and would let the negative cases pass for the wrong reason.
        ASSERT_EQ(tablesOf(localCopy().get())->get_Count(&count), S_OK);
        ASSERT_EQ(count, static_cast<LONG>(c.tables.size()));
        // Starts as true, so a call that left the output unwritten would fail the cases that
        // expect false.
        VARIANT_BOOL reachable = VARIANT_TRUE;
        ASSERT_EQ(controller_->CanExecuteSQL(&reachable), S_OK);
        EXPECT_EQ(reachable != VARIANT_FALSE, c.reachable);
        ComVariant answer;
        ASSERT_EQ(testsupport::callByName(controller_.get(), u"CanExecuteSQL", DISPATCH_METHOD, {}, &answer), S_OK);
        EXPECT_EQ(answer.type(), VT_BOOL);
    }

    // Without a database the answer is a plain false with S_OK, not an error.
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    VARIANT_BOOL reachable = VARIANT_TRUE;
    ASSERT_EQ(controller_->CanExecuteSQL(&reachable), S_OK);
    EXPECT_EQ(reachable, VARIANT_FALSE) << "no local copy";
    EXPECT_EQ(controller_->CanExecuteSQL(nullptr), E_POINTER);
}

TEST_F(ConnectionInfoControllerTest, TheControllersMatchIsTheLogOnMatch)
{
    const Info s1 = info(1, onServer(u"S1"));
    const Info loose = info(1, {{u"Server Name", variantOf(u"S1")}, {u"Database Name", variantOf(u"")}});
    // Differs from s1 in kind, in the attribute that holds the server and in case, and still
    // matches loosely. The same rule lets D's credentials reach a kind 5 log-on in the server's
    // list.
    const Info kind5 = info(5, {{u"QE_ServerDescription", variantOf(u"s1")}});
    EXPECT_TRUE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), s1.get(), true));
    EXPECT_FALSE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), loose.get(), true));
    EXPECT_TRUE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), loose.get(), false));
    EXPECT_TRUE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), kind5.get(), false));
    EXPECT_FALSE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), kind5.get(), true));
    EXPECT_FALSE(tolvark::CDatabaseController::MatchConnectionInfo(s1.get(), nullptr, false));
}

}  // namespace
