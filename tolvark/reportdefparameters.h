// The named parameters of the report-definition actions: the keys of the property bag each action
// carries (the builders write them, the appliers read them, the server reads the same bag) and the
// writes of a bag. Failures are raised in the controller's unit.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/sabstr.h"

namespace tolvark::parameters {

// An add or remove: the host (the section of a report object, the area of a section), the host's
// position, the element's position in it, and the element.
inline constexpr std::u16string_view hostName = u"InsDelGeneric_HostName";
inline constexpr std::u16string_view hostIndex = u"InsDelGeneric_HostIndex";
inline constexpr std::u16string_view index = u"InsDelGeneric_Index";
inline constexpr std::u16string_view object = u"InsDelGeneric_Object";
// A change of properties: the section or area changed. A replaced report object: its name and
// what takes its place.
inline constexpr std::u16string_view modifiedHostName = u"ModifyGeneric_HostName";
inline constexpr std::u16string_view oldName = u"ModifyGeneric_OldName";
inline constexpr std::u16string_view newObject = u"ModifyGeneric_NewObject";
// A field object that comes and goes with its result field.
inline constexpr std::u16string_view field = u"Field";
inline constexpr std::u16string_view fieldIndex = u"FieldIndex";
// A group's area pair: its areas (header, footer), the group and its position; a move.
inline constexpr std::u16string_view areaPair = u"AreaPair";
inline constexpr std::u16string_view group = u"Group";
inline constexpr std::u16string_view groupIndex = u"GroupIndex";
inline constexpr std::u16string_view from = u"From";
inline constexpr std::u16string_view to = u"To";
// The properties of areas and sections, named as the bag holds their values.
inline constexpr std::u16string_view propertyName = u"Name";
inline constexpr std::u16string_view propertyFormat = u"Format";
inline constexpr std::u16string_view propertyHeight = u"Height";

// A new empty bag (the report server's PropertyBag); a class that gives none is E_NOINTERFACE.
platform::com::ComPtr<sa::IPQXPropertyBag> newBag();
// Puts one named value.
void putValue(sa::IPQXPropertyBag& bag, std::u16string_view key, const VARIANT& value);
void putText(sa::IPQXPropertyBag& bag, std::u16string_view key, const SABstr& text);
void putLong(sa::IPQXPropertyBag& bag, std::u16string_view key, LONG value);
void putObject(sa::IPQXPropertyBag& bag, std::u16string_view key, IDispatch* object);
// The bag's own deep copy: its model objects cloned.
platform::com::ComPtr<sa::IPQXPropertyBag> deepCopy(sa::IPQXPropertyBag& bag);

}  // namespace tolvark::parameters
