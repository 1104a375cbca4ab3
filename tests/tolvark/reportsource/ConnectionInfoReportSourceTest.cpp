// The report source's log-ons reaching the report through the library's own database controller
// (not a fake): each table whose log-on the new credentials change becomes one undoable change with
// one request 152, whether the log-ons come through LogOnDatabases or a viewing call's state.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoManager.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "tests/tolvark/databasecontroller/ConnectionInfoTestSupport.h"
#include "tests/tolvark/databasecontroller/DatabaseModel.h"
#include "tests/tolvark/reportsource/ReportSourceTestSupport.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/valueobjects/PageRequestContext.h"
#include "tolvark/valueobjects/ReportStateInfo.h"
#include "tolvark/valueobjects/RequestContext.h"

namespace {

using namespace reportsourcetest;
using conninfotest::describe;
using conninfotest::info;
using conninfotest::infosOf;
using conninfotest::onServer;

constexpr LONG setLogOn = 152;
constexpr LONG getPageRequest = 128;

// Fixture that puts the library's own database controller, wired to the fake agent and a real undo
// manager, into the report source. A test pushes log-ons in through source_ and reads the outcome
// in three places: the requests the agent logged, the log-ons the tables now hold, and the units
// in the manager.
class ConnectionInfoReportSourceTest : public ReportSourceTest {
protected:
    void SetUp() override
    {
        ReportSourceTest::SetUp();
        modelClasses_.emplace();
        // The model classes must be served before put_Database below, whose argument builds the
        // three tables out of them.
        for (const CLSID& clsid :
             {CLSID_Database, CLSID_Tables, CLSID_Table, CLSID_TableLinks, CLSID_TableLink, CLSID_Fields,
              CLSID_DatabaseField, CLSID_Strings, CLSID_ConnectionInfoRequest, CLSID_GenericRequest}) {
            ASSERT_TRUE(modelClasses_->addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        database_ = make<IPQXDatabaseController>(CLSID_DatabaseController);
        ASSERT_TRUE(database_);
        ASSERT_EQ(platform::com::createUndoManager(nullptr, IOleUndoManager::iid, manager_.putVoid()), S_OK);
        ASSERT_EQ(database_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(database_->put_UndoManager(manager_.get()), S_OK);
        // A on S1; B and C share S2, where C already logs on as the new credentials will say.
        ASSERT_EQ(database_->put_Database(
                      databasemodel::newDatabase({table(u"A", info(1, onServer(u"S1"), u"u", u"pu")),
                                                  table(u"B", info(1, onServer(u"S2"), u"v", u"pv")),
                                                  table(u"C", info(1, onServer(u"S2"), u"w", u"pw"), u"dbGudang")})
                          .get()),
                  S_OK);
        ASSERT_EQ(internal_->put_DatabaseController(database_.get()), S_OK);
    }
    void TearDown() override
    {
        // The units hold the controller, which holds the manager.
        if (manager_) {
            EXPECT_EQ(manager_->DiscardFrom(nullptr), S_OK);
        }
        manager_ = nullptr;
        database_ = nullptr;
        ReportSourceTest::TearDown();
        // The served classes go last, in reverse of SetUp, once the controller and its model
        // objects have been let go.
        modelClasses_.reset();
    }

    static ComPtr<sa::IPQXTable> table(std::u16string_view alias, const conninfotest::Info& logOn,
                                       std::u16string_view database = u"dbVurno")
    {
        // This relies on get_Attributes handing out the bag logOn itself holds, so that writing
        // the name here changes the log-on the table gets. Tables left at dbVurno keep what
        // onServer() gave them.
        if (database != u"dbVurno") {
            ComPtr<sa::IPQXPropertyBag> attributes;
            EXPECT_EQ(logOn->get_Attributes(attributes.put()), S_OK);
            EXPECT_EQ(attributes->put_Value(ComBstr(u"Database Name").get(), ComVariant(database).get()), S_OK);
        }
        ComPtr<sa::IPQXTable> made = databasemodel::newTable(alias, {{u"ID", databasemodel::wholeNumber}});
        EXPECT_EQ(made->put_ConnectionInfo(logOn.get()), S_OK);
        return made;
    }

    // The new credentials: S1's and S2's (any database there).
    static ComPtr<sa::IPQXConnectionInfos> newLogOns()
    {
        // S2's entry carries a server name alone, so the one entry can fit both B and C although
        // C's database was set to dbGudang.
        return infosOf(
            {info(1, onServer(u"S1"), u"u2", u"p2"), info(1, {{u"Server Name", ComVariant(u"S2")}}, u"w", u"pw")});
    }

    std::string logOns() const
    {
        ComPtr<sa::IPQXDatabase> database;
        EXPECT_EQ(database_->get_Database(database.put()), S_OK);
        std::string all;
        // The bound is the number of tables SetUp adds; a fourth would go unseen. The database
        // name does not show in the text, so C reads just as B does once both log on alike.
        for (LONG i = 0; i < 3; ++i) {
            const ComPtr<sa::IPQXTable> item = databasemodel::tableAt(database.get(), i);
            conninfotest::Info held;
            EXPECT_EQ(item->get_ConnectionInfo(held.put()), S_OK);
            all += (i > 0 ? "," : "") + databasemodel::aliasOf(item.get()) + "=" + describe(held.get());
        }
        return all;
    }
    // The tables the sent log-on changes named, in order.
    std::vector<std::string> changedTables() const
    {
        std::vector<std::string> aliases;
        for (const AgentCall& sent : agent_->calls()) {
            if (sent.isSend() && sent.id == setLogOn) {
                // A request without the argument still adds an empty entry, so the list stays as
                // long as the number of 152 sends and a lost name shows up in the comparison.
                const auto* alias = sent.argument("TableAlias");
                aliases.push_back(alias != nullptr ? alias->describe() : "");
            }
        }
        return aliases;
    }

    std::optional<testsupport::ServedClasses> modelClasses_;
    ComPtr<IPQXDatabaseController> database_;
    ComPtr<IOleUndoManager> manager_;
};

TEST_F(ConnectionInfoReportSourceTest, LogOnInfosGiveOneChangeAndOneUnitPerChangedTable)
{
    // A gets a new user on S1, and B takes on the user C already has on S2. Two of three tables
    // change, hence two requests and, further down, two units.
    ASSERT_EQ(source_->LogOnDatabases(newLogOns().get()), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{setLogOn, setLogOn}));
    EXPECT_EQ(changedTables(), (std::vector<std::string>{"A", "B"})) << "C logs on so already";
    EXPECT_EQ(logOns(), "A=1:S1/u2:p2,B=1:S2/w:pw,C=1:S2/w:pw");
    ComPtr<IEnumOleUndoUnits> units;
    ASSERT_EQ(manager_->EnumUndoable(units.put()), S_OK);
    ComPtr<IOleUndoUnit> unit;
    ULONG fetched = 0;
    std::size_t count = 0;
    while (units->Next(1, unit.put(), &fetched) == S_OK && fetched == 1) {
        ++count;
    }
    EXPECT_EQ(count, 2u);

    // Emptying the log first makes an empty text mean that the second call sent nothing.
    agent_->clearLog();
    ASSERT_EQ(source_->LogOnDatabases(newLogOns().get()), S_OK);
    EXPECT_EQ(agent_->logText(), "") << "the same log-ons again change nothing";
}

TEST_F(ConnectionInfoReportSourceTest, AViewingCallsStateLogsOnBeforeItsRequest)
{
    handOverControllers();
    // This has to follow handOverControllers(), which puts a fake database controller into the
    // source; the other way round the fake would replace this one.
    ASSERT_EQ(internal_->put_DatabaseController(database_.get()), S_OK);
    agent_->respond(getPageRequest, bytesReply("page"));
    // The log-ons travel nested: the state sits in the request context, and that in the page
    // context. GetPage has to dig them out and apply them before it sends request 128.
    auto state = make<IPQXReportStateInfo>(tolvark::CReportStateInfo::clsid);
    ASSERT_EQ(state->put_DatabaseLogOnInfos(newLogOns().get()), S_OK);
    auto context = make<IPQXRequestContext>(tolvark::CRequestContext::clsid);
    ASSERT_EQ(context->put_ReportStateInfo(state.get()), S_OK);
    auto page = make<IPQXPageRequestContext>(tolvark::QXPageRequestContext::clsid);
    ASSERT_EQ(page->put_RequestContext(context.get()), S_OK);
    ASSERT_EQ(page->put_PageNumber(1), S_OK);
    ComVariant bytes;
    ASSERT_EQ(source_->GetPage(page.get(), bytes.receive()), S_OK);
    EXPECT_EQ(agent_->sentIds(), (std::vector<LONG>{setLogOn, setLogOn, getPageRequest}));
    EXPECT_EQ(logOns(), "A=1:S1/u2:p2,B=1:S2/w:pw,C=1:S2/w:pw");
}

}  // namespace
