// RowsetWindow: what a cursor over a rowset fetched in batches keeps, written once for the rowset
// cursor and the search result cursor. One batch is open at a time; the window knows the current
// absolute row, its index in the open batch and that batch's record count, and re-points the
// cursor's record at every move. A move inside the open batch only moves the reader; one that
// leaves it asks the window's source for the batch holding the row. With a cache bound, the
// batches opened longest ago are handed back to the source.
//
// Row arithmetic is done in 64 bits and what is stored saturates at 2147483647, the row that also
// stands for "the last row": no sum of rows overflows, however large the rowset grows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "tolvark/rowsetcursorrecord.h"

namespace tolvark {

// Where a window's batches come from.
class RowsetWindowSource {
public:
    // Makes sure the batch holding row is in the rowset (endRow: the last batch). Failures are
    // raised.
    virtual void fetchBatchForRow(sa::IPQXRowset* rowset, LONG row) = 0;
    // Hands batch k back (the rowset keeps a stub). Failures are raised; the window swallows them.
    virtual void releaseBatch(sa::IPQXRowset* rowset, LONG k) = 0;

protected:
    ~RowsetWindowSource() = default;
};

class RowsetWindow {
public:
    static constexpr LONG endRow = 0x7FFFFFFF;

    // unit names the owner in raised errors.
    explicit RowsetWindow(std::string_view unit) noexcept : unit_(unit) {}

    // The record the current row shows through, made on first use (a failure is raised) and kept
    // for the window's life.
    CRowsetCursorRecord& record();

    // The rowset goes, the position with it; the row count becomes unknown.
    void detach() noexcept;
    // Shows rowset (may be null: nothing to walk) from before its first row, the count unknown.
    void attach(platform::com::ComPtr<sa::IPQXRowset> rowset);

    // Opens the row (the window arithmetic); the batch-size error is raised in localeId's language. True when the row
    // exists; otherwise the window stands on the last row there is (-1 for an empty rowset) and the result is false.
    // Without a rowset: false, nothing moves.
    bool moveToRow(RowsetWindowSource& source, LONG row, LCID localeId);
    // After a move past the end: no current row, nothing open.
    void clearPosition() noexcept;
    // Sets the current row without opening anything (MoveNext past the end, MovePrevious before
    // the start).
    void setCurrentRow(LONG row) noexcept { currentRow_ = row; }

    bool isEOF() const noexcept { return currentRow_ < 0 || (rowCountKnown_ && currentRow_ >= rowCount_); }
    LONG currentRow() const noexcept { return currentRow_; }
    LONG rowCount() const noexcept { return rowCount_; }
    bool rowCountKnown() const noexcept { return rowCountKnown_; }
    LONG indexInBatch() const noexcept { return indexInBatch_; }
    LONG recordsInBatch() const noexcept { return recordsInBatch_; }
    const platform::com::ComPtr<sa::IPQXRowset>& rowset() const noexcept { return rowset_; }

    // The cursor moves both cursors make the same way once their requery is done; move is the
    // owner's own moveToRow. Failures are raised; a moved flag is written only by a move that
    // succeeded (the caller sets it false first).
    using RowMover = std::function<bool(LONG)>;
    void moveLast(const RowMover& move);
    HRESULT moveNext(const RowMover& move, VARIANT_BOOL* moved);
    HRESULT movePrevious(const RowMover& move, VARIANT_BOOL* moved);
    HRESULT moveTo(const RowMover& move, LONG row);

    // The cache bound: n below 1 is unlimited (-1). See the cursor's NumOfCachedBatches.
    void putNumOfCachedBatches(RowsetWindowSource& source, LONG n);
    LONG numOfCachedBatches() const noexcept { return numOfCachedBatches_; }
    const std::deque<LONG>& loadedBatches() const noexcept { return loadedBatches_; }

    // 64-bit row arithmetic stored as a row: at most 2147483647, at least -1.
    static LONG saturate(std::int64_t row) noexcept;

    // The pieces moveToRow is made of, for a cursor that grows its rowset its own way (the search
    // result cursor). Failures are raised.
    // Moves to target when it lies in the open batch (and a row is current): only the reader moves.
    bool moveInOpenBatch(LONG target);
    // The number of batches the rowset holds (0 without a rowset).
    LONG batchCount() const;
    // Batch k, null when k lies outside the rowset's batches.
    platform::com::ComPtr<sa::IPQXRecordBatch> batchAt(LONG k) const;
    // Stands on row target, index i of a batch of records records, nothing open yet.
    void place(LONG target, LONG i, LONG records) noexcept;
    // Opens a reader over batch, moved to the index in batch, and shows its record.
    void openReader(sa::IPQXRecordBatch& batch);
    // The row count as the owner reckons it; attach and detach make it unknown again.
    void setRowCount(LONG count, bool known) noexcept
    {
        rowCount_ = count;
        rowCountKnown_ = known;
    }

private:
    void noteBatchUsed(RowsetWindowSource& source, LONG k) noexcept;
    void trimCache(RowsetWindowSource& source, LONG keep) noexcept;
    void show(platform::com::ComPtr<sa::IPQXRecord> inner) noexcept;

    std::string_view unit_;
    platform::com::ComPtr<CRowsetCursorRecord> record_;
    platform::com::ComPtr<sa::IPQXRowset> rowset_;
    platform::com::ComPtr<sa::IPQXRecordBatches> batches_;
    platform::com::ComPtr<sa::IPQXRecordReader> openBatch_;
    LONG currentRow_ = -1;
    LONG indexInBatch_ = -1;
    LONG recordsInBatch_ = -1;
    LONG rowCount_ = -1;
    bool rowCountKnown_ = false;
    LONG numOfCachedBatches_ = -1;
    std::deque<LONG> loadedBatches_;  // batch numbers in the order they were opened
};

}  // namespace tolvark
