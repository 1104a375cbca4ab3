// The undo group of a controller member.
#include "shared/lib/undogroup.h"

#include "shared/lib/sa_error.h"

namespace tolvark {

// Opens a group on the manager at construction and closes it at most once, through close or else
// the destructor; open_ turns true only after OpenGroup has succeeded.
UndoGroup::UndoGroup(IOleUndoManager* manager, std::string_view unit, std::source_location where)
{
    if (manager == nullptr || FAILED(manager->QueryInterface(ISAUndoManagerGroup::iid, group_.putVoid())) || !group_) {
        group_ = {};
        return;
    }
    sa_error::Call(
        unit, [&] { return group_->OpenGroup(0); }, where);
    open_ = true;
}

UndoGroup::~UndoGroup()
{
    static_cast<void>(close(true));
}

HRESULT UndoGroup::close(bool commit) noexcept
{
    if (!open_) {
        return S_OK;
    }
    // Cleared before the call, so the destructor does not repeat a failed CloseGroup.
    open_ = false;
    return group_->CloseGroup(commit ? TRUE : FALSE);
}

}  // namespace tolvark
