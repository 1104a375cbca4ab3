// The options a dispatch table line may carry after its member pointer (optional arguments,
// defaults, VARIANT_BOOL and DATE positions, members without a result), and how a member's
// parameters read them. DispatchTable.h documents their use; this header only defines them.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/Variant.h"

namespace platform::com {

template <unsigned N>
struct OptionalArgs {
    static constexpr unsigned count = N;
};
template <VARTYPE Vt, unsigned... Positions>
struct VarTypeAt {
};
// The last parameter (a property's value in both accessors, else a method's result) is of type Vt.
template <VARTYPE Vt>
struct ValueIs {
};
struct NoResult {};
struct DeepDefault {};

// A default value as a template argument: a whole number, true or false, nullptr, or a short
// u"..." text. Which parameter types each may fill is checked where the member is bound.
struct DefaultValue {
    enum class Kind : unsigned char { none, number, boolean, null, text };
    static constexpr std::size_t maxText = 31;

    Kind kind = Kind::none;
    long long number = 0;
    char16_t text[maxText + 1] = {};
    std::size_t length = 0;

    constexpr DefaultValue() noexcept = default;
    template <std::integral T>
    constexpr DefaultValue(T value) noexcept
        : kind(std::is_same_v<T, bool> ? Kind::boolean : Kind::number), number(static_cast<long long>(value))
    {
    }
    constexpr DefaultValue(std::nullptr_t) noexcept : kind(Kind::null) {}
    template <std::size_t N>
    constexpr DefaultValue(const char16_t (&literal)[N]) noexcept : kind(Kind::text), length(N - 1)
    {
        static_assert(N - 1 <= maxText, "a default text is at most 31 characters");
        for (std::size_t i = 0; i < N - 1; ++i) {
            text[i] = literal[i];
        }
    }

    constexpr std::u16string_view view() const noexcept { return {text, length}; }
};

template <DefaultValue... Values>
struct Defaults {
};

template <unsigned N>
inline constexpr OptionalArgs<N> optionalArgs{};
template <unsigned... Positions>
inline constexpr VarTypeAt<VT_BOOL, Positions...> boolAt{};
template <unsigned... Positions>
inline constexpr VarTypeAt<VT_DATE, Positions...> dateAt{};
inline constexpr ValueIs<VT_BOOL> boolValue{};
inline constexpr ValueIs<VT_DATE> dateValue{};
inline constexpr NoResult noResult{};
template <DefaultValue... Values>
inline constexpr Defaults<Values...> defaults{};
inline constexpr DeepDefault deepDefault{};

namespace detail {

template <typename Option>
inline constexpr bool isDispatchOption = false;
template <unsigned N>
inline constexpr bool isDispatchOption<OptionalArgs<N>> = true;
template <VARTYPE Vt, unsigned... Positions>
inline constexpr bool isDispatchOption<VarTypeAt<Vt, Positions...>> = true;
template <VARTYPE Vt>
inline constexpr bool isDispatchOption<ValueIs<Vt>> = true;
template <>
inline constexpr bool isDispatchOption<NoResult> = true;
template <DefaultValue... Values>
inline constexpr bool isDispatchOption<Defaults<Values...>> = true;
template <>
inline constexpr bool isDispatchOption<DeepDefault> = true;

// The options property() passes to both accessors: those that only name types, whose positions
// mean the same in the get and the put.
template <typename Option>
inline constexpr bool isValueTypeOption = false;
template <VARTYPE Vt, unsigned... Positions>
inline constexpr bool isValueTypeOption<VarTypeAt<Vt, Positions...>> = true;
template <VARTYPE Vt>
inline constexpr bool isValueTypeOption<ValueIs<Vt>> = true;

// Where a parameter stands: its position, the member's last parameter, its last dispatch argument
// (noArgument when it has none).
inline constexpr unsigned noArgument = ~0u;
struct ParameterPlace {
    unsigned position;
    unsigned lastParameter;
    unsigned lastArgument;
};

// The VT_ type an option gives a parameter place, 0 for none.
template <typename Option>
constexpr VARTYPE overrideAt(const Option&, ParameterPlace) noexcept
{
    return 0;
}
template <VARTYPE Vt, unsigned... Positions>
constexpr VARTYPE overrideAt(const VarTypeAt<Vt, Positions...>&, ParameterPlace place) noexcept
{
    return ((Positions == place.position) || ...) ? Vt : 0;
}
template <VARTYPE Vt>
constexpr VARTYPE overrideAt(const ValueIs<Vt>&, ParameterPlace place) noexcept
{
    return place.position == place.lastParameter ? Vt : 0;
}
constexpr VARTYPE overrideAt(const DeepDefault&, ParameterPlace place) noexcept
{
    return place.position == place.lastArgument ? VT_BOOL : 0;
}

template <typename Option>
struct DefaultsOf {
    static constexpr std::array<DefaultValue, 0> values{};
    static constexpr unsigned lists = 0;
};
template <DefaultValue... Values>
struct DefaultsOf<Defaults<Values...>> {
    static constexpr std::array<DefaultValue, sizeof...(Values)> values{Values...};
    static constexpr unsigned lists = 1;
};
template <>
struct DefaultsOf<DeepDefault> {
    static constexpr std::array<DefaultValue, 1> values{DefaultValue(true)};
    static constexpr unsigned lists = 1;
};

template <typename OptionList>
struct OptionTraits;

template <typename... Options>
struct OptionTraits<std::tuple<Options...>> {
    static_assert((isDispatchOption<Options> && ...),
                  "not a dispatch table option: use optionalArgs, defaults, deepDefault, boolAt, dateAt, boolValue, "
                  "dateValue or noResult");
    static_assert((DefaultsOf<Options>::lists + ... + 0u) <= 1,
                  "one defaults list (defaults or deepDefault) per member");

    static constexpr bool noResult = (std::is_same_v<Options, NoResult> || ...);
    static constexpr unsigned optionalCount = [] {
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
    static constexpr std::size_t defaultCount = (DefaultsOf<Options>::values.size() + ... + 0u);

    // The default of the i-th of the defaulted (last) arguments.
    static constexpr DefaultValue defaultAt(std::size_t i) noexcept
    {
        DefaultValue found;
        (
            [&] {
                if constexpr (DefaultsOf<Options>::values.size() != 0) {
                    found = DefaultsOf<Options>::values[i];
                }
            }(),
            ...);
        return found;
    }

    // The VT_ type an option names for a place, 0 when none does.
    static constexpr VARTYPE overrideFor(ParameterPlace place) noexcept
    {
        VARTYPE found = 0;
        static_cast<void>(place);  // unused when there are no options
        static_cast<void>((((found = overrideAt(Options{}, place)) != 0) || ...));
        return found;
    }
};

}  // namespace detail

}  // namespace platform::com
