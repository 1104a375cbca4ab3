// The parent unit the undo manager makes for a group (ISAUndoManagerGroup::OpenGroup): it gathers
// the units added while the group is open and undoes or redoes them as one entry of the stack.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"

namespace platform::com {

// A new, empty parent unit.
HRESULT createUndoParentUnit(ComPtr<IOleParentUndoUnit>& unit) noexcept;

}  // namespace platform::com
