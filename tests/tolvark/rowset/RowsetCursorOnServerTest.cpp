// The cursor as the rowset controller makes it, on the fake rowset server: a walk with a bounded
// cache, jumps to the end and past it, and keys that run with gaps.
#include <gtest/gtest.h>

#include "tests/tolvark/rowset/RowsetTestSupport.h"

namespace rowsettest {
namespace {

class RowsetCursorOnServerTest : public RowsetControllerRowsetTest {
protected:
    ComPtr<IPQXRowsetCursor> cursorOf(LONG batchSize, LONG cached)
    {
        EXPECT_EQ(controller_->put_RowsetBatchSize(batchSize), S_OK);
        EXPECT_EQ(controller_->put_NumOfCachedBatches(cached), S_OK);
        ComPtr<IPQXRowsetCursor> cursor;
        EXPECT_EQ(controller_->CreateCursor(nullptr, nullptr, 0, cursor.put()), S_OK);
        return cursor;
    }
    static LONG currentRow(IPQXRowsetCursor* cursor)
    {
        LONG row = -2;
        EXPECT_EQ(cursor->get_CurrentRowNumber(&row), S_OK);
        return row;
    }
    // The Amount of the current row, which the fake server makes the record's index.
    static LONG amount(IPQXRowsetCursor* cursor)
    {
        ComPtr<sa::IPQXRecord> record;
        EXPECT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
        ComVariant value;
        EXPECT_EQ(record->get_Value(1, value.receive()), S_OK);
        return value.get().vt == VT_I4 ? value.get().lVal : -1;
    }
};

TEST_F(RowsetCursorOnServerTest, AWalkByMoveNextSeesEveryRowInOrderKeepingTwoBatches)
{
    const auto cursor = cursorOf(100, 2);
    ASSERT_TRUE(cursor);
    LONG rows = 0;
    bool ordered = true;
    VARIANT_BOOL moved = VARIANT_TRUE;
    do {
        ordered = ordered && amount(cursor.get()) == rows && currentRow(cursor.get()) == rows;
        ++rows;
    } while (cursor->MoveNext(&moved) == S_OK && moved != VARIANT_FALSE);
    EXPECT_EQ(rows, 250);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(server_->requests(108), 3);
    LONG count = 0;
    EXPECT_EQ(cursor->get_RowCount(&count), S_OK);
    EXPECT_EQ(count, 250);
    ComPtr<sa::IPQXRowset> rowset;
    ASSERT_EQ(cursor->get_Rowset(rowset.put()), S_OK);
    EXPECT_EQ(statesOf(rowset.get()), "4,1,1");  // the oldest batch handed back as a stub
    // Back to the released batch: fetched again, and the oldest held one goes.
    ASSERT_EQ(cursor->MoveFirst(), S_OK);
    EXPECT_EQ(amount(cursor.get()), 0);
    EXPECT_EQ(statesOf(rowset.get()), "1,4,1");
}

TEST_F(RowsetCursorOnServerTest, MoveLastAndMovesPastTheEndLandRight)
{
    const auto cursor = cursorOf(100, -1);
    ASSERT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(currentRow(cursor.get()), 249);
    EXPECT_EQ(amount(cursor.get()), 249);
    EXPECT_EQ(cursor->MoveTo(250000, 0), S_FALSE);
    EXPECT_EQ(currentRow(cursor.get()), -1);
    VARIANT_BOOL eof = VARIANT_FALSE;
    EXPECT_EQ(cursor->get_IsEOF(&eof), S_OK);
    EXPECT_EQ(eof, VARIANT_TRUE);
    EXPECT_EQ(cursor->MoveTo(0x7FFFFFFF, 0), S_FALSE);
    EXPECT_EQ(cursor->MoveTo(125, 0), S_OK);
    EXPECT_EQ(amount(cursor.get()), 125);
}

TEST_F(RowsetCursorOnServerTest, KeysWithGapsStillGiveRowsInOrder)
{
    serve({.records = 250, .firstKey = 1, .keyStep = 3});
    const auto cursor = cursorOf(100, 4);
    ASSERT_EQ(cursor->MoveTo(210, 0), S_OK);
    EXPECT_EQ(amount(cursor.get()), 210);
    ASSERT_EQ(cursor->MoveLast(), S_OK);
    EXPECT_EQ(currentRow(cursor.get()), 249);
    EXPECT_EQ(amount(cursor.get()), 249);
    VARIANT_BOOL moved = VARIANT_TRUE;
    ASSERT_EQ(cursor->MovePrevious(&moved), S_OK);
    EXPECT_EQ(amount(cursor.get()), 248);
}

}  // namespace
}  // namespace rowsettest
