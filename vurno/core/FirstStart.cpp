// The first start: data folder, database and settings file.
#include "vurno/core/FirstStart.h"

#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/WeighingDatabase.h"
#include "vurno/core/mdlFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace vurno {

namespace {
bool writable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}
}  // namespace

bool isFirstStart(const QString& settingsFile)
{
    // A link or a folder at the name is no first start: the start-up check
    // says what is wrong with it instead of writing over it.
    const QFileInfo info(settingsFile);
    return !info.exists() && !info.isSymLink();
}

void runFirstStart(const QString& settingsFile, const QString& databasePath)
{
    const auto fail = [](const QString& what) { throw platform::VbError(platform::err::PathNotFound, what); };

    const QString dataDir = QFileInfo(settingsFile).absolutePath();
    if (!QDir().mkpath(dataDir))
        fail(QStringLiteral("Folder data program \"%1\" tidak dapat dibuat.").arg(dataDir));
    const QString databaseDir = QFileInfo(databasePath).absolutePath();
    if (!QDir().mkpath(databaseDir))
        fail(QStringLiteral("Folder database \"%1\" tidak dapat dibuat.").arg(databaseDir));

    // Said before anything is made: a half-made start helps nobody.
    if (!writable(dataDir))
        fail(QStringLiteral("Folder data program \"%1\" hanya dapat dibaca (read-only): file pengaturan tidak dapat "
                            "dibuat.")
                 .arg(dataDir));
    if (!QFileInfo::exists(databasePath) && !writable(databaseDir))
        fail(QStringLiteral("Folder database \"%1\" hanya dapat dibaca (read-only): database baru tidak dapat "
                            "dibuat.")
                 .arg(databaseDir));

    if (!QFileInfo::exists(databasePath)) {
        try {
            createWeighingDatabase(databasePath);
        } catch (const platform::VbError& e) {
            // Another station that started at the same moment made it first: use theirs.
            if (!QFileInfo::exists(databasePath))
                throw platform::VbError(e.number(),
                                        QStringLiteral("Database baru \"%1\" tidak dapat dibuat.\r\nKeterangan "
                                                       "sistem: ")
                                                .arg(databasePath) +
                                            e.description());
        }
    }

    // Only the database path: the other readers' own defaults differ from
    // what the settings screen would write.
    if (!WriteINI(kSettingsSection, QStringLiteral("AlamatDB"), databasePath, settingsFile))
        fail(QStringLiteral("File pengaturan \"%1\" tidak dapat ditulis.").arg(settingsFile));
}

}  // namespace vurno
