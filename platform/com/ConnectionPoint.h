// Event sources written once. A component class lists ConnectionPoints<event IIDs...> among its
// interfaces and so answers IConnectionPointContainer, with one connection point per event
// interface; it raises an event through that interface's connection point, which calls every
// connected sink by DISPID. Event interfaces are dispinterfaces: a sink answers the event IID with
// an IDispatch-shaped pointer.
//
// Classes on the class kit (ComClass.h) list Events<IIDs...> instead and raise events with the
// typed fire and fireBefore, which build the arguments from C++ values and call fire and
// fireVetoable below; this layer works on VARIANTs the caller has built:
//
//     VARIANT args[2];  // natural order; still the caller's afterwards, firing frees nothing
//     ...
//     connectionPoint(IID_DatabaseEvents)->fire(dispIdOnAdded, args);
//     events->fireVetoable(dispIdOnAdding, {&input, 1}, errorCode, errorInfo);
//
// Connection points are sub-objects of the container: their references count on the container's
// controlling unknown, so a client holding a connection point keeps the container alive, nothing
// dangles, and aggregating the container needs nothing special.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/Dispatch.h"

namespace platform::com {

// The veto rule of before-change events: a negative ErrorCode stops the change; zero and positive
// codes let it go on.
constexpr bool isVeto(LONG errorCode) noexcept
{
    return errorCode < 0;
}

class ConnectionPointContainer;

// The connections of one event interface. Each connection keeps its slot for as long as it lasts:
// Unadvise empties the slot without moving the others, and Advise appends. Empty slots are dropped
// by the next Advise that finds no firing in progress, so a sink connected while an event is being
// raised can never take a position that firing has still to reach.
class PLATFORM_COM_API ConnectionPoint final : public IConnectionPoint {
public:
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    // Its own identity (IUnknown and IConnectionPoint), its container's reference count.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    // Cookies are never 0 and not handed out again while their connection lasts.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    const IID& eventInterface() const noexcept { return events_; }

    // Whether any sink is connected, read without the lock: the cheap test that lets an event with
    // no listener cost next to nothing. A sink connected on another thread at the same moment may
    // be missed, as it would be by a firing that had counted its connections an instant earlier.
    bool hasConnections() const noexcept { return connected_.load(std::memory_order_relaxed) != 0; }

    // Calls member dispId of every sink connected when the firing starts, in connection order, with
    // args given in natural order (first parameter first) and passed reversed, as Invoke expects;
    // IID_NULL, locale 0x400, DISPATCH_METHOD. The sinks' results are ignored. A sink is picked
    // under the lock and called outside it, so it may advise or unadvise any sink meanwhile: one
    // unadvised before its turn is not called, one advised during the firing waits for the next.
    // beforeEachSink runs just before each call; stopAfterSink runs after it and ends the firing
    // when it answers true.
    void fire(DISPID dispId, std::span<const VARIANT> args, const std::function<void()>& beforeEachSink = {},
              const std::function<bool()>& stopAfterSink = {});

    // A before-change event: inputs, then ErrorCode (VT_BYREF|VT_I4 at errorCode) and ErrorInfo
    // (VT_BYREF|VT_VARIANT at errorInfo, which must hold a valid VARIANT). Both are reset to 0 and
    // VT_EMPTY before each sink; the first sink whose code isVeto ends the firing and both keep what
    // it left. E_OUTOFMEMORY when the argument list cannot be built (no sink is called then); up to
    // eight inputs it is built on the stack.
    HRESULT fireVetoable(DISPID dispId, std::span<const VARIANT> inputs, LONG& errorCode, VARIANT& errorInfo);

private:
    friend class ConnectionPointContainer;
    class Firing;

    struct Connection {
        DWORD cookie = 0;  // 0: an empty slot
        ComPtr<IDispatch> sink;
    };

    ConnectionPoint(IConnectionPointContainer& container, CriticalSection& lock, const IID& events);

    // The sink at a position of the list, or empty when the slot is empty or past the end.
    ComPtr<IDispatch> sinkAt(std::size_t position);
    DWORD nextCookie() noexcept;

    IConnectionPointContainer& container_;
    CriticalSection& lock_;  // the container's, shared by all its connection points
    const IID events_;
    std::vector<Connection> connections_;
    // Firings in progress that read the list after they start (those of more than one position),
    // nested or on other threads. Raised under the lock together with the
    // count of positions, so Advise never compacts the list under a firing that has started;
    // lowered without it, as a firing that ends has nothing left to read.
    std::atomic<unsigned> firing_{0};
    // Live connections; changed under the lock, read without it by hasConnections.
    std::atomic<std::size_t> connected_{0};
    DWORD lastCookie_ = 0;
};

// IConnectionPointContainer over a fixed set of event interfaces, one connection point each.
// Releasing the container releases every sink still connected.
class PLATFORM_COM_API ConnectionPointContainer : public IConnectionPointContainer {
public:
    ConnectionPointContainer(const ConnectionPointContainer&) = delete;
    ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // The connection point of an event interface this object raises, or nullptr. It lives as long
    // as the container.
    ConnectionPoint* connectionPoint(REFIID events) noexcept;
    // The connection point of the event interface at this position of the list the container was
    // made with; the position must be in range.
    ConnectionPoint& connectionPointAt(std::size_t position) noexcept { return *points_[position]; }

protected:
    explicit ConnectionPointContainer(std::initializer_list<IID> events);
    ~ConnectionPointContainer();

private:
    CriticalSection lock_;
    std::vector<std::unique_ptr<ConnectionPoint>> points_;  // fixed after construction
};

// The form a component class lists among its ComObject interfaces.
template <const IID&... Events>
class ConnectionPoints : public ConnectionPointContainer {
    static_assert(sizeof...(Events) > 0, "an event source raises at least one event interface");

protected:
    ConnectionPoints() : ConnectionPointContainer({Events...}) {}
    ~ConnectionPoints() = default;
};

template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<ConnectionPointContainer> {
    static const IID& get() noexcept { return IID_IConnectionPointContainer; }
};
template <const IID&... Events>
struct InterfaceId<ConnectionPoints<Events...>> {
    static const IID& get() noexcept { return IID_IConnectionPointContainer; }
};

}  // namespace platform::com
