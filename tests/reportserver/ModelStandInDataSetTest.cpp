// The data-set stand-ins as a client uses them: created by CLSID and ProgID, their values read
// back as written, their lists holding the objects they are given in order, a record's values,
// the data set's table look-up and its one-line text.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace platform::reportserver::test {
namespace {

using com::ComBstr;
using com::ComPtr;
using com::ComVariant;

// Adds nothing to the base fixture. Each test builds the objects it needs in its own body, so no
// test depends on what another left behind.
class DataSetStandInTest : public ModelStandInFixture {};

// One creatable class: its CLSID, the ProgID that must resolve to that CLSID, and the interface
// asked for when the object is made.
struct DataSetClass {
    CLSID clsid;
    const char16_t* progId;
    IID iid;
};

TEST_F(DataSetStandInTest, EachClassIsMadeByItsClsidAndProgIdAndAnswersItsInterface)
{
    const DataSetClass classes[] = {
        {CLSID_DataSet, u"ReportServer.DataSet", sa::IPQXDataSet::iid},
        {CLSID_DataSetMetaData, u"ReportServer.DataSetMetaData", sa::IPQXDataSetMetaData::iid},
        {CLSID_DataSetFieldDefinition, u"ReportServer.DataSetFieldDefinition", sa::IPQXDataSetFieldDefinition::iid},
        {CLSID_DataSetRowset, u"ReportServer.DataSetRowset", sa::IPQXDataSetRowset::iid},
        {CLSID_DataSetBatch, u"ReportServer.DataSetBatch", sa::IPQXDataSetBatch::iid},
    };
    for (const DataSetClass& entry : classes) {
        SCOPED_TRACE(std::string(ComBstr(entry.progId).toUtf8()));
        // Starts as all zeros, so a look-up that writes nothing also shows up as a mismatch in the
        // comparison below and not just as a bad result code.
        CLSID fromProgId{};
        EXPECT_EQ(CLSIDFromProgID(entry.progId, &fromProgId), S_OK);
        EXPECT_EQ(fromProgId, entry.clsid);
        ComPtr<IUnknown> object;
        // Asks for the class's own interface in the creation call itself, so a class that can be
        // made but does not answer it fails here. It is an ASSERT because the next step calls
        // through the pointer; a failure ends the test and leaves the later rows unchecked.
        ASSERT_EQ(CoCreateInstance(entry.clsid, nullptr, CLSCTX_INPROC_SERVER, entry.iid, object.putVoid()), S_OK);
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(object->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    }
}

TEST_F(DataSetStandInTest, AFieldDefinitionKeepsWhatIsWrittenAndStartsEmpty)
{
    const auto definition = create<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition);
    ASSERT_TRUE(definition);
    ComBstr text;
    // Starts at 7 so that the 0 expected below must have been written by the getter.
    LONG number = 7;
    EXPECT_EQ(definition->get_Name(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"");
    EXPECT_EQ(definition->get_ValueType(&number), S_OK);
    EXPECT_EQ(number, 0);

    EXPECT_EQ(definition->put_Name(ComBstr(u"Gross").get()), S_OK);
    // The two numbers differ, as do the two texts, so a setter that stored into its neighbour's
    // place would be caught: a length read back as 11 would fail.
    EXPECT_EQ(definition->put_ValueType(11), S_OK);
    EXPECT_EQ(definition->put_Length(22), S_OK);
    EXPECT_EQ(definition->put_TableName(ComBstr(u"Weighings").get()), S_OK);
    EXPECT_EQ(definition->get_Name(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Gross");
    EXPECT_EQ(definition->get_TableName(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Weighings");
    EXPECT_EQ(definition->get_ValueType(&number), S_OK);
    EXPECT_EQ(number, 11);
    EXPECT_EQ(definition->get_Length(&number), S_OK);
    EXPECT_EQ(number, 22);
    EXPECT_EQ(definition->get_Length(nullptr), E_POINTER);
    EXPECT_EQ(definition->get_Name(nullptr), E_POINTER);
}

TEST_F(DataSetStandInTest, MetaDataHoldsTwoNamesAndOneListOfDefinitionsInOrder)
{
    const auto metaData = create<sa::IPQXDataSetMetaData>(CLSID_DataSetMetaData);
    ASSERT_TRUE(metaData);
    EXPECT_EQ(metaData->put_Name(ComBstr(u"Set").get()), S_OK);
    EXPECT_EQ(metaData->put_SourceName(ComBstr(u"Source").get()), S_OK);
    ComBstr text;
    EXPECT_EQ(metaData->get_Name(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Set");
    EXPECT_EQ(metaData->get_SourceName(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Source");

    ComPtr<sa::IPQXDataSetFieldDefinitions> first;
    ComPtr<sa::IPQXDataSetFieldDefinitions> second;
    // Fetches the list twice on purpose. Items are added through the first pointer and read
    // through the second, which works just because both lead to the one list that the meta data
    // holds.
    ASSERT_EQ(metaData->get_FieldDefinitions(first.put()), S_OK);
    ASSERT_EQ(metaData->get_FieldDefinitions(second.put()), S_OK);
    ASSERT_TRUE(first);
    EXPECT_TRUE(sameObject(first.get(), second.get()));

    // Reserving changes no count. After Reserve(2), a refused null and two real additions the
    // count is 2; had Reserve made items it would be 4.
    EXPECT_EQ(first->Reserve(-1), E_INVALIDARG);
    EXPECT_EQ(first->Reserve(2), S_OK);
    EXPECT_EQ(first->Add(nullptr), E_POINTER);
    const auto a = create<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition);
    const auto b = create<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition);
    EXPECT_EQ(first->Add(a.get()), S_OK);
    EXPECT_EQ(first->Add(b.get()), S_OK);
    LONG count = 0;
    EXPECT_EQ(second->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<sa::IPQXDataSetFieldDefinition> item;
    // Indexes start at 0: b was added second and is found at 1, and with two items 2 is the first
    // index past the end.
    ASSERT_EQ(second->get_Item(1, item.put()), S_OK);
    EXPECT_TRUE(sameObject(item.get(), b.get())) << "the list holds the object it was given, not a copy";
    // The pointer held b before this call, so finding it empty afterwards shows that a caller is
    // not left with the former definition when the index is bad.
    EXPECT_EQ(second->get_Item(2, item.put()), DISP_E_BADINDEX);
    EXPECT_FALSE(item);
    EXPECT_EQ(second->get_Item(-1, item.put()), DISP_E_BADINDEX);
}

TEST_F(DataSetStandInTest, RowsetInitChoosesItsOwnBatchSizeForMinusOneAndRefusesNonsense)
{
    // One call of Init with its two arguments, the result expected, and what the two getters
    // report afterwards, whether the call succeeded or not.
    struct Case {
        LONG recordCount;
        LONG batchSize;
        HRESULT expected;
        LONG countAfter;
        LONG sizeAfter;
    };
    // For both arguments -1 is accepted and anything lower refused. A record count of -1 is kept
    // as -1, while a batch size of -1 turns into 1000. A batch size of 0 is refused too. The
    // refused rows must still report 0 and 1000, so in {5, 0} the 5 may not be stored before the
    // batch size has been checked.
    const Case cases[] = {
        {5, 2, S_OK, 5, 2},
        {-1, -1, S_OK, -1, 1000},
        {0, 1, S_OK, 0, 1},
        {5, 0, E_INVALIDARG, 0, 1000},
        {5, -2, E_INVALIDARG, 0, 1000},
        {-2, 10, E_INVALIDARG, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordCount << ", " << c.batchSize);
        // A new rowset for each row, so that the values after a refused call are those of a fresh
        // object and not left over from the row before.
        const auto rowset = create<sa::IPQXDataSetRowset>(CLSID_DataSetRowset);
        ASSERT_TRUE(rowset);
        EXPECT_EQ(rowset->Init(c.recordCount, c.batchSize), c.expected);
        // No row expects 99, so a getter that leaves its argument alone fails the comparison.
        LONG count = 99;
        LONG size = 99;
        EXPECT_EQ(rowset->get_RecordCount(&count), S_OK);
        EXPECT_EQ(rowset->get_BatchSize(&size), S_OK);
        EXPECT_EQ(count, c.countAfter);
        EXPECT_EQ(size, c.sizeAfter);
    }
}

TEST_F(DataSetStandInTest, RowsetHoldsTheDefinitionsItIsGivenAndItsOwnBatches)
{
    const auto rowset = create<sa::IPQXDataSetRowset>(CLSID_DataSetRowset);
    ASSERT_TRUE(rowset);
    ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
    // An unset list is answered with success and a null pointer, so a caller has to test the
    // pointer and not just the result code.
    EXPECT_EQ(rowset->get_FieldDefinitions(definitions.put()), S_OK);
    EXPECT_FALSE(definitions) << "none until set";

    const auto metaData = create<sa::IPQXDataSetMetaData>(CLSID_DataSetMetaData);
    ComPtr<sa::IPQXDataSetFieldDefinitions> given;
    ASSERT_EQ(metaData->get_FieldDefinitions(given.put()), S_OK);
    // The rowset takes the very list that belongs to the meta data; from here on both objects
    // refer to it, and a definition added through one is seen through the other.
    EXPECT_EQ(rowset->put_FieldDefinitions(given.get()), S_OK);
    EXPECT_EQ(rowset->get_FieldDefinitions(definitions.put()), S_OK);
    ASSERT_TRUE(definitions);
    EXPECT_TRUE(sameObject(definitions.get(), given.get()));

    // The same lower limit as in Init applies when the count is set alone: -2 is refused.
    EXPECT_EQ(rowset->put_RecordCount(-2), E_INVALIDARG);
    EXPECT_EQ(rowset->put_RecordCount(12), S_OK);
    LONG count = 0;
    EXPECT_EQ(rowset->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 12);

    ComPtr<sa::IPQXDataSetBatches> batches;
    // Unlike the definitions, the batches need no setting first: a new rowset already has a list
    // to add to.
    ASSERT_EQ(rowset->get_Batches(batches.put()), S_OK);
    ASSERT_TRUE(batches);
    const auto batch = create<sa::IPQXDataSetBatch>(CLSID_DataSetBatch);
    EXPECT_EQ(batches->Add(nullptr), E_POINTER);
    EXPECT_EQ(batches->Add(batch.get()), S_OK);
    ComPtr<sa::IPQXDataSetBatches> again;
    ASSERT_EQ(rowset->get_Batches(again.put()), S_OK);
    // The variable still holds 12 from the record count, so the 1 must come from this call. The
    // batch was added through the first pointer, which shows that the rowset hands out its own
    // list and not a snapshot.
    EXPECT_EQ(again->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    ComPtr<sa::IPQXDataSetBatch> item;
    ASSERT_EQ(again->get_Item(0, item.put()), S_OK);
    EXPECT_TRUE(sameObject(item.get(), batch.get()));
}

TEST_F(DataSetStandInTest, ABatchHandsOutNewRecordsThatKeepTheirValues)
{
    const auto batch = create<sa::IPQXDataSetBatch>(CLSID_DataSetBatch);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->put_FirstRow(2000), S_OK);
    EXPECT_EQ(batch->put_Size(1000), S_OK);
    LONG number = 0;
    EXPECT_EQ(batch->get_FirstRow(&number), S_OK);
    EXPECT_EQ(number, 2000);
    EXPECT_EQ(batch->get_Size(&number), S_OK);
    EXPECT_EQ(number, 1000);

    ComPtr<sa::IPQXDataSetRecords> records;
    ASSERT_EQ(batch->get_Records(records.put()), S_OK);
    ASSERT_TRUE(records);
    ComPtr<sa::IPQXRecord> record;
    // AddNew makes the record, appends it and hands it out in one call; the same object is then
    // found at index 0 with no separate addition.
    ASSERT_EQ(records->AddNew(record.put()), S_OK);
    ASSERT_TRUE(record);
    // Without a place for the result nothing may be appended, which is why the count below is
    // still 1.
    EXPECT_EQ(records->AddNew(nullptr), E_POINTER);
    EXPECT_EQ(records->get_Count(&number), S_OK);
    EXPECT_EQ(number, 1);
    ComPtr<sa::IPQXRecord> item;
    ASSERT_EQ(records->get_Item(0, item.put()), S_OK);
    EXPECT_TRUE(sameObject(item.get(), record.get()));
    EXPECT_EQ(records->get_Item(1, item.put()), DISP_E_BADINDEX);

    EXPECT_EQ(record->get_Count(&number), S_OK);
    EXPECT_EQ(number, 0) << "a new record holds no values";
    // Setting the count resizes the record. With 3, indexes 0 to 2 are valid and the new places
    // are VT_EMPTY. Writing at 3 is refused, as a write does not make the record grow.
    EXPECT_EQ(record->put_Count(3), S_OK);
    ComVariant value;
    EXPECT_EQ(record->get_Value(2, value.receive()), S_OK);
    EXPECT_EQ(value.type(), VT_EMPTY);
    EXPECT_EQ(record->put_Value(1, ComVariant(u"Truck 7").get()), S_OK);
    EXPECT_EQ(record->put_Value(3, ComVariant(std::int32_t{1}).get()), DISP_E_BADINDEX);
    EXPECT_EQ(record->get_Value(1, value.receive()), S_OK);
    ASSERT_EQ(value.type(), VT_BSTR);
    EXPECT_EQ(com::bstrView(value.get().bstrVal), u"Truck 7");
    EXPECT_EQ(record->get_Value(-1, value.receive()), DISP_E_BADINDEX);
    // With a count of 1 just index 0 remains, so the text written at index 1 can no longer be
    // reached.
    EXPECT_EQ(record->put_Count(1), S_OK);
    EXPECT_EQ(record->get_Value(1, value.receive()), DISP_E_BADINDEX) << "shrinking drops the later values";
    EXPECT_EQ(record->put_Count(-1), E_INVALIDARG);
    EXPECT_EQ(record->Clear(), S_OK);
    EXPECT_EQ(record->get_Count(&number), S_OK);
    EXPECT_EQ(number, 0);
}

// A data set of `columns` definitions of the table and a row store counting `rows`.
ComPtr<sa::IPQXDataSet> dataSetOf(const char16_t* table, LONG columns, LONG rows)
{
    // The checks in this helper are EXPECTs because gtest's ASSERT macros work just in functions
    // that return void. A failure is reported, but the data set is still returned to the caller.
    const auto dataSet = create<sa::IPQXDataSet>(CLSID_DataSet);
    const auto metaData = create<sa::IPQXDataSetMetaData>(CLSID_DataSetMetaData);
    const auto rowset = create<sa::IPQXDataSetRowset>(CLSID_DataSetRowset);
    ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
    EXPECT_EQ(metaData->get_FieldDefinitions(definitions.put()), S_OK);
    // The definitions get a table name and nothing else, which is enough here: the text counts
    // them and HasTable reads their table names.
    for (LONG i = 0; i < columns; ++i) {
        const auto definition = create<sa::IPQXDataSetFieldDefinition>(CLSID_DataSetFieldDefinition);
        EXPECT_EQ(definition->put_TableName(ComBstr(table).get()), S_OK);
        EXPECT_EQ(definitions->Add(definition.get()), S_OK);
    }
    // Sets the row count as a bare number, with the batch size left to the rowset. No batch or
    // record is added, so the row figure in the data set's text comes from this count.
    EXPECT_EQ(rowset->Init(rows, -1), S_OK);
    EXPECT_EQ(dataSet->put_MetaData(metaData.get()), S_OK);
    EXPECT_EQ(dataSet->put_Rowset(rowset.get()), S_OK);
    return dataSet;
}

TEST_F(DataSetStandInTest, TheTextGivesRowsAndColumnsAndCountsMissingPartsAsNone)
{
    const auto bare = create<sa::IPQXDataSet>(CLSID_DataSet);
    ASSERT_TRUE(bare);
    ComPtr<sa::IPQXDataSetMetaData> metaData;
    EXPECT_EQ(bare->get_MetaData(metaData.put()), S_OK);
    EXPECT_FALSE(metaData);
    EXPECT_EQ(textOf(bare.get()), u"DataSet: 0 rows, 0 columns");

    // Different numbers for columns and rows, passed in that order, would reveal the two being
    // mixed up in the text, which names the rows first.
    const auto full = dataSetOf(u"Weighings", 2, 3);
    EXPECT_EQ(textOf(full.get()), u"DataSet: 3 rows, 2 columns");
    EXPECT_EQ(full->get_Text(nullptr), E_POINTER);
}

TEST_F(DataSetStandInTest, HasTableLooksAtTheDefinitionsTableNamesWithoutRegardToCase)
{
    const auto dataSet = dataSetOf(u"Weighings", 2, 0);
    struct Case {
        const char16_t* alias;
        VARIANT_BOOL expected;
    };
    const Case cases[] = {
        {u"Weighings", VARIANT_TRUE}, {u"WEIGHINGS", VARIANT_TRUE}, {u"Trucks", VARIANT_FALSE}, {u"", VARIANT_FALSE}};
    for (const Case& c : cases) {
        // 7 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so the answer
        // must have been written by the call even when it is no.
        VARIANT_BOOL has = 7;
        EXPECT_EQ(dataSet->HasTable(ComBstr(c.alias).get(), &has), S_OK);
        EXPECT_EQ(has, c.expected) << ComBstr(c.alias).toUtf8();
    }
    const auto bare = create<sa::IPQXDataSet>(CLSID_DataSet);
    VARIANT_BOOL has = 7;
    EXPECT_EQ(bare->HasTable(ComBstr(u"Weighings").get(), &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE) << "no meta data, no table";
    EXPECT_EQ(bare->HasTable(nullptr, nullptr), E_POINTER);
}

TEST_F(DataSetStandInTest, MembersAreReachedLateBoundByName)
{
    const auto dataSet = dataSetOf(u"Weighings", 1, 4);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(dataSet->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
    // GetIDsOfNames takes pointers to non-const characters, so the name is held in a writable
    // array instead of being passed as a literal.
    OLECHAR name[] = u"Text";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    // Reading a property without arguments still needs a DISPPARAMS; the empty one says that there
    // are none.
    DISPPARAMS none{};
    ComVariant result;
    ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.receive(), nullptr, nullptr), S_OK);
    ASSERT_EQ(result.type(), VT_BSTR);
    // The wording does not change with the number: a single definition still gives "1 columns".
    EXPECT_EQ(com::bstrView(result.get().bstrVal), u"DataSet: 4 rows, 1 columns");
}

}  // namespace
}  // namespace platform::reportserver::test
