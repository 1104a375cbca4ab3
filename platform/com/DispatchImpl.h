// DispatchImpl: IDispatch over a DispatchTable, mixed into a class as one of ComObject's
// interfaces. Dual is the dual interface (or dispatch interface) the class implements; Derived
// provides a public `static const DispatchTable<Derived>& dispatchTable()`.
//
//     class MorvathIcon final : public ComClass<MorvathIcon, _MorvathIcon> {   // ComClass lists it
//     public:
//         static const DispatchTable<MorvathIcon>& dispatchTable();  // see DispatchTable.h
//         HRESULT GetIcon(short index, IPictureDisp** result) override;
//         ...
//     };
//
// QueryInterface answers both _MorvathIcon's IID and IID_IDispatch with the same pointer.
#pragma once

#include <type_traits>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"

namespace platform::com {

template <typename Derived, typename Dual>
class DispatchImpl : public Dual {
    static_assert(std::is_base_of_v<IDispatch, Dual>, "DispatchImpl implements an interface derived from IDispatch");

public:
    HRESULT GetTypeInfoCount(UINT* count) noexcept override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;  // no type libraries on this platform
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) noexcept override
    {
        if (typeInfo != nullptr) {
            *typeInfo = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) noexcept override
    {
        return Derived::dispatchTable().idsOfNames(riid, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) noexcept override
    {
        return Derived::dispatchTable().invoke(static_cast<Derived&>(*this), id, riid, lcid, flags, params, result,
                                               excepInfo, argErr);
    }

protected:
    DispatchImpl() = default;
    ~DispatchImpl() = default;
};

// In ComObject's interface list the mixin stands for its interface.
template <typename Derived, typename Dual>
struct InterfaceId<DispatchImpl<Derived, Dual>> : InterfaceId<Dual> {
};

}  // namespace platform::com
