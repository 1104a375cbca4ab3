// ComClass: the class kit. A component class names its dual interface, its events and any other
// interfaces once, and gets IUnknown (ComObject), IDispatch over its dispatch table
// (DispatchImpl), the shared ISupportErrorInfo and, when it raises events, the connection-point
// container with typed fire/fireBefore. What is left to write is the table and the behaviour.
//
//     class CWidget final : public ComClass<CWidget, IWidget, Events<DIID_WidgetEvents>, IWidgetInternal> {
//     public:
//         static const DispatchTable<CWidget>& dispatchTable();
//         HRESULT put_Size(LONG size) override;   // IWidget's members
//         ...
//     private:
//         friend ClassAccess;                      // the one friend: Create makes the object through it
//         CWidget();
//         ~CWidget() override;
//     };
//
// The list:
//   Dual           the class's own interface and its identity. Derived from IDispatch: answered for
//                  its IID, IID_IDispatch and every Base it names (see ComObject.h), through the
//                  class's dispatch table. Derived from IUnknown only: a plain object, no table.
//   Events<IIDs>   the event dispinterfaces it raises, one connection point each (at most one
//                  Events entry). fire/fireBefore without an IID go to the first.
//   others         further interfaces, each answered with its bases. WithoutErrorInfo<IFoo> lists
//                  one whose failures leave no error information (an internal interface).
// InterfaceSupportsErrorInfo answers S_OK for Dual and the others, S_FALSE for the rest.
//
// Events, raised with C++ values (EventArguments.h says which become which VARIANT):
//
//     fire(dispIdOnAdded, kind, name);                       // every sink; returns S_OK or E_OUTOFMEMORY
//     fire<DIID_OtherEvents>(dispIdOnMoved, from, to);
//     const VetoResult veto = fireBefore(dispIdOnAdding, kind, name);
//     if (veto.vetoed()) return veto.publish();              // or, in a controller, raiseVeto(veto)
//
// fireBefore appends the by-reference ErrorCode and ErrorInfo, stops at the first sink that leaves
// a negative ErrorCode and hands back that code and the IErrorInfo of what the sink put into
// ErrorInfo. An event with no sink connected builds nothing and costs a load and a branch. Events
// are raised with no lock of the object held (sinks may call back, from this or another thread).
//
// A whole controller, with the lock-free frame, is shown in shared/lib/controller.h.
//
// Other shapes. Every class is a ComClass (in the controller library a tolvark::Controller, a
// tolvark::ValueObject for the value classes, or a tolvark::InternalObject for the undo units and
// CReverseAction, which nothing marshals), except these four shapes: three whose life or identity
// is another object's, so that ComObject's own count and interface list cannot serve them, and one
// whose published interface list is narrower than ComClass's. Each writes its IUnknown as the
// example named, and no other class writes QueryInterface, AddRef or Release out:
//   A part counted on its owner, with an identity of its own: a sub-controller (ControllerFacade,
//     CControllerObject in shared/lib/controllerobject.h) and a connection point (ConnectionPoint.h).
//     AddRef and Release go to the owner, which deletes the part in its own final release; the
//     part's QueryInterface answers its own interfaces. Copy CControllerObject: the owner holds the
//     part in a ControllerObjectPtr, and a part detached from its owner answers E_UNEXPECTED.
//
//         class CWidgetController : public ControllerFacade<COwner, CWidgetController, IPQXWidgetController>
//         ControllerObjectPtr<CWidgetController> widgets_ = makeControllerObject<CWidgetController>(this);
//
//   A face answered only in some state of its object: a member sub-object whose QueryInterface,
//     AddRef, Release and IDispatch are its object's, handed out from the object's queryOther while
//     the state holds (the interface list is answered always). Copy Table::Face
//     (reportserver/models/Table.h): one template over the face's interface, its own members forward
//     to the object.
//
//         HRESULT queryOther(REFIID riid, void** ppv) noexcept override   // parameterized only
//
//   An event sink whose events interface is known only when it is advised: ComObject<Sink, IDispatch>
//     answering that IID from queryOther, its Invoke forwarding to its owner's dispatch table
//     through a weak link, so it has no table of its own to be a ComClass with. Copy SinkObject, or
//     better use it: ControllerEventSink (shared/lib/controllereventsink.h) wires one per interface.
//
//   A value class published without ISupportErrorInfo or IMarshal (the report-state information):
//     ComObject with DispatchImpl, because ComClass always answers ISupportErrorInfo for its dual
//     interface. Copy PlainValueClass (shared/lib/valueobject.h).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/EventArguments.h"
#include "platform/com/Interfaces.h"
#include "platform/com/SupportErrorInfo.h"
#include "platform/com/Variant.h"

namespace platform::com {

// The event interfaces a class raises, in ComClass's list.
template <const IID&... EventIids>
struct Events {
};

// An interface in ComClass's list for which the class promises no error information.
template <typename Interface>
struct WithoutErrorInfo {
};

// What the sinks of a before-change event decided. A veto is a negative code; E_OUTOFMEMORY when
// the event could not be raised at all, which must stop the change as well.
struct [[nodiscard]] VetoResult {
    LONG code = 0;
    ComPtr<IErrorInfo> info;  // empty when the vetoing sink left no error object

    bool vetoed() const noexcept { return isVeto(code); }
    // Makes info the thread's error information (clearing it when there is none) and returns code,
    // for a method that hands the veto to its caller without an exception.
    HRESULT publish() const noexcept
    {
        SetErrorInfo(0, info.get());
        return code;
    }
};

namespace detail {

// The error object a sink left in ErrorInfo: an IUnknown or IDispatch queried for IErrorInfo.
inline ComPtr<IErrorInfo> errorInfoOf(const VARIANT& value) noexcept
{
    ComPtr<IErrorInfo> info;
    if ((value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) && value.punkVal != nullptr) {
        value.punkVal->QueryInterface(IID_IErrorInfo, info.putVoid());
    }
    return info;
}

}  // namespace detail

// The connection points of a kit class and the typed firing. Listed as Events<...>.
template <const IID&... EventIids>
class EventSource : public ConnectionPoints<EventIids...> {
protected:
    EventSource() = default;
    ~EventSource() = default;

    // The position of an event interface in the list; a wrong IID does not compile. The IIDs are
    // compared by value: the addresses of two distinct objects are no constant to compare in
    // every build (the address sanitizer's, for one).
    template <const IID& Iid>
    static constexpr std::size_t eventIndex() noexcept
    {
        std::size_t index = 0;
        std::size_t found = sizeof...(EventIids);
        static_cast<void>(((Iid == EventIids ? (found = index, true) : (++index, false)) || ...));
        return found;
    }
    template <const IID& Iid>
    ConnectionPoint& events() noexcept
    {
        constexpr std::size_t index = eventIndex<Iid>();
        static_assert(index < sizeof...(EventIids), "the class does not raise this event interface");
        return this->connectionPointAt(index);
    }
    ConnectionPoint& firstEvents() noexcept { return this->connectionPointAt(0); }

    // An event to every sink of the first (or only) event interface.
    template <typename... Values>
    HRESULT fire(DISPID dispId, const Values&... values) noexcept
    {
        static_assert(sizeof...(EventIids) == 1, "the class raises several event interfaces: fire<IID_...>");
        return fireOn(firstEvents(), dispId, values...);
    }
    template <const IID& Iid, typename... Values>
    HRESULT fire(DISPID dispId, const Values&... values) noexcept
    {
        return fireOn(events<Iid>(), dispId, values...);
    }

    // A before-change event: the values, then ErrorCode and ErrorInfo by reference.
    template <typename... Values>
    VetoResult fireBefore(DISPID dispId, const Values&... values) noexcept
    {
        static_assert(sizeof...(EventIids) == 1, "the class raises several event interfaces: fireBefore<IID_...>");
        return fireBeforeOn(firstEvents(), dispId, values...);
    }
    template <const IID& Iid, typename... Values>
    VetoResult fireBefore(DISPID dispId, const Values&... values) noexcept
    {
        return fireBeforeOn(events<Iid>(), dispId, values...);
    }

private:
    template <typename... Values>
    static HRESULT fireOn(ConnectionPoint& point, DISPID dispId, const Values&... values) noexcept
    {
        if (!point.hasConnections()) {
            return S_OK;
        }
        const EventArguments<sizeof...(Values)> args(values...);
        if (FAILED(args.status())) {
            return args.status();
        }
        try {
            point.fire(dispId, args.inputs());
        } catch (...) {
            return E_FAIL;  // only taking the connection point's lock could throw
        }
        return S_OK;
    }

    template <typename... Values>
    static VetoResult fireBeforeOn(ConnectionPoint& point, DISPID dispId, const Values&... values) noexcept
    {
        if (!point.hasConnections()) {
            return {};
        }
        const EventArguments<sizeof...(Values)> args(values...);
        if (FAILED(args.status())) {
            return {args.status(), {}};
        }
        LONG code = 0;
        VARIANT info;
        VariantInit(&info);
        HRESULT hr = S_OK;
        try {
            hr = point.fireVetoable(dispId, args.inputs(), code, info);
        } catch (...) {
            hr = E_FAIL;
        }
        VetoResult result{FAILED(hr) ? hr : code, FAILED(hr) ? ComPtr<IErrorInfo>() : detail::errorInfoOf(info)};
        VariantClear(&info);
        return result;
    }
};

template <const IID&... EventIids>
struct InterfaceId<EventSource<EventIids...>> {
    static const IID& get() noexcept { return IID_IConnectionPointContainer; }
};

namespace detail {

template <typename Part>
struct KitPart {
    using type = Part;
};
template <const IID&... EventIids>
struct KitPart<Events<EventIids...>> {
    using type = EventSource<EventIids...>;
};

template <typename Interface>
struct KitPart<WithoutErrorInfo<Interface>> {
    using type = Interface;
};

// How a part appears to SupportErrorInfo: IUnknown, which is plumbing, stands for one left out.
template <typename Part>
struct ErrorInfoPart {
    using type = typename KitPart<Part>::type;
};
template <typename Interface>
struct ErrorInfoPart<WithoutErrorInfo<Interface>> {
    using type = IUnknown;
};

template <typename Part>
constexpr bool isEvents = false;
template <const IID&... EventIids>
constexpr bool isEvents<Events<EventIids...>> = true;

// A dual interface is served by the dispatch table; a plain one is the class's own to implement.
template <typename Derived, typename Dual>
using KitDual = std::conditional_t<std::is_base_of_v<IDispatch, Dual>, DispatchImpl<Derived, Dual>, Dual>;

}  // namespace detail

template <typename Derived, typename Dual, typename... Parts>
class ComClass : public ComObject<Derived, detail::KitDual<Derived, Dual>,
                                  SupportErrorInfo<Dual, typename detail::ErrorInfoPart<Parts>::type...>,
                                  typename detail::KitPart<Parts>::type...> {
    static_assert((0 + ... + (detail::isEvents<Parts> ? 1 : 0)) <= 1, "list the event interfaces in one Events<...>");

protected:
    ComClass() = default;
    ~ComClass() override = default;
};

}  // namespace platform::com
