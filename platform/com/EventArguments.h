// EventArguments: the VARIANTs of one event, made from plain C++ values, so that no class fills a
// VARIANT by hand to raise an event. Built on the stack in natural order (first parameter first);
// the strings it had to allocate are freed when it goes out of scope, everything else is borrowed
// from the caller for the length of the firing.
//
//     C++ value                                    VARIANT
//     LONG, int, an enumeration                    VT_I4
//     short                                        VT_I2
//     Bool{b} (VARIANT_BOOL is a short too)        VT_BOOL
//     double                                       VT_R8
//     BSTR, ComBstr                                VT_BSTR, borrowed
//     std::u16string_view, std::u16string, u"…"   VT_BSTR, allocated here and freed afterwards
//     IDispatch* (or derived), ComPtr of one       VT_DISPATCH, borrowed
//     any other interface pointer or ComPtr        VT_UNKNOWN, borrowed
//     const VARIANT&, ComVariant                   as it is, borrowed
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

namespace platform::com {

// A Boolean event argument: VARIANT_BOOL is the same C++ type as short and needs a name of its own.
struct Bool {
    bool value;
};

namespace detail {

template <typename T>
struct IsComPtr : std::false_type {
};
template <typename T>
struct IsComPtr<ComPtr<T>> : std::true_type {
    using Interface = T;
};

template <typename T>
void setInterface(VARIANT& out, T* pointer) noexcept
{
    if constexpr (std::is_base_of_v<IDispatch, T>) {
        out.vt = VT_DISPATCH;
        out.pdispVal = pointer;
    } else {
        out.vt = VT_UNKNOWN;
        out.punkVal = pointer;
    }
}

// Fills `out` from value; answers whether `out` now owns a string that must be freed. A string that
// cannot be allocated leaves E_OUTOFMEMORY in hr.
template <typename T>
bool toEventArgument(VARIANT& out, const T& value, HRESULT& hr) noexcept
{
    using Plain = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Plain, Bool>) {
        out.vt = VT_BOOL;
        out.boolVal = value.value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<Plain, short>) {
        out.vt = VT_I2;
        out.iVal = value;
    } else if constexpr (std::is_same_v<Plain, bool>) {
        static_assert(!std::is_same_v<Plain, bool>, "pass a Boolean event argument as Bool{value}");
    } else if constexpr (std::is_enum_v<Plain> || (std::is_integral_v<Plain> && sizeof(Plain) <= sizeof(LONG))) {
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(value);
    } else if constexpr (std::is_same_v<Plain, double>) {
        out.vt = VT_R8;
        out.dblVal = value;
    } else if constexpr (std::is_same_v<Plain, BSTR>) {
        out.vt = VT_BSTR;
        out.bstrVal = value;
    } else if constexpr (std::is_same_v<Plain, ComBstr>) {
        out.vt = VT_BSTR;
        out.bstrVal = value.get();
    } else if constexpr (std::is_convertible_v<const Plain&, std::u16string_view>) {
        const std::u16string_view text(value);
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (out.bstrVal == nullptr) {
            hr = E_OUTOFMEMORY;
            out.vt = VT_EMPTY;
            return false;
        }
        return true;
    } else if constexpr (std::is_pointer_v<Plain> && std::is_base_of_v<IUnknown, std::remove_pointer_t<Plain>>) {
        setInterface(out, value);
    } else if constexpr (IsComPtr<Plain>::value) {
        setInterface(out, value.get());
    } else if constexpr (std::is_same_v<Plain, VARIANT>) {
        out = value;
    } else if constexpr (std::is_same_v<Plain, ComVariant>) {
        out = value.get();
    } else {
        static_assert(sizeof(Plain) == 0, "no event argument type for this C++ type");
    }
    return false;
}

}  // namespace detail

// The arguments of one firing; Extra more slots follow them for the caller (the by-reference
// ErrorCode and ErrorInfo of a before-change event).
template <std::size_t Count, std::size_t Extra = 0>
class EventArguments {
public:
    template <typename... Values>
    explicit EventArguments(const Values&... values) noexcept
    {
        static_assert(sizeof...(Values) == Count, "one value per argument");
        std::size_t index = 0;
        ((owned_[index] = detail::toEventArgument(args_[index], values, status_), ++index), ...);
    }
    ~EventArguments()
    {
        for (std::size_t i = 0; i < Count; ++i) {
            if (owned_[i]) {
                SysFreeString(args_[i].bstrVal);
            }
        }
    }
    EventArguments(const EventArguments&) = delete;
    EventArguments& operator=(const EventArguments&) = delete;

    // E_OUTOFMEMORY when a string could not be made; the event must not be fired then.
    HRESULT status() const noexcept { return status_; }
    VARIANT& extra(std::size_t index) noexcept { return args_[Count + index]; }
    std::span<const VARIANT> all() const noexcept { return {args_.data(), Count + Extra}; }
    std::span<const VARIANT> inputs() const noexcept { return {args_.data(), Count}; }

private:
    std::array<VARIANT, Count + Extra> args_{};  // zeroed: VT_EMPTY
    std::array<bool, Count + 1> owned_{};
    HRESULT status_ = S_OK;
};

}  // namespace platform::com
