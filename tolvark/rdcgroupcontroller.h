// CRdcGroupController: the report-definition controller's group controller. Add, Remove and Move
// take the group's header and footer areas with them while a report definition is held; the rest
// is the contained controller's.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcGroupController
    : public RdcFieldController<CRdcGroupController, IPQXGroupController, &IPQXDataDefController::get_GroupController> {
public:
    static const platform::com::DispatchTable<CRdcGroupController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXGroup* Group, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Group) override;
    HRESULT Move(VARIANT Group, LONG IndexToMoveTo) override;
    HRESULT Modify(VARIANT OldGroup, sa::IPQXGroup* NewGroup) override;
    HRESULT CanGroupOn(sa::IPQXField* Field, VARIANT_BOOL* result) override;
    HRESULT FindGroup(sa::IPQXField* ConditionField, sa::IPQXGroup** Group) override;

protected:
    CRdcGroupController() = default;
    ~CRdcGroupController() override = default;
};

}  // namespace tolvark
