// CCopyFieldInUseFilter: reads the parameter's in-use flag.
#include "tolvark/copyfieldinusefilter.h"

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "shared/lib/throwiffailed.h"

namespace tolvark {

using platform::com::ComPtr;

bool CCopyFieldInUseFilter::Accept(sa::IPQXField* field) const
{
    ComPtr<sa::IPQXParameterField> parameter;
    if (field == nullptr || FAILED(field->QueryInterface(sa::IPQXParameterField::iid, parameter.putVoid())) ||
        !parameter) {
        return false;
    }
    VARIANT_BOOL inUse = VARIANT_FALSE;
    ThrowIfFailed(unitName, parameter->get_InUse(&inUse));
    // The flag is a Boolean: any set value counts, whichever true a writer used.
    return inUse != VARIANT_FALSE;
}

}  // namespace tolvark
