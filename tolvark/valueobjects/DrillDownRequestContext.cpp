// The DrillDownRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/DrillDownRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXDrillDownRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
