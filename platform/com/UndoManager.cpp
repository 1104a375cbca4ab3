// The undo manager: the COM face of its state (UndoHistory.h), and the calls to units, all made
// without the state's lock. An undo or redo marks the manager busy for its whole run and checks
// before each step that the unit it runs to is still on the stack, since a unit may discard the
// history while it runs.
#include "platform/com/UndoManager.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/UndoGuard.h"
#include "platform/com/UndoHistory.h"
#include "platform/com/UndoParentUnit.h"
#include "platform/com/UndoUnitEnumerator.h"

namespace platform::com {

namespace {

constexpr std::u16string_view errorSource = u"ReportServer.UndoManager";

class UndoManager final : public ComClass<UndoManager, IOleUndoManager, ISAUndoManagerGroup> {
public:
    HRESULT Open(IOleParentUndoUnit* parent) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (parent == nullptr) {
                return fail(E_INVALIDARG, u"No parent unit was given.");
            }
            // Opened twice, a parent would end up inside itself.
            if (!history_.open(ComPtr(parent), false)) {
                return fail(E_INVALIDARG, u"The parent unit is open already.");
            }
            return S_OK;
        });
    }

    HRESULT Close(IOleParentUndoUnit* parent, BOOL commit) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (parent == nullptr) {
                return fail(E_INVALIDARG, u"No parent unit was given.");
            }
            return closeInnermost(parent, commit != FALSE);
        });
    }

    HRESULT Add(IOleUndoUnit* unit) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (unit == nullptr) {
                return fail(E_INVALIDARG, u"No undo unit was given.");
            }
            return place(unit);
        });
    }

    HRESULT GetOpenParentState(DWORD* state) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (state == nullptr) {
                return E_POINTER;
            }
            *state = UAS_NORMAL;
            const ComPtr<IOleParentUndoUnit> innermost = history_.innermost(false);
            if (!innermost) {
                return S_FALSE;
            }
            const HRESULT hr = innermost->GetParentState(state);
            return FAILED(hr) ? hr : S_OK;
        });
    }

    HRESULT DiscardFrom(IOleUndoUnit* unit) override
    {
        return undoGuarded([&]() -> HRESULT {
            UndoUnitList dropped;
            if (unit == nullptr) {
                history_.discardAll(dropped);
                return S_OK;
            }
            return history_.discardFrom(unit, dropped) ? S_OK : fail(E_INVALIDARG, u"The unit is on neither stack.");
        });
    }

    HRESULT UndoTo(IOleUndoUnit* unit) override
    {
        return undoGuarded([&] { return runTo(UndoStackId::undo, unit); });
    }

    HRESULT RedoTo(IOleUndoUnit* unit) override
    {
        return undoGuarded([&] { return runTo(UndoStackId::redo, unit); });
    }

    HRESULT EnumUndoable(IEnumOleUndoUnits** units) override
    {
        return undoGuarded([&] { return enumerate(UndoStackId::undo, units); });
    }

    HRESULT EnumRedoable(IEnumOleUndoUnits** units) override
    {
        return undoGuarded([&] { return enumerate(UndoStackId::redo, units); });
    }

    HRESULT GetLastUndoDescription(BSTR* description) override
    {
        return undoGuarded([&] { return describeTop(UndoStackId::undo, description); });
    }

    HRESULT GetLastRedoDescription(BSTR* description) override
    {
        return undoGuarded([&] { return describeTop(UndoStackId::redo, description); });
    }

    HRESULT Enable(BOOL enable) override
    {
        return undoGuarded([&]() -> HRESULT {
            UndoUnitList dropped;
            if (!history_.enable(enable != FALSE, dropped)) {
                return fail(E_UNEXPECTED,
                            u"The undo manager cannot change while it undoes, redoes or has a parent open.");
            }
            return S_OK;
        });
    }

    // ISAUndoManagerGroup
    HRESULT OpenGroup(LONG reserved) override
    {
        return undoGuarded([&]() -> HRESULT {
            if (reserved != 0) {
                return fail(E_INVALIDARG, u"The reserved argument must be 0.", ISAUndoManagerGroup::iid);
            }
            ComPtr<IOleParentUndoUnit> group;
            const HRESULT hr = createUndoParentUnit(group);
            if (FAILED(hr)) {
                return hr;
            }
            history_.open(std::move(group), true);  // new, so never open already
            return S_OK;
        });
    }

    HRESULT CloseGroup(BOOL commit) override
    {
        return undoGuarded([&]() -> HRESULT {
            const ComPtr<IOleParentUndoUnit> group = history_.innermost(true);
            if (!group) {
                return fail(E_UNEXPECTED, u"No group is open.", ISAUndoManagerGroup::iid);
            }
            return closeInnermost(group.get(), commit != FALSE);
        });
    }

private:
    friend ClassAccess;
    UndoManager() = default;
    ~UndoManager() override = default;

    static HRESULT fail(HRESULT hr, std::u16string_view text, REFIID iid = IOleUndoManager::iid)
    {
        return reportError(hr, iid, errorSource, text);
    }

    // Files unit where the state says, then makes the calls that belong to it: into the open
    // parent, or telling the unit it landed on.
    HRESULT place(IOleUndoUnit* unit)
    {
        UndoUnitList dropped;
        const UndoHistory::Placement placement = history_.place(ComPtr(unit), dropped);
        if (placement.parent) {
            const HRESULT hr = placement.parent->Add(unit);
            if (SUCCEEDED(hr)) {
                history_.countAddTo(placement.parent.get());
            }
            return hr;
        }
        if (placement.previous) {
            placement.previous->OnNextAdd();
        }
        return S_OK;  // also when disabled: the caller's change stands, it is just not kept
    }

    HRESULT closeInnermost(IOleParentUndoUnit* parent, bool commit)
    {
        const std::optional<UndoHistory::OpenParent> closed = history_.closeInnermost(parent);
        if (!closed) {
            return fail(E_INVALIDARG, u"The parent unit is not the innermost open one.");
        }
        // A parent that was dropped or gathered nothing leaves no entry.
        return commit && closed->added > 0 ? place(closed->unit.get()) : S_OK;
    }

    HRESULT runTo(UndoStackId stack, IOleUndoUnit* target)
    {
        ComPtr<IOleUndoUnit> last;
        switch (history_.startRun(stack, target, last)) {
            case UndoHistory::RunStart::busy:
                return fail(E_UNEXPECTED, u"The undo manager is busy: it undoes, redoes or has a parent open.");
            case UndoHistory::RunStart::notOnStack:
                return fail(E_INVALIDARG, stack == UndoStackId::undo ? u"The unit is not on the undo stack."
                                                                     : u"The unit is not on the redo stack.");
            case UndoHistory::RunStart::started:
                break;
        }
        for (;;) {
            const ComPtr<IOleUndoUnit> unit = history_.nextToRun(stack, last.get());
            if (!unit) {
                return S_OK;  // a unit that ran discarded the rest: nothing left to run to
            }
            // The unit adds itself back; the mode of the run sends it to the other stack.
            const HRESULT hr = unit->Do(this);
            if (FAILED(hr)) {
                return abandon(hr);
            }
            if (unit == last) {
                history_.endRun();
                return S_OK;
            }
        }
    }

    // After a failed Do the history no longer matches the document: the units the failed one
    // added back (and any parent it left open) go, and with them both stacks. The unit's own error
    // information stays for the caller.
    HRESULT abandon(HRESULT hr)
    {
        UndoUnitList dropped;
        std::vector<UndoHistory::OpenParent> parents;
        history_.abandonRun(dropped, parents);
        // E_ABORT would tell the client it cancelled; the change failed, it was not cancelled.
        return hr == E_ABORT ? E_FAIL : hr;
    }

    HRESULT enumerate(UndoStackId stack, IEnumOleUndoUnits** units)
    {
        if (units == nullptr) {
            return E_POINTER;
        }
        *units = nullptr;
        return createUndoUnitEnumerator(history_.snapshot(stack), units);
    }

    HRESULT describeTop(UndoStackId stack, BSTR* description)
    {
        if (description == nullptr) {
            return E_POINTER;
        }
        *description = nullptr;
        const ComPtr<IOleUndoUnit> top = history_.top(stack);
        if (!top) {
            return fail(E_FAIL,
                        stack == UndoStackId::undo ? u"There is nothing to undo." : u"There is nothing to redo.");
        }
        return top->GetDescription(description);
    }

    UndoHistory history_;
};

}  // namespace

HRESULT createUndoManager(IUnknown* outer, REFIID riid, void** ppv) noexcept
{
    return UndoManager::Create(outer, riid, ppv);
}

}  // namespace platform::com
