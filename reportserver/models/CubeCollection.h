// CubeCollection: the frame of the cube model's four collections (dimensions, hierarchies,
// hierarchy levels, measures): the plain item list with what a cube editor also does to a list,
// put an item at a position, take one out and find an object again by identity. The cube
// interfaces declare no copy, compare or XML, so the collections stand on the item list rather than
// on the model-object frame.
//
// Each operation is written once here; an interface that declares it gets it as its
// implementation, one that does not never calls it. A bad index is DISP_E_BADINDEX, a missing item
// or out-parameter E_POINTER.
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "reportserver/models/ItemList.h"

namespace platform::reportserver {

template <typename Derived, typename Interface, typename Item>
class CubeCollection : public ItemList<Derived, Interface, Item> {
public:
    // 0..Count puts the item before the one at index (Count appends).
    HRESULT Insert(LONG index, Item* item)
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        try {
            com::ComPtr<Item> held(item);
            const std::lock_guard lock(this->mutex_);
            if (index < 0 || static_cast<std::size_t>(index) > this->items_.size()) {
                return DISP_E_BADINDEX;
            }
            this->items_.insert(this->items_.begin() + index, std::move(held));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT Remove(LONG index)
    {
        com::ComPtr<Item> removed;
        {
            const std::lock_guard lock(this->mutex_);
            if (index < 0 || static_cast<std::size_t>(index) >= this->items_.size()) {
                return DISP_E_BADINDEX;
            }
            removed = std::move(this->items_[static_cast<std::size_t>(index)]);
            this->items_.erase(this->items_.begin() + index);
        }
        // The item is released here, with no lock held: its release may run anything.
        return S_OK;
    }

    // The index of this very object (the same interface pointer), or -1; no item is asked.
    HRESULT IndexOf(Item* item, LONG* index)
    {
        if (index == nullptr) {
            return E_POINTER;
        }
        *index = -1;
        if (item == nullptr) {
            return E_POINTER;
        }
        const std::lock_guard lock(this->mutex_);
        const auto found = std::find_if(this->items_.begin(), this->items_.end(),
                                        [&](const com::ComPtr<Item>& held) { return held.get() == item; });
        *index = found == this->items_.end() ? LONG{-1} : static_cast<LONG>(found - this->items_.begin());
        return S_OK;
    }

protected:
    CubeCollection() = default;
    ~CubeCollection() override = default;
};

}  // namespace platform::reportserver
