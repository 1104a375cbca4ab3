// The database controller's data sources: SetDataSource points the report or one table at a
// client's data set or recordset (request 272, between its two events, the local copy untouched),
// and AddDataSource makes the server's database built from a data source the local copy's tables
// and links (request 200, then OnAdded for each). Members are called through IDispatch by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reportserver/AdoRecordset.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "reportserver/testing/MemoryRecordset.h"
#include "tests/tolvark/databasecontroller/DataSourceEvents.h"
#include "tests/tolvark/databasecontroller/DatabaseControllerSupport.h"

namespace databasetest {
namespace {

using datasourcetest::DataSourceSink;
using datasourcetest::HeardDataSourceEvent;
using platform::reportserver::testing::MemoryRecordsetContent;

inline constexpr HRESULT vetoCode = static_cast<HRESULT>(0x80040202);

// A client's recordset of `rows` rows: ID (whole number 1, 2, ...) and Name (text).
ComPtr<ado::Recordset> newRecordset(int rows)
{
    MemoryRecordsetContent content;
    content.columns = {{u"ID", ado::adInteger, 4}, {u"Name", ado::adVarWChar, 20}};
    for (int i = 1; i <= rows; ++i) {
        content.rows.push_back(
            {ComVariant(std::int32_t{i}), ComVariant(u"row " + std::u16string(1, static_cast<char16_t>(u'0' + i)))});
    }
    ComPtr<ado::Recordset> recordset;
    EXPECT_EQ(platform::reportserver::testing::makeMemoryRecordset(std::move(content), recordset.put()), S_OK);
    return recordset;
}

// A data set a client built itself, whose one column belongs to the table `tableName`.
ComPtr<sa::IPQXDataSet> newDataSet(std::u16string_view tableName)
{
    const auto dataSet = make<sa::IPQXDataSet>(CLSID_DataSet);
    const auto metaData = make<sa::IPQXDataSetMetaData>(CLSID_DataSetMetaData);
    const auto definition = make<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition);
    EXPECT_TRUE(dataSet && metaData && definition);
    if (!dataSet || !metaData || !definition) {
        return dataSet;
    }
    ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
    EXPECT_EQ(metaData->get_FieldDefinitions(definitions.put()), S_OK);
    EXPECT_EQ(definition->put_Name(ComBstr(u"ID").get()), S_OK);
    EXPECT_EQ(definition->put_TableName(ComBstr(tableName).get()), S_OK);
    EXPECT_EQ(definitions->Add(definition.get()), S_OK);
    EXPECT_EQ(dataSet->put_MetaData(metaData.get()), S_OK);
    return dataSet;
}

std::string dataSetText(IUnknown* object)
{
    ComPtr<sa::IPQXDataSet> dataSet;
    if (object == nullptr || FAILED(object->QueryInterface(sa::IPQXDataSet::iid, dataSet.putVoid()))) {
        return "no data set";
    }
    ComBstr text;
    EXPECT_EQ(dataSet->get_Text(text.receive()), S_OK);
    return text.toUtf8();
}

// The first column's values of every row of a data set, batch by batch, as texts.
std::vector<std::string> firstColumn(IUnknown* object)
{
    std::vector<std::string> values;
    ComPtr<sa::IPQXDataSet> dataSet;
    ComPtr<sa::IPQXDataSetRowset> rowset;
    ComPtr<sa::IPQXDataSetBatches> batches;
    if (object == nullptr || FAILED(object->QueryInterface(sa::IPQXDataSet::iid, dataSet.putVoid())) ||
        FAILED(dataSet->get_Rowset(rowset.put())) || !rowset || FAILED(rowset->get_Batches(batches.put())) ||
        !batches) {
        return values;
    }
    LONG batchCount = 0;
    EXPECT_EQ(batches->get_Count(&batchCount), S_OK);
    for (LONG b = 0; b < batchCount; ++b) {
        ComPtr<sa::IPQXDataSetBatch> batch;
        ComPtr<sa::IPQXDataSetRecords> records;
        EXPECT_EQ(batches->get_Item(b, batch.put()), S_OK);
        EXPECT_EQ(batch->get_Records(records.put()), S_OK);
        LONG recordCount = 0;
        EXPECT_EQ(records->get_Count(&recordCount), S_OK);
        for (LONG r = 0; r < recordCount; ++r) {
            ComPtr<sa::IPQXRecord> record;
            EXPECT_EQ(records->get_Item(r, record.put()), S_OK);
            ComVariant value;
            EXPECT_EQ(record->get_Value(0, value.receive()), S_OK);
            values.push_back(value.type() == VT_I4 ? std::to_string(value.get().lVal) : "?");
        }
    }
    return values;
}

// A named value of a bag the controller sent.
ComVariant bagValue(IUnknown* object, std::u16string_view name)
{
    ComVariant value;
    ComPtr<sa::IPQXPropertyBag> bag;
    if (object != nullptr && SUCCEEDED(object->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid()))) {
        EXPECT_EQ(bag->get_Value(ComBstr(name).get(), value.receive()), S_OK) << ComBstr(name).toUtf8();
    }
    return value;
}

std::string bagNames(IUnknown* object)
{
    ComPtr<sa::IPQXPropertyBag> bag;
    if (object == nullptr || FAILED(object->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid()))) {
        return "no bag";
    }
    LONG count = 0;
    EXPECT_EQ(bag->get_Count(&count), S_OK);
    std::vector<std::string> names;
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        EXPECT_EQ(bag->get_Name(i, name.receive()), S_OK);
        names.push_back(name.toUtf8());
    }
    return joinedTexts(names);
}

std::string textIn(const ComVariant& value)
{
    return value.type() == VT_BSTR ? ComBstr(value.get().bstrVal).toUtf8() : "not a text";
}

IUnknown* objectIn(const ComVariant& value)
{
    return value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN ? value.get().punkVal : nullptr;
}

bool sameObject(IUnknown* a, IUnknown* b)
{
    return a != nullptr && sa_error::test::identityOf(a).get() == sa_error::test::identityOf(b).get();
}

class DataSourceTest : public DatabaseControllerTest {
protected:
    void SetUp() override
    {
        DatabaseControllerTest::SetUp();
        ASSERT_EQ(DataSourceSink::Create(nullptr, IID_IDispatch, dataSinkDispatch_.putVoid()), S_OK);
        dataSink_ = static_cast<DataSourceSink*>(dataSinkDispatch_.get());
        dataCookie_ =
            testsupport::advise(controller_.get(), DIID__IPQXDatabaseControllerEvents, dataSinkDispatch_.get());
        // Every data-source request is answered, and kept for the test to read.
        for (const LONG id : {200, 272}) {
            agent_->respond(id, [this](IUnknown* request, const AgentCall& call) {
                sentRequest_ = ComPtr<IUnknown>(request);
                return FakeRemoteAgent::makeResult(S_OK, call.id == 200 ? reply_.get() : nullptr);
            });
        }
    }
    void TearDown() override
    {
        if (dataCookie_ != 0) {
            testsupport::unadvise(controller_.get(), DIID__IPQXDatabaseControllerEvents, dataCookie_);
        }
        DatabaseControllerTest::TearDown();
    }

    HRESULT setDataSource(IUnknown* source, std::u16string_view oldAlias, std::u16string_view newAlias)
    {
        return call(u"SetDataSource", {object(source), textArg(oldAlias), textArg(newAlias)});
    }
    HRESULT addDataSource(IUnknown* source) { return call(u"AddDataSource", {object(source)}); }

    // Nothing reached the server and no data-source event fired.
    void expectNothingHappened(std::string_view events = "")
    {
        EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{});
        EXPECT_EQ(dataSink_->names(), events);
        EXPECT_EQ(tables(), "A,B");
        EXPECT_EQ(undoable(), 0u);
    }

    testsupport::ServedClasses dataClasses_{REPORTSERVER_LIBRARY,
                                            {CLSID_PropertyBag, CLSID_DataSet, CLSID_DataSetMetaData,
                                             CLSID_DataSetFieldDefinition, CLSID_DataSetRowset, CLSID_DataSetBatch}};
    ComPtr<IDispatch> dataSinkDispatch_;
    DataSourceSink* dataSink_ = nullptr;  // owned through dataSinkDispatch_
    DWORD dataCookie_ = 0;
    ComPtr<IUnknown> sentRequest_;
    // What request 200 answers.
    ComPtr<IUnknown> reply_;
};

// ---- SetDataSource ----

using DataSourceSetDataSource = DataSourceTest;

TEST_F(DataSourceSetDataSource, OneAliasAloneIsRefusedBeforeAnyEvent)
{
    const ComPtr<ado::Recordset> recordset = newRecordset(3);
    const struct {
        std::u16string_view oldAlias;
        std::u16string_view newAlias;
    } cases[] = {{u"A", u""}, {u"", u"ADORecordset"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ComBstr(c.oldAlias).toUtf8() + ">" + ComBstr(c.newAlias).toUtf8());
        EXPECT_EQ(setDataSource(recordset.get(), c.oldAlias, c.newAlias), E_INVALIDARG);
        EXPECT_EQ(takeReported().hr, E_INVALIDARG);
        expectNothingHappened();
    }
}

TEST_F(DataSourceSetDataSource, AReportWithoutTablesIsRefusedWith17083)
{
    const ComPtr<ado::Recordset> recordset = newRecordset(3);
    const struct {
        const char* what;
        ComPtr<sa::IPQXDatabase> copy;
    } cases[] = {{"an empty local copy", newDatabase({})}, {"no local copy", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(controller_->put_Database(c.copy.get()), S_OK);
        EXPECT_EQ(setDataSource(recordset.get(), u"", u""), E_INVALIDARG);
        const Reported reported = takeReported();
        EXPECT_EQ(reported.description, u"The document has no tables.");
        EXPECT_EQ(reported.sourceFile, unit);
        EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{});
        EXPECT_EQ(dataSink_->names(), "");
    }
}

TEST_F(DataSourceSetDataSource, AnOldAliasTheReportLacksIsRefusedWith16931BeforeAnyEvent)
{
    EXPECT_EQ(setDataSource(newDataSet(u"Orders").get(), u"Z", u"Orders"), qxErrTableNotFound);
    EXPECT_EQ(takeReported().description, u"The table Z does not exist in the document.");
    expectNothingHappened();
}

TEST_F(DataSourceSetDataSource, ANewAliasTheDataSourceLacksIsRefusedWith17085AfterTheVetoPoint)
{
    EXPECT_EQ(setDataSource(newRecordset(3).get(), u"A", u"Orders"), qxErrTableNotFound);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.description, u"The table Orders does not exist in the given data source object.");
    EXPECT_EQ(reported.sourceFile, unit);
    expectNothingHappened("OnDataSourceChanging");
}

TEST_F(DataSourceSetDataSource, AnObjectThatIsNeitherDataSetNorRecordsetIsRefusedWith17084)
{
    EXPECT_EQ(setDataSource(tableAt(database_.get(), 0).get(), u"", u""), E_INVALIDARG);
    EXPECT_EQ(takeReported().description, u"The data source object is not supported.");
    expectNothingHappened("OnDataSourceChanging");
}

TEST_F(DataSourceSetDataSource, NoDataSourceIsRefusedWithEPointer)
{
    EXPECT_EQ(controller_->SetDataSource(nullptr, nullptr, nullptr), E_POINTER);
    expectNothingHappened();
}

TEST_F(DataSourceSetDataSource, AVetoStopsTheRequestAndTheSecondEventAndPublishesTheSinksError)
{
    const ComPtr<IErrorInfo> error = sa_error::test::plainError(u"client", u"The grid is still loading");
    const struct {
        const char* what;
        ComPtr<IUnknown> error;
    } cases[] = {{"with an error object", ComPtr<IUnknown>(error.get())}, {"without one", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dataSink_->vetoChanging(vetoCode, c.error);
        // An error left by an earlier call must not pass for the sink's.
        SetErrorInfo(0, sa_error::test::plainError(u"earlier", u"stale").get());
        EXPECT_EQ(setDataSource(newRecordset(3).get(), u"", u""), vetoCode);
        const ComPtr<IErrorInfo> published = sa_error::test::takeThreadError();
        if (c.error) {
            EXPECT_TRUE(sameObject(published.get(), c.error.get())) << "the sink's own error object";
        } else {
            EXPECT_FALSE(published) << "a veto without an error object leaves none";
        }
        EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{});
        EXPECT_EQ(dataSink_->names(), "OnDataSourceChanging") << "no OnDataSourceChanged after a veto";
        dataSink_->vetoChanging(S_OK, nullptr);
        ASSERT_EQ(controller_->put_Database(database_.get()), S_OK);
        // The next case starts from a sink that has heard nothing.
        testsupport::unadvise(controller_.get(), DIID__IPQXDatabaseControllerEvents, dataCookie_);
        dataSinkDispatch_.reset();
        ASSERT_EQ(DataSourceSink::Create(nullptr, IID_IDispatch, dataSinkDispatch_.putVoid()), S_OK);
        dataSink_ = static_cast<DataSourceSink*>(dataSinkDispatch_.get());
        dataCookie_ =
            testsupport::advise(controller_.get(), DIID__IPQXDatabaseControllerEvents, dataSinkDispatch_.get());
    }
}

TEST_F(DataSourceSetDataSource, ARecordsetForTheWholeReportIsConvertedAndSentBetweenTheTwoEvents)
{
    const ComPtr<ado::Recordset> recordset = newRecordset(3);
    const ComPtr<sa::IPQXTable> firstBefore = tableAt(database_.get(), 0);
    ComBstr copyBefore;
    ASSERT_EQ(database_->get_Text(copyBefore.receive()), S_OK);

    // Late-bound with the two aliases left out: the whole report.
    ASSERT_EQ(call(u"SetDataSource", {object(recordset.get())}), S_OK);

    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{272});
    EXPECT_EQ(agent_->calls().back().requestClass, "PropertyBag");
    EXPECT_EQ(bagNames(sentRequest_.get()), "OldTableAlias,NewTableAlias,DataSourceObj");
    EXPECT_EQ(textIn(bagValue(sentRequest_.get(), u"OldTableAlias")), "");
    EXPECT_EQ(textIn(bagValue(sentRequest_.get(), u"NewTableAlias")), "");
    const ComVariant sent = bagValue(sentRequest_.get(), u"DataSourceObj");
    EXPECT_EQ(dataSetText(objectIn(sent)), "DataSet: 3 rows, 2 columns");
    EXPECT_EQ(firstColumn(objectIn(sent)), (std::vector<std::string>{"1", "2", "3"})) << "the rows arrive";

    const std::vector<HeardDataSourceEvent> heard = dataSink_->heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "OnDataSourceChanging");
    EXPECT_EQ(heard[0].argumentCount, 5u);
    EXPECT_EQ(heard[1].name, "OnDataSourceChanged");
    EXPECT_EQ(heard[1].argumentCount, 3u);
    for (const HeardDataSourceEvent& event : heard) {
        EXPECT_EQ(event.oldAlias, "") << event.name;
        EXPECT_EQ(event.newAlias, "") << event.name;
        EXPECT_TRUE(sameObject(event.dataSource.get(), recordset.get()))
            << event.name << " carries the client's object";
    }

    // The local copy is the server's business alone: the same objects, the same content.
    EXPECT_EQ(localCopy().get(), database_.get());
    EXPECT_EQ(tableAt(database_.get(), 0).get(), firstBefore.get());
    ComBstr copyAfter;
    ASSERT_EQ(database_->get_Text(copyAfter.receive()), S_OK);
    EXPECT_EQ(copyAfter.view(), copyBefore.view());
    EXPECT_EQ(undoable(), 0u) << "no undo action";
}

TEST_F(DataSourceSetDataSource, ADataSetForOneTableTravelsAsItIsWithBothAliases)
{
    const ComPtr<sa::IPQXDataSet> dataSet = newDataSet(u"Orders");
    ASSERT_EQ(setDataSource(dataSet.get(), u"b", u"orders"), S_OK) << "aliases compare without case";

    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{272});
    EXPECT_EQ(textIn(bagValue(sentRequest_.get(), u"OldTableAlias")), "b");
    EXPECT_EQ(textIn(bagValue(sentRequest_.get(), u"NewTableAlias")), "orders");
    EXPECT_TRUE(sameObject(objectIn(bagValue(sentRequest_.get(), u"DataSourceObj")), dataSet.get()))
        << "a data set is not copied";
    const std::vector<HeardDataSourceEvent> heard = dataSink_->heard();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].oldAlias, "b");
    EXPECT_EQ(heard[1].newAlias, "orders");
    EXPECT_EQ(tables(), "A,B");
}

TEST_F(DataSourceSetDataSource, ARefusedRequestIsTheErrorAndTheSecondEventDoesNotFire)
{
    agent_->respond(272, FakeRemoteAgent::makeResult(static_cast<HRESULT>(0x80043001), nullptr, u"server refused"));
    EXPECT_EQ(setDataSource(newRecordset(2).get(), u"", u""), static_cast<HRESULT>(0x80043001));
    EXPECT_EQ(takeReported().description, u"server refused");
    EXPECT_EQ(dataSink_->names(), "OnDataSourceChanging");
}

// ---- AddDataSource ----

using DataSourceAddDataSource = DataSourceTest;

TEST_F(DataSourceAddDataSource, TheRepliedTablesAndLinksReplaceTheLocalOnesAndEachIsAnnounced)
{
    reply_ =
        ComPtr<IUnknown>(newDatabase({newTable(u"C", {{u"ID", wholeNumber}}), newTable(u"D", {{u"ID", wholeNumber}})},
                                     {newLink(u"C", u"D", {u"ID"}, {u"ID"})})
                             .get());
    const ComPtr<sa::IPQXDataSet> dataSet = newDataSet(u"C");

    ASSERT_EQ(addDataSource(dataSet.get()), S_OK);

    EXPECT_EQ(agent_->sentIds(), std::vector<LONG>{200});
    EXPECT_TRUE(sameObject(sentRequest_.get(), dataSet.get())) << "a data set passes unconverted";
    EXPECT_EQ(tables(), "C,D");
    EXPECT_EQ(links(), "C-D");
    EXPECT_EQ(localCopy().get(), database_.get()) << "the collections change, not the copy";
    EXPECT_EQ(heard(), (Texts{"Added(2,0,C)", "Added(2,1,D)", "Added(3,0,C-D)"}));
    EXPECT_EQ(undoable(), 0u) << "no undo action";
}

TEST_F(DataSourceAddDataSource, ARecordsetIsConvertedBeforeItIsSent)
{
    reply_ = ComPtr<IUnknown>(newDatabase({newTable(u"ADORecordset", {{u"ID", wholeNumber}})}).get());
    ASSERT_EQ(addDataSource(newRecordset(4).get()), S_OK);
    EXPECT_EQ(dataSetText(sentRequest_.get()), "DataSet: 4 rows, 2 columns");
    EXPECT_EQ(firstColumn(sentRequest_.get()), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(tables(), "ADORecordset");
    EXPECT_EQ(links(), "");
}

TEST_F(DataSourceAddDataSource, AnotherKindOfObjectIsRefusedWith17084AndNothingIsSent)
{
    EXPECT_EQ(addDataSource(newLink(u"A", u"B", {u"ID"}, {u"ID"}).get()), E_INVALIDARG);
    const Reported reported = takeReported();
    EXPECT_EQ(reported.description, u"The data source object is not supported.");
    EXPECT_EQ(reported.sourceFile, unit);
    EXPECT_EQ(heard(), Texts{});
    expectNothingHappened();
}

TEST_F(DataSourceAddDataSource, AReplyWithoutADatabaseFailsAndLeavesTheLocalCopyAsItWas)
{
    const struct {
        const char* what;
        ComPtr<IUnknown> reply;
    } cases[] = {{"no reply object", nullptr}, {"a table", ComPtr<IUnknown>(newTable(u"C", {}).get())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reply_ = c.reply;
        EXPECT_EQ(addDataSource(newDataSet(u"C").get()), E_NOINTERFACE);
        EXPECT_EQ(takeReported().hr, E_NOINTERFACE);
        EXPECT_EQ(tables(), "A,B");
        EXPECT_EQ(heard(), Texts{});
    }
}

TEST_F(DataSourceAddDataSource, AReportWithoutALocalCopyGetsOne)
{
    ASSERT_EQ(controller_->put_Database(nullptr), S_OK);
    reply_ = ComPtr<IUnknown>(newDatabase({newTable(u"C", {{u"ID", wholeNumber}})}).get());
    ASSERT_EQ(addDataSource(newDataSet(u"C").get()), S_OK);
    ASSERT_TRUE(localCopy());
    EXPECT_EQ(tables(), "C");
    EXPECT_EQ(heard(), (Texts{"Added(2,0,C)"}));
}

TEST_F(DataSourceAddDataSource, NoDataSourceIsEPointerAndNoAgentIs16897)
{
    EXPECT_EQ(controller_->AddDataSource(nullptr), E_POINTER);
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    EXPECT_EQ(addDataSource(newDataSet(u"C").get()), remoteAgentNotSet);
    EXPECT_EQ(takeReported().description, u"The remote agent is not set");
    EXPECT_EQ(tables(), "A,B");
}

}  // namespace
}  // namespace databasetest
