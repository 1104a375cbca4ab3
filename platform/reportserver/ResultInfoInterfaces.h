// The interfaces of the report server's result objects: the rich error object every failure of a
// report-server component (and of Tolvark) travels in, and the list some replies offer of the
// results they gathered. Header only, so a client needs no link to the server library to talk to
// these objects; it creates them by CLSID.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_ResultInfo = platform::com::guid("{DD2F2151-6244-41C5-B040-D4733763D24F}");

// A result: the code, who raised it and why, where, and the result it was raised for (the inner
// result, one level down the chain). As what a send to the report server returns, its HResult is
// the send's status and its reply object what the server answered. Strings go out as new BSTRs
// the caller frees and come in as copies; a null BSTR is an empty string.
struct IPQXResultInfo : IDispatch {
    static constexpr IID iid = platform::com::guid("{E51F4753-4443-11D3-9D7F-00902741EE80}");

    virtual HRESULT get_HResult(HRESULT* hr) = 0;
    virtual HRESULT put_HResult(HRESULT hr) = 0;
    virtual HRESULT get_Source(BSTR* source) = 0;
    virtual HRESULT put_Source(BSTR source) = 0;
    virtual HRESULT get_Description(BSTR* description) = 0;
    virtual HRESULT put_Description(BSTR description) = 0;
    virtual HRESULT get_SourceFile(BSTR* sourceFile) = 0;
    virtual HRESULT put_SourceFile(BSTR sourceFile) = 0;
    virtual HRESULT get_Line(LONG* line) = 0;
    virtual HRESULT put_Line(LONG line) = 0;
    // Null when this result is the innermost one.
    virtual HRESULT get_InnerResultInfo(IPQXResultInfo** inner) = 0;
    virtual HRESULT put_InnerResultInfo(IPQXResultInfo* inner) = 0;
    // What a send answered besides its status (a model object, a collection, a property bag ...);
    // null when the request has no reply. The result holds the object it is given, not a copy.
    virtual HRESULT get_ReplyObject(IUnknown** reply) = 0;
    virtual HRESULT put_ReplyObject(IUnknown* reply) = 0;

protected:
    ~IPQXResultInfo() = default;
};

// The results one object gathered (for instance one per step of a request), by zero-based index.
struct IPQXResultInfoList : IDispatch {
    static constexpr IID iid = platform::com::guid("{E51F4757-4443-11D3-9D7F-00902741EE80}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX for an index outside 0..count-1.
    virtual HRESULT get_Item(LONG index, IPQXResultInfo** item) = 0;

protected:
    ~IPQXResultInfoList() = default;
};
