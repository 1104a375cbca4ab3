// The argument side of table-driven dispatch: how one Invoke's VARIANTs become the C++ parameters
// of a member and how its out value becomes Invoke's result. The templates here only pick a VT_
// type per C++ type and read the matching union member; dereferencing, coercion and interface
// queries are done once, in DispatchArgument.cpp. Used through DispatchTable.h, not directly.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchOptions.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantChange.h"

namespace platform::com::detail {

// One in-argument as a plain VARIANT of the wanted type: a view of the caller's value when it
// already has that type (no copy, no allocation), else a converted value or default this object owns.
class PLATFORM_COM_API DispatchArgument {
public:
    DispatchArgument() noexcept { value_.vt = VT_EMPTY; }
    DispatchArgument(const DispatchArgument&) = delete;
    DispatchArgument& operator=(const DispatchArgument&) = delete;
    ~DispatchArgument()
    {
        if (owned_) {
            VariantClear(&value_);
        }
    }

    // vt is a plain VT_ type, or VT_VARIANT to take the argument as it is (by-reference ones followed).
    HRESULT load(const VARIANT& argument, VARTYPE vt, LCID lcid) noexcept;
    // A missing optional argument, as the dispatch convention spells it.
    void setMissing() noexcept;
    // A default standing in for a missing argument: a value that owns nothing, or a text.
    void setValue(const VARIANT& plain) noexcept;
    HRESULT setText(std::u16string_view text) noexcept;
    const VARIANT& get() const noexcept { return *view_; }

private:
    VARIANT value_;
    const VARIANT* view_ = &value_;
    bool owned_ = false;
};

// What one Invoke carries from the table into a member's thunk: the arguments (reversed, as in
// DISPPARAMS), the locale for coercion, and where a failing argument's position goes.
class PLATFORM_COM_API DispatchCall {
public:
    DispatchCall(const VARIANT* reversedArgs, UINT count, LCID lcid, VARIANT* result, UINT* argErr) noexcept
        : args_(reversedArgs), count_(count), lcid_(lcid), result_(result), argErr_(argErr)
    {
    }

    // Parameter `index` in natural order as vt; one beyond the arguments given is a missing optional.
    HRESULT load(unsigned index, VARTYPE vt, DispatchArgument& out) noexcept;
    // Parameter `index` queried for iid: a new reference in *out, or nullptr for a null pointer.
    HRESULT loadInterface(unsigned index, REFIID iid, void** out) noexcept;
    // Where by-reference parameter `index` of type vt lives: the caller's VT_BYREF|vt storage, or the
    // value inside the caller's VT_BYREF|VT_VARIANT, which is first made a vt (VT_EMPTY becomes
    // vt's zero, anything else is coerced in place).
    HRESULT loadReference(unsigned index, VARTYPE vt, void** out) noexcept;
    // Left out: beyond the arguments given, or passed as VT_ERROR DISP_E_PARAMNOTFOUND.
    bool missing(unsigned index) const noexcept;

    VARIANT* result() const noexcept { return result_; }
    // True when the call failed on an argument rather than in the member.
    bool argumentFailed() const noexcept { return argumentFailed_; }

private:
    HRESULT fail(unsigned index, HRESULT hr) noexcept;

    const VARIANT* args_;
    UINT count_;
    LCID lcid_;
    VARIANT* result_;
    UINT* argErr_;
    bool argumentFailed_ = false;
};

// The VT_ type each supported C++ type travels as; 0 for types that cannot cross IDispatch.
// short is also VARIANT_BOOL and double also DATE: a table entry says so with boolAt/dateAt.
template <typename T>
inline constexpr VARTYPE plainVarType = 0;
template <>
inline constexpr VARTYPE plainVarType<short> = VT_I2;
template <>
inline constexpr VARTYPE plainVarType<std::int32_t> = VT_I4;
template <>
inline constexpr VARTYPE plainVarType<std::int64_t> = VT_I8;
template <>
inline constexpr VARTYPE plainVarType<unsigned char> = VT_UI1;
template <>
inline constexpr VARTYPE plainVarType<unsigned short> = VT_UI2;
template <>
inline constexpr VARTYPE plainVarType<std::uint32_t> = VT_UI4;
template <>
inline constexpr VARTYPE plainVarType<std::uint64_t> = VT_UI8;
template <>
inline constexpr VARTYPE plainVarType<float> = VT_R4;
template <>
inline constexpr VARTYPE plainVarType<double> = VT_R8;
template <>
inline constexpr VARTYPE plainVarType<CY> = VT_CY;
template <>
inline constexpr VARTYPE plainVarType<BSTR> = VT_BSTR;

template <typename T>
concept InterfacePointer = std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>;

template <typename T>
concept VariantIn = std::is_same_v<T, VARIANT> || std::is_same_v<T, const VARIANT&> || std::is_same_v<T, VARIANT*> ||
    std::is_same_v<T, const VARIANT*>;

// What a C++ in-parameter type travels as by default; VT_VARIANT and VT_UNKNOWN stand for "any
// VARIANT" and "an interface", 0 for unsupported.
template <typename T>
constexpr VARTYPE inVarType() noexcept
{
    if constexpr (VariantIn<T>) {
        return VT_VARIANT;
    } else if constexpr (InterfacePointer<T>) {
        return VT_UNKNOWN;
    } else {
        return plainVarType<T>;
    }
}

// Out-parameter pointee types: the plain ones, BSTR, VARIANT and interface pointers.
template <typename T>
constexpr VARTYPE outVarType() noexcept
{
    if constexpr (std::is_same_v<T, VARIANT>) {
        return VT_VARIANT;
    } else if constexpr (InterfacePointer<T>) {
        return std::is_base_of_v<IDispatch, std::remove_pointer_t<T>> ? VT_DISPATCH : VT_UNKNOWN;
    } else {
        return plainVarType<T>;
    }
}

// The last parameter is the result when it points at something a result can be.
template <typename T>
concept OutPointer =
    std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>> && outVarType<std::remove_pointer_t<T>>() != 0;

// The union member that holds a value of type vt.
template <VARTYPE Vt>
constexpr auto& field(VARIANT& v) noexcept
{
    if constexpr (Vt == VT_I2) {
        return v.iVal;
    } else if constexpr (Vt == VT_BOOL) {
        return v.boolVal;
    } else if constexpr (Vt == VT_I4) {
        return v.lVal;
    } else if constexpr (Vt == VT_I8) {
        return v.llVal;
    } else if constexpr (Vt == VT_UI1) {
        return v.bVal;
    } else if constexpr (Vt == VT_UI2) {
        return v.uiVal;
    } else if constexpr (Vt == VT_UI4) {
        return v.ulVal;
    } else if constexpr (Vt == VT_UI8) {
        return v.ullVal;
    } else if constexpr (Vt == VT_R4) {
        return v.fltVal;
    } else if constexpr (Vt == VT_R8) {
        return v.dblVal;
    } else if constexpr (Vt == VT_DATE) {
        return v.date;
    } else if constexpr (Vt == VT_CY) {
        return v.cyVal;
    } else {
        static_assert(Vt == VT_BSTR, "no union member for this VT_ type");
        return v.bstrVal;
    }
}

// Why a default cannot fill a parameter of type T travelling as Vt; fits when it can.
enum class DefaultFit { fits, notNull, notText, notBoolean, outOfRange, unsupportedType };

template <typename T, VARTYPE Vt>
constexpr DefaultFit defaultFit(const DefaultValue& value) noexcept
{
    using Kind = DefaultValue::Kind;
    if constexpr (InterfacePointer<T>) {
        return value.kind == Kind::null ? DefaultFit::fits : DefaultFit::notNull;
    } else if constexpr (Vt == VT_BSTR) {
        return value.kind == Kind::text ? DefaultFit::fits : DefaultFit::notText;
    } else if constexpr (Vt == VT_BOOL) {
        const bool fits =
            value.kind == Kind::boolean || (value.kind == Kind::number && (value.number == 0 || value.number == -1));
        return fits ? DefaultFit::fits : DefaultFit::notBoolean;
    } else if constexpr (std::is_integral_v<T> && Vt != VT_DATE) {
        return value.kind == Kind::number && std::in_range<T>(value.number) ? DefaultFit::fits : DefaultFit::outOfRange;
    } else {
        return DefaultFit::unsupportedType;
    }
}

// Holds in-parameter T, loaded as Vt, for the length of one call; Default (when it has a kind)
// stands in for the argument when it is left out.
template <typename T, VARTYPE Vt, DefaultValue Default = DefaultValue{}>
class InArgument {
public:
    HRESULT load(DispatchCall& call, unsigned index) noexcept
    {
        if constexpr (Default.kind != DefaultValue::Kind::none) {
            if (call.missing(index)) {
                return useDefault();
            }
        }
        return call.load(index, Vt, argument_);
    }
    T get() const noexcept
    {
        if constexpr (std::is_same_v<T, VARIANT> || std::is_same_v<T, const VARIANT&>) {
            return argument_.get();
        } else if constexpr (std::is_same_v<T, VARIANT*> || std::is_same_v<T, const VARIANT*>) {
            // An in-VARIANT declared as a pointer: the callee reads it and must not free it.
            return const_cast<VARIANT*>(&argument_.get());
        } else {
            return field<Vt>(const_cast<VARIANT&>(argument_.get()));
        }
    }

private:
    HRESULT useDefault() noexcept
    {
        static_assert(defaultFit<T, Vt>(Default) == DefaultFit::fits, "the default does not fit the parameter");
        if constexpr (Vt == VT_BSTR) {
            return argument_.setText(Default.view());  // a string of its own, valid during the call
        } else {
            VARIANT value{};
            value.vt = Vt;
            if constexpr (Vt == VT_BOOL) {
                value.boolVal = Default.kind == DefaultValue::Kind::boolean
                                    ? (Default.number != 0 ? VARIANT_TRUE : VARIANT_FALSE)
                                    : static_cast<VARIANT_BOOL>(Default.number);
            } else {
                field<Vt>(value) = static_cast<T>(Default.number);
            }
            argument_.setValue(value);
            return S_OK;
        }
    }

    DispatchArgument argument_;
};

template <typename T, DefaultValue Default>
class InArgument<T*, VT_UNKNOWN, Default> {
public:
    HRESULT load(DispatchCall& call, unsigned index) noexcept
    {
        if constexpr (Default.kind != DefaultValue::Kind::none) {
            if (call.missing(index)) {
                return S_OK;  // the only default an interface takes is nullptr
            }
        }
        return call.loadInterface(index, iidOf<T>(), pointer_.putVoid());
    }
    T* get() const noexcept { return pointer_.get(); }

private:
    ComPtr<T> pointer_;
};

// A by-reference parameter: a pointer into the caller's storage, which the member writes through;
// nullptr for an optional one left out. Nothing is copied, so nothing is copied back or freed here.
template <typename T, VARTYPE Vt, bool Optional>
class ByRefArgument {
public:
    HRESULT load(DispatchCall& call, unsigned index) noexcept
    {
        if constexpr (Optional) {
            if (call.missing(index)) {
                return S_OK;
            }
        }
        void* target = nullptr;
        HRESULT hr = call.loadReference(index, Vt, &target);
        pointer_ = static_cast<T*>(target);
        return hr;
    }
    T* get() const noexcept { return pointer_; }

private:
    T* pointer_ = nullptr;
};

// The slot a member writes its result to, moved into Invoke's result on success and freed
// otherwise, so a caller that passes no result VARIANT leaks nothing.
template <typename T, VARTYPE Vt>
class OutArgument {
public:
    OutArgument() noexcept = default;
    OutArgument(const OutArgument&) = delete;
    OutArgument& operator=(const OutArgument&) = delete;
    ~OutArgument() { release(); }

    T* slot() noexcept { return &value_; }

    HRESULT finish(HRESULT hr, VARIANT* result) noexcept
    {
        if (SUCCEEDED(hr) && result != nullptr) {
            if constexpr (Vt == VT_VARIANT) {
                *result = value_;
                value_.vt = VT_EMPTY;
            } else if constexpr (Vt == VT_DISPATCH) {
                result->vt = VT_DISPATCH;
                result->pdispVal = static_cast<IDispatch*>(std::exchange(value_, nullptr));
            } else if constexpr (Vt == VT_UNKNOWN) {
                result->vt = VT_UNKNOWN;
                result->punkVal = static_cast<IUnknown*>(std::exchange(value_, nullptr));
            } else {
                result->vt = Vt;
                field<Vt>(*result) = std::exchange(value_, T{});
            }
        }
        return hr;
    }

private:
    void release() noexcept
    {
        if constexpr (Vt == VT_VARIANT) {
            VariantClear(&value_);
        } else if constexpr (Vt == VT_DISPATCH || Vt == VT_UNKNOWN) {
            if (value_ != nullptr) {
                value_->Release();
            }
        } else if constexpr (Vt == VT_BSTR) {
            SysFreeString(value_);
        }
    }

    T value_{};  // zero: VT_EMPTY, a null BSTR or a null interface
};

}  // namespace platform::com::detail
