// ItemList: Add, Count and Item over counted references to items of one interface, in order, under
// the list's own mutex; the frame of the data set's and the rowset's plain lists. Nothing is called
// under the lock but the reference counting of the items kept.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

template <typename Derived, typename Interface, typename Item, typename... Others>
class ItemList : public com::ComClass<Derived, Interface, Others...> {
public:
    HRESULT Add(Item* item) override
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        try {
            com::ComPtr<Item> held(item);
            const std::lock_guard lock(mutex_);
            items_.push_back(std::move(held));
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        const std::lock_guard lock(mutex_);
        *count = static_cast<LONG>(items_.size());
        return S_OK;
    }

    HRESULT get_Item(LONG index, Item** item) override
    {
        if (item == nullptr) {
            return E_POINTER;
        }
        *item = nullptr;
        const std::lock_guard lock(mutex_);
        if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
            return DISP_E_BADINDEX;
        }
        // An AddRef only: the item stays held by the list, so its release cannot run here.
        return items_[static_cast<std::size_t>(index)].copyTo(item);
    }

protected:
    ItemList() = default;
    ~ItemList() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::vector<com::ComPtr<Item>> items_;
};

}  // namespace platform::reportserver
