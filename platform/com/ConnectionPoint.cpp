// Connection points, their container and the snapshot enumerators they hand out.
#include "platform/com/ConnectionPoint.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/Locale.h"

namespace platform::com {

namespace {

struct ConnectionEntry {
    ComPtr<IUnknown> sink;
    DWORD cookie;
};

// What an enumerator hands out carries its own reference, which the caller releases.
CONNECTDATA handOut(const ConnectionEntry& entry) noexcept
{
    entry.sink->AddRef();
    return CONNECTDATA{entry.sink.get(), entry.cookie};
}

IConnectionPoint* handOut(const ComPtr<IConnectionPoint>& point) noexcept
{
    point->AddRef();
    return point.get();
}

// Walks a list copied when the enumerator was asked for, so later connections and disconnections
// never disturb a walk in progress. Clones share the list.
template <typename Interface, typename Element, typename Entry>
class SnapshotEnumerator final : public ComObject<SnapshotEnumerator<Interface, Element, Entry>, Interface> {
public:
    using Entries = std::vector<Entry>;

    SnapshotEnumerator(std::shared_ptr<const Entries> entries, std::size_t position)
        : entries_(std::move(entries)), position_(position)
    {
    }

    // fetched may be null only when a single element is asked for: otherwise the caller could not
    // tell how many of its slots were filled.
    HRESULT Next(ULONG count, Element* elements, ULONG* fetched) override
    {
        if (elements == nullptr || (fetched == nullptr && count != 1)) {
            return E_POINTER;
        }
        ULONG filled = 0;
        {
            CriticalSectionLock hold(lock_);
            while (filled < count && position_ < entries_->size()) {
                elements[filled++] = handOut((*entries_)[position_++]);
            }
        }
        if (fetched != nullptr) {
            *fetched = filled;
        }
        return filled == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(ULONG count) override
    {
        CriticalSectionLock hold(lock_);
        const std::size_t left = entries_->size() - position_;
        position_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }

    HRESULT Reset() override
    {
        CriticalSectionLock hold(lock_);
        position_ = 0;
        return S_OK;
    }

    HRESULT Clone(Interface** clone) override
    {
        if (clone == nullptr) {
            return E_POINTER;
        }
        std::size_t position = 0;
        {
            CriticalSectionLock hold(lock_);
            position = position_;
        }
        return SnapshotEnumerator::Create(nullptr, iidOf<Interface>(), reinterpret_cast<void**>(clone), entries_,
                                          position);
    }

private:
    ~SnapshotEnumerator() override = default;

    const std::shared_ptr<const Entries> entries_;
    CriticalSection lock_;
    std::size_t position_;
};

using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, CONNECTDATA, ConnectionEntry>;
using PointEnumerator = SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>>;

}  // namespace

// Fixes how many positions a firing walks and picks the first sink, under one lock: most events
// have one sink, and the lock is the larger part of what a firing costs beside the sink's own work.
// A firing that has further positions to read is counted as in progress for its whole length, so
// Advise keeps to appending meanwhile. One with a single position has read all it needs under
// the lock and is not counted: the count's two atomic steps were a third of such a firing.
class ConnectionPoint::Firing {
public:
    explicit Firing(ConnectionPoint& point) : point_(point)
    {
        CriticalSectionLock hold(point_.lock_);
        positions_ = point_.connections_.size();
        if (positions_ > 0) {
            first_ = point_.connections_[0].sink;
        }
        if (positions_ > 1) {
            point_.firing_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Its reads of the list were made under the lock, which orders them before any later
    // compaction; the count itself carries nothing, so relaxed is enough.
    ~Firing()
    {
        if (positions_ > 1) {
            point_.firing_.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    Firing(const Firing&) = delete;
    Firing& operator=(const Firing&) = delete;

    std::size_t positions() const noexcept { return positions_; }
    // The sink at a position, the first as picked when the firing started.
    ComPtr<IDispatch> sinkAt(std::size_t position)
    {
        return position == 0 ? std::move(first_) : point_.sinkAt(position);
    }

private:
    ConnectionPoint& point_;
    std::size_t positions_ = 0;
    ComPtr<IDispatch> first_;
};

ConnectionPoint::ConnectionPoint(IConnectionPointContainer& container, CriticalSection& lock, const IID& events)
    : container_(container), lock_(lock), events_(events)
{
}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *ppv = static_cast<IConnectionPoint*>(this);
    return S_OK;
}

ULONG ConnectionPoint::AddRef()
{
    return container_.AddRef();
}

ULONG ConnectionPoint::Release()
{
    // May destroy the container and this connection point with it: nothing of this object may be
    // touched after the call.
    return container_.Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid)
{
    if (iid == nullptr) {
        return E_POINTER;
    }
    *iid = events_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    if (container == nullptr) {
        return E_POINTER;
    }
    container_.AddRef();
    *container = &container_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (cookie == nullptr) {
        return E_POINTER;
    }
    *cookie = 0;
    if (sink == nullptr) {
        return E_POINTER;
    }
    ComPtr<IDispatch> events;
    if (FAILED(sink->QueryInterface(events_, events.putVoid())) || !events) {
        return CONNECT_E_CANNOTCONNECT;
    }
    try {
        CriticalSectionLock hold(lock_);
        if (firing_.load(std::memory_order_relaxed) == 0) {
            std::erase_if(connections_, [](const Connection& c) { return c.cookie == 0; });
        }
        connections_.reserve(connections_.size() + 1);  // the only step that can fail
        const DWORD assigned = nextCookie();
        connections_.push_back(Connection{assigned, std::move(events)});
        connected_.fetch_add(1, std::memory_order_relaxed);
        *cookie = assigned;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie)
{
    if (cookie == 0) {
        return CONNECT_E_NOCONNECTION;
    }
    ComPtr<IDispatch> released;
    {
        CriticalSectionLock hold(lock_);
        const auto slot = std::find_if(connections_.begin(), connections_.end(),
                                       [cookie](const Connection& c) { return c.cookie == cookie; });
        if (slot == connections_.end()) {
            return CONNECT_E_NOCONNECTION;
        }
        slot->cookie = 0;
        released = std::move(slot->sink);
        connected_.fetch_sub(1, std::memory_order_relaxed);
    }
    // The sink's last reference goes outside the lock: its destruction may call back into us.
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections)
{
    if (connections == nullptr) {
        return E_POINTER;
    }
    *connections = nullptr;
    std::shared_ptr<ConnectionEnumerator::Entries> entries;
    try {
        entries = std::make_shared<ConnectionEnumerator::Entries>();
        CriticalSectionLock hold(lock_);
        for (const Connection& c : connections_) {
            if (c.cookie != 0) {
                entries->push_back(ConnectionEntry{ComPtr<IUnknown>(c.sink.get()), c.cookie});
            }
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return ConnectionEnumerator::Create(nullptr, IID_IEnumConnections, reinterpret_cast<void**>(connections),
                                        std::shared_ptr<const ConnectionEnumerator::Entries>(std::move(entries)),
                                        std::size_t{0});
}

ComPtr<IDispatch> ConnectionPoint::sinkAt(std::size_t position)
{
    CriticalSectionLock hold(lock_);
    if (position >= connections_.size()) {
        return {};
    }
    return connections_[position].sink;
}

DWORD ConnectionPoint::nextCookie() noexcept
{
    // After the counter wraps, skip 0 and any cookie still in use, so a cookie names one connection.
    const auto inUse = [this](DWORD cookie) {
        return std::any_of(connections_.begin(), connections_.end(),
                           [cookie](const Connection& c) { return c.cookie == cookie; });
    };
    do {
        ++lastCookie_;
    } while (lastCookie_ == 0 || inUse(lastCookie_));
    return lastCookie_;
}

void ConnectionPoint::fire(DISPID dispId, std::span<const VARIANT> args, const std::function<void()>& beforeEachSink,
                           const std::function<bool()>& stopAfterSink)
{
    Firing firing(*this);
    for (std::size_t position = 0; position < firing.positions(); ++position) {
        const ComPtr<IDispatch> sink = firing.sinkAt(position);
        if (!sink) {
            continue;
        }
        if (beforeEachSink) {
            beforeEachSink();
        }
        VARIANT result;
        VariantInit(&result);
        static_cast<void>(invoke(sink.get(), dispId, DISPATCH_METHOD, args, &result, LOCALE_USER_DEFAULT));
        VariantClear(&result);
        if (stopAfterSink && stopAfterSink()) {
            return;
        }
    }
}

HRESULT ConnectionPoint::fireVetoable(DISPID dispId, std::span<const VARIANT> inputs, LONG& errorCode,
                                      VARIANT& errorInfo)
{
    // Events have a handful of inputs: those fit on the stack, longer lists go to the heap.
    constexpr std::size_t onStack = 10;
    std::array<VARIANT, onStack> local;
    std::vector<VARIANT> heap;
    std::span<VARIANT> args;
    if (inputs.size() + 2 <= onStack) {
        args = std::span<VARIANT>(local.data(), inputs.size() + 2);
    } else {
        try {
            heap.resize(inputs.size() + 2);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        args = heap;
    }
    std::copy(inputs.begin(), inputs.end(), args.begin());
    VARIANT& code = args[inputs.size()];
    code.vt = VT_BYREF | VT_I4;
    code.plVal = &errorCode;
    VARIANT& info = args[inputs.size() + 1];
    info.vt = VT_BYREF | VT_VARIANT;
    info.pvarVal = &errorInfo;

    const auto reset = [&errorCode, &errorInfo] {
        errorCode = 0;
        VariantClear(&errorInfo);
    };
    reset();  // with no sink at all, the caller still reads "no veto"
    try {
        fire(dispId, args, reset, [&errorCode] { return isVeto(errorCode); });
    } catch (const std::bad_alloc&) {
        // Only wrapping the two rules can fail, and that happens before the first sink is called.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

ConnectionPointContainer::ConnectionPointContainer(std::initializer_list<IID> events)
{
    points_.reserve(events.size());
    for (const IID& iid : events) {
        // ConnectionPoint's constructor is private to this class, hence no make_unique.
        points_.push_back(std::unique_ptr<ConnectionPoint>(new ConnectionPoint(*this, lock_, iid)));
    }
}

ConnectionPointContainer::~ConnectionPointContainer() = default;

ConnectionPoint* ConnectionPointContainer::connectionPoint(REFIID events) noexcept
{
    for (const std::unique_ptr<ConnectionPoint>& point : points_) {
        if (point->eventInterface() == events) {
            return point.get();
        }
    }
    return nullptr;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (point == nullptr) {
        return E_POINTER;
    }
    *point = nullptr;
    ConnectionPoint* found = connectionPoint(iid);
    if (found == nullptr) {
        return CONNECT_E_NOCONNECTION;
    }
    found->AddRef();
    *point = found;
    return S_OK;
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (points == nullptr) {
        return E_POINTER;
    }
    *points = nullptr;
    std::shared_ptr<const PointEnumerator::Entries> entries;
    try {
        // The enumerator's references to the connection points keep this container alive.
        auto copy = std::make_shared<PointEnumerator::Entries>();
        copy->reserve(points_.size());
        for (const std::unique_ptr<ConnectionPoint>& point : points_) {
            copy->emplace_back(point.get());
        }
        entries = std::move(copy);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return PointEnumerator::Create(nullptr, IID_IEnumConnectionPoints, reinterpret_cast<void**>(points),
                                   std::move(entries), std::size_t{0});
}

}  // namespace platform::com
