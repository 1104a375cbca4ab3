#include "tolvark/searchresultcursor.h"

namespace tolvark {

// Placeholder until the cursor comes.
HRESULT CreateSearchResultCursor(IPQXSearchResultCursor** cursor) noexcept
{
    if (cursor != nullptr) {
        *cursor = nullptr;
    }
    return E_NOTIMPL;
}

}  // namespace tolvark
