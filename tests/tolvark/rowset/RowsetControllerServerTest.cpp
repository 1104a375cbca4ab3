// The rowset controller's server services on the fake server: the report's SQL (only where the
// site's database controller can run SQL), a refresh with its events, and the server's cache.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/Site.h"
#include "tests/tolvark/support/FakeControllers.h"
#include "tolvark/interfaces/ReportSource.h"

#include "tests/tolvark/rowset/RowsetControllerSupport.h"

namespace rowsetcontrollertest {
namespace {

// A database controller that says whether the report's database runs SQL.
class SqlDatabase final : public tolvark::test::DatabaseControllerBase<SqlDatabase> {
public:
    // The constructor is private and takes no arguments, so the answer is stored after Create. The
    // cast back is valid because Create has just made an object of this very class.
    static ComPtr<IPQXDatabaseController> make(VARIANT_BOOL canExecute)
    {
        ComPtr<IPQXDatabaseController> made;
        EXPECT_EQ(Create(nullptr, IPQXDatabaseController::iid, made.putVoid()), S_OK);
        static_cast<SqlDatabase*>(made.get())->canExecute_ = canExecute;
        return made;
    }
    HRESULT CanExecuteSQL(VARIANT_BOOL* canExecute) override
    {
        *canExecute = canExecute_;
        return S_OK;
    }

private:
    // Lets ClassAccess reach the private constructor and destructor, which tests cannot use
    // themselves.
    friend platform::com::ClassAccess;
    SqlDatabase() = default;
    ~SqlDatabase() override = default;
    VARIANT_BOOL canExecute_ = VARIANT_FALSE;
};

// A host that offers one database controller under its interface's IID.
class DatabaseSite final : public platform::com::ComObject<DatabaseSite, IServiceProvider> {
public:
    // A null database is allowed and gives a site that refuses the database service, which is the
    // "no database controller" case.
    static ComPtr<IServiceProvider> make(ComPtr<IPQXDatabaseController> database)
    {
        ComPtr<IServiceProvider> site;
        EXPECT_EQ(Create(nullptr, IID_IServiceProvider, site.putVoid()), S_OK);
        static_cast<DatabaseSite*>(site.get())->database_ = std::move(database);
        return site;
    }
    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override
    {
        *object = nullptr;
        // A request for another service and a site without a database end the same way, with the
        // result pointer already cleared.
        if (service != IPQXDatabaseController::iid || !database_) {
            return E_NOINTERFACE;
        }
        // The interface wanted is passed on to the database controller, whose QueryInterface takes
        // the reference that the caller must release.
        return database_->QueryInterface(riid, object);
    }

private:
    friend platform::com::ClassAccess;
    DatabaseSite() = default;
    ~DatabaseSite() override = default;
    ComPtr<IPQXDatabaseController> database_;
};

class RowsetControllerServerTest : public RowsetControllerFixture {
protected:
    // Callers pass the pointer of a temporary, so after the call the site lives on only through
    // the reference that SetSite takes. A failed assertion here leaves this helper, not the test
    // that called it.
    void giveSite(IUnknown* site)
    {
        ComPtr<IObjectWithSite> withSite;
        ASSERT_EQ(controller->QueryInterface(IID_IObjectWithSite, withSite.putVoid()), S_OK);
        ASSERT_EQ(withSite->SetSite(site), S_OK);
    }
};

TEST_F(RowsetControllerServerTest, SqlStatementNeedsADatabaseThatRunsSql)
{
    // The order matters: all three cases use one controller, and "no site" is true only until the
    // first giveSite. Each later case replaces the site of the one before.
    const char* cases[] = {"no site", "no database controller", "a database without SQL"};
    for (const char* name : cases) {
        const std::string which(name);
        if (which == "no database controller") {
            giveSite(DatabaseSite::make(nullptr).get());
        } else if (which == "a database without SQL") {
            giveSite(DatabaseSite::make(SqlDatabase::make(VARIANT_FALSE)).get());
        }
        BSTR statement = nullptr;
        VARIANT reserved;
        // Starts out as VT_EMPTY, so the VT_I4 found below must have been written by the
        // controller.
        VariantInit(&reserved);
        EXPECT_EQ(controller->GetSQLStatement(nullptr, &reserved, &statement), notSupported) << name;
        EXPECT_EQ(takeReported().description, u"Fetching SQL statements is not supported for this report.") << name;
        EXPECT_EQ(statement, nullptr);
        EXPECT_EQ(reserved.vt, VT_I4) << "Reserved is set to 0 first";
        EXPECT_EQ(reserved.lVal, 0);
    }
    // The refusal is decided on the client; the server is not asked in any of the three cases.
    EXPECT_TRUE(sentIds().empty());
}

TEST_F(RowsetControllerServerTest, SqlStatementComesFromTheServerWithoutReadyingTheLink)
{
    giveSite(DatabaseSite::make(SqlDatabase::make(VARIANT_TRUE)).get());
    server.setSqlStatement(u"SELECT Name FROM Customer", u"Customer");
    BSTR statement = nullptr;
    // A null Reserved is accepted; the caller then simply does not get the second text.
    ASSERT_EQ(controller->GetSQLStatement(nullptr, nullptr, &statement), S_OK);
    EXPECT_EQ(platform::com::bstrView(statement), u"SELECT Name FROM Customer");
    // The caller owns the returned string and must free it before the variable is used for the
    // second call.
    SysFreeString(statement);

    VARIANT reserved;
    VariantInit(&reserved);
    ASSERT_EQ(controller->GetSQLStatement(pathOf({ComVariant(std::int32_t{0})}).get(), &reserved, &statement), S_OK);
    // The second text given to setSqlStatement comes back through Reserved, as a string the caller
    // has to clear.
    ASSERT_EQ(reserved.vt, VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(reserved.bstrVal), u"Customer");
    VariantClear(&reserved);
    SysFreeString(statement);

    const std::vector<platform::reportserver::AgentCall> calls = agent->calls();
    // A refresh logs "Prepare" ahead of its request; here there are only the two requests, so the
    // link was not readied.
    ASSERT_EQ(agent->logText(), "ExecuteRequest:169,ExecuteRequest:169");
    // The calls differ in both path and Reserved: the one with neither sends option 0, the one
    // with both sends option 1.
    EXPECT_EQ(calls[0].option, 0);
    EXPECT_EQ(calls[1].option, 1);
    EXPECT_EQ(calls[0].argument("GroupPath"), nullptr) << "no path given, none sent";
    EXPECT_NE(calls[1].argument("GroupPath"), nullptr);
}

TEST_F(RowsetControllerServerTest, RefreshTellsBeforeAndAfterAndClearsTheClient)
{
    ASSERT_EQ(controller->put_MaxNumOfRecords(500), S_OK);
    ASSERT_EQ(controller->Refresh(), S_OK);
    EXPECT_EQ(agent->logText(), "Prepare,ExecuteRequest:163");
    const std::vector<platform::reportserver::AgentCall> calls = agent->calls();  // the argument lives in it
    const platform::reportserver::RequestValue* maximum = calls.back().argument("MaxNumOfRecords");
    ASSERT_NE(maximum, nullptr);
    EXPECT_EQ(maximum->text, "500");
    // Each entry is DISPID:EventType. When the refresh fails only the first one is raised, so the
    // other three depend on the server having answered with success.
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"10:4", "4:4", "10:3", "4:3"}));
}

TEST_F(RowsetControllerServerTest, ServerCacheIsFilledOnRequestAndDroppedByARefresh)
{
    VARIANT_BOOL filled = VARIANT_TRUE;
    ASSERT_EQ(controller->get_IsServerCacheFilled(&filled), S_OK);
    EXPECT_EQ(filled, VARIANT_FALSE);
    ASSERT_EQ(controller->FillServerCache(), S_OK);
    ASSERT_EQ(controller->get_IsServerCacheFilled(&filled), S_OK);
    EXPECT_EQ(filled, VARIANT_TRUE);
    ASSERT_EQ(controller->Refresh(), S_OK);
    ASSERT_EQ(controller->get_IsServerCacheFilled(&filled), S_OK);
    EXPECT_EQ(filled, VARIANT_FALSE);
    // 249 is sent for each of the three state queries, 204 for the fill and 163 for the refresh.
    // The controller therefore asks the server every time and does not answer from something it
    // remembers.
    EXPECT_EQ(sentIds(), (std::vector<LONG>{249, 204, 249, 163, 249}));
}

TEST_F(RowsetControllerServerTest, ServerOperationsNeedTheAgent)
{
    ASSERT_EQ(controller->put_RemoteAgent(nullptr), S_OK);
    VARIANT_BOOL filled = VARIANT_TRUE;
    // A braced list is evaluated from left to right, so the calls run in the order written. filled
    // starts as true, so the false checked below was written by the failing call.
    const std::pair<const char*, HRESULT> results[] = {
        {"Refresh", controller->Refresh()},
        {"FillServerCache", controller->FillServerCache()},
        {"IsServerCacheFilled", controller->get_IsServerCacheFilled(&filled)},
    };
    for (const auto& [name, hr] : results) {
        EXPECT_EQ(hr, remoteAgentNotSet) << name;
    }
    EXPECT_EQ(filled, VARIANT_FALSE);
    EXPECT_TRUE(eventsOf(*sink).empty()) << "a refresh without agent tells nobody of a clear";
}

TEST_F(RowsetControllerServerTest, AFailedRefreshLeavesTheClientsCache)
{
    agent->respond(163, FakeRemoteAgent::makeResult(E_FAIL, nullptr, u"server busy"));
    // The failure code in the server's reply is what the caller of Refresh gets.
    EXPECT_EQ(controller->Refresh(), E_FAIL);
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"10:4"})) << "only the before-event";
}

// The report source a client refreshes through hands the refresh to its rowset controller, whose
// request reaches the server.
TEST_F(RowsetControllerServerTest, ReportSourceRefreshReachesTheServer)
{
    ComPtr<IPQXReportSource> source;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_ReportSource && entry.create != nullptr) {
            ASSERT_EQ(entry.create(nullptr, IPQXReportSource::iid, source.putVoid()), S_OK);
        }
    }
    // Stops the test if the class table has no usable entry for the report source; the loop alone
    // would pass over that.
    ASSERT_TRUE(source);
    ComPtr<IPQXReportSourceInternal> internal;
    ASSERT_EQ(source->QueryInterface(IPQXReportSourceInternal::iid, internal.putVoid()), S_OK);
    // Links the source to the fixture's controller, whose events the sink records; that is how a
    // refresh of the source becomes visible below.
    ASSERT_EQ(internal->put_RowsetController(controller.get()), S_OK);
    ASSERT_EQ(source->Refresh(), S_OK);
    EXPECT_EQ(sentIds(), (std::vector<LONG>{163}));
    // The same four events in the same order as when the controller is refreshed directly.
    EXPECT_EQ(eventsOf(*sink), (std::vector<std::string>{"10:4", "4:4", "10:3", "4:3"}));
    ASSERT_EQ(internal->put_RowsetController(nullptr), S_OK);
}

}  // namespace
}  // namespace rowsetcontrollertest
