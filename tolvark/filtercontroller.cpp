// The filter sub-controller: each member calls the owner's operation for this filter's kind.
#include "tolvark/filtercontroller.h"

#include "tolvark/datadefcontroller.h"

namespace tolvark {

// Forwards a client's edits of one filter to the data-definition controller, with a dispatch table
// that ties member names and DISPIDs to the methods. No filter items are kept here. The only state
// is the kind, read inside every call, so it has to be set before a client uses the object; until
// then it is 1, the record filter. Out values are preset before ownerFrame is entered and
// overwritten only once the owner's call has returned.
const platform::com::DispatchTable<CFilterController>& CFilterController::dispatchTable()
{
    using namespace platform::com;
    using C = CFilterController;
    namespace id = dispid::filter_controller;
    static const DispatchTable<C> table{
        method(u"AddItem", id::AddItem, &C::AddItem),
        method(u"RemoveItem", id::RemoveItem, &C::RemoveItem),
        method(u"RemoveItemEx", id::RemoveItemEx, &C::RemoveItemEx, boolAt<1>),
        method(u"MoveItem", id::MoveItem, &C::MoveItem),
        method(u"ModifyItem", id::ModifyItem, &C::ModifyItem),
        method(u"Modify", id::Modify, &C::Modify),
        method(u"CanFilterOn", id::CanFilterOn, &C::CanFilterOn, boolValue),
    };
    return table;
}

HRESULT CFilterController::AddItem(LONG IndexToAdd, sa::IPQXFilterItem* FilterItem, LONG* pnIndexAdded)
{
    // The index is optional, so null is skipped. Presetting -1 outside the frame means an add that
    // does not complete still leaves a value that is no valid index.
    if (pnIndexAdded != nullptr) {
        *pnIndexAdded = -1;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddFilterItem(filterKind(), IndexToAdd, FilterItem);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CFilterController::RemoveItem(LONG IndexToRemove)
{
    return ownerFrame([&](CDataDefController& owner) {
        // Same owner operation as RemoveItemEx, with repair off and the returned value dropped.
        owner.RemoveFilterItemWithOperator(filterKind(), IndexToRemove, false);
        return S_OK;
    });
}

HRESULT CFilterController::RemoveItemEx(LONG IndexToRemove, VARIANT_BOOL Repair, LONG* pnExtraItemRemoved)
{
    if (pnExtraItemRemoved != nullptr) {
        *pnExtraItemRemoved = -1;
    }
    return ownerFrame([&](CDataDefController& owner) {
        // Any nonzero Repair turns the repair on: VARIANT_TRUE (-1) and a plain 1 both do, only 0
        // does not.
        const LONG removed = owner.RemoveFilterItemWithOperator(filterKind(), IndexToRemove, Repair != VARIANT_FALSE);
        if (pnExtraItemRemoved != nullptr) {
            *pnExtraItemRemoved = removed;
        }
        return S_OK;
    });
}

HRESULT CFilterController::MoveItem(LONG From, LONG To)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.MoveFilterItemChecked(filterKind(), From, To);
        return S_OK;
    });
}

HRESULT CFilterController::ModifyItem(LONG Index, sa::IPQXFilterItem* NewFilterItem)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifyFilterItemChecked(filterKind(), Index, NewFilterItem);
        return S_OK;
    });
}

HRESULT CFilterController::Modify(sa::IPQXFilter* NewFilter)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifyFilter(filterKind(), NewFilter);
        return S_OK;
    });
}

HRESULT CFilterController::CanFilterOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    // Unlike the optional indexes above, the answer is required, and it is written before the
    // owner is asked.
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    *result = VARIANT_FALSE;
    return ownerFrame([&](CDataDefController& owner) {
        const bool allowed = owner.CanFilterOn(filterKind(), Field);
        *result = allowed ? VARIANT_TRUE : VARIANT_FALSE;
        // A refusal is S_FALSE, still a success code, so a caller testing only SUCCEEDED must also
        // read the result.
        return allowed ? S_OK : S_FALSE;
    });
}

}  // namespace tolvark
