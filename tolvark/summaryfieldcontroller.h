// CSummaryFieldController: the data-definition controller's sub-controller for summary fields.
// Summaries are result fields; this controller speaks in summary indexes (the n-th summary among
// the result fields) and turns them into result-field indexes for the controller.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CSummaryFieldController
    : public ControllerFacade<CDataDefController, CSummaryFieldController, IPQXSummaryFieldController> {
public:
    static constexpr std::string_view unitName = "summaryfieldcontroller";
    static const platform::com::DispatchTable<CSummaryFieldController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT SummaryField) override;
    HRESULT ModifySummaryField(VARIANT OldSummaryField, sa::IPQXField* NewSummaryField) override;
    HRESULT CanSummarizeOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT CanEditSummaryField(sa::IPQXField* SummaryField, VARIANT_BOOL* result) override;

protected:
    CSummaryFieldController() = default;
    ~CSummaryFieldController() override = default;
};

}  // namespace tolvark
