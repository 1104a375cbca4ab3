// The rowset controller's rowsets on the fake server: the first batch, a row's batch found by key
// (consecutive keys and keys with gaps), the placeholder batches, the last row, a row found by its
// key, the batch states and the released batch's stub, the requests' arguments.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/ComObject.h"
#include "tests/shared/lib/modelTestSupport.h"
#include "tests/tolvark/rowset/RowsetTestSupport.h"

namespace rowsettest {
namespace {

// A cursor that only hands out a rowset and its group path, as FindRowNByRecordKey reads them.
class RowsetHoldingCursor final
    : public platform::com::ComObject<RowsetHoldingCursor, model::test::DispatchStub<IPQXRowsetCursor>> {
public:
    // Takes both pointers by value and moves them in, so the cursor holds its own references for
    // as long as it lives. The path may be null, which make uses as its default.
    RowsetHoldingCursor(ComPtr<sa::IPQXRowset> rowset, ComPtr<sa::IPQXGroupPath> path)
        : rowset_(std::move(rowset)), path_(std::move(path))
    {
    }
    static ComPtr<IPQXRowsetCursor> make(sa::IPQXRowset* rowset, sa::IPQXGroupPath* path = nullptr)
    {
        ComPtr<IPQXRowsetCursor> cursor;
        EXPECT_EQ(Create(nullptr, IPQXRowsetCursor::iid, cursor.putVoid(), ComPtr(rowset), ComPtr(path)), S_OK);
        return cursor;
    }

    // A copy of the member is detached into the out parameter: the caller gets a reference of its
    // own to release, and the cursor keeps the one it holds.
    HRESULT get_Rowset(sa::IPQXRowset** rowset) override
    {
        *rowset = ComPtr(rowset_).detach();
        return S_OK;
    }
    HRESULT get_GroupPath(sa::IPQXGroupPath** path) override
    {
        *path = ComPtr(path_).detach();
        return S_OK;
    }
    // From here on every method refuses. Code under test that comes to need more of the cursor
    // than its rowset and path gets E_NOTIMPL and needs the method filled in here.
    HRESULT get_RowsetController(IPQXRowsetController**) override { return E_NOTIMPL; }
    HRESULT put_NumOfCachedBatches(LONG) override { return E_NOTIMPL; }
    HRESULT get_NumOfCachedBatches(LONG*) override { return E_NOTIMPL; }
    HRESULT get_CurrentRecord(sa::IPQXRecord**) override { return E_NOTIMPL; }
    HRESULT MoveFirst() override { return E_NOTIMPL; }
    HRESULT MoveLast() override { return E_NOTIMPL; }
    HRESULT MoveNext(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT MovePrevious(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT MoveTo(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_Bookmark(VARIANT*) override { return E_NOTIMPL; }
    HRESULT MoveToBookmark(VARIANT) override { return E_NOTIMPL; }
    HRESULT get_RowCount(LONG*) override { return E_NOTIMPL; }
    HRESULT get_IsRowCountKnown(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_CurrentRowNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT get_IsEOF(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT Reserved18() override { return E_NOTIMPL; }
    HRESULT Reserved19() override { return E_NOTIMPL; }
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT Reserved22() override { return E_NOTIMPL; }

private:
    // Private, so the object cannot be put on the stack or deleted directly and ends through its
    // reference count.
    ~RowsetHoldingCursor() override = default;

    ComPtr<sa::IPQXRowset> rowset_;
    ComPtr<sa::IPQXGroupPath> path_;
};

// The names of a send's arguments after its id and option, in order.
Texts argumentNames(const AgentCall& call)
{
    Texts names;
    for (const platform::reportserver::NamedValue& argument : call.arguments) {
        // Names are kept in sending order and repeats are not removed, because some requests carry
        // RecordCount twice and the tests compare the list exactly.
        if (argument.name != "RequestCommandId" && argument.name != "RequestOption") {
            names.push_back(argument.name);
        }
    }
    return names;
}

// The server holds 250 records with keys from 1 here. A start key is the key before the first one
// wanted: -1 brings keys 1 to 100.
TEST_F(RowsetControllerRowsetTest, GetRowsetSendsTheFirstBatchRequestWithTheRecordKeyAppended)
{
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);

    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].option, 1);  // no group path given
    EXPECT_EQ(argumentNames(sends[0]), (Texts{"MetaData", "GroupPath", "RecordCount", "MaxNumOfRecords", "BatchSize",
                                              "StartKey", "ParameterFields"}));
    EXPECT_EQ(argument(sends[0], "StartKey"), "-1");
    EXPECT_EQ(argument(sends[0], "BatchSize"), "100");
    EXPECT_EQ(argument(sends[0], "RecordCount"), "-1");
    EXPECT_EQ(argument(sends[0], "GroupPath"), "");  // the controller's own report-level path
    EXPECT_EQ(batchCount(rowset.get()), 1);
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 0).get()), "1..100");
    EXPECT_EQ(statesOf(rowset.get()), "1");
    // Each record ends in its key, appended after the fields: record 0 reads Name 0, 0 and key 1.
    // The first 19 characters take in all of record 0 and stop just before the key of record 1.
    EXPECT_EQ(recordsText(batchAt(rowset.get(), 0).get()).substr(0, 19), "Name 0|0|1,Name 1|1");
    EXPECT_EQ(totalOf(rowset.get()), -1);  // more records follow

    const std::vector<testsupport::SinkCall> events = sink_->calls();
    // Fetching the rowset tells the sink once, with the event for the whole rowset and not the one
    // for a single batch.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].dispId, tolvark::dispid::rowset_events::OnRowsetChanged);
    ASSERT_EQ(events[0].args.size(), 3u);
}

// 250 / 100 gives batch 2, and with consecutive keys from 1 its start key is 2 * 100 = 200, so it
// can be asked for directly without fetching batch 1.
TEST_F(RowsetControllerRowsetTest, Row250AtBatchSize100AsksForBatch2AtStartKey200)
{
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    // Clears the agent's log of the first batch's request, so the sends read below belong to the
    // row fetch alone.
    agent_->clearLog();

    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 250), S_OK);

    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(argument(sends[0], "StartKey"), "200");
    EXPECT_EQ(argumentNames(sends[0]).front(), "MetaData");
    // Batch 1 was skipped, so a placeholder with state 0 stands in for it and keeps batch 2 at its
    // own index.
    EXPECT_EQ(statesOf(rowset.get()), "1,0,1");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 2).get()), "201..250");
    EXPECT_EQ(totalOf(rowset.get()), 250);  // the short last batch tells the total

    const std::vector<testsupport::SinkCall> events = sink_->calls();
    // The sink was not cleared, so its first event is still the one from GetRowset and the batch
    // event is the second.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].dispId, tolvark::dispid::rowset_events::OnRowsetBatchChanged);
    ASSERT_EQ(events[1].args.size(), 3u);
    EXPECT_EQ(events[1].args[0].get().lVal, tolvark::rowset_event::moreBatch);
    EXPECT_EQ(events[1].args[1].get().pdispVal, static_cast<IDispatch*>(rowset.get()));
    // The last argument is the index of the batch that arrived, not the row asked for.
    EXPECT_EQ(events[1].args[2].get().lVal, 2);
}

// Rows 150 and 550 at batch size 100 are in batches 1 and 5. Batch 1 follows batch 0 directly and
// needs no padding; batch 5 leaves indexes 2 to 4 to be filled.
TEST_F(RowsetControllerRowsetTest, AFarBatchIsPaddedWithOneSharedPlaceholder)
{
    serve({.records = 1000, .firstKey = 1, .keyStep = 1});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 150), S_OK);
    ASSERT_EQ(batchCount(rowset.get()), 2);

    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 550), S_OK);

    EXPECT_EQ(statesOf(rowset.get()), "1,1,0,0,0,1");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 5).get()), "501..600");
    const ComPtr<sa::IPQXRecordBatch> placeholder = batchAt(rowset.get(), 2);
    // The same object stands at all three places, compared by pointer. Code that changes a
    // placeholder in place would therefore change every gap it fills.
    EXPECT_EQ(batchAt(rowset.get(), 3).get(), placeholder.get());
    EXPECT_EQ(batchAt(rowset.get(), 4).get(), placeholder.get());
    // One request each for batches 0, 1 and 5; padding costs none.
    EXPECT_EQ(server_->requests(108), 3);
}

// With a step of 3, row n has key 1 + 3n, so batch 0 ends at row 99 with key 298. The key before
// row 200 cannot be worked out from the row number and has to be found by fetching the keys of
// batch 1.
TEST_F(RowsetControllerRowsetTest, AJumpAcrossKeyGapsFetchesTheKeysBeforeAndLandsOnTheRowsBatch)
{
    serve({.records = 250, .firstKey = 1, .keyStep = 3});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    agent_->clearLog();

    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 250), S_OK);

    // The keys of batch 1 alone, then batch 2 in full from batch 1's last key.
    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 2u);
    // The request for keys alone goes out under option 0, where the first batch of this rowset is
    // asked for with option 1.
    EXPECT_EQ(sends[0].option, 0);
    EXPECT_EQ(argumentNames(sends[0]), (Texts{"GroupPath", "MetaData", "RecordCount", "MaxNumOfRecords", "BatchSize",
                                              "StartKey", "EndKey", "ParameterFields", "RecordCount"}));
    EXPECT_EQ(argument(sends[0], "StartKey"), "298");
    EXPECT_EQ(argument(sends[0], "RecordCount"), "100");
    EXPECT_EQ(argument(sends[1], "StartKey"), "598");
    // State 2 marks a batch that holds its keys without its full records. Batch 1 runs from 1 + 3
    // * 100 = 301 to 1 + 3 * 199 = 598, and that last key is the start key of the second request.
    EXPECT_EQ(statesOf(rowset.get()), "1,2,1");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 1).get()), "301..598");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 2).get()), "601..748");
    EXPECT_EQ(totalOf(rowset.get()), 250);
}

// Keys are consecutive but start at 5, so start keys have to be reckoned from the rowset's first
// key and not from 1.
TEST_F(RowsetControllerRowsetTest, TheLastRowOfACompleteRowsetIsAskedFromItsOwnFirstKey)
{
    serve({.records = 250, .firstKey = 5, .keyStep = 1});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    agent_->clearLog();

    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), lastRow), S_OK);

    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 2u);
    // The start key is the largest LONG, so no record can follow it and the reply brings the total
    // without any rows.
    EXPECT_EQ(argument(sends[0], "StartKey"), "2147483647");  // the count alone
    EXPECT_EQ(argument(sends[0], "EndKey"), "-1");
    // Of 250 records the last is row 249, in batch 2, whose first row is 200. Its key is 5 + 200 =
    // 205, and the start key is one less, 204.
    EXPECT_EQ(argument(sends[1], "StartKey"), "204");
    EXPECT_EQ(totalOf(rowset.get()), 250);
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 2).get()), "205..254");

    // Complete now: a row past the end lands on the last batch, which is held.
    agent_->clearLog();
    // With the total known, row 1000 is brought back to row 249 and so to batch 2. Nothing is
    // sent, and the call still succeeds.
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 1000), S_OK);
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), lastRow), S_OK);
    EXPECT_TRUE(sends108().empty());
}

TEST_F(RowsetControllerRowsetTest, TheLastRowWithKeyGapsFetchesEveryKeyThenTheLastBatch)
{
    serve({.records = 250, .firstKey = 1, .keyStep = 3});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);

    // No start key can be computed across gaps, so the keys of batch 1 are fetched on the way and
    // it ends in state 2, while batch 2 comes in full up to key 1 + 3 * 249 = 748.
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), lastRow), S_OK);

    EXPECT_EQ(statesOf(rowset.get()), "1,2,1");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 2).get()), "601..748");
    EXPECT_EQ(totalOf(rowset.get()), 250);
}

// With no usable batch size, a row number must not be divided by it: every row is in batch 0, and
// the total is known as soon as that batch arrives.
TEST_F(RowsetControllerRowsetTest, ABatchSizeOfZeroOrLessIsOneBatchOfEveryRecord)
{
    for (const LONG size : {0, -1}) {
        SCOPED_TRACE(size);
        // Cleared for each size so that the count at the end of the loop covers one rowset.
        agent_->clearLog();
        const ComPtr<sa::IPQXRowset> rowset = rowsetOf(size);
        ASSERT_TRUE(rowset);
        EXPECT_EQ(statesOf(rowset.get()), "1");
        EXPECT_EQ(totalOf(rowset.get()), 250);

        EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 200), S_OK);
        EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), lastRow), S_OK);
        // The one send is the request that made the rowset; neither row 200 nor the last row
        // needed another.
        EXPECT_EQ(sends108().size(), 1u);
    }
}

TEST_F(RowsetControllerRowsetTest, ArgumentErrorsAndAMissingAgent)
{
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    LONG state = 0;
    // A row of -1 is refused, while lastRow is accepted by the same method, so the two must remain
    // different values.
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), -1), E_INVALIDARG);
    // A null rowset gets an error of its own, ahead of E_POINTER, which is kept for missing out
    // parameters.
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, nullptr, 0), rowsetNotFetched);
    EXPECT_EQ(internal()->GetBatchState(nullptr, 0, &state), rowsetNotFetched);
    EXPECT_EQ(internal()->GetBatchState(rowset.get(), 0, nullptr), E_POINTER);
    EXPECT_EQ(internal()->ReleaseBatch(nullptr, 0), rowsetNotFetched);
    EXPECT_EQ(controller_->SaveToXML(ComVariant(u"x.xml").get(), nullptr, nullptr, 0, 0, -1, -1, VARIANT_TRUE),
              rowsetNotFetched);
    EXPECT_EQ(controller_->GetRowset(nullptr, nullptr, nullptr), E_POINTER);

    // Taken away last, since the rowset above had to be fetched through it and the checks before
    // this one are meant to fail for their own reasons.
    ASSERT_EQ(controller_->put_RemoteAgent(nullptr), S_OK);
    ComPtr<sa::IPQXRowset> none;
    EXPECT_EQ(controller_->GetRowset(nullptr, nullptr, none.put()), static_cast<HRESULT>(0x80041014));
    EXPECT_FALSE(none);
}

// With 201 records, batch 2 holds a single record, just as a released batch's stub does. The
// states must tell the two apart: 1 for the real batch, 4 for the stub.
TEST_F(RowsetControllerRowsetTest, BatchStatesAndTheReleasedBatchsStub)
{
    serve({.records = 201, .firstKey = 1, .keyStep = 1});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 200), S_OK);
    // A real batch of one record is full, not a stub; past the collection is none.
    EXPECT_EQ(statesOf(rowset.get()), "1,0,1");
    // An index past the end is answered with the placeholder's state and not with an error.
    EXPECT_EQ(stateOf(rowset.get(), 7), 0);

    // Releasing gives up the records but leaves a stub at the same index, so later batches do not
    // move.
    ASSERT_EQ(internal()->ReleaseBatch(rowset.get(), 0), S_OK);
    ASSERT_EQ(internal()->ReleaseBatch(rowset.get(), 1), S_OK);  // a placeholder stays as it is
    EXPECT_EQ(statesOf(rowset.get()), "4,0,1");
    const ComPtr<sa::IPQXRecordBatch> stub = batchAt(rowset.get(), 0);
    EXPECT_EQ(recordsText(stub.get()), "100");
    LONG firstKey = 0;
    ASSERT_EQ(stub->get_FirstRecordKey(&firstKey), S_OK);
    // The stub still knows the batch's first key, 1, after its hundred records have gone.
    EXPECT_EQ(firstKey, 1);
    // The total belongs to the rowset and is not counted down when a batch is released.
    EXPECT_EQ(totalOf(rowset.get()), 201);

    // Fetched again, the batch is full once more.
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 5), S_OK);
    EXPECT_EQ(statesOf(rowset.get()), "1,0,1");
}

// Of 101 records the last stands alone in batch 1. Searching for its key fetches that batch's
// keys, which leaves a batch of one record that must read as 2 and not as the stub's 4.
TEST_F(RowsetControllerRowsetTest, AKeyOnlyBatchOfOneRecordIsPartialNotReleased)
{
    serve({.records = 101, .firstKey = 1, .keyStep = 3});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    // Neither a row nor the -1 used for a key that is not found, so an untouched result is
    // noticed.
    LONG row = -2;

    ASSERT_EQ(controller_->FindRowNByRecordKey(RowsetHoldingCursor::make(rowset.get()).get(), 301, &row), S_OK);

    // Key 301 is 1 + 3 * 100, which is row 100, the first row of batch 1.
    EXPECT_EQ(row, 100);
    EXPECT_EQ(statesOf(rowset.get()), "1,2");
}

TEST_F(RowsetControllerRowsetTest, AReplyHoldingTheLastRecordGivesTheTotal)
{
    // 200 records end on a batch's end: without the server's total only a third request, answered
    // with no record, would tell that nothing follows.
    serve({.records = 200, .firstKey = 1, .keyStep = 1});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 150), S_OK);
    // Both batches are full, so their sizes cannot show that the rows have ended; the total has to
    // come from the server's reply.
    EXPECT_EQ(totalOf(rowset.get()), 200);

    agent_->clearLog();
    // Row 250 is past the end and is brought back to row 199, whose batch 1 is already held, so
    // the agent is not called at all.
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 250), S_OK);  // the last row's batch
    EXPECT_TRUE(agent_->sentIds().empty());
}

// Without the server's total, the end shows only when a request past it brings no record. The
// total is then added up from the batches held, one of which has been released by that time.
TEST_F(RowsetControllerRowsetTest, AReleasedLastBatchCountsAsFullWhenTheRowsEnd)
{
    serve({.records = 200, .firstKey = 1, .keyStep = 1, .sendsTotal = false});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 150), S_OK);
    ASSERT_EQ(totalOf(rowset.get()), -1);  // two full batches: more may follow
    ASSERT_EQ(internal()->ReleaseBatch(rowset.get(), 1), S_OK);

    // Row 250 would be in batch 2, and the reply for it is empty: S_FALSE says there is no such
    // row, which is not a failure.
    EXPECT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), 250), S_FALSE);

    // 100 for batch 0 and 100 for the released batch 1. Counting the stub by the one record it
    // holds would give 101.
    EXPECT_EQ(totalOf(rowset.get()), 200);
    // The empty reply adds no batch, and finding the end does not bring the released one back.
    EXPECT_EQ(statesOf(rowset.get()), "1,4");
}

// One search: the distance between the server's keys, the key looked for, and the row expected,
// with -1 where no record has that key.
struct KeyCase {
    LONG keyStep;
    LONG key;
    LONG row;
};

// With step 3 the row is (key - 1) / 3, so 748 gives 249. Key 302 falls between 301 and 304 and
// belongs to no record, and keys below 1 or past the last one give -1 as well.
TEST_F(RowsetControllerRowsetTest, FindRowNByRecordKey)
{
    const KeyCase cases[] = {
        {1, 150, 149}, {1, 1, 0},     {1, 0, -1},    {1, -5, -1},  {1, 251, -1},  // 250 records, complete
        {3, 1, 0},     {3, 301, 100}, {3, 748, 249}, {3, 302, -1}, {3, 0, -1},   {3, 5000, -1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.keyStep << ", key " << c.key);
        serve({.records = 250, .firstKey = 1, .keyStep = c.keyStep});
        const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
        ASSERT_TRUE(rowset);
        // With step 1 the rowset is completed first, so the search works on a known total. With
        // step 3 only batch 0 is held, and keys such as 301 and 748 make the search fetch further
        // keys itself.
        if (c.keyStep == 1) {
            ASSERT_EQ(controller_->FetchRowsetBatchByRowN(nullptr, rowset.get(), lastRow), S_OK);
        }
        LONG row = -2;
        // A key that is not found is still S_OK; the row of -1 is what tells the caller.
        EXPECT_EQ(controller_->FindRowNByRecordKey(RowsetHoldingCursor::make(rowset.get()).get(), c.key, &row), S_OK);
        EXPECT_EQ(row, c.row);
    }
}

// Group B starts after the 100 records of A and has 150 of its own. Row numbers and the total are
// counted within the group, while the record keys remain those of the whole report.
TEST_F(RowsetControllerRowsetTest, AGroupsRowsetHoldsItsOwnRecords)
{
    server_->setGroups({{u"A", 0, 100, {}}, {u"B", 100, 150, {}}});
    const ComPtr<sa::IPQXGroupPath> path = newPath({ComVariant(u"B")});
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100, path.get());
    ASSERT_TRUE(rowset);

    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 1u);
    // A rowset with a group path is asked for with option 3, where one without a path uses 1.
    EXPECT_EQ(sends[0].option, 3);
    EXPECT_EQ(argument(sends[0], "GroupPath"), "B");
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 0).get()), "101..200");

    // Row 120 of the group is in its batch 1, rows 100 to 149, with keys 201 to 250. The path is
    // passed again, and the request goes out under the same option as the first.
    ASSERT_EQ(controller_->FetchRowsetBatchByRowN(path.get(), rowset.get(), 120), S_OK);
    EXPECT_EQ(keyRange(batchAt(rowset.get(), 1).get()), "201..250");
    // 100 records in the first batch and 50 in the short second one.
    EXPECT_EQ(totalOf(rowset.get()), 150);
    EXPECT_EQ(sends108().back().option, 3);
}

TEST_F(RowsetControllerRowsetTest, CreateCursorSetsACursorUpAndFetchesItsFirstBatch)
{
    // Set before the cursor is made, because the cursor is expected to take the controller's
    // number over when it is created.
    ASSERT_EQ(controller_->put_NumOfCachedBatches(4), S_OK);

    ComPtr<IPQXRowsetCursor> cursor;
    ASSERT_EQ(controller_->CreateCursor(nullptr, nullptr, 0, cursor.put()), S_OK);
    ASSERT_TRUE(cursor);

    // Creating the cursor has fetched its first batch already, so the reads that follow must find
    // everything they need in it.
    EXPECT_EQ(server_->requests(108), 1);  // the first batch, once
    ComPtr<sa::IPQXRowset> rowset;
    ASSERT_EQ(cursor->get_Rowset(rowset.put()), S_OK);
    ASSERT_TRUE(rowset);
    EXPECT_EQ(statesOf(rowset.get()), "1");
    ComPtr<IPQXRowsetController> owner;
    ASSERT_EQ(cursor->get_RowsetController(owner.put()), S_OK);
    EXPECT_EQ(owner.get(), controller_.get());
    LONG cached = 0;
    ASSERT_EQ(cursor->get_NumOfCachedBatches(&cached), S_OK);
    EXPECT_EQ(cached, 4);
    ComPtr<sa::IPQXRecord> record;
    // The cursor stands on row 0 without a MoveFirst, and reading that record sends nothing, as
    // the last check confirms.
    ASSERT_EQ(cursor->get_CurrentRecord(record.put()), S_OK);
    ComVariant first;
    ASSERT_EQ(record->get_Value(0, first.receive()), S_OK);
    ASSERT_EQ(first.get().vt, VT_BSTR);
    EXPECT_EQ(platform::com::bstrView(first.get().bstrVal), u"Name 0");  // row 0 of the default metadata
    EXPECT_EQ(server_->requests(108), 1);
}

TEST_F(RowsetControllerRowsetTest, CreateCursorRefusals)
{
    EXPECT_EQ(controller_->CreateCursor(nullptr, nullptr, 0, nullptr), E_POINTER);
    // Without a data definition there is no default metadata for the null argument to fall back
    // on. The cursor is refused before any request goes out and the out parameter stays empty.
    ASSERT_EQ(controller_->put_DataDefinition(nullptr), S_OK);
    ComPtr<IPQXRowsetCursor> cursor;
    EXPECT_EQ(controller_->CreateCursor(nullptr, nullptr, 0, cursor.put()), E_UNEXPECTED);  // no default metadata
    EXPECT_FALSE(cursor);
    EXPECT_EQ(server_->requests(108), 0);
}

// A new file name in the test's temporary folder, no file there yet.
std::filesystem::path xmlPath(std::string_view name)
{
    const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    // A file left by an earlier run would make the checks for the file's existence meaningless.
    // Removing a file that is not there is no error.
    std::filesystem::remove(path);
    return path;
}

// The whole rowset saved to the file, every row and column with the special fields.
HRESULT saveAll(IPQXRowsetController& controller, sa::IPQXRowset* rowset, const std::filesystem::path& path)
{
    return controller.SaveToXML(ComVariant(path.u16string()).get(), nullptr, rowset, 0, 0, -1, -1, VARIANT_TRUE);
}

// Just batch 0 is held when the save begins, so it has to fetch batches 1 and 2 itself. That makes
// three requests in all and leaves each batch full.
TEST_F(RowsetControllerRowsetTest, SaveToXMLFetchesEveryBatchThenWrites)
{
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    const std::filesystem::path path = xmlPath("rowset-all.xml");

    EXPECT_EQ(saveAll(*controller_, rowset.get(), path), S_OK);

    EXPECT_EQ(statesOf(rowset.get()), "1,1,1");
    EXPECT_EQ(server_->requests(108), 3);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

TEST_F(RowsetControllerRowsetTest, SaveToXMLReturnsAFailedFetchAndWritesNothing)
{
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(100);
    ASSERT_TRUE(rowset);
    const std::filesystem::path path = xmlPath("rowset-failed.xml");
    // Set after batch 0 has arrived, so the save's first fetch, batch 1, succeeds and its second,
    // batch 2, fails.
    agent_->failAt(platform::reportserver::AgentOperation::ExecuteRequest, 2, E_ACCESSDENIED);

    EXPECT_EQ(saveAll(*controller_, rowset.get(), path), E_ACCESSDENIED);

    // The file must not be created until every batch is there; opening it earlier would leave an
    // incomplete one behind after a failed fetch.
    EXPECT_FALSE(std::filesystem::exists(path));
    // Batch 1 stays in the rowset after the failure, so a later save would not need to fetch it
    // again.
    EXPECT_EQ(statesOf(rowset.get()), "1,1");
}

TEST_F(RowsetControllerRowsetTest, SaveToXMLOfOneBatchOfEveryRecordFetchesNothingMore)
{
    // Batch size 0 puts all records into the first reply, so the save has nothing left to ask for
    // and the count stays at the one request that made the rowset.
    const ComPtr<sa::IPQXRowset> rowset = rowsetOf(0);
    ASSERT_TRUE(rowset);
    const std::filesystem::path path = xmlPath("rowset-one-batch.xml");

    EXPECT_EQ(saveAll(*controller_, rowset.get(), path), S_OK);

    EXPECT_EQ(server_->requests(108), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(RowsetControllerRowsetTest, RequestsCarryTheHostsParameterFields)
{
    // The data definition serves here just to carry a collection of parameter fields; the
    // controller's own definition is not touched.
    const ComPtr<sa::IPQXDataDefinition> holder = newModel<sa::IPQXDataDefinition>(CLSID_DataDefinition);
    ASSERT_TRUE(holder);
    ComPtr<sa::IPQXFields> parameters;
    ASSERT_EQ(holder->get_ParameterFields(parameters.put()), S_OK);
    LONG at = 0;
    ASSERT_EQ(parameters->Insert(newField(u"Region", textKind).get(), -1, &at), S_OK);
    // The holder has to be on the host's site before the rowset is asked for, since the parameter
    // fields go out with the request itself.
    testsupport::HostSite::of(site_.get()).setParameterFieldHolder(holder);

    ASSERT_TRUE(rowsetOf(100));

    const std::vector<AgentCall> sends = sends108();
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(argument(sends[0], "ParameterFields"), "[1:Region]");
}

}  // namespace
}  // namespace rowsettest
