// The options of a Word or an RTF export: the page range, copied and compared only with options of the same kind (the
// frame checks the kind). A value object: the page range, Clone, CopyTo, Equals, ClassName and XML of the frame.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/valueobjects/PageBasedExportFormatOptions.h"

namespace tolvark {

class CRTFWordExportFormatOptions final
    : public PageBasedExportFormatOptions<CRTFWordExportFormatOptions, IPQXRTFWordExportFormatOptions> {
public:
    static constexpr CLSID clsid = platform::com::guid("{BF3E311A-6C33-40BF-8E73-43C1CB9A05EC}");

private:
    friend platform::com::ClassAccess;
    CRTFWordExportFormatOptions() = default;
    ~CRTFWordExportFormatOptions() override = default;
};

}  // namespace tolvark
