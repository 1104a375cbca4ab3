// CReportSectionController: the report-definition controller's sub-controller for sections. It
// hands each change to the controller, which checks it and makes it undoable.
#pragma once

#include <string_view>

#include "platform/com/DispatchTable.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark {

class CReportDefController2;

class CReportSectionController
    : public ControllerFacade<CReportDefController2, CReportSectionController, IPQXReportSectionController> {
public:
    static constexpr std::string_view unitName = "reportsectioncontroller";
    static const platform::com::DispatchTable<CReportSectionController>& dispatchTable();

    HRESULT Add(sa::IPQXSection* Section, sa::IPQXArea* Area, LONG IndexToAdd) override;
    HRESULT Remove(sa::IPQXSection* Section) override;
    HRESULT SetProperty(sa::IPQXSection* Section, LONG Property, VARIANT PropertyValue) override;

protected:
    CReportSectionController() = default;
    ~CReportSectionController() override = default;
};

}  // namespace tolvark
