// The data definition's add and remove actions (see action_datadef_addremove.h).
#include "tolvark/action_datadef_addremove.h"

#include "shared/lib/newaction.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

using platform::com::ComPtr;

// Supplies the collection-specific half of the add and remove actions, while the inherited element
// template drives the steps, events and requests. The constructor fixes the id pair and the add
// flag. For each step the template first calls readyToSend, which may throw, and then the insert
// or remove hook, which forwards to the static functions of Items on the held controller. Each
// creator at the end picks the direction through the boolean it passes to the constructor.
template <typename Items, LONG AddId, LONG RemoveId>
CDataDefAddRemoveActionT<Items, AddId, RemoveId>::CDataDefAddRemoveActionT(bool add)
{
    // A remove action is the add action run the other way: the same ids, the add id first.
    this->setRequestIds(AddId, RemoveId);
    // Add and remove names are aliases of one type, so this flag alone tells the two directions
    // apart at run time.
    this->setAddFlag(add);
}

template <typename Items, LONG AddId, LONG RemoveId>
CDataDefAddRemoveActionT<Items, AddId, RemoveId>::~CDataDefAddRemoveActionT() = default;

// The index handed back is the one to rely on: a request for -1 appends and does not itself say
// where the element went.
template <typename Items, LONG AddId, LONG RemoveId>
LONG CDataDefAddRemoveActionT<Items, AddId, RemoveId>::insertElement(LONG index, Element* element)
{
    return Items::insert(*this->controller(), index, element);
}

// Serves both the do of a remove action and the undo of an add action.
template <typename Items, LONG AddId, LONG RemoveId>
void CDataDefAddRemoveActionT<Items, AddId, RemoveId>::removeElement(LONG index)
{
    Items::removeAt(*this->controller(), index);
}

template <typename Items, LONG AddId, LONG RemoveId>
ComPtr<typename Items::Element> CDataDefAddRemoveActionT<Items, AddId, RemoveId>::getElement(LONG index)
{
    return Items::get(*this->controller(), index);
}

// The direction is ignored because do and undo both need the element, unlike the filter item
// actions, which test only their add step.
template <typename Items, LONG AddId, LONG RemoveId>
void CDataDefAddRemoveActionT<Items, AddId, RemoveId>::readyToSend(RequestDirection)
{
    // Without an element (a null target, or a clone that is not of the collection's kind) the add
    // step would hand the controller nothing and the remove step could not be taken back: refuse
    // either before a sink hears of it.
    if (!this->element_) {
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
    }
}

// The member bodies are visible only here and the header declares these instantiations extern, so
// a new collection needs a matching line in both places or its users fail to link.
template class CDataDefAddRemoveActionT<datadef_items::ResultFields, addResultFieldRequestId,
                                        removeResultFieldRequestId>;
template class CDataDefAddRemoveActionT<datadef_items::Groups, addGroupRequestId, removeGroupRequestId>;
template class CDataDefAddRemoveActionT<datadef_items::Sorts, addSortRequestId, removeSortRequestId>;
template class CDataDefAddRemoveActionT<datadef_items::ParameterFields, addParameterFieldRequestId,
                                        removeParameterFieldRequestId>;
template class CDataDefAddRemoveActionT<datadef_items::FormulaFields, addFormulaFieldRequestId,
                                        removeFormulaFieldRequestId>;

ComPtr<CAddResultFieldAction> newAddResultFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddResultFieldAction>(controller, localeId, u"CAddResultFieldAction", true);
}
ComPtr<CRemoveResultFieldAction> newRemoveResultFieldAction(CDataDefController& controller, LCID localeId)
{
    // Passing true here would still compile and yield an add action, since the type is the same as
    // in the creator above.
    return newAction<CRemoveResultFieldAction>(controller, localeId, u"CRemoveResultFieldAction", false);
}
ComPtr<CAddGroupAction> newAddGroupAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddGroupAction>(controller, localeId, u"CAddGroupAction", true);
}
ComPtr<CRemoveGroupAction> newRemoveGroupAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CRemoveGroupAction>(controller, localeId, u"CRemoveGroupAction", false);
}
ComPtr<CAddSortAction> newAddSortAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddSortAction>(controller, localeId, u"CAddSortAction", true);
}
ComPtr<CRemoveSortAction> newRemoveSortAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CRemoveSortAction>(controller, localeId, u"CRemoveSortAction", false);
}
ComPtr<CAddParameterFieldAction> newAddParameterFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddParameterFieldAction>(controller, localeId, u"CAddParameterFieldAction", true);
}
ComPtr<CRemoveParameterFieldAction> newRemoveParameterFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CRemoveParameterFieldAction>(controller, localeId, u"CRemoveParameterFieldAction", false);
}
ComPtr<CAddFormulaFieldAction> newAddFormulaFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddFormulaFieldAction>(controller, localeId, u"CAddFormulaFieldAction", true);
}
ComPtr<CRemoveFormulaFieldAction> newRemoveFormulaFieldAction(CDataDefController& controller, LCID localeId)
{
    // With false, doing this action sends id 143 and undoing it sends 142, though AddId stays 142.
    return newAction<CRemoveFormulaFieldAction>(controller, localeId, u"CRemoveFormulaFieldAction", false);
}

}  // namespace tolvark
