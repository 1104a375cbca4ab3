// ModelCollection: the model's collections (fields, connection informations, report-part
// identifiers) on the ModelObject frame: an ordered list of item objects with Count, Item and Add.
// The collection holds the items it is given, not copies; a deep Clone or CopyTo clones each item
// through the item's own Clone, a shallow one shares them.
//
// Saved as one "Item" element per item, each written by the item itself; an item that cannot
// save itself fails the save with E_NOINTERFACE.
//
// The item traits name the item interface and say how two items compare and how one describes
// itself:
//
//     struct PointItems {
//         using Item = IPoint;
//         static HRESULT equal(IPoint* a, IPoint* b, bool& equal);
//         static HRESULT text(IPoint* item, std::u16string& text);
//     };
//
// Traits may also say how the collection's text joins its items and what it reads with none
// (`static constexpr std::u16string_view separator`, `empty`), and give each item a name
// (`static HRESULT name(Item*, std::u16string&)`): the state then keeps the names in a NameIndex
// beside the items, for a look-up by name that needs no call to the items.
#pragma once

#include <concepts>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "reportserver/models/ModelObject.h"
#include "reportserver/models/NameIndex.h"

namespace platform::reportserver {

template <typename Traits>
concept CollectionItemTraits = requires(typename Traits::Item* item, bool& equal, std::u16string& text)
{
    {
        Traits::equal(item, item, equal)
        } -> std::same_as<HRESULT>;
    {
        Traits::text(item, text)
        } -> std::same_as<HRESULT>;
};

template <typename Traits>
concept NamedItemTraits = CollectionItemTraits<Traits> && requires(typename Traits::Item* item, std::u16string& name)
{
    {
        Traits::name(item, name)
        } -> std::same_as<HRESULT>;
};

// Items joined in the collection's text.
inline constexpr std::u16string_view itemSeparator = u"; ";
// The element of each item in the collection's XML.
inline constexpr std::u16string_view itemElement = u"Item";

// What a collection of unnamed items keeps beside them: nothing.
struct NoNameIndex {
    void reserve(std::size_t) {}
};

template <typename Traits>
constexpr std::u16string_view separatorOf()
{
    if constexpr (requires { Traits::separator; }) {
        return Traits::separator;
    } else {
        return itemSeparator;
    }
}

template <typename Traits>
constexpr std::u16string_view emptyTextOf()
{
    if constexpr (requires { Traits::empty; }) {
        return Traits::empty;
    } else {
        return u"(empty)";
    }
}

// The item's name for the index; an item that cannot tell is indexed under no name.
template <typename Traits>
std::u16string indexedName(typename Traits::Item* item)
{
    std::u16string name;
    if (item == nullptr || FAILED(Traits::name(item, name))) {
        name.clear();
    }
    return name;
}

template <CollectionItemTraits Traits>
struct CollectionState {
    using Item = typename Traits::Item;
    using Names = std::conditional_t<NamedItemTraits<Traits>, NameIndex, NoNameIndex>;

    std::vector<com::ComPtr<Item>> items;
    // The items' names in item order (named items only); every change of items changes it alike.
    [[no_unique_address]] Names names;

    HRESULT detach(bool deep)
    {
        if (!deep) {
            return S_OK;
        }
        for (com::ComPtr<Item>& item : items) {
            com::ComPtr<Item> clone;
            if (HRESULT hr = item->Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
                return hr;
            }
            item = std::move(clone);
        }
        return S_OK;
    }

    HRESULT equals(const CollectionState& other, bool& equal) const
    {
        equal = false;
        if (items.size() != other.items.size()) {
            return S_OK;
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            bool same = false;
            if (HRESULT hr = Traits::equal(items[i].get(), other.items[i].get(), same); FAILED(hr)) {
                return hr;
            }
            if (!same) {
                return S_OK;
            }
        }
        equal = true;
        return S_OK;
    }

    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
    {
        for (const com::ComPtr<Item>& item : items) {
            const auto persist = item.template as<ISPersistXml>(ISPersistXml::iid);
            if (!persist) {
                throw _com_error(E_NOINTERFACE);
            }
            _xml_util::writeObjectElement(element, itemElement, persist.get(), context);
        }
    }
    // An empty element (a null item written without the skip flag) adds nothing.
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context)
    {
        for (const com::ComPtr<IXmlDomElement>& child : childElements(element, itemElement)) {
            const com::ComPtr<ISPersistXml> read = _xml_util::readObject(child.get(), nullptr, context);
            if (!read) {
                continue;
            }
            com::ComPtr<Item> item = read.template as<Item>(com::iidOf<Item>());
            if (!item) {
                throw _com_error(E_NOINTERFACE);
            }
            items.push_back(std::move(item));
        }
        // The content read is not shared yet: its items may be asked without a lock held.
        if constexpr (NamedItemTraits<Traits>) {
            std::vector<std::u16string> read;
            read.reserve(items.size());
            for (const com::ComPtr<Item>& item : items) {
                read.push_back(indexedName<Traits>(item.get()));
            }
            names.assign(std::move(read));
        }
    }

    // "(empty)" for no items unless the traits say otherwise, so a text never reads as nothing at
    // all by accident.
    std::u16string text() const
    {
        if (items.empty()) {
            return std::u16string(emptyTextOf<Traits>());
        }
        std::u16string joined;
        for (const com::ComPtr<Item>& item : items) {
            if (!joined.empty()) {
                joined += separatorOf<Traits>();
            }
            std::u16string itemText;
            joined += SUCCEEDED(Traits::text(item.get(), itemText)) ? itemText : std::u16string(u"?");
        }
        return joined;
    }
};

template <typename Derived, typename Interface, CollectionItemTraits Traits>
class ModelCollection : public ModelObject<Derived, Interface, CollectionState<Traits>> {
public:
    using Item = typename Traits::Item;
    using State = CollectionState<Traits>;

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = this->locked([](const State& state) { return static_cast<LONG>(state.items.size()); });
        return S_OK;
    }

    // DISP_E_BADINDEX for an index outside 0..Count-1.
    HRESULT get_Item(LONG index, Item** item) override
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        *item = nullptr;
        const com::ComPtr<Item> found = this->locked([&](const State& state) {
            return index >= 0 && static_cast<std::size_t>(index) < state.items.size() ? state.items[index]
                                                                                      : com::ComPtr<Item>();
        });
        return found ? found.copyTo(item) : DISP_E_BADINDEX;
    }

    // Appends the item itself (the collection holds a reference); E_POINTER for none. Not every
    // collection interface has Add: where it has, this is its implementation.
    HRESULT Add(Item* item)
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        try {
            com::ComPtr<Item> held(item);
            if constexpr (NamedItemTraits<Traits>) {
                // Asked before the lock is taken: no call leaves this object with its lock held.
                std::u16string name = indexedName<Traits>(item);
                this->locked([&](State& state) {
                    state.items.push_back(std::move(held));
                    state.names.append(std::move(name));
                });
            } else {
                this->locked([&](State& state) { state.items.push_back(std::move(held)); });
            }
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

protected:
    ModelCollection() = default;
    ~ModelCollection() override = default;
};

// Items that compare themselves (Equals first in their interface): the same object, or the first
// one's Equals answering true.
template <typename Item>
HRESULT itemsEqual(Item* a, Item* b, bool& equal)
{
    equal = false;
    if (a == b) {
        equal = true;
        return S_OK;
    }
    if (a == nullptr || b == nullptr) {
        return S_OK;
    }
    VARIANT_BOOL same = VARIANT_FALSE;
    if (HRESULT hr = a->Equals(b, &same); FAILED(hr)) {
        return hr;
    }
    equal = same != VARIANT_FALSE;
    return S_OK;
}

// The item's own one-line text.
template <typename Item>
HRESULT itemText(Item* item, std::u16string& text)
{
    if (item == nullptr) {
        return E_POINTER;
    }
    BSTR described = nullptr;
    const HRESULT hr = item->get_Text(&described);
    if (SUCCEEDED(hr)) {
        text.assign(com::bstrView(described));
    }
    SysFreeString(described);
    return hr;
}

}  // namespace platform::reportserver
