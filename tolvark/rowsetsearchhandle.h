// CRowsetSearchHandle: one search the rowset controller prepared. It keeps the prepared request,
// the send flags and the rowset of the matching records fetched so far; each FetchNextBatch has
// the controller fetch the next batch after the last record's key and add it to that rowset.
// Hidden: made only by the rowset controller's GetSearchResult, through the maker below.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark {

class CSARowsetController;

// A new handle over controller's prepared request; mode is the send flags (1 or 3).
HRESULT CreateRowsetSearchHandle(CSARowsetController* controller, ISARowsetRequest* request, LONG mode,
                                 IPQXRowsetSearchResult** handle) noexcept;

class CRowsetSearchHandle final : public Controller<CRowsetSearchHandle, IPQXRowsetSearchResult,
                                                    platform::com::WithoutErrorInfo<IPQXRowsetSearchResultInternal>> {
public:
    static constexpr std::string_view unitName = "rowsetsearchhandle";
    static constexpr CLSID clsid = CLSID_RowsetSearchResult;
    static const platform::com::DispatchTable<CRowsetSearchHandle>& dispatchTable();

    // IPQXRowsetSearchResult.
    HRESULT get_Rowset(sa::IPQXRowset** rowset) override;
    HRESULT FetchNextBatch(VARIANT_BOOL* more) override;

    // IPQXRowsetSearchResultInternal.
    HRESULT get_Request(ISARowsetRequest** request) override;
    HRESULT get_SearchMode(LONG* mode) override;

private:
    friend platform::com::ClassAccess;
    friend HRESULT CreateRowsetSearchHandle(CSARowsetController*, ISARowsetRequest*, LONG,
                                            IPQXRowsetSearchResult**) noexcept;
    CRowsetSearchHandle() = default;
    ~CRowsetSearchHandle() override;

    // Set once by the maker, before the handle is handed out; then only read.
    platform::com::ComPtr<IPQXRowsetController> controllerRef_;  // keeps controller_ alive
    CSARowsetController* controller_ = nullptr;
    platform::com::ComPtr<ISARowsetRequest> request_;
    LONG mode_ = 3;
    // Guarded by the critical section: null until the first batch.
    platform::com::ComPtr<sa::IPQXRowset> rowset_;
};

}  // namespace tolvark
