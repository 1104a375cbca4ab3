// CRdcResultFieldController: the report-definition controller's result-field controller. Add,
// Remove and Move come with the field's object in the layout while a report definition is held.
#pragma once

#include "platform/com/DispatchTable.h"
#include "tolvark/rdcfieldcontroller.h"

namespace tolvark {

class CRdcResultFieldController : public RdcFieldController<CRdcResultFieldController, IPQXResultFieldController,
                                                            &IPQXDataDefController::get_ResultFieldController> {
public:
    static const platform::com::DispatchTable<CRdcResultFieldController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXField* Field, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Field) override;
    HRESULT Move(VARIANT Field, LONG IndexToMoveTo) override;

protected:
    CRdcResultFieldController() = default;
    ~CRdcResultFieldController() override = default;
};

}  // namespace tolvark
