// valueproperties: the one table that describes a value class's properties. Each line states a
// property's DISPID, name, kind, default, XML element name, its get_/put_ accessors on the dual
// interface and how a null out-pointer of the getter is answered; the lines stand in compare and
// copy order. Cloneable (cloneable.h) builds the dispatch entries, the storage, the accessors'
// bodies, Clone, CopyTo and Equals from it, so none of these facts is written twice.
//
//     inline constexpr auto pageRequestContextProperties = std::tuple{
//         valueobject::objectProperty(1, u"RequestContext", &IPQXPageRequestContext::get_RequestContext,
//                                     &IPQXPageRequestContext::put_RequestContext).reported(),
//         valueobject::longProperty(2, u"PageNumber", &IPQXPageRequestContext::get_PageNumber,
//                                   &IPQXPageRequestContext::put_PageNumber).byDefault(1).reported(),
//     };
//
// The accessors are the interface's own member pointers, so the frame reads another object of the
// interface (whatever class implements it) through the same line it serves its own clients with.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "shared/lib/sabstr.h"

namespace valueobject {

// How a getter answers a null out-pointer: E_POINTER returned plainly, or reported as the thread's
// error information (language 1024, the class's unit) as well.
enum class NullOut : unsigned char { plain, reported };

// A text's default: the null string or a text (an empty one included).
struct TextDefault {
    bool null = true;
    std::u16string_view text;
};

// The kinds. Value is what the getter hands out (through Value*), Put what the setter takes,
// Stored what the object keeps, Default what a table line says a new object holds.
struct LongKind {
    using Value = LONG;
    using Put = LONG;
    using Stored = LONG;
    using Default = LONG;
};
// An enumeration travels as LONG like any whole number; it differs in XML, where it is a short.
struct EnumKind : LongKind {};
struct BooleanKind {
    using Value = VARIANT_BOOL;
    using Put = VARIANT_BOOL;
    using Stored = VARIANT_BOOL;
    using Default = bool;
};
struct TextKind {
    using Value = BSTR;
    using Put = BSTR;
    using Stored = SABstr;
    using Default = TextDefault;
};
// PutValue is how the interface's setter takes the VARIANT (by value, const VARIANT& or pointer).
template <typename PutValue>
struct VariantKind {
    using Value = VARIANT;
    using Put = PutValue;
    using Stored = platform::com::ComVariant;
    struct Default {};  // always empty
};
// A nested object held through Object, a value object of this library or an outside model object.
template <typename Object>
struct ObjectKind {
    using Interface = Object;
    using Value = Object*;
    using Put = Object*;
    using Stored = platform::com::ComPtr<Object>;
    struct Default {};  // always null
};

template <typename Kind>
inline constexpr bool isObjectKind = false;
template <typename Object>
inline constexpr bool isObjectKind<ObjectKind<Object>> = true;
template <typename Kind>
inline constexpr bool isVariantKind = false;
template <typename PutValue>
inline constexpr bool isVariantKind<VariantKind<PutValue>> = true;

// One line of a class's table. The chained setters return a changed copy, so a line reads as one
// expression in a constant table.
template <typename I, typename Kind>
struct Property {
    using Interface = I;
    using KindType = Kind;
    using Value = typename Kind::Value;
    using Getter = HRESULT (I::*)(Value*);
    using Setter = HRESULT (I::*)(typename Kind::Put);

    DISPID id;
    std::u16string_view name;
    Getter get;
    Setter put;
    std::u16string_view elementName = {};  // empty: the property's name
    typename Kind::Default defaultValue = {};
    NullOut nullOut = NullOut::plain;
    bool emptyReadsAsNull = false;       // texts: an empty or null text is handed out as the null string
    bool comparedThroughGetter = false;  // Equals reads this object's value through its getter too

    // The XML element the property is saved under.
    constexpr std::u16string_view element() const noexcept { return elementName.empty() ? name : elementName; }

    constexpr Property named(std::u16string_view xmlElement) const noexcept
    {
        Property line = *this;
        line.elementName = xmlElement;
        return line;
    }
    constexpr Property reported() const noexcept
    {
        Property line = *this;
        line.nullOut = NullOut::reported;
        return line;
    }
    constexpr Property byDefault(typename Kind::Default value) const noexcept
        requires(!isObjectKind<Kind> && !isVariantKind<Kind>)
    {
        Property line = *this;
        line.defaultValue = value;
        return line;
    }
    // A text default of characters (not the null string).
    constexpr Property byDefault(std::u16string_view text) const noexcept requires std::is_same_v<Kind, TextKind>
    {
        Property line = *this;
        line.defaultValue = TextDefault{false, text};
        return line;
    }
    constexpr Property nullWhenEmpty() const noexcept requires std::is_same_v<Kind, TextKind>
    {
        Property line = *this;
        line.emptyReadsAsNull = true;
        return line;
    }
    // For a getter that does more than hand out what is held (one that makes the value on first
    // use): Equals reads both objects through it. Copies still take the value as held.
    constexpr Property comparedThroughGetters() const noexcept
    {
        Property line = *this;
        line.comparedThroughGetter = true;
        return line;
    }
};

template <typename I>
constexpr Property<I, LongKind> longProperty(DISPID id, std::u16string_view name, HRESULT (I::*get)(LONG*),
                                             HRESULT (I::*put)(LONG)) noexcept
{
    return {id, name, get, put};
}
template <typename I>
constexpr Property<I, EnumKind> enumProperty(DISPID id, std::u16string_view name, HRESULT (I::*get)(LONG*),
                                             HRESULT (I::*put)(LONG)) noexcept
{
    return {id, name, get, put};
}
template <typename I>
constexpr Property<I, BooleanKind> booleanProperty(DISPID id, std::u16string_view name,
                                                   HRESULT (I::*get)(VARIANT_BOOL*),
                                                   HRESULT (I::*put)(VARIANT_BOOL)) noexcept
{
    return {id, name, get, put, {}, false};
}
template <typename I>
constexpr Property<I, TextKind> textProperty(DISPID id, std::u16string_view name, HRESULT (I::*get)(BSTR*),
                                             HRESULT (I::*put)(BSTR)) noexcept
{
    return {id, name, get, put};
}
template <typename I, typename PutValue>
requires(std::is_same_v<PutValue, VARIANT> || std::is_same_v<PutValue, const VARIANT&> ||
         std::is_same_v<PutValue, VARIANT*> ||
         std::is_same_v<
             PutValue,
             const VARIANT*>) constexpr Property<I, VariantKind<PutValue>> variantProperty(DISPID id,
                                                                                           std::u16string_view name,
                                                                                           HRESULT (I::*get)(VARIANT*),
                                                                                           HRESULT (I::*put)(
                                                                                               PutValue)) noexcept
{
    return {id, name, get, put};
}
template <typename I, typename Object>
requires std::is_base_of_v<IUnknown, Object>
constexpr Property<I, ObjectKind<Object>> objectProperty(DISPID id, std::u16string_view name,
                                                         HRESULT (I::*get)(Object**),
                                                         HRESULT (I::*put)(Object*)) noexcept
{
    return {id, name, get, put};
}

// The frame's own DISPIDs, which no property may take.
inline constexpr DISPID dispIdClone = 1001;
inline constexpr DISPID dispIdCopyTo = 1002;
inline constexpr DISPID dispIdEquals = 1003;
inline constexpr DISPID dispIdClassName = 1004;

namespace detail {

constexpr char16_t lowerAscii(char16_t c) noexcept
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
// Dispatch names are matched without ASCII case, so two names may not differ in case alone.
constexpr bool sameName(std::u16string_view a, std::u16string_view b) noexcept
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

struct LineFacts {
    DISPID id;
    std::u16string_view name;
    std::u16string_view element;
};

template <typename Table, std::size_t... I>
constexpr auto factsOf(const Table& table, std::index_sequence<I...>) noexcept
{
    return std::array<LineFacts, sizeof...(I)>{
        LineFacts{std::get<I>(table).id, std::get<I>(table).name, std::get<I>(table).element()}...};
}

}  // namespace detail

// Why a table is unsound, or nullptr: checked where the class is built (a static_assert in
// Cloneable), so a drifted table does not compile.
template <typename... Lines>
constexpr const char* tableProblem(const std::tuple<Lines...>& table) noexcept
{
    const auto facts = detail::factsOf(table, std::index_sequence_for<Lines...>{});
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (facts[i].name.empty()) {
            return "a property without a name";
        }
        if (facts[i].id >= dispIdClone && facts[i].id <= dispIdClassName) {
            return "a property takes a DISPID of Clone, CopyTo, Equals or ClassName";
        }
        if (detail::sameName(facts[i].name, u"Clone") || detail::sameName(facts[i].name, u"CopyTo") ||
            detail::sameName(facts[i].name, u"Equals") || detail::sameName(facts[i].name, u"ClassName")) {
            return "a property takes the name of Clone, CopyTo, Equals or ClassName";
        }
        for (std::size_t j = i + 1; j < facts.size(); ++j) {
            if (facts[i].id == facts[j].id) {
                return "two properties share a DISPID";
            }
            if (detail::sameName(facts[i].name, facts[j].name)) {
                return "two properties share a name";
            }
            if (facts[i].element == facts[j].element) {
                return "two properties share an XML element name";
            }
        }
    }
    return nullptr;
}

// The position of the line with DISPID id in the table; the table's size when there is none.
template <typename... Lines>
constexpr std::size_t indexOf(const std::tuple<Lines...>& table, DISPID id) noexcept
{
    const auto facts = detail::factsOf(table, std::index_sequence_for<Lines...>{});
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (facts[i].id == id) {
            return i;
        }
    }
    return facts.size();
}

// The position of the line whose getter or setter is Accessor (an accessor of the table's
// interface or of an interface it extends); the table's size when there is none. The accessors
// key the lines, so a class's accessor bodies name no DISPID: the table is the one place it stands.
template <auto Accessor, typename Line>
constexpr bool hasAccessor(const Line& line) noexcept
{
    using A = decltype(Accessor);
    if constexpr (std::is_convertible_v<A, typename Line::Getter>) {
        return line.get == static_cast<typename Line::Getter>(Accessor);
    } else if constexpr (std::is_convertible_v<A, typename Line::Setter>) {
        return line.put == static_cast<typename Line::Setter>(Accessor);
    } else {
        return false;
    }
}
template <auto Accessor, typename... Lines>
constexpr std::size_t indexOfAccessor(const std::tuple<Lines...>& table) noexcept
{
    return [&]<std::size_t... K>(std::index_sequence<K...>)
    {
        std::size_t found = sizeof...(Lines);
        static_cast<void>(((hasAccessor<Accessor>(std::get<K>(table)) ? (found = K, true) : false) || ...));
        return found;
    }
    (std::index_sequence_for<Lines...>{});
}

// What an object keeps for each line, in table order.
template <typename Table>
struct StorageOf;
template <typename... Lines>
struct StorageOf<const std::tuple<Lines...>> {
    using type = std::tuple<typename Lines::KindType::Stored...>;
};
template <typename... Lines>
struct StorageOf<std::tuple<Lines...>> : StorageOf<const std::tuple<Lines...>> {
};

}  // namespace valueobject
