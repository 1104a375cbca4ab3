// The adapter between the agent's status reports and the client's progress sink.
#include "shared/lib/fetchingstatussinkadapter.h"

#include "shared/lib/sa_error.h"

namespace tolvark {

// Relays progress and failure reports to the client's sink unchanged and returns the client's own
// HRESULT to whoever reported. With no client each report answers S_OK, so a missing listener
// never looks like a failed report.
CFetchingStatusSinkAdapter::CFetchingStatusSinkAdapter(IPQXFetchingStatusSink* client) noexcept : client_(client) {}

HRESULT CFetchingStatusSinkAdapter::OnStatusChanged(LONG status, LONG progress, LONG progressMax, BSTR statusText)
{
    if (!client_) {
        return S_OK;
    }
    return client_->OnStatusChanged(status, progress, progressMax, statusText);
}

HRESULT CFetchingStatusSinkAdapter::OnStatusFailed()
{
    if (!client_) {
        return S_OK;
    }
    return client_->OnStatusFailed();
}

platform::com::ComPtr<ISARequestStatusSink> CreateFetchingStatusSinkAdapter(IPQXFetchingStatusSink* sink)
{
    platform::com::ComPtr<ISARequestStatusSink> adapter;
    const HRESULT hr = CFetchingStatusSinkAdapter::Create(nullptr, ISARequestStatusSink::iid, adapter.putVoid(), sink);
    // Success that leaves no object counts as failure too and is raised as E_OUTOFMEMORY, so the
    // caller never gets an empty pointer back.
    if (FAILED(hr) || !adapter) {
        sa_error::ThrowErrorId(sa_error::userDefaultLangId, FAILED(hr) ? hr : E_OUTOFMEMORY, 0,
                               CFetchingStatusSinkAdapter::unitName);
    }
    return adapter;
}

}  // namespace tolvark
