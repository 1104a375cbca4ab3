// The report-definition controller's result-field controller: each member combined or passed.
#include "tolvark/rdcresultfieldcontroller.h"

#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// All three edits choose their road when called: the owner's edit if it holds a report definition,
// else the member of the result-field controller fetched from the contained one. Exactly one of
// the two is tried, and its HRESULT goes back to the client.
const platform::com::DispatchTable<CRdcResultFieldController>& CRdcResultFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcResultFieldController> table =
        resultFieldControllerTable<CRdcResultFieldController>();
    return table;
}

HRESULT CRdcResultFieldController::Add(LONG IndexToAdd, sa::IPQXField* Field, LONG* pnIndexAdded)
{
    // pnIndexAdded goes to whichever road runs, and that road alone can fill it.
    return combined(&CReportDefController2::AddResultField, &IPQXResultFieldController::Add, IndexToAdd, Field,
                    pnIndexAdded);
}

HRESULT CRdcResultFieldController::Remove(VARIANT Field)
{
    return combined(&CReportDefController2::RemoveResultField, &IPQXResultFieldController::Remove, Field);
}

HRESULT CRdcResultFieldController::Move(VARIANT Field, LONG IndexToMoveTo)
{
    return combined(&CReportDefController2::MoveResultField, &IPQXResultFieldController::Move, Field, IndexToMoveTo);
}

}  // namespace tolvark
