// The report folder.
#include "vurno/reports/ReportFolder.h"

#include "vurno/core/AppPaths.h"

#include <QDir>

namespace vurno {

namespace {
// Resolves report files against a folder held in one static text, which reportFolder reads anew on
// each call, so a folder set by a test applies from the next path on.
QString& folderForTests()
{
    static QString folder;
    return folder;
}
}  // namespace

QString reportFolder()
{
    return folderForTests().isEmpty() ? appPath() : folderForTests();
}

QString reportFilePath(const QString& fileName)
{
    return QDir(reportFolder()).filePath(fileName);
}

void setReportFolderForTests(const QString& folder)
{
    folderForTests() = folder;
}

}  // namespace vurno
