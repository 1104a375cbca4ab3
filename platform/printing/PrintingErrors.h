// The error numbers the printer port raises, numbered as the old runtime numbered
// device errors, so a caller's "Err number" box reads as it always did.
#pragma once

namespace platform::printing::err {

// The printer took no byte within the port's time limit (offline, out of paper, jammed).
inline constexpr int DeviceTimeout = 24;
// The device failed a write.
inline constexpr int DeviceIoError = 57;
// The device cannot be opened: missing, not connected, no permission, no reader on a FIFO.
inline constexpr int DeviceUnavailable = 68;

}  // namespace platform::printing::err
