// The module procedures every window calls: one settings key read or
// written, the database connection opened, window centring, the long date,
// message boxes, and a file stored into a binary field.
#pragma once

#include "platform/db/Value.h"

#include <QIODevice>
#include <QMap>
#include <QPoint>
#include <QSize>
#include <QString>

class QWidget;

namespace vurno {

// One key of the settings file; a missing file or key gives the default.
QString ReadINI(const QString& section, const QString& key, const QString& defaultValue, const QString& file);
// Writes one key; true when it was written.
bool WriteINI(const QString& section, const QString& key, const QString& value, const QString& file);

// Opens (or reopens) the one connection `Conn` on `DBPath`. On failure shows
// the reason in a "Pesan" box and ends the program.
void OpenConnection();

// Centres a window: a child window within the main window's work area, any
// other on its screen; its top never goes above the area.
void CenterForm(QWidget* form);
// Where a window of `window` size goes in an area of `area` size, relative to
// the area's top-left corner.
QPoint centeredPosition(QSize area, QSize window);

// Today as "05 Maret 2025".
QString LongDate();

// A message box owned by the active window; the program's title when no
// title is given. Returns the pressed button's code.
int ApiMsgBox(const QString& prompt, int flags, const QString& title = {});

// Windows pass their icon number here; the program shows no per-window icons.
void SetFormIcon(QWidget* form, int iconNumber);

// 1 for true, 0 for false: the value of a check box.
int BoolToCheck(bool flag);

// The values of a row about to be added or updated, by field name.
using FieldValues = QMap<QString, platform::db::Value>;

// Stores the whole file into `dataField` of `row` and its length into
// `sizeField`. The file is read completely first; on any failure nothing in
// `row` changes, the reason is shown in a box with the program's title and
// the result is false. An empty path or an empty file changes nothing and
// gives false.
bool SaveFileToField(const QString& path, FieldValues& row, const QString& dataField, const QString& sizeField);
// The same from an open device (tests give a device that fails).
bool SaveFileToField(QIODevice& file, FieldValues& row, const QString& dataField, const QString& sizeField);

}  // namespace vurno
