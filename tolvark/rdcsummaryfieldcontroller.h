// CRdcSummaryFieldController: the report-definition controller's field controller for summaries:
// Add and Remove come with the summary's object in the layout while a report definition is held.
// A modified summary also changes its name text, which the field objects showing it carry: while a
// report definition is held, they are pointed at the new text.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcSummaryFieldController : public RdcFieldController<CRdcSummaryFieldController, IPQXSummaryFieldController,
                                                             &IPQXDataDefController::get_SummaryFieldController> {
public:
    static const platform::com::DispatchTable<CRdcSummaryFieldController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT SummaryField) override;
    HRESULT ModifySummaryField(VARIANT OldSummaryField, sa::IPQXField* NewSummaryField) override;
    HRESULT CanSummarizeOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT CanEditSummaryField(sa::IPQXField* SummaryField, VARIANT_BOOL* result) override;

protected:
    CRdcSummaryFieldController() = default;
    ~CRdcSummaryFieldController() override = default;
};

}  // namespace tolvark
