// The report-definition controller's sort controller: each member combined or passed.
#include "tolvark/rdcsortcontroller.h"

#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// The three edits that can change the order of sorts depend on whether the owner holds a report
// definition at that moment; Modify and the questions do not. If the contained controller's getter
// fails, that failure is returned and no sort member is called. The table is made once and serves
// every instance.
const platform::com::DispatchTable<CRdcSortController>& CRdcSortController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcSortController> table = sortControllerTable<CRdcSortController>();
    return table;
}

HRESULT CRdcSortController::Add(LONG IndexToAdd, sa::IPQXSort* Sort, LONG* pnIndexAdded)
{
    // The owner's counterpart of Add is AddSortObject, although those of Remove and Move are
    // RemoveSort and MoveSort.
    return combined(&CReportDefController2::AddSortObject, &IPQXSortController::Add, IndexToAdd, Sort, pnIndexAdded);
}

HRESULT CRdcSortController::Remove(VARIANT Sort)
{
    return combined(&CReportDefController2::RemoveSort, &IPQXSortController::Remove, Sort);
}

HRESULT CRdcSortController::Move(VARIANT Sort, LONG IndexToMoveTo)
{
    return combined(&CReportDefController2::MoveSort, &IPQXSortController::Move, Sort, IndexToMoveTo);
}

HRESULT CRdcSortController::Modify(VARIANT OldSort, sa::IPQXSort* NewSort)
{
    // Passed even with a report definition held, so no sort edit of the owner runs for it.
    return passed(&IPQXSortController::Modify, OldSort, NewSort);
}

HRESULT CRdcSortController::CanSortOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    return passed(&IPQXSortController::CanSortOn, Field, result);
}

HRESULT CRdcSortController::CanTopNSortOn(sa::IPQXField* SummaryField, VARIANT_BOOL* result)
{
    return passed(&IPQXSortController::CanTopNSortOn, SummaryField, result);
}

HRESULT CRdcSortController::FindSort(sa::IPQXField* Field, sa::IPQXSort** Sort)
{
    return passed(&IPQXSortController::FindSort, Field, Sort);
}

}  // namespace tolvark
