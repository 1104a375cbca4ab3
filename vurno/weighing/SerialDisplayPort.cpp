// The external display's serial port.
#include "vurno/weighing/SerialDisplayPort.h"

#include "platform/comm/SerialControl.h"
#include "platform/vb/VbError.h"

namespace vurno {

SerialDisplayPort::SerialDisplayPort(platform::comm::SerialControl& control) : control_(&control) {}

bool SerialDisplayPort::isOpen() const
{
    return control_ && control_->PortOpen();
}

void SerialDisplayPort::send(char c)
{
    if (!isOpen())
        return;
    try {
        control_->output(QByteArray(1, c));
    } catch (const platform::VbError&) {
        // Every 5 ms, on a display nobody reads back: a box per tick would bury the screen.
    }
}

}  // namespace vurno
