// CSARowsetController: the report's SQL statement, refresh and the server's cache. A refresh has
// the server drop what it read and tells the listeners before and after, then drops the client's
// caches too.
#include "tolvark/sarowsetcontroller.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

namespace {

constexpr LONG refreshRequest = 163;
constexpr LONG sqlStatementRequest = 169;
constexpr LONG fillServerCacheRequest = 204;
constexpr LONG serverCacheFilledRequest = 249;
constexpr UINT sqlNotSupportedMessage = 17088;
constexpr HRESULT notSupported = static_cast<HRESULT>(0x80004021);

}  // namespace

// The agent is tested before anything is fired, so without one the listeners hear of no clear at
// all. The two events bracket the request: a SendRequest that throws leaves the first event fired
// and the second not. The client caches go last, so a refresh that ends earlier by an exception
// keeps them.
HRESULT CSARowsetController::Refresh()
{
    return lockFreeFrame([&] {
        checkAgent();
        const ComPtr<ISARefreshRequest> request =
            CreateRequest<ISARefreshRequest>(CLSID_RefreshRequest, refreshRequest, unitName);
        // The limit is copied out under the lock, and the model call that takes it runs after the
        // lock is released.
        const LONG maximum = locked([&] { return maxNumOfRecords_; });
        call([&] { return request->put_MaxNumOfRecords(maximum); });
        fireCacheStatusChanging(cache_status::serverSideClear, nullptr);
        server_.SendRequest(refreshRequest, 0, request.get());
        fireCacheStatusChanged(cache_status::serverSideClear, nullptr);
        call([&] { return ClearClientCaches(); });
        return S_OK;
    });
}

HRESULT CSARowsetController::GetSQLStatement(sa::IPQXGroupPath* GroupPath, VARIANT* Reserved, BSTR* Statement)
{
    if (HRESULT hr = checkPointer(Statement); FAILED(hr)) {
        return hr;
    }
    *Statement = nullptr;
    // VariantClear reads the type already in the variant, so the caller must pass an initialised
    // one. The VT_I4 zero is what the caller finds there if a later step fails.
    if (Reserved != nullptr) {
        VariantClear(Reserved);
        Reserved->vt = VT_I4;
        Reserved->lVal = 0;
    }
    return lockFreeFrame([&] {
        // Only a report whose database can run SQL has a statement to show.
        ComPtr<IPQXDatabaseController> database;
        VARIANT_BOOL canExecute = VARIANT_FALSE;
        // An absent service, a failing query and a plain no all end in the same error, before any
        // request is sent.
        if (FAILED(queryService(IPQXDatabaseController::iid, IPQXDatabaseController::iid, database.putVoid())) ||
            !database || FAILED(database->CanExecuteSQL(&canExecute)) || canExecute == VARIANT_FALSE) {
            raise(notSupported, sqlNotSupportedMessage);
        }
        const ComPtr<sa::IPQXPropertyBag> bag = groupPathBag(GroupPath);
        // The second argument is 1 when the caller passed Reserved and 0 otherwise; the reply's
        // second text is read further down under that same condition.
        const ComPtr<IPQXResultInfo> reply =
            server_.SendRequest(sqlStatementRequest, Reserved != nullptr ? 1 : 0, bag.get(), RequestPreparation::none);
        const ComPtr<IUnknown> object = replyObject(reply.get());
        ComPtr<ISASQLStatementReply> statement;
        if (object) {
            object->QueryInterface(ISASQLStatementReply::iid, statement.putVoid());
        }
        // A reply without an object and one whose object has another interface both leave this
        // null, so one test covers them.
        if (!statement) {
            raise(E_FAIL, 0);
        }
        ComBstr text;
        call([&] { return statement->get_Statement(text.receive()); });
        // This comes before the statement is handed out: if reading the second text raises, the
        // output is still null and the first text is freed by its own holder. On success the
        // variant owns the detached string, and the caller releases it with VariantClear.
        if (Reserved != nullptr) {
            ComBstr second;
            call([&] { return statement->get_SecondText(second.receive()); });
            VariantClear(Reserved);
            Reserved->vt = VT_BSTR;
            Reserved->bstrVal = second.detach();
        }
        *Statement = text.detach();
        return S_OK;
    });
}

HRESULT CSARowsetController::FillServerCache()
{
    return lockFreeFrame([&] {
        checkAgent();
        // The request carries no object, hence the null.
        server_.SendRequest(fillServerCacheRequest, 0, nullptr);
        return S_OK;
    });
}

HRESULT CSARowsetController::get_IsServerCacheFilled(VARIANT_BOOL* filled)
{
    if (HRESULT hr = checkPointer(filled); FAILED(hr)) {
        return hr;
    }
    *filled = VARIANT_FALSE;
    return lockFreeFrame([&] {
        checkAgent();
        const ComPtr<IPQXResultInfo> reply = server_.SendRequest(serverCacheFilledRequest, 0, nullptr);
        const ComPtr<IUnknown> object = replyObject(reply.get());
        ComPtr<sa::IPQXPropertyBag> bag;
        if (object) {
            object->QueryInterface(sa::IPQXPropertyBag::iid, bag.putVoid());
        }
        if (!bag) {
            raise(E_POINTER, 0);
        }
        ComVariant value;
        call([&] { return bag->get_Value(ComBstr(u"HasSaveData").get(), value.receive()); });
        // The bag's value may arrive in another type. A numeric 1, for instance, becomes a VT_BOOL
        // here, and boolVal may be read only once the type is VT_BOOL.
        call([&] { return value.changeType(VT_BOOL); });
        *filled = value.get().boolVal != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

}  // namespace tolvark
