// Tests of the rowset over a value grid, created by CLSID from the real library and read through
// IRowset over a grid of the test's own that fetches its rows in batches as reads pass them, as
// the search grid does.
#include "platform/reportserver/OleDbRowset.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/TaskMemory.h"
#include "tests/reportserver/ModelStandInTestSupport.h"

namespace {

using oledb::HROW;
using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::reportserver::test::create;

// The last row a grid can number.
constexpr LONG lastRow = std::numeric_limits<LONG>::max();

// What a failing fetch answers.
constexpr HRESULT fetchFailure = static_cast<HRESULT>(0x80041014);

// A grid of `total` rows of `columns` cells, cell (r, c) holding r * 100 + c, that has only the rows
// it has fetched: a read past them fetches batches until it has the row or the rows ran out.
class BatchGrid final : public platform::com::ComObject<BatchGrid, ISAValueGrid> {
public:
    // Nothing is fetched yet, so the row count starts at 0 whatever the total. The batch size must
    // be above 0, because the loop in get_Value advances by it and would otherwise never end.
    BatchGrid(LONG total, LONG columns, LONG batchSize) : total_(total), columns_(columns), batchSize_(batchSize) {}

    // The fetch of this row's batch fails from now on (so do reads that need it).
    void failAt(LONG row) { failingRow_ = row; }
    int fetches() const { return fetches_; }
    // Counts every call of get_Value, also one that fails or falls outside the grid, so a test can
    // tell whether rows already fetched were handed out without a read.
    int valueReads() const { return valueReads_; }

    // Answers the rows fetched so far and not the total: with 25 rows in batches of 10 it goes 0,
    // 10, 20, 25. get_IsRowCountKnown tells when the number is final.
    HRESULT get_RowCount(LONG* count) override
    {
        *count = fetched_;
        return S_OK;
    }
    HRESULT get_ColumnCount(LONG* count) override
    {
        *count = columns_;
        return S_OK;
    }
    HRESULT get_ColumnHeading(LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Value(LONG row, LONG column, VARIANT* value) override
    {
        // Cleared before anything else, so every return other than S_OK leaves the caller with
        // VT_EMPTY.
        VariantInit(value);
        ++valueReads_;
        // One read may fetch several batches. Reading row 20 of 25 on a fresh grid takes three
        // rounds, to 10, to 20 and then to 25.
        while (row >= fetched_ && fetched_ < total_) {
            // The failure belongs to the whole batch: with failAt(12) and batches of 10, a read of
            // row 15 fails as well, while rows 0 to 9 stay readable. Batches fetched before the
            // failing one are kept.
            if (failingRow_ && *failingRow_ >= fetched_ && *failingRow_ < fetched_ + batchSize_) {
                return fetchFailure;
            }
            // Capped at the total, so the last batch may be short; equality with the total is also
            // what makes the row count known.
            fetched_ = std::min(total_, fetched_ + batchSize_);
            ++fetches_;
        }
        // A row past the end gets here only once every batch is in, so this answer is final for
        // it; a negative row never entered the loop. S_FALSE is a success code, so a caller must
        // compare with S_OK to know it has a value.
        if (row < 0 || row >= fetched_ || column < 0 || column >= columns_) {
            return S_FALSE;
        }
        value->vt = VT_I4;
        value->lVal = row * 100 + column;
        return S_OK;
    }
    HRESULT get_IsRowCountKnown(VARIANT_BOOL* known) override
    {
        *known = fetched_ == total_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_MetaData(sa::IPQXRowsetMetaData**) override { return E_NOTIMPL; }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT AddListener(ISAValueGridListener*) override { return E_NOTIMPL; }
    HRESULT RemoveListener(ISAValueGridListener*) override { return E_NOTIMPL; }

private:
    LONG total_;
    LONG columns_;
    LONG batchSize_;
    LONG fetched_ = 0;
    int fetches_ = 0;
    int valueReads_ = 0;
    // Empty until failAt is called, in which case no fetch fails.
    std::optional<LONG> failingRow_;
};

// What one GetNextRows handed out.
struct Rows {
    HRESULT hr = E_FAIL;
    std::vector<HROW> handles;
};

// Holds the rowset under test and the grid it reads. A test has to call useGrid before it can
// expect rows, and may call it again to swap the grid.
class RowsetOnValueGridTest : public platform::reportserver::test::ModelStandInFixture {
protected:
    void SetUp() override
    {
        ModelStandInFixture::SetUp();
        rowset_ = create<oledb::IRowset>(CLSID_RowsetOnValueGrid);
        ASSERT_TRUE(rowset_);
    }
    // The rowset goes first, then the fixture's own reference to the grid it reads, and the base
    // fixture last.
    void TearDown() override
    {
        rowset_ = nullptr;
        grid_ = nullptr;
        ModelStandInFixture::TearDown();
    }

    // A grid of 25 rows and 3 columns fetched 10 rows at a time, handed to the rowset.
    BatchGrid& useGrid(LONG total = 25, LONG columns = 3, LONG batchSize = 10)
    {
        EXPECT_EQ(BatchGrid::Create(nullptr, ISAValueGrid::iid, grid_.putVoid(), total, columns, batchSize), S_OK);
        ComPtr<IRowsetOnValueGrid> setter;
        EXPECT_EQ(rowset_->QueryInterface(IRowsetOnValueGrid::iid, setter.putVoid()), S_OK);
        EXPECT_EQ(setter->SetValueGrid(grid_.get()), S_OK);
        // The cast holds because grid_ was created as a BatchGrid above. A further call replaces
        // grid_, so a reference from an earlier call must not be used after it.
        return *static_cast<BatchGrid*>(grid_.get());
    }

    // GetNextRows into an array the rowset allocates.
    Rows next(oledb::DBROWOFFSET offset, oledb::DBROWCOUNT count)
    {
        Rows rows;
        oledb::DBCOUNTITEM obtained = 99;
        HROW* handles = nullptr;
        rows.hr = rowset_->GetNextRows(0, offset, count, &obtained, &handles);
        if (obtained == 0) {
            EXPECT_EQ(handles, nullptr) << "nothing obtained, nothing allocated";
        }
        if (handles != nullptr) {
            // The handles are copied before the array is freed. The array belongs to the caller
            // and comes from the task allocator, so CoTaskMemFree is the matching release.
            rows.handles.assign(handles, handles + obtained);
            CoTaskMemFree(handles);
        }
        return rows;
    }

    // The values GetData writes for a handle.
    HRESULT dataOf(HROW row, std::array<VARIANT, 3>& values)
    {
        for (VARIANT& value : values) {
            value.vt = VT_I4;  // as left over by an earlier row: the rowset must not read it
            // No cell of the grid is negative, so a leftover -7 cannot pass for data.
            value.lVal = -7;
        }
        return rowset_->GetData(row, 0, values.data());
    }

    // Both ends are included. A handle is the row's index plus one, so 1 to 25 stands for the rows
    // with index 0 to 24.
    static std::vector<HROW> handleRange(HROW first, HROW last)
    {
        std::vector<HROW> handles;
        for (HROW handle = first; handle <= last; ++handle) {
            handles.push_back(handle);
        }
        return handles;
    }

    ComPtr<oledb::IRowset> rowset_;
    ComPtr<ISAValueGrid> grid_;
};

TEST_F(RowsetOnValueGridTest, ReadsEveryRowInChunksAsTheGridFetchesAndEndsWithWhatWasLeft)
{
    BatchGrid& grid = useGrid();
    std::vector<HROW> all;
    // Three chunks of 7 take the rows with index 0 to 20 and leave 4 of the 25.
    for (int chunk = 0; chunk < 3; ++chunk) {
        const Rows rows = next(0, 7);
        EXPECT_EQ(rows.hr, S_OK) << "chunk " << chunk;
        ASSERT_EQ(rows.handles.size(), 7u);
        all.insert(all.end(), rows.handles.begin(), rows.handles.end());
    }
    EXPECT_EQ(grid.fetches(), 3) << "row 20 is in the third batch";
    // Seven are asked for and four are left: they are handed out together with the end status, so
    // a caller must use the handles even when the answer is not S_OK.
    const Rows last = next(0, 7);
    EXPECT_EQ(last.hr, oledb::DB_S_ENDOFROWSET);
    all.insert(all.end(), last.handles.begin(), last.handles.end());
    EXPECT_EQ(all, handleRange(1, 25)) << "every row once, in order, as its number + 1";

    const Rows past = next(0, 7);
    EXPECT_EQ(past.hr, oledb::DB_S_ENDOFROWSET);
    EXPECT_TRUE(past.handles.empty());
    // Rows the grid holds are handed out without a read: only the first row of each batch and the
    // two looks past the end read a cell.
    EXPECT_EQ(grid.valueReads(), 5);
}

TEST_F(RowsetOnValueGridTest, AnOffsetSkipsRowsFromTheNextPositionIntoTheCallersArray)
{
    BatchGrid& grid = useGrid();
    std::array<HROW, 4> handles{};
    // A pointer that is not null on entry names an array of the caller's, where null would ask the
    // rowset to allocate one.
    HROW* into = handles.data();
    oledb::DBCOUNTITEM obtained = 0;
    // The position starts at index 0, so skipping 5 leads to indexes 5 to 7, which are handles 6
    // to 8.
    ASSERT_EQ(rowset_->GetNextRows(0, 5, 3, &obtained, &into), S_OK);
    EXPECT_EQ(into, handles.data()) << "the caller's array is filled, not replaced";
    ASSERT_EQ(obtained, 3u);
    EXPECT_EQ((std::vector<HROW>(handles.begin(), handles.begin() + 3)), handleRange(6, 8));

    // The next position is index 8; skipping 8 and 9 gives indexes 10 and 11, the first rows of
    // the second batch.
    EXPECT_EQ(next(2, 2).handles, handleRange(11, 12)) << "two skipped after row 8";
    EXPECT_EQ(grid.fetches(), 2);

    // From index 12 a skip of 10 leads to index 22, where only three of the four rows asked for
    // exist.
    const Rows tail = next(10, 4);
    EXPECT_EQ(tail.hr, oledb::DB_S_ENDOFROWSET);
    EXPECT_EQ(tail.handles, handleRange(23, 25));
    // Past the last row a grid can number, also where the row's number would wrap round to 0.
    for (oledb::DBROWOFFSET offset : {oledb::DBROWOFFSET{lastRow}, oledb::DBROWOFFSET{1} << 32}) {
        // Restarting makes the offset itself the target index: first 2147483647, then 4294967296,
        // whose low 32 bits are all zero.
        ASSERT_EQ(rowset_->RestartPosition(0), S_OK);
        const Rows beyond = next(offset, 1);
        EXPECT_EQ(beyond.hr, oledb::DB_S_ENDOFROWSET) << offset;
        EXPECT_TRUE(beyond.handles.empty()) << offset;
    }
}

TEST_F(RowsetOnValueGridTest, ZeroRowsAskedMovesNothingAndBackwardsIsRefused)
{
    useGrid();
    // With a count of 0 the offset has no effect either: after both calls the read at the end of
    // the test still begins with handle 1.
    EXPECT_EQ(next(3, 0).hr, S_OK);
    EXPECT_TRUE(next(3, 0).handles.empty());
    struct Case {
        oledb::DBROWOFFSET offset;
        oledb::DBROWCOUNT count;
    };
    // A negative offset or a negative count is enough on its own to be refused.
    for (const Case& c : {Case{-1, 2}, Case{0, -2}, Case{-3, -1}}) {
        const Rows rows = next(c.offset, c.count);
        EXPECT_EQ(rows.hr, oledb::DB_E_CANTSCROLLBACKWARDS) << c.offset << ", " << c.count;
        EXPECT_TRUE(rows.handles.empty());
    }
    EXPECT_EQ(next(0, 2).handles, handleRange(1, 2)) << "neither moved the position";

    oledb::DBCOUNTITEM obtained = 0;
    HROW* handles = nullptr;
    // Each call leaves out one of the two output pointers while the other is valid, so either is
    // refused by itself.
    EXPECT_EQ(rowset_->GetNextRows(0, 0, 1, nullptr, &handles), E_INVALIDARG);
    EXPECT_EQ(rowset_->GetNextRows(0, 0, 1, &obtained, nullptr), E_INVALIDARG);
}

TEST_F(RowsetOnValueGridTest, GetDataWritesEachColumnOfTheRowAHandleNames)
{
    useGrid();
    const Rows rows = next(12, 1);
    ASSERT_EQ(rows.handles, handleRange(13, 13));
    std::array<VARIANT, 3> values{};
    ASSERT_EQ(dataOf(rows.handles[0], values), S_OK);
    for (LONG column = 0; column < 3; ++column) {
        ASSERT_EQ(values[column].vt, VT_I4);
        // Handle 13 is the row with index 12, so its cells hold 1200, 1201 and 1202.
        EXPECT_EQ(values[column].lVal, 1200 + column);
    }
    // Handle 25 was never handed out and its batch is not in yet. A handle follows from the row's
    // number, so it is valid as soon as the grid can supply that row.
    ASSERT_EQ(dataOf(25, values), S_OK) << "the last row, fetched by the read itself";
    EXPECT_EQ(values[2].lVal, 2402);

    // Handles begin at 1, so 0 names no row, and 26 is one past the last. The large ones must be
    // checked at full width: cut to 32 bits, the one built from the shift would become handle 1
    // and pass.
    for (HROW bad : {HROW{0}, HROW{26}, HROW{1000}, static_cast<HROW>(lastRow) + 2, (HROW{1} << 32) + 1, ~HROW{0}}) {
        EXPECT_EQ(dataOf(bad, values), oledb::DB_E_BADROWHANDLE) << bad;
        EXPECT_EQ(values[0].vt, VT_EMPTY) << "nothing of what the array held before is left";
    }
}

TEST_F(RowsetOnValueGridTest, RestartAndANewGridStartFromTheFirstRowAgain)
{
    useGrid();
    EXPECT_EQ(next(0, 4).handles, handleRange(1, 4));
    // Only the position goes back; the offset then counts from the first row, so skipping one
    // gives handles 2 and 3.
    ASSERT_EQ(rowset_->RestartPosition(0), S_OK);
    EXPECT_EQ(next(1, 2).handles, handleRange(2, 3));

    // The position had reached index 3, which is the new grid's row count, so without a reset this
    // read would find nothing. Its three rows come in a batch of 2 and a batch of 1.
    BatchGrid& other = useGrid(3, 1, 2);
    const Rows rows = next(0, 5);
    EXPECT_EQ(rows.hr, oledb::DB_S_ENDOFROWSET);
    EXPECT_EQ(rows.handles, handleRange(1, 3)) << "the new grid's rows, from its first";
    EXPECT_EQ(other.fetches(), 2);
}

TEST_F(RowsetOnValueGridTest, AFailingGridReadIsReturnedWithNothingHandedOutOrMoved)
{
    BatchGrid& grid = useGrid();
    grid.failAt(12);
    // The first ten rows could be fetched, but the call needs the batch with row 12 as well. It is
    // all or nothing: no handle is given for the rows that were there.
    const Rows failed = next(0, 20);
    EXPECT_EQ(failed.hr, fetchFailure);
    EXPECT_TRUE(failed.handles.empty());
    EXPECT_EQ(next(0, 5).handles, handleRange(1, 5)) << "the position before the failed call";

    std::array<VARIANT, 3> values{};
    // Handle 13 is row 12, the row set to fail. The grid's own error code comes through and is not
    // turned into a bad handle.
    EXPECT_EQ(dataOf(13, values), fetchFailure);
    for (const VARIANT& value : values) {
        EXPECT_EQ(value.vt, VT_EMPTY) << "none of a row that could not be read";
    }
    const HROW handles[] = {1, 13};
    oledb::DBROWSTATUS statuses[2] = {};
    // Handle 1 names a row that is there, yet the failed fetch for the other fails the whole call
    // and is not reported as that row's status.
    EXPECT_EQ(rowset_->AddRefRows(2, handles, nullptr, statuses), fetchFailure);
}

TEST_F(RowsetOnValueGridTest, RowReferencesAreOneForRowsThereAndRefusedForOthers)
{
    useGrid();
    // The first and last rows, the handles just outside them and one far outside, mixed so that a
    // refused entry must not stop the ones after it.
    const HROW handles[] = {1, 0, 25, 26, 9999};
    // Both arrays start at 9, a value the checks do not accept, so each entry has to be written,
    // also for the refused handles.
    oledb::DBREFCOUNT refCounts[5] = {9, 9, 9, 9, 9};
    oledb::DBROWSTATUS statuses[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(rowset_->AddRefRows(5, handles, refCounts, statuses), oledb::DB_S_ERRORSOCCURRED);
    EXPECT_EQ((std::vector<oledb::DBREFCOUNT>(refCounts, refCounts + 5)),
              (std::vector<oledb::DBREFCOUNT>{1, 0, 1, 0, 0}));
    const std::vector<oledb::DBROWSTATUS> expected{oledb::rowStatusOk, oledb::rowStatusInvalid, oledb::rowStatusOk,
                                                   oledb::rowStatusInvalid, oledb::rowStatusInvalid};
    EXPECT_EQ((std::vector<oledb::DBROWSTATUS>(statuses, statuses + 5)), expected);
    // Refilled so that the statuses left by AddRefRows cannot pass for those of ReleaseRows.
    std::fill(std::begin(statuses), std::end(statuses), 9);
    EXPECT_EQ(rowset_->ReleaseRows(5, handles, nullptr, refCounts, statuses), oledb::DB_S_ERRORSOCCURRED);
    EXPECT_EQ((std::vector<oledb::DBROWSTATUS>(statuses, statuses + 5)), expected);

    const HROW present[] = {2, 3};
    // The arrays for counts and statuses may be left out, but the handles may not when the number
    // of rows is above 0.
    EXPECT_EQ(rowset_->AddRefRows(2, present, nullptr, nullptr), S_OK);
    EXPECT_EQ(rowset_->ReleaseRows(2, present, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(rowset_->ReleaseRows(1, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(RowsetOnValueGridTest, WithoutAGridEveryReadIsUnexpected)
{
    // Run twice, before the first grid is set and after it has been taken away, because both
    // states must answer alike.
    const auto everyRead = [&] {
        // Starts at 5 to show that the count is set to 0 even though the call fails.
        oledb::DBCOUNTITEM obtained = 5;
        HROW* handles = nullptr;
        EXPECT_EQ(rowset_->GetNextRows(0, 0, 1, &obtained, &handles), E_UNEXPECTED);
        EXPECT_EQ(obtained, 0u);
        std::array<VARIANT, 3> values{};
        EXPECT_EQ(dataOf(1, values), E_UNEXPECTED);
        const HROW one[] = {1};
        EXPECT_EQ(rowset_->AddRefRows(1, one, nullptr, nullptr), E_UNEXPECTED);
        EXPECT_EQ(rowset_->ReleaseRows(1, one, nullptr, nullptr, nullptr), E_UNEXPECTED);
    };
    everyRead();
    // Restarting is not counted as a read, so it succeeds without a grid.
    EXPECT_EQ(rowset_->RestartPosition(0), S_OK);

    useGrid();
    ComPtr<IRowsetOnValueGrid> setter;
    ASSERT_EQ(rowset_->QueryInterface(IRowsetOnValueGrid::iid, setter.putVoid()), S_OK);
    // Null is accepted and takes the grid away, which puts the rowset back in the state it had
    // when created.
    ASSERT_EQ(setter->SetValueGrid(nullptr), S_OK);
    everyRead();
}

}  // namespace
