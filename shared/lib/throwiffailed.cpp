// ThrowIfFailed: a failure raised again at the caller's location.
#include "shared/lib/throwiffailed.h"

#include "shared/lib/sa_error.h"

namespace tolvark {

void ThrowIfFailed(std::string_view sourceFile, HRESULT hr, std::source_location where)
{
    if (SUCCEEDED(hr)) {
        return;
    }
    sa_error::RethrowWithLocation(sourceFile, sa_error::ComErrorFromHResult(hr), where);
}

}  // namespace tolvark
