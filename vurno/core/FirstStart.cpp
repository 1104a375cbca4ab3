// The first start: data folder, database and settings file.
#include "vurno/core/FirstStart.h"

#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlFunction.h"

#include <QDir>
#include <QFileInfo>

namespace vurno {

bool isFirstStart(const QString& settingsFile)
{
    return !QFileInfo::exists(settingsFile);
}

void runFirstStart(const QString& settingsFile, const QString& databasePath)
{
    const auto fail = [](const QString& what) { throw platform::VbError(platform::err::PathNotFound, what); };

    const QString dataDir = QFileInfo(settingsFile).absolutePath();
    if (!QDir().mkpath(dataDir))
        fail(QStringLiteral("The folder \"%1\" could not be created.").arg(dataDir));
    if (!QDir().mkpath(QFileInfo(databasePath).absolutePath()))
        fail(QStringLiteral("The folder of \"%1\" could not be created.").arg(databasePath));

    if (!QFileInfo::exists(databasePath))
        createWeighingDatabase(databasePath);

    // Only the database path: the other readers' own defaults differ from
    // what the settings screen would write.
    if (!WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), databasePath, settingsFile))
        fail(QStringLiteral("The settings file \"%1\" could not be written.").arg(settingsFile));
}

}  // namespace vurno
