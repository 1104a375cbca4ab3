// The window arithmetic of the cursors over fetched rowsets, and their cache of open batches.
#include "tolvark/rowsetwindow.h"

#include <limits>
#include <string>

#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/sabstrformat.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

constexpr HRESULT badBatchSize = E_INVALIDARG;
constexpr UINT badBatchSizeMessage = 17110;

}  // namespace

// Limits a 64-bit row to the range from -1 to LONG's maximum, so sums and products of rows can be
// worked out wide and stored narrow: 3000000000 becomes 2147483647 and -7 becomes -1.
LONG RowsetWindow::saturate(std::int64_t row) noexcept
{
    if (row > std::numeric_limits<LONG>::max()) {
        return std::numeric_limits<LONG>::max();
    }
    return row < -1 ? -1 : static_cast<LONG>(row);
}

CRowsetCursorRecord& RowsetWindow::record()
{
    if (!record_) {
        record_ = CRowsetCursorRecord::createNew();
    }
    return *record_;
}

void RowsetWindow::show(ComPtr<sa::IPQXRecord> inner) noexcept
{
    if (record_) {
        record_->setInner(std::move(inner));
    }
}

void RowsetWindow::detach() noexcept
{
    show(nullptr);
    openBatch_.reset();
    batches_.reset();
    rowset_.reset();
    rowCountKnown_ = false;
    rowCount_ = -1;
    currentRow_ = -1;
    indexInBatch_ = -1;
    recordsInBatch_ = -1;
}

void RowsetWindow::attach(ComPtr<sa::IPQXRowset> rowset)
{
    // Clears the old rowset's batches, row count and position first; a null rowset then leaves the
    // window empty, and moveToRow answers false.
    detach();
    rowset_ = std::move(rowset);
    if (rowset_) {
        sa_error::Call(unit_, [&] { return rowset_->get_Batches(batches_.put()); });
    }
}

LONG RowsetWindow::batchCount() const
{
    LONG count = 0;
    if (batches_) {
        sa_error::Call(unit_, [&] { return batches_->get_Count(&count); });
    }
    return count;
}

void RowsetWindow::clearPosition() noexcept
{
    show(nullptr);
    openBatch_.reset();
    currentRow_ = -1;
    indexInBatch_ = -1;
    recordsInBatch_ = -1;
}

bool RowsetWindow::moveInOpenBatch(LONG target)
{
    // moveNext steps past the end by setting currentRow_ alone, so at EOF the difference below
    // would give a wrong index.
    if (recordsInBatch_ <= 0 || isEOF() || !openBatch_) {
        return false;
    }
    // At row 205 with index 5, row 210 gives index 10; a result outside the open batch's records
    // sends the caller to fetch. The sum is 64-bit so that distant rows cannot overflow.
    const std::int64_t i = std::int64_t{target} - currentRow_ + indexInBatch_;
    if (i < 0 || i >= recordsInBatch_) {
        return false;
    }
    // The record keeps its inner record: the reader's current record changes under it.
    sa_error::Call(unit_, [&] { return openBatch_->MoveTo(static_cast<LONG>(i)); });
    indexInBatch_ = static_cast<LONG>(i);
    currentRow_ = target;
    return true;
}

ComPtr<sa::IPQXRecordBatch> RowsetWindow::batchAt(LONG k) const
{
    ComPtr<sa::IPQXRecordBatch> batch;
    if (k >= 0 && k < batchCount()) {
        sa_error::Call(unit_, [&] { return batches_->get_Item(k, batch.put()); });
    }
    return batch;
}

void RowsetWindow::place(LONG target, LONG i, LONG records) noexcept
{
    currentRow_ = target;
    indexInBatch_ = i;
    recordsInBatch_ = records;
    openBatch_.reset();
    show(nullptr);
}

void RowsetWindow::openReader(sa::IPQXRecordBatch& batch)
{
    ComPtr<sa::IPQXRecordReader> reader;
    sa_error::Call(unit_, [&] { return batch.CreateReader(reader.put()); });
    if (!reader) {
        return;
    }
    ComPtr<sa::IPQXRecord> current;
    sa_error::Call(unit_, [&] { return reader->get_CurrentRecord(current.put()); });
    sa_error::Call(unit_, [&] { return reader->MoveTo(indexInBatch_); });
    openBatch_ = reader;
    show(current);
}

bool RowsetWindow::moveToRow(RowsetWindowSource& source, LONG row, LCID localeId)
{
    if (!rowset_) {
        return false;
    }
    if (row != endRow && moveInOpenBatch(row)) {
        return true;
    }

    // Fetch first: the batch count, completeness and total read below can change with it.
    source.fetchBatchForRow(rowset_.get(), row);
    LONG batchSize = 0;
    sa_error::Call(unit_, [&] { return rowset_->get_BatchSize(&batchSize); });
    // A size of 0 would divide by zero further down, and a negative one would give meaningless
    // batch numbers.
    if (batchSize <= 0) {
        const std::string digits = std::to_string(batchSize);
        const SABstr text = (SABstrFormat(LANGIDFROMLCID(localeId), badBatchSizeMessage)
                             << SABstr(std::u16string(digits.begin(), digits.end())))
                                .Format();
        sa_error::ThrowErrorText(LANGIDFROMLCID(localeId), badBatchSize, text.c_str(), unit_);
    }
    const LONG batches = batchCount();
    // Once the rowset reports itself complete, the total is taken as final and not asked for again
    // until detach. Before that, 3 batches of 100 count as 300 rows.
    if (!rowCountKnown_) {
        VARIANT_BOOL complete = VARIANT_FALSE;
        sa_error::Call(unit_, [&] { return rowset_->get_IsComplete(&complete); });
        if (complete != VARIANT_FALSE) {
            LONG total = 0;
            sa_error::Call(unit_, [&] { return rowset_->get_TotalRecordCount(&total); });
            rowCount_ = total < 0 ? 0 : total;
            rowCountKnown_ = true;
        } else {
            // An estimate that grows as batches arrive.
            rowCount_ = saturate(std::int64_t{batches} * batchSize);
        }
    }

    bool found = true;
    std::int64_t target = row;
    // With 230 rows known, row 250 becomes 229 and the result is false, though the window still
    // moves there. In batches of 100 that is index 29 of batch 2.
    if (target >= rowCount_) {
        found = false;
        target = std::int64_t{rowCount_} - 1;  // the last row; -1 for an empty rowset
    }
    // Truncating toward zero: row -1 is index -1 of batch 0.
    const std::int64_t k = target / batchSize;
    const std::int64_t i = target % batchSize;
    LONG records = 0;
    const ComPtr<sa::IPQXRecordBatch> batch = batchAt(static_cast<LONG>(k));
    if (batch) {
        sa_error::Call(unit_, [&] { return batch->get_RecordCount(&records); });
    }

    // The position is set before the reader is opened because openReader moves the reader to
    // indexInBatch_. place also drops the old reader, so a failure in openReader leaves no record
    // shown rather than one of another row.
    place(saturate(target), static_cast<LONG>(i), records);
    if (k >= 0 && rowCount_ > 0) {
        if (batch) {
            openReader(*batch);
        }
        noteBatchUsed(source, static_cast<LONG>(k));
    }
    return found;
}

void RowsetWindow::moveLast(const RowMover& move)
{
    if (!rowCountKnown_) {
        // The last row is not known yet: endRow goes to the source as the row to fetch, and
        // moveToRow does not try the open batch for it.
        move(endRow);
    } else if (rowCount_ > 0) {
        move(rowCount_ - 1);
    }
}

HRESULT RowsetWindow::moveNext(const RowMover& move, VARIANT_BOOL* moved)
{
    // With 230 rows known, a step from 229 sets 230 and returns S_FALSE without a fetch. While the
    // count is an estimate, the move is tried even from the last estimated row, since the fetch
    // may bring more. moved is written only when move ran.
    if (currentRow_ < 0 || (rowCountKnown_ && currentRow_ >= rowCount_ - 1)) {
        currentRow_ = rowCount_;
        return S_FALSE;
    }
    const bool found = move(saturate(std::int64_t{currentRow_} + 1));
    if (moved != nullptr) {
        *moved = found ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT RowsetWindow::movePrevious(const RowMover& move, VARIANT_BOOL* moved)
{
    if (currentRow_ <= 0) {
        currentRow_ = -1;
        return S_FALSE;
    }
    const bool found = move(currentRow_ - 1);
    if (moved != nullptr) {
        *moved = found ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT RowsetWindow::moveTo(const RowMover& move, LONG row)
{
    const bool found = move(row);
    // move stops at the last row when row lies beyond it: with 230 rows, 250 ends at 229, which is
    // less than row and so counts as not reached.
    if (currentRow_ >= row) {
        return found ? S_OK : S_FALSE;
    }
    // The rowset ended before the row: no current row rather than the last one.
    clearPosition();
    return S_FALSE;
}

void RowsetWindow::noteBatchUsed(RowsetWindowSource& source, LONG k) noexcept
{
    if (numOfCachedBatches_ <= 0) {
        return;
    }
    loadedBatches_.push_back(k);
    while (loadedBatches_.size() > static_cast<std::size_t>(numOfCachedBatches_)) {
        const LONG oldest = loadedBatches_.front();
        loadedBatches_.pop_front();
        // The batch just opened can also be the oldest entry: with a limit of 2 and batches 0 and
        // 1 listed, opening 0 again gives 0, 1, 0, and the front is dropped without releasing the
        // open batch.
        if (oldest != k) {
            try {
                source.releaseBatch(rowset_.get(), oldest);
            } catch (const _com_error&) {
                // A batch that stays is only memory; the walk goes on.
            }
        }
    }
}

void RowsetWindow::trimCache(RowsetWindowSource& source, LONG keep) noexcept
{
    // keep is at least 1 here, so the newest entry stays. A keep above the list's size releases
    // nothing.
    while (loadedBatches_.size() > static_cast<std::size_t>(keep)) {
        const LONG oldest = loadedBatches_.front();
        loadedBatches_.pop_front();
        try {
            source.releaseBatch(rowset_.get(), oldest);
        } catch (const _com_error&) {
        }
    }
}

void RowsetWindow::putNumOfCachedBatches(RowsetWindowSource& source, LONG n)
{
    const LONG bound = n < 1 ? -1 : n;
    const LONG old = numOfCachedBatches_;
    if (bound == old) {
        return;
    }
    numOfCachedBatches_ = bound;
    if (!rowset_) {
        return;
    }
    if (old > 0) {
        if (bound == -1) {
            // Without a limit noteBatchUsed records nothing, so a list kept from before would go
            // stale.
            loadedBatches_.clear();
        } else {
            trimCache(source, bound);
        }
        return;
    }
    // From unlimited: every batch but the last n goes now, and those n count as opened in order.
    loadedBatches_.clear();
    const LONG batches = batchCount();
    // With 5 batches and a bound of 2, drop is 3: batches 0 to 2 are released, 3 and 4 are listed.
    const LONG drop = batches > bound ? batches - bound : 0;
    for (LONG b = 0; b < drop; ++b) {
        try {
            source.releaseBatch(rowset_.get(), b);
        } catch (const _com_error&) {
        }
    }
    for (LONG b = drop; b < batches; ++b) {
        loadedBatches_.push_back(b);
    }
}

}  // namespace tolvark
