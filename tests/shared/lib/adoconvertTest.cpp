// adoconvert: the data type of every column mapped to its value kind and length, and recordsets
// turned into data sets of the report server's own stand-ins (served from the built library by
// CLSID, as the conversion creates them): supported and skipped columns, missing values, batches,
// conversion of values whose type differs, and the failures that leave no data set.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Currency.h"
#include "reportserver/testing/MemoryRecordset.h"
#include "shared/lib/adoconvert.h"
#include "tests/shared/lib/modelTestSupport.h"
#include "tests/shared/lib/sa_errorTestSupport.h"
#include "tests/support/LibraryClasses.h"

namespace adoconvert::test {
namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::testing::makeMemoryRecordset;
using platform::reportserver::testing::MemoryColumn;
using platform::reportserver::testing::MemoryRecordsetContent;
using platform::reportserver::testing::MemoryRow;
using sa_error::test::raised;

// Primary language 0x09 with sublanguage 2 (0x0800): English as written in the United Kingdom,
// where text dates read day first. The date in the locale test depends on it.
constexpr LCID englishGb = 0x0809;

// One row of a mapping table: adoType and size go into MapAdoFieldType, valueType and length are
// what must come out.
struct MappingCase {
    LONG adoType;
    LONG size;
    LONG valueType;
    LONG length;
};

// For most kinds the length is fixed whatever size the column states: a 16-byte adDecimal and a
// 19-byte adNumeric both become kind 6 with length 8. Text takes two bytes per character plus one
// more character, so size 10 gives (10 + 1) * 2 = 22. adGUID is also kind 11 but does not follow
// that rule: size 16 would give 34, and 102 is expected.
TEST(AdoConvertMapTest, EveryDataTypeOfTheTableGivesItsValueKindAndLength)
{
    const MappingCase cases[] = {
        {ado::adSmallInt, 2, 2, 2},         {ado::adInteger, 4, 4, 4},         {ado::adSingle, 4, 6, 8},
        {ado::adDouble, 8, 6, 8},           {ado::adDecimal, 16, 6, 8},        {ado::adBigInt, 8, 6, 8},
        {ado::adUnsignedBigInt, 8, 6, 8},   {ado::adNumeric, 19, 6, 8},        {ado::adVarNumeric, 19, 6, 8},
        {ado::adCurrency, 8, 7, 8},         {ado::adDate, 8, 15, 8},           {ado::adFileTime, 8, 15, 8},
        {ado::adDBTimeStamp, 16, 15, 8},    {ado::adBSTR, 10, 11, 22},         {ado::adChar, 10, 11, 22},
        {ado::adWChar, 10, 11, 22},         {ado::adVarChar, 10, 11, 22},      {ado::adLongVarChar, 10, 11, 22},
        {ado::adVarWChar, 10, 11, 22},      {ado::adLongVarWChar, 10, 11, 22}, {ado::adError, 4, 5, 4},
        {ado::adUnsignedInt, 4, 5, 4},      {ado::adBoolean, 2, 8, 2},         {ado::adVariant, 40, 11, 40},
        {ado::adPropVariant, 40, 11, 40},   {ado::adTinyInt, 1, 0, 1},         {ado::adUnsignedTinyInt, 1, 1, 1},
        {ado::adUnsignedSmallInt, 2, 3, 2}, {ado::adGUID, 16, 11, 102},        {ado::adDBDate, 6, 9, 8},
        {ado::adDBTime, 6, 10, 8},
    };
    // Non-fatal checks let the loop run through the whole table, and the streamed adoType tells
    // which row failed.
    for (const MappingCase& c : cases) {
        const AdoFieldMapping mapping = MapAdoFieldType(c.adoType, c.size);
        // The flag has to be checked by itself, because kind 0 is a valid result (adTinyInt) and
        // so cannot stand for "unsupported".
        EXPECT_TRUE(mapping.supported) << c.adoType;
        EXPECT_EQ(mapping.valueType, c.valueType) << c.adoType;
        EXPECT_EQ(mapping.length, c.length) << c.adoType;
    }
}

// Text length is (size + 1) * 2 with a ceiling of 131070, which size 65534 reaches exactly: 65535
// * 2. Size 70000 is cut to the ceiling, and a negative size gives the ceiling too, since nothing
// shorter is known to be enough. Size 0 still gives 2. Variants work the other way round, with a
// floor: 4 and -1 both rise to 16, while the 40 in the table above stays 40.
TEST(AdoConvertMapTest, TextAndVariantLengthsFollowTheSizeAndReadANegativeOneAsUnknown)
{
    const MappingCase cases[] = {
        {ado::adVarWChar, 70000, 11, 131070}, {ado::adVarWChar, 65534, 11, 131070}, {ado::adVarWChar, 10, 11, 22},
        {ado::adVarWChar, 0, 11, 2},          {ado::adVarWChar, -1, 11, 131070},    {ado::adChar, -1, 11, 131070},
        {ado::adVariant, 4, 11, 16},          {ado::adVariant, 16, 11, 16},         {ado::adVariant, -1, 11, 16},
        {ado::adPropVariant, -5, 11, 16},
    };
    for (const MappingCase& c : cases) {
        const AdoFieldMapping mapping = MapAdoFieldType(c.adoType, c.size);
        EXPECT_TRUE(mapping.supported);
        EXPECT_EQ(mapping.length, c.length) << c.adoType << " of size " << c.size;
    }
}

TEST(AdoConvertMapTest, OtherDataTypesAreNotSupported)
{
    // The list mixes named types with bare numbers, one of them negative, so that an unknown code
    // is shown to take the same path as a known but unsupported one.
    for (const LONG type : {LONG{ado::adEmpty}, LONG{ado::adIDispatch}, LONG{ado::adIUnknown}, LONG{ado::adBinary},
                            LONG{ado::adUserDefined}, LONG{ado::adChapter}, LONG{ado::adVarBinary},
                            LONG{ado::adLongVarBinary}, LONG{1}, LONG{-3}, LONG{9999}}) {
        const AdoFieldMapping mapping = MapAdoFieldType(type, 8);
        EXPECT_FALSE(mapping.supported) << type;
        // An unsupported type is marked three ways at once: the flag is false, the kind is 255 and
        // the length 0, even though a size of 8 was passed in.
        EXPECT_EQ(mapping.valueType, 255) << type;
        EXPECT_EQ(mapping.length, 0) << type;
    }
}

// What a converted data set holds, read back through its interfaces.
struct Definition {
    std::u16string name;
    LONG valueType = 0;
    LONG length = 0;
    std::u16string tableName;
};
// The inner vectors are the records in row order, each holding its values in the order of the
// definitions.
struct Batch {
    LONG firstRow = 0;
    LONG size = 0;
    std::vector<std::vector<ComVariant>> records;
};
// Holds plain copies rather than interface pointers, so a test can examine it after the data set
// itself has been released.
struct Contents {
    std::u16string name;
    std::u16string sourceName;
    std::vector<Definition> definitions;
    // The figure the row store reports, kept apart from the records found in the batches so that a
    // test can compare the two.
    LONG recordCount = 0;
    LONG batchSize = 0;
    std::vector<Batch> batches;
};

// Calls a BSTR getter given as a member pointer and copies the text out before the ComBstr goes
// out of scope. Object and Interface are deduced separately, so the getter may belong to a base of
// the object's type.
template <typename Object, typename Interface>
std::u16string readText(Object* object, HRESULT (Interface::*get)(BSTR*))
{
    ComBstr text;
    EXPECT_EQ((object->*get)(text.receive()), S_OK);
    return text.toU16String();
}

// Walks the data set from the meta data to the definitions, then from the row store to batches,
// records and values. It returns a value, so the fatal ASSERT macros cannot be used here; failed
// calls are recorded with EXPECT and the walk goes on. Without meta data or a row store it stops
// early and returns empty contents.
Contents contentsOf(sa::IPQXDataSet* dataSet)
{
    Contents contents;
    ComPtr<sa::IPQXDataSetMetaData> metaData;
    ComPtr<sa::IPQXDataSetRowset> rowset;
    EXPECT_EQ(dataSet->get_MetaData(metaData.put()), S_OK);
    EXPECT_EQ(dataSet->get_Rowset(rowset.put()), S_OK);
    if (!metaData || !rowset) {
        ADD_FAILURE() << "the data set lacks its meta data or row store";
        return contents;
    }
    contents.name = readText(metaData.get(), &sa::IPQXDataSetMetaData::get_Name);
    contents.sourceName = readText(metaData.get(), &sa::IPQXDataSetMetaData::get_SourceName);
    ComPtr<sa::IPQXDataSetFieldDefinitions> definitions;
    EXPECT_EQ(metaData->get_FieldDefinitions(definitions.put()), S_OK);
    ComPtr<sa::IPQXDataSetFieldDefinitions> rowsetDefinitions;
    EXPECT_EQ(rowset->get_FieldDefinitions(rowsetDefinitions.put()), S_OK);
    // Compares the pointers, not the contents: both sides must hand out the very same collection
    // object, and an equal copy would fail.
    EXPECT_EQ(definitions.get(), rowsetDefinitions.get()) << "the row store follows the meta data's definitions";
    LONG count = 0;
    EXPECT_EQ(definitions->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXDataSetFieldDefinition> item;
        EXPECT_EQ(definitions->get_Item(i, item.put()), S_OK);
        Definition definition;
        definition.name = readText(item.get(), &sa::IPQXDataSetFieldDefinition::get_Name);
        definition.tableName = readText(item.get(), &sa::IPQXDataSetFieldDefinition::get_TableName);
        EXPECT_EQ(item->get_ValueType(&definition.valueType), S_OK);
        EXPECT_EQ(item->get_Length(&definition.length), S_OK);
        contents.definitions.push_back(std::move(definition));
    }
    EXPECT_EQ(rowset->get_RecordCount(&contents.recordCount), S_OK);
    EXPECT_EQ(rowset->get_BatchSize(&contents.batchSize), S_OK);
    ComPtr<sa::IPQXDataSetBatches> batches;
    EXPECT_EQ(rowset->get_Batches(batches.put()), S_OK);
    EXPECT_EQ(batches->get_Count(&count), S_OK);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXDataSetBatch> item;
        EXPECT_EQ(batches->get_Item(i, item.put()), S_OK);
        Batch batch;
        EXPECT_EQ(item->get_FirstRow(&batch.firstRow), S_OK);
        EXPECT_EQ(item->get_Size(&batch.size), S_OK);
        ComPtr<sa::IPQXDataSetRecords> records;
        EXPECT_EQ(item->get_Records(records.put()), S_OK);
        LONG recordCount = 0;
        EXPECT_EQ(records->get_Count(&recordCount), S_OK);
        for (LONG r = 0; r < recordCount; ++r) {
            ComPtr<sa::IPQXRecord> record;
            EXPECT_EQ(records->get_Item(r, record.put()), S_OK);
            LONG values = 0;
            EXPECT_EQ(record->get_Count(&values), S_OK);
            // The row gets its full size first, because each get_Value below writes straight into
            // its own slot.
            std::vector<ComVariant> row(static_cast<std::size_t>(values));
            for (LONG v = 0; v < values; ++v) {
                EXPECT_EQ(record->get_Value(v, row[static_cast<std::size_t>(v)].receive()), S_OK);
            }
            batch.records.push_back(std::move(row));
        }
        contents.batches.push_back(std::move(batch));
    }
    return contents;
}

// Checks the type before touching bstrVal: in a variant of another type that union member is not a
// string pointer. A mismatch is recorded as a failure and read as empty text, so the test goes on.
std::u16string text(const ComVariant& value)
{
    EXPECT_EQ(value.type(), VT_BSTR);
    return value.type() == VT_BSTR ? std::u16string(platform::com::bstrView(value.get().bstrVal)) : u"";
}

class AdoConvertTest : public ::testing::Test {
protected:
    // Serves the classes before each test, as the conversion creates its objects by CLSID. A fatal
    // failure here makes GoogleTest skip the test body, so a class that cannot be served shows up
    // as such and not as a failed conversion.
    void SetUp() override
    {
        for (const CLSID& clsid :
             {CLSID_DataSet, CLSID_DataSetMetaData, CLSID_DataSetFieldDefinition, CLSID_DataSetRowset}) {
            ASSERT_TRUE(served_.addFrom(REPORTSERVER_LIBRARY, clsid));
        }
        ASSERT_TRUE(served_.addFrom(REPORTSERVER_LIBRARY, CLSID_DataSetBatch));
    }

    // Builds an in-memory source from columns and rows. With countUnknown set, the source answers
    // -1 when asked for its record count.
    static ComPtr<ado::Recordset> recordset(std::vector<MemoryColumn> columns, std::vector<MemoryRow> rows,
                                            bool countUnknown = false)
    {
        ComPtr<ado::Recordset> made;
        EXPECT_EQ(
            makeMemoryRecordset(MemoryRecordsetContent{std::move(columns), std::move(rows), countUnknown}, made.put()),
            S_OK);
        return made;
    }

    // For conversions expected to succeed: a raised _com_error or a null data set becomes a test
    // failure with empty contents, which the callers' ASSERTs on sizes then stop at. Tests that
    // expect an error call ConvertRecordsetToDataSet directly through raised instead.
    static Contents convert(ado::Recordset* source, LCID lcid = englishGb)
    {
        ComPtr<sa::IPQXDataSet> dataSet;
        try {
            dataSet = ConvertRecordsetToDataSet(source, lcid);
        } catch (const _com_error& error) {
            ADD_FAILURE() << "raised 0x" << std::hex << error.Error();
            return {};
        }
        if (!dataSet) {
            ADD_FAILURE() << "no data set";
            return {};
        }
        return contentsOf(dataSet.get());
    }

    // GoogleTest constructs a new fixture for each test, so a class added by one test goes into
    // that test's own object.
    testsupport::ServedClasses served_;
};

TEST_F(AdoConvertTest, ColumnsBecomeDefinitionsAndRowsRecordsOfOneBatch)
{
    const auto source = recordset({{u"Plate", ado::adVarWChar, 10}, {u"Net", ado::adInteger, 4}},
                                  {{ComVariant(u"B 1"), ComVariant(std::int32_t{5200})},
                                   {ComVariant(u"B 2"), ComVariant(std::int32_t{0})},
                                   {ComVariant(u"B 3"), ComVariant(std::int32_t{-7})}});
    const Contents contents = convert(source.get());
    EXPECT_EQ(contents.name, u"ADORecordset");
    EXPECT_EQ(contents.sourceName, u"ADORecordset");
    ASSERT_EQ(contents.definitions.size(), 2u);
    EXPECT_EQ(contents.definitions[0].name, u"Plate");
    EXPECT_EQ(contents.definitions[0].valueType, 11);
    EXPECT_EQ(contents.definitions[0].length, 22);
    EXPECT_EQ(contents.definitions[0].tableName, u"ADORecordset");
    EXPECT_EQ(contents.definitions[1].name, u"Net");
    EXPECT_EQ(contents.definitions[1].valueType, 4);
    EXPECT_EQ(contents.definitions[1].length, 4);
    EXPECT_EQ(contents.recordCount, 3);
    ASSERT_EQ(contents.batches.size(), 1u);
    EXPECT_EQ(contents.batches[0].firstRow, 0);
    // A batch's size is the row store's batch size, not the number of records in it; that number
    // is checked separately as 3.
    EXPECT_EQ(contents.batches[0].size, contents.batchSize);
    ASSERT_EQ(contents.batches[0].records.size(), 3u);
    // The last row is the telling one: it shows that the copy ran to the end in order, and its -7
    // that the sign survives.
    const std::vector<ComVariant>& last = contents.batches[0].records[2];
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(text(last[0]), u"B 3");
    ASSERT_EQ(last[1].type(), VT_I4);
    EXPECT_EQ(last[1].get().lVal, -7);
}

// Once Picture is dropped, Plate is column 2 in the source but definition 1 in the data set. A
// conversion using one index for both would store "binary" under Plate or write past the record's
// two values.
TEST_F(AdoConvertTest, AnUnsupportedColumnBetweenTwoIsSkippedAndTheOthersKeepTheirOwnValues)
{
    const auto source =
        recordset({{u"Id", ado::adInteger, 4}, {u"Picture", ado::adLongVarBinary, 100}, {u"Plate", ado::adVarWChar, 8}},
                  {{ComVariant(std::int32_t{1}), ComVariant(u"binary"), ComVariant(u"K 7")},
                   {ComVariant(std::int32_t{2}), ComVariant(u"binary"), ComVariant(u"K 8")}});
    const Contents contents = convert(source.get());
    ASSERT_EQ(contents.definitions.size(), 2u);
    EXPECT_EQ(contents.definitions[0].name, u"Id");
    EXPECT_EQ(contents.definitions[1].name, u"Plate");
    ASSERT_EQ(contents.batches.size(), 1u);
    ASSERT_EQ(contents.batches[0].records.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
        const std::vector<ComVariant>& record = contents.batches[0].records[r];
        ASSERT_EQ(record.size(), 2u) << "one value per definition";
        ASSERT_EQ(record[0].type(), VT_I4);
        // The Ids are 1 and 2, so record r must hold r + 1; this ties each record to its source
        // row.
        EXPECT_EQ(record[0].get().lVal, static_cast<LONG>(r + 1));
        EXPECT_EQ(text(record[1]), r == 0 ? u"K 7" : u"K 8");
    }
}

// Covers both forms of a missing value, VT_NULL and VT_EMPTY. Automation's own conversion refuses
// VT_NULL and turns VT_EMPTY into 0 for a number, so passing them through it would either fail the
// row or make a missing weight look like a real zero.
TEST_F(AdoConvertTest, MissingValuesAreStoredAsTheyAreNotConverted)
{
    ComVariant null;
    // The type is set through the raw slot; VT_NULL needs no payload.
    null.receive()->vt = VT_NULL;
    // The integer 3 in the date column stands between two missing values, showing that the choice
    // to convert is made per value and not per row.
    const auto source = recordset({{u"Net", ado::adInteger, 4}, {u"When", ado::adDate, 8}, {u"Plate", ado::adBSTR, 8}},
                                  {{null, null, null}, {ComVariant(), ComVariant(std::int32_t{3}), null}});
    const Contents contents = convert(source.get());
    ASSERT_EQ(contents.batches.size(), 1u);
    ASSERT_EQ(contents.batches[0].records.size(), 2u);
    for (const ComVariant& value : contents.batches[0].records[0]) {
        EXPECT_EQ(value.type(), VT_NULL);
    }
    EXPECT_EQ(contents.batches[0].records[1][0].type(), VT_EMPTY);
    EXPECT_EQ(contents.batches[0].records[1][1].type(), VT_DATE) << "a present value is still converted";
    EXPECT_EQ(contents.batches[0].records[1][2].type(), VT_NULL);
}

TEST_F(AdoConvertTest, AnEmptyRecordsetGivesTheDefinitionsAndNoBatchWithoutBeingMoved)
{
    // The in-memory recordset refuses MoveFirst when empty, as a real source does: a conversion
    // that moved it would fail here.
    const auto source = recordset({{u"Net", ado::adInteger, 4}, {u"Plate", ado::adVarWChar, 8}}, {});
    const Contents contents = convert(source.get());
    // The definitions come from the columns alone, so they are there even though no row was read
    // and no batch was made.
    EXPECT_EQ(contents.definitions.size(), 2u);
    EXPECT_TRUE(contents.batches.empty());
    EXPECT_EQ(contents.recordCount, 0);
}

// Tests both sides of the batch boundary. Were the size 50, then 50 rows must give one full batch
// and no empty second one, while 51 rows give a second batch with first row 50 and a single
// record.
TEST_F(AdoConvertTest, RowsFillBatchesOfTheRowStoresSizeAndOneMoreStartsAnother)
{
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(extra);
        // The row store's own batch size, read from a fresh one.
        const Contents probe = convert(recordset({{u"N", ado::adInteger, 4}}, {}).get());
        // Also stops the test if the probe conversion failed, since empty contents carry a batch
        // size of 0 and size - 1 below would wrap around.
        ASSERT_GE(probe.batchSize, 1);
        const auto size = static_cast<std::size_t>(probe.batchSize);
        std::vector<MemoryRow> rows;
        for (std::size_t i = 0; i < size + extra; ++i) {
            // Each value equals its row index, so a value read back tells which source row it came
            // from.
            rows.push_back({ComVariant(static_cast<std::int32_t>(i))});
        }
        // The temporary recordset lives until the end of the full expression, so the raw pointer
        // stays valid for the whole conversion.
        const Contents contents = convert(recordset({{u"N", ado::adInteger, 4}}, std::move(rows)).get());
        ASSERT_EQ(contents.batches.size(), 1 + extra);
        EXPECT_EQ(contents.batches[0].records.size(), size) << "the first batch is full";
        EXPECT_EQ(contents.batches[0].records.back()[0].get().lVal, static_cast<LONG>(size - 1));
        if (extra == 1) {
            EXPECT_EQ(contents.batches[1].firstRow, static_cast<LONG>(size));
            ASSERT_EQ(contents.batches[1].records.size(), 1u);
            EXPECT_EQ(contents.batches[1].records[0][0].get().lVal, static_cast<LONG>(size));
        }
        EXPECT_EQ(contents.recordCount, static_cast<LONG>(size + extra));
    }
}

TEST_F(AdoConvertTest, ValuesOfAnotherTypeAreConvertedToTheColumnsUnderTheLocale)
{
    // Filled by hand to get a 16-bit integer, which has to be widened to the VT_I4 of the Net
    // column. The Kept column already holds a VT_I4 and shows that a matching value comes through
    // unchanged.
    ComVariant small;
    VARIANT* slot = small.receive();
    slot->vt = VT_I2;
    slot->iVal = 42;
    const auto source =
        recordset({{u"Net", ado::adInteger, 4},
                   {u"When", ado::adDate, 8},
                   {u"Price", ado::adCurrency, 8},
                   {u"Kept", ado::adInteger, 4}},
                  {{small, ComVariant(u"14/07/2003"), ComVariant(CY{125000}), ComVariant(std::int32_t{9})}});
    const Contents contents = convert(source.get(), englishGb);
    ASSERT_EQ(contents.batches.size(), 1u);
    ASSERT_EQ(contents.batches[0].records.size(), 1u);
    const std::vector<ComVariant>& record = contents.batches[0].records[0];
    ASSERT_EQ(record[0].type(), VT_I4);
    EXPECT_EQ(record[0].get().lVal, 42);
    ASSERT_EQ(record[1].type(), VT_DATE);
    // Automation dates count days from 30 December 1899. 1 January 2003 is day 37622, and 14 July
    // lies 194 days later, which gives 37816.
    EXPECT_DOUBLE_EQ(record[1].get().date, 37816.0) << "14 July 2003, day first as in en-GB";
    ASSERT_EQ(record[2].type(), VT_R8) << "a currency column holds reals";
    // CY counts ten-thousandths, so 125000 is 12.5. The value is stored as a real although the
    // column's kind is 7 and not the 6 of the floating-point types.
    EXPECT_DOUBLE_EQ(record[2].get().dblVal, 12.5);
    ASSERT_EQ(record[3].type(), VT_I4);
    EXPECT_EQ(record[3].get().lVal, 9);
}

TEST_F(AdoConvertTest, ACountTheSourceWithholdsEndsAsTheRowsCopied)
{
    const auto source =
        recordset({{u"N", ado::adInteger, 4}},
                  {{ComVariant(std::int32_t{1})}, {ComVariant(std::int32_t{2})}, {ComVariant(std::int32_t{3})}}, true);
    // Starts at 0 so that the -1 checked below must come from the source. Without this check the
    // test could pass on a source that does tell its count.
    LONG told = 0;
    ASSERT_EQ(source->get_RecordCount(&told), S_OK);
    ASSERT_EQ(told, -1);
    const Contents contents = convert(source.get());
    // The -1 must not reach the row store: the final count is that of the rows actually copied.
    EXPECT_EQ(contents.recordCount, 3);
    ASSERT_EQ(contents.batches.size(), 1u);
    EXPECT_EQ(contents.batches[0].records.size(), 3u);
}

TEST_F(AdoConvertTest, AValueThatDoesNotConvertFailsTheWholeConversion)
{
    // The first row converts and the second cannot, as "heavy" is no number, so the error comes
    // after a good row. The call must then raise rather than return a data set holding only that
    // row.
    const auto source =
        recordset({{u"Net", ado::adInteger, 4}}, {{ComVariant(std::int32_t{1})}, {ComVariant(u"heavy")}});
    const _com_error error = raised([&] { (void)ConvertRecordsetToDataSet(source.get(), englishGb); });
    EXPECT_TRUE(FAILED(error.Error()));
    EXPECT_NE(error.ErrorInfo(), nullptr) << "raised with an error object";
}

TEST_F(AdoConvertTest, ANullRecordsetIsRefused)
{
    EXPECT_EQ(raised([] { (void)ConvertRecordsetToDataSet(nullptr, englishGb); }).Error(), E_POINTER);
}

// A row store that gives a batch size of 0 and refuses its batch list: the conversion must stop
// at the size, before it asks for the list or reads any row.
class ZeroBatchRowset final
    : public platform::com::ComObject<ZeroBatchRowset, model::test::DispatchStub<sa::IPQXDataSetRowset>> {
public:
    ZeroBatchRowset() = default;
    // Accepts whatever it is given, as do the setters below, so that the batch size is the first
    // thing the conversion can object to.
    HRESULT Init(LONG, LONG) override { return S_OK; }
    HRESULT get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) override
    {
        *definitions = nullptr;
        return S_OK;
    }
    HRESULT put_FieldDefinitions(sa::IPQXDataSetFieldDefinitions*) override { return S_OK; }
    // The error code is deliberately not the one the test expects: if the list were asked for
    // first, E_NOTIMPL rather than E_UNEXPECTED would be the likely result.
    HRESULT get_Batches(sa::IPQXDataSetBatches**) override { return E_NOTIMPL; }
    HRESULT get_BatchSize(LONG* batchSize) override
    {
        *batchSize = 0;
        return S_OK;
    }
    HRESULT get_RecordCount(LONG* recordCount) override
    {
        *recordCount = 0;
        return S_OK;
    }
    HRESULT put_RecordCount(LONG) override { return S_OK; }
};

// SetUp already serves the library's row store under this CLSID; the later add has to take its
// place before the conversion creates one. The source has a row, so there is something to copy if
// the size were not checked.
TEST_F(AdoConvertTest, ABatchSizeBelowOneFailsWithUnexpectedBeforeAnyRow)
{
    ComPtr<IUnknown> factory;
    ASSERT_EQ(platform::com::ClassFactory<ZeroBatchRowset>::Create(nullptr, IID_IUnknown, factory.putVoid()), S_OK);
    ASSERT_TRUE(served_.add(CLSID_DataSetRowset, factory));
    const auto source = recordset({{u"N", ado::adInteger, 4}}, {{ComVariant(std::int32_t{1})}});
    EXPECT_EQ(raised([&] { (void)ConvertRecordsetToDataSet(source.get(), englishGb); }).Error(), E_UNEXPECTED);
}

TEST_F(AdoConvertTest, TheDataSetHasTheRecordsetsTableAndSaysItsSize)
{
    const auto source = recordset({{u"N", ado::adInteger, 4}, {u"M", ado::adDouble, 8}},
                                  {{ComVariant(std::int32_t{1}), ComVariant(2.5)}});
    const ComPtr<sa::IPQXDataSet> dataSet = ConvertRecordsetToDataSet(source.get(), englishGb);
    ASSERT_TRUE(dataSet);
    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(dataSet->HasTable(ComBstr(u"ADORecordset").get(), &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // has is VARIANT_TRUE from the call before, so the VARIANT_FALSE expected next shows that
    // HasTable wrote its answer for an unknown name too.
    EXPECT_EQ(dataSet->HasTable(ComBstr(u"Weighings").get(), &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    // The wording is fixed and does not adapt to the number: a single row still reads "1 rows".
    EXPECT_EQ(readText(dataSet.get(), &sa::IPQXDataSet::get_Text), u"DataSet: 1 rows, 2 columns");
}

}  // namespace
}  // namespace adoconvert::test
