// CSortController: the data-definition controller's sub-controller for sorts. It resolves a
// client's sort (an index or an object) to its index and hands the change to the controller; a
// move asks the controller to bring the groups into line with the sorts.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CSortController : public ControllerFacade<CDataDefController, CSortController, IPQXSortController> {
public:
    static constexpr std::string_view unitName = "sortcontroller";
    static const platform::com::DispatchTable<CSortController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXSort* Sort, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Sort) override;
    HRESULT Move(VARIANT Sort, LONG IndexToMoveTo) override;
    HRESULT Modify(VARIANT OldSort, sa::IPQXSort* NewSort) override;
    HRESULT CanSortOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT CanTopNSortOn(sa::IPQXField* SummaryField, VARIANT_BOOL* result) override;
    HRESULT FindSort(sa::IPQXField* Field, sa::IPQXSort** Sort) override;

protected:
    CSortController() = default;
    ~CSortController() override = default;
};

}  // namespace tolvark
