#include "tolvark/rowsetcursor.h"

namespace tolvark {

// Placeholder until the cursor comes.
HRESULT CreateRowsetCursor(IPQXRowsetCursor** cursor) noexcept
{
    if (cursor != nullptr) {
        *cursor = nullptr;
    }
    return E_NOTIMPL;
}

}  // namespace tolvark
