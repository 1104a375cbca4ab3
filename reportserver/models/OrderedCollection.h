// OrderedCollection: a model collection whose items a controller also puts at a position, takes
// out, moves and looks for again (the tables and table links of a database, and every collection of
// a data definition: fields, groups, sorts, filter items), with the look-up its subclass answers
// by a property of the items.
//
// Each operation is written once here; an interface that declares it gets it as its
// implementation, one that does not simply never calls it. A bad index is DISP_E_BADINDEX, a missing
// item or out-parameter E_POINTER. For named items (NamedItemTraits) every change keeps the name
// index beside the items in step.
#pragma once

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "reportserver/models/ModelCollection.h"

namespace platform::reportserver {

template <typename Derived, typename Interface, CollectionItemTraits Traits>
class OrderedCollection : public ModelCollection<Derived, Interface, Traits> {
public:
    using Item = typename Traits::Item;
    using State = CollectionState<Traits>;

    // -1 appends; 0..Count puts the item before the one at that index (Count appends as well).
    HRESULT Insert(Item* item, LONG index, LONG* insertedAt)
    {
        if (item == nullptr || insertedAt == nullptr) {
            return E_POINTER;
        }
        *insertedAt = -1;
        try {
            com::ComPtr<Item> held(item);
            // The name is asked before the lock is taken: no call leaves this object with it held.
            std::u16string name;
            if constexpr (NamedItemTraits<Traits>) {
                name = indexedName<Traits>(item);
            }
            return this->locked([&](State& state) {
                const auto count = static_cast<LONG>(state.items.size());
                if (index < -1 || index > count) {
                    return DISP_E_BADINDEX;
                }
                const LONG at = index == -1 ? count : index;
                state.items.insert(state.items.begin() + at, std::move(held));
                if constexpr (NamedItemTraits<Traits>) {
                    state.names.insert(static_cast<std::size_t>(at), std::move(name));
                }
                *insertedAt = at;
                return S_OK;
            });
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT Remove(LONG index)
    {
        com::ComPtr<Item> removed;
        const HRESULT hr = this->locked([&](State& state) {
            if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) {
                return DISP_E_BADINDEX;
            }
            removed = std::move(state.items[index]);
            state.items.erase(state.items.begin() + index);
            if constexpr (NamedItemTraits<Traits>) {
                state.names.erase(static_cast<std::size_t>(index));
            }
            return S_OK;
        });
        // The item is released here, with no lock held: its release may run anything.
        return hr;
    }

    // Takes the item out at from and puts it in at to, both 0..Count-1 (the index it has when the
    // move is done), and answers that index. from == to changes nothing and answers to.
    HRESULT Move(LONG from, LONG to, LONG* movedTo)
    {
        if (movedTo == nullptr) {
            return E_POINTER;
        }
        *movedTo = -1;
        return this->locked([&](State& state) {
            const auto count = static_cast<LONG>(state.items.size());
            if (from < 0 || from >= count || to < 0 || to >= count) {
                return DISP_E_BADINDEX;
            }
            const auto first = state.items.begin();
            if (from < to) {
                std::rotate(first + from, first + from + 1, first + to + 1);
            } else if (to < from) {
                std::rotate(first + to, first + from, first + from + 1);
            }
            if constexpr (NamedItemTraits<Traits>) {
                state.names.move(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
            }
            *movedTo = to;
            return S_OK;
        });
    }

    // The index of this very object (the same interface pointer), or -1; no item is asked.
    HRESULT IndexOf(Item* item, LONG* index)
    {
        if (item == nullptr || index == nullptr) {
            return E_POINTER;
        }
        *index = this->locked([&](const State& state) {
            const auto found = std::find_if(state.items.begin(), state.items.end(),
                                            [&](const com::ComPtr<Item>& held) { return held.get() == item; });
            return found == state.items.end() ? LONG{-1} : static_cast<LONG>(found - state.items.begin());
        });
        return S_OK;
    }

    // Room for count items in all (a bulk load then appends without moving the items again); a
    // negative count is E_INVALIDARG, one below Count changes nothing.
    HRESULT Reserve(LONG count)
    {
        if (count < 0) {
            return E_INVALIDARG;
        }
        try {
            this->locked([&](State& state) {
                state.items.reserve(static_cast<std::size_t>(count));
                state.names.reserve(static_cast<std::size_t>(count));
            });
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::length_error&) {
            return E_OUTOFMEMORY;
        }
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
