// Port text to device path.
#include "platform/comm/PortName.h"

namespace platform::comm {

namespace {
// The settings number ports 1 to 256.
constexpr int kMaxNumberedPort = 256;
}  // namespace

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

QString serialPortText(const QString& devicePath)
{
    static const QString kNumbered = QStringLiteral("/dev/ttyS");
    static const QString kDev = QStringLiteral("/dev/");
    if (devicePath.startsWith(kNumbered)) {
        const QString digits = devicePath.mid(kNumbered.size());
        bool isNumber = false;
        const int index = digits.toInt(&isNumber);
        // Only the plain spelling: "ttyS01" would not come back to the same device as "2".
        if (isNumber && index >= 0 && index < kMaxNumberedPort && QString::number(index) == digits)
            return QString::number(index + 1);
    }
    if (devicePath.startsWith(kDev))
        return devicePath.mid(kDev.size());
    return devicePath;
}

}  // namespace platform::comm
