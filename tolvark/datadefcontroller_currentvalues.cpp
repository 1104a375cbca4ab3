// The data-definition controller's current values of parameters: a client answering a prompt sets
// the values a parameter takes for the next run. A main-report parameter is an item of the
// definition, so its change is the usual parameter-field modify (which sends a change of current
// values alone as such). A subreport's parameters are not: the controller only knows them from its
// prompting cache, so the change is an action of its own that names the parameter by its report
// and its name, and keeps the cached copy in step on do and undo.
#include <source_location>

#include "platform/com/ComBstr.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/sabstr.h"
#include "tolvark/action_datadef_modify.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

bool isEmpty(BSTR text) noexcept
{
    return platform::com::bstrView(text).empty();
}

// A deep copy of the values, so that no field of the controller's holds the client's collection.
ComPtr<sa::IPQXValues> copyOf(sa::IPQXValues* values)
{
    ComPtr<sa::IPQXValues> copy;
    if (values != nullptr) {
        ThrowIfFailed(unitName, values->Clone(VARIANT_TRUE, copy.put()));
    }
    return copy;
}

ComBstr reportNameOf(sa::IPQXParameterField* field)
{
    ComBstr name;
    ThrowIfFailed(unitName, field->get_ReportName(name.receive()));
    return name;
}

}  // namespace

void CDataDefController::SetCurrentValues(BSTR reportName, BSTR fieldName, sa::IPQXValues* values)
{
    if (fieldName == nullptr || values == nullptr) {
        raise(E_POINTER, 0);
    }
    if (isEmpty(reportName)) {
        // The main report's own parameter: a change like any modify of it, so its rules and events
        // hold; only the values differ, which makes it a change of current values.
        const ComPtr<sa::IPQXFields> parameters = parameterFields();
        LONG index = -1;
        ThrowIfFailed(unitName, parameters->FindByName(fieldName, localeId(), &index));
        if (index < 0) {
            raise(E_INVALIDARG, 0);
        }
        const ComPtr<sa::IPQXParameterField> current = GetParameterField(index);
        if (!current) {
            raise(E_INVALIDARG, 0);
        }
        const ComPtr<sa::IPQXParameterField> changed = parameterClone(current.get());
        ThrowIfFailed(unitName, changed->put_CurrentValues(copyOf(values).get()));
        ModifyParameterField(index, changed.get());
        return;
    }
    // A subreport's parameter: the cached field when the report is cached (a cached report without
    // it is refused there), else a new field that names it for the server.
    const ComPtr<sa::IPQXParameterField> cached = FindSubreportParameterField(reportName, fieldName);
    ComPtr<sa::IPQXParameterField> changed;
    if (cached) {
        changed = parameterClone(cached.get());
        // The values are held to the same rules as a main-report parameter's: the cached field
        // says what the parameter takes. A field made new below knows nothing to check against.
        ThrowIfFailed(unitName, changed->put_CurrentValues(copyOf(values).get()));
        ValidateParameterField(changed.get(), cached.get());
    } else {
        changed = createModelObject<sa::IPQXParameterField>(CLSID_ParameterField, u"ParameterField", unitName);
        ThrowIfFailed(unitName, changed->put_Name(fieldName));
        ThrowIfFailed(unitName, changed->put_ReportName(reportName));
        ThrowIfFailed(unitName, changed->put_CurrentValues(copyOf(values).get()));
    }
    SetSubreportParameterCurrentValues(cached.get(), changed.get());
}

void CDataDefController::SetSubreportParameterCurrentValues(sa::IPQXParameterField* oldField,
                                                            sa::IPQXParameterField* newField)
{
    if (newField == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<CModifySubreportParameterFieldCurrentValuesAction> action =
        newModifySubreportParameterFieldCurrentValuesAction(*this, localeId());
    call([&] { return action->SetModifyValues(oldField, newField); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::UpdateSubreportCurrentValues(sa::IPQXParameterField* from, sa::IPQXParameterField* to)
{
    // A null side is a subreport that was not cached when the change was made: there is no local
    // copy to name, nor values to put back, so the step is the server's alone.
    if (from == nullptr || to == nullptr) {
        return;
    }
    const ComBstr reportName = reportNameOf(from);
    if (isEmpty(reportName.get())) {
        return;  // the main report's parameters are items of the definition, not of the cache
    }
    const ComBstr fieldName = nameOf(from);
    ComPtr<sa::IPQXParameterField> target;
    try {
        target = FindSubreportParameterField(reportName.get(), fieldName.get());
    } catch (const _com_error& error) {
        // The cache was filled anew since and no longer holds the parameter: nothing to keep in step.
        if (error.Error() != qxErrFieldNotFound) {
            throw;
        }
    }
    if (!target) {
        return;
    }
    ComPtr<sa::IPQXValues> values;
    ThrowIfFailed(unitName, to->get_CurrentValues(values.put()));
    ThrowIfFailed(unitName, target->put_CurrentValues(copyOf(values.get()).get()));
}

}  // namespace tolvark
