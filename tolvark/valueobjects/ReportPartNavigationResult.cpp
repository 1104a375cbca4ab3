// The ReportPartNavigationResult class's entry of the library's class table.
#include "tolvark/valueobjects/ReportPartNavigationResult.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CPQXReportPartNavigationResult::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
