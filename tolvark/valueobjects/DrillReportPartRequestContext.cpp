// The DrillReportPartRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/DrillReportPartRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& DrillReportPartRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
