// The data-definition controller's actions that add one item to a collection of the data definition
// (result fields, groups, sorts, parameter fields, formula fields) or remove one; undo does the
// other. Each fires OnAdding or OnRemoving (a veto point), changes the controller's local copy and
// fires OnAdded or OnRemoved; the remote agent that runs it as a unit sends its request.
//
//   action                                            kind  requests (add, remove)
//   CAddResultFieldAction / CRemoveResultFieldAction  1     114, 115
//   CAddGroupAction / CRemoveGroupAction              2     118, 119
//   CAddSortAction / CRemoveSortAction                3     122, 123
//   CAddParameterFieldAction / ...Remove...           6     139, 140
//   CAddFormulaFieldAction / ...Remove...             7     142, 143
//
// A remove action is its add action with the add flag cleared: the same class, the same two ids,
// with do and undo (and the two requests) exchanged.
//
// The element is held as the action's own deep clone. A parameter or formula clone that lacks its
// own interface leaves the action without an element; a step without an element (as after a null
// target) fails with E_POINTER before any event, so nothing is announced and nothing changes.
//
// Made only through the creators below, which give the action its controller and the controller's
// language; then SetAddTarget(index, element) (index -1 appends; get_Index gives where it went) or
// SetRemoveTarget(index), and CDataDefController::SubmitAction.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "tolvark/action_datadef_items.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark {

inline constexpr LONG addResultFieldRequestId = 114;
inline constexpr LONG removeResultFieldRequestId = 115;
inline constexpr LONG addGroupRequestId = 118;
inline constexpr LONG removeGroupRequestId = 119;
inline constexpr LONG addSortRequestId = 122;
inline constexpr LONG removeSortRequestId = 123;
inline constexpr LONG addParameterFieldRequestId = 139;
inline constexpr LONG removeParameterFieldRequestId = 140;
inline constexpr LONG addFormulaFieldRequestId = 142;
inline constexpr LONG removeFormulaFieldRequestId = 143;

// Adds an item of Items's collection at an index, or (add flag cleared) removes the one at an index.
template <typename Items, LONG AddId, LONG RemoveId>
class CDataDefAddRemoveActionT final
    : public CAddRemoveElementActionImpl<CDataDefAddRemoveActionT<Items, AddId, RemoveId>, typename Items::Element,
                                         CDataDefController, Items::kind> {
public:
    // The description of the collection it changes (action_datadef_items.h).
    using Description = Items;
    using Element = typename Items::Element;
    static constexpr std::string_view unitName = "action_datadef_addremove";

    LONG insertElement(LONG index, Element* element);
    void removeElement(LONG index);
    platform::com::ComPtr<Element> getElement(LONG index);

    // Run by the template before the before-change event of either step: a step needs an element.
    void readyToSend(RequestDirection direction);

private:
    friend platform::com::ClassAccess;
    explicit CDataDefAddRemoveActionT(bool add);
    ~CDataDefAddRemoveActionT() override;
};

using CAddResultFieldAction =
    CDataDefAddRemoveActionT<datadef_items::ResultFields, addResultFieldRequestId, removeResultFieldRequestId>;
using CRemoveResultFieldAction = CAddResultFieldAction;
using CAddGroupAction = CDataDefAddRemoveActionT<datadef_items::Groups, addGroupRequestId, removeGroupRequestId>;
using CRemoveGroupAction = CAddGroupAction;
using CAddSortAction = CDataDefAddRemoveActionT<datadef_items::Sorts, addSortRequestId, removeSortRequestId>;
using CRemoveSortAction = CAddSortAction;
using CAddParameterFieldAction =
    CDataDefAddRemoveActionT<datadef_items::ParameterFields, addParameterFieldRequestId, removeParameterFieldRequestId>;
using CRemoveParameterFieldAction = CAddParameterFieldAction;
using CAddFormulaFieldAction =
    CDataDefAddRemoveActionT<datadef_items::FormulaFields, addFormulaFieldRequestId, removeFormulaFieldRequestId>;
using CRemoveFormulaFieldAction = CAddFormulaFieldAction;

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID). A failure to make one is raised.
platform::com::ComPtr<CAddResultFieldAction> newAddResultFieldAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CRemoveResultFieldAction> newRemoveResultFieldAction(CDataDefController& controller,
                                                                           LCID localeId);
platform::com::ComPtr<CAddGroupAction> newAddGroupAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CRemoveGroupAction> newRemoveGroupAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CAddSortAction> newAddSortAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CRemoveSortAction> newRemoveSortAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CAddParameterFieldAction> newAddParameterFieldAction(CDataDefController& controller,
                                                                           LCID localeId);
platform::com::ComPtr<CRemoveParameterFieldAction> newRemoveParameterFieldAction(CDataDefController& controller,
                                                                                 LCID localeId);
platform::com::ComPtr<CAddFormulaFieldAction> newAddFormulaFieldAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CRemoveFormulaFieldAction> newRemoveFormulaFieldAction(CDataDefController& controller,
                                                                             LCID localeId);

extern template class CDataDefAddRemoveActionT<datadef_items::ResultFields, addResultFieldRequestId,
                                               removeResultFieldRequestId>;
extern template class CDataDefAddRemoveActionT<datadef_items::Groups, addGroupRequestId, removeGroupRequestId>;
extern template class CDataDefAddRemoveActionT<datadef_items::Sorts, addSortRequestId, removeSortRequestId>;
extern template class CDataDefAddRemoveActionT<datadef_items::ParameterFields, addParameterFieldRequestId,
                                               removeParameterFieldRequestId>;
extern template class CDataDefAddRemoveActionT<datadef_items::FormulaFields, addFormulaFieldRequestId,
                                               removeFormulaFieldRequestId>;

}  // namespace tolvark
