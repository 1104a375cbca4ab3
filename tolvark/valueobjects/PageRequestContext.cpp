// The PageRequestContext class's entry of the library's class table.
#include "tolvark/valueobjects/PageRequestContext.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXPageRequestContext::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
