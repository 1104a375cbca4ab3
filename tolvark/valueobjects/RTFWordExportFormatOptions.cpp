// The RTFWordExportFormatOptions class's entry of the library's class table.
#include "tolvark/valueobjects/RTFWordExportFormatOptions.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CRTFWordExportFormatOptions::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
