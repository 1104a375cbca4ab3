// IUnknown: the root every interface derives from, with reference counting and interface queries.
// The guard lets another header declare the identical struct without a redefinition.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

#ifndef PLATFORM_COM_IUNKNOWN_DECLARED
#define PLATFORM_COM_IUNKNOWN_DECLARED
// Objects are destroyed by their last Release, never through an interface pointer, hence the
// protected non-virtual destructor.
struct IUnknown {
    virtual HRESULT QueryInterface(const GUID& riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
#endif

inline constexpr IID IID_IUnknown = platform::com::guid("{00000000-0000-0000-C000-000000000046}");
