// A reprinted ticket from the weighing screen: the reason the operator gave is kept in the
// correction history (CorrectionHistory.h) before the ticket prints, and the ticket's title says
// it is a reprint.
#pragma once

#include <QString>

namespace vurno {

// The title suffix of a reprinted ticket from the weighing screen.
inline const QString kReprintSuffix = QStringLiteral("- Cetak Ulang");

}  // namespace vurno
