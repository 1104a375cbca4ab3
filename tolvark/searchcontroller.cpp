// The search controller: its properties, the cursors it sets up and the triggered alerts.
#include "tolvark/searchcontroller.h"

#include "tolvark/searchresultcursor.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

constexpr LONG triggeredAlertsRequest = 273;

}  // namespace

const platform::com::DispatchTable<CSearchController>& CSearchController::dispatchTable()
{
    using namespace platform::com;
    namespace id = dispid::search_controller;
    using C = CSearchController;
    // Built on the first call and shared by every instance from then on. The defaults and boolAt
    // arguments must follow the parameter order of CreateCursor: index 3, counted from 0, is
    // RecursiveGroupSearch.
    static const DispatchTable<C> table{
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
        property(u"RowsetController", id::RowsetController, &C::get_RowsetController, &C::put_RowsetController),
        // CreateCursor(GroupPath, MetaData, Filter, RecursiveGroupSearch, Reserved = 0, Cursor).
        method(u"CreateCursor", id::CreateCursor, &C::CreateCursor, defaults<0>, boolAt<3>),
        method(u"GetTriggeredAlerts", id::GetTriggeredAlerts, &C::GetTriggeredAlerts),
    };
    return table;
}

HRESULT CSearchController::get_RemoteAgent(IUnknown** agent)
{
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    *agent = static_cast<ISARemoteAgent*>(server_.remoteAgent().detach());
    return S_OK;
}

HRESULT CSearchController::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CSearchController::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(LocaleID.load());
    return S_OK;
}

HRESULT CSearchController::put_LocaleID(LONG localeId)
{
    // LONG and LCID are both 32 bits wide, so the cast changes only the sign reading and
    // get_LocaleID gives back the number that was put. The getter reads with load() and takes no
    // lock.
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

HRESULT CSearchController::get_RowsetController(IPQXRowsetController** controller)
{
    // With no controller put the caller gets null and S_OK. Otherwise the copy made under the lock
    // carries its own reference, which detach() passes to the caller.
    if (HRESULT hr = checkPointer(controller); FAILED(hr)) {
        return hr;
    }
    *controller = locked([&] { return rowsetController_; }).detach();
    return S_OK;
}

HRESULT CSearchController::put_RowsetController(IPQXRowsetController* controller)
{
    // The new reference is taken before the lock is entered, so the locked step is a bare pointer
    // swap. Null is accepted and clears the controller; a cursor made after that cannot start its
    // search.
    ComPtr<IPQXRowsetController> held(controller);
    // The old controller is released after the lock is left: its last release may run anything.
    locked([&] { std::swap(rowsetController_, held); });
    return S_OK;
}

HRESULT CSearchController::CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData,
                                        sa::IPQXFilter* Filter, VARIANT_BOOL RecursiveGroupSearch, LONG,
                                        IPQXSearchResultCursor** Cursor)
{
    if (Cursor == nullptr) {
        return E_POINTER;
    }
    *Cursor = nullptr;
    // The caller's pointer is filled only after the last step has succeeded. A failure on the way
    // leaves it null and drops the half-made cursor.
    return lockFreeFrame([&] {
        ComPtr<IPQXSearchResultCursor> cursor;
        call([&] { return CreateSearchResultCursor(cursor.put()); });
        ComPtr<IPQXSearchResultCursorInternal> setup;
        call([&] { return cursor->QueryInterface(IPQXSearchResultCursorInternal::iid, setup.putVoid()); });
        // The copy taken under the lock keeps this controller alive and the same for the whole
        // set-up, even if another thread puts a new one meanwhile.
        const ComPtr<IPQXRowsetController> controller = locked([&] { return rowsetController_; });
        // The setters only record their values and leave a search pending, so no search is asked
        // for until get_Rowset below.
        call([&] { return setup->SetRowsetController(controller.get()); });
        call([&] { return setup->SetGroupPath(GroupPath); });
        // Null metadata is refused here, while the group path and filter may be null. This call
        // can also add fields to the caller's own collection.
        call([&] { return setup->SetMetaData(MetaData); });
        call([&] { return setup->SetFilter(Filter); });
        call([&] { return setup->SetRecursiveGroupSearch(RecursiveGroupSearch); });
        ComPtr<sa::IPQXRowset> first;  // read once: the cursor runs its first search
        call([&] { return cursor->get_Rowset(first.put()); });
        *Cursor = cursor.detach();
        return S_OK;
    });
}

HRESULT CSearchController::GetTriggeredAlerts(sa::IPQXAlerts** alerts)
{
    if (alerts == nullptr) {
        return E_POINTER;
    }
    *alerts = nullptr;
    return lockFreeFrame([&] {
        const ComPtr<IPQXResultInfo> result = server_.SendRequest(triggeredAlertsRequest, 0, nullptr);
        ComPtr<IUnknown> reply;
        call([&] { return result->get_ReplyObject(reply.put()); });
        // No alert triggered: the server may answer with no collection at all.
        if (!reply) {
            return S_OK;
        }
        // The reference that QueryInterface adds belongs to the caller; the one in reply is
        // dropped on leaving. S_OK with a null result therefore means that no alert was triggered.
        call([&] { return reply->QueryInterface(sa::IPQXAlerts::iid, reinterpret_cast<void**>(alerts)); });
        return S_OK;
    });
}

}  // namespace tolvark
