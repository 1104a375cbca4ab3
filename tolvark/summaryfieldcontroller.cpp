// The summary-field sub-controller: summary indexes turned into result-field indexes, then the
// owner's result-field operations.
#include "tolvark/summaryfieldcontroller.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"

namespace tolvark {

namespace {

using platform::com::ComPtr;

bool isSummary(sa::IPQXField* field) noexcept
{
    ComPtr<sa::IPQXSummaryField> summary;
    return field != nullptr && SUCCEEDED(field->QueryInterface(sa::IPQXSummaryField::iid, summary.putVoid())) &&
           summary;
}

ComPtr<sa::IPQXFields> resultFieldsOf(CDataDefController& owner)
{
    ComPtr<sa::IPQXDataDefinition> definition;
    ThrowIfFailed(CSummaryFieldController::unitName, owner.get_DataDefinition(definition.put()));
    if (!definition) {
        throw _com_error(E_POINTER);
    }
    ComPtr<sa::IPQXFields> fields;
    ThrowIfFailed(CSummaryFieldController::unitName, definition->get_ResultFields(fields.put()));
    return fields;
}

// How many of the result fields before `end` are summaries (all of them for end -1).
LONG summariesBefore(sa::IPQXFields& fields, LONG end)
{
    LONG count = 0;
    ThrowIfFailed(CSummaryFieldController::unitName, fields.get_Count(&count));
    if (end >= 0 && end < count) {
        count = end;
    }
    LONG summaries = 0;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> field;
        ThrowIfFailed(CSummaryFieldController::unitName, fields.get_Item(i, field.put()));
        summaries += isSummary(field.get()) ? 1 : 0;
    }
    return summaries;
}

}  // namespace

const platform::com::DispatchTable<CSummaryFieldController>& CSummaryFieldController::dispatchTable()
{
    using namespace platform::com;
    using C = CSummaryFieldController;
    namespace id = dispid::summary_field_controller;
    static const DispatchTable<C> table{
        method(u"Add", id::Add, &C::Add),
        method(u"Remove", id::Remove, &C::Remove),
        method(u"ModifySummaryField", id::ModifySummaryField, &C::ModifySummaryField),
        method(u"CanSummarizeOn", id::CanSummarizeOn, &C::CanSummarizeOn, boolValue),
        method(u"CanEditSummaryField", id::CanEditSummaryField, &C::CanEditSummaryField, boolValue),
    };
    return table;
}

HRESULT CSummaryFieldController::Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded)
{
    return ownerFrame([&](CDataDefController& owner) {
        const ComPtr<sa::IPQXFields> fields = resultFieldsOf(owner);
        // A summary position within the summaries stands for the result field there; any other
        // position appends.
        LONG resultIndex = -1;
        if (IndexToAdd >= 0 && IndexToAdd < summariesBefore(*fields, -1)) {
            VARIANT position;
            VariantInit(&position);
            position.vt = VT_I4;
            position.lVal = IndexToAdd;
            resultIndex = owner.ValidateMoveResultField(position);
        }
        const LONG added = owner.AddResultField(resultIndex, SummaryField);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = summariesBefore(*fields, added);
        }
        return S_OK;
    });
}

HRESULT CSummaryFieldController::Remove(VARIANT SummaryField)
{
    return ownerFrame([&](CDataDefController& owner) {
        owner.RemoveResultField(owner.ValidateMoveResultField(SummaryField));
        return S_OK;
    });
}

HRESULT CSummaryFieldController::ModifySummaryField(VARIANT OldSummaryField, sa::IPQXField* NewSummaryField)
{
    return ownerFrame([&](CDataDefController& owner) {
        if (const LONG index = owner.ValidateMoveResultField(OldSummaryField); index >= 0) {
            owner.ModifySummaryField(index, NewSummaryField);
        }
        return S_OK;
    });
}

HRESULT CSummaryFieldController::CanSummarizeOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        *result = owner.CanSummarizeOn(Field) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CSummaryFieldController::CanEditSummaryField(sa::IPQXField* SummaryField, VARIANT_BOOL* result)
{
    if (HRESULT hr = checkPointer(result); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(SummaryField); FAILED(hr)) {
        return hr;
    }
    return ownerFrame([&](CDataDefController& owner) {
        // The question is whether the summary would pass; its failing is the answer, not an error.
        bool valid = false;
        try {
            ComPtr<sa::IPQXSummaryField> summary;
            SummaryField->QueryInterface(sa::IPQXSummaryField::iid, summary.putVoid());
            owner.ValidateSummaryField(summary.get(), true);
            valid = true;
        } catch (const _com_error&) {
        }
        *result = valid ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

}  // namespace tolvark
