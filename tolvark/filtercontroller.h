// CFilterController: the data-definition controller's sub-controller for one filter, the record
// filter (kind 1) or the group filter (kind 0); the controller hands out one of each and sets the
// kind. Every member calls the controller's filter operation for that kind.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CFilterController : public ControllerFacade<CDataDefController, CFilterController, IPQXFilterController> {
public:
    static constexpr std::string_view unitName = "filtercontroller";
    static const platform::com::DispatchTable<CFilterController>& dispatchTable();

    // Set by the owner's getter right after it made the object.
    void setFilterKind(LONG filterKind) noexcept { filterKind_.store(filterKind, std::memory_order_relaxed); }
    LONG filterKind() const noexcept { return filterKind_.load(std::memory_order_relaxed); }

    HRESULT AddItem(LONG IndexToAdd, sa::IPQXFilterItem* FilterItem, LONG* pnIndexAdded) override;
    HRESULT RemoveItem(LONG IndexToRemove) override;
    HRESULT RemoveItemEx(LONG IndexToRemove, VARIANT_BOOL Repair, LONG* pnExtraItemRemoved) override;
    HRESULT MoveItem(LONG From, LONG To) override;
    HRESULT ModifyItem(LONG Index, sa::IPQXFilterItem* NewFilterItem) override;
    HRESULT Modify(sa::IPQXFilter* NewFilter) override;
    HRESULT CanFilterOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;

protected:
    CFilterController() = default;
    ~CFilterController() override = default;

private:
    std::atomic<LONG> filterKind_{1};
};

}  // namespace tolvark
