// The data-definition controller's actions that replace the content of one item of the data
// definition (a result field, a group, a sort, a parameter field, a parameter field's current
// values, a formula field) and put the old content back on undo. The item keeps its identity (the
// controller copies the content into it, with the exception told below), so OnChanging and
// OnChanged of both directions name the same object. The remote agent that runs the action as a unit sends its request,
// the same id both ways carrying the content put in.
//
//   action                                     kind  request
//   CModifyResultFieldAction                   1     117, a ReplaceFieldRequest: the field put in,
//                                                    then the field it replaces
//   CModifyGroupAction                         2     121
//   CModifySortAction                          3     125
//   CModifyParameterFieldAction                6     141
//   CModifyParameterFieldCurrentValuesAction   8     268 (does not mark the definition modified)
//   CModifyFormulaFieldAction                  7     144
//   CModifySubreportParameterFieldCurrentValuesAction
//                                              8     268 (no index, no events; see below)
//
// The action holds deep clones of the new content and of the item as it was when the target was
// set. A parameter or formula clone lacking its own interface is no content: a step that lacks
// either content (as after a null new element) fails with E_POINTER before any event, so nothing
// is announced and nothing changes.
//
// OnChanged names the item at the index after the change. That is the object OnChanging named,
// except for a result field that stands for an object the definition holds elsewhere (a database,
// parameter or formula field): the controller cannot copy into that one without changing its other
// holder, so it puts the new field in its place, and listeners hear of the field now there.
//
// Made only through the creators below; then SetModifyTarget(index, newElement) and
// CDataDefController::SubmitAction.
#pragma once

#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/modifyelementactionimpl.h"
#include "tolvark/action_datadef_items.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark {

inline constexpr LONG modifyResultFieldRequestId = 117;
inline constexpr LONG modifyGroupRequestId = 121;
inline constexpr LONG modifySortRequestId = 125;
inline constexpr LONG modifyParameterFieldRequestId = 141;
inline constexpr LONG modifyFormulaFieldRequestId = 144;
inline constexpr LONG modifyParameterFieldCurrentValuesRequestId = 268;

namespace detail {

// The modify template sends a ReplaceFieldRequest (both fields) for a class that declares
// replacesField, an ElementRequest otherwise; these bases declare it or not.
template <bool ReplacesField>
struct ModifyRequestKind {
};
template <>
struct ModifyRequestKind<true> {
    static constexpr bool replacesField = true;
};

}  // namespace detail

template <typename Items, LONG ModifyId, bool ReplacesField = false>
class CDataDefModifyActionT final
    : public CModifyElementActionImpl<CDataDefModifyActionT<Items, ModifyId, ReplacesField>, typename Items::Element,
                                      CDataDefController, Items::kind>,
      public detail::ModifyRequestKind<ReplacesField> {
public:
    using Element = typename Items::Element;
    static constexpr std::string_view unitName = "action_datadef_modify";

    // A result field may be replaced by another object (see above): OnChanged names the item there.
    static constexpr bool namesElementAfterChange = true;

    void replaceElement(LONG index, Element* content);
    platform::com::ComPtr<Element> getElement(LONG index);

    // Run by the template before OnChanging of either step: both contents are needed whichever way
    // the step goes, so that a change that could not be taken back is refused as well.
    void readyToSend(RequestDirection direction);

private:
    friend platform::com::ClassAccess;
    CDataDefModifyActionT();
    ~CDataDefModifyActionT() override;
};

using CModifyResultFieldAction = CDataDefModifyActionT<datadef_items::ResultFields, modifyResultFieldRequestId, true>;
using CModifyGroupAction = CDataDefModifyActionT<datadef_items::Groups, modifyGroupRequestId>;
using CModifySortAction = CDataDefModifyActionT<datadef_items::Sorts, modifySortRequestId>;
using CModifyParameterFieldAction =
    CDataDefModifyActionT<datadef_items::ParameterFields, modifyParameterFieldRequestId>;
using CModifyParameterFieldCurrentValuesAction =
    CDataDefModifyActionT<datadef_items::ParameterFieldCurrentValues, modifyParameterFieldCurrentValuesRequestId>;
using CModifyFormulaFieldAction = CDataDefModifyActionT<datadef_items::FormulaFields, modifyFormulaFieldRequestId>;

// The current values of a subreport's parameter. A subreport's parameters are no items of the
// definition: the action has no index and fires no events; its commit hands the content of its
// direction to the controller, which copies the values into the cached parameter that the other
// content names (UpdateSubreportCurrentValues). A subreport not cached when the change was made
// leaves the old content null, and a step with a null side changes nothing locally. The request is
// 268 both ways, carrying the new content forward and the old one back.
//
// Given its contents through SetModifyValues only: SetModifyTarget fails, as there is no element
// at an index to read.
class CModifySubreportParameterFieldCurrentValuesAction final
    : public CModifyElementActionImpl<CModifySubreportParameterFieldCurrentValuesAction, sa::IPQXParameterField,
                                      CDataDefController, datadef_type::parameterFieldCurrentValues> {
public:
    using Element = sa::IPQXParameterField;
    static constexpr std::string_view unitName = "action_datadef_modify";

    // Deep clones of both; a null argument leaves that content as it was.
    HRESULT SetModifyValues(Element* oldElement, Element* newElement);

    // Updates with nothing to name the parameter, so changes nothing.
    void replaceElement(LONG index, Element* content);
    // Always E_POINTER: the action reaches no element by index.
    platform::com::ComPtr<Element> getElement(LONG index);

    // Its own steps, without events (CommitModify runs them too).
    void commitDo();
    void commitUndo();

private:
    friend platform::com::ClassAccess;
    CModifySubreportParameterFieldCurrentValuesAction();
    ~CModifySubreportParameterFieldCurrentValuesAction() override;

    void step(bool reverse);
};

// The creators: a new action holding controller, raising its errors in localeId. A failure to make
// one is raised.
platform::com::ComPtr<CModifyResultFieldAction> newModifyResultFieldAction(CDataDefController& controller,
                                                                           LCID localeId);
platform::com::ComPtr<CModifyGroupAction> newModifyGroupAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CModifySortAction> newModifySortAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CModifyParameterFieldAction> newModifyParameterFieldAction(CDataDefController& controller,
                                                                                 LCID localeId);
platform::com::ComPtr<CModifyParameterFieldCurrentValuesAction> newModifyParameterFieldCurrentValuesAction(
    CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CModifyFormulaFieldAction> newModifyFormulaFieldAction(CDataDefController& controller,
                                                                             LCID localeId);
platform::com::ComPtr<CModifySubreportParameterFieldCurrentValuesAction>
newModifySubreportParameterFieldCurrentValuesAction(CDataDefController& controller, LCID localeId);

extern template class CDataDefModifyActionT<datadef_items::ResultFields, modifyResultFieldRequestId, true>;
extern template class CDataDefModifyActionT<datadef_items::Groups, modifyGroupRequestId>;
extern template class CDataDefModifyActionT<datadef_items::Sorts, modifySortRequestId>;
extern template class CDataDefModifyActionT<datadef_items::ParameterFields, modifyParameterFieldRequestId>;
extern template class CDataDefModifyActionT<datadef_items::ParameterFieldCurrentValues,
                                            modifyParameterFieldCurrentValuesRequestId>;
extern template class CDataDefModifyActionT<datadef_items::FormulaFields, modifyFormulaFieldRequestId>;

}  // namespace tolvark
