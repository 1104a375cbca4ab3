// The options of a PDF export: the page range alone.
// A value object: the page range, Clone, CopyTo, Equals, ClassName and XML of the frame.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/valueobjects/PageBasedExportFormatOptions.h"

namespace tolvark {

class CPDFExportFormatOptions final
    : public PageBasedExportFormatOptions<CPDFExportFormatOptions, IPQXPDFExportFormatOptions> {
public:
    static constexpr CLSID clsid = platform::com::guid("{54AC62FD-8221-4B9D-B4E4-BBB2D9C6E56C}");

private:
    friend platform::com::ClassAccess;
    CPDFExportFormatOptions() = default;
    ~CPDFExportFormatOptions() override = default;
};

}  // namespace tolvark
