// A data folder to try the program in without a scale: the first start's
// database and settings file, a few companies and materials, an operator, and
// settings for the stand-in indicator over TCP on this machine, text tickets,
// and photo and backup folders inside the data folder.
#pragma once

#include <QString>

namespace vurno::demo {

// The operator the folder holds beside the first administrator, and his password.
inline const QString kDemoUser = QStringLiteral("OPERATOR");
inline const QString kDemoPassword = QStringLiteral("operator");

// Makes the folder at `folder` (created when missing) with everything above;
// `port` is the simulator's TCP port. A folder that already holds a settings
// file is refused, so an operator's data is never written over. Throws
// platform::VbError with the reason.
void makeDemoFolder(const QString& folder, int port);

}  // namespace vurno::demo
