// CRdcSortController: the report-definition controller's sort controller. Add, Remove and Move
// keep the groups in the order of their sorts while a report definition is held; the rest is the
// contained controller's and leaves the layout alone.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcSortController
    : public RdcFieldController<CRdcSortController, IPQXSortController, &IPQXDataDefController::get_SortController> {
public:
    static const platform::com::DispatchTable<CRdcSortController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXSort* Sort, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Sort) override;
    HRESULT Move(VARIANT Sort, LONG IndexToMoveTo) override;
    HRESULT Modify(VARIANT OldSort, sa::IPQXSort* NewSort) override;
    HRESULT CanSortOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT CanTopNSortOn(sa::IPQXField* SummaryField, VARIANT_BOOL* result) override;
    HRESULT FindSort(sa::IPQXField* Field, sa::IPQXSort** Sort) override;

protected:
    CRdcSortController() = default;
    ~CRdcSortController() override = default;
};

}  // namespace tolvark
