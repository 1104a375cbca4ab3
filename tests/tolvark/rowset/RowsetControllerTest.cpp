// The rowset controller as an object: its registration, its members as a late-bound client sees
// them, its properties, the special fields' values, the cache events and the listening to its
// neighbours (what each change of theirs makes dirty, and a controller released while it listens).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Site.h"
#include "tests/support/ConnectionsOn.h"
#include "tests/tolvark/rowset/RowsetControllerSupport.h"

namespace rowsetcontrollertest {
namespace {

using Events = std::vector<std::string>;

// The tests call the fixture's controller through its COM interface and judge it by the HRESULT,
// the out value, the events that sink recorded and the request ids from sentIds(). The class adds
// nothing to the fixture. It only gives these tests a suite of their own, apart from the
// parameterised listening suite further down.
class RowsetControllerObjectTest : public RowsetControllerFixture {};

// A controller made here is used instead of the fixture's, because the fixture's already holds an
// agent and the null agent below could not be seen on it.
TEST_F(RowsetControllerObjectTest, FreshControllerHasTheDocumentedDefaults)
{
    const ComPtr<IPQXRowsetController> fresh = newRowsetController();
    ASSERT_TRUE(fresh);
    struct Row {
        // The getters share one signature, so a pointer to member lets a single loop read them
        // all. A property of another type needs its own check, as the two object properties have
        // after the loop.
        HRESULT (IPQXRowsetController::*getter)(LONG*);
        LONG expected;
        const char* name;
    };
    const Row rows[] = {
        {&IPQXRowsetController::get_RowsetBatchSize, 100, "RowsetBatchSize"},
        {&IPQXRowsetController::get_MaxNumOfRecords, -1, "MaxNumOfRecords"},
        {&IPQXRowsetController::get_DefaultNumOfBrowsingRecords, 100, "DefaultNumOfBrowsingRecords"},
        {&IPQXRowsetController::get_NumOfCachedBatches, -1, "NumOfCachedBatches"},
        {&IPQXRowsetController::get_LocaleID, 1024, "LocaleID"},
        {&IPQXRowsetController::get_RefreshOptions, 1, "RefreshOptions"},
    };
    for (const Row& row : rows) {
        // None of the expected defaults is 0, so a getter that answers S_OK without writing its
        // out value fails the comparison.
        LONG value = 0;
        EXPECT_EQ(((*fresh).*row.getter)(&value), S_OK) << row.name;
        EXPECT_EQ(value, row.expected) << row.name;
    }
    // An object property that was never set is no error: the getter answers S_OK and hands out
    // null, so a caller must test the pointer as well as the result.
    ComPtr<IUnknown> agent;
    EXPECT_EQ(fresh->get_RemoteAgent(agent.put()), S_OK);
    EXPECT_FALSE(agent);
    ComPtr<sa::IPQXDataDefinition> definition;
    EXPECT_EQ(fresh->get_DataDefinition(definition.put()), S_OK);
    EXPECT_FALSE(definition);
}

TEST_F(RowsetControllerObjectTest, AnswersItsSiteAndInternalInterfaces)
{
    // The site is how the controller reaches the host's parameters and the database controller.
    for (const IID& iid : {IID_IObjectWithSite, IPQXRowsetControllerInternal::iid, IID_IConnectionPointContainer,
                           IID_IDispatch, IID_ISupportErrorInfo}) {
        // Declared inside the loop so that each answered reference is released before the next
        // interface is asked for. IUnknown is enough for all of them, since every COM interface
        // begins with its members.
        ComPtr<IUnknown> answered;
        EXPECT_EQ(controller->QueryInterface(iid, answered.putVoid()), S_OK);
    }
}

// Each row writes one property and reads it back on the same controller, so a later row for a
// property starts from what the earlier row left there.
TEST_F(RowsetControllerObjectTest, PropertiesStoreWhatTheyAreGiven)
{
    struct Row {
        HRESULT (IPQXRowsetController::*put)(LONG);
        HRESULT (IPQXRowsetController::*get)(LONG*);
        LONG given;
        // Differs from the given value only where the setter normalises it: a cache limit of 0 or
        // -5 reads back as -1, the same value a fresh controller has. A batch size of 0, by
        // contrast, is kept as 0.
        LONG expected;
        const char* name;
    };
    const Row rows[] = {
        {&IPQXRowsetController::put_RowsetBatchSize, &IPQXRowsetController::get_RowsetBatchSize, 0, 0, "batch 0"},
        {&IPQXRowsetController::put_RowsetBatchSize, &IPQXRowsetController::get_RowsetBatchSize, 250, 250, "batch"},
        {&IPQXRowsetController::put_MaxNumOfRecords, &IPQXRowsetController::get_MaxNumOfRecords, 7, 7, "max"},
        {&IPQXRowsetController::put_NumOfCachedBatches, &IPQXRowsetController::get_NumOfCachedBatches, 4, 4, "cached"},
        {&IPQXRowsetController::put_NumOfCachedBatches, &IPQXRowsetController::get_NumOfCachedBatches, 0, -1,
         "cached 0"},
        {&IPQXRowsetController::put_NumOfCachedBatches, &IPQXRowsetController::get_NumOfCachedBatches, -5, -1,
         "cached -5"},
        {&IPQXRowsetController::put_LocaleID, &IPQXRowsetController::get_LocaleID, 1031, 1031, "locale"},
        {&IPQXRowsetController::put_RefreshOptions, &IPQXRowsetController::get_RefreshOptions, 0, 0, "options"},
        {&IPQXRowsetController::put_DefaultNumOfBrowsingRecords, &IPQXRowsetController::get_DefaultNumOfBrowsingRecords,
         10, 10, "browsing"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(((*controller).*row.put)(row.given), S_OK) << row.name;
        LONG value = 0;
        EXPECT_EQ(((*controller).*row.get)(&value), S_OK) << row.name;
        EXPECT_EQ(value, row.expected) << row.name;
    }
}

TEST_F(RowsetControllerObjectTest, BrowsingLimitBelowOneIsRefusedAndKeepsTheOldOne)
{
    // The two values next to the limit. The read after each refusal still gives the default 100,
    // so the setter must check before it stores.
    for (LONG bad : {0, -1}) {
        EXPECT_EQ(controller->put_DefaultNumOfBrowsingRecords(bad), E_INVALIDARG) << bad;
        LONG value = 0;
        EXPECT_EQ(controller->get_DefaultNumOfBrowsingRecords(&value), S_OK);
        EXPECT_EQ(value, 100) << bad;
    }
}

// Two kinds of null are told apart: a missing out pointer gives E_POINTER, a missing field to
// browse gives E_INVALIDARG.
TEST_F(RowsetControllerObjectTest, NullOutPointersAreRefused)
{
    EXPECT_EQ(controller->get_RowsetBatchSize(nullptr), E_POINTER);
    EXPECT_EQ(controller->get_NumOfCachedBatches(nullptr), E_POINTER);
    EXPECT_EQ(controller->get_DataDefinition(nullptr), E_POINTER);
    // The out pointer is checked before the kind is looked up. Kind 0 was not put here, and with a
    // valid pointer an unknown kind would give E_INVALIDARG instead.
    EXPECT_EQ(controller->GetSpecialFieldValue(0, nullptr), E_POINTER);
    EXPECT_EQ(controller->get_RemoteAgent(nullptr), E_POINTER);
    // A valid out value, so that the null field is the only thing the call can object to.
    VARIANT_BOOL can = VARIANT_TRUE;
    EXPECT_EQ(controller->CanBrowseField(nullptr, &can), E_INVALIDARG);
}

TEST_F(RowsetControllerObjectTest, DataDefinitionAndAgentAreHeldAsGiven)
{
    const ComPtr<sa::IPQXDataDefinition> definition = makeModel<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ASSERT_EQ(controller->put_DataDefinition(definition.get()), S_OK);
    ComPtr<sa::IPQXDataDefinition> held;
    EXPECT_EQ(controller->get_DataDefinition(held.put()), S_OK);
    // Pointer identity is compared, not content: the controller must hand back the very object it
    // was given, neither a copy nor a wrapper.
    EXPECT_EQ(held.get(), definition.get());

    // The agent was put by the fixture, so this half only reads it back. The cast picks the
    // IUnknown of the agent interface, because comparing against another base of the same object
    // could give a different address.
    ComPtr<IUnknown> agentHeld;
    EXPECT_EQ(controller->get_RemoteAgent(agentHeld.put()), S_OK);
    EXPECT_EQ(agentHeld.get(), static_cast<IUnknown*>(agent->asAgent()));
}

TEST_F(RowsetControllerObjectTest, SpecialFieldValuesAreKeptByKind)
{
    // A raw VARIANT has no destructor, so this test initialises it and clears it by hand after
    // each successful read.
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(controller->GetSpecialFieldValue(20, &value), E_INVALIDARG) << "a kind never put";

    EXPECT_EQ(controller->PutSpecialFieldValue(20, ComVariant(u"first").get()), S_OK);
    EXPECT_EQ(controller->PutSpecialFieldValue(21, ComVariant(std::int32_t{7}).get()), S_OK);
    // Kind 20 is put again after kind 21, which shows that a second put replaces the value of its
    // own kind and leaves the other kind at 7.
    EXPECT_EQ(controller->PutSpecialFieldValue(20, ComVariant(u"second").get()), S_OK);

    ASSERT_EQ(controller->GetSpecialFieldValue(20, &value), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(value.bstrVal), u"second");
    // Frees the string before the variable is used again as an out value. The next get would
    // otherwise overwrite the only pointer to it.
    VariantClear(&value);
    ASSERT_EQ(controller->GetSpecialFieldValue(21, &value), S_OK);
    ASSERT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 7);
    VariantClear(&value);
}

// Late-bound clients find members by these names and may keep the ids, so a member renamed or
// renumbered in the dispatch table has to fail here. A new member needs a new row, as the loop
// checks only what is listed.
TEST_F(RowsetControllerObjectTest, DispatchTableIsSoundAndNamesEveryMemberByItsDispid)
{
    namespace id = tolvark::dispid::rowset_controller;
    struct Row {
        const char16_t* name;
        DISPID dispId;
    };
    const Row rows[] = {
        {u"GetRowset", id::GetRowset},
        {u"FetchRowsetBatchByRowN", id::FetchRowsetBatchByRowN},
        {u"FindRowNByRecordKey", id::FindRowNByRecordKey},
        {u"GetSubTotallerNodes", id::GetSubTotallerNodes},
        {u"GetTotallerNode", id::GetTotallerNode},
        {u"SetRowsetDirty", id::SetRowsetDirty},
        {u"SetTotallerDirty", id::SetTotallerDirty},
        {u"ClearClientCaches", id::ClearClientCaches},
        {u"Refresh", id::Refresh},
        {u"GetGroupPathDisplayText", id::GetGroupPathDisplayText},
        {u"GetSQLStatement", id::GetSQLStatement},
        {u"BrowseFieldValues", id::BrowseFieldValues},
        {u"BrowseTableValues", id::BrowseTableValues},
        {u"GetSearchResult", id::GetSearchResult},
        {u"CanBrowseField", id::CanBrowseField},
        {u"SaveToXML", id::SaveToXML},
        {u"RemoteAgent", id::RemoteAgent},
        {u"Advise", id::Advise},
        {u"Unadvise", id::Unadvise},
        {u"RowsetBatchSize", id::RowsetBatchSize},
        {u"MaxNumOfRecords", id::MaxNumOfRecords},
        {u"DefaultNumOfBrowsingRecords", id::DefaultNumOfBrowsingRecords},
        {u"LocaleID", id::LocaleID},
        {u"FillServerCache", id::FillServerCache},
        {u"IsServerCacheFilled", id::IsServerCacheFilled},
        {u"DataDefinition", id::DataDefinition},
        {u"CreateCursor", id::CreateCursor},
        {u"PutSpecialFieldValue", id::PutSpecialFieldValue},
        {u"GetSpecialFieldValue", id::GetSpecialFieldValue},
        {u"NumOfCachedBatches", id::NumOfCachedBatches},
        {u"GetFirstRecordKey", id::GetFirstRecordKey},
        {u"RefreshOptions", id::RefreshOptions},
    };
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(controller->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    for (const Row& row : rows) {
        // GetIDsOfNames takes its names through a non-const pointer although it only reads them,
        // hence the cast.
        LPOLESTR name = const_cast<LPOLESTR>(row.name);
        // Starts as the id that means no such member, so a name left unanswered cannot match a row
        // by chance.
        DISPID found = DISPID_UNKNOWN;
        // The message gives the length of the name, because a narrow stream does not print
        // char16_t text. A length may fit more than one row, for example 9 for both GetRowset and
        // SaveToXML.
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0x400, &found), S_OK) << std::u16string(row.name).size();
        EXPECT_EQ(found, row.dispId);
    }
}

TEST_F(RowsetControllerObjectTest, LateBoundPropertiesAndSpecialFieldsGoThroughTheTable)
{
    // The put and the get use the same name and differ only in the dispatch flag, so both halves
    // of the property must be reachable under one id. The value 50 differs from the default 100,
    // which proves that the put arrived.
    ASSERT_EQ(testsupport::callByName(controller.get(), u"RowsetBatchSize", DISPATCH_PROPERTYPUT,
                                      {testsupport::variantOf(LONG{50})}),
              S_OK);
    ComVariant size;
    ASSERT_EQ(testsupport::callByName(controller.get(), u"RowsetBatchSize", DISPATCH_PROPERTYGET, {}, &size), S_OK);
    EXPECT_EQ(size.get().lVal, 50);

    // (atype, val) in the order a script passes them.
    ASSERT_EQ(testsupport::callByName(controller.get(), u"PutSpecialFieldValue", DISPATCH_METHOD,
                                      {testsupport::variantOf(LONG{20}), testsupport::variantOf(u"key")}),
              S_OK);
    ComVariant value;
    ASSERT_EQ(testsupport::callByName(controller.get(), u"GetSpecialFieldValue", DISPATCH_METHOD,
                                      {testsupport::variantOf(LONG{20})}, &value),
              S_OK);
    // The type is asserted first, since bstrVal may be read only when the variant really holds a
    // string.
    ASSERT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(value.get().bstrVal), u"key");

    // A search needs the fields it selects.
    ComPtr<IPQXRowsetSearchResult> search;
    // The out pointer is valid here, so E_POINTER comes from the null arguments. This differs from
    // CanBrowseField, which answers E_INVALIDARG to a null field.
    EXPECT_EQ(controller->GetSearchResult(nullptr, nullptr, nullptr, VARIANT_FALSE, search.put()), E_POINTER);
}

TEST_F(RowsetControllerObjectTest, CacheEventsTellWhatChanged)
{
    namespace ev = tolvark::dispid::rowset_events;
    ASSERT_EQ(controller->SetRowsetDirty(nullptr), S_OK);
    ASSERT_EQ(controller->SetTotallerDirty(nullptr), S_OK);
    ASSERT_EQ(controller->ClearClientCaches(), S_OK);
    const auto changed = std::to_string(ev::OnCacheStatusChanged);
    const auto changing = std::to_string(ev::OnCacheStatusChanging);
    // Each text is the event's dispid, a colon and the number of what changed: 1 after
    // SetRowsetDirty, 2 after SetTotallerDirty, 3 after ClearClientCaches. Marking dirty is told
    // once, afterwards, while clearing is announced before and after. The vectors are compared in
    // order, so swapping the two clearing events fails.
    EXPECT_EQ(eventsOf(*sink), (Events{changed + ":1", changed + ":2", changing + ":3", changed + ":3"}));
    EXPECT_TRUE(sentIds().empty()) << "marking dirty and clearing the client's cache ask nothing of the server";
}

// ---- Listening to the neighbours ----

struct ListenRow {
    bool dataDef;  // else a database event
    DISPID event;
    LONG kind;
    // The event texts the controller must send in answer, in order. An empty list means that it
    // has to ignore the change.
    Events expected;
};

// The fixture already derives from a gtest test class, so only the parameter interface is added
// here. It supplies GetParam() without bringing in a second test base.
class RowsetControllerListenTest : public RowsetControllerFixture, public ::testing::WithParamInterface<ListenRow> {};

// Every row runs as a test of its own with a fresh fixture, so the sink holds nothing but the
// answer to the one event sent here.
TEST_P(RowsetControllerListenTest, NeighboursChangeMakesTheCachesDirty)
{
    // One source offers both event sets and a single Advise listens to both. The row then decides
    // which of the two fires.
    const ComPtr<ChangeSource> source = ChangeSource::make();
    ASSERT_EQ(controller->Advise(source->unknown()), S_OK);
    const ListenRow& row = GetParam();
    if (row.dataDef) {
        // No changed object is passed along, so the controller has only the event and the kind to
        // go by. The sort test below sends the object as well.
        ASSERT_EQ(source->dataDefEvent(row.event, row.kind), S_OK);
    } else {
        ASSERT_EQ(source->databaseEvent(row.event, row.kind), S_OK);
    }
    EXPECT_EQ(eventsOf(*sink), row.expected);
    EXPECT_EQ(controller->Unadvise(source->unknown()), S_OK);
}

namespace dd = tolvark::dispid::datadef_controller_events;
namespace db = tolvark::dispid::database_events;
const Events rowsetDirty{"4:1"};
// The order is part of the expectation: the rowset is told before the totallers.
const Events bothDirty{"4:1", "4:2"};

// Without a data definition a sort may sort on a group, so its change marks both.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RowsetControllerListenTest,
    ::testing::Values(ListenRow{true, dd::OnChanged, 0, {}}, ListenRow{true, dd::OnChanged, 1, rowsetDirty},
                      ListenRow{true, dd::OnAdded, 2, bothDirty}, ListenRow{true, dd::OnRemoved, 3, bothDirty},
                      ListenRow{true, dd::OnMoved, 4, bothDirty}, ListenRow{true, dd::OnChanged, 5, rowsetDirty},
                      ListenRow{true, dd::OnChanged, 6, {}}, ListenRow{true, dd::OnAdded, 7, {}},
                      ListenRow{true, dd::OnChanged, 8, {}}, ListenRow{false, db::OnChanged, 1, bothDirty},
                      ListenRow{false, db::OnAdded, 2, {}}, ListenRow{false, db::OnRemoved, 3, bothDirty},
                      ListenRow{false, db::OnChanged, 4, {}}));

// With a data definition at hand the controller can look closer at a sort: it marks the totallers
// only if the sort's field is also the condition field of a group. Three sorts are sent, one
// before any group exists, one on another field and one on the grouped field.
TEST_F(RowsetControllerObjectTest, SortChangeMarksTotallersOnlyForAGroupField)
{
    const ComPtr<sa::IPQXDataDefinition> definition = makeModel<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ASSERT_EQ(controller->put_DataDefinition(definition.get()), S_OK);
    const ComPtr<ChangeSource> source = ChangeSource::make();
    ASSERT_EQ(controller->Advise(source->unknown()), S_OK);

    // Builds a database field and returns its general field interface, the one both put_SortField
    // and put_ConditionField are given. The returned pointer holds its own reference, so the
    // object outlives the local one.
    const auto fieldNamed = [](const char16_t* name) {
        const ComPtr<sa::IPQXDatabaseField> field = makeModel<sa::IPQXDatabaseField>(CLSID_DatabaseField);
        EXPECT_EQ(field->put_Name(ComBstr(name).get()), S_OK);
        ComPtr<sa::IPQXField> asField;
        EXPECT_EQ(field->QueryInterface(sa::IPQXField::iid, asField.putVoid()), S_OK);
        return asField;
    };
    // Sends an added sort together with the sort object itself, from which the controller can
    // reach the field. The temporary field pointer lives until the end of its statement, long
    // enough for the put.
    const auto sortEvent = [&](const char16_t* fieldName) {
        const ComPtr<sa::IPQXSort> sort = makeModel<sa::IPQXSort>(CLSID_Sort);
        EXPECT_EQ(sort->put_SortField(fieldNamed(fieldName).get()), S_OK);
        ComPtr<IDispatch> sortObject;
        EXPECT_EQ(sort->QueryInterface(IID_IDispatch, sortObject.putVoid()), S_OK);
        EXPECT_EQ(source->dataDefEvent(dd::OnAdded, 3, sortObject.get()), S_OK);
    };

    // No group yet: a sort cannot sort on one.
    sortEvent(u"Region");
    // The same kind without a data definition marks both caches in the table above. Here the
    // definition is known to have no groups, so only the rowset is marked.
    EXPECT_EQ(eventsOf(*sink), rowsetDirty);

    const ComPtr<sa::IPQXGroup> group = makeModel<sa::IPQXGroup>(CLSID_Group);
    ASSERT_EQ(group->put_ConditionField(fieldNamed(u"Region").get()), S_OK);
    ComPtr<sa::IPQXGroups> groups;
    ASSERT_EQ(definition->get_Groups(groups.put()), S_OK);
    LONG at = -1;
    // The group goes in after put_DataDefinition and Advise, so the controller has to consult the
    // groups when an event arrives. A list copied earlier would miss this one.
    ASSERT_EQ(groups->Insert(group.get(), 0, &at), S_OK);

    sortEvent(u"City");
    sortEvent(u"region");  // the same field, its name without regard to case
    // The sink keeps adding up over the whole test: one text for Region before the group existed,
    // one for City, then two for region, which now matches the group.
    EXPECT_EQ(eventsOf(*sink), (Events{"4:1", "4:1", "4:1", "4:2"}));
}

TEST_F(RowsetControllerObjectTest, AdvisingTwoNeighboursKeepsBothAndUnadviseLeavesThem)
{
    const ComPtr<ChangeSource> first = ChangeSource::make();
    const ComPtr<ChangeSource> second = ChangeSource::make();
    ASSERT_EQ(controller->Advise(first->unknown()), S_OK);
    // A single Advise makes one connection for each of the two event sets, and a single Unadvise
    // must end both, hence the pairs of counts.
    EXPECT_EQ(testsupport::connectionsOn(first->unknown(), DIID__IPQXDataDefControllerEvents), 1u);
    EXPECT_EQ(testsupport::connectionsOn(first->unknown(), DIID__IPQXDatabaseControllerEvents), 1u);
    ASSERT_EQ(controller->Unadvise(first->unknown()), S_OK);
    EXPECT_EQ(testsupport::connectionsOn(first->unknown(), DIID__IPQXDataDefControllerEvents), 0u);
    EXPECT_EQ(testsupport::connectionsOn(first->unknown(), DIID__IPQXDatabaseControllerEvents), 0u);

    // An object offering neither is no failure and leaves what is connected.
    ASSERT_EQ(controller->Advise(second->unknown()), S_OK);
    // The agent stands in for an object without either event set. Advise still answers S_OK, and
    // the count on second stays at 1, so the call must not drop earlier connections first.
    ASSERT_EQ(controller->Advise(agent->asAgent()), S_OK);
    EXPECT_EQ(testsupport::connectionsOn(second->unknown(), DIID__IPQXDataDefControllerEvents), 1u);
    ASSERT_EQ(controller->Unadvise(second->unknown()), S_OK);
}

TEST_F(RowsetControllerObjectTest, ReleasedWhileAdvisedItIsFreedAndLetsGo)
{
    const ComPtr<ChangeSource> source = ChangeSource::make();
    {
        // A controller local to this block, because the fixture keeps its own alive and the last
        // release has to happen inside the test.
        ComPtr<IPQXRowsetController> listening = newRowsetController();
        ASSERT_TRUE(listening);
        // Deliberately not followed by Unadvise: ending the connections is left to the
        // controller's destructor.
        ASSERT_EQ(listening->Advise(source->unknown()), S_OK);
        // Shows that a connection existed, without which the zero counts after the block would
        // prove nothing.
        EXPECT_EQ(testsupport::connectionsOn(source->unknown(), DIID__IPQXDataDefControllerEvents), 1u);
    }
    // The source holds no controller: its last release freed it (the leak checker sees any
    // reference left) and the destructor ended both connections.
    EXPECT_EQ(testsupport::connectionsOn(source->unknown(), DIID__IPQXDataDefControllerEvents), 0u);
    EXPECT_EQ(testsupport::connectionsOn(source->unknown(), DIID__IPQXDatabaseControllerEvents), 0u);
    // Kind 2 is one that a listening controller acts on, as the table above shows. A connection
    // left behind would make this call reach a freed object.
    EXPECT_EQ(source->dataDefEvent(dd::OnAdded, 2), S_OK) << "an event after the release goes nowhere";
}

}  // namespace
}  // namespace rowsetcontrollertest
