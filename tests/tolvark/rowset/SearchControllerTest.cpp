// The search controller as the library's class table makes it: its properties, the triggered
// alerts (request 273) with and without an agent, and the cursors it sets up over a rowset
// controller on the fake server, which have run their first search when handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ObjectMap.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "tests/tolvark/rowset/RowsetTestSupport.h"
#include "tolvark/TolvarkClasses.h"
#include "tolvark/interfaces/SearchController.h"

namespace rowsettest {
namespace {

// These tests drive the search controller through its COM interface, on the base fixture's fake
// agent, fake server and rowset controller. Triggered alerts go straight to the agent as request
// 273, and the reply's result and collection come back to the caller. Cursors search through the
// rowset controller, and the fake server counts those searches as request 138. The server finds
// matches by the filter's text, so the text put on a filter must be the one registered in SetUp. A
// record's key is read as its last value, after the requested fields.
constexpr HRESULT searchControllerAgentNotSet = static_cast<HRESULT>(0x80041014);

// Looks the class up by CLSID and calls its create function, so the table entry is tested along
// with the object. Without a matching entry the pointer comes back empty, which SetUp catches for
// searches_.
ComPtr<IPQXSearchController> newSearchController()
{
    ComPtr<IPQXSearchController> controller;
    for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
        if (entry.registration.clsid == CLSID_SearchController) {
            EXPECT_NE(entry.create, nullptr) << "the class table serves the search controller";
            // The expectation above does not stop the function, so this check keeps a null create
            // function from being called.
            if (entry.create != nullptr) {
                EXPECT_EQ(entry.create(nullptr, IPQXSearchController::iid, controller.putVoid()), S_OK);
            }
        }
    }
    return controller;
}

class SearchControllerTest : public RowsetControllerRowsetTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it makes server_, which is null until then and is used below.
        RowsetControllerRowsetTest::SetUp();
        ASSERT_TRUE(searches_);
        ASSERT_EQ(searches_->put_RemoteAgent(agent_->asAgent()), S_OK);
        ASSERT_EQ(searches_->put_RowsetController(controller_.get()), S_OK);
        // The server picks the records with this function and does not evaluate the text as a
        // formula. Keys 7, 14 and so on up to 245 match. The filter belongs to this server object,
        // so a test that calls serve() later has to set it again.
        server_->setSearchFilter(u"every 7th", [](LONG, LONG key) { return key % 7 == 0; });
    }
    // Every field is made as a text, whatever its name, so these tests should not rely on number
    // fields.
    ComPtr<sa::IPQXRowsetMetaData> metaDataOf(std::initializer_list<const char16_t*> names)
    {
        const ComPtr<sa::IPQXRowsetMetaData> metaData = newModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(metaData->get_Fields(fields.put()), S_OK);
        for (const char16_t* name : names) {
            EXPECT_EQ(fields->Add(newField(name, textKind).get()), S_OK);
        }
        return metaData;
    }
    ComPtr<sa::IPQXFilter> everySeventh()
    {
        const ComPtr<sa::IPQXFilter> filter = newModel<sa::IPQXFilter>(CLSID_Filter);
        EXPECT_EQ(filter->put_FormulaText(ComBstr(u"every 7th").get()), S_OK);
        return filter;
    }
    // The count runs from the creation of the server, which is new for each test, so tests can
    // compare it with absolute numbers.
    LONG searchesSent() const { return server_->requests(138); }

    // The base fixture's RowsetClasses does not list these two classes, and newModel needs them
    // served to make a filter or an alerts collection.
    testsupport::ServedClasses searchClasses_{REPORTSERVER_LIBRARY, {CLSID_Filter, CLSID_Alerts}};
    ComPtr<IPQXSearchController> searches_ = newSearchController();
};

TEST_F(SearchControllerTest, PropertiesReadBackWhatWasPut)
{
    const ComPtr<IPQXSearchController> fresh = newSearchController();
    LONG locale = 0;
    ASSERT_EQ(fresh->get_LocaleID(&locale), S_OK);
    // 1024 is 0x0400, the Windows user default locale, which a new controller reports until
    // another is put.
    EXPECT_EQ(locale, 1024);
    ASSERT_EQ(fresh->put_LocaleID(1033), S_OK);
    ASSERT_EQ(fresh->get_LocaleID(&locale), S_OK);
    EXPECT_EQ(locale, 1033);

    ComPtr<IUnknown> agent;
    ASSERT_EQ(fresh->get_RemoteAgent(agent.put()), S_OK);
    // Reading an agent that was never put succeeds with a null pointer; it is not an error.
    EXPECT_FALSE(agent);
    ASSERT_EQ(fresh->put_RemoteAgent(agent_->asAgent()), S_OK);
    ASSERT_EQ(fresh->get_RemoteAgent(agent.put()), S_OK);
    // One COM object may give different pointers for different interfaces. Only the IUnknown
    // pointers obtained by QueryInterface are sure to match, so both sides are queried before they
    // are compared.
    EXPECT_EQ(testsupport::query<IUnknown>(agent).get(), testsupport::query<IUnknown>(agent_->asAgent()).get());

    ComPtr<IPQXRowsetController> rowsets;
    ASSERT_EQ(fresh->put_RowsetController(controller_.get()), S_OK);
    ASSERT_EQ(fresh->get_RowsetController(rowsets.put()), S_OK);
    EXPECT_EQ(rowsets.get(), controller_.get());
    ASSERT_EQ(fresh->put_RowsetController(nullptr), S_OK);
    ASSERT_EQ(fresh->get_RowsetController(rowsets.put()), S_OK);
    EXPECT_FALSE(rowsets);

    // Through the script's names too.
    ComVariant answer;
    ASSERT_EQ(testsupport::callByName(fresh.get(), u"LocaleID", DISPATCH_PROPERTYGET, {}, &answer), S_OK);
    EXPECT_EQ(answer.get().lVal, 1033);
}

TEST_F(SearchControllerTest, TriggeredAlertsWithoutAnAgentFailWithItsMessage)
{
    const ComPtr<IPQXSearchController> fresh = newSearchController();
    ComPtr<sa::IPQXAlerts> alerts;
    EXPECT_EQ(fresh->GetTriggeredAlerts(alerts.put()), searchControllerAgentNotSet);
    EXPECT_FALSE(alerts);
    // The error object is kept per thread and has to be taken before the next call on the
    // controller, which could replace it.
    const ComPtr<IErrorInfo> error = sa_error::test::takeThreadError();
    ASSERT_TRUE(error);
    ComBstr text;
    ASSERT_EQ(error->GetDescription(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"The remote agent is not set");
    // This controller still has no agent, yet the answer is E_POINTER: the output pointer is
    // checked before the agent.
    EXPECT_EQ(fresh->GetTriggeredAlerts(nullptr), E_POINTER);
}

TEST_F(SearchControllerTest, TriggeredAlertsAreAskedForAndHandedOut)
{
    const ComPtr<sa::IPQXAlerts> served = newModel<sa::IPQXAlerts>(CLSID_Alerts);
    struct Case {
        const char* what;
        ComPtr<IPQXResultInfo> reply;
        HRESULT expected;
        bool alertsBack;
    };
    // A reply without a collection is still a success with null alerts, so callers must check the
    // pointer as well as the result. A failed reply's code becomes the method's own.
    for (const Case& c : {Case{"a collection", FakeRemoteAgent::makeResult(S_OK, served.get()), S_OK, true},
                          Case{"no collection", FakeRemoteAgent::makeResult(S_OK), S_OK, false},
                          Case{"a failure", FakeRemoteAgent::makeResult(E_ACCESSDENIED), E_ACCESSDENIED, false}}) {
        SCOPED_TRACE(c.what);
        agent_->respond(273, c.reply);
        // Clears what SetUp and the earlier cases logged, so that the log text below holds this
        // case's calls alone.
        agent_->clearLog();
        ComPtr<sa::IPQXAlerts> alerts;
        EXPECT_EQ(searches_->GetTriggeredAlerts(alerts.put()), c.expected);
        EXPECT_EQ(alerts.get(), c.alertsBack ? served.get() : nullptr);
        EXPECT_EQ(agent_->logText(), "Prepare,ExecuteRequest:273");
        ASSERT_FALSE(agent_->calls().empty());
        EXPECT_EQ(agent_->calls().back().option, 0);
        EXPECT_EQ(agent_->calls().back().requestClass, "");
    }
}

TEST_F(SearchControllerTest, ACursorHasRunItsFirstSearchWhenHandedOut)
{
    const ComPtr<sa::IPQXRowsetMetaData> metaData = metaDataOf({u"Name"});
    // The size has to be set before CreateCursor, because the first search is already sent inside
    // that call.
    ASSERT_EQ(controller_->put_RowsetBatchSize(10), S_OK);
    ComPtr<IPQXSearchResultCursor> cursor;
    ASSERT_EQ(searches_->CreateCursor(nullptr, metaData.get(), everySeventh().get(), VARIANT_TRUE, 0, cursor.put()),
              S_OK);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(searchesSent(), 1) << "the first batch came with the cursor";
    ComPtr<sa::IPQXRowset> rowset;
    ASSERT_EQ(cursor->get_Rowset(rowset.put()), S_OK);
    EXPECT_TRUE(rowset);
    ComPtr<sa::IPQXRowsetMetaData> given;
    ASSERT_EQ(cursor->get_MetaData(given.put()), S_OK);
    EXPECT_EQ(given.get(), metaData.get());

    // Every match of the 250 records, 7 to 245, walked to the end.
    std::vector<LONG> keys;
    ASSERT_EQ(cursor->MoveFirst(), S_OK);
    // moved starts as true so that the record MoveFirst stands on is read before the first
    // MoveNext. The loop ends when MoveNext reports that it did not move.
    for (VARIANT_BOOL moved = VARIANT_TRUE; moved != VARIANT_FALSE;) {
        ComPtr<sa::IPQXRecord> record;
        ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
        LONG count = 0;
        ASSERT_EQ(record->get_Count(&count), S_OK);
        ComVariant key;
        ASSERT_EQ(record->get_Value(count - 1, key.receive()), S_OK);
        keys.push_back(key.get().lVal);
        ASSERT_TRUE(SUCCEEDED(cursor->MoveNext(&moved)));  // S_FALSE past the last
        // Stops a cursor that never reports its end: the walk breaks off at 41 keys and the size
        // check below fails, where the test would otherwise hang.
        if (keys.size() > 40) {
            break;
        }
    }
    // 250 / 7 is 35 and a remainder, so the matches run from 7 * 1 to 7 * 35 = 245.
    ASSERT_EQ(keys.size(), 35u);
    EXPECT_EQ(keys.front(), 7);
    EXPECT_EQ(keys.back(), 245);
    VARIANT_BOOL eof = VARIANT_FALSE;
    ASSERT_EQ(cursor->get_IsEOF(&eof), S_OK);
    EXPECT_NE(eof, VARIANT_FALSE);
    // 4 batches of 10 asked for (the fourth short): the search is over, nothing more is asked.
    EXPECT_EQ(searchesSent(), 4);
}

TEST_F(SearchControllerTest, ACursorSearchesWithTheGivenPathFilterAndRecursion)
{
    // The path's number counts from 0, so 1 means the group "Second", which starts after 100
    // records and holds 150: keys 101 to 250.
    const ComPtr<sa::IPQXGroupPath> path = newPath({ComVariant(std::int32_t{1})});
    server_->setGroups({{u"First", 0, 100, {}}, {u"Second", 100, 150, {}}});
    ComPtr<IPQXSearchResultCursor> cursor;
    ASSERT_EQ(searches_->CreateCursor(path.get(), metaDataOf({u"Name"}).get(), everySeventh().get(), VARIANT_FALSE, 0,
                                      cursor.put()),
              S_OK);
    std::vector<AgentCall> sends;
    for (const AgentCall& call : agent_->calls()) {
        if (call.isSend() && call.id == 138) {
            sends.push_back(call);
        }
    }
    // Creating the cursor sends one search and no more. The assertion also guards the sends[0]
    // reads below.
    ASSERT_EQ(sends.size(), 1u);
    // Option 3 goes with the VARIANT_FALSE passed for recursion above.
    EXPECT_EQ(sends[0].option, 3) << "the group's own records";
    // argument() gives "" for an absent argument, so this checks that a path was sent, not which
    // one.
    EXPECT_NE(argument(sends[0], "GroupPath"), "");
    EXPECT_EQ(argument(sends[0], "FilterText"), "every 7th");
    LONG count = 0;
    ASSERT_EQ(cursor->get_RowCount(&count), S_OK);
    ASSERT_EQ(cursor->MoveLast(), S_OK);
    ComPtr<sa::IPQXRecord> record;
    ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
    ASSERT_EQ(record->get_Count(&count), S_OK);
    ComVariant key;
    ASSERT_EQ(record->get_Value(count - 1, key.receive()), S_OK);
    EXPECT_EQ(key.get().lVal, 245) << "the last match of the second group (keys 101 to 250)";

    // Without a rowset controller no search can run: the cursor's failure is the method's.
    ASSERT_EQ(searches_->put_RowsetController(nullptr), S_OK);
    ComPtr<IPQXSearchResultCursor> none;
    // The output pointer is valid here, so E_POINTER comes from the missing rowset controller, and
    // the half-made cursor is not handed out. The last call below gets the same code for its null
    // output.
    EXPECT_EQ(searches_->CreateCursor(nullptr, metaDataOf({u"Name"}).get(), nullptr, VARIANT_TRUE, 0, none.put()),
              E_POINTER);
    EXPECT_FALSE(none);
    EXPECT_EQ(searches_->CreateCursor(nullptr, nullptr, nullptr, VARIANT_TRUE, 0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace rowsettest
