// The TotallerRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/TotallerRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXTotallerRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
