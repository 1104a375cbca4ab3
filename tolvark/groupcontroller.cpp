// The group sub-controller: each member resolves its argument and calls the owner.
#include "tolvark/groupcontroller.h"

#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

// Passes a client's group edits and lookups to the data-definition controller and keeps no state
// between calls. Remove, Move and Modify first have the owner resolve the VARIANT to an index,
// then act on that index within the same frame. The two queries check their pointers before
// entering the frame, and FindGroup gives its answer through both the status and the out pointer.
const platform::com::DispatchTable<CGroupController>& CGroupController::dispatchTable()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the returned reference stays valid.
    static const platform::com::DispatchTable<CGroupController> table = groupControllerTable<CGroupController>();
    return table;
}

HRESULT CGroupController::Add(LONG IndexToAdd, sa::IPQXGroup* Group, LONG* pnIndexAdded)
{
    // A refused add leaves the caller no index that could name another item.
    if (pnIndexAdded != nullptr) {
        *pnIndexAdded = -1;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG added = owner.AddGroup(IndexToAdd, Group);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = added;
        }
        return S_OK;
    });
}

HRESULT CGroupController::Remove(VARIANT Group)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.RemoveGroup(owner.GetGroupIndex(Group));
        return S_OK;
    });
}

HRESULT CGroupController::Move(VARIANT Group, LONG IndexToMoveTo)
{
    return ownerFrame([&](CDataDefController& owner) {
        // A client's move places the group's sort with it; the rules' own moves do not.
        owner.MoveGroup(owner.GetGroupIndex(Group), IndexToMoveTo, true);
        return S_OK;
    });
}

HRESULT CGroupController::Modify(VARIANT OldGroup, sa::IPQXGroup* NewGroup)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.ModifyGroup(owner.GetGroupIndex(OldGroup), NewGroup);
        return S_OK;
    });
}

HRESULT CGroupController::CanGroupOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        *result = owner.CanGroupOn(Field) ? VARIANT_TRUE : VARIANT_FALSE;
        // S_OK for either answer, unlike the filter controller's CanFilterOn, which returns
        // S_FALSE for a no.
        return S_OK;
    });
}

HRESULT CGroupController::FindGroup(sa::IPQXField* ConditionField, sa::IPQXGroup** Group)
{
    // Group is checked and cleared before ConditionField is looked at, so a null field still
    // leaves the caller a null group and not a stale pointer.
    if (HRESULT hr = checkPointer(Group); FAILED(hr)) {
        return hr;
    }
    *Group = nullptr;
    if (HRESULT hr = checkPointer(ConditionField); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        const LONG index = owner.FindGroupByField(0, ConditionField);
        // Index 0 is a match, the first group; only a negative index means none. That case is
        // S_FALSE, a success code, so callers must test the pointer before using it.
        if (index < 0) {
            return S_FALSE;
        }
        *Group = owner.GetGroup(index).detach();
        // detach gave up the smart pointer's reference without releasing it, so the caller now
        // owns it and must call Release.
        return S_OK;
    });
}

}  // namespace tolvark
