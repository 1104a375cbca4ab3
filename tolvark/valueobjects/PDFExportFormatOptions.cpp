// The PDFExportFormatOptions class's entry of the library's class table.
#include "tolvark/valueobjects/PDFExportFormatOptions.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CPDFExportFormatOptions::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
