// ThrowIfFailed: a failure raised again at the caller's location.
#include "shared/lib/throwiffailed.h"

#include "shared/lib/sa_error.h"

namespace tolvark {

void ThrowIfFailed(std::string_view sourceFile, LONG line, HRESULT hr)
{
    if (SUCCEEDED(hr)) {
        return;
    }
    sa_error::RethrowWithLocation(sourceFile, line, sa_error::ComErrorFromHResult(hr));
}

}  // namespace tolvark
