// ISXmlSerializableImpl: ISPersistXml for a value class, driven by the same property table as
// Cloneable. A save writes the version mark ("2") and then each property as a child element under
// its element name; a load reads the same elements back. The order is the table's, or the
// class's `static constexpr std::array<DISPID, N> xmlOrder` where its XML differs from its
// compare order. The writers and readers are xml_util's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <iterator>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"
#include "platform/com/PersistXml.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "shared/lib/cloneable.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/valueproperties.h"
#include "shared/lib/xml_util.h"

// What every ISPersistXml of the value objects does around a class's own elements: the interface
// list, the flag, the version mark before a save, the context, and failures turned into the
// HRESULT at the boundary. ISXmlSerializableImpl writes the elements from the property table; a
// class that writes its own (the export options) stands on this directly.
class XmlPersistBase : public ISPersistXml, protected CloneableUtil {
public:
    HRESULT GetXmlFlag(LONG* flag) override
    {
        if (flag != nullptr) {
            *flag = 1;
        }
        return S_OK;
    }

protected:
    XmlPersistBase() = default;
    ~XmlPersistBase() = default;

    // GetInterfaceIDs: those of the candidates this object answers, in a task-memory array the
    // caller frees. A value class has at most this many interfaces to list.
    static constexpr std::size_t maxCandidates = 8;
    HRESULT answeredInterfaces(std::span<const IID* const> candidates, ULONG* count, IID** iids)
    {
        if (count == nullptr || iids == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        *iids = nullptr;
        std::array<IID, maxCandidates> answered{};
        ULONG found = 0;
        for (const IID* iid : candidates.first(std::min(candidates.size(), maxCandidates))) {
            platform::com::ComPtr<IUnknown> probe;
            if (SUCCEEDED(QueryInterface(*iid, probe.putVoid())) && probe) {
                answered[found++] = *iid;
            }
        }
        auto* array = static_cast<IID*>(CoTaskMemAlloc(found * sizeof(IID)));
        if (array == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::copy(answered.begin(), answered.begin() + found, array);
        *count = found;
        *iids = array;
        return S_OK;
    }

    // SaveXml around write(element, context), after the version mark.
    template <typename Write>
    HRESULT saveWith(IXmlDomNode* node, IUnknown* options, Write&& write) noexcept
    {
        try {
            const _xml_util::XmlContext context(options);
            const platform::com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            _xml_util::savePreamble(element.get(), context, _xml_util::currentVersion);
            write(element.get(), context);
            return S_OK;
        } catch (...) {
            return FailureOf(std::current_exception());
        }
    }

    // LoadXml around read(element, context); a node that is no element is E_INVALIDARG.
    template <typename Read>
    HRESULT loadWith(IXmlDomNode* node, IUnknown* options, Read&& read) noexcept
    {
        try {
            const _xml_util::XmlContext context(options);
            const platform::com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            if (!element) {
                return E_INVALIDARG;
            }
            read(element.get(), context);
            return S_OK;
        } catch (...) {
            return FailureOf(std::current_exception());
        }
    }
};

template <typename Derived>
class ISXmlSerializableImpl : public XmlPersistBase {
public:
    // The IIDs the object answers among those of a value class.
    HRESULT GetInterfaceIDs(ULONG* count, IID** iids) override
    {
        static const IID* const candidates[] = {&platform::com::iidOf<typename Derived::Interface>(),
                                                &IID_IDispatch,
                                                &IID_IPQXObject,
                                                &IID_ISPersistXml,
                                                &IID_ISupportErrorInfo,
                                                &IID_IMarshal};
        return answeredInterfaces(candidates, count, iids);
    }

    HRESULT GetXmlClassName(BSTR* className) override
    {
        return ClassNameOut(Derived::classRegistration().versionIndependentProgId, className);
    }

    HRESULT SaveXml(IXmlDomNode* node, LONG /*reserved*/, IUnknown* options) override
    {
        return saveWith(node, options, [this](IXmlDomElement* element, const _xml_util::XmlContext& context) {
            saveLines(element, context, std::make_index_sequence<propertyCount()>{});
        });
    }

    HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) override
    {
        return loadWith(node, options, [this](IXmlDomElement* element, const _xml_util::XmlContext& context) {
            loadLines(element, context, std::make_index_sequence<propertyCount()>{});
        });
    }

    // For the XML object factory's allow-list (_xml_util::registerXmlClass): a new object.
    static HRESULT createForXml(REFIID iid, void** object) { return Derived::Create(nullptr, iid, object); }

protected:
    ISXmlSerializableImpl() = default;
    ~ISXmlSerializableImpl() = default;

private:
    // Derived is incomplete where this class is instantiated: its frame is looked up on use only.
    template <typename D = Derived>
    using FrameOf = typename D::ValueFrame;
    template <typename D = Derived>
    using TableOf = std::remove_cvref_t<decltype(FrameOf<D>::properties())>;

    static constexpr const auto& properties() noexcept { return FrameOf<>::properties(); }
    static constexpr std::size_t propertyCount() noexcept { return std::tuple_size_v<TableOf<>>; }

    // Table positions in XML order.
    static constexpr auto xmlPositions() noexcept
    {
        std::array<std::size_t, propertyCount()> positions{};
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if constexpr (requires { Derived::xmlOrder; }) {
                positions[i] = valueobject::indexOf(properties(), Derived::xmlOrder[i]);
            } else {
                positions[i] = i;
            }
        }
        return positions;
    }
    static constexpr bool xmlOrderSound() noexcept
    {
        if constexpr (requires { Derived::xmlOrder; }) {
            if (std::size(Derived::xmlOrder) != propertyCount()) {
                return false;
            }
        }
        const auto positions = xmlPositions();
        for (std::size_t i = 0; i < positions.size(); ++i) {
            if (positions[i] >= positions.size()) {
                return false;
            }
            for (std::size_t j = i + 1; j < positions.size(); ++j) {
                if (positions[i] == positions[j]) {
                    return false;
                }
            }
        }
        return true;
    }

    auto& storage() noexcept { return static_cast<FrameOf<>&>(*static_cast<Derived*>(this)).storage_; }

    template <std::size_t... J>
    void saveLines(IXmlDomElement* element, const _xml_util::XmlContext& context, std::index_sequence<J...>)
    {
        static_assert(xmlOrderSound(), "xmlOrder names each DISPID of the property table once");
        (saveLine<xmlPositions()[J]>(element, context), ...);
    }
    template <std::size_t... J>
    void loadLines(IXmlDomElement* element, const _xml_util::XmlContext& context, std::index_sequence<J...>)
    {
        static_assert(xmlOrderSound(), "xmlOrder names each DISPID of the property table once");
        (loadLine<xmlPositions()[J]>(element, context), ...);
    }

    template <std::size_t K>
    void saveLine(IXmlDomElement* element, const _xml_util::XmlContext& context)
    {
        constexpr const auto& line = std::get<K>(properties());
        using Kind = typename std::tuple_element_t<K, TableOf<>>::KindType;
        const std::u16string_view name = line.element();
        const auto& value = std::get<K>(storage());
        if constexpr (std::is_same_v<Kind, valueobject::EnumKind>) {
            _xml_util::writeShort(element, name, static_cast<short>(value));
        } else if constexpr (std::is_same_v<Kind, valueobject::LongKind>) {
            _xml_util::writeLong(element, name, value);
        } else if constexpr (std::is_same_v<Kind, valueobject::BooleanKind>) {
            _xml_util::writeBool(element, name, value != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
        } else if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            _xml_util::writeString(element, name, value, context);
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            _xml_util::writeVariantElement(element, name, value.get(), context);
        } else {
            platform::com::ComPtr<ISPersistXml> persist;
            if (value) {
                const HRESULT hr = value->QueryInterface(IID_ISPersistXml, persist.putVoid());
                if (FAILED(hr)) {
                    // Written as none it would come back as none: the save would lose it unseen.
                    sa_error::ThrowErrorText(0x400, hr, nullptr, Derived::unitName);
                }
            }
            _xml_util::writeObjectElement(element, name, persist.get(), context);
        }
    }

    template <std::size_t K>
    void loadLine(IXmlDomElement* element, const _xml_util::XmlContext& context)
    {
        constexpr const auto& line = std::get<K>(properties());
        using Kind = typename std::tuple_element_t<K, TableOf<>>::KindType;
        const std::u16string_view name = line.element();
        auto& value = std::get<K>(storage());
        if constexpr (std::is_same_v<Kind, valueobject::EnumKind>) {
            short read = 0;
            _xml_util::readShort(element, name, &read);
            value = read;
        } else if constexpr (std::is_same_v<Kind, valueobject::LongKind>) {
            LONG read = 0;
            _xml_util::readLong(element, name, &read);
            value = read;
        } else if constexpr (std::is_same_v<Kind, valueobject::BooleanKind>) {
            VARIANT_BOOL read = VARIANT_FALSE;
            _xml_util::readBool(element, name, &read);
            value = read != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (std::is_same_v<Kind, valueobject::TextKind>) {
            SABstr read;
            _xml_util::readString(element, name, &read);
            value = std::move(read);
        } else if constexpr (valueobject::isVariantKind<Kind>) {
            platform::com::ComVariant read;
            _xml_util::readVariantElement(element, name, read.receive(), nullptr, context);
            value = std::move(read);
        } else {
            value = nullptr;  // an element without an object of the property's interface leaves none
            const platform::com::ComPtr<ISPersistXml> read =
                _xml_util::readObjectElement(element, name, nullptr, context);
            if (read) {
                value = read.template as<typename Kind::Interface>(platform::com::iidOf<typename Kind::Interface>());
            }
        }
    }
};

namespace platform::com {
template <typename Derived>
struct InterfaceId<ISXmlSerializableImpl<Derived>> {
    static const IID& get() noexcept { return IID_ISPersistXml; }
};
}  // namespace platform::com
