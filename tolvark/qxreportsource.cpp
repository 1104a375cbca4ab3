// The report source's frame: its dispatch table, the references a client hands it, the send every
// request goes through, and the members that need no request (Refresh, loadState, saveState).
#include "tolvark/qxreportsource.h"

#include <utility>

#include "platform/reportserver/models/AlertsInterfaces.h"
#include "shared/lib/controllerutil.h"

namespace tolvark {

using platform::com::ComPtr;

// Late-bound access covers the nineteen members of IPQXReportSource, numbered 1 to 19.
// MapRecordToPage, loadState, saveState and the held-reference properties have no entry in this
// table. A new member needs a number of its own, since late-bound clients may have stored the
// existing ones.
const platform::com::DispatchTable<QXReportSource>& QXReportSource::dispatchTable()
{
    using platform::com::defaults;
    using platform::com::method;
    using S = QXReportSource;
    // A left-out prompting information or request context is none.
    static const platform::com::DispatchTable<S> table{
        method(u"LogOnDatabases", 1, &S::LogOnDatabases),
        method(u"SetParameterFieldCurrentValues", 2, &S::SetParameterFieldCurrentValues),
        method(u"GetPromptParameterFields", 3, &S::GetPromptParameterFields, defaults<nullptr>),
        method(u"GetPromptDatabaseLogOnInfos", 4, &S::GetPromptDatabaseLogOnInfos, defaults<nullptr>),
        method(u"Refresh", 5, &S::Refresh),
        method(u"DrillMap", 6, &S::DrillMap),
        method(u"DrillGraph", 7, &S::DrillGraph),
        method(u"FindGroup", 8, &S::FindGroup),
        method(u"FindText", 9, &S::FindText),
        method(u"GetLastPageNumber", 10, &S::GetLastPageNumber),
        method(u"GetTotaller", 11, &S::GetTotaller),
        method(u"GetPage", 12, &S::GetPage),
        method(u"Export", 13, &S::Export, defaults<nullptr>),
        method(u"GetReportParts", 14, &S::GetReportParts),
        method(u"DrillReportPart", 15, &S::DrillReportPart),
        method(u"GetReportInfo", 16, &S::GetReportInfo),
        method(u"NavigateToReportPart", 17, &S::NavigateToReportPart),
        method(u"GetInitialReportPart", 18, &S::GetInitialReportPart),
        method(u"GetTriggeredAlerts", 19, &S::GetTriggeredAlerts),
    };
    return table;
}

// ---- The held references ----

template <typename I>
HRESULT QXReportSource::getHeld(const Ptr<I>& member, I** value)
{
    // A bare code is returned with no error information set, in keeping with the WithoutErrorInfo
    // that wraps this interface in the class's base list.
    if (value == nullptr) {
        return E_POINTER;
    }
    // The lock is left as soon as held has made its counted copy, and copyTo runs on that copy.
    // Another thread may replace the member in between without the object going away under this
    // call.
    return lockFreeFrame([&] { return held(member).copyTo(value); });
}

// Exchanges a held reference. If the member holds A and B is put, `replaced` starts as B; after
// the swap the member holds B and `replaced` holds A, which is released when the lambda ends.
// Putting null clears the member the same way.
template <typename I>
HRESULT QXReportSource::putHeld(Ptr<I>& member, I* value)
{
    return lockFreeFrame([&] {
        // The new reference is counted before the lock is taken, because AddRef is a call into a
        // foreign object too.
        Ptr<I> replaced(value);
        // Only two pointers change places under the lock, so no outside code runs while it is
        // held.
        locked([&] { member.swap(replaced); });
        // The old reference goes here, with no lock held: its release may run code that calls back.
        return S_OK;
    });
}

HRESULT QXReportSource::get_RemoteAgent(ISARemoteAgent** value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // The agent is kept by server_, the same helper that sends the requests, and not in a member
    // of this class.
    return lockFreeFrame([&] { return server_.remoteAgent().copyTo(value); });
}

HRESULT QXReportSource::put_RemoteAgent(ISARemoteAgent* value)
{
    return lockFreeFrame([&] {
        // Replacing the agent is left wholly to server_, so putHeld's swap is not used here.
        server_.putRemoteAgent(value);
        return S_OK;
    });
}

HRESULT QXReportSource::get_DatabaseController(IPQXDatabaseController** value)
{
    return getHeld(databaseController_, value);
}

HRESULT QXReportSource::put_DatabaseController(IPQXDatabaseController* value)
{
    return putHeld(databaseController_, value);
}

HRESULT QXReportSource::get_DataDefController(IPQXDataDefController** value)
{
    return getHeld(dataDefController_, value);
}

HRESULT QXReportSource::put_DataDefController(IPQXDataDefController* value)
{
    return putHeld(dataDefController_, value);
}

// Nothing but a number is copied under the lock and no outside object is called, so this property
// does without the frame.
HRESULT QXReportSource::get_LocaleID(LONG* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = static_cast<LONG>(locked([&] { return LocaleID; }));
    return S_OK;
}

HRESULT QXReportSource::put_LocaleID(LONG value)
{
    // No range check is made. The cast keeps the bits: -1 is stored as 0xFFFFFFFF and get_LocaleID
    // hands back -1.
    locked([&] { LocaleID = static_cast<LCID>(value); });
    return S_OK;
}

HRESULT QXReportSource::get_RowsetController(IPQXRowsetController** value)
{
    return getHeld(rowsetController_, value);
}

HRESULT QXReportSource::put_RowsetController(IPQXRowsetController* value)
{
    return putHeld(rowsetController_, value);
}

HRESULT QXReportSource::get_ReportOptions(sa::IPQXReportOptions** value)
{
    return getHeld(reportOptions_, value);
}

HRESULT QXReportSource::put_ReportOptions(sa::IPQXReportOptions* value)
{
    return putHeld(reportOptions_, value);
}

// The test and the caller's later use share one counted copy, so a put of null from another thread
// between them cannot take the controller away. `where` defaults to the caller's position, so the
// error points at the member that needed the controller.
ComPtr<IPQXDatabaseController> QXReportSource::requireDatabaseController(Where where)
{
    Ptr<IPQXDatabaseController> controller = held(databaseController_);
    if (!controller) {
        raise(qxErrInternal, remoteAgentNotSetMessage, where);
    }
    return controller;
}

ComPtr<IPQXDataDefController> QXReportSource::requireDataDefController(Where where)
{
    // As above, the copy is taken once and then tested; reading the member a second time could
    // give a different controller.
    Ptr<IPQXDataDefController> controller = held(dataDefController_);
    if (!controller) {
        raise(qxErrInternal, remoteAgentNotSetMessage, where);
    }
    return controller;
}

void QXReportSource::raiseCode(HRESULT hr, Where where) const
{
    // The caller's `where` is passed on, so the failure is reported from the line that raised it
    // and not from this helper.
    sa_error::ThrowErrorId(langId(), hr, 0, unit(), nullptr, where);
}

// ---- The send ----

ComPtr<IUnknown> QXReportSource::send(LONG id, IUnknown* request, Where where)
{
    // A helper that calls send should pass its own `where` along; otherwise the error names the
    // helper's line.
    const Ptr<IPQXResultInfo> result = server_.SendStrictRequest(id, request, where);
    Ptr<IUnknown> reply;
    // A failing getter is raised, but a successful one may still leave the reply null. That null
    // is returned as it is, so each caller has to decide whether a missing reply is an error.
    call([&] { return result->get_ReplyObject(reply.put()); }, where);
    return reply;
}

// ---- Members without a request ----

HRESULT QXReportSource::Refresh()
{
    return lockFreeFrame([&] {
        // Without a rowset controller there is nothing to refresh and the call succeeds. The
        // counted copy keeps the controller alive while its Refresh runs with no lock held.
        if (const Ptr<IPQXRowsetController> rowset = held(rowsetController_)) {
            call([&] { return rowset->Refresh(); });
        }
        return S_OK;
    });
}

// The text is ignored and the call succeeds whatever it holds, null included.
HRESULT QXReportSource::loadState(BSTR)
{
    return S_OK;
}

HRESULT QXReportSource::saveState(BSTR* val)
{
    // There is no state to save; a caller that passes its slot gets an empty answer, not garbage.
    if (val != nullptr) {
        *val = nullptr;
    }
    // A null slot is no error here, unlike in the property getters. A null BSTR reads as an empty
    // string, so the caller can use or free the answer as usual.
    return S_OK;
}

}  // namespace tolvark
