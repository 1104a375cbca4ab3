// The existing serial ports as port texts.
#include "platform/comm/PortList.h"

#include "platform/comm/PortName.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace platform::comm {

namespace {

// Built on first use and handed out by reference, so setSerialDeviceSource can assign to it.
SerialDeviceSource& source()
{
    static SerialDeviceSource s;
    return s;
}

QStringList systemDevices()
{
    QStringList paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        paths << port.systemLocation();
    return paths;
}

}  // namespace

QStringList serialPortTexts()
{
    QStringList texts;
    // An empty std::function tests false, which selects the system's list.
    for (const QString& path : source() ? source()() : systemDevices())
        texts << serialPortText(path);
    texts.removeDuplicates();
    // Numbers by their value ("2" before "10"), then names in order.
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        bool aNumber = false, bNumber = false;
        const int x = a.toInt(&aNumber);
        const int y = b.toInt(&bNumber);
        // One number and one name: the number goes first, whichever side it is on.
        if (aNumber != bNumber)
            return aNumber;
        // Names compare character by character, so "ttyUSB10" comes before "ttyUSB2".
        return aNumber ? x < y : a < b;
    });
    return texts;
}

void setSerialDeviceSource(SerialDeviceSource s)
{
    // Takes effect at the next serialPortTexts call, which asks the source afresh each time.
    source() = std::move(s);
}

}  // namespace platform::comm
