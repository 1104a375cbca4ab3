// Where a configured serial port lives on this system: a number n is /dev/ttyS<n-1>, a name is
// /dev/<name>, an absolute path is used as it is.
#pragma once

#include <QString>

namespace platform::comm {

// The device path for the port text of the settings; "" when the text names no port
// (empty, or a number below 1).
QString serialDevicePath(const QString& commPort);

}  // namespace platform::comm
