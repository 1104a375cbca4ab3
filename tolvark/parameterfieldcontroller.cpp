// The parameter-field sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/parameterfieldcontroller.h"

#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

const platform::com::DispatchTable<CParameterFieldController>& CParameterFieldController::dispatchTable()
{
    // The function-local static is built on the first call, under the language's own thread-safe
    // initialisation, and then shared by every instance. The returned reference therefore stays
    // valid after the object that asked for it is gone.
    static const platform::com::DispatchTable<CParameterFieldController> table =
        parameterFieldControllerTable<CParameterFieldController>();
    return table;
}

HRESULT CParameterFieldController::Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded)
{
    // The check comes before ownerFrame, so a refused argument never reaches the owner.
    if (HRESULT hr = checkPointer(ParameterField); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddParameterField(-1, ParameterField);
        // The index is optional: with a null slot the field is still added and only the answer is
        // dropped. The slot is written after the add has returned.
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CParameterFieldController::Remove(VARIANT ParameterField)
{
    return ownerFrame([&](CDataDefController& owner) {
        // The inner call runs first and turns the client's index or object into an index; the
        // removal then works on that number alone.
        owner.RemoveParameterField(owner.GetParameterFieldIndex(ParameterField));
        return S_OK;
    });
}

HRESULT CParameterFieldController::Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField)
{
    return ownerFrame([&](CDataDefController& owner) {
        // The old field is resolved to its index before the change starts.
        owner.ModifyParameterField(owner.GetParameterFieldIndex(OldParameterField), NewParameterField);
        return S_OK;
    });
}

HRESULT CParameterFieldController::IsValidType(LONG FieldValueType, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    // The test is a static function and uses nothing of the owner, hence the unnamed parameter;
    // the call still passes through ownerFrame like its neighbours.
    return ownerFrame([&](CDataDefController&) {
        *result = CDataDefController::IsValidParameterType(FieldValueType) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CParameterFieldController::GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties,
                                                            sa::IPQXFields** fields)
{
    if (fields == nullptr) {
        return reportError(E_POINTER);
    }
    *fields = nullptr;
    // The slot is already null here, so a failure inside leaves the caller null and not a stale
    // pointer. On success detach hands over the counted reference, which the caller must release.
    return ownerFrame([&](CDataDefController& owner) {
        *fields = owner.GetPromptParameterFields(PromptProperties).detach();
        return S_OK;
    });
}

HRESULT CParameterFieldController::SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values)
{
    // Only the field name and the values are checked; ReportName goes to the owner as it came.
    if (HRESULT hr = checkPointer(ParameterFieldName); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(Values); FAILED(hr)) {
        return hr;
    }
    // The owner runs a main-report change as this facade's Modify does, a subreport's as its own.
    return ownerFrame([&](CDataDefController& owner) {
        owner.SetCurrentValues(ReportName, ParameterFieldName, Values);
        return S_OK;
    });
}

}  // namespace tolvark
