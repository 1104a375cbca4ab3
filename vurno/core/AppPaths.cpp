// Where the program keeps its files.
#include "vurno/core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace vurno {

// Builds the paths the program uses: the settings, database and logo paths append a fixed name to
// one cleaned data folder, worked out again on each call, while the program folder comes from
// QCoreApplication.
QString programDataDir()
{
    const QString fromEnv = qEnvironmentVariable("VURNO_DATA_DIR");
    const QString dir = fromEnv.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/Sarvenna/Vurno") : fromEnv;
    return QDir::cleanPath(dir);
}

QString settingsFilePath()
{
    return programDataDir() + QStringLiteral("/Vurno.conf");
}

QString defaultDatabasePath()
{
    return programDataDir() + QStringLiteral("/dbVurno.mdb");
}

QString logoFilePath()
{
    return programDataDir() + QStringLiteral("/logo.jpg");
}

QString appPath()
{
    return QCoreApplication::applicationDirPath();
}

}  // namespace vurno
