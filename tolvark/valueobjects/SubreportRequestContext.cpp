// The SubreportRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/SubreportRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CSubreportRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
