// The connection informations of the report server's data-definition model: how one table of a
// report logs on to its database, and the collection of them a report state carries. Header
// only; clients create the objects by CLSID. The IIDs and CLSIDs are the model's own.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"

inline constexpr CLSID CLSID_ConnectionInfo = platform::com::guid("{4D635BBC-BA5C-4AB8-9529-84064F62173C}");
inline constexpr CLSID CLSID_ConnectionInfos = platform::com::guid("{09475D1E-7707-420D-8628-FC88CB5C77F1}");

namespace sa {

// A log-on: its kind, where (server and database) and as whom. Texts go out as new BSTRs and come
// in as copies; a null BSTR is an empty text.
struct IPQXConnectionInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A713-3F89-11D3-A682-000000000000}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionInfo** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionInfo* target, VARIANT_BOOL deepCopy) = 0;
    // Every property equal; texts case-sensitively, attribute bags by their own comparison.
    virtual HRESULT Equals(IPQXConnectionInfo* other, VARIANT_BOOL* equal) = 0;
    // Kind, server, database and user; never the password.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    virtual HRESULT get_ServerName(BSTR* serverName) = 0;
    virtual HRESULT put_ServerName(BSTR serverName) = 0;
    virtual HRESULT get_DatabaseName(BSTR* databaseName) = 0;
    virtual HRESULT put_DatabaseName(BSTR databaseName) = 0;
    virtual HRESULT get_UserName(BSTR* userName) = 0;
    virtual HRESULT put_UserName(BSTR userName) = 0;
    virtual HRESULT get_Password(BSTR* password) = 0;
    virtual HRESULT put_Password(BSTR password) = 0;
    // The named values that say where the data lives (server type and name, database, driver
    // library, nested log-on bags). Read hands out the held bag itself, so a client fills it in
    // place; put keeps the given bag (null allowed). A new connection information holds an empty
    // bag.
    virtual HRESULT get_Attributes(IPQXPropertyBag** attributes) = 0;
    virtual HRESULT put_Attributes(IPQXPropertyBag* attributes) = 0;

protected:
    ~IPQXConnectionInfo() = default;
};

// An ordered list of connection informations.
struct IPQXConnectionInfos : IDispatch {
    static constexpr IID iid = platform::com::guid("{DEB61295-CFB9-11D3-9DD9-00902741EE80}");

    // A deep clone clones every connection information, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXConnectionInfos** clone) = 0;
    virtual HRESULT CopyTo(IPQXConnectionInfos* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXConnectionInfos* other, VARIANT_BOOL* equal) = 0;
    // The items' texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXConnectionInfo** item) = 0;
    // Appends the object itself, not a copy.
    virtual HRESULT Add(IPQXConnectionInfo* item) = 0;

protected:
    ~IPQXConnectionInfos() = default;
};

}  // namespace sa
