// EventSink: the IDispatch a test's or a client's event sink answers with: no type information, no
// names, and the event dispinterface answered by the same pointer. Derived writes Invoke.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

namespace testsupport {

template <typename Derived>
class EventSink : public platform::com::ComObject<Derived, IDispatch> {
public:
    explicit EventSink(const IID& events) : events_(events) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

protected:
    ~EventSink() override = default;

private:
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        // The event dispinterface is IDispatch-shaped: the same pointer answers it.
        if (riid == events_) {
            this->AddRef();
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    const IID events_;
};

}  // namespace testsupport
