// CSearchResultCursor: the twin of the rowset cursor over a search: the same window over batches,
// the same record and moves, on the same core; its row count grows batch by batch as the search
// handle fetches more matching records. Made only by the search controller's CreateCursor; it
// takes no lock.
#pragma once

#include "platform/com/Hresult.h"
#include "tolvark/interfaces/SearchController.h"

namespace tolvark {

// A new cursor, not yet set up (a search pending), seen through its public interface.
HRESULT CreateSearchResultCursor(IPQXSearchResultCursor** cursor) noexcept;

}  // namespace tolvark
