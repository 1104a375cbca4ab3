// The serial ports a station can pick from: the devices the system lists, as the port texts
// the settings store (see PortName.h).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform::comm {

// The device paths of the serial ports that exist.
using SerialDeviceSource = std::function<QStringList()>;

// The port texts of the existing ports: numbered ports first by number, then the others by
// name. Empty when there are none.
QStringList serialPortTexts();

// Replaces where the ports come from (tests: the system lists no pseudo-terminals); an empty
// function goes back to the system's list.
void setSerialDeviceSource(SerialDeviceSource source);

}  // namespace platform::comm
