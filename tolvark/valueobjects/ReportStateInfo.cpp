// The ReportStateInfo class's entry of the library's class table.
#include "tolvark/valueobjects/ReportStateInfo.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CReportStateInfo::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
