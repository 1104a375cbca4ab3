// UndoGroup: a controller member that makes several changes files them as one entry of the client's
// undo manager, so that the client undoes the member in one step. It uses the grouping interface of
// the report server's undo manager; a manager without it, or none, leaves the group closed, and the
// member decides what that means for its units (filed one by one, or nowhere).
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"

namespace tolvark {

class UndoGroup {
public:
    // Opens a group on manager when it can group; a failure to open is raised as _com_error at the
    // caller's unit and line.
    UndoGroup(IOleUndoManager* manager, std::string_view unit,
              std::source_location where = std::source_location::current());
    // A group still open is closed keeping what it gathered: no change that stands is left out of
    // the manager's reach.
    ~UndoGroup();
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    bool isOpen() const noexcept { return open_; }
    // Closes the group: commit files what it gathered as one entry (nothing when it gathered none),
    // otherwise it is discarded. The manager's answer; S_OK when no group was open.
    HRESULT close(bool commit) noexcept;

private:
    platform::com::ComPtr<ISAUndoManagerGroup> group_;
    bool open_ = false;
};

}  // namespace tolvark
