// The data-definition controller's undoable changes of its two filters (the record filter and the
// group filter): a whole filter replaced, and one item of a filter changed, moved, added or removed.
// Locally each works like the element actions of its shape (modify, move, add/remove): a veto
// event, the change of the controller's local copy, the after-change event. What the server is told
// differs: not the element but the filter's whole formula text, in a FilterTextRequest (flag false)
// carrying the text after the change on do and the text before it on undo.
//
//   action                         shape        request ids (record filter / group filter)
//   CModifyFilterAction            modify       126 / 127
//   CModifyFieldRangeItemAction    modify       126 / 127
//   CMoveFieldRangeItemAction      move         126 / 127
//   CAddFieldRangeItemAction       add/remove   126 / 127, the same both ways
//   CRemoveFieldRangeItemAction    add/remove   126 / 127, the same both ways
//
// Use: make one with its creator (it holds the controller), prepare it for a filter with
// InitForFilter (modify, move) or InitForFilterItem (add, remove), which take the kind (filter_kind)
// and the definition's filter of that kind and capture its text as the text before; then set the
// target as the shape's template says (SetModifyTarget, SetMoveTarget, SetAddTarget,
// SetRemoveTarget) and submit. An action is made and set up just before its own submission, so an
// action that follows another in one chain captures the text its predecessor left.
//
// The events carry the item kind of the filter (datadef_type::filter for the record filter,
// datadef_type::groupFilter for the group filter), which the action learns when prepared and hands
// to the element template it stands on. The template runs the local steps (the targets, the held
// clones, the indexes, the events); CFilterRelatedActionBase wraps them with the filter's texts and
// builds the text requests in place of the element requests.
//
// The item actions (all but CModifyFilterAction) read the filter's text again after each forward
// step that succeeded, so a redo's request carries the text as the server should then have it. When
// the text cannot be read the forward step is taken back and the read's error is the step's result:
// the local copy never holds a change that its request could not describe.
#pragma once

#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/addremoveelementactionimpl.h"
#include "shared/lib/modifyelementactionimpl.h"
#include "shared/lib/moveelementactionimpl.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark {

// The FilterTextRequest ids of a change of each filter.
inline constexpr LONG recordFilterRequestId = 126;
inline constexpr LONG groupFilterRequestId = 127;

// The filter an action changes and the texts its requests carry. Shape is the element template the
// concrete action stands on, instantiated for Derived with the record filter's item kind (the
// default); the kind the events really carry is the one InitForFilter(Item) set.
//
// Derived supplies, beside the shape's collection operations (and its readyToSend, where a step
// needs a check before any event):
//
//     static constexpr bool rereadsText;         // whether a forward step reads the text after
template <typename Derived, typename Shape>
class CFilterRelatedActionBase : public Shape {
public:
    // Prepares a modify or move action for the filter of filterKind (filter_kind::record or
    // ::group; any other kind is E_INVALIDARG, nothing stored): holds filter (null allowed), takes its
    // text as the text before (empty for null), sets the item kind and the request id.
    HRESULT InitForFilter(LONG filterKind, sa::IPQXFilter* filter);
    // The same for an add or remove action: both its request ids take the filter's id.
    HRESULT InitForFilterItem(LONG filterKind, sa::IPQXFilter* filter);

    // The item kind the events carry: datadef_type::filter or ::groupFilter.
    LONG filterItemType();
    LONG filterKind();
    // The texts the undo and do requests carry now (new BSTRs the caller frees).
    HRESULT get_TextBefore(BSTR* text);
    HRESULT get_TextAfter(BSTR* text);

    // The steps ISARequestAction runs (under the action's lock).
    void commitDo();
    void commitUndo();
    platform::com::ComPtr<ISARequest> createDoRequest();
    platform::com::ComPtr<ISARequest> createUndoRequest();

protected:
    CFilterRelatedActionBase();
    ~CFilterRelatedActionBase() override;

    // The held filter's formula text; empty without a filter. Throws when it cannot be read.
    platform::com::ComBstr filterText(sa::IPQXFilter* filter);

    LONG filterKind_ = filter_kind::record;
    platform::com::ComBstr textBefore_;
    platform::com::ComBstr textAfter_;
    platform::com::ComPtr<sa::IPQXFilter> filter_;

private:
    HRESULT prepare(LONG filterKind, sa::IPQXFilter* filter);
    // The shape's local step, forward (the do) or back.
    void commitLocal(bool forward);
    platform::com::ComPtr<ISARequest> createTextRequest(LONG id, const platform::com::ComBstr& text);
};

class CModifyFilterAction;
class CModifyFieldRangeItemAction;
class CMoveFieldRangeItemAction;
template <bool Add>
class CFieldRangeItemActionT;

// The element template each filter action stands on.
using ModifyFilterShape =
    CModifyElementActionImpl<CModifyFilterAction, sa::IPQXFilter, CDataDefController, datadef_type::filter>;
using ModifyFieldRangeItemShape =
    CModifyElementActionImpl<CModifyFieldRangeItemAction, sa::IPQXFilterItem, CDataDefController, datadef_type::filter>;
using MoveFieldRangeItemShape =
    CMoveElementActionImpl<CMoveFieldRangeItemAction, sa::IPQXFilterItem, CDataDefController, datadef_type::filter>;
template <bool Add>
using FieldRangeItemShape = CAddRemoveElementActionImpl<CFieldRangeItemActionT<Add>, sa::IPQXFilterItem,
                                                        CDataDefController, datadef_type::filter>;

// Replaces the whole filter of its kind (the controller's SetFilter: the held filter keeps its
// identity; none held installs a copy; a null new filter removes it). Its events name the filter.
// SetModifyTarget's index is not used. The text after is the new filter's, the text before the
// filter's held at set-up.
class CModifyFilterAction final : public CFilterRelatedActionBase<CModifyFilterAction, ModifyFilterShape> {
public:
    static constexpr std::string_view unitName = "action_datadef_filter";
    static constexpr bool rereadsText = false;
    // A filter installed where there was none is a new object. Putting in no filter removes the
    // filter, so a step needs no content.
    static constexpr bool namesElementAfterChange = true;

    // The template's target, then the texts of the new and the old filter.
    HRESULT SetModifyTarget(LONG index, sa::IPQXFilter* newFilter);

    void replaceElement(LONG index, sa::IPQXFilter* content);
    platform::com::ComPtr<sa::IPQXFilter> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    CModifyFilterAction();
    ~CModifyFilterAction() override;
};

// Replaces the content of the filter item at an index (copied into the item there).
class CModifyFieldRangeItemAction final
    : public CFilterRelatedActionBase<CModifyFieldRangeItemAction, ModifyFieldRangeItemShape> {
public:
    static constexpr std::string_view unitName = "action_datadef_filter";
    static constexpr bool rereadsText = true;
    static constexpr bool namesElementAfterChange = true;

    void replaceElement(LONG index, sa::IPQXFilterItem* content);
    platform::com::ComPtr<sa::IPQXFilterItem> getElement(LONG index);
    // A step needs the content it puts in: without it, nothing is announced.
    void readyToSend(RequestDirection direction);

private:
    friend platform::com::ClassAccess;
    CModifyFieldRangeItemAction();
    ~CModifyFieldRangeItemAction() override;
};

// Moves a filter item from one index to another; the undo moves it back from where it went.
class CMoveFieldRangeItemAction final
    : public CFilterRelatedActionBase<CMoveFieldRangeItemAction, MoveFieldRangeItemShape> {
public:
    static constexpr std::string_view unitName = "action_datadef_filter";
    static constexpr bool rereadsText = true;

    LONG moveElement(LONG from, LONG to);
    platform::com::ComPtr<sa::IPQXFilterItem> getElement(LONG index);

private:
    friend platform::com::ClassAccess;
    CMoveFieldRangeItemAction();
    ~CMoveFieldRangeItemAction() override;
};

// Adds a filter item at an index (-1 appends) or, with Add false, removes the one at an index: the
// remove action is the add action run the other way round.
template <bool Add>
class CFieldRangeItemActionT final
    : public CFilterRelatedActionBase<CFieldRangeItemActionT<Add>, FieldRangeItemShape<Add>> {
public:
    static constexpr std::string_view unitName = "action_datadef_filter";
    static constexpr bool rereadsText = true;

    LONG insertElement(LONG index, sa::IPQXFilterItem* item);
    void removeElement(LONG index);
    platform::com::ComPtr<sa::IPQXFilterItem> getElement(LONG index);
    // The add step needs an item to add and a filter to add it to: without either, nobody is told
    // of an add that cannot happen.
    void readyToSend(RequestDirection direction);

private:
    friend platform::com::ClassAccess;
    CFieldRangeItemActionT();
    ~CFieldRangeItemActionT() override;
};

using CAddFieldRangeItemAction = CFieldRangeItemActionT<true>;
using CRemoveFieldRangeItemAction = CFieldRangeItemActionT<false>;

// The creators: a new action holding controller, raising its errors in localeId (the controller's
// LocaleID), prepared for the record filter until InitForFilter(Item) says otherwise. A failure to
// make one is raised.
platform::com::ComPtr<CModifyFilterAction> newModifyFilterAction(CDataDefController& controller, LCID localeId);
platform::com::ComPtr<CModifyFieldRangeItemAction> newModifyFieldRangeItemAction(CDataDefController& controller,
                                                                                 LCID localeId);
platform::com::ComPtr<CMoveFieldRangeItemAction> newMoveFieldRangeItemAction(CDataDefController& controller,
                                                                             LCID localeId);
platform::com::ComPtr<CAddFieldRangeItemAction> newAddFieldRangeItemAction(CDataDefController& controller,
                                                                           LCID localeId);
platform::com::ComPtr<CRemoveFieldRangeItemAction> newRemoveFieldRangeItemAction(CDataDefController& controller,
                                                                                 LCID localeId);

extern template class CFilterRelatedActionBase<CModifyFilterAction, ModifyFilterShape>;
extern template class CFilterRelatedActionBase<CModifyFieldRangeItemAction, ModifyFieldRangeItemShape>;
extern template class CFilterRelatedActionBase<CMoveFieldRangeItemAction, MoveFieldRangeItemShape>;
extern template class CFilterRelatedActionBase<CFieldRangeItemActionT<true>, FieldRangeItemShape<true>>;
extern template class CFilterRelatedActionBase<CFieldRangeItemActionT<false>, FieldRangeItemShape<false>>;
extern template class CFieldRangeItemActionT<true>;
extern template class CFieldRangeItemActionT<false>;

}  // namespace tolvark
