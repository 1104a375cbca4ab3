// CRdcDataDefController: the data-definition controller as the report-definition controller hands
// it out (get_DataDefController). It serves the data-definition controller's interface over the
// report-definition controller's own contained one: the agent, the undo manager, the language and
// the transactions go through the report-definition controller, which forwards them; the field
// controllers are the report-definition controller's, which keep the layout in step; Advise and
// Unadvise connect the report-definition controller's own database and rowset handlers. A bulk
// reset or update of the data definition would leave the layout behind, so it is refused while a
// report definition is held.
//
// Clients listen to the data-definition events and set the site on it as on a plain controller:
// its IConnectionPointContainer and IObjectWithSite are the contained controller's, reached
// through parts of this object (one identity, one count).
#pragma once

#include <string_view>

#include "platform/com/ConnectionPoints.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Site.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CReportDefController2;

class CRdcDataDefController
    : public ControllerFacade<CReportDefController2, CRdcDataDefController, IPQXDataDefController> {
public:
    static constexpr std::string_view unitName = "reportdefcontroller2";
    static const platform::com::DispatchTable<CRdcDataDefController>& dispatchTable();

    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override;
    HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) override;
    HRESULT get_Database(sa::IPQXDatabase** database) override;
    HRESULT put_Database(sa::IPQXDatabase* database) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT Advise(IUnknown* source) override;
    HRESULT Unadvise(IUnknown* source) override;
    HRESULT BeginTransaction() override;
    HRESULT EndTransaction() override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    HRESULT get_ResultFieldController(IPQXResultFieldController** controller) override;
    HRESULT get_SummaryFieldController(IPQXSummaryFieldController** controller) override;
    HRESULT get_GroupController(IPQXGroupController** controller) override;
    HRESULT get_SortController(IPQXSortController** controller) override;
    HRESULT get_FormulaFieldController(IPQXFormulaFieldController** controller) override;
    HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller) override;
    HRESULT get_RecordFilterController(IPQXFilterController** controller) override;
    HRESULT get_GroupFilterController(IPQXFilterController** controller) override;
    HRESULT ResetData(VARIANT_BOOL bClientOnly) override;
    HRESULT UpdateData(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL bClientOnly) override;

protected:
    CRdcDataDefController();
    ~CRdcDataDefController() override = default;

    // IConnectionPointContainer and IObjectWithSite, for QueryInterface.
    HRESULT queryFurther(REFIID riid, void** ppv) noexcept;

private:
    // call(the contained controller seen through I).
    template <typename I, typename Call>
    HRESULT onContained(Call&& call) noexcept;

    class ConnectionPoints final : public FacadePart<IConnectionPointContainer> {
    public:
        explicit ConnectionPoints(CRdcDataDefController& facade) noexcept;
        HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
        HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    private:
        CRdcDataDefController& facade_;
    };
    class Site final : public FacadePart<IObjectWithSite> {
    public:
        explicit Site(CRdcDataDefController& facade) noexcept;
        HRESULT SetSite(IUnknown* site) override;
        HRESULT GetSite(REFIID riid, void** site) override;

    private:
        CRdcDataDefController& facade_;
    };

    ConnectionPoints connectionPoints_{*this};
    Site site_{*this};
};

}  // namespace tolvark
