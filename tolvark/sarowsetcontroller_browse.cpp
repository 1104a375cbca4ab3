// CSARowsetController: browsing the values of fields and tables. A field or a table is fetched
// from the server once (request 137) into the browse store and read from there after; a limit
// above what the store was fetched with fetches again, so a caller never gets fewer values than it
// asked for while the server holds more.
#include "tolvark/sarowsetcontroller.h"

#include "shared/lib/modelobject.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

constexpr LONG browseRequest = 137;
constexpr LONG browseRequestFlags = 1;
constexpr UINT cannotBrowseMessage = 17055;
constexpr HRESULT notSupported = static_cast<HRESULT>(0x80004021);

}  // namespace

// Both outcomes of the store check end in the same read from store_, so FetchBrowseValues hands
// nothing back and only has to fill the store. FieldValues is set to null before any work, so a
// refusal or a failed fetch leaves the caller with null.
HRESULT CSARowsetController::BrowseFieldValues(sa::IPQXField* Field, LONG Limit, sa::IPQXValues** FieldValues)
{
    if (HRESULT hr = checkPointer(Field); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(FieldValues); FAILED(hr)) {
        return hr;
    }
    *FieldValues = nullptr;
    return lockFreeFrame([&] {
        VARIANT_BOOL browsable = VARIANT_FALSE;
        // The result code alone decides: anything but S_OK, S_FALSE included, is refused, and the
        // value left in browsable is not looked at.
        if (CanBrowseField(Field, &browsable) != S_OK) {
            raise(notSupported, cannotBrowseMessage);
        }
        const LONG limit = Limit < 1 ? locked([&] { return defaultNumOfBrowsingRecords_; }) : Limit;
        checkAgent();
        // With a store batch size of 500, a limit of 200 for a held field is answered without a
        // request, while a limit of 800 goes to the server although the field is held.
        if (!store_.HasFieldColumn(Field) || limit > store_.GetBatchSize()) {
            const ComPtr<sa::IPQXFields> fields = createModelObject<sa::IPQXFields>(CLSID_Fields, u"Fields", unitName);
            call([&] { return fields->Add(Field); });
            FetchBrowseValues(nullptr, fields.get(), limit);
            // The event follows the merge into the store, so a listener that browses the same
            // field does not meet the state from before the fetch.
            fireBrowseValuesChanged(rowset_event::browseFields, nullptr, fields.get());
        }
        const LCID lcid = LocaleID.load();
        call([&] { return store_.GetFieldValues(lcid, Field, true, limit, FieldValues); });
        return S_OK;
    });
}

// Works as BrowseFieldValues does, with the table as the key of the store check, but asks no
// CanBrowseField first.
HRESULT CSARowsetController::BrowseTableValues(sa::IPQXTable* Table, LONG Limit, sa::IPQXRecords** Records)
{
    if (HRESULT hr = checkPointer(Table); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(Records); FAILED(hr)) {
        return hr;
    }
    *Records = nullptr;
    return lockFreeFrame([&] {
        const LONG limit = Limit <= 0 ? locked([&] { return defaultNumOfBrowsingRecords_; }) : Limit;
        checkAgent();
        if (!store_.HasTable(Table) || limit > store_.GetBatchSize()) {
            ComPtr<sa::IPQXFields> fields;
            call([&] { return Table->get_Fields(fields.put()); });
            FetchBrowseValues(Table, fields.get(), limit);
            fireBrowseValuesChanged(rowset_event::browseTable, Table, fields.get());
        }
        call([&] { return store_.GetTableValues(Table, limit, Records); });
        return S_OK;
    });
}

// A null table means loose fields: ApplyBrowseReply then merges them by field instead of filing
// the rowset under a table.
void CSARowsetController::FetchBrowseValues(sa::IPQXTable* table, sa::IPQXFields* fields, LONG limit)
{
    const ComPtr<ISARowsetRequest> request =
        CreateRequest<ISARowsetRequest>(CLSID_RowsetRequest, browseRequest, unitName);
    const ComPtr<sa::IPQXRowsetMetaData> metaData =
        createModelObject<sa::IPQXRowsetMetaData>(CLSID_RowsetMetaData, u"RowsetMetaData", unitName);
    call([&] { return metaData->put_Fields(fields); });
    // The store's batch size is only raised here, not lowered: at 500, a limit of 200 still
    // requests 500 and a limit of 800 requests 800. The raise has to come first, because the
    // request takes its size from the store.
    if (store_.GetBatchSize() < limit) {
        call([&] { return store_.SetBatchSize(limit); });
    }
    const LONG batchSize = store_.GetBatchSize();
    call([&] { return request->put_MetaData(metaData.get()); });
    call([&] { return request->put_BatchSize(batchSize); });
    const ComPtr<sa::IPQXFields> parameters = parameterFields();
    call([&] { return request->put_ParameterFields(parameters.get()); });
    const ComPtr<IPQXResultInfo> reply = server_.SendRequest(browseRequest, browseRequestFlags, request.get());
    ApplyBrowseReply(reply.get(), table, fields);
}

void CSARowsetController::ApplyBrowseReply(IPQXResultInfo* reply, sa::IPQXTable* table, sa::IPQXFields* fields)
{
    const ComPtr<IUnknown> object = replyObject(reply);
    ComPtr<sa::IPQXRowset> rowset;
    // The result of QueryInterface is not tested. A reply without an object and one whose object
    // is no rowset both leave rowset null and meet in the E_POINTER below.
    if (object) {
        object->QueryInterface(sa::IPQXRowset::iid, rowset.putVoid());
    }
    if (!rowset) {
        raise(E_POINTER, 0);
    }
    if (table != nullptr) {
        // The table's records keep the table's own field list, whatever the reply named.
        ComPtr<sa::IPQXRowsetMetaData> metaData;
        call([&] { return rowset->get_MetaData(metaData.put()); });
        if (metaData && fields != nullptr) {
            call([&] { return metaData->put_Fields(fields); });
        }
        call([&] { return store_.SetTableValues(table, rowset.get()); });
        return;
    }
    call([&] { return store_.MergeFieldValues(fields, rowset.get()); });
}

}  // namespace tolvark
