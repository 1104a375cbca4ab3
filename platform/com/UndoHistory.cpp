// The undo manager's state under its lock. Stacks are small (one entry per change a user made),
// so finding a unit is a plain scan.
#include "platform/com/UndoHistory.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace platform::com {

namespace {

// Keeps the undo stack, the redo stack and the list of open parents under one mutex. A new unit
// goes through place, which files it on the stack the mode selects or names the open parent that
// must take it. A run begins with startRun and repeats nextToRun until that returns null; endRun
// and abandonRun also put the mode back to base. Units are matched by pointer identity, so a
// caller must pass the same interface pointer that was filed.
auto sameUnit(const IOleUndoUnit* unit)
{
    return [unit](const ComPtr<IOleUndoUnit>& held) { return held.get() == unit; };
}

bool holds(const UndoUnitList& stack, const IOleUndoUnit* unit)
{
    return std::any_of(stack.begin(), stack.end(), sameUnit(unit));
}

void moveAll(UndoUnitList& from, UndoUnitList& to)
{
    // The references are moved rather than copied, so clear() releases no unit while the lock is
    // held.
    std::move(from.begin(), from.end(), std::back_inserter(to));
    from.clear();
}

// Moves unit and everything below it out of stack; false when stack does not hold it.
bool cutFrom(UndoUnitList& stack, const IOleUndoUnit* unit, UndoUnitList& dropped)
{
    const auto found = std::find_if(stack.begin(), stack.end(), sameUnit(unit));
    if (found == stack.end()) {
        return false;
    }
    // The front is the bottom of the stack, so this range is the unit and everything older.
    // Cutting B from A, B, C drops A and B and leaves C.
    const auto end = std::next(found);
    std::move(stack.begin(), end, std::back_inserter(dropped));
    stack.erase(stack.begin(), end);
    return true;
}

}  // namespace

UndoHistory::Placement UndoHistory::place(ComPtr<IOleUndoUnit> unit, UndoUnitList& dropped)
{
    const std::lock_guard lock(mutex_);
    Placement placement;
    if (!enabled_) {
        return placement;
    }
    // The unit is neither filed nor counted here: the count changes only when countAddTo is called
    // for this parent.
    if (!open_.empty()) {
        placement.parent = open_.back().unit;
        return placement;
    }
    // A redo run files on undo_ just as the base mode does; only an undo run files on redo_.
    UndoUnitList& stack = mode_ == Mode::undoing ? redo_ : undo_;
    if (!stack.empty()) {
        placement.previous = stack.back();
    }
    stack.push_back(std::move(unit));
    // During a redo run the redo stack must stay, because it holds the units still to run.
    if (mode_ == Mode::base) {
        moveAll(redo_, dropped);
    }
    return placement;
}

void UndoHistory::countAddTo(const IOleParentUndoUnit* parent)
{
    const std::lock_guard lock(mutex_);
    const auto found = std::find_if(open_.rbegin(), open_.rend(),
                                    [parent](const OpenParent& open) { return open.unit.get() == parent; });
    if (found != open_.rend()) {
        ++found->added;
    }
}

bool UndoHistory::open(ComPtr<IOleParentUndoUnit> parent, bool group)
{
    const std::lock_guard lock(mutex_);
    const IOleParentUndoUnit* raw = parent.get();
    if (std::any_of(open_.begin(), open_.end(), [raw](const OpenParent& open) { return open.unit.get() == raw; })) {
        return false;
    }
    open_.push_back({std::move(parent), 0, group});
    return true;
}

std::optional<UndoHistory::OpenParent> UndoHistory::closeInnermost(const IOleParentUndoUnit* parent)
{
    const std::lock_guard lock(mutex_);
    // Parents close strictly from the inside out: with A opened before B, closing A gives nullopt
    // and leaves both open.
    if (open_.empty() || open_.back().unit.get() != parent) {
        return std::nullopt;
    }
    OpenParent closed = std::move(open_.back());
    open_.pop_back();
    return closed;
}

ComPtr<IOleParentUndoUnit> UndoHistory::innermost(bool groupOnly) const
{
    const std::lock_guard lock(mutex_);
    if (open_.empty() || (groupOnly && !open_.back().group)) {
        return nullptr;
    }
    return open_.back().unit;
}

void UndoHistory::discardAll(UndoUnitList& dropped)
{
    const std::lock_guard lock(mutex_);
    moveAll(undo_, dropped);
    moveAll(redo_, dropped);
}

bool UndoHistory::discardFrom(const IOleUndoUnit* unit, UndoUnitList& dropped)
{
    const std::lock_guard lock(mutex_);
    return cutFrom(undo_, unit, dropped) || cutFrom(redo_, unit, dropped);
}

bool UndoHistory::enable(bool enabled, UndoUnitList& dropped)
{
    const std::lock_guard lock(mutex_);
    if (mode_ != Mode::base || !open_.empty()) {
        return false;
    }
    if (!enabled) {
        moveAll(undo_, dropped);
        moveAll(redo_, dropped);
    }
    enabled_ = enabled;
    return true;
}

UndoHistory::RunStart UndoHistory::startRun(UndoStackId stack, IOleUndoUnit* target, ComPtr<IOleUndoUnit>& last)
{
    const std::lock_guard lock(mutex_);
    if (mode_ != Mode::base || !open_.empty()) {
        return RunStart::busy;
    }
    const UndoUnitList& units = stackOf(stack);
    // A null target needs a stack that is not empty, which is what makes back() valid below.
    if (target == nullptr ? units.empty() : !holds(units, target)) {
        return RunStart::notOnStack;
    }
    last = target == nullptr ? units.back() : ComPtr(target);
    mode_ = stack == UndoStackId::undo ? Mode::undoing : Mode::redoing;
    return RunStart::started;
}

ComPtr<IOleUndoUnit> UndoHistory::nextToRun(UndoStackId stack, const IOleUndoUnit* last)
{
    const std::lock_guard lock(mutex_);
    UndoUnitList& units = stackOf(stack);
    // The last unit stays on the stack until it is handed out itself, so the following call misses
    // it and ends the run. With A, B, C and B as last, the calls return C, B and then null.
    // Finding it also proves the stack is not empty.
    if (!holds(units, last)) {
        mode_ = Mode::base;
        return nullptr;
    }
    ComPtr<IOleUndoUnit> next = std::move(units.back());
    units.pop_back();
    return next;
}

void UndoHistory::endRun()
{
    const std::lock_guard lock(mutex_);
    mode_ = Mode::base;
}

void UndoHistory::abandonRun(UndoUnitList& dropped, std::vector<OpenParent>& parents)
{
    const std::lock_guard lock(mutex_);
    moveAll(undo_, dropped);
    moveAll(redo_, dropped);
    // A swap also puts the caller's old contents into open_, so parents must arrive empty.
    parents.swap(open_);
    mode_ = Mode::base;
}

UndoUnitList UndoHistory::snapshot(UndoStackId stack) const
{
    const std::lock_guard lock(mutex_);
    const UndoUnitList& units = stackOf(stack);
    return {units.rbegin(), units.rend()};
}

ComPtr<IOleUndoUnit> UndoHistory::top(UndoStackId stack) const
{
    const std::lock_guard lock(mutex_);
    const UndoUnitList& units = stackOf(stack);
    return units.empty() ? nullptr : units.back();
}

}  // namespace platform::com
