// The report-definition controller's group controller: each member combined or passed.
#include "tolvark/rdcgroupcontroller.h"

#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// Add, Remove and Move look for the owner's report definition at each call, so one object can take
// either road as a definition comes or goes. The chosen road's result is the answer; a failed edit
// is not tried again on the other. The remaining members go to the contained group controller
// without that look.
const platform::com::DispatchTable<CRdcGroupController>& CRdcGroupController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcGroupController> table = groupControllerTable<CRdcGroupController>();
    return table;
}

HRESULT CRdcGroupController::Add(LONG IndexToAdd, sa::IPQXGroup* Group, LONG* pnIndexAdded)
{
    // Both roads receive these arguments in this order, so AddGroup and the interface's Add must
    // keep matching parameters.
    return combined(&CReportDefController2::AddGroup, &IPQXGroupController::Add, IndexToAdd, Group, pnIndexAdded);
}

HRESULT CRdcGroupController::Remove(VARIANT Group)
{
    return combined(&CReportDefController2::RemoveGroup, &IPQXGroupController::Remove, Group);
}

HRESULT CRdcGroupController::Move(VARIANT Group, LONG IndexToMoveTo)
{
    return combined(&CReportDefController2::MoveGroup, &IPQXGroupController::Move, Group, IndexToMoveTo);
}

HRESULT CRdcGroupController::Modify(VARIANT OldGroup, sa::IPQXGroup* NewGroup)
{
    return passed(&IPQXGroupController::Modify, OldGroup, NewGroup);
}

HRESULT CRdcGroupController::CanGroupOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    return passed(&IPQXGroupController::CanGroupOn, Field, result);
}

HRESULT CRdcGroupController::FindGroup(sa::IPQXField* ConditionField, sa::IPQXGroup** Group)
{
    return passed(&IPQXGroupController::FindGroup, ConditionField, Group);
}

}  // namespace tolvark
