// The formula-field sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/formulafieldcontroller.h"

#include "tolvark/datadefcontroller.h"

namespace tolvark {

const platform::com::DispatchTable<CFormulaFieldController>& CFormulaFieldController::dispatchTable()
{
    using namespace platform::com;
    using C = CFormulaFieldController;
    namespace id = dispid::formula_field_controller;
    static const DispatchTable<C> table{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"Check", id::Check, &C::Check),
        method(u"CanSupportSyntax", id::CanSupportSyntax, &C::CanSupportSyntax, boolValue),
    };
    return table;
}

HRESULT CFormulaFieldController::Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded)
{
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddFormulaField(FormulaField);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CFormulaFieldController::Remove(VARIANT FormulaField)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.RemoveFormulaField(owner.GetFormulaFieldIndex(FormulaField));
        return S_OK;
    });
}

HRESULT CFormulaFieldController::Modify(VARIANT OldFormulaField, sa::IPQXFormulaField* NewFormulaField)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifyFormulaField(owner.GetFormulaFieldIndex(OldFormulaField), NewFormulaField);
        return S_OK;
    });
}

HRESULT CFormulaFieldController::Check(sa::IPQXFormulaField* FormulaField, BSTR* ErrMsg)
{
    return ownerFrame([&](CDataDefController& owner) { return owner.CheckFormula(FormulaField, ErrMsg); });
}

HRESULT CFormulaFieldController::CanSupportSyntax(LONG FormulaSyntax, VARIANT_BOOL* result)
{
    return ownerFrame([&](CDataDefController& owner) {
        // A missing answer is an invalid argument here, not a null pointer.
        if (result == nullptr) {
            return reportError(E_INVALIDARG);
        }
        *result = owner.CanSupportSyntax(FormulaSyntax) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

}  // namespace tolvark
