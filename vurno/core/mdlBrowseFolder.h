// The folder picker the settings screen uses for the photo and backup folders.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vurno {

// The root callers pass: the computer's drives.
inline constexpr int kBrowseRootDrives = 17;

// Shows the folder picker over `owner` and gives the picked folder's path, or
// empty text when cancelled. `flags` and `root` are kept for the callers;
// the picker always starts at the file system's root for kBrowseRootDrives.
QString BrowseFolder(QWidget* owner, const QString& title, int flags, int root);

// Replaces the picker (tests); an empty function restores the real dialog.
using FolderPicker = std::function<QString(QWidget* owner, const QString& title, const QString& startDir)>;
void setFolderPicker(FolderPicker picker);

}  // namespace vurno
