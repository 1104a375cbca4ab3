// The file: URI under which SQLite opens a path, with the open mode in it
// ("rw" never creates the file; "rwc" may).
#pragma once

#include <QString>

namespace platform::db {

QString fileUri(const QString& path, const char* mode);

}  // namespace platform::db
