// Where the program keeps its files: the program-data folder (settings,
// database, weighing log, logo) and the program folder (report files).
#pragma once

#include <QString>

namespace vurno {

// $VURNO_DATA_DIR, or ~/.local/share/Sarvenna/Vurno when it is unset; no
// trailing separator.
QString programDataDir();
// The settings file, "Vurno.conf" in the program-data folder.
QString settingsFilePath();
// The database the first start creates, "dbVurno.mdb" in the program-data folder.
QString defaultDatabasePath();
// The company logo file the settings screen writes and the weighing screen shows, "logo.jpg"
// in the program-data folder.
QString logoFilePath();
// The folder of the executable, where the report files are installed.
QString appPath();

// The settings section every key lives in.
inline const QString kSettingsSection = QStringLiteral("Vurno");

}  // namespace vurno
