// The FindGroupRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/FindGroupRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXFindGroupRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
