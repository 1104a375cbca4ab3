// OrderedCollection: a model collection whose items a controller also puts at a position and
// takes out again (the tables and table links of a database), with the look-up its subclass
// answers by a property of the items.
#pragma once

#include <new>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/models/ModelCollection.h"

namespace platform::reportserver {

template <typename Derived, typename Interface, CollectionItemTraits Traits>
class OrderedCollection : public ModelCollection<Derived, Interface, Traits> {
public:
    using Item = typename Traits::Item;
    using State = CollectionState<Traits>;

    // -1 appends; 0..Count puts the item before the one at that index (Count appends as well).
    HRESULT Insert(Item* item, LONG index, LONG* insertedAt) override
    {
        if (item == nullptr || insertedAt == nullptr) {
            return E_POINTER;
        }
        *insertedAt = -1;
        try {
            com::ComPtr<Item> held(item);
            return this->locked([&](State& state) {
                const auto count = static_cast<LONG>(state.items.size());
                if (index < -1 || index > count) {
                    return DISP_E_BADINDEX;
                }
                const LONG at = index == -1 ? count : index;
                state.items.insert(state.items.begin() + at, std::move(held));
                *insertedAt = at;
                return S_OK;
            });
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT Remove(LONG index) override
    {
        com::ComPtr<Item> removed;
        const HRESULT hr = this->locked([&](State& state) {
            if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) {
                return DISP_E_BADINDEX;
            }
            removed = std::move(state.items[index]);
            state.items.erase(state.items.begin() + index);
            return S_OK;
        });
        // The item is released here, with no lock held: its release may run anything.
        return hr;
    }

protected:
    OrderedCollection() = default;
    ~OrderedCollection() override = default;

    // The index of the first item for which matches(item, found) sets found, or -1. The items are
    // copied out under the lock and asked after it is released: an item may be of another
    // implementation, and no call leaves this object with its lock held. A failing item stops the
    // search with its HRESULT.
    template <typename Matches>
    HRESULT findFirst(Matches&& matches, LONG* index) const
    {
        if (index == nullptr) {
            return E_POINTER;
        }
        *index = -1;
        try {
            const std::vector<com::ComPtr<Item>> items = this->locked([](const State& state) { return state.items; });
            for (std::size_t i = 0; i < items.size(); ++i) {
                bool found = false;
                if (HRESULT hr = matches(items[i].get(), found); FAILED(hr)) {
                    return hr;
                }
                if (found) {
                    *index = static_cast<LONG>(i);
                    return S_OK;
                }
            }
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
};

}  // namespace platform::reportserver
