// The data definition's move actions (see action_datadef_move.h).
#include "tolvark/action_datadef_move.h"

#include "shared/lib/newaction.h"

namespace tolvark {

using platform::com::ComPtr;

// Moves one result field, group or sort within its collection. The shared CMoveElementActionImpl
// drives the steps and calls getElement and moveElement here, which pass the action's controller
// to the Items description; the creators at the end make the three actions.
template <typename Items, LONG MoveId>
CDataDefMoveActionT<Items, MoveId>::CDataDefMoveActionT()
{
    // One id serves both ways; the reverse request exchanges From and To.
    this->setRequestIds(MoveId, MoveId);
}

template <typename Items, LONG MoveId>
CDataDefMoveActionT<Items, MoveId>::~CDataDefMoveActionT() = default;

// Returns the position the controller reports, not the one asked for: if a move from 0 to 5 is
// reported as ending at 3, the caller gets 3 and can undo from there.
template <typename Items, LONG MoveId>
LONG CDataDefMoveActionT<Items, MoveId>::moveElement(LONG from, LONG to)
{
    return Items::moveTo(*this->controller(), from, to);
}

template <typename Items, LONG MoveId>
ComPtr<typename Items::Element> CDataDefMoveActionT<Items, MoveId>::getElement(LONG index)
{
    return Items::get(*this->controller(), index);
}

// The member definitions are in this .cpp and the header declares these instantiations extern, so
// a further movable collection needs a line in both.
template class CDataDefMoveActionT<datadef_items::ResultFields, moveResultFieldRequestId>;
template class CDataDefMoveActionT<datadef_items::Groups, moveGroupRequestId>;
template class CDataDefMoveActionT<datadef_items::Sorts, moveSortRequestId>;

ComPtr<CMoveResultFieldAction> newMoveResultFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CMoveResultFieldAction>(controller, localeId, u"CMoveResultFieldAction");
}
ComPtr<CMoveGroupAction> newMoveGroupAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CMoveGroupAction>(controller, localeId, u"CMoveGroupAction");
}
ComPtr<CMoveSortAction> newMoveSortAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CMoveSortAction>(controller, localeId, u"CMoveSortAction");
}

}  // namespace tolvark
