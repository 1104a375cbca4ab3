// Where the report files are: the program's folder, where they are installed beside the
// executable. Tests and benchmarks point it at the build's copy instead.
#pragma once

#include <QString>

namespace vurno {

// The folder the viewer opens report files from: appPath(), unless a test set another.
QString reportFolder();
// The full path of a report file in that folder ("rpt_harian.rpt").
QString reportFilePath(const QString& fileName);

// Makes reportFolder() give `folder`; an empty text goes back to appPath().
void setReportFolderForTests(const QString& folder);

}  // namespace vurno
