// The report-definition controller's parameter-field controller: the removal always the
// report-definition controller's, the rest passed.
#include "tolvark/rdcparameterfieldcontroller.h"

#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// Adding, modifying, questions and current values reach the contained controller's parameter-field
// controller, fetched through its getter for that one call and released after it. Removal alone
// leaves that path and calls the owner's own edit. Results come back as HRESULTs and through the
// caller's out pointers, which are handed on as they are.
const platform::com::DispatchTable<CRdcParameterFieldController>& CRdcParameterFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcParameterFieldController> table =
        parameterFieldControllerTable<CRdcParameterFieldController>();
    return table;
}

HRESULT CRdcParameterFieldController::Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded)
{
    return passed(&IPQXParameterFieldController::Add, ParameterField, pnIndexAdded);
}

HRESULT CRdcParameterFieldController::Remove(VARIANT ParameterField)
{
    // The owner's edit runs without a look at reportDefinition(), unlike combined(), which would
    // go round it when none is held.
    return ownerFrame([&](CReportDefController2& owner) { return owner.RemoveParameterField(ParameterField); });
}

HRESULT CRdcParameterFieldController::Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField)
{
    return passed(&IPQXParameterFieldController::Modify, OldParameterField, NewParameterField);
}

HRESULT CRdcParameterFieldController::IsValidType(LONG FieldValueType, VARIANT_BOOL* result)
{
    return passed(&IPQXParameterFieldController::IsValidType, FieldValueType, result);
}

HRESULT CRdcParameterFieldController::GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties,
                                                               sa::IPQXFields** fields)
{
    return passed(&IPQXParameterFieldController::GetPromptParameterFields, PromptProperties, fields);
}

HRESULT CRdcParameterFieldController::SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values)
{
    // The report and the parameter are named by text and handed on as given; no layout edit of the
    // owner is called, even while a report definition is held.
    return passed(&IPQXParameterFieldController::SetCurrentValues, ReportName, ParameterFieldName, Values);
}

}  // namespace tolvark
