// The task allocator: memory that one module allocates and another frees (BSTRs, out-parameter
// buffers), so every library in the process must use this one.
#pragma once

#include <cstddef>

#include "platform/com/ComApi.h"

// Never returns nullptr for a zero size that succeeds, so callers can tell "empty" from "failed".
PLATFORM_COM_C_API void* CoTaskMemAlloc(std::size_t cb);
// A zero size with a block frees it and returns nullptr; nullptr with a size allocates.
PLATFORM_COM_C_API void* CoTaskMemRealloc(void* pv, std::size_t cb);
PLATFORM_COM_C_API void CoTaskMemFree(void* pv);
