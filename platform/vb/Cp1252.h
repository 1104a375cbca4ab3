// Windows-1252 text, as older files and the old login scrambling hold it. Carried here
// because Qt has no 1252 codec without ICU.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform::vb {

// Every byte decodes; the five bytes 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the control characters of the same number.
QString decodeCp1252(QByteArrayView bytes);

// A character 1252 cannot hold becomes "?" and sets *ok to false (ok may be null).
QByteArray encodeCp1252(QStringView text, bool* ok = nullptr);

}  // namespace platform::vb
