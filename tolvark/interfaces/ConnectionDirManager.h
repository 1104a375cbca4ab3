// The connection directory manager's interfaces: a client browses the server's connection
// directories (roots, children, the tables of a connection, the fields of tables, named properties
// of an item), each answer fetched either while it waits or later through its own sinks on the
// remote agent's thread, and hears of every answer applied on the manager's connection point.
// ISOrvexAppService is how a client's session starts the manager with its service context.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "shared/lib/fetchingstatussink.h"

inline constexpr CLSID CLSID_ConnectionDirManager = platform::com::guid("{BF7C534A-FCA2-434A-BFC7-55C01C9A473F}");

// The manager's events (a dispinterface), each fired on every connection with LCID 1024.
inline constexpr IID DIID__IPQXConnectionDirManagerEvents =
    platform::com::guid("{2B0E6F57-3C1A-4E8D-A5B4-7D91C3E0F201}");
// (IDispatch* DirectoryItem): the connection directory, after a root fetch was applied.
inline constexpr DISPID dispIdOnDirectoryStructureChanged = 1;
// (IDispatch* DirectoryItem): after the children or tables of the item were applied.
inline constexpr DISPID dispIdOnDirectoryItemStructureChanged = 2;
// (IDispatch* ResultInfo): first thing when a root fetch's answer arrives.
inline constexpr DISPID dispIdOnConnectionDirectoryFetched = 3;
// (IDispatch* DirectoryItem, IDispatch* ResultInfo): first thing when a children answer arrives.
inline constexpr DISPID dispIdOnDirectoryItemChildrenFetched = 4;
// (IDispatch* ConnectionDirectoryItems, IDispatch* ResultInfo): first thing on a table-detail answer.
inline constexpr DISPID dispIdOnTableFieldsFetched = 5;
// (IDispatch* DirectoryItem, IDispatch* ResultInfo): first thing when a tables answer arrives.
inline constexpr DISPID dispIdOnTablesFetched = 6;

// DISPIDs of IPQXConnectionDirManager, in slot order.
inline constexpr DISPID dispIdDirManagerRemoteAgent = 1;
inline constexpr DISPID dispIdDirManagerLocaleID = 2;
inline constexpr DISPID dispIdDirManagerOpen = 3;
inline constexpr DISPID dispIdDirManagerClose = 4;
inline constexpr DISPID dispIdDirManagerGetRoots = 5;
inline constexpr DISPID dispIdDirManagerGetRootsAsync = 6;
inline constexpr DISPID dispIdDirManagerGetChildren = 7;
inline constexpr DISPID dispIdDirManagerGetChildrenAsync = 8;
inline constexpr DISPID dispIdDirManagerGetFields = 9;
inline constexpr DISPID dispIdDirManagerGetFieldsAsync = 10;
inline constexpr DISPID dispIdDirManagerGetItemProperties = 11;
inline constexpr DISPID dispIdDirManagerGetItemPropertiesAsync = 12;
inline constexpr DISPID dispIdDirManagerGetTables = 13;
inline constexpr DISPID dispIdDirManagerGetTablesAsync = 14;
inline constexpr DISPID dispIdDirManagerRefresh = 15;

// An operation called in the wrong state (the message says which).
inline constexpr HRESULT qxErrConnectionDirManagerInvalidState = static_cast<HRESULT>(0x80042026);
// An asynchronous fetch below the roots before the roots were fetched.
inline constexpr HRESULT qxErrConnectionDirectoryNotFetched = static_cast<HRESULT>(0x8004200E);
// An answer that came without a result object.
inline constexpr HRESULT qxErrNullResultInfo = static_cast<HRESULT>(0x80041003);
// A properties answer that filled only some of the names asked: a success with a warning.
inline constexpr HRESULT qxErrWarning = static_cast<HRESULT>(0x00041001);

// The directory requests.
inline constexpr LONG fetchConnectionDirectoryRequestId = 101;
inline constexpr LONG fetchDirectoryItemChildrenRequestId = 135;
inline constexpr LONG closeConnectionDirectoryRequestId = 136;
inline constexpr LONG fetchConnectionTablesRequestId = 176;
inline constexpr LONG fetchTableDetailRequestId = 177;
inline constexpr LONG fetchItemPropertiesRequestId = 195;

// The client's sink for a fetch of items: the items when they were applied, or the failed result.
// Called on the remote agent's thread for an asynchronous fetch.
struct IPQXFetchingDirectoryItemSink : IUnknown {
    static constexpr IID iid = platform::com::guid("{2B0E6F57-3C1A-4E8D-A5B4-7D91C3E0F202}");

    virtual HRESULT OnDirectoryItemsFetched(sa::IPQXConnectionDirectoryItems* items) = 0;
    virtual HRESULT OnDirectoryItemsFetchingFailed(IPQXResultInfo* result) = 0;

protected:
    ~IPQXFetchingDirectoryItemSink() = default;
};

// The client's sink for a fetch of named properties: the values in the order asked (VARIANTs,
// empty where no value came), or the failed result when none came at all.
struct IPQXFetchingItemPropertiesSink : IUnknown {
    static constexpr IID iid = platform::com::guid("{2B0E6F57-3C1A-4E8D-A5B4-7D91C3E0F203}");

    virtual HRESULT OnItemPropertiesFetched(SAFEARRAY* values) = 0;
    virtual HRESULT OnItemPropertiesFetchingFailed(IPQXResultInfo* result) = 0;

protected:
    ~IPQXFetchingItemPropertiesSink() = default;
};

// Every fetching out-flag is written only when the caller passes one: true when the answer is to
// come through the sinks, false when the sink already had it.
struct IPQXConnectionDirManager : IDispatch {
    static constexpr IID iid = platform::com::guid("{2B0E6F57-3C1A-4E8D-A5B4-7D91C3E0F204}");

    // Null when none; a value that is no agent clears the held one.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // DirectoryItemTypes (QxDirectoryItemTypeEnum values) go with the root fetch.
    virtual HRESULT Open(LONG DirectoryItemTypes, LONG Reserved) = 0;
    // Closes the browse on the server and the agent; every later operation fails.
    virtual HRESULT Close() = 0;
    virtual HRESULT GetRoots(sa::IPQXConnectionDirectoryItems** items) = 0;
    virtual HRESULT GetRootsAsync(IPQXFetchingDirectoryItemSink* itemSink, IPQXFetchingStatusSink* statusSink,
                                  VARIANT_BOOL* fetching) = 0;
    virtual HRESULT GetChildren(sa::IPQXConnectionDirectoryItem* Parent,
                                sa::IPQXConnectionDirectoryItems** children) = 0;
    virtual HRESULT GetChildrenAsync(sa::IPQXConnectionDirectoryItem* Parent, IPQXFetchingDirectoryItemSink* itemSink,
                                     IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching) = 0;
    // Fills the field detail of the tables in the list.
    virtual HRESULT GetFields(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems) = 0;
    virtual HRESULT GetFieldsAsync(sa::IPQXConnectionDirectoryItems* ConnectionDirectoryItems,
                                   IPQXFetchingDirectoryItemSink* itemSink, IPQXFetchingStatusSink* statusSink,
                                   VARIANT_BOOL* fetching) = 0;
    // PropertyNames: an array of texts; values: an array of VARIANTs in the same order.
    virtual HRESULT GetItemProperties(sa::IPQXConnectionDirectoryItem* DirectoryItem, VARIANT PropertyNames,
                                      VARIANT* values) = 0;
    virtual HRESULT GetItemPropertiesAsync(sa::IPQXConnectionDirectoryItem* DirectoryItem, VARIANT PropertyNames,
                                           IPQXFetchingItemPropertiesSink* propertiesSink,
                                           IPQXFetchingStatusSink* statusSink, VARIANT_BOOL* fetching) = 0;
    // tables may be null: the tables are then only fetched into the item.
    virtual HRESULT GetTables(sa::IPQXConnectionItem* ConnectionDirectoryItem,
                              sa::IPQXConnectionDirectoryItems** tables) = 0;
    virtual HRESULT GetTablesAsync(sa::IPQXConnectionItem* ConnectionDirectoryItem,
                                   IPQXFetchingDirectoryItemSink* itemSink, IPQXFetchingStatusSink* statusSink,
                                   VARIANT_BOOL* fetching) = 0;
    // With a parent: its children fetched again; without: the whole directory.
    virtual HRESULT Refresh(sa::IPQXConnectionDirectoryItem* Parent) = 0;

protected:
    ~IPQXConnectionDirManager() = default;
};

// How a client's session starts a service it made: once, with its service context
// (ISOrvexServiceContext), from which the service takes the remote agent and the language.
struct ISOrvexAppService : IUnknown {
    static constexpr IID iid = platform::com::guid("{2B0E6F57-3C1A-4E8D-A5B4-7D91C3E0F205}");

    virtual HRESULT Initialize(IUnknown* serviceContext) = 0;

protected:
    ~ISOrvexAppService() = default;
};
