// The undo manager's state: the undo and redo stacks, the parent units open on it, whether it is
// undoing or redoing, and whether it is enabled. Every member takes the lock itself and none calls
// a unit, so the manager (UndoManager.cpp) calls units only with the lock released: a unit's Do
// adds itself back, a parent's Add may call further, and a unit that is released may release the
// controller that holds the manager. Units that leave the state are handed back in `dropped`, to
// be released after the lock too.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/UndoUnitEnumerator.h"

namespace platform::com {

enum class UndoStackId { undo, redo };

class UndoHistory {
public:
    struct OpenParent {
        ComPtr<IOleParentUndoUnit> unit;
        std::size_t added = 0;  // units the manager put into it: an empty parent is not filed
        bool group = false;     // opened by OpenGroup
    };

    // Where place put a unit: on a stack, above `previous` (null for an empty stack); or nowhere
    // yet, because `parent` is open and the caller must add the unit to it; or nowhere at all,
    // because the manager is disabled.
    struct Placement {
        ComPtr<IOleParentUndoUnit> parent;
        ComPtr<IOleUndoUnit> previous;
    };

    // Units added in the base state go on the undo stack and empty the redo stack; while undoing
    // on the redo stack, while redoing on the undo stack; into the innermost parent while one is open.
    Placement place(ComPtr<IOleUndoUnit> unit, UndoUnitList& dropped);
    // One more unit went into parent (when it is still open).
    void countAddTo(const IOleParentUndoUnit* parent);

    // False when parent is open already.
    bool open(ComPtr<IOleParentUndoUnit> parent, bool group);
    // Takes the innermost open parent off the list when it is `parent`.
    std::optional<OpenParent> closeInnermost(const IOleParentUndoUnit* parent);
    // The innermost open parent (a group only, when asked so); null when there is none.
    ComPtr<IOleParentUndoUnit> innermost(bool groupOnly) const;

    void discardAll(UndoUnitList& dropped);
    // Drops unit and the units below it from the stack that holds it; false when neither does.
    bool discardFrom(const IOleUndoUnit* unit, UndoUnitList& dropped);
    // False, changing nothing, while undoing, redoing or with a parent open. Disabling empties
    // both stacks.
    bool enable(bool enabled, UndoUnitList& dropped);

    // An undo (UndoStackId::undo) or redo run: from the top of the stack down to `target` (the top
    // when null), which `last` then holds.
    enum class RunStart { started, busy, notOnStack };
    RunStart startRun(UndoStackId stack, IOleUndoUnit* target, ComPtr<IOleUndoUnit>& last);
    // The next unit of the run, taken off the stack; null, ending the run, when `last` left the
    // stack meanwhile (a unit that ran discarded it).
    ComPtr<IOleUndoUnit> nextToRun(UndoStackId stack, const IOleUndoUnit* last);
    void endRun();
    // Ends a run whose unit failed: both stacks and every open parent go.
    void abandonRun(UndoUnitList& dropped, std::vector<OpenParent>& parents);

    // The stack, the most recent unit first.
    UndoUnitList snapshot(UndoStackId stack) const;
    // Null for an empty stack.
    ComPtr<IOleUndoUnit> top(UndoStackId stack) const;

private:
    enum class Mode { base, undoing, redoing };

    UndoUnitList& stackOf(UndoStackId stack) { return stack == UndoStackId::undo ? undo_ : redo_; }
    const UndoUnitList& stackOf(UndoStackId stack) const { return stack == UndoStackId::undo ? undo_ : redo_; }

    mutable std::mutex mutex_;
    UndoUnitList undo_;  // the bottom first: back() is the top
    UndoUnitList redo_;
    std::vector<OpenParent> open_;  // the outermost first
    Mode mode_ = Mode::base;
    bool enabled_ = true;
};

}  // namespace platform::com
