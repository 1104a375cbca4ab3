// The model's rowset and record batch as the rowset controller and the cursor use them: the data
// set's row store and batch answering the rowset's interfaces as one object, the total that makes
// a rowset complete, the batch list shared by both views with PutItem, and the reader's walk with
// its one record that follows every move.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "tests/reportserver/RowsetModelSupport.h"

namespace platform::reportserver::test {
namespace {

using com::ComPtr;

// Drives model objects through their rowset-side and data-set-side interfaces in turn, so that a
// change made through one view has to show through the other. The fixture adds no state to its
// base: each test creates its own rowset, batch or reader and reads results back through the
// interfaces. Batches mostly come from batchOf, which fills them with rows of numbers, and
// numbersOf turns a record back into numbers for comparison. The reader tests need a record from
// get_CurrentRecord, which then changes its contents as the reader moves.
class RowsetModelRowsetTest : public ModelStandInFixture {};

// Writes through one interface and reads through the other in both directions, because equal
// identity alone would not show that the batch size and the batch list are shared.
TEST_F(RowsetModelRowsetTest, TheRowsetAndTheDataSetRowStoreAreOneObjectWithOneBatchSizeAndOneBatchList)
{
    const auto rowset = create<sa::IPQXRowset>(CLSID_Rowset);
    ASSERT_TRUE(rowset);
    const auto rowStore = testsupport::query<sa::IPQXDataSetRowset>(rowset);
    ASSERT_TRUE(rowStore);
    // COM lets an object hand out a different pointer for each interface, so the two are compared
    // by identity and not as raw pointers.
    EXPECT_TRUE(sameObject(rowset.get(), rowStore.get()));

    ASSERT_EQ(rowset->put_BatchSize(100), S_OK);
    LONG size = 0;
    EXPECT_EQ(rowStore->get_BatchSize(&size), S_OK);
    EXPECT_EQ(size, 100);
    // The second argument replaces the batch size of 100 put through the other interface, so the
    // rowset must now answer 250.
    ASSERT_EQ(rowStore->Init(-1, 250), S_OK);
    EXPECT_EQ(rowset->get_BatchSize(&size), S_OK);
    EXPECT_EQ(size, 250);
    EXPECT_EQ(rowset->put_BatchSize(0), S_OK) << "0 or less: one batch holds every record";

    ComPtr<sa::IPQXRecordBatches> batches;
    ComPtr<sa::IPQXDataSetBatches> rowStoreBatches;
    ASSERT_EQ(rowset->get_Batches(batches.put()), S_OK);
    ASSERT_EQ(rowStore->get_Batches(rowStoreBatches.put()), S_OK);
    EXPECT_TRUE(sameObject(batches.get(), rowStoreBatches.get()));

    // A batch added through the data set's view is the rowset's batch, and the other way round.
    const auto dataSetBatch = create<sa::IPQXDataSetBatch>(CLSID_DataSetBatch);
    // The two adds go through different views and must land in one sequence: this batch at index
    // 0, the one with first key 101 at index 1.
    ASSERT_EQ(rowStoreBatches->Add(dataSetBatch.get()), S_OK);
    ASSERT_EQ(batches->Add(batchOf(101, {{1}}).get()), S_OK);
    LONG count = 0;
    EXPECT_EQ(batches->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<sa::IPQXRecordBatch> first;
    ASSERT_EQ(batches->get_Item(0, first.put()), S_OK);
    EXPECT_TRUE(sameObject(first.get(), dataSetBatch.get()));
    ComPtr<sa::IPQXDataSetBatch> second;
    ASSERT_EQ(rowStoreBatches->get_Item(1, second.put()), S_OK);
    LONG key = 0;
    // The second batch was added from a temporary pointer that the test did not keep, so it is
    // recognised by its first key instead of by identity.
    EXPECT_EQ(testsupport::query<sa::IPQXRecordBatch>(second)->get_FirstRecordKey(&key), S_OK);
    EXPECT_EQ(key, 101);
}

TEST_F(RowsetModelRowsetTest, AKnownTotalMakesTheRowsetCompleteAndMinusOneLeavesItOpen)
{
    const auto rowset = create<sa::IPQXRowset>(CLSID_Rowset);
    LONG total = 0;
    // Starts as the opposite of the expected answer, so a getter that returns S_OK without writing
    // anything fails the check. The total, consecutive and key variables below are seeded in the
    // same way.
    VARIANT_BOOL complete = VARIANT_TRUE;
    EXPECT_EQ(rowset->get_TotalRecordCount(&total), S_OK);
    EXPECT_EQ(total, -1);
    EXPECT_EQ(rowset->get_IsComplete(&complete), S_OK);
    EXPECT_EQ(complete, VARIANT_FALSE);

    EXPECT_EQ(rowset->put_TotalRecordCount(-1), S_OK);
    EXPECT_EQ(rowset->get_IsComplete(&complete), S_OK);
    EXPECT_EQ(complete, VARIANT_FALSE) << "-1: still not known";
    // -1 is the lowest total accepted; anything below it is an argument error and not another way
    // of saying unknown.
    EXPECT_EQ(rowset->put_TotalRecordCount(-2), E_INVALIDARG);

    // Zero is a known total, so the rowset turns complete although no batch was ever added to it.
    EXPECT_EQ(rowset->put_TotalRecordCount(0), S_OK);
    EXPECT_EQ(rowset->get_IsComplete(&complete), S_OK);
    EXPECT_EQ(complete, VARIANT_TRUE) << "an empty rowset is complete too";
    EXPECT_EQ(rowset->get_TotalRecordCount(&total), S_OK);
    EXPECT_EQ(total, 0);

    VARIANT_BOOL consecutive = VARIANT_TRUE;
    LONG key = 7;
    EXPECT_EQ(rowset->get_KeysConsecutive(&consecutive), S_OK);
    EXPECT_EQ(consecutive, VARIANT_FALSE);
    EXPECT_EQ(rowset->put_KeysConsecutive(VARIANT_TRUE), S_OK);
    EXPECT_EQ(rowset->get_KeysConsecutive(&consecutive), S_OK);
    EXPECT_EQ(consecutive, VARIANT_TRUE);
    EXPECT_EQ(rowset->put_FirstRecordKey(1), S_OK);
    EXPECT_EQ(rowset->get_FirstRecordKey(&key), S_OK);
    EXPECT_EQ(key, 1);

    ComPtr<sa::IPQXRowsetMetaData> metaData;
    EXPECT_EQ(rowset->get_MetaData(metaData.put()), S_OK);
    EXPECT_FALSE(metaData) << "null until put";
    const auto own = create<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData);
    EXPECT_EQ(rowset->put_MetaData(own.get()), S_OK);
    EXPECT_EQ(rowset->get_MetaData(metaData.put()), S_OK);
    // Both pointers are of one interface type, so comparing them directly shows that the object
    // put is the one handed back.
    EXPECT_EQ(metaData.get(), own.get());
}

// With two batches in the list the valid indexes are 0 and 1. Index 2 equals the count, so it is
// already outside for PutItem and get_Item alike.
TEST_F(RowsetModelRowsetTest, PutItemReplacesTheBatchAtItsIndexAndRefusesOutsideAndNull)
{
    const auto rowset = create<sa::IPQXRowset>(CLSID_Rowset);
    ComPtr<sa::IPQXRecordBatches> batches;
    ASSERT_EQ(rowset->get_Batches(batches.put()), S_OK);
    const auto held = batchOf(1, {{1}, {2}});
    const auto stub = create<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    ASSERT_EQ(batches->Add(held.get()), S_OK);
    ASSERT_EQ(batches->Add(batchOf(3, {{3}}).get()), S_OK);

    EXPECT_EQ(batches->PutItem(0, stub.get()), S_OK);
    ComPtr<sa::IPQXRecordBatch> at0;
    ASSERT_EQ(batches->get_Item(0, at0.put()), S_OK);
    EXPECT_EQ(at0.get(), stub.get()) << "the batch itself, not a copy";
    // A replacement leaves the count at 2, where an insertion would have made it 3.
    LONG count = 0;
    EXPECT_EQ(batches->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);

    EXPECT_EQ(batches->PutItem(2, stub.get()), DISP_E_BADINDEX) << "PutItem replaces, it does not append";
    EXPECT_EQ(batches->PutItem(-1, stub.get()), DISP_E_BADINDEX);
    // Index 1 is valid here, so the null pointer is the only reason left for the refusal.
    EXPECT_EQ(batches->PutItem(1, nullptr), E_POINTER);
    ComPtr<sa::IPQXRecordBatch> none;
    EXPECT_EQ(batches->get_Item(2, none.put()), DISP_E_BADINDEX);
    EXPECT_EQ(batches->Add(static_cast<sa::IPQXRecordBatch*>(nullptr)), E_POINTER);
}

TEST_F(RowsetModelRowsetTest, TheBatchesRecordsAreTheDataSetBatchsRecordList)
{
    const auto batch = batchOf(10, {{1, 2}, {3, 4}});
    LONG count = 0;
    EXPECT_EQ(batch->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<sa::IPQXDataSetRecords> records;
    ASSERT_EQ(testsupport::query<sa::IPQXDataSetBatch>(batch)->get_Records(records.put()), S_OK);
    ComPtr<sa::IPQXRecord> added;
    // The record is added through the data set's list alone, yet the batch's own count must go
    // from 2 to 3.
    ASSERT_EQ(records->AddNew(added.put()), S_OK);
    EXPECT_EQ(batch->get_RecordCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(testsupport::query<sa::IPQXRecords>(records)) << "one list, both views";
    EXPECT_EQ(batch->AddRecord(nullptr), E_POINTER);
}

// The record in shown is fetched once, before the first move, and then read after each move: the
// pointer stays the same while the contents follow the reader's position.
TEST_F(RowsetModelRowsetTest, AReaderWalksItsBatchAndItsOneRecordShowsTheCurrentRecord)
{
    const auto batch = batchOf(1, {{10, 11}, {20, 21}, {30, 31}});
    ComPtr<sa::IPQXRecordReader> reader;
    ASSERT_EQ(batch->CreateReader(reader.put()), S_OK);
    ComPtr<sa::IPQXRecord> shown;
    ASSERT_EQ(reader->get_CurrentRecord(shown.put()), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), std::vector<LONG>{}) << "before the first record nothing is current";

    std::vector<LONG> walked;
    // S_FALSE marks the end and is itself a success code, so the loop has to compare with S_OK; a
    // test with SUCCEEDED would run on past the last record.
    for (HRESULT hr = reader->MoveFirst(); hr == S_OK; hr = reader->MoveNext()) {
        // at(0) throws if a move answered S_OK with nothing current, where plain indexing would
        // read from an empty vector.
        walked.push_back(numbersOf(shown.get()).at(0));
        ComPtr<sa::IPQXRecord> again;
        ASSERT_EQ(reader->get_CurrentRecord(again.put()), S_OK);
        EXPECT_EQ(again.get(), shown.get()) << "one record object per reader";
    }
    EXPECT_EQ(walked, (std::vector<LONG>{10, 20, 30}));
    EXPECT_EQ(reader->MoveNext(), S_FALSE) << "past the end it stays past the end";
    EXPECT_EQ(numbersOf(shown.get()), std::vector<LONG>{});
    VARIANT_BOOL flag = VARIANT_FALSE;
    LONG count = 5;
    EXPECT_EQ(shown->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(shown->Append(testsupport::variantOf(LONG{1}).get()), E_UNEXPECTED) << "nothing to take it";

    // Having run off the end is not final: an absolute move puts the reader back on a record.
    EXPECT_EQ(reader->MoveLast(), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), (std::vector<LONG>{30, 31}));
    // Positions count from zero, so 1 is the row 20, 21, and the MoveNext after it goes on to
    // index 2.
    EXPECT_EQ(reader->MoveTo(1), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), (std::vector<LONG>{20, 21}));
    EXPECT_EQ(reader->MoveNext(), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), (std::vector<LONG>{30, 31}));

    // A write through the view reaches the batch's record.
    EXPECT_EQ(shown->put_Value(0, testsupport::variantOf(LONG{33}).get()), S_OK);
    // Three records give positions 0 to 2. A move to 3 or -1 answers S_FALSE and leaves nothing
    // current, so the previous record does not stay visible.
    EXPECT_EQ(reader->MoveTo(3), S_FALSE);
    EXPECT_EQ(reader->MoveTo(-1), S_FALSE);
    EXPECT_EQ(numbersOf(shown.get()), std::vector<LONG>{});
    // Coming back to index 2 after a spell with nothing current rules out that the 33 was merely
    // remembered by the view.
    EXPECT_EQ(reader->MoveTo(2), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), (std::vector<LONG>{33, 31}));

    // Its clone is a plain record that keeps the values when the reader moves on.
    ComPtr<sa::IPQXRecord> clone;
    ASSERT_EQ(shown->Clone(clone.put()), S_OK);
    EXPECT_EQ(shown->Equals(clone.get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // shown now reads 10, 11 while the clone still holds 33, 31, so Equals has to turn from true
    // to false.
    EXPECT_EQ(reader->MoveFirst(), S_OK);
    EXPECT_EQ(numbersOf(clone.get()), (std::vector<LONG>{33, 31}));
    EXPECT_EQ(shown->Equals(clone.get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

// With a count of 0 even position 0 is outside, so all four moves answer S_FALSE, which is still a
// success code and not an error.
TEST_F(RowsetModelRowsetTest, AReaderOverAnEmptyBatchHasNothingCurrent)
{
    const auto batch = create<sa::IPQXRecordBatch>(CLSID_RecordBatch);
    ComPtr<sa::IPQXRecordReader> reader;
    ASSERT_EQ(batch->CreateReader(reader.put()), S_OK);
    EXPECT_EQ(reader->MoveFirst(), S_FALSE);
    EXPECT_EQ(reader->MoveLast(), S_FALSE);
    EXPECT_EQ(reader->MoveNext(), S_FALSE);
    EXPECT_EQ(reader->MoveTo(0), S_FALSE);
    // A record added after the reader was made is found by it.
    ASSERT_EQ(batch->AddRecord(recordOf({5}).get()), S_OK);
    // The reader must look at the batch's records as they are now. Neither a count taken in
    // CreateReader nor the earlier unsuccessful moves may keep it at the end.
    EXPECT_EQ(reader->MoveFirst(), S_OK);
    ComPtr<sa::IPQXRecord> shown;
    ASSERT_EQ(reader->get_CurrentRecord(shown.put()), S_OK);
    EXPECT_EQ(numbersOf(shown.get()), std::vector<LONG>{5});
}

}  // namespace
}  // namespace platform::reportserver::test
