// The search controller's dual interface: search result cursors over the records of a group that
// pass a filter, and the alerts the report triggered. Also the search result cursor and how the
// controller sets one up. The CLSIDs are the classes' own; the IIDs are ours, made up once and
// kept stable, because the classes' are not known here. DISPIDs run in slot order.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "tolvark/interfaces/RowsetController.h"

inline constexpr CLSID CLSID_SearchController = platform::com::guid("{2682C95A-5D3B-43F3-8EB7-3D0D42B1C70C}");
inline constexpr CLSID CLSID_SearchResultCursor = platform::com::guid("{1497F8D8-9C06-4873-8E26-E4123DAFBB40}");

// A cursor over a search's matching records; it grows its row count batch by batch.
struct IPQXSearchResultCursor : sa::IPQXCursor {
    static constexpr IID iid = platform::com::guid("{4E2B7A10-93C5-4D6E-8F21-5B0C3D9A7E41}");
    using Base = sa::IPQXCursor;

    // The search's rowset (null before the first batch).
    virtual HRESULT get_Rowset(sa::IPQXRowset** rowset) = 0;
    // The caller's metadata.
    virtual HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) = 0;

protected:
    ~IPQXSearchResultCursor() = default;
};

// How the search controller sets a cursor up; every setter marks a new search pending.
struct IPQXSearchResultCursorInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{4E2B7A11-93C5-4D6E-8F21-5B0C3D9A7E41}");

    virtual HRESULT SetMetaData(sa::IPQXRowsetMetaData* metaData) = 0;
    virtual HRESULT SetGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT SetFilter(sa::IPQXFilter* filter) = 0;
    virtual HRESULT SetRecursiveGroupSearch(VARIANT_BOOL recursive) = 0;
    virtual HRESULT SetRowsetController(IPQXRowsetController* controller) = 0;

protected:
    ~IPQXSearchResultCursorInternal() = default;
};

struct IPQXSearchController : IDispatch {
    static constexpr IID iid = platform::com::guid("{4E2B7A12-93C5-4D6E-8F21-5B0C3D9A7E41}");

    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    virtual HRESULT get_RowsetController(IPQXRowsetController** controller) = 0;
    virtual HRESULT put_RowsetController(IPQXRowsetController* controller) = 0;
    // Reserved defaults to 0; the cursor has run its first search when it is handed out.
    virtual HRESULT CreateCursor(sa::IPQXGroupPath* GroupPath, sa::IPQXRowsetMetaData* MetaData, sa::IPQXFilter* Filter,
                                 VARIANT_BOOL RecursiveGroupSearch, LONG Reserved, IPQXSearchResultCursor** Cursor) = 0;
    // Null when the server answered none.
    virtual HRESULT GetTriggeredAlerts(sa::IPQXAlerts** alerts) = 0;

protected:
    ~IPQXSearchController() = default;
};

namespace tolvark::dispid::search_controller {
inline constexpr DISPID RemoteAgent = 1;
inline constexpr DISPID LocaleID = 2;
inline constexpr DISPID RowsetController = 3;
inline constexpr DISPID CreateCursor = 4;
inline constexpr DISPID GetTriggeredAlerts = 5;
}  // namespace tolvark::dispid::search_controller
