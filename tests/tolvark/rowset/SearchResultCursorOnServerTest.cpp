// The search result cursor on the real rowset controller and the fake server: a walk over every
// match to the end, whose batches follow the search's batch size after the controller's changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tolvark/rowset/RowsetTestSupport.h"
#include "tolvark/searchresultcursor.h"

namespace rowsettest {
namespace {

class SearchResultCursorOnServerTest : public RowsetControllerRowsetTest {
protected:
    // A cursor over "every 7th" record (keys 7, 14 ... 245 of the records keyed 1 to 250) with
    // the fields Name and Amount, set up as the search controller's CreateCursor does it.
    ComPtr<IPQXSearchResultCursor> cursorOf(LONG batchSize)
    {
        server_->setSearchFilter(u"every 7th", [](LONG, LONG key) { return key % 7 == 0; });
        EXPECT_EQ(controller_->put_RowsetBatchSize(batchSize), S_OK);
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(metaData_->get_Fields(fields.put()), S_OK);
        EXPECT_EQ(fields->Add(newField(u"Name", textKind).get()), S_OK);
        EXPECT_EQ(fields->Add(newField(u"Amount", numberKind).get()), S_OK);
        const ComPtr<sa::IPQXFilter> filter = newModel<sa::IPQXFilter>(CLSID_Filter);
        EXPECT_EQ(filter->put_FormulaText(ComBstr(u"every 7th").get()), S_OK);

        ComPtr<IPQXSearchResultCursor> cursor;
        EXPECT_EQ(tolvark::CreateSearchResultCursor(cursor.put()), S_OK);
        const auto internal = testsupport::query<IPQXSearchResultCursorInternal>(cursor);
        EXPECT_EQ(internal->SetRowsetController(controller_.get()), S_OK);
        EXPECT_EQ(internal->SetGroupPath(nullptr), S_OK);
        EXPECT_EQ(internal->SetMetaData(metaData_.get()), S_OK);
        EXPECT_EQ(internal->SetFilter(filter.get()), S_OK);
        EXPECT_EQ(internal->SetRecursiveGroupSearch(VARIANT_TRUE), S_OK);
        ComPtr<sa::IPQXRowset> rowset;
        EXPECT_EQ(cursor->get_Rowset(rowset.put()), S_OK);
        return cursor;
    }
    // The current record's last value: the record key.
    static LONG key(IPQXSearchResultCursor* cursor)
    {
        ComPtr<sa::IPQXRecord> record;
        EXPECT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
        LONG count = 0;
        EXPECT_EQ(record->get_Count(&count), S_OK);
        ComVariant value;
        EXPECT_EQ(record->get_Value(count - 1, value.receive()), S_OK);
        return value.get().vt == VT_I4 ? value.get().lVal : -1;
    }
    // The special-field types of the caller's fields, "-" for others: "-,-,1,0".
    std::string callersTypes()
    {
        ComPtr<sa::IPQXFields> fields;
        EXPECT_EQ(metaData_->get_Fields(fields.put()), S_OK);
        std::string text;
        LONG count = 0;
        EXPECT_EQ(fields->get_Count(&count), S_OK);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            EXPECT_EQ(fields->get_Item(i, field.put()), S_OK);
            const auto special = field.as<sa::IPQXSpecialField>(sa::IPQXSpecialField::iid);
            LONG type = -1;
            text += (i > 0 ? "," : "");
            text += special && SUCCEEDED(special->get_SpecialFieldType(&type)) ? std::to_string(type) : "-";
        }
        return text;
    }

    testsupport::ServedClasses filterClass_{REPORTSERVER_LIBRARY, {CLSID_Filter}};
    ComPtr<sa::IPQXRowsetMetaData> metaData_ = newModel<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
};

TEST_F(SearchResultCursorOnServerTest, WalksEveryMatchInTheSearchsBatches)
{
    const auto cursor = cursorOf(10);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(callersTypes(), "-,-,1,0");
    // A later batch size of the controller's does not cut this search's batches.
    EXPECT_EQ(controller_->put_RowsetBatchSize(4), S_OK);
    std::vector<LONG> keys{key(cursor.get())};
    VARIANT_BOOL moved = VARIANT_FALSE;
    while (cursor->MoveNext(&moved) == S_OK && moved != VARIANT_FALSE) {
        keys.push_back(key(cursor.get()));
    }
    std::vector<LONG> expected;
    for (LONG k = 7; k <= 250; k += 7) {
        expected.push_back(k);
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(server_->requests(138), 4);  // 10, 10, 10 and a short batch of 5
    LONG count = -1;
    EXPECT_EQ(cursor->get_RowCount(&count), S_OK);
    EXPECT_EQ(count, 35);
    VARIANT_BOOL eof = VARIANT_FALSE;
    EXPECT_EQ(cursor->get_IsEOF(&eof), S_OK);
    EXPECT_EQ(eof, VARIANT_TRUE);

    ASSERT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(key(cursor.get()), 245);
    ASSERT_EQ(cursor->MoveTo(12, 0), S_OK);
    EXPECT_EQ(key(cursor.get()), 91);
    EXPECT_EQ(server_->requests(138), 4);
}

TEST_F(SearchResultCursorOnServerTest, MoveLastOnAFreshSearchFetchesToTheEnd)
{
    const auto cursor = cursorOf(10);
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->MoveLast(), S_OK);
    LONG row = -2;
    EXPECT_EQ(cursor->get_CurrentRowNumber(&row), S_OK);
    EXPECT_EQ(row, 34);
    EXPECT_EQ(key(cursor.get()), 245);
    EXPECT_EQ(server_->requests(138), 4);
}

}  // namespace
}  // namespace rowsettest
