// The data-definition controller's actions that move one result field, group or sort to another
// place in its collection; undo moves it back from where it really went. Each fires OnMoving (a
// veto point), moves the item in the controller's local copy and fires OnMoved; the remote agent
// that runs it as a unit sends its request, the same id both ways with From and To exchanged.
//
//   action                  kind  request
//   CMoveResultFieldAction  1     116
//   CMoveGroupAction        2     120
//   CMoveSortAction         3     124
//
// Made only through the creators below; then SetMoveTarget(from, to) and
// CDataDefController::SubmitAction. The indexes are the caller's to check.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/moveelementactionimpl.h"
#include "tolvark/action_datadef_items.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark {

inline constexpr LONG moveResultFieldRequestId = 116;
inline constexpr LONG moveGroupRequestId = 120;
inline constexpr LONG moveSortRequestId = 124;

template <typename Items, LONG MoveId>
class CDataDefMoveActionT final
    : public CMoveElementActionImpl<CDataDefMoveActionT<Items, MoveId>, typename Items::Element, CDataDefController,
                                    Items::kind> {
public:
    using Element = typename Items::Element;
    static constexpr std::string_view unitName = "action_datadef_move";

    LONG moveElement(LONG from, LONG to);
    platform::com::ComPtr<Element> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    CDataDefMoveActionT();
    ~CDataDefMoveActionT() override;
};

using CMoveResultFieldAction = CDataDefMoveActionT<datadef_items::ResultFields, moveResultFieldRequestId>;
using CMoveGroupAction = CDataDefMoveActionT<datadef_items::Groups, moveGroupRequestId>;
using CMoveSortAction = CDataDefMoveActionT<datadef_items::Sorts, moveSortRequestId>;

// The creators: a new action holding controller, raising its errors in localeId. A failure to make
// one is raised.
platform::com::ComPtr<CMoveResultFieldAction> newMoveResultFieldAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CMoveGroupAction> newMoveGroupAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CMoveSortAction> newMoveSortAction(CDataDefController& controller, LCID localeId);

extern template class CDataDefMoveActionT<datadef_items::ResultFields, moveResultFieldRequestId>;
extern template class CDataDefMoveActionT<datadef_items::Groups, moveGroupRequestId>;
extern template class CDataDefMoveActionT<datadef_items::Sorts, moveSortRequestId>;

}  // namespace tolvark
