// The report-definition controller listening to the database and rowset controllers. Their events
// reach its contained data-definition controller through it, as they would reach one of its own:
// a table that goes takes first what the layout and the data definition hold of its fields, and a
// table's new alias is written into the field objects that name the table before the formula texts
// are fetched again. Everything else is handed on as it came.
#include "tolvark/reportdefcontroller2.h"

#include "platform/com/ComPtr.h"
#include "shared/lib/throwiffailed.h"
#include "shared/lib/veto.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/RowsetController.h"
#include "tolvark/listenertables.h"
#include "tolvark/reportdefvisitors.h"

namespace tolvark {

namespace {

using platform::com::ComPtr;

constexpr std::string_view sinksUnit = CReportDefController2::unitName;
constexpr LONG tableType = 2;  // the database events' DatabaseType of a table

}  // namespace

// ---- Connecting ----

void CReportDefController2::AdviseSinks(IUnknown* source)
{
    if (source == nullptr) {
        raise(E_POINTER, 0);
    }
    // Only what the source offers is connected: advising an interface it lacks would cost the
    // connection another source (the database controller, the rowset controller) made.
    const bool database = sinks_.offers(source, DIID__IPQXDatabaseControllerEvents);
    const bool rowset = sinks_.offers(source, DIID__IPQXRowsetControllerEvents);
    if (!database && !rowset) {
        raise(CONNECT_E_NOCONNECTION, 0);
    }
    try {
        if (database) {
            sinks_.advise(source, DIID__IPQXDatabaseControllerEvents, databaseListenerTable<CReportDefController2>());
        }
        if (rowset) {
            sinks_.advise(source, DIID__IPQXRowsetControllerEvents, rowsetListenerTable<CReportDefController2>());
        }
    } catch (const _com_error& error) {
        sa_error::RethrowWithLocation(sinksUnit, error);
    }
}

void CReportDefController2::UnadviseSinks(IUnknown* source)
{
    if (source == nullptr) {
        raise(E_POINTER, 0);
    }
    // The other source's connection stays: each controller is left on its own.
    sinks_.unadvise(DIID__IPQXDatabaseControllerEvents, source);
    sinks_.unadvise(DIID__IPQXRowsetControllerEvents, source);
}

// ---- The database controller's events ----

HRESULT CReportDefController2::OnDatabaseTableAdded(LONG DatabaseType, LONG Index, IDispatch* ObjectAdded)
{
    return dataDef_->OnDatabaseTableAdded(DatabaseType, Index, ObjectAdded);
}

HRESULT CReportDefController2::OnDatabaseRemoving(LONG DatabaseType, LONG Index, IDispatch* ObjectToRemove,
                                                  LONG* ErrorCode, VARIANT* ErrorInfo)
{
    if (ErrorCode != nullptr) {
        *ErrorCode = 0;
    }
    if (ErrorInfo != nullptr) {
        VariantClear(ErrorInfo);
    }
    // Only a table's fields are used by the layout and the data definition.
    if (DatabaseType != tableType) {
        return S_OK;
    }
    HRESULT forwarded = S_OK;
    const HRESULT hr = lockFreeFrame([&] {
        removeTableDependents(ObjectToRemove);
        forwarded = dataDef_->OnDatabaseRemoving(DatabaseType, Index, ObjectToRemove, ErrorCode, ErrorInfo);
        return S_OK;
    });
    if (FAILED(hr)) {
        // The failure refuses the table's removal: the source raises it with its error object.
        refuseInOutArguments(hr, ErrorCode, ErrorInfo);
        return S_OK;
    }
    return forwarded;
}

HRESULT CReportDefController2::OnDatabaseAliasChanged(LONG DatabaseType, LONG Index, IDispatch* ObjectChanged,
                                                      BSTR OldAlias, BSTR NewAlias)
{
    if (DatabaseType == tableType) {
        const HRESULT hr = lockFreeFrame([&] {
            // Without a report there are no field objects to rename.
            if (reportDefinition()) {
                CForeach_UpdateTableAlias rename(platform::com::bstrView(OldAlias), platform::com::bstrView(NewAlias));
                ForeachReportObject(rename);
            }
            return S_OK;
        });
        if (FAILED(hr)) {
            return hr;
        }
    }
    return dataDef_->OnDatabaseAliasChanged(DatabaseType, Index, ObjectChanged, OldAlias, NewAlias);
}

// ---- The rowset controller's events ----

HRESULT CReportDefController2::OnRowsetCacheStatusChanged(LONG EventType, VARIANT GroupPath)
{
    return dataDef_->OnRowsetCacheStatusChanged(EventType, GroupPath);
}

HRESULT CReportDefController2::OnRowsetCacheStatusChanging(LONG EventType, VARIANT GroupPath)
{
    return dataDef_->OnRowsetCacheStatusChanging(EventType, GroupPath);
}

}  // namespace tolvark
