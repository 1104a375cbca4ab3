// The free-threaded marshaler object and the member that lets a component class aggregate it.
#include "platform/com/FreeThreadedMarshaler.h"

#include "platform/com/ComObject.h"

// Gives a component an IMarshal that lives in a separate, aggregated object.
// CoCreateFreeThreadedMarshaler makes that inner object, AggregatedMarshaler owns its unknown in
// one atomic pointer, and query forwards IID_IMarshal to it. The pointer is changed only by atomic
// exchanges, so each reference taken out of it is released by the one thread that got it. An
// object either calls create first and then the two-argument query, or lets the three-argument
// query make the marshaler on demand.
const IID IID_IMarshal = platform::com::guid("{00000003-0000-0000-C000-000000000046}");

namespace platform::com {
namespace {

class FreeThreadedMarshaler final : public ComObject<FreeThreadedMarshaler, IMarshal> {
public:
    static constexpr bool aggregatable = true;

    HRESULT GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID* pCid) override
    {
        if (pCid != nullptr) {
            *pCid = CLSID_NULL;
        }
        return E_NOTIMPL;
    }

    HRESULT GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD* pSize) override
    {
        if (pSize != nullptr) {
            *pSize = 0;
        }
        return E_NOTIMPL;
    }

    HRESULT MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }

    HRESULT UnmarshalInterface(IStream*, REFIID, void** ppv) override
    {
        if (ppv != nullptr) {
            *ppv = nullptr;
        }
        return E_NOTIMPL;
    }

    HRESULT ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }

    HRESULT DisconnectObject(DWORD) override { return S_OK; }

private:
    // Constructor and destructor are private, so the base needs friendship to make and destroy the
    // object.
    friend class ComObject<FreeThreadedMarshaler, IMarshal>;
    FreeThreadedMarshaler() = default;
    ~FreeThreadedMarshaler() override = default;
};

}  // namespace

HRESULT AggregatedMarshaler::create(IUnknown* controllingUnknown) noexcept
{
    IUnknown* made = nullptr;
    const HRESULT hr = CoCreateFreeThreadedMarshaler(controllingUnknown, &made);
    // The member stops pointing at the earlier marshaler before its reference is dropped. The
    // exchange runs whatever hr is.
    if (IUnknown* earlier = inner_.exchange(made, std::memory_order_acq_rel)) {
        earlier->Release();
    }
    return hr;
}

HRESULT AggregatedMarshaler::query(REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    IUnknown* inner = inner_.load(std::memory_order_acquire);
    if (riid != IID_IMarshal || inner == nullptr) {
        return E_NOINTERFACE;
    }
    // The inner unknown answers for itself; asking the controlling unknown would lead back to this
    // query.
    return inner->QueryInterface(riid, ppv);
}

HRESULT AggregatedMarshaler::query(REFIID riid, void** ppv, IUnknown* controllingUnknown) noexcept
{
    // A null ppv or another IID makes no marshaler and gets its error from the two-argument query
    // below.
    if (ppv != nullptr && riid == IID_IMarshal && inner_.load(std::memory_order_acquire) == nullptr) {
        IUnknown* made = nullptr;
        // A failure leaves inner_ null, so the next request tries again.
        if (const HRESULT hr = CoCreateFreeThreadedMarshaler(controllingUnknown, &made); FAILED(hr)) {
            *ppv = nullptr;
            return hr;
        }
        // acq_rel: the winner publishes its marshaler; a loser sees the winner's and drops its own.
        IUnknown* expected = nullptr;
        // On success the reference in made passes to inner_. If two threads both loaded null, the
        // second finds expected no longer matching and still owns its own.
        if (!inner_.compare_exchange_strong(expected, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
            made->Release();
        }
    }
    return query(riid, ppv);
}

void AggregatedMarshaler::reset() noexcept
{
    // Most objects never made one: a load spares them the exchange.
    if (inner_.load(std::memory_order_acquire) == nullptr) {
        return;
    }
    // Another reset may have come between the load and here, so the result is tested again.
    if (IUnknown* inner = inner_.exchange(nullptr, std::memory_order_acq_rel)) {
        inner->Release();
    }
}

}  // namespace platform::com

HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler)
{
    return platform::com::FreeThreadedMarshaler::Create(outer, IID_IUnknown, reinterpret_cast<void**>(marshaler));
}
