// The base interfaces of the runtime beyond IUnknown: class factories and the error-information
// trio. Each is a pure abstract struct whose methods return HRESULT; the IIDs are the well-known ones.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

// Defined once in the library, so every component compares against the same objects.
PLATFORM_COM_API extern const IID IID_IClassFactory;
PLATFORM_COM_API extern const IID IID_IErrorInfo;
PLATFORM_COM_API extern const IID IID_ICreateErrorInfo;
PLATFORM_COM_API extern const IID IID_ISupportErrorInfo;

struct IClassFactory : IUnknown {
    // outer is the controlling unknown when aggregating; CLASS_E_NOAGGREGATION when not supported.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    // TRUE keeps the server loaded while the caller holds no object of it.
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Read side of an error object: the strings come back as new BSTRs the caller frees.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

// Write side of an error object: the strings are copied, and nullptr stands for empty.
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// S_OK when errors raised through riid leave error information on the thread, S_FALSE when not.
struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};
