// The enumerator an undo manager hands out for one of its stacks: a snapshot taken when it was
// asked for, most recent unit first, so a client can walk it while the manager goes on changing.
#pragma once

#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"

namespace platform::com {

using UndoUnitList = std::vector<ComPtr<IOleUndoUnit>>;

// A new enumerator over units (most recent first), positioned at the first.
HRESULT createUndoUnitEnumerator(UndoUnitList units, IEnumOleUndoUnits** enumerator) noexcept;

}  // namespace platform::com
