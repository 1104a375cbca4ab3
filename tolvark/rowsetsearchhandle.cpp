// The search handle: what it holds of a search and its next batch, fetched by the rowset
// controller.
#include "tolvark/rowsetsearchhandle.h"

#include "platform/com/DispatchTable.h"
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

using platform::com::ComPtr;

HRESULT CreateRowsetSearchHandle(CSARowsetController* controller, ISARowsetRequest* request, LONG mode,
                                 IPQXRowsetSearchResult** handle) noexcept
{
    if (handle == nullptr) {
        return E_POINTER;
    }
    *handle = nullptr;
    ComPtr<IPQXRowsetSearchResult> made;
    if (HRESULT hr = CRowsetSearchHandle::Create(nullptr, IPQXRowsetSearchResult::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    // Nobody else holds the new handle yet: its members are set without the lock.
    auto* self = static_cast<CRowsetSearchHandle*>(made.get());
    self->controller_ = controller;
    self->controllerRef_ = ComPtr<IPQXRowsetController>(controller);
    self->request_ = ComPtr<ISARowsetRequest>(request);
    self->mode_ = mode;
    *handle = made.detach();
    return S_OK;
}

CRowsetSearchHandle::~CRowsetSearchHandle() = default;

const platform::com::DispatchTable<CRowsetSearchHandle>& CRowsetSearchHandle::dispatchTable()
{
    using platform::com::boolValue;
    using platform::com::method;
    using platform::com::propertyGet;
    using C = CRowsetSearchHandle;
    static const platform::com::DispatchTable<C> table{
        propertyGet(u"Rowset", 1, &C::get_Rowset),
        method(u"FetchNextBatch", 2, &C::FetchNextBatch, boolValue),
    };
    return table;
}

HRESULT CRowsetSearchHandle::get_Rowset(sa::IPQXRowset** rowset)
{
    if (HRESULT hr = checkPointer(rowset); FAILED(hr)) {
        return hr;
    }
    *rowset = locked([&] { return ComPtr<sa::IPQXRowset>(rowset_); }).detach();
    return S_OK;
}

HRESULT CRowsetSearchHandle::FetchNextBatch(VARIANT_BOOL* more)
{
    if (HRESULT hr = checkPointer(more); FAILED(hr)) {
        return hr;
    }
    *more = VARIANT_FALSE;
    if (controller_ == nullptr) {
        return reportError(E_POINTER);
    }
    // The controller runs with no lock of ours held: its events reach sinks that may read us.
    // The rowset goes in with our reference and comes back with it (a new one on the first call).
    sa::IPQXRowset* rowset = locked([&] { return ComPtr<sa::IPQXRowset>(rowset_); }).detach();
    const HRESULT hr = controller_->FetchNextSearchBatch(this, &rowset, more);
    ComPtr<sa::IPQXRowset> held;
    held.attach(rowset);
    if (held) {
        locked([&] { rowset_ = held; });
    }
    return hr;
}

HRESULT CRowsetSearchHandle::get_Request(ISARowsetRequest** request)
{
    if (request == nullptr) {
        return E_POINTER;
    }
    *request = ComPtr<ISARowsetRequest>(request_).detach();
    return S_OK;
}

HRESULT CRowsetSearchHandle::get_SearchMode(LONG* mode)
{
    if (mode == nullptr) {
        return E_POINTER;
    }
    *mode = mode_;
    return S_OK;
}

}  // namespace tolvark
