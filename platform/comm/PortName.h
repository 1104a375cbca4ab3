// Where a configured serial port lives on this system: a number n is /dev/ttyS<n-1>, a name is
// /dev/<name>, an absolute path is used as it is.
#pragma once

#include <QString>

namespace platform::comm {

// The device path for the port text of the settings; "" when the text names no port
// (empty, or a number below 1).
QString serialDevicePath(const QString& commPort);

// The inverse, for a device the system lists: the port text that names it. /dev/ttyS<n-1> for
// n from 1 to 256 gives "n" (the numbers the settings have always stored), another device in
// /dev its name ("ttyUSB0"), anything else its path.
QString serialPortText(const QString& devicePath);

}  // namespace platform::comm
