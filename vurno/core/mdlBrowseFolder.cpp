// The folder picker.
#include "vurno/core/mdlBrowseFolder.h"

#include <QDir>
#include <QFileDialog>

namespace vurno {

namespace {
// Built on the first call, so a picker can be set even during static initialisation.
FolderPicker& picker()
{
    static FolderPicker p;
    return p;
}
}  // namespace

QString BrowseFolder(QWidget* owner, const QString& title, int /*flags*/, int root)
{
    const QString start = root == kBrowseRootDrives ? QDir::rootPath() : QDir::homePath();
    // An empty function tests false, so without a replacement the call falls through to the Qt
    // dialog.
    if (picker())
        return picker()(owner, title, start);
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

void setFolderPicker(FolderPicker p)
{
    picker() = std::move(p);
}

}  // namespace vurno
