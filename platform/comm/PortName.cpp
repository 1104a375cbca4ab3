// Port text to device path.
#include "platform/comm/PortName.h"

namespace platform::comm {

QString serialDevicePath(const QString& commPort)
{
    const QString port = commPort.trimmed();
    if (port.isEmpty())
        return {};
    if (port.startsWith(u'/'))
        return port;

    bool isNumber = false;
    const int number = port.toInt(&isNumber);
    if (isNumber) {
        // The settings count ports from 1, the kernel names them from 0.
        if (number < 1)
            return {};
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return QStringLiteral("/dev/") + port;
}

}  // namespace platform::comm
