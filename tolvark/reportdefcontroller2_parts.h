// What the report-definition controller's rule files share: short reads of the model's properties
// and parts, each raising a failing call in the controller's unit at the caller's line, chained to
// the error information the model left. A getter of a base interface may be read through an
// object of a derived one (a field object's name).
#pragma once

#include <source_location>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"
#include "tolvark/reportdefcontroller2.h"

namespace tolvark::reportdef {

// A plain value: a number, a flag, a currency value.
template <typename Object, typename Face, typename T>
T valueOf(Object& object, HRESULT (Face::*getter)(T*), std::source_location where = std::source_location::current())
{
    T value{};
    sa_error::Call(
        CReportDefController2::unitName, [&] { return (object.*getter)(&value); }, where);
    return value;
}

// A text; a null BSTR gives the null string.
template <typename Object, typename Face>
SABstr textOf(Object& object, HRESULT (Face::*getter)(BSTR*),
              std::source_location where = std::source_location::current())
{
    platform::com::ComBstr text;
    sa_error::Call(
        CReportDefController2::unitName, [&] { return (object.*getter)(text.receive()); }, where);
    return SABstr::fromBstr(text.get());
}

// A part or collection, null for none.
template <typename Object, typename Face, typename Part>
platform::com::ComPtr<Part> partOf(Object& object, HRESULT (Face::*getter)(Part**),
                                   std::source_location where = std::source_location::current())
{
    platform::com::ComPtr<Part> part;
    sa_error::Call(
        CReportDefController2::unitName, [&] { return (object.*getter)(part.put()); }, where);
    return part;
}

// The item at index of a collection (null when the collection holds a null there).
template <typename Collection, typename Item>
platform::com::ComPtr<Item> itemOf(Collection& collection, HRESULT (Collection::*getter)(LONG, Item**), LONG index,
                                   std::source_location where = std::source_location::current())
{
    platform::com::ComPtr<Item> item;
    sa_error::Call(
        CReportDefController2::unitName, [&] { return (collection.*getter)(index, item.put()); }, where);
    return item;
}

// The element's name (areas, sections, report objects).
template <typename Element>
SABstr nameOf(Element& element, std::source_location where = std::source_location::current())
{
    return textOf(element, &Element::get_Name, where);
}

// The element's kind (areas, sections, report objects).
template <typename Element>
LONG kindOf(Element& element, std::source_location where = std::source_location::current())
{
    return valueOf(element, &Element::get_Kind, where);
}

}  // namespace tolvark::reportdef

namespace tolvark {

// The layout's levels as the walks and lookups go down them.
inline platform::com::ComPtr<sa::IPQXAreas> AreasOf(sa::IPQXReportDefinition* definition,
                                                    std::source_location where = std::source_location::current())
{
    return reportdef::partOf(*definition, &sa::IPQXReportDefinition::get_Areas, where);
}
inline platform::com::ComPtr<sa::IPQXSections> SectionsOf(sa::IPQXArea* area,
                                                          std::source_location where = std::source_location::current())
{
    return reportdef::partOf(*area, &sa::IPQXArea::get_Sections, where);
}
inline platform::com::ComPtr<sa::IPQXReportObjects> ObjectsOf(
    sa::IPQXSection* section, std::source_location where = std::source_location::current())
{
    return reportdef::partOf(*section, &sa::IPQXSection::get_ReportObjects, where);
}
// The item at index of an areas, sections or report-objects collection.
template <typename Item, typename Collection>
platform::com::ComPtr<Item> ItemAt(Collection* collection, LONG index,
                                   std::source_location where = std::source_location::current())
{
    return reportdef::itemOf(*collection, &Collection::get_Item, index, where);
}

}  // namespace tolvark
