// Opening report files.
#include "platform/reportrt/Application.h"

#include "platform/reportrt/DefinitionFile.h"

namespace platform::reportrt {

std::shared_ptr<Report> Application::OpenReport(const QString& path) const
{
    // The definition is shared as const, so the report can hold it without a copy and cannot
    // change it.
    return std::make_shared<Report>(std::make_shared<const Definition>(readDefinitionFile(path)));
}

}  // namespace platform::reportrt
