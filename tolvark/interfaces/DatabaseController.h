// The database controller's interfaces: a report client reads and changes the database part of a
// report (tables, the links between them, table aliases, field headings, connection information
// and data sources) as undoable changes, and listens to each change on the controller's connection
// point, where a sink may refuse it before it is made.
//
// The report source reaches three members (Database, GetConnectionInfos, SetConnectionInfos); the
// rest are the controller's own. The slots follow the controller's published order, so the
// DISPIDs are not ascending in slot order (ModifyFieldHeading, 40, comes before ResetData, 38).
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"
#include "platform/reportserver/models/TablesInterfaces.h"

inline constexpr CLSID CLSID_DatabaseController = platform::com::guid("{29AEF66A-38DD-4F32-B323-24AC77A0BCB6}");

// The controller's events (a dispinterface). DatabaseType says what changed (0 unknown, 1 connection
// information, 2 table, 3 table link, 4 field); Index is its place in its collection. The
// before-change events carry (LONG* ErrorCode, VARIANT* ErrorInfo) last: a negative ErrorCode
// refuses the change, with the error object in ErrorInfo.
inline constexpr IID DIID__IPQXDatabaseControllerEvents = platform::com::guid("{495C7270-EF67-4DE4-BDE9-C9B7CA3A63A8}");

namespace tolvark::dispid::database_events {
// (LONG DatabaseType, LONG Index, IDispatch* ObjectChanged)
inline constexpr DISPID OnChanged = 1;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectAdded)
inline constexpr DISPID OnAdded = 2;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectRemoved)
inline constexpr DISPID OnRemoved = 3;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectToChange, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnChanging = 5;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectToAdd, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnAdding = 6;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectToRemove, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnRemoving = 7;
// ()
inline constexpr DISPID OnBeginTransaction = 9;
// ()
inline constexpr DISPID OnEndTransaction = 10;
// (LONG DatabaseType, LONG Index, IDispatch* ObjectChanged, BSTR OldAlias, BSTR NewAlias)
inline constexpr DISPID OnAliasChanged = 11;
// (BSTR OldTableAlias, BSTR NewTableAlias, IDispatch* DataSource, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnDataSourceChanging = 12;
// (BSTR OldTableAlias, BSTR NewTableAlias, IDispatch* DataSource)
inline constexpr DISPID OnDataSourceChanged = 13;
}  // namespace tolvark::dispid::database_events

// The errors of the controller's refusals; the message says which rule.
inline constexpr HRESULT qxErrInvalidTableAlias = static_cast<HRESULT>(0x80042001);
inline constexpr HRESULT qxErrFieldNotFound = static_cast<HRESULT>(0x80042002);
inline constexpr HRESULT qxErrInvalidTableLink = static_cast<HRESULT>(0x80042013);
inline constexpr HRESULT qxErrTableLinkNotFound = static_cast<HRESULT>(0x80042014);
inline constexpr HRESULT qxErrTableAliasAlreadyExists = static_cast<HRESULT>(0x80042015);
inline constexpr HRESULT qxErrTableNotFound = static_cast<HRESULT>(0x80042016);
inline constexpr HRESULT qxErrInvalidTable = static_cast<HRESULT>(0x80042018);

struct IPQXDatabaseController : IDispatch {
    static constexpr IID iid = platform::com::guid("{58486784-55AA-4139-BCA1-F4710B199E31}");

    // DISPID 1. A value that is no agent clears the held one.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // DISPID 2. The controller's local copy of the report's database model; S_OK with null when it
    // holds none. A put takes the value as it is (a value that is no database clears it).
    virtual HRESULT get_Database(sa::IPQXDatabase** database) = 0;
    virtual HRESULT put_Database(sa::IPQXDatabase* database) = 0;
    // DISPIDs 3, 4. Kept for older clients; they connect nothing (listen on the connection point).
    virtual HRESULT Advise(IUnknown* source) = 0;
    virtual HRESULT Unadvise(IUnknown* source) = 0;
    // DISPID 5. The language of the error texts.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // DISPID 6. None is handed out as null; a put of an object that is no undo manager clears the
    // held one and fails with the query's code.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // DISPIDs 7, 8. A server transaction through the agent; E_UNEXPECTED without one.
    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT EndTransaction() = 0;
    // DISPID 10. Adds a table and, from RelatedTableLinks (a table-link collection, optional), the
    // links that join it to tables already present.
    virtual HRESULT AddTable(sa::IPQXTable* Table, VARIANT RelatedTableLinks) = 0;
    // DISPID 12. Removes the table and every link naming it, as one undoable group.
    virtual HRESULT RemoveTable(BSTR TableAlias) = 0;
    // DISPID 13. Changes one table's connection information.
    virtual HRESULT ModifyTableConnectionInfo(BSTR TableAlias, sa::IPQXConnectionInfo* NewConnectionInfo) = 0;
    // DISPID 14. Points a table at another location.
    virtual HRESULT SetTableLocation(sa::IPQXTable* CurTable, sa::IPQXTable* NewTable) = 0;
    // DISPID 20. Adds a link, or merges it into the existing link of the same two tables.
    virtual HRESULT AddTableLink(sa::IPQXTableLink* TableLink) = 0;
    // DISPID 21. Removes the link of the two tables the argument names.
    virtual HRESULT RemoveTableLink(sa::IPQXTableLink* TableLink) = 0;
    // DISPID 22. Replaces a link by one between the same two tables.
    virtual HRESULT ModifyTableLink(sa::IPQXTableLink* OldTableLink, sa::IPQXTableLink* NewTableLink) = 0;
    // DISPID 29. Removes every link and links the tables again by equal field names and kinds.
    virtual HRESULT DoSmartLinking() = 0;
    // DISPID 35. Whether the report's data can be reached by SQL.
    virtual HRESULT CanExecuteSQL(VARIANT_BOOL* canExecute) = 0;
    // DISPID 36. Replaces the tables and links by those of a client data source.
    virtual HRESULT AddDataSource(IDispatch* DataSource) = 0;
    // DISPID 37. Renames a table; its fields and links follow.
    virtual HRESULT ModifyTableAlias(sa::IPQXTable* Table, BSTR NewTableAlias) = 0;
    // DISPID 40. Changes a database field's heading.
    virtual HRESULT ModifyFieldHeading(sa::IPQXField* DBField, BSTR NewFieldHeadingText) = 0;
    // DISPID 38. Empties the local copy; with bClientOnly nothing is sent and nothing is filed.
    virtual HRESULT ResetData(VARIANT_BOOL bClientOnly) = 0;
    // DISPID 39. Fills an empty local copy from pDatabase.
    virtual HRESULT UpdateData(sa::IPQXDatabase* pDatabase, VARIANT_BOOL bClientOnly) = 0;
    // DISPID 42. The distinct log-ons of the report. PromptProperties (may be null, the default)
    // carries "All", "IncludeOndemandSubreport" (non-zero is true) and "ReportName". A new
    // collection the caller releases; S_OK with null is possible and handed on as it is.
    virtual HRESULT GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties, sa::IPQXConnectionInfos** infos) = 0;
    // DISPID 43. Sets the user name and password of every matching log-on; null is E_INVALIDARG.
    virtual HRESULT SetConnectionInfos(sa::IPQXConnectionInfos* infos) = 0;
    // DISPID 44. Points one table, or the report, at a client data set (both aliases optional).
    virtual HRESULT SetDataSource(IDispatch* DataSource, BSTR OldTableAlias, BSTR NewTableAlias) = 0;
    // DISPID 45. Sets the user name and password on every table.
    virtual HRESULT logon(BSTR UserName, BSTR Password) = 0;

protected:
    ~IPQXDatabaseController() = default;
};

// The DISPIDs, for dispatch tables of the controller and of its stand-ins.
namespace tolvark::dispid::database_controller {
inline constexpr DISPID RemoteAgent = 1;
inline constexpr DISPID Database = 2;
inline constexpr DISPID Advise = 3;
inline constexpr DISPID Unadvise = 4;
inline constexpr DISPID LocaleID = 5;
inline constexpr DISPID UndoManager = 6;
inline constexpr DISPID BeginTransaction = 7;
inline constexpr DISPID EndTransaction = 8;
inline constexpr DISPID AddTable = 10;
inline constexpr DISPID RemoveTable = 12;
inline constexpr DISPID ModifyTableConnectionInfo = 13;
inline constexpr DISPID SetTableLocation = 14;
inline constexpr DISPID AddTableLink = 20;
inline constexpr DISPID RemoveTableLink = 21;
inline constexpr DISPID ModifyTableLink = 22;
inline constexpr DISPID DoSmartLinking = 29;
inline constexpr DISPID CanExecuteSQL = 35;
inline constexpr DISPID AddDataSource = 36;
inline constexpr DISPID ModifyTableAlias = 37;
inline constexpr DISPID ResetData = 38;
inline constexpr DISPID UpdateData = 39;
inline constexpr DISPID ModifyFieldHeading = 40;
inline constexpr DISPID GetConnectionInfos = 42;
inline constexpr DISPID SetConnectionInfos = 43;
inline constexpr DISPID SetDataSource = 44;
inline constexpr DISPID logon = 45;
}  // namespace tolvark::dispid::database_controller
