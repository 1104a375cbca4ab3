// CReportAreaController: the report-definition controller's sub-controller for areas. It names the
// property a client sets and hands the change to the controller, which makes it undoable.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark {

class CReportDefController2;

class CReportAreaController
    : public ControllerFacade<CReportDefController2, CReportAreaController, IPQXReportAreaController> {
public:
    static constexpr std::string_view unitName = "reportareacontroller";
    static const platform::com::DispatchTable<CReportAreaController>& dispatchTable();

    HRESULT SetProperty(sa::IPQXArea* Area, LONG Property, VARIANT PropertyValue) override;

protected:
    CReportAreaController() = default;
    ~CReportAreaController() override = default;
};

}  // namespace tolvark
