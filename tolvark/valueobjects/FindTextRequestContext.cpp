// The FindTextRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/FindTextRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXFindTextRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
