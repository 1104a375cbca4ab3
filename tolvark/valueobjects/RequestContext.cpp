// The RequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/RequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
