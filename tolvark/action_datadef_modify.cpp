// The data definition's modify actions (see action_datadef_modify.h).
#include "tolvark/action_datadef_modify.h"

#include "shared/lib/newaction.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

using platform::com::ComPtr;

// Replaces the content of one data-definition item and puts the old content back on undo. The
// shared CModifyElementActionImpl drives the steps and calls the members here: readyToSend checks
// that both contents are held, while getElement and replaceElement reach the item through the
// Items description. The subreport action has no index to work by, so it takes both contents
// through SetModifyValues, and its commits go to the controller through step.
template <typename Items, LONG ModifyId, bool ReplacesField>
CDataDefModifyActionT<Items, ModifyId, ReplacesField>::CDataDefModifyActionT()
{
    // One id serves both ways; the request carries the content of its direction.
    this->setRequestIds(ModifyId, ModifyId);
}

template <typename Items, LONG ModifyId, bool ReplacesField>
CDataDefModifyActionT<Items, ModifyId, ReplacesField>::~CDataDefModifyActionT() = default;

// Do and undo share this call, as the content passed in already fits the direction.
template <typename Items, LONG ModifyId, bool ReplacesField>
void CDataDefModifyActionT<Items, ModifyId, ReplacesField>::replaceElement(LONG index, Element* content)
{
    Items::modifyAt(*this->controller(), index, content);
}

template <typename Items, LONG ModifyId, bool ReplacesField>
ComPtr<typename Items::Element> CDataDefModifyActionT<Items, ModifyId, ReplacesField>::getElement(LONG index)
{
    return Items::get(*this->controller(), index);
}

template <typename Items, LONG ModifyId, bool ReplacesField>
void CDataDefModifyActionT<Items, ModifyId, ReplacesField>::readyToSend(RequestDirection)
{
    // Refused before OnChanging, so no sink hears of a change that cannot run.
    if (!this->element_ || !this->oldElement_) {
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
    }
}

// The true brings in replacesField through ModifyRequestKind, so this action, alone of the six
// here, sends both fields in its request.
template class CDataDefModifyActionT<datadef_items::ResultFields, modifyResultFieldRequestId, true>;
template class CDataDefModifyActionT<datadef_items::Groups, modifyGroupRequestId>;
template class CDataDefModifyActionT<datadef_items::Sorts, modifySortRequestId>;
template class CDataDefModifyActionT<datadef_items::ParameterFields, modifyParameterFieldRequestId>;
// Element and the controller operations are those of the parameter field action above; the kind
// and the request id differ, here 268 instead of 141.
template class CDataDefModifyActionT<datadef_items::ParameterFieldCurrentValues,
                                     modifyParameterFieldCurrentValuesRequestId>;
template class CDataDefModifyActionT<datadef_items::FormulaFields, modifyFormulaFieldRequestId>;

// ---- The current values of a subreport's parameter ----

CModifySubreportParameterFieldCurrentValuesAction::CModifySubreportParameterFieldCurrentValuesAction()
{
    setRequestIds(modifyParameterFieldCurrentValuesRequestId, modifyParameterFieldCurrentValuesRequestId);
}

CModifySubreportParameterFieldCurrentValuesAction::~CModifySubreportParameterFieldCurrentValuesAction() = default;

HRESULT CModifySubreportParameterFieldCurrentValuesAction::SetModifyValues(Element* oldElement, Element* newElement)
{
    // S_OK does not mean that both contents are set: the lambda returns it even when neither clone
    // was made.
    return frame([&] {
        // Both clones are made before either is kept, so a failing one changes nothing.
        ComPtr<Element> oldClone = cloneOf(oldElement);
        ComPtr<Element> newClone = cloneOf(newElement);
        // The sides are kept independently: after a call with (A, B), a call with (null, C) leaves
        // the clone of A as the old content and puts a clone of C in place of B's.
        if (oldClone) {
            oldElement_ = std::move(oldClone);
        }
        if (newClone) {
            element_ = std::move(newClone);
        }
        return S_OK;
    });
}

// The commits do not come through here; they call step, which has both contents at hand.
void CModifySubreportParameterFieldCurrentValuesAction::replaceElement(LONG, Element* content)
{
    controller()->UpdateSubreportCurrentValues(nullptr, content);
}

ComPtr<sa::IPQXParameterField> CModifySubreportParameterFieldCurrentValuesAction::getElement(LONG)
{
    // No return follows because ThrowErrorText leaves by exception; a call that came back would
    // run off the end of a function that owes a ComPtr.
    sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unit());
}

void CModifySubreportParameterFieldCurrentValuesAction::commitDo()
{
    step(false);
}

void CModifySubreportParameterFieldCurrentValuesAction::commitUndo()
{
    step(true);
}

// With old content A and new content B, commitDo passes (A, B) and commitUndo passes (B, A). A
// null side is handed on as null, without the E_POINTER that readyToSend raises in the template
// above.
void CModifySubreportParameterFieldCurrentValuesAction::step(bool reverse)
{
    // The side being left names the cached parameter; the side being entered gives its values.
    const ComPtr<Element>& from = reverse ? element_ : oldElement_;
    // Both choices are members of the same type, so the references bind to them directly and no
    // extra COM reference is taken.
    const ComPtr<Element>& to = reverse ? oldElement_ : element_;
    controller()->UpdateSubreportCurrentValues(from.get(), to.get());
}

// The constructors are private with ClassAccess as friend, so callers come through these creators.
// The name literal is typed by hand, and the compiler does not tie it to the class.
ComPtr<CModifyResultFieldAction> newModifyResultFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyResultFieldAction>(controller, localeId, u"CModifyResultFieldAction");
}
ComPtr<CModifyGroupAction> newModifyGroupAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyGroupAction>(controller, localeId, u"CModifyGroupAction");
}
ComPtr<CModifySortAction> newModifySortAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifySortAction>(controller, localeId, u"CModifySortAction");
}
ComPtr<CModifyParameterFieldAction> newModifyParameterFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyParameterFieldAction>(controller, localeId, u"CModifyParameterFieldAction");
}
ComPtr<CModifyParameterFieldCurrentValuesAction> newModifyParameterFieldCurrentValuesAction(
    CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyParameterFieldCurrentValuesAction>(controller, localeId,
                                                               u"CModifyParameterFieldCurrentValuesAction");
}
ComPtr<CModifyFormulaFieldAction> newModifyFormulaFieldAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyFormulaFieldAction>(controller, localeId, u"CModifyFormulaFieldAction");
}
ComPtr<CModifySubreportParameterFieldCurrentValuesAction> newModifySubreportParameterFieldCurrentValuesAction(
    CDataDefController& controller, LCID localeId)
{
    return newAction<CModifySubreportParameterFieldCurrentValuesAction>(
        controller, localeId, u"CModifySubreportParameterFieldCurrentValuesAction");
}

}  // namespace tolvark
