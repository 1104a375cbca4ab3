// The report-definition controller's summary-field controller: Add and Remove combined, the
// questions passed, and a modify that the field objects showing the summary follow.
#include "tolvark/rdcsummaryfieldcontroller.h"

#include "shared/lib/fieldutil.h"
#include "tolvark/datadefcontrollertables.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark {

const platform::com::DispatchTable<CRdcSummaryFieldController>& CRdcSummaryFieldController::dispatchTable()
{
    static const platform::com::DispatchTable<CRdcSummaryFieldController> table =
        summaryFieldControllerTable<CRdcSummaryFieldController>();
    return table;
}

HRESULT CRdcSummaryFieldController::Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded)
{
    return combined(&CReportDefController2::AddSummaryField, &IPQXSummaryFieldController::Add, IndexToAdd, SummaryField,
                    pnIndexAdded);
}

HRESULT CRdcSummaryFieldController::Remove(VARIANT SummaryField)
{
    return combined(&CReportDefController2::RemoveSummaryField, &IPQXSummaryFieldController::Remove, SummaryField);
}

HRESULT CRdcSummaryFieldController::ModifySummaryField(VARIANT OldSummaryField, sa::IPQXField* NewSummaryField)
{
    return ownerFrame([&](CReportDefController2& owner) {
        return withContained(owner, [&](IPQXSummaryFieldController& contained) {
            CDataDefController& dataDef = owner.dataDefController();
            LONG index = -1;
            try {
                index = dataDef.ValidateMoveResultField(OldSummaryField);
            } catch (const _com_error& error) {
                if (error.Error() != qxErrFieldNotFound) {
                    throw;
                }
            }
            if (index < 0) {
                return reportError(E_INVALIDARG);
            }
            // The summary keeps its identity through the change: its name text is read before.
            const SABstr oldName = fieldutil::FormulaName(dataDef.GetResultField(index).get());
            if (const HRESULT hr = contained.ModifySummaryField(OldSummaryField, NewSummaryField); FAILED(hr)) {
                return hr;
            }
            if (owner.reportDefinition()) {
                // A change that keeps the name (another option) leaves the objects as they are:
                // pointing them at the same text would only file steps that change nothing.
                const SABstr newName = fieldutil::FormulaName(dataDef.GetResultField(index).get());
                if (newName.view() != oldName.view()) {
                    owner.UpdateDataSource(oldName.toComBstr().get(), newName.toComBstr().get());
                }
            }
            return S_OK;
        });
    });
}

HRESULT CRdcSummaryFieldController::CanSummarizeOn(sa::IPQXField* Field, VARIANT_BOOL* result)
{
    return passed(&IPQXSummaryFieldController::CanSummarizeOn, Field, result);
}

HRESULT CRdcSummaryFieldController::CanEditSummaryField(sa::IPQXField* SummaryField, VARIANT_BOOL* result)
{
    return passed(&IPQXSummaryFieldController::CanEditSummaryField, SummaryField, result);
}

}  // namespace tolvark
