// The byte array of the report server's client library: how a page, a group tree, a report part
// or an exported document comes back from the server. Header only; clients create the object by
// CLSID. Its IID and CLSID are ours, made up once and kept stable, because the library's are not
// known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

inline constexpr CLSID CLSID_ByteArray = platform::com::guid("{59EBBB5A-6B20-47E9-95EB-99BBD5804D28}");

// A block of bytes. Every way out is a copy the caller owns, so a reply held by several callers
// (or by the agent that answered it) never changes under them.
struct IPQXByteArray : IDispatch {
    static constexpr IID iid = platform::com::guid("{A7CB8953-4948-428B-BC9A-F5D04B5C8766}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXByteArray** clone) = 0;
    virtual HRESULT CopyTo(IPQXByteArray* target, VARIANT_BOOL deepCopy) = 0;
    // The same bytes in the same order.
    virtual HRESULT Equals(IPQXByteArray* other, VARIANT_BOOL* equal) = 0;
    // "n bytes".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Size(LONG* size) = 0;
    // A new one-dimensional SAFEARRAY of VT_UI1 (lower bound 0) with a copy of the bytes, which the
    // caller destroys; an empty array for no bytes. Not on the dispatch interface: scripts use Bytes.
    virtual HRESULT GetBytes(SAFEARRAY** bytes) = 0;
    // The same copy in a VARIANT of type VT_ARRAY|VT_UI1, which the caller clears.
    virtual HRESULT get_Bytes(VARIANT* bytes) = 0;
    // Replaces the bytes with a copy of a one-dimensional VT_ARRAY|VT_UI1 (also by reference, and
    // VT_EMPTY for none); any other value is E_INVALIDARG and changes nothing.
    virtual HRESULT put_Bytes(VARIANT bytes) = 0;

protected:
    ~IPQXByteArray() = default;
};
