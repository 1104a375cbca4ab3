// CRowsetCursor: walks the rows of one group path's rowset, keeping a window over it: one batch
// open at a time, the current row, its index in the open batch and that batch's record count. A
// move inside the open batch only moves the index; one that leaves it asks the rowset controller
// for the batch holding the row. The current row shows through one CRowsetCursorRecord the cursor
// owns. The special field of type 20 is taken out of the fields the server is asked for and put
// back, with the controller's value, at its place in the caller's field list. With
// NumOfCachedBatches set, the oldest batches are handed back to the controller (ReleaseBatch).
//
// Made only by the rowset controller's CreateCursor; it takes no lock (one caller at a time).
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Hresult.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/rowsetcursorrecord.h"
#include "tolvark/rowsetwindow.h"

namespace tolvark {

// A new cursor, not yet set up (a requery pending), seen through its public interface.
HRESULT CreateRowsetCursor(IPQXRowsetCursor** cursor) noexcept;

class CRowsetCursor final
    : public Controller<CRowsetCursor, IPQXRowsetCursor, platform::com::WithoutErrorInfo<IPQXRowsetCursorInternal>>,
      private RowsetWindowSource {
public:
    static constexpr std::string_view unitName = "rowsetcursor";
    static constexpr CLSID clsid = CLSID_RowsetCursor;
    static const platform::com::DispatchTable<CRowsetCursor>& dispatchTable();

    // sa::IPQXCursor.
    HRESULT get_CurrentRecord(sa::IPQXRecord** record) override;
    HRESULT MoveFirst() override;
    HRESULT MoveLast() override;
    HRESULT MoveNext(VARIANT_BOOL* moved) override;
    HRESULT MovePrevious(VARIANT_BOOL* moved) override;
    HRESULT MoveTo(LONG row, LONG reserved) override;
    HRESULT get_Bookmark(VARIANT* bookmark) override;
    HRESULT MoveToBookmark(VARIANT bookmark) override;
    HRESULT get_RowCount(LONG* count) override;
    HRESULT get_IsRowCountKnown(VARIANT_BOOL* known) override;
    HRESULT get_CurrentRowNumber(LONG* row) override;
    HRESULT get_IsEOF(VARIANT_BOOL* eof) override;
    // What these stand for is not the cursor's to settle: they succeed without effect.
    HRESULT Reserved13() override { return S_OK; }
    HRESULT Reserved14() override { return S_OK; }
    HRESULT Reserved15() override { return S_OK; }
    HRESULT Reserved16() override { return S_OK; }
    HRESULT Reserved17() override { return S_OK; }
    HRESULT Reserved18() override { return S_OK; }
    HRESULT Reserved19() override { return S_OK; }
    HRESULT Reserved20() override { return S_OK; }
    HRESULT Reserved21() override { return S_OK; }
    HRESULT Reserved22() override { return S_OK; }

    // IPQXRowsetCursor.
    HRESULT get_Rowset(sa::IPQXRowset** rowset) override;
    HRESULT get_GroupPath(sa::IPQXGroupPath** path) override;
    HRESULT get_RowsetController(IPQXRowsetController** controller) override;
    HRESULT put_NumOfCachedBatches(LONG count) override;
    HRESULT get_NumOfCachedBatches(LONG* count) override;

    // IPQXRowsetCursorInternal.
    HRESULT GetMetaData(sa::IPQXRowsetMetaData** metaData) override;
    HRESULT SetMetaData(sa::IPQXRowsetMetaData* metaData) override;
    HRESULT SetGroupPath(sa::IPQXGroupPath* path) override;
    HRESULT SetRowsetController(IPQXRowsetController* controller) override;

private:
    friend platform::com::ClassAccess;
    CRowsetCursor();
    ~CRowsetCursor() override;

    // RowsetWindowSource: the controller fetches and releases the batches.
    void fetchBatchForRow(sa::IPQXRowset* rowset, LONG row) override;
    void releaseBatch(sa::IPQXRowset* rowset, LONG k) override;

    // Asks the controller for the rowset anew when the controller, group path or metadata changed
    // since; the pending mark stays when the controller fails, so the next call asks again.
    void requeryIfPending();
    bool moveToRow(LONG row) { return window_.moveToRow(*this, row, LocaleID); }

    platform::com::ComVariant specialValue_;
    platform::com::ComPtr<IPQXRowsetController> controller_;
    platform::com::ComPtr<sa::IPQXGroupPath> groupPath_;
    platform::com::ComPtr<sa::IPQXRowsetMetaData> sourceMetaData_;
    // The source metadata without the type-20 special field: what the server is asked for.
    platform::com::ComPtr<sa::IPQXRowsetMetaData> workingMetaData_;
    RowsetWindow window_{unitName};  // owns the current-row record
    bool requeryPending_ = true;
    LONG specialFieldIndex_ = -1;
};

}  // namespace tolvark
