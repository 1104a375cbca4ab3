// The free-threaded marshaler: the IMarshal every component object aggregates to say "call me
// directly from any thread". There are no apartments, proxies or other processes here, so nothing
// is ever marshaled; the object exists so that QueryInterface(IID_IMarshal) finds it, as clients
// expect of free-threaded objects.
//
// Its methods clear their out-parameters and answer E_NOTIMPL, except DisconnectObject, which
// succeeds: with no connections there is nothing to disconnect.
#pragma once

#include <atomic>

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Stream.h"
#include "platform/com/Unknown.h"

// Destination contexts.
inline constexpr DWORD MSHCTX_LOCAL = 0;
inline constexpr DWORD MSHCTX_NOSHAREDMEM = 1;
inline constexpr DWORD MSHCTX_DIFFERENTMACHINE = 2;
inline constexpr DWORD MSHCTX_INPROC = 3;

// Marshaling flags.
inline constexpr DWORD MSHLFLAGS_NORMAL = 0;
inline constexpr DWORD MSHLFLAGS_TABLESTRONG = 1;
inline constexpr DWORD MSHLFLAGS_TABLEWEAK = 2;
inline constexpr DWORD MSHLFLAGS_NOPING = 4;

PLATFORM_COM_API extern const IID IID_IMarshal;

struct IMarshal : IUnknown {
    virtual HRESULT GetUnmarshalClass(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                      CLSID* pCid) = 0;
    virtual HRESULT GetMarshalSizeMax(REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext, DWORD mshlflags,
                                      DWORD* pSize) = 0;
    virtual HRESULT MarshalInterface(IStream* pStm, REFIID riid, void* pv, DWORD dwDestContext, void* pvDestContext,
                                     DWORD mshlflags) = 0;
    virtual HRESULT UnmarshalInterface(IStream* pStm, REFIID riid, void** ppv) = 0;
    virtual HRESULT ReleaseMarshalData(IStream* pStm) = 0;
    virtual HRESULT DisconnectObject(DWORD dwReserved) = 0;

protected:
    ~IMarshal() = default;
};

namespace platform::com {
template <typename Interface>
struct InterfaceId;
template <>
struct InterfaceId<IMarshal> {
    static const IID& get() noexcept { return IID_IMarshal; }
};
}  // namespace platform::com

// A new marshaler. With an outer (the aggregating object's controlling unknown) *marshaler is the
// non-delegating inner unknown the outer keeps and releases; without one it is a stand-alone
// object's IUnknown. E_POINTER for a null out-parameter.
PLATFORM_COM_C_API HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler);

namespace platform::com {

// The marshaler as a member of a component class, which then needs two lines:
//
//     HRESULT finalConstruct() noexcept override { return marshaler_.create(controllingUnknown()); }
//     HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return marshaler_.query(riid, ppv); }
//
// or, for an object that is seldom marshaled and often made (a value object), one line that
// aggregates the marshaler when IMarshal is first asked for:
//
//     HRESULT queryOther(REFIID riid, void** ppv) noexcept override
//     {
//         return marshaler_.query(riid, ppv, controllingUnknown());
//     }
//
// The member releases the marshaler when the object is destroyed.
class PLATFORM_COM_API AggregatedMarshaler {
public:
    AggregatedMarshaler() = default;
    ~AggregatedMarshaler() { reset(); }
    AggregatedMarshaler(const AggregatedMarshaler&) = delete;
    AggregatedMarshaler& operator=(const AggregatedMarshaler&) = delete;

    // Aggregates a new marshaler under controllingUnknown, releasing any earlier one.
    HRESULT create(IUnknown* controllingUnknown) noexcept;
    // IID_IMarshal from the marshaler; any other IID (or no marshaler yet) is E_NOINTERFACE.
    // *ppv is set on every path.
    HRESULT query(REFIID riid, void** ppv) noexcept;
    // The same, first aggregating the marshaler under controllingUnknown when there is none yet.
    // Safe when several threads ask first at once: one marshaler is kept, the others released.
    HRESULT query(REFIID riid, void** ppv, IUnknown* controllingUnknown) noexcept;
    // Releases the marshaler early, e.g. from a class's own cleanup step.
    void reset() noexcept;
    explicit operator bool() const noexcept { return inner_.load(std::memory_order_acquire) != nullptr; }

private:
    // Owned (one reference). Atomic because the lazy query may make it on any thread.
    std::atomic<IUnknown*> inner_{nullptr};
};

}  // namespace platform::com
