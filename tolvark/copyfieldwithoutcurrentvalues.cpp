// CCopyFieldWithoutCurrentValues: a field with no current values is one nobody has answered yet.
#include "tolvark/copyfieldwithoutcurrentvalues.h"

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "shared/lib/throwiffailed.h"

namespace tolvark {

using platform::com::ComPtr;

// Accepts a field when it is a parameter field whose current-value count is zero. A null or other
// field is simply rejected, but a failed read of the values goes to ThrowIfFailed instead of
// counting as an answer.
bool CCopyFieldWithoutCurrentValues::Accept(sa::IPQXField* field) const
{
    ComPtr<sa::IPQXParameterField> parameter;
    if (field == nullptr || FAILED(field->QueryInterface(sa::IPQXParameterField::iid, parameter.putVoid())) ||
        !parameter) {
        return false;
    }
    ComPtr<sa::IPQXValues> values;
    ThrowIfFailed(unitName, parameter->get_CurrentValues(values.put()));
    // Stays 0 when there is no collection, so that case passes.
    LONG count = 0;
    if (values) {
        ThrowIfFailed(unitName, values->get_Count(&count));
    }
    return count == 0;
}

}  // namespace tolvark
