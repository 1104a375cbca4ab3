// The result-field sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/resultfieldcontroller.h"

#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

const platform::com::DispatchTable<CResultFieldController>& CResultFieldController::dispatchTable()
{
    // The entries come from a template that takes the class as its parameter, so a change to the
    // member names or ids belongs there.
    static const platform::com::DispatchTable<CResultFieldController> table =
        resultFieldControllerTable<CResultFieldController>();
    return table;
}

HRESULT CResultFieldController::Add(LONG IndexToAdd, sa::IPQXField* Field, LONG* pnIndexAdded)
{
    return ownerFrame([&](CDataDefController& owner) {
        // The index is kept in a local first: if the owner throws, the caller's variable is left
        // as it was. A null pnIndexAdded is accepted and the field is still added.
        const LONG added = owner.AddResultField(IndexToAdd, Field);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CResultFieldController::Remove(VARIANT Field)
{
    return ownerFrame([&](CDataDefController& owner) {
        // A field that resolves to a negative index is not an error here: nothing is removed and
        // the client still gets S_OK.
        if (const LONG index = owner.GetResultFieldIndex(Field); index >= 0) {
            owner.RemoveResultField(index);
        }
        return S_OK;
    });
}

HRESULT CResultFieldController::Move(VARIANT Field, LONG IndexToMoveTo)
{
    return ownerFrame([&](CDataDefController& owner) {
        // Unlike Remove, no test is made here, so a negative index reaches the owner as it is.
        owner.MoveResultField(owner.GetResultFieldIndex(Field), IndexToMoveTo);
        return S_OK;
    });
}

}  // namespace tolvark
