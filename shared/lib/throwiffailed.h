// ThrowIfFailed: the one-line check after a call whose failure the caller does not handle itself.
// A failure becomes an error raised at the caller's unit and line that chains the error
// information the failing call left on the thread, so the client reads where it went wrong here as
// well as what went wrong there.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"

namespace tolvark {

// Returns for a success code; raises _com_error for a failure (the thread's error information is
// taken and chained).
void ThrowIfFailed(std::string_view sourceFile, HRESULT hr,
                   std::source_location where = std::source_location::current());

}  // namespace tolvark
