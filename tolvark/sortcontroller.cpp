// The sort sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/sortcontroller.h"

#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

const platform::com::DispatchTable<CSortController>& CSortController::dispatchTable()
{
    // Built on the first call; the language makes that initialisation safe between threads, and
    // later calls return the same table.
    static const platform::com::DispatchTable<CSortController> table = sortControllerTable<CSortController>();
    return table;
}

// IndexToAdd goes to the owner as given. The caller may pass a null pnIndexAdded when it has no
// use for the index.
HRESULT CSortController::Add(LONG IndexToAdd, sa::IPQXSort* Sort, LONG* pnIndexAdded)
{
    // A refused add leaves the caller no index that could name another item.
    if (pnIndexAdded != nullptr) {
        *pnIndexAdded = -1;
    }
    return ownerFrame([&](CDataDefController& owner) {
        // The index reported is the one AddSort returns, which need not be IndexToAdd. If AddSort
        // throws, the assignment below is skipped and the caller keeps -1.
        const LONG added = owner.AddSort(IndexToAdd, Sort);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CSortController::Remove(VARIANT Sort)
{
    return ownerFrame([&](CDataDefController& owner) {
        // The index is resolved and used inside one owner frame, since an index kept from an
        // earlier call may name another sort by now.
        owner.RemoveSort(owner.GetSortIndex(Sort));
        return S_OK;
    });
}

HRESULT CSortController::Move(VARIANT Sort, LONG IndexToMoveTo)
{
    return ownerFrame([&](CDataDefController& owner) {
        // A client's move brings the groups into line; the rules' own moves do not.
        owner.MoveSort(owner.GetSortIndex(Sort), IndexToMoveTo, true);
        return S_OK;
    });
}

HRESULT CSortController::Modify(VARIANT OldSort, sa::IPQXSort* NewSort)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifySort(owner.GetSortIndex(OldSort), NewSort);
        return S_OK;
    });
}

HRESULT CSortController::CanSortOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    // A missing result pointer is refused before the owner is asked, so the lambda can write
    // through it unchecked.
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        *result = owner.CanSortOn(Field) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CSortController::CanTopNSortOn(sa::IPQXField* SummaryField, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        *result = owner.CanTopNSortOn(SummaryField) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

// Three outcomes: a failure code, S_FALSE with a null Sort, or S_OK with a reference the caller
// must release. Sort is cleared before Field is checked, so a null Field also leaves it null.
HRESULT CSortController::FindSort(sa::IPQXField* Field, sa::IPQXSort** Sort)
{
    if (HRESULT hr = checkPointer(Sort); FAILED(hr)) {
        return hr;
    }
    *Sort = nullptr;
    if (HRESULT hr = checkPointer(Field); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG index = owner.FindSortByField(0, Field);
        if (index < 0) {
            // S_FALSE passes a SUCCEEDED test, so a caller has to compare the code or look at the
            // pointer to learn that no sort was found.
            return S_FALSE;
        }
        *Sort = owner.GetSort(index).detach();
        return S_OK;
    });
}

}  // namespace tolvark
