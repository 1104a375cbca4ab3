// The formula-field sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/formulafieldcontroller.h"

#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// Passes a client's formula-field edits and questions to the data-definition controller, holding
// no state of its own. Remove and Modify accept a VARIANT and have the owner turn it into an index
// first, while Add and Check hand the field object over as it came. The work runs inside
// ownerFrame, which supplies the owner.
const platform::com::DispatchTable<CFormulaFieldController>& CFormulaFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CFormulaFieldController> table =
        formulaFieldControllerTable<CFormulaFieldController>();
    return table;
}

HRESULT CFormulaFieldController::Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded)
{
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddFormulaField(FormulaField);
        // Written only after the owner's add has returned; a caller that does not need the index
        // passes null.
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CFormulaFieldController::Remove(VARIANT FormulaField)
{
    return ownerFrame([&](CDataDefController& owner) {
        // The index is looked up in the same frame as the removal, just before it, so it matches
        // the collection as it stands then.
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
    // The owner's HRESULT is returned unchanged, and ErrMsg goes to it unchecked.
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
        // An unsupported syntax is S_OK with VARIANT_FALSE; the status does not carry the answer.
        return S_OK;
    });
}

}  // namespace tolvark
