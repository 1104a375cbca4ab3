// CResultFieldController: the data-definition controller's sub-controller for result fields. It
// resolves a client's field (an index or an object) to its index and hands the change to the
// controller, which validates it and submits it as an undoable action.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CDataDefController;

class CResultFieldController
    : public ControllerFacade<CDataDefController, CResultFieldController, IPQXResultFieldController> {
public:
    static constexpr std::string_view unitName = "resultfieldcontroller";
    static const platform::com::DispatchTable<CResultFieldController>& dispatchTable();

    HRESULT Add(LONG IndexToAdd, sa::IPQXField* Field, LONG* pnIndexAdded) override;
    HRESULT Remove(VARIANT Field) override;
    HRESULT Move(VARIANT Field, LONG IndexToMoveTo) override;

protected:
    CResultFieldController() = default;
    ~CResultFieldController() override = default;
};

}  // namespace tolvark
