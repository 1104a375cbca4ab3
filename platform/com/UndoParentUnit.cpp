// A plain parent unit. Its Do runs the children last first inside itself, opened on the manager
// it is given, so the children land in it again (in the opposite order, which is the order the
// next Do must run them in) and the manager files it once more as a single unit.
//
// It also nests as OLE parents do when a client opens a parent on it directly: the innermost
// open child takes the units. The undo manager itself never does that; it keeps its own list of
// open parents and hands each unit to the innermost one.
#include "platform/com/UndoParentUnit.h"

#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/UndoGuard.h"
#include "platform/com/UndoManager.h"

namespace platform::com {

namespace {

class UndoParentUnit final : public ComClass<UndoParentUnit, IOleParentUndoUnit> {
public:
    HRESULT Do(IOleUndoManager* undoManager) override
    {
        return undoGuarded([&]() -> HRESULT {
            std::vector<ComPtr<IOleUndoUnit>> children;
            {
                const std::lock_guard lock(mutex_);
                if (openChild_) {
                    return E_UNEXPECTED;  // still being filled: it cannot run yet
                }
                children.swap(children_);
            }
            if (undoManager != nullptr) {
                const HRESULT opened = undoManager->Open(this);
                if (FAILED(opened)) {
                    const std::lock_guard lock(mutex_);
                    children_.swap(children);
                    return opened;
                }
            }
            HRESULT hr = S_OK;
            for (auto child = children.rbegin(); child != children.rend() && SUCCEEDED(hr); ++child) {
                hr = (*child)->Do(undoManager);
            }
            if (undoManager != nullptr) {
                // A failed run is not filed: the manager drops what the children added back so far.
                const HRESULT closed = undoManager->Close(this, SUCCEEDED(hr) ? TRUE : FALSE);
                if (SUCCEEDED(hr) && FAILED(closed)) {
                    hr = closed;
                }
            }
            return hr;
        });
    }

    HRESULT GetDescription(BSTR* description) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (description == nullptr) {
                return E_POINTER;
            }
            *description = nullptr;
            ComPtr<IOleUndoUnit> lead;
            {
                const std::lock_guard lock(mutex_);
                lead = lead_;
            }
            return lead ? lead->GetDescription(description) : S_OK;
        });
    }

    HRESULT GetUnitType(CLSID* clsid, LONG* id) override
    {
        if (clsid == nullptr || id == nullptr) {
            return E_POINTER;
        }
        *clsid = CLSID_UndoManager;
        *id = undoGroupUnitType;
        return S_OK;
    }

    // Each child was told when it stopped being the most recent; nothing is left to tell.
    HRESULT OnNextAdd() override { return S_OK; }

    HRESULT Open(IOleParentUndoUnit* parent) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (parent == nullptr) {
                return E_INVALIDARG;
            }
            ComPtr<IOleParentUndoUnit> child;
            {
                const std::lock_guard lock(mutex_);
                if (!openChild_) {
                    openChild_ = ComPtr(parent);
                    return S_OK;
                }
                child = openChild_;
            }
            return child->Open(parent);
        });
    }

    HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (parent == nullptr) {
                return E_INVALIDARG;
            }
            ComPtr<IOleParentUndoUnit> child;
            {
                const std::lock_guard lock(mutex_);
                child = openChild_;
            }
            if (!child) {
                return S_FALSE;  // nothing open inside: the caller closes this unit itself
            }
            const HRESULT inner = child->Close(parent, commit);
            if (inner != S_FALSE) {
                return inner;
            }
            if (child.get() != parent) {
                return E_INVALIDARG;
            }
            ComPtr<IOleUndoUnit> previous;
            {
                const std::lock_guard lock(mutex_);
                openChild_ = nullptr;
                if (commit) {
                    previous = append(ComPtr<IOleUndoUnit>(parent));
                }
            }
            return previous ? previous->OnNextAdd() : S_OK;
        });
    }

    HRESULT Add(IOleUndoUnit* unit) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (unit == nullptr) {
                return E_INVALIDARG;
            }
            ComPtr<IOleParentUndoUnit> child;
            ComPtr<IOleUndoUnit> previous;
            {
                const std::lock_guard lock(mutex_);
                if (openChild_) {
                    child = openChild_;
                } else {
                    previous = append(ComPtr(unit));
                }
            }
            if (child) {
                return child->Add(unit);
            }
            if (previous) {
                previous->OnNextAdd();
            }
            return S_OK;
        });
    }

    HRESULT FindUnit(IOleUndoUnit* unit) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (unit == nullptr) {
                return E_INVALIDARG;
            }
            std::vector<ComPtr<IOleUndoUnit>> children;
            {
                const std::lock_guard lock(mutex_);
                children = children_;
                if (openChild_) {
                    children.emplace_back(openChild_.get());
                }
            }
            for (const ComPtr<IOleUndoUnit>& child : children) {
                if (child.get() == unit) {
                    return S_OK;
                }
                const auto parent = child.as<IOleParentUndoUnit>(IOleParentUndoUnit::iid);
                if (parent && parent->FindUnit(unit) == S_OK) {
                    return S_OK;
                }
            }
            return S_FALSE;
        });
    }

    HRESULT GetParentState(DWORD* state) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (state == nullptr) {
                return E_POINTER;
            }
            *state = UAS_NORMAL;
            ComPtr<IOleParentUndoUnit> child;
            {
                const std::lock_guard lock(mutex_);
                child = openChild_;
            }
            return child ? child->GetParentState(state) : S_OK;
        });
    }

private:
    friend ClassAccess;
    UndoParentUnit() = default;
    ~UndoParentUnit() override = default;

    // Appends under the lock; returns the child that was the most recent until now.
    ComPtr<IOleUndoUnit> append(ComPtr<IOleUndoUnit> unit)
    {
        ComPtr<IOleUndoUnit> previous = children_.empty() ? nullptr : children_.back();
        if (!lead_) {
            lead_ = unit;
        }
        children_.push_back(std::move(unit));
        return previous;
    }

    std::mutex mutex_;
    std::vector<ComPtr<IOleUndoUnit>> children_;  // the oldest first
    ComPtr<IOleParentUndoUnit> openChild_;
    // The change that started the group describes it, also after undo and redo reversed the order.
    ComPtr<IOleUndoUnit> lead_;
};

}  // namespace

HRESULT createUndoParentUnit(ComPtr<IOleParentUndoUnit>& unit) noexcept
{
    return UndoParentUnit::Create(nullptr, IOleParentUndoUnit::iid, unit.putVoid());
}

}  // namespace platform::com
