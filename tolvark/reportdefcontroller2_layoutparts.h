// What the report-definition controller's layout builders share (the layout edits, the result
// fields that come with their objects, the charts): the named-parameter sets they write.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/sabstr.h"

namespace tolvark::layout {

// The position or host index an insert/delete set leaves out.
inline constexpr LONG noKey = -2;

// A new empty set (the report server's PropertyBag).
platform::com::ComPtr<sa::IPQXPropertyBag> newPropertyBag();
// Puts one named value; a failure is raised.
void putValue(sa::IPQXPropertyBag& bag, std::u16string_view name, const VARIANT& value);
void putText(sa::IPQXPropertyBag& bag, std::u16string_view name, const SABstr& text);
void putLong(sa::IPQXPropertyBag& bag, std::u16string_view name, LONG value);
void putObject(sa::IPQXPropertyBag& bag, std::u16string_view name, IDispatch* object);
// The set's own deep copy: its model objects cloned.
platform::com::ComPtr<sa::IPQXPropertyBag> deepCopy(sa::IPQXPropertyBag& bag);

}  // namespace tolvark::layout
