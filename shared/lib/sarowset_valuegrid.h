// SARowset_ValueGrid: the grid logic over a rowset fetched in batches, for a grid control that
// reads rows and columns. The deriving grid says how more batches come (fetchMore); this part
// counts the rows of the batches held, reads a cell, loading batches on demand, and keeps the
// batch last read open. Not locked: one reader at a time, as a grid control reads.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

class SARowset_ValueGrid {
public:
    SARowset_ValueGrid(const SARowset_ValueGrid&) = delete;
    SARowset_ValueGrid& operator=(const SARowset_ValueGrid&) = delete;

    // Detaches (every interface released, numbers back to -1 and 0); more rows may come again.
    virtual void reset() noexcept;
    // Fetches the next batch: whether more rows may still come after it. Failures are raised.
    virtual bool fetchMore() = 0;

    // Takes the rowset, its metadata, batch collection and batch size; state says what it was
    // attached for (the search path's level). Failures are raised and leave the grid detached.
    void attach(LONG state, sa::IPQXRowset* rowset);
    bool attached() const noexcept { return rowset_ != nullptr; }
    LONG attachState() const noexcept { return attachState_; }

    // The rows of the batches held: batch size × (batches - 1) + records of the last; 0 when
    // nothing is held or the batches cannot be read.
    LONG RowCount() const noexcept;
    // The fields of the metadata; 0 when it cannot be read.
    LONG ColumnCount() const noexcept;
    // The column's heading text as VT_BSTR (VT_EMPTY outside the columns). Failures are raised.
    void ColumnHeading(LONG column, VARIANT* heading) const;
    // The cell into value (VT_EMPTY first): S_OK, or S_FALSE for a cell that is not there (no
    // batch holds the row, or the batch size is not known). A failed fetch or read is raised.
    HRESULT GetValue(LONG row, LONG column, VARIANT* value);

    platform::com::ComPtr<sa::IPQXRecordBatches> GetBatches() const { return batches_; }
    const platform::com::ComPtr<sa::IPQXRowsetMetaData>& metaData() const noexcept { return metaData_; }
    LONG batchSize() const noexcept { return batchSize_; }
    LONG localeId() const noexcept { return localeId_; }
    void setLocaleId(LONG localeId) noexcept { localeId_ = localeId; }
    bool morePossible() const noexcept { return morePossible_; }

protected:
    SARowset_ValueGrid() = default;
    virtual ~SARowset_ValueGrid() = default;

private:
    // The page last read: its batch, a reader over it and the reader's record, kept open so that
    // reading the cells of one page makes no object per cell.
    struct OpenPage {
        LONG page = -1;
        platform::com::ComPtr<sa::IPQXRecordBatch> batch;
        platform::com::ComPtr<sa::IPQXRecordReader> reader;
        platform::com::ComPtr<sa::IPQXRecord> record;
        LONG records = 0;
    };

    // The page, opened (and kept open) when its batch is in the collection; null else.
    const OpenPage* openPage(LONG page);

    LONG attachState_ = -1;
    platform::com::ComPtr<sa::IPQXRowset> rowset_;
    platform::com::ComPtr<sa::IPQXRowsetMetaData> metaData_;
    platform::com::ComPtr<sa::IPQXRecordBatches> batches_;
    LONG batchSize_ = 0;
    OpenPage open_;
    LONG localeId_ = 1024;
    bool morePossible_ = true;
    bool displayFlag_ = true;  // handed to the field's display text for headings
};
