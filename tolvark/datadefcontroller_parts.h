// What the data-definition controller's source files share: the error codes of its rules and the
// small helpers every part uses to read the model. Internal to the controller; no other unit
// includes it.
#pragma once

#include <source_location>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/LocaleText.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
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

// The model's classes, like the request classes, may live in any kind of server.
inline constexpr DWORD modelClassContext = requestClassContext;

inline LONG lineHere(std::source_location where = std::source_location::current()) noexcept
{
    return static_cast<LONG>(where.line());
}

// A model call's failure, raised in the controller's unit at the caller's line.
inline void check(HRESULT hr, std::source_location where = std::source_location::current())
{
    ThrowIfFailed(CDataDefController::unitName, static_cast<LONG>(where.line()), hr);
}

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

// A collection's count; 0 for none.
template <typename Collection>
LONG countOf(Collection* collection)
{
    LONG count = 0;
    if (collection != nullptr) {
        check(collection->get_Count(&count));
    }
    return count;
}
template <typename Collection>
LONG countOf(const ComPtr<Collection>& collection)
{
    return countOf(collection.get());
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
        check(field->get_Name(name.receive()));
    }
    return name;
}

// Two names equal without regard to case, compared in place (the rules compare many).
inline bool equalNoCase(BSTR a, BSTR b)
{
    return a == b || platform::com::compareNoCase(platform::com::bstrView(a), platform::com::bstrView(b)) == 0;
}

// The field a sort sorts on; null for null or a sort without one.
inline ComPtr<sa::IPQXField> sortFieldOf(sa::IPQXSort* sort)
{
    ComPtr<sa::IPQXField> field;
    if (sort != nullptr) {
        check(sort->get_SortField(field.put()));
    }
    return field;
}

// A group's condition field; null for null or a group without one.
inline ComPtr<sa::IPQXField> conditionOf(sa::IPQXGroup* group)
{
    ComPtr<sa::IPQXField> condition;
    if (group != nullptr) {
        check(group->get_ConditionField(condition.put()));
    }
    return condition;
}

// The condition field of a summary's group; null for a summary without a group.
inline ComPtr<sa::IPQXField> summaryGroupCondition(sa::IPQXSummaryField* summary)
{
    ComPtr<sa::IPQXGroup> group;
    check(summary->get_Group(group.put()));
    return conditionOf(group.get());
}

// A deep clone of a parameter field, as a parameter field.
inline ComPtr<sa::IPQXParameterField> parameterClone(sa::IPQXParameterField* field)
{
    ComPtr<sa::IPQXField> clone;
    check(field->Clone(VARIANT_TRUE, clone.put()));
    const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(clone.get());
    if (!parameter) {
        check(E_NOINTERFACE);
    }
    return parameter;
}

}  // namespace tolvark::datadef_parts
