// The server-side report-definition controller: its properties, the chart changes sent as
// actions, the lookups by name, the report style, and the data-definition sink.
#include "tolvark/sareportdefcontroller.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "shared/lib/newaction.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/action_sareportdef.h"
#include "tolvark/reportdefcontrollertable.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

namespace events = dispid::reportdef_controller_events;

// Each number here goes out as the first argument of SendRequest. The style request puts the style
// in the second argument and the result fields in the third, and the chart query sends 0 and no
// body. The two by-name numbers travel through fetchInfo, which also writes them into the request
// object.
constexpr LONG applyReportStyleRequestId = 150;
constexpr LONG reportObjectByNameRequestId = 197;
constexpr LONG sectionByNameRequestId = 198;
constexpr LONG chartObjectsRequestId = 205;

// The first two messages belong to the by-name lookups. The other four are raised by
// CheckChartObject under the one code qxErrInvalidChartObject, so only the message tells a caller
// which check failed.
enum ChartMessage : UINT {
    msgObjectNameMissing = 16955,
    msgSectionNameMissing = 16956,
    msgInvalidChartSection = 17051,
    msgInvalidChartDataFields = 17056,
    msgInvalidChartConditionFields = 17057,
    msgNullChartDefinition = 17058,
};

// A null BSTR and a zero-length one both mean the empty string in COM, so a get_Name that succeeds
// with null is caught here too.
bool isEmptyName(BSTR name)
{
    return name == nullptr || SysStringLen(name) == 0;
}

// The reply object of a result (null for none).
ComPtr<IUnknown> replyOf(IPQXResultInfo& result, std::string_view unit)
{
    ComPtr<IUnknown> reply;
    sa_error::Call(unit, [&] { return result.get_ReplyObject(reply.put()); });
    return reply;
}

// Asks an object for another interface; null means either no object or one that does not offer it.
// The answer holds its own reference, so it outlives the pointer passed in.
template <typename Face>
ComPtr<Face> faceOf(IUnknown* object)
{
    ComPtr<Face> answered;
    if (object != nullptr) {
        // The HRESULT is not needed: a failing QueryInterface must set the out pointer to null,
        // and callers test for that.
        object->QueryInterface(platform::com::iidOf<Face>(), answered.putVoid());
    }
    return answered;
}

}  // namespace

const platform::com::DispatchTable<CSAReportDefController>& CSAReportDefController::dispatchTable()
{
    // Built on the first call and then shared by all instances; the language makes this
    // initialization safe when several threads arrive at once.
    static const platform::com::DispatchTable<CSAReportDefController> table =
        reportDefControllerTable<CSAReportDefController>();
    return table;
}

// Table for the events coming in from a data definition, kept apart from the controller's own
// dispatch table. Advise hands it to the sink helper, and its single entry routes OnRemoving to
// OnDataDefRemoving.
const platform::com::DispatchTable<CSAReportDefController>& CSAReportDefController::dataDefEventsTable()
{
    using namespace platform::com;
    using C = CSAReportDefController;
    static const DispatchTable<C> table{
        method(u"OnRemoving", dispid::datadef_controller_events::OnRemoving, &C::OnDataDefRemoving, noResult),
    };
    return table;
}

CSAReportDefController::~CSAReportDefController()
{
    // The sinks deliver into member functions of this object, so they are cut off in the
    // destructor body, before any member is destroyed.
    sinks_.detach();
}

// ---- Properties ----

HRESULT CSAReportDefController::get_RemoteAgent(IUnknown** agent)
{
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    return detail::handOutUnknown(server_.remoteAgent().get(), agent);
}

HRESULT CSAReportDefController::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CSAReportDefController::Advise(IUnknown* source)
{
    // A source without the event interface is not listened to, and costs the controller nothing:
    // the sink helper would drop the connection held before the advise failed.
    if (!sinks_.offers(source, DIID__IPQXDataDefControllerEvents)) {
        return S_OK;
    }
    try {
        sinks_.advise(source, DIID__IPQXDataDefControllerEvents, dataDefEventsTable());
    } catch (const _com_error&) {
        // A source without the event interface is simply not listened to.
    }
    // A failed advise may leave an error object on the thread; it is cleared so that the S_OK
    // below is not accompanied by a stale error.
    SetErrorInfo(0, nullptr);
    return S_OK;
}

HRESULT CSAReportDefController::Unadvise(IUnknown* source)
{
    // Only the connection to that source ends: another source's would go on delivering, unheard.
    sinks_.unadvise(DIID__IPQXDataDefControllerEvents, source);
    return S_OK;
}

HRESULT CSAReportDefController::get_ReportDefinition(sa::IPQXReportDefinition** definition)
{
    if (HRESULT hr = checkPointer(definition); FAILED(hr)) {
        return hr;
    }
    // The lambda returns a counted copy made under the lock, and copyTo runs after the lock is
    // released. A put on another thread can therefore swap report_ meanwhile without freeing the
    // definition being handed out.
    return locked([&] { return report_; }).copyTo(definition);
}

HRESULT CSAReportDefController::put_ReportDefinition(sa::IPQXReportDefinition* definition)
{
    ComPtr<sa::IPQXReportDefinition> held = faceOf<sa::IPQXReportDefinition>(definition);
    // After the swap held owns the previous definition and releases it on return, outside the
    // lock, so foreign Release code never runs while the lock is held. Passing null clears the
    // property.
    locked([&] { report_.swap(held); });
    return S_OK;
}

HRESULT CSAReportDefController::get_UndoManager(IUnknown** manager)
{
    if (HRESULT hr = checkPointer(manager); FAILED(hr)) {
        return hr;
    }
    return detail::handOutUnknown(server_.undoManager().get(), manager);
}

HRESULT CSAReportDefController::put_UndoManager(IUnknown* manager)
{
    server_.putUndoManager(manager);
    return S_OK;
}

HRESULT CSAReportDefController::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(this->localeId());
    return S_OK;
}

HRESULT CSAReportDefController::put_LocaleID(LONG localeId)
{
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

HRESULT CSAReportDefController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    ComPtr<sa::IPQXDataDefinition> held = faceOf<sa::IPQXDataDefinition>(definition);
    // Swapped like the report definition, with the old reference released after the lock.
    // ApplyReportStyle takes the result fields from this object.
    locked([&] { data_.swap(held); });
    return S_OK;
}

HRESULT CSAReportDefController::get_ReportStyle(LONG* ReportStyle)
{
    if (HRESULT hr = checkPointer(ReportStyle); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        // The definition is copied under the lock but called outside it. With no definition set
        // the property fails with E_POINTER instead of reporting a default style.
        const ComPtr<sa::IPQXReportDefinition> definition = locked([&] { return report_; });
        if (!definition) {
            raise(E_POINTER, 0);
        }
        call([&] { return definition->get_ReportStyle(ReportStyle); });
        return S_OK;
    });
}

// ---- Sending ----

void CSAReportDefController::requireAgent(std::source_location where)
{
    // Runs before an action or request is created, so a missing agent fails early with nothing
    // sent. The error carries the location passed in, which points at the caller rather than at
    // this check.
    if (!server_.remoteAgent()) {
        raise(qxErrInternal, remoteAgentNotSetMessage, where);
    }
}

void CSAReportDefController::discardUndoHistory()
{
    // The server's report changed under the client: nothing it could undo or redo still fits.
    if (const ComPtr<IOleUndoManager> manager = server_.undoManager()) {
        // A null unit tells the undo manager to discard everything on both its undo and redo
        // stacks.
        call([&] { return manager->DiscardFrom(nullptr); });
    }
}

ComPtr<IPQXResultInfo> CSAReportDefController::SendAction(ISARequestAction& action, std::source_location where)
{
    ComPtr<ISARequest> request;
    call([&] { return action.CreateDoRequest(request.put()); }, where);
    // The undo history is dropped only after this call has returned; if sending raises, the
    // history stays as it was.
    const ComPtr<IPQXResultInfo> reply = server_.SendActionRequest(request.get(), where);
    discardUndoHistory();
    return reply;
}

// ---- Charts ----

void CSAReportDefController::CheckChartObject(sa::IPQXChartObject& chart)
{
    // The checks run in a fixed order, placement, definition, condition fields, data fields, and
    // the first that fails decides the message. Nothing is sent from here, so a rejected chart
    // leaves the server and the undo history alone.
    LONG placement = 0;
    call([&] { return chart.get_PlacementKind(&placement); });
    switch (placement) {
        case sa::areaReportHeader:
        case sa::areaReportFooter:
        case sa::areaGroupHeader:
        case sa::areaGroupFooter:
            break;
        default:
            raise(qxErrInvalidChartObject, msgInvalidChartSection);
    }
    ComPtr<sa::IPQXChartDefinition> definition;
    call([&] { return chart.get_ChartDefinition(definition.put()); });
    // The getter can succeed and still yield null, so the pointer is tested as well as the
    // HRESULT.
    if (!definition) {
        raise(qxErrInvalidChartObject, msgNullChartDefinition);
    }
    ComPtr<sa::IPQXFields> conditionFields;
    ComPtr<sa::IPQXFields> dataFields;
    call([&] { return definition->get_ConditionFields(conditionFields.put()); });
    call([&] { return definition->get_DataFields(dataFields.put()); });

    // Every entry of fields, while accept holds; false for no collection or an empty one.
    const auto allOf = [&](sa::IPQXFields* fields, auto&& accept) {
        // Stays 0 when there is no collection, which makes the count test below reject it the same
        // way as an empty one.
        LONG count = 0;
        if (fields != nullptr) {
            call([&] { return fields->get_Count(&count); });
        }
        if (count < 1) {
            return false;
        }
        // Indexes are zero-based. With two data fields of which the second is no summary field, i
        // = 0 passes, i = 1 returns false, and the caller raises message 17056.
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            call([&] { return fields->get_Item(i, field.put()); });
            if (!accept(field.get())) {
                return false;
            }
        }
        return true;
    };
    // A condition field only has to exist; its kind does not matter. An empty list fails here with
    // message 17057.
    if (!allOf(conditionFields.get(), [](sa::IPQXField* field) { return field != nullptr; })) {
        raise(qxErrInvalidChartObject, msgInvalidChartConditionFields);
    }
    // Data fields must be summaries, which is decided by whether the field offers
    // IPQXSummaryField. A null entry fails too, because faceOf answers null for it.
    if (!allOf(dataFields.get(), [](sa::IPQXField* field) { return faceOf<sa::IPQXSummaryField>(field) != nullptr; })) {
        raise(qxErrInvalidChartObject, msgInvalidChartDataFields);
    }
}

HRESULT CSAReportDefController::AddChartObject(sa::IPQXChartObject* ChartObject)
{
    if (ChartObject == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requireAgent();
        CheckChartObject(*ChartObject);
        const auto action = newAction<CSAAddChartObjectAction>(*this, localeId(), u"CSAAddChartObjectAction");
        call([&] { return action->SetChartObject(ChartObject); });
        SendAction(*action);
        // Fired after the send has returned, so listeners hear only of charts that went out. They
        // receive the caller's own chart object, not one from the reply.
        checkFired(fire(events::OnAdded, qvReportDefType_ReportObject, static_cast<IDispatch*>(ChartObject)));
        return S_OK;
    });
}

HRESULT CSAReportDefController::RemoveChartObject(sa::IPQXChartObject* ChartObject)
{
    if (ChartObject == nullptr) {
        return reportError(E_POINTER);
    }
    ComBstr name;
    // The name is all that identifies the chart to the server, so it is read before anything else;
    // a failure of the getter is returned unchanged.
    if (HRESULT hr = ChartObject->get_Name(name.receive()); FAILED(hr)) {
        return hr;
    }
    if (isEmptyName(name.get())) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requireAgent();
        const auto action = newAction<CSARemoveReportObjectAction>(*this, localeId(), u"CSARemoveReportObjectAction");
        call([&] { return action->SetName(name.get()); });
        const ComPtr<IPQXResultInfo> reply = SendAction(*action);
        HRESULT status = S_OK;
        // Two results are involved: call checks whether the getter itself worked, while status
        // receives the outcome the server reported for the removal.
        call([&] { return reply->get_HResult(&status); });
        // Listeners get the object from the server's reply, not the caller's. It is null when the
        // reply has none or it offers no IDispatch, and the event is fired all the same.
        const ComPtr<IDispatch> removed = faceOf<IDispatch>(replyOf(*reply, unitName).get());
        // Exactly S_OK: the server kept the fields the chart used, other charts still show them.
        const VARIANT_BOOL stillInUse = status == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
        // For example, a status of S_OK passes VARIANT_TRUE, while S_FALSE, also a success code,
        // passes VARIANT_FALSE.
        checkFired(fire(events::OnRemoved, qvReportDefType_ReportObject, removed.get(), stillInUse));
        return S_OK;
    });
}

HRESULT CSAReportDefController::ModifyChartObject(sa::IPQXChartObject* OldChartObject,
                                                  sa::IPQXChartObject* NewChartObject)
{
    if (OldChartObject == nullptr || NewChartObject == nullptr) {
        return reportError(E_POINTER);
    }
    ComBstr oldName;
    if (HRESULT hr = OldChartObject->get_Name(oldName.receive()); FAILED(hr)) {
        return hr;
    }
    // An empty name names nothing on the server, as for a removal.
    if (isEmptyName(oldName.get())) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requireAgent();
        LONG kind = 0;
        call([&] { return NewChartObject->get_Kind(&kind); });
        // Other kinds of report object may be modified through this method as well; the chart
        // rules would reject them, so they apply to charts only.
        if (kind == sa::reportObjectChart) {
            CheckChartObject(*NewChartObject);
        }
        const auto action = newAction<CSAModifyReportObjectAction>(*this, localeId(), u"CSAModifyReportObjectAction");
        // The old object contributes only its name, which tells the server what to replace; the
        // new object is sent whole.
        call([&] { return action->SetModification(oldName.get(), NewChartObject); });
        SendAction(*action);
        checkFired(fire(events::OnChanged, qvReportDefType_ReportObject, static_cast<IDispatch*>(NewChartObject)));
        return S_OK;
    });
}

HRESULT CSAReportDefController::QueryChartObjects(sa::IPQXReportObjects** ChartObjects)
{
    if (ChartObjects == nullptr) {
        return reportError(E_INVALIDARG);
    }
    *ChartObjects = nullptr;
    return lockFreeFrame([&] {
        requireAgent();
        // A query changes nothing in the report, so it goes through SendRequest directly and not
        // through SendAction, which would discard the undo history. A reply without a
        // report-object collection leaves the result null with S_OK.
        const ComPtr<IPQXResultInfo> reply = server_.SendRequest(chartObjectsRequestId, 0, nullptr);
        *ChartObjects = faceOf<sa::IPQXReportObjects>(replyOf(*reply, unitName).get()).detach();
        return S_OK;
    });
}

// ---- Report style ----

HRESULT CSAReportDefController::ApplyReportStyle(LONG ReportStyle)
{
    return lockFreeFrame([&] {
        // Both definitions are looked for first: a style that cannot be set must leave the server
        // and the client's undo history as they were.
        const auto [definition, data] = locked([&] { return std::pair(report_, data_); });
        if (!definition) {
            raise(E_POINTER, 0);
        }
        // For qxReportStyleNone the server is not contacted: neither an agent nor a data
        // definition is needed, the undo history survives, and only the local definition and the
        // event follow.
        if (ReportStyle != qxReportStyleNone) {
            if (!data) {
                raise(E_POINTER, 0);
            }
            requireAgent();
            ComPtr<sa::IPQXFields> resultFields;
            call([&] { return data->get_ResultFields(resultFields.put()); });
            server_.SendRequest(applyReportStyleRequestId, ReportStyle, resultFields.get());
            discardUndoHistory();
        }
        // Set after the server request, so if that raises, the client's definition keeps its old
        // style.
        call([&] { return definition->put_ReportStyle(ReportStyle); });
        // A style change concerns no single object, hence the null; the cast gives fire a typed
        // IDispatch argument.
        checkFired(fire(events::OnChanged, qvReportDefType_ReportStyle, static_cast<IDispatch*>(nullptr)));
        return S_OK;
    });
}

// ---- Lookups ----

ComPtr<IUnknown> CSAReportDefController::fetchInfo(LONG number, BSTR name)
{
    requireAgent();
    ComPtr<ISAFetchReportObjectInfoRequest> request;
    {
        // Clears any older error object on the thread, so that one found after the creation
        // belongs to it.
        SetErrorInfo(0, nullptr);
        const HRESULT hr = CoCreateInstance(CLSID_FetchReportObjectInfoRequest, nullptr, requestClassContext,
                                            ISAFetchReportObjectInfoRequest::iid, request.putVoid());
        // A creation that reports success but yields no pointer is treated as E_NOINTERFACE;
        // otherwise the HRESULT is checked as it came. This keeps the calls below from using a
        // null request.
        sa_error::CheckHResult(unitName, FAILED(hr) || request ? hr : E_NOINTERFACE, u"FetchReportObjectInfoRequest");
    }
    call([&] { return request->put_RequestCommandId(number); });
    call([&] { return request->put_Name(name); });
    // Sent without SendAction because a lookup leaves the report, and so the undo history,
    // unchanged.
    const ComPtr<IPQXResultInfo> reply = server_.SendRequest(number, 0, request.get());
    return replyOf(*reply, unitName);
}

HRESULT CSAReportDefController::FetchReportObjectInfo(LONG number, BSTR name, IUnknown** result)
{
    // Null pointers give E_POINTER and an empty name E_INVALIDARG. The result is set to null in
    // between, so it is defined even when the name is refused.
    if (name == nullptr || result == nullptr) {
        return reportError(E_POINTER);
    }
    *result = nullptr;
    if (SysStringLen(name) == 0) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        *result = fetchInfo(number, name).detach();
        return S_OK;
    });
}

// Shared body of the by-name lookups; Face is deduced from the out pointer. A reply that is
// missing or does not offer Face gives null with S_OK, so callers must test the pointer as well as
// the HRESULT.
template <typename Face>
HRESULT CSAReportDefController::lookUpByName(BSTR name, Face** out, HRESULT nameError, UINT nameMessage, LONG number)
{
    if (name == nullptr || out == nullptr) {
        return reportError(E_POINTER);
    }
    *out = nullptr;
    return lockFreeFrame([&] {
        // Tested inside the frame because it raises the lookup's own error and message, unlike the
        // plain E_INVALIDARG of FetchReportObjectInfo.
        if (SysStringLen(name) == 0) {
            raise(nameError, nameMessage);
        }
        *out = faceOf<Face>(fetchInfo(number, name).get()).detach();
        return S_OK;
    });
}

HRESULT CSAReportDefController::GetReportObjectByName(BSTR name, sa::IPQXReportObject** object)
{
    return lookUpByName(name, object, qxErrInvalidReportObjectName, msgObjectNameMissing, reportObjectByNameRequestId);
}

HRESULT CSAReportDefController::GetSectionByName(BSTR name, sa::IPQXSection** section)
{
    // An empty section name, for instance, ends in qxErrInvalidReportSectionName with message
    // 16956 and no request sent.
    return lookUpByName(name, section, qxErrInvalidReportSectionName, msgSectionNameMissing, sectionByNameRequestId);
}

// ---- The data-definition sink ----

HRESULT CSAReportDefController::OnDataDefRemoving(LONG, LONG, IDispatch*, LONG* ErrorCode, VARIANT*)
{
    // Charts name their fields on the server, which answers for them: no objection here.
    if (ErrorCode != nullptr) {
        *ErrorCode = 0;
    }
    // The event's other arguments are not looked at, so the answer is the same for every removal,
    // and a source that passes no ErrorCode is accepted.
    return S_OK;
}

}  // namespace tolvark
