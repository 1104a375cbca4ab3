// The parts of the controllers' event sinks that do not depend on the controller's class: the weak
// link, the sink object a source holds, and the list of connections.
#include "shared/lib/controllereventsink.h"

#include <algorithm>

#include "platform/com/Hresult.h"
#include "shared/lib/sa_error.h"

namespace tolvark::event_sink_detail {

using platform::com::ComPtr;

// ---- The weak link ----

void* SinkLink::enter()
{
    std::lock_guard hold(mutex_);
    if (owner_ != nullptr) {
        inFlight_.push_back(std::this_thread::get_id());
    }
    return owner_;
}

void SinkLink::leave() noexcept
{
    {
        std::lock_guard hold(mutex_);
        const auto at = std::find(inFlight_.begin(), inFlight_.end(), std::this_thread::get_id());
        if (at != inFlight_.end()) {
            inFlight_.erase(at);
        }
    }
    idle_.notify_all();
}

void SinkLink::cut()
{
    std::unique_lock hold(mutex_);
    owner_ = nullptr;
    // Calls on this thread are the caller's own frames: waiting for them would never end.
    const auto self = std::this_thread::get_id();
    idle_.wait(hold,
               [&] { return std::all_of(inFlight_.begin(), inFlight_.end(), [&](auto id) { return id == self; }); });
}

// ---- The sink object ----

HRESULT SinkObject::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT SinkObject::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo)
{
    if (typeInfo != nullptr) {
        *typeInfo = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT SinkObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    // Sources call their sinks by DISPID.
    return DISP_E_UNKNOWNNAME;
}

HRESULT SinkObject::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr)
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    void* owner = link_->enter();
    if (owner == nullptr) {
        return S_OK;  // the controller has gone; nobody listens any more
    }
    const HRESULT hr = invoker_(owner, table_, id, lcid, flags, params, result, excepInfo, argErr);
    link_->leave();
    // An event the controller does not handle is no failure of the source's.
    return hr == DISP_E_MEMBERNOTFOUND ? S_OK : hr;
}

HRESULT SinkObject::queryOther(REFIID riid, void** ppv) noexcept
{
    if (riid == events_) {
        AddRef();
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- The connections ----

SinkConnections::SinkConnections(void* owner) : link_(std::make_shared<SinkLink>(owner)) {}

SinkConnections::~SinkConnections()
{
    detach();
}

void SinkConnections::advise(IUnknown* source, const IID& events, const void* table, SinkInvoker invoker)
{
    unadvise(events);
    if (source == nullptr) {
        throw _com_error(E_POINTER);
    }
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
    if (FAILED(hr) || !container) {
        throw _com_error(FAILED(hr) ? hr : E_NOINTERFACE);
    }
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(events, point.put());
    if (FAILED(hr) || !point) {
        throw _com_error(FAILED(hr) ? hr : CONNECT_E_NOCONNECTION);
    }
    ComPtr<IDispatch> sink;
    hr = SinkObject::Create(nullptr, IID_IDispatch, sink.putVoid(), link_, events, table, invoker);
    if (FAILED(hr)) {
        throw _com_error(hr);
    }
    DWORD cookie = 0;
    hr = point->Advise(sink.get(), &cookie);
    if (FAILED(hr)) {
        throw _com_error(hr);
    }
    std::vector<Connection> replaced;
    {
        std::lock_guard hold(mutex_);
        // Another thread may have advised the same interface meanwhile: the later one stays.
        const auto same = [&](const Connection& c) { return c.events == events; };
        std::copy_if(connections_.begin(), connections_.end(), std::back_inserter(replaced), same);
        std::erase_if(connections_, same);
        connections_.push_back(Connection{events, std::move(point), cookie});
    }
    for (const Connection& old : replaced) {
        old.point->Unadvise(old.cookie);
    }
}

namespace {

// The object's identity: its IUnknown. Null for null or an object that answers none.
ComPtr<IUnknown> identityOf(IUnknown* object) noexcept
{
    ComPtr<IUnknown> identity;
    if (object != nullptr && FAILED(object->QueryInterface(IID_IUnknown, identity.putVoid()))) {
        identity.reset();
    }
    return identity;
}

// Whether the connection point belongs to the object of that identity.
bool pointOf(IConnectionPoint& point, IUnknown* identity) noexcept
{
    ComPtr<IConnectionPointContainer> container;
    if (FAILED(point.GetConnectionPointContainer(container.put())) || !container) {
        return false;
    }
    return identityOf(container.get()).get() == identity;
}

}  // namespace

bool SinkConnections::offers(IUnknown* source, const IID& events) noexcept
{
    if (source == nullptr) {
        return false;
    }
    ComPtr<IConnectionPointContainer> container;
    if (FAILED(source->QueryInterface(IID_IConnectionPointContainer, container.putVoid())) || !container) {
        return false;
    }
    ComPtr<IConnectionPoint> point;
    return SUCCEEDED(container->FindConnectionPoint(events, point.put())) && point;
}

std::vector<SinkConnections::Connection> SinkConnections::take(const IID* events, IUnknown* source) noexcept
{
    std::vector<Connection> taken;
    ComPtr<IConnectionPoint> ofSource;
    if (source != nullptr) {
        // The point's container is asked with no lock held: it is the source's own code.
        ComPtr<IConnectionPoint> point;
        {
            std::lock_guard hold(mutex_);
            const auto at = std::find_if(connections_.begin(), connections_.end(),
                                         [&](const Connection& c) { return c.events == *events; });
            if (at != connections_.end()) {
                point = at->point;
            }
        }
        const ComPtr<IUnknown> identity = identityOf(source);
        if (!point || !identity || !pointOf(*point, identity.get())) {
            return taken;
        }
        ofSource = std::move(point);
    }
    std::lock_guard hold(mutex_);
    if (events == nullptr) {
        taken.swap(connections_);
        return taken;
    }
    // A connection made anew meanwhile (another point) is not the one found to be the source's.
    const auto at = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& c) {
        return c.events == *events && (!ofSource || c.point.get() == ofSource.get());
    });
    if (at != connections_.end()) {
        taken.push_back(std::move(*at));
        connections_.erase(at);
    }
    return taken;
}

void SinkConnections::unadvise(const IID& events) noexcept
{
    for (const Connection& connection : take(&events)) {
        connection.point->Unadvise(connection.cookie);
    }
}

void SinkConnections::unadvise(const IID& events, IUnknown* source) noexcept
{
    if (source == nullptr) {
        return;
    }
    for (const Connection& connection : take(&events, source)) {
        connection.point->Unadvise(connection.cookie);
    }
}

void SinkConnections::unadviseAll() noexcept
{
    for (const Connection& connection : take(nullptr)) {
        connection.point->Unadvise(connection.cookie);
    }
}

void SinkConnections::detach() noexcept
{
    unadviseAll();
    link_->cut();
}

bool SinkConnections::isAdvised(const IID& events) const
{
    return cookie(events) != 0;
}

DWORD SinkConnections::cookie(const IID& events) const
{
    std::lock_guard hold(mutex_);
    for (const Connection& connection : connections_) {
        if (connection.events == events) {
            return connection.cookie;
        }
    }
    return 0;
}

}  // namespace tolvark::event_sink_detail
