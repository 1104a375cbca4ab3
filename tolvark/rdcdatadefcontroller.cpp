// The report-definition controller's data-definition controller: each member goes to the
// report-definition controller or to the contained controller; the connection points and the
// site are the contained controller's.
#include "tolvark/rdcdatadefcontroller.h"

#include "platform/com/ComPtr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

// Built on the first call and shared by the instances of this class. C++ makes that first
// construction happen once even when threads race for it, and the reference stays valid
// afterwards.
const platform::com::DispatchTable<CRdcDataDefController>& CRdcDataDefController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcDataDefController> table =
        dataDefControllerTable<CRdcDataDefController>();
    return table;
}

CRdcDataDefController::CRdcDataDefController() = default;

// ---- Through the report-definition controller, which forwards to the contained one ----

HRESULT CRdcDataDefController::get_RemoteAgent(IUnknown** agent)
{
    // Like the members below, it runs its work inside ownerFrame, which supplies the
    // report-definition controller. The out pointer is passed straight through, so the owner's
    // null handling and result are what the caller sees.
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_RemoteAgent(agent); });
}

HRESULT CRdcDataDefController::put_RemoteAgent(IUnknown* agent)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.put_RemoteAgent(agent); });
}

HRESULT CRdcDataDefController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    // Setting goes through the owner, although get_DataDefinition reads the contained controller
    // directly. Setting it on the contained controller here would bypass the report-definition
    // controller.
    return ownerFrame([&](CReportDefController2& owner) { return owner.put_DataDefinition(definition); });
}

HRESULT CRdcDataDefController::get_LocaleID(LONG* localeId)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_LocaleID(localeId); });
}

HRESULT CRdcDataDefController::put_LocaleID(LONG localeId)
{
    // Set on the owner and not just on the contained controller, so get_LocaleID, which asks the
    // owner too, reads from the same place.
    return ownerFrame([&](CReportDefController2& owner) { return owner.put_LocaleID(localeId); });
}

HRESULT CRdcDataDefController::get_UndoManager(IUnknown** manager)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_UndoManager(manager); });
}

HRESULT CRdcDataDefController::put_UndoManager(IUnknown* manager)
{
    // The undo manager belongs to the owner, so edits made through this object and through the
    // report-definition controller are recorded with the same manager.
    return ownerFrame([&](CReportDefController2& owner) { return owner.put_UndoManager(manager); });
}

HRESULT CRdcDataDefController::BeginTransaction()
{
    // The transaction is the owner's. It can be closed through this object or through the
    // report-definition controller, but each begin needs its end.
    return ownerFrame([&](CReportDefController2& owner) { return owner.BeginTransaction(); });
}

HRESULT CRdcDataDefController::EndTransaction()
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.EndTransaction(); });
}

// The source's database and rowset events reach the report-definition controller's handlers,
// which keep the layout in step before they hand each event on to the contained controller.
HRESULT CRdcDataDefController::Advise(IUnknown* source)
{
    return ownerFrame([&](CReportDefController2& owner) {
        // The owner's sinks are connected, not sinks of this object. S_OK follows once AdviseSinks
        // has returned.
        owner.AdviseSinks(source);
        return S_OK;
    });
}

HRESULT CRdcDataDefController::Unadvise(IUnknown* source)
{
    return ownerFrame([&](CReportDefController2& owner) {
        // Takes the source that was given to Advise, since the owner disconnects its sinks from
        // that object.
        owner.UnadviseSinks(source);
        return S_OK;
    });
}

HRESULT CRdcDataDefController::get_ResultFieldController(IPQXResultFieldController** controller)
{
    // This and the other field, group and sort controllers are the owner's. Taking them from the
    // contained controller would let edits pass by the report-definition controller.
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_ResultFieldController(controller); });
}

HRESULT CRdcDataDefController::get_SummaryFieldController(IPQXSummaryFieldController** controller)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_SummaryFieldController(controller); });
}

HRESULT CRdcDataDefController::get_GroupController(IPQXGroupController** controller)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_GroupController(controller); });
}

HRESULT CRdcDataDefController::get_SortController(IPQXSortController** controller)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_SortController(controller); });
}

HRESULT CRdcDataDefController::get_FormulaFieldController(IPQXFormulaFieldController** controller)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_FormulaFieldController(controller); });
}

HRESULT CRdcDataDefController::get_ParameterFieldController(IPQXParameterFieldController** controller)
{
    // A caller that sets parameter values through a data-definition controller, as QXReportSource
    // does with the one it holds, gets the owner's parameter controller here.
    return ownerFrame([&](CReportDefController2& owner) { return owner.get_ParameterFieldController(controller); });
}

// ---- The contained controller's own ----

HRESULT CRdcDataDefController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    // Read from the contained controller, which holds the definition. The owner serves here only
    // to reach it.
    return ownerFrame(
        [&](CReportDefController2& owner) { return owner.dataDefController().get_DataDefinition(definition); });
}

HRESULT CRdcDataDefController::get_Database(sa::IPQXDatabase** database)
{
    return ownerFrame([&](CReportDefController2& owner) { return owner.dataDefController().get_Database(database); });
}

HRESULT CRdcDataDefController::put_Database(sa::IPQXDatabase* database)
{
    // Goes straight to the contained controller, unlike put_DataDefinition: the owner's own
    // members are not called.
    return ownerFrame([&](CReportDefController2& owner) { return owner.dataDefController().put_Database(database); });
}

HRESULT CRdcDataDefController::get_RecordFilterController(IPQXFilterController** controller)
{
    // Both filter controllers come from the contained controller, so a filter change made through
    // them does not pass through a member of the owner first.
    return ownerFrame(
        [&](CReportDefController2& owner) { return owner.dataDefController().get_RecordFilterController(controller); });
}

HRESULT CRdcDataDefController::get_GroupFilterController(IPQXFilterController** controller)
{
    return ownerFrame(
        [&](CReportDefController2& owner) { return owner.dataDefController().get_GroupFilterController(controller); });
}

// Emptying or replacing the data definition wholesale would leave the layout showing fields that
// are gone: only a controller without a report definition takes it.
HRESULT CRdcDataDefController::ResetData(VARIANT_BOOL bClientOnly)
{
    return ownerFrame([&](CReportDefController2& owner) {
        // Tested on each call, so the answer follows the owner's present state: E_NOTIMPL while it
        // has a report definition, and the contained controller's own result once it has none.
        if (owner.reportDefinition()) {
            return reportError(E_NOTIMPL);
        }
        return owner.dataDefController().ResetData(bClientOnly);
    });
}

HRESULT CRdcDataDefController::UpdateData(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL bClientOnly)
{
    return ownerFrame([&](CReportDefController2& owner) {
        // The same rule as in ResetData. The refusal comes before the arguments are looked at, so
        // even a null definition gets E_NOTIMPL while there is a report definition.
        if (owner.reportDefinition()) {
            return reportError(E_NOTIMPL);
        }
        return owner.dataDefController().UpdateData(DataDefinition, bClientOnly);
    });
}

// ---- The contained controller's connection points and site ----

HRESULT CRdcDataDefController::queryFurther(REFIID riid, void** ppv) noexcept
{
    // Hands out a part of this object, not the contained controller's own interface. With the
    // latter, a QueryInterface from it would lead to the contained controller and break COM's rule
    // that an object has one identity.
    if (riid == platform::com::iidOf<IConnectionPointContainer>()) {
        return connectionPoints_.handOut(ppv);
    }
    if (riid == platform::com::iidOf<IObjectWithSite>()) {
        return site_.handOut(ppv);
    }
    return E_NOINTERFACE;
}

template <typename I, typename Call>
HRESULT CRdcDataDefController::onContained(Call&& call) noexcept
{
    return ownerFrame([&](CReportDefController2& owner) {
        platform::com::ComPtr<I> contained;
        // A contained controller without the interface fails the call here, before the callback
        // runs, so the callback can take a reference.
        ThrowIfFailed(unitName,
                      owner.dataDefController().QueryInterface(platform::com::iidOf<I>(), contained.putVoid()));
        return call(*contained);
    });
}

// The base gets the facade as an interface, while facade_ keeps the concrete type, because
// onContained is a member of the class and not of the interface. The reference does not keep the
// facade alive by itself.
CRdcDataDefController::ConnectionPoints::ConnectionPoints(CRdcDataDefController& facade) noexcept
    : FacadePart(static_cast<IPQXDataDefController&>(facade)), facade_(facade)
{
}

HRESULT CRdcDataDefController::ConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    return facade_.onContained<IConnectionPointContainer>(
        [&](IConnectionPointContainer& contained) { return contained.EnumConnectionPoints(points); });
}

HRESULT CRdcDataDefController::ConnectionPoints::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    // The point handed out is the contained controller's, so a sink connected to it hears that
    // controller's events.
    return facade_.onContained<IConnectionPointContainer>(
        [&](IConnectionPointContainer& contained) { return contained.FindConnectionPoint(iid, point); });
}

CRdcDataDefController::Site::Site(CRdcDataDefController& facade) noexcept
    : FacadePart(static_cast<IPQXDataDefController&>(facade)), facade_(facade)
{
}

HRESULT CRdcDataDefController::Site::SetSite(IUnknown* site)
{
    // The site is stored by the contained controller and not here, so GetSite below asks the same
    // object. A null site is passed on too, which is how COM clears one.
    return facade_.onContained<IObjectWithSite>([&](IObjectWithSite& contained) { return contained.SetSite(site); });
}

HRESULT CRdcDataDefController::Site::GetSite(REFIID riid, void** site)
{
    return facade_.onContained<IObjectWithSite>(
        [&](IObjectWithSite& contained) { return contained.GetSite(riid, site); });
}

}  // namespace tolvark
