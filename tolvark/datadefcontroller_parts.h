// What the data-definition controller's source files share: the error codes of its rules and the
// small helpers every part uses to read the model. Internal to the controller; no other unit
// includes it.
#pragma once

#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/LocaleText.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/saoleundounit.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark::datadef_parts {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The controllers' own error codes the data-definition rules raise.
inline constexpr HRESULT qxErrNotSupported = static_cast<HRESULT>(0x80004021);
inline constexpr HRESULT qxErrFormulaParseError = static_cast<HRESULT>(0x80041019);
inline constexpr HRESULT qxErrFieldNotFound = static_cast<HRESULT>(0x80042002);
inline constexpr HRESULT qxErrSortNotFound = static_cast<HRESULT>(0x80042003);
inline constexpr HRESULT qxErrGroupNotFound = static_cast<HRESULT>(0x80042004);
inline constexpr HRESULT qxErrFieldAlreadyExists = static_cast<HRESULT>(0x80042005);
inline constexpr HRESULT qxErrGroupAlreadyExists = static_cast<HRESULT>(0x80042006);
inline constexpr HRESULT qxErrSortAlreadyExists = static_cast<HRESULT>(0x80042007);
inline constexpr HRESULT qxErrInvalidSummaryField = static_cast<HRESULT>(0x80042008);
inline constexpr HRESULT qxErrInvalidParameterField = static_cast<HRESULT>(0x80042009);
inline constexpr HRESULT qxErrInvalidFormulaField = static_cast<HRESULT>(0x8004200A);
inline constexpr HRESULT qxErrInvalidGroup = static_cast<HRESULT>(0x8004200B);
inline constexpr HRESULT qxErrInvalidSort = static_cast<HRESULT>(0x8004200C);
inline constexpr HRESULT qxErrInvalidFilterItem = static_cast<HRESULT>(0x8004200D);

inline constexpr UINT groupNotFoundMessage = 16958;
inline constexpr UINT parameterFieldNotFoundMessage = 17007;
inline constexpr UINT formulaFieldNotFoundMessage = 17008;

// The controller's unit, in which the free helpers of its parts raise the model's failures.
inline constexpr std::string_view unitName = CDataDefController::unitName;

// The object under I, or null (for null, or an object without I).
template <typename I>
ComPtr<I> as(IUnknown* object)
{
    ComPtr<I> queried;
    if (object != nullptr) {
        object->QueryInterface(platform::com::iidOf<I>(), queried.putVoid());
    }
    return queried;
}

// An action as what SubmitAction takes.
template <typename Action>
IUnknown* unitOf(const ComPtr<Action>& action) noexcept
{
    return static_cast<ISAOleUndoUnit*>(action.get());
}

// A field's name; empty for null or a field without one.
inline ComBstr nameOf(sa::IPQXField* field)
{
    ComBstr name;
    if (field != nullptr) {
        ThrowIfFailed(unitName, field->get_Name(name.receive()));
    }
    return name;
}

// The field a sort sorts on; null for null or a sort without one.
inline ComPtr<sa::IPQXField> sortFieldOf(sa::IPQXSort* sort)
{
    ComPtr<sa::IPQXField> field;
    if (sort != nullptr) {
        ThrowIfFailed(unitName, sort->get_SortField(field.put()));
    }
    return field;
}

// A group's condition field; null for null or a group without one.
inline ComPtr<sa::IPQXField> conditionOf(sa::IPQXGroup* group)
{
    ComPtr<sa::IPQXField> condition;
    if (group != nullptr) {
        ThrowIfFailed(unitName, group->get_ConditionField(condition.put()));
    }
    return condition;
}

// The condition field of a summary's group; null for a summary without a group.
inline ComPtr<sa::IPQXField> summaryGroupCondition(sa::IPQXSummaryField* summary)
{
    ComPtr<sa::IPQXGroup> group;
    ThrowIfFailed(unitName, summary->get_Group(group.put()));
    return conditionOf(group.get());
}

// A deep clone of a parameter field, as a parameter field.
inline ComPtr<sa::IPQXParameterField> parameterClone(sa::IPQXParameterField* field)
{
    ComPtr<sa::IPQXField> clone;
    ThrowIfFailed(unitName, field->Clone(VARIANT_TRUE, clone.put()));
    const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(clone.get());
    if (!parameter) {
        ThrowIfFailed(unitName, E_NOINTERFACE);
    }
    return parameter;
}

// A new sort object of that class on field in that direction.
template <typename I>
ComPtr<I> newSortObject(REFCLSID clsid, std::u16string_view className, sa::IPQXField* field, LONG direction)
{
    const ComPtr<I> sort = createModelObject<I>(clsid, className, unitName);
    ThrowIfFailed(unitName, sort->put_SortField(field));
    ThrowIfFailed(unitName, sort->put_SortDirection(direction));
    return sort;
}

}  // namespace tolvark::datadef_parts
