// CSearchResultCursor: the twin of the rowset cursor over a search: the same window over batches,
// the same record and moves, on the same core; its row count grows batch by batch as the search
// handle fetches more matching records. Made only by the search controller's CreateCursor; it
// takes no lock (one caller at a time).
//
// Every record of a search ends with its record key, from which the next batch starts: the cursor
// makes sure the fields it asks for hold the special field of type 1 and end with the record key
// (type 0), adding them to the caller's fields as well. Batches are cut by the search's own batch
// size, fixed when the search was prepared, whatever the controller's batch size is by now.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Hresult.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/SearchController.h"
#include "tolvark/rowsetcursorrecord.h"
#include "tolvark/rowsetwindow.h"

namespace tolvark {

// A new cursor, not yet set up (a search pending), seen through its public interface.
HRESULT CreateSearchResultCursor(IPQXSearchResultCursor** cursor) noexcept;

class CSearchResultCursor final : public Controller<CSearchResultCursor, IPQXSearchResultCursor,
                                                    platform::com::WithoutErrorInfo<IPQXSearchResultCursorInternal>> {
public:
    static constexpr std::string_view unitName = "searchresultcursor";
    static constexpr CLSID clsid = CLSID_SearchResultCursor;
    static const platform::com::DispatchTable<CSearchResultCursor>& dispatchTable();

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

    // IPQXSearchResultCursor.
    HRESULT get_Rowset(sa::IPQXRowset** rowset) override;
    HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) override;

    // IPQXSearchResultCursorInternal.
    HRESULT SetMetaData(sa::IPQXRowsetMetaData* metaData) override;
    HRESULT SetGroupPath(sa::IPQXGroupPath* path) override;
    HRESULT SetFilter(sa::IPQXFilter* filter) override;
    HRESULT SetRecursiveGroupSearch(VARIANT_BOOL recursive) override;
    HRESULT SetRowsetController(IPQXRowsetController* controller) override;

private:
    friend platform::com::ClassAccess;
    CSearchResultCursor();
    ~CSearchResultCursor() override;

    // Starts the search anew when the controller, group path, filter, recursion or metadata
    // changed since; the pending mark stays when the controller fails, so the next call asks again.
    void requeryIfPending();
    // The window arithmetic of a search: fetches batches until the row is there or no more match.
    bool moveToRow(LONG row);
    // The search's batch size: its rowset's once there is one, before that its request's.
    LONG searchBatchSize();
    // The rowset's record count once the search has no more batches.
    LONG finalRecordCount(sa::IPQXRowset& rowset, LONG batchSize) const;

    platform::com::ComVariant specialValue_;
    platform::com::ComPtr<IPQXRowsetController> controller_;
    platform::com::ComPtr<sa::IPQXGroupPath> groupPath_;
    platform::com::ComPtr<sa::IPQXRowsetMetaData> sourceMetaData_;
    // The source metadata without the type-20 special field, with the record key last: what the
    // server is asked for.
    platform::com::ComPtr<sa::IPQXRowsetMetaData> workingMetaData_;
    platform::com::ComPtr<sa::IPQXFilter> filter_;
    platform::com::ComPtr<IPQXRowsetSearchResult> search_;
    RowsetWindow window_{unitName};  // owns the current-row record
    LONG rowsetBatchSize_ = 0;       // the held rowset's batch size once read; 0 before
    bool recursive_ = true;
    bool requeryPending_ = true;
    LONG specialFieldIndex_ = -1;
};

}  // namespace tolvark
