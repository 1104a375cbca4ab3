// The report-object sub-controller: each member passes its arguments on to the owner's layout edit;
// a client's remove and modify are always sent (mode 0).
#include "tolvark/reportobjectcontroller.h"

#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

namespace {

// A client's change goes to the server; only the controller's own follow-up steps go unsent.
constexpr LONG sentMode = 0;

}  // namespace

const platform::com::DispatchTable<CReportObjectController>& CReportObjectController::dispatchTable()
{
    using namespace platform::com;
    using C = CReportObjectController;
    namespace id = dispid::report_object_controller;
    static const DispatchTable<C> table{
        // A script may leave the index out: the object is appended.
        method(u"Add", id::Add, &C::Add, defaults<-1>),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Modify", id::Modify, &C::Modify),
    };
    return table;
}

HRESULT CReportObjectController::Add(sa::IPQXReportObject* ReportObject, sa::IPQXSection* Section, LONG nIndex)
{
    return ownerFrame([&](CReportDefController2& owner) {
        owner.AddReportObject(Section, nIndex, ReportObject);
        return S_OK;
    });
}

HRESULT CReportObjectController::Remove(sa::IPQXReportObject* ReportObject)
{
    return ownerFrame([&](CReportDefController2& owner) {
        owner.RemoveReportObject(ReportObject, sentMode);
        return S_OK;
    });
}

HRESULT CReportObjectController::Modify(sa::IPQXReportObject* OldObject, sa::IPQXReportObject* NewObject)
{
    return ownerFrame([&](CReportDefController2& owner) {
        owner.ModifyReportObject(OldObject, NewObject, sentMode);
        return S_OK;
    });
}

}  // namespace tolvark
