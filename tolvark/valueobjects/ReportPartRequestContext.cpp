// The ReportPartRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/ReportPartRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& ReportPartRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
