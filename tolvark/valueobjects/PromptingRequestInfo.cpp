// The PromptingRequestInfo class's entry of the library's class table.
#include "tolvark/valueobjects/PromptingRequestInfo.h"

#include "tolvark/TolvarkClasses.h"

namespace tolvark {

const platform::com::ClassRegistration& CPromptingRequestInfo::classRegistration()
{
    return tolvark::classRegistration(clsid);
}

}  // namespace tolvark
