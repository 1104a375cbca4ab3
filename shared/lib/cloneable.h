// Cloneable: the dual-interface side of every value object, made from the class's property table
// (valueproperties.h). It keeps the properties (each starting at its table default), gives the
// accessors their bodies (getValue/putValue, keyed by the accessor), gives ValueMethods
// (valuemethods.h: Clone, CopyTo, Equals, ClassName) the table's steps, and builds the dispatch
// table: every property under its name and DISPID, then ValueMethods' four lines. A clone gets a
// copy of what its source holds directly, and an object of the same class is compared as held.
//
// Value objects take no lock in any operation: two objects comparing each other on two threads
// would otherwise wait for each other for ever. A caller that shares one object between threads
// serialises its use itself.
//
// The dual interface Dual declares, after its properties, exactly
//     HRESULT Clone(VARIANT_BOOL DeepClone, Dual** clone);
//     HRESULT CopyTo(Dual* target, VARIANT_BOOL DeepCopy);
//     HRESULT Equals(Dual* target, VARIANT_BOOL* result);
//     HRESULT get_ClassName(BSTR* name);
// and Derived names `unitName` (the source unit of reported errors), `classRegistration()` (its
// entry of the class table, whose version-independent ProgID ClassName answers; the value-class
// bases supply it from `clsid`) and a static Create (ComObject's). valueobject.h shows a whole class.
#pragma once

#include <cstddef>
#include <exception>
#include <limits>
#include <source_location>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "shared/lib/cloneobject.h"
#include "shared/lib/objectsareequal.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/valuemethods.h"
#include "shared/lib/valueproperties.h"
#include "shared/lib/variantutil.h"

template <typename Derived>
class ISXmlSerializableImpl;

template <typename Derived, typename Dual, const auto& Properties>
class Cloneable : public ValueMethods<Derived, Dual> {
    // Saving and loading read and fill the properties as held.
    friend class ISXmlSerializableImpl<Derived>;
    friend class ValueMethods<Derived, Dual>;
    using Methods = ValueMethods<Derived, Dual>;

    using Table = std::remove_cvref_t<decltype(Properties)>;
    static_assert(valueobject::tableProblem(Properties) == nullptr,
                  "the property table is unsound: valueobject::tableProblem names the fault");
    static constexpr std::size_t propertyCount = std::tuple_size_v<Table>;

    // The position of the line whose getter or setter Accessor is.
    template <auto Accessor>
    static constexpr std::size_t indexFor() noexcept
    {
        constexpr std::size_t index = valueobject::indexOfAccessor<Accessor>(Properties);
        static_assert(index < propertyCount, "no line of the property table has this accessor");
        return index;
    }
    template <auto Accessor>
    using LineAt = std::tuple_element_t<indexFor<Accessor>(), Table>;

public:
    using Interface = Dual;
    using ValueFrame = Cloneable;
    using Storage = typename valueobject::StorageOf<Table>::type;

    static constexpr const Table& properties() noexcept { return Properties; }

    // The class's dispatch table with the frame's members; a class that adds members of its own
    // declares its own dispatchTable() over valueDispatchTable(extra lines...).
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        static const platform::com::DispatchTable<Derived> table = valueDispatchTable();
        return table;
    }
    template <typename... Extra>
    static platform::com::DispatchTable<Derived> valueDispatchTable(const Extra&... extra)
    {
        return makeTable(std::make_index_sequence<propertyCount>{}, extra...);
    }

protected:
    Cloneable() : storage_(defaults(std::make_index_sequence<propertyCount>{})) {}
    ~Cloneable() = default;

    // The body of the getter of property Id: E_POINTER for a null out-pointer (reported when the
    // table says so), else a copy of the value held.
    template <auto Getter>
    HRESULT getValue(typename LineAt<Getter>::Value* out,
                     std::source_location where = std::source_location::current()) noexcept
    {
        constexpr std::size_t index = indexFor<Getter>();
        constexpr const auto& line = std::get<index>(Properties);
        using Kind = typename LineAt<Getter>::KindType;
        if (out == nullptr) {
            return CloneableUtil::NullOutResult(line.nullOut, Derived::unitName, where);
        }
        const auto& value = std::get<index>(storage_);
        if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            const HRESULT hr = CloneableUtil::TextOut(value, line.emptyReadsAsNull, out);
            return FAILED(hr) ? CloneableUtil::GetterFailure(hr, line.nullOut, Derived::unitName, where) : hr;
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            VariantInit(out);
            const HRESULT hr = VariantCopy(out, &value.get());
            return FAILED(hr) ? CloneableUtil::GetterFailure(hr, line.nullOut, Derived::unitName, where) : hr;
        } else if constexpr (valueobject::isObjectKind<Kind>) {
            return value.copyTo(out);
        } else {
            *out = value;
            return S_OK;
        }
    }

    // The body of the setter of property Id: stores what it is given, checking only an
    // enumeration's range (a text and a VARIANT as copies, a by-reference VARIANT as a copy of what
    // it refers to, an object with a reference of its own).
    template <auto Setter>
    HRESULT putValue(typename LineAt<Setter>::KindType::Put value) noexcept
    {
        constexpr std::size_t index = indexFor<Setter>();
        using Kind = typename LineAt<Setter>::KindType;
        auto& held = std::get<index>(storage_);
        if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            try {
                held = SABstr::fromBstr(value);
            } catch (...) {
                return E_OUTOFMEMORY;
            }
            return S_OK;
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            platform::com::ComVariant copy;
            const VARIANT* source = variantAddress(value);
            if (source == nullptr) {
                return E_POINTER;
            }
            // A by-reference VARIANT is stored as the value it points at: the caller's variable
            // may change or be gone by the time this object is cloned or saved.
            if (const HRESULT hr = VariantCopyInd(copy.receive(), source); FAILED(hr)) {
                return hr;
            }
            held = std::move(copy);
            return S_OK;
        } else if constexpr (valueobject::isObjectKind<Kind>) {
            held = typename Kind::Stored(value);
            return S_OK;
        } else if constexpr (std::is_same_v<Kind, valueobject::EnumKind>) {
            // Saved as a 16-bit number: a value outside that range would reload as another one.
            if (value < std::numeric_limits<short>::min() || value > std::numeric_limits<short>::max()) {
                return E_INVALIDARG;
            }
            held = value;
            return S_OK;
        } else {
            held = value;
            return S_OK;
        }
    }

    // What the object holds for property Id, for an accessor of the class's own making.
    template <auto Accessor>
    auto& stored() noexcept
    {
        return std::get<indexFor<Accessor>()>(storage_);
    }
    template <auto Accessor>
    const auto& stored() const noexcept
    {
        return std::get<indexFor<Accessor>()>(storage_);
    }

private:
    // ValueMethods' steps: a clone gets a copy of what this object holds directly; an object of
    // this class is compared as held, through its getters otherwise; the same object is known
    // without a query unless one of the two is aggregated (its identity is its outer's).
    HRESULT fillClone(Derived& copy, VARIANT_BOOL deep)
    {
        static_cast<Cloneable&>(copy).storage_ = copiedStorage(deep, std::make_index_sequence<propertyCount>{});
        return S_OK;
    }
    HRESULT copyInto(Dual* target, VARIANT_BOOL deep)
    {
        HRESULT hr = S_OK;
        copyLines(target, deep, hr, std::make_index_sequence<propertyCount>{});
        return hr;
    }
    HRESULT compareWith(Dual* target, bool& equal)
    {
        HRESULT hr = S_OK;
        if (Cloneable* sameClass = sameClassAs(target)) {
            compareHeld(*sameClass, equal, hr, std::make_index_sequence<propertyCount>{});
        } else {
            compareLines(target, equal, hr, std::make_index_sequence<propertyCount>{});
        }
        return hr;
    }
    bool sameObjectAs(Dual* target) noexcept
    {
        Cloneable* sameClass = sameClassAs(target);
        if (sameClass == this) {
            return true;
        }
        if (sameClass == nullptr || isAggregated(*sameClass) || isAggregated(*this)) {
            return CloneableUtil::IsSameObject(self(), target);
        }
        return false;
    }
    static Cloneable* sameClassAs(Dual* target) noexcept
    {
        return target != nullptr && typeid(*target) == typeid(Derived) ? &frameOf(target) : nullptr;
    }

    Dual* self() noexcept { return static_cast<Dual*>(this); }
    // The frame of an object known to be of this class.
    static Cloneable& frameOf(Dual* object) noexcept { return *static_cast<Derived*>(object); }
    static bool isAggregated(Cloneable& frame) noexcept { return static_cast<Derived&>(frame).aggregated(); }

    template <std::size_t... K>
    static Storage defaults(std::index_sequence<K...>)
    {
        return Storage(defaultOf(std::get<K>(Properties))...);
    }
    template <typename Line>
    static typename Line::KindType::Stored defaultOf(const Line& line)
    {
        using Kind = typename Line::KindType;
        if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            return line.defaultValue.null ? SABstr() : SABstr(line.defaultValue.text);
        } else if constexpr (std::is_same_v<Kind, valueobject::BooleanKind>) {
            return line.defaultValue ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (valueobject::isVariantKind<Kind> || valueobject::isObjectKind<Kind>) {
            return {};
        } else {
            return line.defaultValue;
        }
    }

    static const VARIANT* variantAddress(const VARIANT& value) noexcept { return &value; }
    static const VARIANT* variantAddress(const VARIANT* value) noexcept { return value; }

    template <std::size_t... K, typename... Extra>
    static platform::com::DispatchTable<Derived> makeTable(std::index_sequence<K...>, const Extra&... extra)
    {
        return Methods::tableWith(dispatchLine(std::get<K>(Properties))..., extra...);
    }
    template <typename Line>
    static constexpr auto dispatchLine(const Line& line) noexcept
    {
        if constexpr (std::is_same_v<typename Line::KindType, valueobject::BooleanKind>) {
            return platform::com::property(line.name, line.id, line.get, line.put, platform::com::boolValue);
        } else {
            return platform::com::property(line.name, line.id, line.get, line.put);
        }
    }

    // Compare mode: the lines in table order, the target read through its getters (this object's
    // own value as held, or through its getter too where the line says so), stopping at the first
    // difference or failure.
    template <std::size_t... K>
    void compareLines(Dual* target, bool& equal, HRESULT& hr, std::index_sequence<K...>)
    {
        static_cast<void>(((hr = compareLine<K>(target, equal), SUCCEEDED(hr) && equal) && ...));
    }
    template <std::size_t K>
    HRESULT compareLine(Dual* target, bool& equal)
    {
        constexpr const auto& line = std::get<K>(Properties);
        using Stored = typename std::tuple_element_t<K, Table>::KindType::Stored;
        Stored theirs{};
        if constexpr (line.comparedThroughGetter) {
            Stored own{};
            if (const HRESULT hr = readThroughGetter(self(), line, own); FAILED(hr)) {
                return hr;
            }
            if (const HRESULT hr = readThroughGetter(target, line, theirs); FAILED(hr)) {
                return hr;
            }
            equal = sameValue(own, theirs);
        } else {
            if (const HRESULT hr = readThroughGetter(target, line, theirs); FAILED(hr)) {
                return hr;
            }
            equal = sameValue(std::get<K>(storage_), theirs);
        }
        return S_OK;
    }

    // Compare mode against an object of this class: the values as both hold them, except a line
    // compared through its getters.
    template <std::size_t... K>
    void compareHeld(Cloneable& other, bool& equal, HRESULT& hr, std::index_sequence<K...>)
    {
        static_cast<void>(((hr = compareHeldLine<K>(other, equal), SUCCEEDED(hr) && equal) && ...));
    }
    template <std::size_t K>
    HRESULT compareHeldLine(Cloneable& other, bool& equal)
    {
        if constexpr (std::get<K>(Properties).comparedThroughGetter) {
            return compareLine<K>(other.self(), equal);
        } else {
            equal = sameValue(std::get<K>(storage_), std::get<K>(other.storage_));
            return S_OK;
        }
    }

    // What a new object holds as a copy of this one: a line's value as CopyTo would set it.
    template <std::size_t... K>
    Storage copiedStorage(VARIANT_BOOL deep, std::index_sequence<K...>) const
    {
        return Storage{copiedLine<K>(deep)...};  // braced: the lines in table order
    }
    template <std::size_t K>
    auto copiedLine(VARIANT_BOOL deep) const
    {
        using Kind = typename std::tuple_element_t<K, Table>::KindType;
        const auto& own = std::get<K>(storage_);
        if constexpr (valueobject::isObjectKind<Kind>) {
            return deep != VARIANT_FALSE && own ? CloneObject(own.get(), deep) : own;
        } else if constexpr (std::is_same_v<Kind, valueobject::BooleanKind>) {
            return static_cast<VARIANT_BOOL>(own != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
        } else {
            return own;
        }
    }

    // A property of object as its getter hands it out, kept as the frame keeps it.
    template <typename Line>
    static HRESULT readThroughGetter(Dual* object, const Line& line, typename Line::KindType::Stored& value)
    {
        using Kind = typename Line::KindType;
        if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            platform::com::ComBstr text;
            const HRESULT hr = (object->*line.get)(text.receive());
            if (SUCCEEDED(hr)) {
                value = SABstr::fromBstr(text.get());
            }
            return hr;
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            return (object->*line.get)(value.receive());
        } else if constexpr (valueobject::isObjectKind<Kind>) {
            return (object->*line.get)(value.put());
        } else {
            return (object->*line.get)(&value);
        }
    }

    // Each kind's equality: numbers as numbers, Booleans by truth, texts case-sensitively with the
    // null text equal to an empty one, VARIANTs by VariantEqual, objects by their own comparison.
    static bool sameValue(LONG a, LONG b) noexcept { return a == b; }
    static bool sameValue(const SABstr& a, const SABstr& b) { return SABstr::Equal(a, b); }
    static bool sameValue(const platform::com::ComVariant& a, const platform::com::ComVariant& b)
    {
        return variantutil::VariantEqual(a.get(), b.get());
    }
    template <typename Object>
    static bool sameValue(const platform::com::ComPtr<Object>& a, const platform::com::ComPtr<Object>& b)
    {
        return ObjectsAreEqual(a.get(), b.get());
    }
    static bool sameValue(VARIANT_BOOL a, VARIANT_BOOL b) noexcept
    {
        return (a != VARIANT_FALSE) == (b != VARIANT_FALSE);
    }

    // Copy mode: the lines in table order, set on the target through its setters; the first
    // failure stops the copy and what was set stays set.
    template <std::size_t... K>
    void copyLines(Dual* target, VARIANT_BOOL deep, HRESULT& hr, std::index_sequence<K...>)
    {
        static_cast<void>(((hr = copyLine<K>(target, deep), SUCCEEDED(hr)) && ...));
    }
    template <std::size_t K>
    HRESULT copyLine(Dual* target, VARIANT_BOOL deep)
    {
        constexpr const auto& line = std::get<K>(Properties);
        using Kind = typename std::tuple_element_t<K, Table>::KindType;
        const auto& own = std::get<K>(storage_);
        if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            const platform::com::ComBstr copy = own.toComBstr();
            return (target->*line.put)(copy.get());
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            using Put = typename Kind::Put;
            if constexpr (std::is_pointer_v<Put>) {
                return (target->*line.put)(const_cast<VARIANT*>(&own.get()));  // the setter copies it
            } else {
                return (target->*line.put)(own.get());
            }
        } else if constexpr (valueobject::isObjectKind<Kind>) {
            if (deep != VARIANT_FALSE && own) {
                const typename Kind::Stored clone = CloneObject(own.get(), deep);
                return (target->*line.put)(clone.get());
            }
            return (target->*line.put)(own.get());
        } else if constexpr (std::is_same_v<Kind, valueobject::BooleanKind>) {
            return (target->*line.put)(own != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
        } else {
            return (target->*line.put)(own);
        }
    }

    Storage storage_;
};

// In ComObject's interface list the frame stands for the dual interface.
namespace platform::com {
template <typename Derived, typename Dual, const auto& Properties>
struct InterfaceId<Cloneable<Derived, Dual, Properties>> : InterfaceId<Dual> {
};
}  // namespace platform::com
