// DispatchTable: the description of a dispatch interface's members that IDispatch works from, as
// there are no type libraries. Each member is declared from a member-function pointer, stating its
// name and DISPID once; argument and result types come from the C++ signature.
//
//     class Scale final : public ComObject<Scale, DispatchImpl<Scale, IScale>> {
//     public:
//         static const DispatchTable<Scale>& dispatchTable()
//         {
//             static const DispatchTable<Scale> table{
//                 property(u"Name", 1, &Scale::get_Name, &Scale::put_Name),       // (BSTR*) and (BSTR)
//                 property(u"Count", 2, &Scale::get_Count),                        // read-only (LONG*)
//                 property(u"Visible", 3, &Scale::get_Visible, &Scale::put_Visible, boolValue),
//                 property(u"Owner", 4, &Scale::get_Owner, &Scale::put_Owner),     // (IOwner**), (IOwner*)
//                 method(u"Clone", 1001, &Scale::Clone, deepDefault),              // (VARIANT_BOOL, IScale**)
//                 method(u"Find", 5, &Scale::Find, defaults<0, u"">),              // (BSTR, LONG, BSTR, LONG*)
//                 method(u"Statement", 6, &Scale::Statement, optionalArgs<2>),     // (VARIANT, VARIANT*, BSTR*)
//             };
//             return table;
//         }
//
//     An event sink's table: method(u"OnAdding", 6, &Sink::OnAdding, noResult)
//     for HRESULT OnAdding(LONG kind, IDispatch* item, LONG* ErrorCode, VARIANT* ErrorInfo).
//
// Signatures: every member returns HRESULT. In-parameters may be short, LONG, LONGLONG, the
// unsigned integers, float, double, CY, BSTR, VARIANT (by value, const VARIANT& or const VARIANT*)
// and interface pointers (an argument is queried for the parameter's interface). The last
// parameter is the result when it points at one of those types (LONG*, BSTR*, VARIANT*, IFoo**);
// an interface derived from IDispatch is returned as VT_DISPATCH, any other as VT_UNKNOWN. Every
// other such pointer is a by-reference argument: the caller passes VT_BYREF|VT_x, or a
// VT_BYREF|VT_VARIANT whose VARIANT is first made a VT_x in place (empty becomes zero, anything
// else is coerced), and the member writes through to the caller's storage. By-reference interfaces
// are IUnknown** or IDispatch**. A property get ends in its result; a put's last parameter is its
// value, read even when declared VARIANT*.
//
// By-reference BSTR*, VARIANT* and interface arguments are in-out: the member finds the caller's
// current value (empty for a fresh variable) and frees or releases it before writing a new one;
// the caller owns whatever is there after the call, whether it failed or not.
//
// property(name, id, get, put) declares both accessors under one name and DISPID, property(name,
// id, get) a read-only one. A put that takes an interface pointer is a put by reference (Set
// x.Owner = y) which a plain put of an object reaches as well, as scripting clients send either.
// Its options only name types and apply to both accessors, whose positions agree (the value is the
// get's result and the put's last parameter). Accessors with optional or defaulted parameters are
// declared apart, with propertyGet, propertyPut and propertyPutRef (which only a put by reference
// reaches).
//
// Options after the member pointer:
//   optionalArgs<N>   the last N arguments may be left out or passed as VT_ERROR
//                     DISP_E_PARAMNOTFOUND: a VARIANT then arrives as that VT_ERROR, a by-reference
//                     parameter as nullptr; any other parameter needs a default.
//   defaults<V...>    defaults for the last arguments, which become optional: a number or true/false
//                     (VARIANT_BOOL, short, LONG...), u"text" (BSTR: the member gets a string of
//                     its own, valid during the call) or nullptr (interface). Checked when compiled.
//   deepDefault       the last argument is a VARIANT_BOOL defaulting to true (Clone's deep flag).
//   boolAt<I...>      parameters at these positions (0-based, the result counted) are VARIANT_BOOL,
//                     which is the same C++ type as short and cannot be told apart otherwise.
//   dateAt<I...>      the same for DATE, which is a double.
//   boolValue, dateValue   the same for the last parameter: a property's value, a method's result.
//   noResult          the last parameter is no result: every pointer is a by-reference argument.
//
// Names are matched without regard to ASCII case. problems() lists what makes a table unsound: a
// DISPID under two names, a name under two DISPIDs, one kind of member twice under a DISPID, an
// entry without a name or member. A debug build aborts with that list when such a table is built,
// so a drifted table fails the first time its class is used; DispatchTable::unchecked builds one
// without the check, for tests of the check itself.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchArgument.h"
#include "platform/com/DispatchOptions.h"

namespace platform::com {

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
    WORD kind;       // one of DISPATCH_METHOD, _PROPERTYGET, _PROPERTYPUT, _PROPERTYPUTREF
    WORD answers;    // the Invoke flags that reach it: its kind, for an object put of property() also _PROPERTYPUT
    BYTE arguments;  // in and by-reference parameters; the result is not an argument
    BYTE optionalArguments;  // how many of the last arguments may be left out
    detail::DispatchThunk thunk;
    detail::ErasedMethod method;
};

// The class-independent table: lookup by name and DISPID, argument checks, error reporting, and
// the check that the table is sound.
class PLATFORM_COM_API DispatchTableBase {
public:
    DispatchTableBase(const DispatchTableBase&) = delete;
    DispatchTableBase& operator=(const DispatchTableBase&) = delete;

    // GetIDsOfNames: the first name is the member, the rest would be parameter names, which are
    // not supported and answer DISPID_UNKNOWN.
    HRESULT idsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept;
    // The DISPID of a member name, or DISPID_UNKNOWN.
    DISPID idOf(std::u16string_view name) const noexcept;

    // Readable descriptions of what makes this table unsound; empty when it is sound.
    std::vector<std::string> problems() const;
    static std::vector<std::string> problemsOf(std::span<const DispatchEntry> entries);
    // Sorted by DISPID; a get and a put sharing one keep their declared order.
    std::span<const DispatchEntry> entries() const noexcept { return entries_; }

protected:
    explicit DispatchTableBase(std::vector<DispatchEntry> entries);
    ~DispatchTableBase();

    // Writes the problems to stderr, naming the table's class, and aborts when there are any.
    void requireSound(const char* className) const noexcept;

    // object must be of the class the table's thunks were made for (DispatchTable<Object> sees to it).
    HRESULT invoke(void* object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) const noexcept;

    // The commonest late-bound call, a property get without arguments and without exception
    // information asked for, is answered inline in the calling class's own code: the call into
    // the runtime library and invoke's general checks cost more than the get itself. nullptr for
    // every other call, which takes invoke's whole path (with the same outcome for these).
    const DispatchEntry* plainPropertyGet(DISPID id, REFIID riid, WORD flags, const DISPPARAMS* params,
                                          const EXCEPINFO* excepInfo) const noexcept
    {
        if (params == nullptr || params->cArgs != 0 || params->cNamedArgs != 0 || excepInfo != nullptr ||
            (flags & DISPATCH_PROPERTYGET) == 0 || !isNullIid(riid)) {
            return nullptr;
        }
        const auto it = std::ranges::lower_bound(entries_, id, {}, &DispatchEntry::id);
        // The first entry of the DISPID must be the get: otherwise invoke picks among them.
        if (it == entries_.end() || it->id != id || it->kind != DISPATCH_PROPERTYGET || it->arguments != 0) {
            return nullptr;
        }
        return &*it;
    }
    // IID_NULL is all zeros; two word compares instead of sixteen byte compares on every Invoke.
    static bool isNullIid(const GUID& iid) noexcept
    {
        static_assert(sizeof(GUID) == 2 * sizeof(std::uint64_t));
        std::uint64_t words[2];
        std::memcpy(words, &iid, sizeof(words));
        return (words[0] | words[1]) == 0;
    }
    // VariantInit, written out: this is on the path of every property get.
    static void initResult(VARIANT* result) noexcept
    {
        if (result != nullptr) {
            result->vt = VT_EMPTY;
            result->wReserved1 = result->wReserved2 = result->wReserved3 = 0;
        }
    }
    // Members must not throw; should one, the exception stops here.
    static HRESULT callMember(const DispatchEntry& entry, void* object, detail::DispatchCall& call) noexcept
    {
        try {
            return entry.thunk(object, entry.method, call);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    std::vector<DispatchEntry> entries_;  // sorted by DISPID
    std::vector<std::size_t> byName_;     // indexes into entries_, sorted by name without case
};

namespace detail {

template <typename T>
using Pointee = std::remove_pointer_t<T>;

// Object is the table's class, Class the one that declares the member (Object or a base of it).
template <typename Object, typename Class, WORD Kind, typename OptionList, typename... P>
struct Thunk {
    using Options = OptionTraits<OptionList>;
    using Method = HRESULT (Class::*)(P...);
    static_assert(sizeof(Method) == sizeof(ErasedMethod), "member-function pointers of one size");
    using Params = std::tuple<P...>;
    template <std::size_t I>
    using Param = std::tuple_element_t<I, Params>;

    static constexpr bool isPut = Kind == DISPATCH_PROPERTYPUT || Kind == DISPATCH_PROPERTYPUTREF;
    static constexpr std::size_t paramCount = sizeof...(P);
    static constexpr bool withResult = [] {
        if constexpr (isPut || Options::noResult || paramCount == 0) {
            return false;
        } else {
            return OutPointer<Param<paramCount - 1>>;
        }
    }();
    static constexpr std::size_t argCount = paramCount - (withResult ? 1 : 0);
    static constexpr std::size_t optionalCount =
        Options::optionalCount > Options::defaultCount ? Options::optionalCount : Options::defaultCount;
    static_assert(optionalCount <= argCount, "more optional arguments or defaults than arguments");
    static constexpr std::size_t firstOptional = argCount - optionalCount;
    static constexpr std::size_t firstDefault = argCount - Options::defaultCount;

    // A put's value is read even when declared as a pointer; other writable pointers are by reference.
    template <std::size_t I>
    static constexpr bool byRef = I < argCount && !(isPut && I + 1 == paramCount) && OutPointer<Param<I>>;

    template <std::size_t I>
    static constexpr VARTYPE varType() noexcept
    {
        constexpr bool pointed = byRef<I> || I == argCount;  // by reference or the result
        using Plain = std::conditional_t<pointed, Pointee<Param<I>>, Param<I>>;
        constexpr VARTYPE chosen =
            Options::overrideFor(ParameterPlace{static_cast<unsigned>(I), static_cast<unsigned>(paramCount - 1),
                                                argCount == 0 ? noArgument : static_cast<unsigned>(argCount - 1)});
        if constexpr (chosen == VT_BOOL) {
            static_assert(std::is_same_v<Plain, VARIANT_BOOL>,
                          "boolAt, boolValue or deepDefault names a parameter that is not VARIANT_BOOL");
            return VT_BOOL;
        } else if constexpr (chosen == VT_DATE) {
            static_assert(std::is_same_v<Plain, DATE>, "dateAt or dateValue names a parameter that is not DATE");
            return VT_DATE;
        } else if constexpr (pointed) {
            return outVarType<Plain>();
        } else {
            return inVarType<Plain>();
        }
    }

    template <std::size_t I>
    static constexpr DefaultValue defaultOf() noexcept
    {
        if constexpr (I >= firstDefault && !byRef<I>) {
            return Options::defaultAt(I - firstDefault);
        } else {
            return DefaultValue{};
        }
    }

    template <std::size_t I>
    using Argument = std::conditional_t<byRef<I>, ByRefArgument<Pointee<Param<I>>, varType<I>(), (I >= firstOptional)>,
                                        InArgument<Param<I>, varType<I>(), defaultOf<I>()>>;

    // Compile-time checks of argument I, with messages that say what to change.
    template <std::size_t I>
    static constexpr bool checkArgument() noexcept
    {
        if constexpr (byRef<I>) {
            using Target = Pointee<Param<I>>;
            static_assert(
                !InterfacePointer<Target> || std::is_same_v<Target, IUnknown*> || std::is_same_v<Target, IDispatch*>,
                "a by-reference interface parameter is IUnknown** or IDispatch**");
            static_assert(I < firstDefault, "a by-reference parameter takes no default (left out, it is nullptr)");
        } else {
            static_assert(inVarType<Param<I>>() != 0, "a parameter type that cannot cross IDispatch");
            if constexpr (I >= firstDefault) {
                static_assert(!VariantIn<Param<I>>,
                              "a VARIANT parameter takes no default: make it optional with optionalArgs");
                constexpr DefaultFit fit = defaultFit<Param<I>, varType<I>()>(defaultOf<I>());
                static_assert(fit != DefaultFit::notNull, "an interface parameter's default is nullptr");
                static_assert(fit != DefaultFit::notText, "a BSTR parameter's default is a u\"...\" text");
                static_assert(fit != DefaultFit::notBoolean,
                              "a VARIANT_BOOL parameter's default is true, false, VARIANT_TRUE or VARIANT_FALSE");
                static_assert(fit != DefaultFit::outOfRange,
                              "a whole-number parameter's default is a number in the parameter's range");
                static_assert(fit != DefaultFit::unsupportedType,
                              "defaults are for VARIANT_BOOL, whole-number, BSTR and interface parameters");
            } else if constexpr (I >= firstOptional) {
                static_assert(VariantIn<Param<I>>, "an optional parameter that is not a VARIANT needs a default");
            }
        }
        return true;
    }
    template <std::size_t... I>
    static constexpr bool checkArguments(std::index_sequence<I...>) noexcept
    {
        return (checkArgument<I>() && ...);
    }

    static constexpr bool check() noexcept
    {
        static_assert(Kind != DISPATCH_PROPERTYGET || withResult, "a property get ends in a result pointer");
        static_assert(!isPut || paramCount >= 1, "a property put takes its value as its last parameter");
        static_assert(argCount < 256, "too many parameters");
        return checkArguments(std::make_index_sequence<argCount>{});
    }

    // Not noexcept: should a member throw, Invoke catches it (no exception leaves a COM method).
    static HRESULT call(void* object, ErasedMethod erased, DispatchCall& call)
    {
        // Called on the declaring class itself rather than through a pointer-to-member converted to
        // Object: same effect, and the undefined-behaviour checker reads the latter wrongly.
        return callWith(static_cast<Class*>(static_cast<Object*>(object)), std::bit_cast<Method>(erased), call,
                        std::make_index_sequence<argCount>{});
    }

    template <std::size_t... I>
    static HRESULT callWith(Class* object, Method method, DispatchCall& call, std::index_sequence<I...>)
    {
        std::tuple<Argument<I>...> arguments;
        HRESULT hr = S_OK;
        static_cast<void>(((hr = std::get<I>(arguments).load(call, I), SUCCEEDED(hr)) && ...));
        if (FAILED(hr)) {
            return hr;
        }
        if constexpr (withResult) {
            OutArgument<Pointee<Param<argCount>>, varType<argCount>()> out;
            return out.finish((object->*method)(std::get<I>(arguments).get()..., out.slot()), call.result());
        } else {
            return (object->*method)(std::get<I>(arguments).get()...);
        }
    }
};

// A member as declared in a table, before it is bound to the table's class.
template <WORD Kind, typename Class, typename OptionList, typename... P>
struct MemberSpec {
    static constexpr std::size_t entryCount = 1;

    std::u16string_view name;
    DISPID id;
    HRESULT (Class::*method)(P...);
    WORD alsoAnswers = 0;  // Invoke flags besides Kind that reach the member

    template <typename Object>
    DispatchEntry bind() const noexcept
    {
        static_assert(std::is_base_of_v<Class, Object>, "the member belongs to another class");
        using T = Thunk<Object, Class, Kind, OptionList, P...>;
        static_assert(T::check());
        return DispatchEntry{name,
                             id,
                             Kind,
                             static_cast<WORD>(Kind | alsoAnswers),
                             static_cast<BYTE>(T::argCount),
                             static_cast<BYTE>(T::optionalCount),
                             &T::call,
                             std::bit_cast<ErasedMethod>(method)};
    }
    template <typename Object>
    void bindTo(DispatchEntry* out) const noexcept
    {
        out[0] = bind<Object>();
    }
};

// Both accessors of a property: one line of the table, two entries.
template <typename Get, typename Put>
struct PropertySpec {
    static constexpr std::size_t entryCount = 2;

    Get get;
    Put put;

    template <typename Object>
    void bindTo(DispatchEntry* out) const noexcept
    {
        out[0] = get.template bind<Object>();
        out[1] = put.template bind<Object>();
    }
};

template <typename T>
concept TableLine = requires
{
    {
        T::entryCount
        } -> std::convertible_to<std::size_t>;
};

// The value type a property's get and put exchange, with the forms a VARIANT may take merged.
template <typename T>
using PropertyValue = std::conditional_t<VariantIn<T>, VARIANT, T>;

template <typename GetParams, typename PutParams, std::size_t... I>
constexpr bool sameIndexes(std::index_sequence<I...>) noexcept
{
    return (std::is_same_v<std::tuple_element_t<I, GetParams>, std::tuple_element_t<I, PutParams>> && ...);
}

// Compile-time checks that a property's get and put describe one value.
template <typename GetParams, typename PutParams>
constexpr bool checkProperty() noexcept
{
    constexpr std::size_t count = std::tuple_size_v<GetParams>;
    static_assert(count >= 1 && count == std::tuple_size_v<PutParams>,
                  "a property's get ends in its result and its put in its value, after the same index parameters");
    if constexpr (count >= 1 && count == std::tuple_size_v<PutParams>) {
        using GetValue = std::remove_pointer_t<std::tuple_element_t<count - 1, GetParams>>;
        using PutValue = std::tuple_element_t<count - 1, PutParams>;
        static_assert(std::is_same_v<PropertyValue<GetValue>, PropertyValue<PutValue>> ||
                          (InterfacePointer<GetValue> && InterfacePointer<PutValue>),
                      "a property's get and put disagree on the value's type");
        static_assert(sameIndexes<GetParams, PutParams>(std::make_index_sequence<count - 1>{}),
                      "a property's get and put take different index parameters");
    }
    return true;
}

}  // namespace detail

// The table of class Object; declare it as a function-local static, as in the example above.
template <typename Object>
class DispatchTable final : public DispatchTableBase {
public:
    template <detail::TableLine... Lines>
    DispatchTable(const Lines&... lines) : DispatchTableBase(bindAll(lines...))
    {
#ifndef NDEBUG
        requireSound(typeid(Object).name());
#endif
    }

    // A table that is not checked when built, whatever the build: for tests of problems().
    template <detail::TableLine... Lines>
    static DispatchTable unchecked(const Lines&... lines)
    {
        return DispatchTable(Unchecked{}, lines...);
    }

    HRESULT invoke(Object& object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) const noexcept
    {
        if (const DispatchEntry* entry = plainPropertyGet(id, riid, flags, params, excepInfo)) {
            initResult(result);
            detail::DispatchCall call(nullptr, 0, lcid, result, argErr);
            return callMember(*entry, &object, call);
        }
        return DispatchTableBase::invoke(&object, id, riid, lcid, flags, params, result, excepInfo, argErr);
    }

private:
    struct Unchecked {};
    template <typename... Lines>
    DispatchTable(Unchecked, const Lines&... lines) : DispatchTableBase(bindAll(lines...))
    {
    }

    template <typename... Lines>
    static std::vector<DispatchEntry> bindAll(const Lines&... lines)
    {
        std::vector<DispatchEntry> entries((Lines::entryCount + ... + 0));
        DispatchEntry* next = entries.data();
        ((lines.template bindTo<Object>(next), next += Lines::entryCount), ...);
        return entries;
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
// For object-valued properties assigned by reference (Set x.Prop = obj); only a put by reference
// reaches it.
template <typename Class, typename... P, typename... Options>
constexpr auto propertyPutRef(std::u16string_view name, DISPID id, HRESULT (Class::*member)(P...), Options...) noexcept
{
    return detail::MemberSpec<DISPATCH_PROPERTYPUTREF, Class, std::tuple<Options...>, P...>{name, id, member};
}

// A read-only property.
template <typename Class, typename... G, typename... Options>
requires(!std::is_member_function_pointer_v<Options> &&
         ...) constexpr auto property(std::u16string_view name, DISPID id, HRESULT (Class::*get)(G...),
                                      Options... options) noexcept
{
    static_assert((detail::isValueTypeOption<Options> && ...),
                  "property() takes boolAt, dateAt, boolValue or dateValue; declare accessors with optional or "
                  "defaulted parameters with propertyGet and propertyPut");
    return propertyGet(name, id, get, options...);
}

// A property's get and put under one name and DISPID.
template <typename GetClass, typename... G, typename PutClass, typename... S, typename... Options>
constexpr auto property(std::u16string_view name, DISPID id, HRESULT (GetClass::*get)(G...),
                        HRESULT (PutClass::*put)(S...), Options...) noexcept
{
    static_assert((detail::isValueTypeOption<Options> && ...),
                  "property() takes boolAt, dateAt, boolValue or dateValue; declare accessors with optional or "
                  "defaulted parameters with propertyGet and propertyPut");
    static_assert(detail::checkProperty<std::tuple<G...>, std::tuple<S...>>());
    using PutValue = std::tuple_element_t<sizeof...(S) - 1, std::tuple<S...>>;
    constexpr bool byReference = detail::InterfacePointer<PutValue>;
    constexpr WORD putKind = byReference ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    using Get = detail::MemberSpec<DISPATCH_PROPERTYGET, GetClass, std::tuple<Options...>, G...>;
    using Put = detail::MemberSpec<putKind, PutClass, std::tuple<Options...>, S...>;
    return detail::PropertySpec<Get, Put>{Get{name, id, get},
                                          Put{name, id, put, byReference ? DISPATCH_PROPERTYPUT : WORD{0}}};
}

}  // namespace platform::com
