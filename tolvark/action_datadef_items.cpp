// The data-definition collections the actions change (see action_datadef_items.h).
#include "tolvark/action_datadef_items.h"

namespace tolvark::datadef_items {

using platform::com::ComPtr;

// Forwards the operations the action templates need to the controller's method for one kind of
// item: reading by index, inserting, removing, replacing content and, for result fields, groups
// and sorts, moving. The functions are static and keep no state, so whatever changes does so in
// the controller passed in. Indexes, element pointers and returned positions go through unchecked
// and unaltered, and an error the controller throws leaves through them. The modify and move
// actions come in here with their own controller.
ComPtr<sa::IPQXField> ResultFields::get(CDataDefController& controller, LONG index)
{
    return controller.GetResultField(index);
}
LONG ResultFields::insert(CDataDefController& controller, LONG index, Element* element)
{
    return controller.InsertResultField(index, element);
}
void ResultFields::removeAt(CDataDefController& controller, LONG index)
{
    controller.RemoveResultFieldAt(index);
}
// The result is the position the controller reports, which need not equal to; the move action
// hands it on so that undo can start from there.
LONG ResultFields::moveTo(CDataDefController& controller, LONG from, LONG to)
{
    return controller.MoveResultFieldTo(from, to);
}
void ResultFields::modifyAt(CDataDefController& controller, LONG index, Element* element)
{
    controller.ModifyResultFieldAt(index, element);
}

ComPtr<sa::IPQXGroup> Groups::get(CDataDefController& controller, LONG index)
{
    return controller.GetGroup(index);
}
LONG Groups::insert(CDataDefController& controller, LONG index, Element* element)
{
    return controller.InsertGroup(index, element);
}
void Groups::removeAt(CDataDefController& controller, LONG index)
{
    controller.RemoveGroupAt(index);
}
LONG Groups::moveTo(CDataDefController& controller, LONG from, LONG to)
{
    return controller.MoveGroupTo(from, to);
}
void Groups::modifyAt(CDataDefController& controller, LONG index, Element* element)
{
    controller.ModifyGroupAt(index, element);
}

ComPtr<sa::IPQXSort> Sorts::get(CDataDefController& controller, LONG index)
{
    return controller.GetSort(index);
}
LONG Sorts::insert(CDataDefController& controller, LONG index, Element* element)
{
    return controller.InsertSort(index, element);
}
void Sorts::removeAt(CDataDefController& controller, LONG index)
{
    controller.RemoveSortAt(index);
}
LONG Sorts::moveTo(CDataDefController& controller, LONG from, LONG to)
{
    return controller.MoveSortTo(from, to);
}
void Sorts::modifyAt(CDataDefController& controller, LONG index, Element* element)
{
    controller.ModifySortAt(index, element);
}

// ParameterFieldCurrentValues inherits these four functions, so a change to one of them also
// reaches the action that modifies current values.
ComPtr<sa::IPQXParameterField> ParameterFields::get(CDataDefController& controller, LONG index)
{
    return controller.GetParameterField(index);
}
LONG ParameterFields::insert(CDataDefController& controller, LONG index, Element* element)
{
    return controller.InsertParameterField(index, element);
}
void ParameterFields::removeAt(CDataDefController& controller, LONG index)
{
    controller.RemoveParameterFieldAt(index);
}
void ParameterFields::modifyAt(CDataDefController& controller, LONG index, Element* element)
{
    controller.ModifyParameterFieldAt(index, element);
}

// Neither this description nor the one for parameter fields has a moveTo, so an explicit
// instantiation of CDataDefMoveActionT over either would not compile.
ComPtr<sa::IPQXFormulaField> FormulaFields::get(CDataDefController& controller, LONG index)
{
    return controller.GetFormulaField(index);
}
LONG FormulaFields::insert(CDataDefController& controller, LONG index, Element* element)
{
    return controller.InsertFormulaField(index, element);
}
void FormulaFields::removeAt(CDataDefController& controller, LONG index)
{
    controller.RemoveFormulaFieldAt(index);
}
void FormulaFields::modifyAt(CDataDefController& controller, LONG index, Element* element)
{
    controller.ModifyFormulaFieldAt(index, element);
}

}  // namespace tolvark::datadef_items
