// CReportObjectController: the report-definition controller's sub-controller for report objects.
// It hands each change to the controller, which checks it, keeps the layout consistent around it
// and makes it undoable.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark {

class CReportDefController2;

class CReportObjectController
    : public ControllerFacade<CReportDefController2, CReportObjectController, IPQXReportObjectController> {
public:
    static constexpr std::string_view unitName = "reportobjectcontroller";
    static const platform::com::DispatchTable<CReportObjectController>& dispatchTable();

    HRESULT Add(sa::IPQXReportObject* ReportObject, sa::IPQXSection* Section, LONG nIndex) override;
    HRESULT Remove(sa::IPQXReportObject* ReportObject) override;
    HRESULT Modify(sa::IPQXReportObject* OldObject, sa::IPQXReportObject* NewObject) override;

protected:
    CReportObjectController() = default;
    ~CReportObjectController() override = default;
};

}  // namespace tolvark
