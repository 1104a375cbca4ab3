// What the action templates need from the controller they change, so that one template serves
// every controller family (the database actions, the data-definition actions, ...): the controller
// raises its own events (each family has its own event interface and DISPIDs) and the concrete
// action reaches its collection. Each is a plain C++ member the controller offers to its actions;
// the event members fire with no lock of the controller held, the after-change ones may also mark
// the controller's document modified. Failures are thrown as _com_error.
//
//     before-change (a veto point)         after-change
//     fireAdding(N, index, element)        notifyAdded(N, index, element)
//     fireRemoving(N, index, element)      notifyRemoved(N, index, element)
//     fireMoving(N, from, to, element)     fireMoved(N, from, to, element)
//     fireChanging(N, index, element)      notifyChanged(N, index, element)
//
// The concrete action supplies the collection operations on its controller (insertElement,
// removeElement, getElement, moveElement, replaceElement; see each template).
#pragma once

#include <concepts>
#include <source_location>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Hresult.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

template <typename Controller>
concept AddRemoveEvents = requires(Controller& controller, LONG kind, LONG index, IDispatch* element)
{
    {
        controller.fireAdding(kind, index, element)
        } -> std::same_as<platform::com::VetoResult>;
    {
        controller.fireRemoving(kind, index, element)
        } -> std::same_as<platform::com::VetoResult>;
    controller.notifyAdded(kind, index, element);
    controller.notifyRemoved(kind, index, element);
};

template <typename Controller>
concept MoveEvents = requires(Controller& controller, LONG kind, LONG from, LONG to, IDispatch* element)
{
    {
        controller.fireMoving(kind, from, to, element)
        } -> std::same_as<platform::com::VetoResult>;
    controller.fireMoved(kind, from, to, element);
};

template <typename Controller>
concept ChangeEvents = requires(Controller& controller, LONG kind, LONG index, IDispatch* element)
{
    {
        controller.fireChanging(kind, index, element)
        } -> std::same_as<platform::com::VetoResult>;
    controller.notifyChanged(kind, index, element);
};

namespace detail {

template <typename Object, typename Out>
Out* cloneResultOf(HRESULT (Object::*)(VARIANT_BOOL, Out**));

}  // namespace detail

// A deep clone of element through its own Clone (whose result may be a base interface), seen as
// Element again; null for null and for a clone without Element. A failing Clone or query is raised
// in unit at the caller's line.
template <typename Element>
platform::com::ComPtr<Element> deepClone(Element* element, std::string_view unit,
                                         std::source_location where = std::source_location::current())
{
    if (element == nullptr) {
        return {};
    }
    using Cloned = std::remove_pointer_t<decltype(detail::cloneResultOf(&Element::Clone))>;
    platform::com::ComPtr<Cloned> clone;
    sa_error::Call(
        unit, [&] { return element->Clone(VARIANT_TRUE, clone.put()); }, where);
    if constexpr (std::is_same_v<Cloned, Element>) {
        return clone;
    } else {
        // A clone that is not of the element's own kind is no element: null, as for no element.
        platform::com::ComPtr<Element> typed;
        const auto query = [&] {
            const HRESULT hr = clone.queryInterface(platform::com::iidOf<Element>(), typed);
            return hr == E_NOINTERFACE ? S_OK : hr;
        };
        sa_error::Call(unit, query, where);
        return typed;
    }
}

}  // namespace tolvark
