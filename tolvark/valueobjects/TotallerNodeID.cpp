// The TotallerNodeID class's entry of the library's class table.
#include "tolvark/valueobjects/TotallerNodeID.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& QXTotallerNodeID::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
