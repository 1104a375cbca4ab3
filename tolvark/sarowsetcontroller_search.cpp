// CSARowsetController: searches, a batch of matching records at a time. GetSearchResult prepares
// the request and hands out a search handle; nothing is sent until the handle asks for its first
// batch. Each batch starts after the key of the last record fetched, so the request's fields must
// end with the record-key special field: when the caller's do not, a copy of them with the key
// appended is asked for (the caller's collection stays as it is).
#include <cstdint>

#include "platform/com/ComBstr.h"
#include "platform/com/EventArguments.h"
#include "shared/lib/modelobject.h"
#include "tolvark/rowsetsearchhandle.h"
#include "tolvark/sarowsetcontroller.h"
#include "tolvark/sarowsetcontroller_rowsetutil.h"

namespace tolvark {

using namespace platform::com;
using namespace rowset_util;

namespace {

constexpr LONG searchRequest = 138;
// The send flags: a search through the groups below the path, or the path's own records.
constexpr LONG recursiveSearch = 1;
constexpr LONG groupOnlySearch = 3;

}  // namespace

HRESULT CSARowsetController::GetSearchResult(sa::IPQXGroupPath* GroupPath, sa::IPQXFilter* Filter,
                                             sa::IPQXFields* SelectedFields, VARIANT_BOOL RecursiveGroupSearch,
                                             IPQXRowsetSearchResult** SearchHandle)
{
    if (HRESULT hr = checkPointer(SearchHandle); FAILED(hr)) {
        return hr;
    }
    *SearchHandle = nullptr;
    if (HRESULT hr = checkPointer(SelectedFields); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        if (countOf(SelectedFields, unitName) == 0) {
            return reportError(E_INVALIDARG);
        }
        checkAgent();
        ComPtr<sa::IPQXFields> fields(SelectedFields);
        if (!fieldsEndWithRecordKey(SelectedFields)) {
            ComPtr<sa::IPQXFields> copy;
            call([&] { return SelectedFields->Clone(VARIANT_FALSE, copy.put()); });
            call([&] { return copy->Add(recordKeyField_.get()); });
            fields = copy;
        }
        const ComPtr<sa::IPQXRowsetMetaData> metaData =
            createModelObject<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, u"RowsetMetaData", unitName);
        call([&] { return metaData->put_Fields(fields.get()); });
        ComBstr filterText;
        if (Filter != nullptr) {
            call([&] { return Filter->get_FormulaText(filterText.receive()); });
        }
        if (filterText.isNull()) {
            filterText = ComBstr(std::u16string_view{});  // no condition: an empty text, not a missing one
        }
        const LONG batchSize = locked([&] { return rowsetBatchSize_; });
        const ComPtr<ISARowsetRequest> request =
            CreateRequest<ISARowsetRequest>(CLSID_RowsetRequest, searchRequest, unitName);
        call([&] { return request->put_GroupPath(pathOrReportLevel(GroupPath).get()); });
        call([&] { return request->put_BatchSize(batchSize); });
        call([&] { return request->put_MetaData(metaData.get()); });
        call([&] { return request->put_FilterText(filterText.get()); });
        call([&] { return request->put_ParameterFields(parameterFields().get()); });
        const LONG mode = RecursiveGroupSearch != VARIANT_FALSE ? recursiveSearch : groupOnlySearch;
        call([&] { return CreateRowsetSearchHandle(this, request.get(), mode, SearchHandle); });
        return S_OK;
    });
}

HRESULT CSARowsetController::FetchNextSearchBatch(IPQXRowsetSearchResult* handle, sa::IPQXRowset** rowset,
                                                  VARIANT_BOOL* more)
{
    if (more != nullptr) {
        *more = VARIANT_FALSE;  // also what a failure leaves
    }
    if (HRESULT hr = checkPointer(handle); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(rowset); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(more); FAILED(hr)) {
        return hr;
    }
    ComPtr<IPQXRowsetSearchResultInternal> search;
    if (FAILED(handle->QueryInterface(IPQXRowsetSearchResultInternal::iid, search.putVoid())) || !search) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        ComPtr<ISARowsetRequest> request;
        LONG mode = groupOnlySearch;
        call([&] { return search->get_Request(request.put()); });
        call([&] { return search->get_SearchMode(&mode); });
        if (!request) {
            throw _com_error(E_POINTER);
        }
        LONG batchSize = 0;
        call([&] { return request->get_BatchSize(&batchSize); });
        ComPtr<sa::IPQXRowset> result(*rowset);
        LONG startKey = -1;
        if (!result) {
            ComPtr<sa::IPQXRowsetMetaData> metaData;
            call([&] { return request->get_MetaData(metaData.put()); });
            result = createModelObject<sa::IPQXRowset>(CLSID_Rowset, u"Rowset", unitName);
            call([&] { return result->put_BatchSize(batchSize); });
            call([&] { return result->put_MetaData(metaData.get()); });
        } else {
            startKey = GetLastRecordKey(result.get(), -1);
        }
        checkAgent();
        call([&] { return request->put_StartKey(startKey); });
        const ComPtr<IPQXResultInfo> reply = server_.SendRequest(searchRequest, mode, request.get());
        const LONG before = batchCount(result.get());
        ApplyBatchReply(reply.get(), result.get(), before);
        const LONG after = batchCount(result.get());
        // More may follow only after a full batch; with no batch size one batch held them all.
        bool hasMore = after > before && batchSize > 0;
        if (hasMore) {
            const std::int64_t last = recordCount(batchAt(batchesOf(result.get()).get(), after - 1).get());
            hasMore = last >= batchSize;
        }
        if (*rowset == nullptr) {
            *rowset = ComPtr<sa::IPQXRowset>(result).detach();
        }
        checkFired(fire(dispid::rowset_events::OnSearchResultChanged, rowset_event::moreResult, handle, Bool{hasMore}));
        *more = hasMore ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

}  // namespace tolvark
