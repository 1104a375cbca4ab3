// The summary-field sub-controller: summary indexes turned into result-field indexes, then the
// owner's result-field operations.
#include "tolvark/summaryfieldcontroller.h"

#include <algorithm>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontrollertables.h"

namespace tolvark {

namespace {

using platform::com::ComPtr;

// How many of the summaries stand before the result field at resultIndex; all of them for an
// index not known (-1).
LONG summariesBefore(const std::vector<LONG>& summaries, LONG resultIndex)
{
    const auto end =
        resultIndex < 0 ? summaries.end() : std::lower_bound(summaries.begin(), summaries.end(), resultIndex);
    return static_cast<LONG>(end - summaries.begin());
}

}  // namespace

const platform::com::DispatchTable<CSummaryFieldController>& CSummaryFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CSummaryFieldController> table =
        summaryFieldControllerTable<CSummaryFieldController>();
    return table;
}

HRESULT CSummaryFieldController::Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded)
{
    return ownerFrame([&](CDataDefController& owner) {
        // A summary position within the summaries stands for the result field there; any other
        // position appends.
        const std::vector<LONG> summaries = owner.SummaryIndexes();
        const bool atSummary = IndexToAdd >= 0 && static_cast<std::size_t>(IndexToAdd) < summaries.size();
        const LONG added =
            owner.AddResultField(atSummary ? summaries[static_cast<std::size_t>(IndexToAdd)] : -1, SummaryField);
        if (pnIndexAdded != nullptr) {
            *pnIndexAdded = summariesBefore(owner.SummaryIndexes(), added);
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
