// CGroupController: the data-definition controller's sub-controller for groups. It resolves a
// client's group (an index or an object) to its index and hands the change to the controller; a
// move asks the controller to place the group's sort with it.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CGroupController : public ControllerFacade<CDataDefController, CGroupController, IPQXGroupController> {
public:
    static constexpr std::string_view unitName = "groupcontroller";
    static const platform::com::DispatchTable<CGroupController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXGroup* Group, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Group) override;
    HRESULT Move(VARIANT Group, LONG IndexToMoveTo) override;
    HRESULT Modify(VARIANT OldGroup, sa::IPQXGroup* NewGroup) override;
    HRESULT CanGroupOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT FindGroup(sa::IPQXField* ConditionField, sa::IPQXGroup** Group) override;

protected:
    CGroupController() = default;
    ~CGroupController() override = default;
};

}  // namespace tolvark
