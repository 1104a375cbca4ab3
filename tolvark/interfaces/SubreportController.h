// The subreport controller's interfaces: a report client lists the subreports of the report its
// agent is bound to, reads the tables of one subreport and points a subreport table at another
// table as an undoable change. The event interface has no events; it is there for clients that
// connect to every controller alike.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

inline constexpr CLSID CLSID_SubreportController = platform::com::guid("{DB110EE4-20ED-49F9-AABD-D32D4308C152}");

inline constexpr IID DIID__IPQXSubreportControllerEvents =
    platform::com::guid("{2359E4AC-1CE2-11D5-9E58-00902741EE80}");

// DISPIDs, one per name, in slot order.
inline constexpr DISPID dispIdSubreportRemoteAgent = 1;
inline constexpr DISPID dispIdSubreportAdvise = 2;
inline constexpr DISPID dispIdSubreportUnadvise = 3;
inline constexpr DISPID dispIdSubreportUndoManager = 5;
inline constexpr DISPID dispIdSubreportLocaleID = 6;
inline constexpr DISPID dispIdSubreportQuerySubreportNames = 20;
inline constexpr DISPID dispIdSubreportGetSubreportDatabase = 21;
inline constexpr DISPID dispIdSubreportSetTableLocation = 22;
inline constexpr DISPID dispIdSubreportUpdateData = 23;

// The requests: 251 reads the subreports' names, 252 one subreport's database (a PropertyBag with
// "ReportName"); 250 moves a table, as the main report's table location does.
inline constexpr LONG subreportNamesRequestId = 251;
inline constexpr LONG subreportDatabaseRequestId = 252;

struct IPQXSubreportController : IDispatch {
    static constexpr IID iid = platform::com::guid("{2359E4AA-1CE2-11D5-9E58-00902741EE80}");

    // A value that is no agent clears the held one.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Accepted and ignored: the controller raises no events.
    virtual HRESULT Advise(IUnknown* source) = 0;
    virtual HRESULT Unadvise(IUnknown* source) = 0;
    // None is handed out as null; a put of an object that is no undo manager clears the held one
    // and fails with the query's code.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // The language of the error texts.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // The names of the report's subreports, read from the server once and then kept.
    virtual HRESULT QuerySubreportNames(sa::IPQXStrings** names) = 0;
    // The database of the subreport of that name (compared exactly), read once and kept until
    // UpdateData drops it. An empty name is refused.
    virtual HRESULT GetSubreportDatabase(BSTR SubreportName, sa::IPQXDatabase** database) = 0;
    // Points the subreport's table of CurTable's alias at NewTable: one undoable change (request
    // 250), which copies NewTable's name and connection information into the kept table.
    virtual HRESULT SetTableLocation(BSTR SubreportName, sa::IPQXTable* CurTable, sa::IPQXTable* NewTable) = 0;
    // Drops the kept database of that subreport, or of every subreport for an empty or null name.
    // The kept names stay.
    virtual HRESULT UpdateData(BSTR SubreportName) = 0;

protected:
    ~IPQXSubreportController() = default;
};
