// ControllerEventSink: how a controller listens to the events of the controllers next to it. It
// gives the controller one dispatch sink per event interface, whose calls go through a dispatch
// table of the controller's own members (the class kit's tables, so handlers are plain C++
// members with typed arguments):
//
//     class CRowsetController ... {
//         static const DispatchTable<CRowsetController>& dataDefEventsTable();   // OnAdded -> &C::onAdded
//         ControllerEventSink<CRowsetController> sinks_{*this};
//         ...
//         sinks_.advise(dataDefController, DIID__IPQXDataDefControllerEvents, dataDefEventsTable());
//     };
//
// The sinks hold the controller weakly: a source keeps only the sink object alive, never the
// controller, so connecting does not keep a controller from being freed. Each event interface has
// at most one connection, named by its cookie; advising it again drops the old connection first,
// and unadvising one leaves the others. A controller listening to several sources asks first
// whether a source offers an interface (offers), so that a source without it does not cost the
// connection another source made, and ends one source's connections by naming the source. The helper's destruction (or
// unadviseAll, which a controller calls first thing in its destructor) ends every connection and cuts the sinks off,
// waiting for a handler running on another thread to return; a late event then does nothing.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Guid.h"

namespace tolvark {

namespace event_sink_detail {

// The weak link from sink objects to their controller. Calls go through while the link holds;
// cutting it waits for the calls in flight on other threads (a handler that ends up cutting its own
// link is not waited for).
class SinkLink {
public:
    explicit SinkLink(void* owner) noexcept : owner_(owner) {}
    SinkLink(const SinkLink&) = delete;
    SinkLink& operator=(const SinkLink&) = delete;

    // The controller, counted as in use until leave(); null once cut.
    void* enter();
    void leave() noexcept;
    void cut();

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    void* owner_;
    std::vector<std::thread::id> inFlight_;
};

// Calls member id of the controller through its table.
using SinkInvoker = HRESULT (*)(void* owner, const void* table, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

// The sink a source holds: IDispatch, also answering the event interface. An event that reaches
// it after the link is cut is answered with S_OK and goes nowhere.
class SinkObject final : public platform::com::ComObject<SinkObject, IDispatch> {
public:
    SinkObject(std::shared_ptr<SinkLink> link, const IID& events, const void* table, SinkInvoker invoker) noexcept
        : link_(std::move(link)), events_(events), table_(table), invoker_(invoker)
    {
    }

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    ~SinkObject() override = default;
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override;

    const std::shared_ptr<SinkLink> link_;
    const IID events_;
    const void* const table_;
    const SinkInvoker invoker_;
};

// The connections, independent of the controller's class.
class SinkConnections {
public:
    explicit SinkConnections(void* owner);
    ~SinkConnections();
    SinkConnections(const SinkConnections&) = delete;
    SinkConnections& operator=(const SinkConnections&) = delete;

    // Connects a new sink on events to source (any of its interfaces); raises _com_error when the
    // source has no such connection point or refuses the sink. The old connection of events, if
    // any, is dropped first, whether the new one comes about or not.
    void advise(IUnknown* source, const IID& events, const void* table, SinkInvoker invoker);
    // Ends the connection of events; nothing when there is none. Failures of the source are ignored.
    void unadvise(const IID& events) noexcept;
    // The same, but only when that connection is to source (the same object, by IUnknown identity);
    // a connection of events to another source stays.
    void unadvise(const IID& events, IUnknown* source) noexcept;
    // Ends every connection.
    void unadviseAll() noexcept;
    // Ends every connection and cuts the sinks off for good.
    void detach() noexcept;
    bool isAdvised(const IID& events) const;
    // The cookie of the connection of events; 0 when there is none.
    DWORD cookie(const IID& events) const;

    // Whether source (any of its interfaces) has a connection point for events; false for null.
    static bool offers(IUnknown* source, const IID& events) noexcept;

private:
    struct Connection {
        IID events;
        platform::com::ComPtr<IConnectionPoint> point;
        DWORD cookie = 0;
    };
    // Takes the connection of events out of the list (only one to source, when given), to be ended
    // with no lock held.
    std::vector<Connection> take(const IID* events, IUnknown* source = nullptr) noexcept;

    const std::shared_ptr<SinkLink> link_;
    mutable std::mutex mutex_;
    std::vector<Connection> connections_;
};

}  // namespace event_sink_detail

template <typename Owner>
class ControllerEventSink {
public:
    explicit ControllerEventSink(Owner& owner) : connections_(&owner) {}

    // Connects handlers (a table of Owner's members, which must outlive the connection: a static
    // one) to source's events. Raises _com_error; see SinkConnections::advise.
    void advise(IUnknown* source, const IID& events, const platform::com::DispatchTable<Owner>& handlers)
    {
        connections_.advise(source, events, &handlers, &invokeOn);
    }
    void unadvise(const IID& events) noexcept { connections_.unadvise(events); }
    // Only a connection of events to source ends.
    void unadvise(const IID& events, IUnknown* source) noexcept { connections_.unadvise(events, source); }
    static bool offers(IUnknown* source, const IID& events) noexcept
    {
        return event_sink_detail::SinkConnections::offers(source, events);
    }
    void unadviseAll() noexcept { connections_.unadviseAll(); }
    // For the owner's destructor: no handler runs after this returns.
    void detach() noexcept { connections_.detach(); }
    bool isAdvised(const IID& events) const { return connections_.isAdvised(events); }
    DWORD cookie(const IID& events) const { return connections_.cookie(events); }

private:
    static HRESULT invokeOn(void* owner, const void* table, DISPID id, LCID lcid, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
    {
        return static_cast<const platform::com::DispatchTable<Owner>*>(table)->invoke(
            *static_cast<Owner*>(owner), id, IID_NULL, lcid, flags, params, result, excepInfo, argErr);
    }

    event_sink_detail::SinkConnections connections_;
};

}  // namespace tolvark
