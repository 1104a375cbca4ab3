// The connection directory of the report server's model: the tree a client browses to find its
// data (root items, their children, the connection items with their tables, and the fields of a
// table), the context a directory answer carries to every later request, the requests that fetch
// each part of it, and the service context a client hands to a directory manager. Header only;
// clients create the objects by CLSID. The CLSIDs and IIDs that the model gives are its own; the
// others are ours, made once here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"

// The directory itself, which also travels as the request object that closes it on the server.
inline constexpr CLSID CLSID_ConnectionDirectory = platform::com::guid("{1913446C-B94D-4CAB-9E0D-75F421A35702}");
inline constexpr CLSID CLSID_ConnectionDirectoryItems = platform::com::guid("{56376CD8-1425-488D-9D8A-58809EB1D333}");
inline constexpr CLSID CLSID_ConnectionDirectoryItem = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B01}");
inline constexpr CLSID CLSID_ConnectionItem = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B02}");
inline constexpr CLSID CLSID_ConnectionTableItem = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B03}");
inline constexpr CLSID CLSID_ConnectionTables = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B04}");
inline constexpr CLSID CLSID_DirectoryField = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B05}");
inline constexpr CLSID CLSID_DirectoryFields = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B06}");
inline constexpr CLSID CLSID_DirectoryContext = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B07}");
inline constexpr CLSID CLSID_DirectoryItemProperties = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B08}");
inline constexpr CLSID CLSID_ServiceContext = platform::com::guid("{6E1C2B40-7A0D-4C5B-9E51-3C8D0A4F1B09}");
inline constexpr CLSID CLSID_FetchDirectoryItemChildrenRequest =
    platform::com::guid("{9F420921-CF31-4CC3-9E04-4C772EC0D4EA}");
inline constexpr CLSID CLSID_FetchConnectionTableDetailInfoRequest =
    platform::com::guid("{71C146DA-591D-4B38-9D5F-D14B687F7854}");
inline constexpr CLSID CLSID_FetchDirectoryItemPropertiesRequest =
    platform::com::guid("{576E241F-442B-4625-B0B7-C182165B636F}");

// What a directory item is; also the flag word of the root fetch, which says which kinds to list.
enum QxDirectoryItemTypeEnum : LONG {
    qxDirectoryItemFolder = 1,
    qxDirectoryItemConnection = 2,
    qxDirectoryItemTable = 4,
};

namespace sa {

struct IPQXConnectionDirectoryItems;

// One node of the tree. Children are fetched on demand: ChildrenFetched says they were, IsLeaf
// that there is nothing to fetch. Its named properties come through IPQXModelObject.
struct IPQXConnectionDirectoryItem : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B10}");

    // A deep clone clones the children and the properties too.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionDirectoryItem** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionDirectoryItem* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXConnectionDirectoryItem* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // A QxDirectoryItemTypeEnum value.
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    // The held collection itself, so a caller appends to it in place; never null.
    virtual HRESULT get_Children(IPQXConnectionDirectoryItems** children) = 0;
    virtual HRESULT get_ChildrenFetched(VARIANT_BOOL* fetched) = 0;
    virtual HRESULT put_ChildrenFetched(VARIANT_BOOL fetched) = 0;
    virtual HRESULT get_IsLeaf(VARIANT_BOOL* leaf) = 0;
    virtual HRESULT put_IsLeaf(VARIANT_BOOL leaf) = 0;

protected:
    ~IPQXConnectionDirectoryItem() = default;
};

// An ordered list of directory items; holds the items given, not copies.
struct IPQXConnectionDirectoryItems : IDispatch {
    static constexpr IID iid = platform::com::guid("{C64E46E2-405D-11D3-9169-00902741EE7C}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionDirectoryItems** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionDirectoryItems* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXConnectionDirectoryItems* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXConnectionDirectoryItem** item) = 0;
    virtual HRESULT Add(IPQXConnectionDirectoryItem* item) = 0;
    // Drops every item (a refresh starts from an empty list).
    virtual HRESULT Clear() = 0;

protected:
    ~IPQXConnectionDirectoryItems() = default;
};

// One field of a table as the directory describes it.
struct IPQXDirectoryField : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B11}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDirectoryField** clone) = 0;
    virtual HRESULT CopyTo(IPQXDirectoryField* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXDirectoryField* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The value kind (a VARTYPE), the length in bytes and the description: the field's detail,
    // which a table-detail fetch fills in.
    virtual HRESULT get_ValueKind(LONG* kind) = 0;
    virtual HRESULT put_ValueKind(LONG kind) = 0;
    virtual HRESULT get_Length(LONG* length) = 0;
    virtual HRESULT put_Length(LONG length) = 0;
    virtual HRESULT get_Description(BSTR* description) = 0;
    virtual HRESULT put_Description(BSTR description) = 0;

protected:
    ~IPQXDirectoryField() = default;
};

struct IPQXDirectoryFields : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B12}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDirectoryFields** clone) = 0;
    virtual HRESULT CopyTo(IPQXDirectoryFields* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXDirectoryFields* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXDirectoryField** item) = 0;
    virtual HRESULT Add(IPQXDirectoryField* item) = 0;

protected:
    ~IPQXDirectoryFields() = default;
};

// A table of a connection: a directory item with its fields.
struct IPQXTableItem : IPQXConnectionDirectoryItem {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B13}");
    using Base = IPQXConnectionDirectoryItem;

    // The held list itself; never null.
    virtual HRESULT get_Fields(IPQXDirectoryFields** fields) = 0;

protected:
    ~IPQXTableItem() = default;
};

// The tables of a connection item, with whether they were fetched.
struct IPQXConnectionTables : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B14}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionTables** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionTables* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXConnectionTables* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Fetched(VARIANT_BOOL* fetched) = 0;
    virtual HRESULT put_Fetched(VARIANT_BOOL fetched) = 0;
    // The held list of table items itself; never null.
    virtual HRESULT get_Items(IPQXConnectionDirectoryItems** items) = 0;

protected:
    ~IPQXConnectionTables() = default;
};

// A connection: a directory item with how it logs on and its tables (none until fetched).
struct IPQXConnectionItem : IPQXConnectionDirectoryItem {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B15}");
    using Base = IPQXConnectionDirectoryItem;

    virtual HRESULT get_ConnectionDetail(IPQXConnectionInfo** detail) = 0;
    virtual HRESULT put_ConnectionDetail(IPQXConnectionInfo* detail) = 0;
    virtual HRESULT get_Tables(IPQXConnectionTables** tables) = 0;
    virtual HRESULT put_Tables(IPQXConnectionTables* tables) = 0;

protected:
    ~IPQXConnectionItem() = default;
};

// What the server answers a root fetch with: the root items, and the context every later request
// of the same browse carries.
struct IPQXConnectionDirectory : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B16}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionDirectory** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionDirectory* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXConnectionDirectory* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The held list itself; never null.
    virtual HRESULT get_RootItems(IPQXConnectionDirectoryItems** items) = 0;
    virtual HRESULT get_Context(IDispatch** context) = 0;
    virtual HRESULT put_Context(IDispatch* context) = 0;

protected:
    ~IPQXConnectionDirectory() = default;
};

// The server's handle on one browse.
struct IPQXDirectoryContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B17}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDirectoryContext** clone) = 0;
    virtual HRESULT CopyTo(IPQXDirectoryContext* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXDirectoryContext* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_ContextId(BSTR* id) = 0;
    virtual HRESULT put_ContextId(BSTR id) = 0;

protected:
    ~IPQXDirectoryContext() = default;
};

}  // namespace sa

// What a client's session offers the services it starts: the remote agent and the language.
struct ISOrvexServiceContext : IDispatch {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B18}");

    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;

protected:
    ~ISOrvexServiceContext() = default;
};

// The children of an item (135), and under the same class the tables of a connection item (176).
struct ISAFetchDirectoryItemChildrenRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{4025E626-8C0F-11D3-9DB3-00902741EE80}");
    using Base = ISARequest;

    virtual HRESULT get_DirectoryItem(IDispatch** item) = 0;
    virtual HRESULT put_DirectoryItem(IDispatch* item) = 0;
    virtual HRESULT get_Context(IDispatch** context) = 0;
    virtual HRESULT put_Context(IDispatch* context) = 0;

protected:
    ~ISAFetchDirectoryItemChildrenRequest() = default;
};

// The field detail of the tables in a list of items (177).
struct ISAFetchConnectionTableDetailInfoRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B19}");
    using Base = ISARequest;

    virtual HRESULT get_DirectoryItems(IDispatch** items) = 0;
    virtual HRESULT put_DirectoryItems(IDispatch* items) = 0;
    virtual HRESULT get_Context(IDispatch** context) = 0;
    virtual HRESULT put_Context(IDispatch* context) = 0;

protected:
    ~ISAFetchConnectionTableDetailInfoRequest() = default;
};

// Named properties of an item (195): the names go in one by one, in the order the answer keeps.
struct ISAFetchDirectoryItemPropertiesRequest : ISARequest {
    static constexpr IID iid = platform::com::guid("{6E1C2B41-7A0D-4C5B-9E51-3C8D0A4F1B1A}");
    using Base = ISARequest;

    virtual HRESULT get_Context(IDispatch** context) = 0;
    virtual HRESULT put_Context(IDispatch* context) = 0;
    virtual HRESULT get_DirectoryItem(IDispatch** item) = 0;
    virtual HRESULT put_DirectoryItem(IDispatch* item) = 0;
    // Appends one name; PropertyNames hands out a copy of the names so far.
    virtual HRESULT AddPropertyName(BSTR name) = 0;
    virtual HRESULT get_PropertyNames(sa::IPQXStrings** names) = 0;

protected:
    ~ISAFetchDirectoryItemPropertiesRequest() = default;
};
