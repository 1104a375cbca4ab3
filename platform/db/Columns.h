// Column names of a result, found without regard to case, and the error for
// a name or index a result does not have.
#pragma once

#include <QStringList>

namespace platform::db {

int findColumn(const QStringList& names, const QString& column);  // -1 when absent
[[noreturn]] void throwUnknownColumn(const QString& column);
[[noreturn]] void throwColumnOutOfRange(int index);

}  // namespace platform::db
