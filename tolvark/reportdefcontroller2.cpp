// The report-definition controller's core: its dispatch table, the contained data-definition
// controller and what is forwarded to it, the report definition it holds, transactions, and the
// events the layout's actions fire, and the report style.
#include "tolvark/reportdefcontroller2.h"

#include "platform/com/UndoInterfaces.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/rdcdatadefcontroller.h"
#include "tolvark/rdcformulafieldcontroller.h"
#include "tolvark/rdcgroupcontroller.h"
#include "tolvark/rdcparameterfieldcontroller.h"
#include "tolvark/rdcresultfieldcontroller.h"
#include "tolvark/rdcsortcontroller.h"
#include "tolvark/rdcsummaryfieldcontroller.h"
#include "tolvark/reportareacontroller.h"
#include "tolvark/reportdefcontrollertable.h"
#include "tolvark/reportobjectcontroller.h"
#include "tolvark/reportsectioncontroller.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// The request that restyles a report: its value is the style, its object the result fields.
constexpr LONG applyReportStyleRequestId = 150;

}  // namespace

const platform::com::DispatchTable<CReportDefController2>& CReportDefController2::dispatchTable()
{
    using namespace platform::com;
    using C = CReportDefController2;
    namespace id = dispid::reportdef_controller;
    static const DispatchTable<C> table = reportDefControllerTable<C>(
        method(u"BeginTransaction", id::BeginTransaction, &C::BeginTransaction),
        method(u"EndTransaction", id::EndTransaction, &C::EndTransaction),
        property(u"ReportAreaController", id::ReportAreaController, &C::get_ReportAreaController),
        property(u"ReportSectionController", id::ReportSectionController, &C::get_ReportSectionController),
        property(u"ReportObjectController", id::ReportObjectController, &C::get_ReportObjectController));
    return table;
}

CReportDefController2::CReportDefController2() = default;

CReportDefController2::~CReportDefController2()
{
    // No handler may run on a controller being taken apart.
    sinks_.detach();
    // No client holds a sub-controller now: each of their references was one of ours too.
    areaController_.reset();
    sectionController_.reset();
    objectController_.reset();
    dataDefFacade_.reset();
    resultFieldController_.reset();
    summaryFieldController_.reset();
    groupController_.reset();
    sortController_.reset();
    parameterFieldController_.reset();
    formulaFieldController_.reset();
}

HRESULT CReportDefController2::finalConstruct() noexcept
{
    if (HRESULT hr = constructObject(controllingUnknown()); FAILED(hr)) {
        return hr;
    }
    try {
        dataDef_ = CDataDefController::createContained();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

// ---- Forwarded to the contained controller ----

HRESULT CReportDefController2::get_RemoteAgent(IUnknown** agent)
{
    return dataDef_->get_RemoteAgent(agent);
}

HRESULT CReportDefController2::put_RemoteAgent(IUnknown* agent)
{
    return dataDef_->put_RemoteAgent(agent);
}

HRESULT CReportDefController2::get_UndoManager(IUnknown** manager)
{
    return dataDef_->get_UndoManager(manager);
}

HRESULT CReportDefController2::put_UndoManager(IUnknown* manager)
{
    return dataDef_->put_UndoManager(manager);
}

HRESULT CReportDefController2::get_LocaleID(LONG* localeId)
{
    return dataDef_->get_LocaleID(localeId);
}

HRESULT CReportDefController2::put_LocaleID(LONG localeId)
{
    // Our own errors are raised in it too, so it is kept here before it goes on.
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return dataDef_->put_LocaleID(localeId);
}

HRESULT CReportDefController2::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    return dataDef_->put_DataDefinition(definition);
}

HRESULT CReportDefController2::Advise(IUnknown*)
{
    return S_OK;
}

HRESULT CReportDefController2::Unadvise(IUnknown*)
{
    return S_OK;
}

// ---- Transactions: the listeners hear of one the contained controller began or ended ----

HRESULT CReportDefController2::BeginTransaction()
{
    const HRESULT hr = dataDef_->BeginTransaction();
    if (FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        checkFired(fire(dispid::reportdef_controller2_events::OnBeginTransaction));
        return hr;
    });
}

HRESULT CReportDefController2::EndTransaction()
{
    const HRESULT hr = dataDef_->EndTransaction();
    if (FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        checkFired(fire(dispid::reportdef_controller2_events::OnEndTransaction));
        return hr;
    });
}

// ---- The report definition ----

HRESULT CReportDefController2::get_ReportDefinition(sa::IPQXReportDefinition** definition)
{
    if (HRESULT hr = checkPointer(definition); FAILED(hr)) {
        return hr;
    }
    *definition = reportDefinition().detach();
    return S_OK;
}

HRESULT CReportDefController2::put_ReportDefinition(sa::IPQXReportDefinition* definition)
{
    // The argument is asked for the interface again: a client may hand over an object that is
    // not a report definition, which is kept as none.
    return lockFreeFrame([&] {
        keepReportDefinition(definition);
        return S_OK;
    });
}

void CReportDefController2::keepReportDefinition(IUnknown* definition)
{
    ComPtr<sa::IPQXReportDefinition> held;
    if (definition != nullptr) {
        const HRESULT hr = definition->QueryInterface(sa::IPQXReportDefinition::iid, held.putVoid());
        if (FAILED(hr) && hr != E_NOINTERFACE) {
            ThrowIfFailed(unitName, hr);
        }
    }
    locked([&] { reportDefinition_.swap(held); });
    if (definition != nullptr) {
        ResetObjectNameCounters();  // names are numbered afresh for each definition
    }
}

ComPtr<sa::IPQXReportDefinition> CReportDefController2::reportDefinition()
{
    return locked([&] { return reportDefinition_; });
}

HRESULT CReportDefController2::get_ReportStyle(LONG* ReportStyle)
{
    if (HRESULT hr = checkPointer(ReportStyle); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
        call([&] { return definition->get_ReportStyle(ReportStyle); });
        return S_OK;
    });
}

HRESULT CReportDefController2::ApplyReportStyle(LONG ReportStyle)
{
    return lockFreeFrame([&] {
        // Both definitions are looked for before anything is heard or sent: a style that cannot
        // be set must leave the server and the client's undo history as they were.
        const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
        const bool styled = ReportStyle != qxReportStyleNone;
        ComPtr<sa::IPQXDataDefinition> data;
        if (styled) {
            data = GetDataDefinition();
            if (!data) {
                raise(E_POINTER, 0);
            }
        }
        raiseVeto(fireChanging(qxReportDefType_Definition, nullptr));
        if (styled) {
            // The server restyles the result fields' objects itself; what the client could undo
            // no longer matches them.
            ComPtr<sa::IPQXFields> resultFields;
            call([&] { return data->get_ResultFields(resultFields.put()); });
            SendRequest(applyReportStyleRequestId, ReportStyle, resultFields.get());
            discardUndoHistory();
        }
        call([&] { return definition->put_ReportStyle(ReportStyle); });
        FireOnChangedAndMark(qxReportDefType_Definition, nullptr);
        // Set again: a listener of OnChanged may have changed it.
        call([&] { return definition->put_ReportStyle(ReportStyle); });
        return S_OK;
    });
}

ComPtr<sa::IPQXReportDefinition> CReportDefController2::requireReportDefinition(std::source_location where)
{
    ComPtr<sa::IPQXReportDefinition> definition = reportDefinition();
    if (!definition) {
        raise(E_POINTER, 0, where);
    }
    return definition;
}

void CReportDefController2::discardUndoHistory()
{
    ComPtr<IUnknown> held;
    call([&] { return dataDef_->get_UndoManager(held.put()); });
    if (const ComPtr<IOleUndoManager> manager = held.as<IOleUndoManager>(IOleUndoManager::iid)) {
        call([&] { return manager->DiscardFrom(nullptr); });
    }
}

// ---- Sub-controllers ----

HRESULT CReportDefController2::get_ReportAreaController(IPQXReportAreaController** controller)
{
    return handOutSubController(areaController_, controller);
}

HRESULT CReportDefController2::get_ReportSectionController(IPQXReportSectionController** controller)
{
    return handOutSubController(sectionController_, controller);
}

HRESULT CReportDefController2::get_ReportObjectController(IPQXReportObjectController** controller)
{
    return handOutSubController(objectController_, controller);
}

HRESULT CReportDefController2::get_DataDefController(IPQXDataDefController** controller)
{
    return handOutSubController(dataDefFacade_, controller);
}

// ---- What the layout's actions use ----

void CReportDefController2::SubmitAction(IUnknown* action, bool clientOnly)
{
    dataDef_->SubmitAction(action, clientOnly);
}

ComPtr<IPQXResultInfo> CReportDefController2::SendRequest(LONG id, LONG flags, IUnknown* request)
{
    return dataDef_->SendRequest(id, flags, request);
}

ComPtr<sa::IPQXDataDefinition> CReportDefController2::GetDataDefinition(std::source_location where)
{
    ComPtr<sa::IPQXDataDefinition> definition;
    ThrowIfFailed(unitName, dataDef_->get_DataDefinition(definition.put()), where);
    return definition;
}

platform::com::VetoResult CReportDefController2::fireChanging(LONG nType, IDispatch* object)
{
    return fireBefore(dispid::reportdef_controller2_events::OnChanging, nType, object);
}

platform::com::VetoResult CReportDefController2::fireAdding(LONG nType, IDispatch* object)
{
    return fireBefore(dispid::reportdef_controller2_events::OnAdding, nType, object);
}

platform::com::VetoResult CReportDefController2::fireRemoving(LONG nType, IDispatch* object)
{
    return fireBefore(dispid::reportdef_controller2_events::OnRemoving, nType, object);
}

void CReportDefController2::FireOnChangedAndMark(LONG nType, IDispatch* object)
{
    dataDef_->markModified();
    checkFired(fire(dispid::reportdef_controller2_events::OnChanged, nType, object));
}

void CReportDefController2::FireOnAddedAndMark(LONG nType, IDispatch* object)
{
    dataDef_->markModified();
    checkFired(fire(dispid::reportdef_controller2_events::OnAdded, nType, object));
}

void CReportDefController2::FireOnRemovedAndMark(LONG nType, IDispatch* object)
{
    dataDef_->markModified();
    checkFired(fire(dispid::reportdef_controller2_events::OnRemoved, nType, object));
}

}  // namespace tolvark
