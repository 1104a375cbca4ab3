// The parameter-field sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/parameterfieldcontroller.h"

#include "tolvark/datadefcontroller.h"

namespace tolvark {

const platform::com::DispatchTable<CParameterFieldController>& CParameterFieldController::dispatchTable()
{
    using namespace platform::com;
    using C = CParameterFieldController;
    namespace id = dispid::parameter_field_controller;
    static const DispatchTable<C> table{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"IsValidType", id::IsValidType, &C::IsValidType, boolValue),
        method(u"GetPromptParameterFields", id::GetPromptParameterFields, &C::GetPromptParameterFields,
               defaults<nullptr>),
        method(u"SetCurrentValues", id::SetCurrentValues, &C::SetCurrentValues),
    };
    return table;
}

HRESULT CParameterFieldController::Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded)
{
    if (HRESULT hr = checkPointer(ParameterField); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddParameterField(-1, ParameterField);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CParameterFieldController::Remove(VARIANT ParameterField)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.RemoveParameterField(owner.GetParameterFieldIndex(ParameterField));
        return S_OK;
    });
}

HRESULT CParameterFieldController::Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifyParameterField(owner.GetParameterFieldIndex(OldParameterField), NewParameterField);
        return S_OK;
    });
}

HRESULT CParameterFieldController::IsValidType(LONG FieldValueType, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController&) {
        *result = CDataDefController::IsValidParameterType(FieldValueType) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CParameterFieldController::GetPromptParameterFields(sa::IPQXPropertyBag*, sa::IPQXFields** fields)
{
    if (fields != nullptr) {
        *fields = nullptr;
    }
    return ownerFrame([&](CDataDefController&) { return reportError(E_NOTIMPL); });
}

HRESULT CParameterFieldController::SetCurrentValues(BSTR, BSTR, sa::IPQXValues*)
{
    return ownerFrame([&](CDataDefController&) { return reportError(E_NOTIMPL); });
}

}  // namespace tolvark
