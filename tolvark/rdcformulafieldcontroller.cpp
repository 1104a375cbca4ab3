// The report-definition controller's formula-field controller: the removal always the
// report-definition controller's, the rest passed.
#include "tolvark/rdcformulafieldcontroller.h"

#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// Each call goes through ownerFrame, which supplies the report-definition controller. The passed
// members then ask its contained controller for the formula-field controller anew, and a failure
// of that getter is returned before the member runs. No field controller is kept between calls.
// The dispatch table is built on first use and shared afterwards.
const platform::com::DispatchTable<CRdcFormulaFieldController>& CRdcFormulaFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcFormulaFieldController> table =
        formulaFieldControllerTable<CRdcFormulaFieldController>();
    return table;
}

HRESULT CRdcFormulaFieldController::Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded)
{
    return passed(&IPQXFormulaFieldController::Add, FormulaField, pnIndexAdded);
}

HRESULT CRdcFormulaFieldController::Remove(VARIANT FormulaField)
{
    // combined() would not do here: without a report definition it takes the contained
    // controller's road, and RemoveFormulaField would be skipped.
    return ownerFrame([&](CReportDefController2& owner) { return owner.RemoveFormulaField(FormulaField); });
}

HRESULT CRdcFormulaFieldController::Modify(VARIANT OldFormulaField, sa::IPQXFormulaField* NewFormulaField)
{
    return passed(&IPQXFormulaFieldController::Modify, OldFormulaField, NewFormulaField);
}

HRESULT CRdcFormulaFieldController::Check(sa::IPQXFormulaField* FormulaField, BSTR* ErrMsg)
{
    return passed(&IPQXFormulaFieldController::Check, FormulaField, ErrMsg);
}

HRESULT CRdcFormulaFieldController::CanSupportSyntax(LONG FormulaSyntax, VARIANT_BOOL* result)
{
    return passed(&IPQXFormulaFieldController::CanSupportSyntax, FormulaSyntax, result);
}

}  // namespace tolvark
