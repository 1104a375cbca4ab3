// The ReportPartFetchOptions class's entry of the library's class table.
#include "tolvark/valueobjects/ReportPartFetchOptions.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& ReportPartFetchOptions::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
