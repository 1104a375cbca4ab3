// DispatchTable: the description of a dispatch interface's members that IDispatch works from, as
// there are no type libraries. Each member is declared from a member-function pointer; its argument
// and result types come from the C++ signature.
//
//     class MorvathIcon final : public ComObject<MorvathIcon, DispatchImpl<MorvathIcon, _MorvathIcon>> {
//     public:
//         static const DispatchTable<MorvathIcon>& dispatchTable()
//         {
//             static const DispatchTable<MorvathIcon> table{
//                 method(u"GetIcon", 0x60030000, &MorvathIcon::GetIcon),  // HRESULT GetIcon(short, IPictureDisp**)
//                 propertyGet(u"Name", 1, &MorvathIcon::get_Name),        // HRESULT get_Name(BSTR*)
//                 propertyPut(u"Name", 1, &MorvathIcon::put_Name),        // HRESULT put_Name(BSTR)
//                 propertyGet(u"Visible", 2, &MorvathIcon::get_Visible, boolAt<0>),
//                 method(u"Find", 3, &MorvathIcon::Find, optionalArgs<1>),  // (BSTR, VARIANT, LONG*)
//             };
//             return table;
//         }
//         ...
//
// Signatures: every member returns HRESULT. In-parameters may be short, LONG, LONGLONG, the
// unsigned integers, float, double, CY, BSTR, VARIANT (by value, const VARIANT&, VARIANT* or const
// VARIANT*) and interface pointers (an argument is queried for the parameter's interface). A
// method's last parameter is its result when it points at one of those types (short*, LONG*, BSTR*,
// VARIANT*, IDispatch**, IFoo**...); an interface derived from IDispatch is returned as VT_DISPATCH,
// any other as VT_UNKNOWN. A property get must end in such a pointer; a property put has none.
//
// Options after the member pointer:
//   optionalArgs<N>   the last N in-parameters (VARIANTs) may be left out; they then arrive as
//                     VT_ERROR with scode DISP_E_PARAMNOTFOUND.
//   boolAt<I...>      parameters at these positions (0-based, the result counted) are VARIANT_BOOL,
//                     which is the same C++ type as short and cannot be told apart otherwise.
//   dateAt<I...>      the same for DATE, which is a double.
//
// Names are matched without regard to ASCII case. A property get and put share one DISPID.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchArgument.h"

namespace platform::com {

template <unsigned N>
struct OptionalArgs {
    static constexpr unsigned count = N;
};
template <VARTYPE Vt, unsigned... Positions>
struct VarTypeAt {
};

template <unsigned N>
inline constexpr OptionalArgs<N> optionalArgs{};
template <unsigned... Positions>
inline constexpr VarTypeAt<VT_BOOL, Positions...> boolAt{};
template <unsigned... Positions>
inline constexpr VarTypeAt<VT_DATE, Positions...> dateAt{};

namespace detail {

// Storage for any member-function pointer (they all have one size); each thunk copies it back
// into the type it was made from.
struct ErasedClass {};
using ErasedMethod = void (ErasedClass::*)();
using DispatchThunk = HRESULT (*)(void* object, ErasedMethod method, DispatchCall& call);

}  // namespace detail

// One member as Invoke sees it, independent of the class it belongs to.
struct DispatchEntry {
    std::u16string_view name;
    DISPID id;
    WORD kind;  // one of DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF
    BYTE inParams;
    BYTE optionalParams;
    detail::DispatchThunk thunk;
    detail::ErasedMethod method;
};

// The class-independent table: lookup by name and DISPID, argument checks, error reporting.
class PLATFORM_COM_API DispatchTableBase {
public:
    DispatchTableBase(const DispatchTableBase&) = delete;
    DispatchTableBase& operator=(const DispatchTableBase&) = delete;

    // GetIDsOfNames: the first name is the member, the rest would be parameter names, which are
    // not supported and answer DISPID_UNKNOWN.
    HRESULT idsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept;
    // The DISPID of a member name, or DISPID_UNKNOWN.
    DISPID idOf(std::u16string_view name) const noexcept;

protected:
    explicit DispatchTableBase(std::vector<DispatchEntry> entries);
    ~DispatchTableBase();

    // object must be of the class the table's thunks were made for (DispatchTable<Object> sees to it).
    HRESULT invoke(void* object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) const noexcept;

private:
    const DispatchEntry* find(DISPID id, WORD flags) const noexcept;

    std::vector<DispatchEntry> entries_;  // sorted by DISPID
};

namespace detail {

template <VARTYPE Vt, unsigned... Positions>
constexpr VARTYPE overrideAt(VarTypeAt<Vt, Positions...>, unsigned position) noexcept
{
    return ((Positions == position) || ...) ? Vt : 0;
}
template <unsigned N>
constexpr VARTYPE overrideAt(OptionalArgs<N>, unsigned) noexcept
{
    return 0;
}

template <typename OptionList>
struct OptionTraits;

template <typename... Options>
struct OptionTraits<std::tuple<Options...>> {
    static constexpr unsigned optional = [] {
        unsigned count = 0;
        (
            [&] {
                if constexpr (requires { Options::count; }) {
                    count += Options::count;
                }
            }(),
            ...);
        return count;
    }();

    // The VT_ type of parameter `position` of type T: the option naming it, else the type's own.
    template <typename T, unsigned Position, bool IsResult>
    static constexpr VARTYPE varTypeOf() noexcept
    {
        using Plain = std::conditional_t<IsResult, std::remove_pointer_t<T>, T>;
        constexpr VARTYPE chosen = [] {
            VARTYPE found = 0;
            static_cast<void>((((found = overrideAt(Options{}, Position)) != 0) || ...));
            return found;
        }();
        if constexpr (chosen == VT_BOOL) {
            static_assert(std::is_same_v<Plain, VARIANT_BOOL>, "boolAt names a parameter that is not VARIANT_BOOL");
            return VT_BOOL;
        } else if constexpr (chosen == VT_DATE) {
            static_assert(std::is_same_v<Plain, DATE>, "dateAt names a parameter that is not DATE");
            return VT_DATE;
        } else if constexpr (IsResult) {
            return outVarType<Plain>();
        } else {
            return inVarType<Plain>();
        }
    }
};

template <WORD Kind, typename... P>
constexpr bool hasResult() noexcept
{
    if constexpr (Kind == DISPATCH_PROPERTYPUT || Kind == DISPATCH_PROPERTYPUTREF || sizeof...(P) == 0) {
        return false;
    } else {
        return OutPointer<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
    }
}

// Object is the table's class, Class the one that declares the member (Object or a base of it).
template <typename Object, typename Class, WORD Kind, typename OptionList, typename... P>
struct Thunk {
    using Options = OptionTraits<OptionList>;
    using Method = HRESULT (Class::*)(P...);
    static_assert(sizeof(Method) == sizeof(ErasedMethod), "member-function pointers of one size");
    using Params = std::tuple<P...>;
    static constexpr bool withResult = hasResult<Kind, P...>();
    static constexpr std::size_t inCount = sizeof...(P) - (withResult ? 1 : 0);

    template <std::size_t I>
    using In = InArgument<std::tuple_element_t<I, Params>,
                          Options::template varTypeOf<std::tuple_element_t<I, Params>, I, false>()>;

    // Not noexcept: should a member throw, Invoke catches it (no exception leaves a COM method).
    static HRESULT call(void* object, ErasedMethod erased, DispatchCall& call)
    {
        // Called on the declaring class itself rather than through a pointer-to-member converted to
        // Object: same effect, and the undefined-behaviour checker reads the latter wrongly.
        return callWith(static_cast<Class*>(static_cast<Object*>(object)), std::bit_cast<Method>(erased), call,
                        std::make_index_sequence<inCount>{});
    }

    template <std::size_t... I>
    static HRESULT callWith(Class* object, Method method, DispatchCall& call, std::index_sequence<I...>)
    {
        std::tuple<In<I>...> in;
        HRESULT hr = S_OK;
        static_cast<void>(((hr = std::get<I>(in).load(call, I), SUCCEEDED(hr)) && ...));
        if (FAILED(hr)) {
            return hr;
        }
        if constexpr (withResult) {
            using Last = std::tuple_element_t<inCount, Params>;
            using Value = std::remove_pointer_t<Last>;
            OutArgument<Value, Options::template varTypeOf<Last, inCount, true>()> out;
            return out.finish((object->*method)(std::get<I>(in).get()..., out.slot()), call.result());
        } else {
            return (object->*method)(std::get<I>(in).get()...);
        }
    }
};

// A member as declared in a table, before it is bound to the table's class.
template <WORD Kind, typename Class, typename OptionList, typename... P>
struct MemberSpec {
    std::u16string_view name;
    DISPID id;
    HRESULT (Class::*method)(P...);

    template <typename Object>
    DispatchEntry bind() const noexcept
    {
        static_assert(std::is_base_of_v<Class, Object>, "the member belongs to another class");
        using T = Thunk<Object, Class, Kind, OptionList, P...>;
        static_assert(Kind != DISPATCH_PROPERTYGET || T::withResult, "a property get ends in a result pointer");
        static_assert(T::inCount < 256, "too many parameters");
        checkParameters(std::make_index_sequence<T::inCount>{});
        constexpr unsigned optional = OptionTraits<OptionList>::optional;
        static_assert(optional <= T::inCount, "more optional arguments than parameters");
        checkOptional<T::inCount - optional>(std::make_index_sequence<optional>{});
        return DispatchEntry{name,
                             id,
                             Kind,
                             static_cast<BYTE>(T::inCount),
                             static_cast<BYTE>(optional),
                             &T::call,
                             std::bit_cast<ErasedMethod>(method)};
    }

private:
    template <std::size_t... I>
    static constexpr void checkParameters(std::index_sequence<I...>) noexcept
    {
        static_assert(((inVarType<std::tuple_element_t<I, std::tuple<P...>>>() != 0) && ...),
                      "a parameter type that cannot cross IDispatch (by-reference parameters other than "
                      "the result are not supported)");
    }
    template <std::size_t First, std::size_t... I>
    static constexpr void checkOptional(std::index_sequence<I...>) noexcept
    {
        static_assert((VariantIn<std::tuple_element_t<First + I, std::tuple<P...>>> && ...),
                      "only VARIANT parameters can be optional");
    }
};

}  // namespace detail

// The table of class Object; declare it as a function-local static, as in the example above.
template <typename Object>
class DispatchTable final : public DispatchTableBase {
public:
    template <typename... Members>
    DispatchTable(const Members&... members) : DispatchTableBase({members.template bind<Object>()...})
    {
    }

    HRESULT invoke(Object& object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) const noexcept
    {
        return DispatchTableBase::invoke(&object, id, riid, lcid, flags, params, result, excepInfo, argErr);
    }
};

template <typename Class, typename... P, typename... Options>
constexpr auto method(std::u16string_view name, DISPID id, HRESULT (Class::*member)(P...), Options...) noexcept
{
    return detail::MemberSpec<DISPATCH_METHOD, Class, std::tuple<Options...>, P...>{name, id, member};
}
template <typename Class, typename... P, typename... Options>
constexpr auto propertyGet(std::u16string_view name, DISPID id, HRESULT (Class::*member)(P...), Options...) noexcept
{
    return detail::MemberSpec<DISPATCH_PROPERTYGET, Class, std::tuple<Options...>, P...>{name, id, member};
}
template <typename Class, typename... P, typename... Options>
constexpr auto propertyPut(std::u16string_view name, DISPID id, HRESULT (Class::*member)(P...), Options...) noexcept
{
    return detail::MemberSpec<DISPATCH_PROPERTYPUT, Class, std::tuple<Options...>, P...>{name, id, member};
}
// For object-valued properties assigned by reference (Set x.Prop = obj).
template <typename Class, typename... P, typename... Options>
constexpr auto propertyPutRef(std::u16string_view name, DISPID id, HRESULT (Class::*member)(P...), Options...) noexcept
{
    return detail::MemberSpec<DISPATCH_PROPERTYPUTREF, Class, std::tuple<Options...>, P...>{name, id, member};
}

}  // namespace platform::com
