// What the report-definition controller's layout builders share (the layout edits, the result
// fields that come with their objects, the charts). The bags they write are reportdefparameters.h's.
#pragma once

#include <span>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/saoleundounit.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark::layout {

// The position or host index an insert/delete set leaves out.
inline constexpr LONG noKey = -2;

inline constexpr UINT msgReportObjectNotFound = 17060;

// The element's deep clone; a failure is raised.
template <typename Element>
platform::com::ComPtr<Element> deepClone(Element& element)
{
    platform::com::ComPtr<Element> clone;
    ThrowIfFailed(CReportDefController2::unitName, element.Clone(VARIANT_TRUE, clone.put()));
    return clone;
}

// Runs an add or remove of the controller with its insert/delete set; unsent, both its requests go
// unnumbered.
template <typename Action>
void submitInsertDelete(CReportDefController2& controller, const platform::com::ComPtr<Action>& action,
                        sa::IPQXPropertyBag* bag, bool unsent = false)
{
    ThrowIfFailed(CReportDefController2::unitName, action->SetParameters(bag));
    action->SetNoRequest(unsent);
    controller.SubmitAction(static_cast<ISAOleUndoUnit*>(action.get()), false);
}

// The name of a sub-controller's property by its number (names[property]); null outside them.
inline const char16_t* propertyName(LONG property, std::span<const char16_t* const> names)
{
    return property >= 0 && static_cast<std::size_t>(property) < names.size() ? names[property] : nullptr;
}

}  // namespace tolvark::layout
