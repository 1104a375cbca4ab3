// The file-open dialog the settings screen uses for the database and the logo, replaceable
// in tests like the folder picker (mdlBrowseFolder.h).
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vurno {

// Shows an open-file dialog over `owner` with the title and filter ("Name |*.a;*.b;");
// gives the chosen file's path, or empty text when cancelled.
QString BrowseFile(QWidget* owner, const QString& title, const QString& filter);

// Replaces the dialog (tests); an empty function restores the real one.
using FilePicker = std::function<QString(QWidget* owner, const QString& title, const QString& filter)>;
void setFilePicker(FilePicker picker);

// The filter written the way the windows write it ("Vurno Database |*.mdb;") as a file
// dialog reads it ("Vurno Database (*.mdb)").
QString dialogFilter(const QString& filter);

}  // namespace vurno
