// The snapshot enumerator of an undo manager's stacks. Clones share the snapshot (it never
// changes) and copy the position.
#include "platform/com/UndoUnitEnumerator.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/com/ComClass.h"
#include "platform/com/UndoGuard.h"

namespace platform::com {

namespace {

using SharedUnits = std::shared_ptr<const UndoUnitList>;

// Keeps position_ between 0 and units_->size(): it starts at 0 or at another enumerator's position
// and moves forward only by amounts cut to what is left. The unsigned subtraction in Next and Skip
// relies on this, as a position past the end would wrap to a huge count.
class UndoUnitEnumerator final : public ComClass<UndoUnitEnumerator, IEnumOleUndoUnits> {
public:
    HRESULT Next(ULONG count, IOleUndoUnit** units, ULONG* fetched) override
    {
        return undoGuarded([&]() -> HRESULT {
            // Cleared before the argument checks, so a call that fails them still reports 0 units.
            if (fetched != nullptr) {
                *fetched = 0;
            }
            if (units == nullptr) {
                return E_POINTER;
            }
            // Without a place for the number fetched, the caller cannot tell how many of several
            // slots were filled.
            if (fetched == nullptr && count != 1) {
                return E_INVALIDARG;
            }
            const std::lock_guard lock(mutex_);
            const std::size_t left = units_->size() - position_;
            // With 5 units, position 3 and count 4, left is 2: two slots are filled, the position
            // becomes 5 and the result is S_FALSE. The other two slots are not written.
            const std::size_t taken = std::min<std::size_t>(count, left);
            for (std::size_t i = 0; i < taken; ++i) {
                // copyTo cannot fail here: the slot is not null.
                static_cast<void>((*units_)[position_ + i].copyTo(&units[i]));
            }
            position_ += taken;
            if (fetched != nullptr) {
                *fetched = static_cast<ULONG>(taken);
            }
            // A count of 0 gives S_OK even at the end, provided fetched was given.
            return taken == count ? S_OK : S_FALSE;
        });
    }

    HRESULT Skip(ULONG count) override
    {
        return undoGuarded([&]() -> HRESULT {
            const std::lock_guard lock(mutex_);
            const std::size_t left = units_->size() - position_;
            // Skipping too far stops at the end and gives S_FALSE; Next then yields nothing until
            // Reset.
            const std::size_t skipped = std::min<std::size_t>(count, left);
            position_ += skipped;
            return skipped == count ? S_OK : S_FALSE;
        });
    }

    HRESULT Reset() override
    {
        return undoGuarded([&]() -> HRESULT {
            const std::lock_guard lock(mutex_);
            // Goes back to the start of the same snapshot; units the manager filed since do not
            // appear.
            position_ = 0;
            return S_OK;
        });
    }

    HRESULT Clone(IEnumOleUndoUnits** clone) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (clone == nullptr) {
                return E_POINTER;
            }
            *clone = nullptr;
            std::size_t position = 0;
            {
                // Only the position needs the lock; units_ is const and can be read after it is
                // released.
                const std::lock_guard lock(mutex_);
                position = position_;
            }
            return Create(nullptr, IEnumOleUndoUnits::iid, reinterpret_cast<void**>(clone), units_, position);
        });
    }

private:
    friend ClassAccess;
    UndoUnitEnumerator(SharedUnits units, std::size_t position) : units_(std::move(units)), position_(position) {}
    ~UndoUnitEnumerator() override = default;

    // Holds references to its units, so they outlive their removal from the manager's stacks while
    // an enumerator or clone remains.
    const SharedUnits units_;
    // A client may share one enumerator between threads; the position is its only changing state.
    std::mutex mutex_;
    std::size_t position_;
};

}  // namespace

HRESULT createUndoUnitEnumerator(UndoUnitList units, IEnumOleUndoUnits** enumerator) noexcept
{
    if (enumerator == nullptr) {
        return E_POINTER;
    }
    *enumerator = nullptr;
    SharedUnits shared;
    // The function is noexcept, so an exception leaving it would end the process.
    try {
        shared = std::make_shared<const UndoUnitList>(std::move(units));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return UndoUnitEnumerator::Create(nullptr, IEnumOleUndoUnits::iid, reinterpret_cast<void**>(enumerator),
                                      std::move(shared), std::size_t{0});
}

}  // namespace platform::com
