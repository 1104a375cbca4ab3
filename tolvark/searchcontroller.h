// CSearchController: the client's entry point to searches. It makes search result cursors over
// the records of a group path that pass a filter, on the rowset controller it is given, and asks
// the server for the alerts the report triggered (request 273). Creatable and aggregatable; the
// agent and the rowset controller are read and written under its lock, and used with none held.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "tolvark/interfaces/SearchController.h"

namespace tolvark {

class CSearchController final : public Controller<CSearchController, IPQXSearchController> {
public:
    static constexpr CLSID clsid = CLSID_SearchController;
    static constexpr std::string_view unitName = "searchcontroller";

    static const platform::com::DispatchTable<CSearchController>& dispatchTable();

    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT get_RowsetController(IPQXRowsetController** controller) override;
    HRESULT put_RowsetController(IPQXRowsetController* controller) override;
    HRESULT CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, sa::IPQXFilter* Filter,
                         VARIANT_BOOL RecursiveGroupSearch, LONG Reserved, IPQXSearchResultCursor** Cursor) override;
    HRESULT GetTriggeredAlerts(sa::IPQXAlerts** alerts) override;

private:
    friend platform::com::ClassAccess;
    CSearchController() = default;
    ~CSearchController() override = default;

    ControllerUtil server_{criticalSection(), unitName, LocaleID};  // the agent
    platform::com::ComPtr<IPQXRowsetController> rowsetController_;  // guarded by the critical section
};

}  // namespace tolvark
