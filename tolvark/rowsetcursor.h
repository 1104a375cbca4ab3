// CRowsetCursor: walks the rows of one group path's rowset, keeping a window over it: one batch
// open at a time, the current row, its index in the open batch and that batch's record count. A
// move inside the open batch only moves the index; one that leaves it asks the rowset controller
// for the batch holding the row. The current row shows through one CRowsetCursorRecord the cursor
// owns. The special field of type 20 is taken out of the fields the server is asked for and put
// back, with the controller's value, at its place in the caller's field list. With
// NumOfCachedBatches set, the oldest batches are handed back to the controller (ReleaseBatch).
//
// Made only by the rowset controller's CreateCursor; it takes no lock (one caller at a time).
#pragma once

#include "platform/com/Hresult.h"
#include "tolvark/interfaces/RowsetController.h"

namespace tolvark {

// A new cursor, not yet set up (a requery pending), seen through its public interface.
HRESULT CreateRowsetCursor(IPQXRowsetCursor** cursor) noexcept;

}  // namespace tolvark
