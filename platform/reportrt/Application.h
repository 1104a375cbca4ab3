// The report run time's entry point: opens report files. A report it opens
// keeps no tie to it, so a caller may release the application and keep the report.
#pragma once

#include "platform/reportrt/Report.h"

#include <QString>
#include <memory>

namespace platform::reportrt {

class Application {
public:
    // Reads and checks the definition file; runs no query. Throws
    // platform::VbError naming the path: err::CannotOpenReport for a missing
    // or unreadable file, err::InvalidReport (with the line) for a file that
    // is not a valid definition.
    std::shared_ptr<Report> OpenReport(const QString& path) const;
};

}  // namespace platform::reportrt
