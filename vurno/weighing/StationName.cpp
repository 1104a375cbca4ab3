// The station's name.
#include "vurno/weighing/StationName.h"

#include <QSysInfo>

namespace vurno {

QString stationName()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("stasiun") : host;
}

}  // namespace vurno
