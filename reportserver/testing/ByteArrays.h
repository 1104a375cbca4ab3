// Byte arrays for fake replies: a ByteArray stand-in made by CLSID and filled from C++ bytes or
// text, as a test, a benchmark or the client program hands one to the fake agent as the reply of
// a page or an export. The process must be able to create CLSID_ByteArray (libreportserver.so
// registered).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"

namespace platform::reportserver {

// A new byte array holding a copy of the bytes; empty when it cannot be made or filled.
com::ComPtr<IPQXByteArray> makeByteArray(std::span<const std::uint8_t> bytes);
// The text's characters as bytes, without a closing NUL (as the server sends a page number).
com::ComPtr<IPQXByteArray> makeByteArray(std::string_view text);

}  // namespace platform::reportserver
