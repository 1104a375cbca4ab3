// The interface of the probe class that a test build of libtolvark.so serves, until the library's
// own classes arrive: one property behind the whole frame of a call, a rule of the object's own,
// and an outgoing call to another probe, so that a client sees errors cross the library's boundary.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

struct ITolvarkProbe : IUnknown {
    static constexpr IID iid = platform::com::guid("{6E1B9A43-2C57-4F08-9D3E-71A4C58B0E92}");

    virtual HRESULT get_Value(LONG* value) = 0;
    // Raises message 16897 with 0x80041014.
    virtual HRESULT Raise() = 0;
    // Calls the next probe's Relay (or Raise when it has no next one).
    virtual HRESULT Relay() = 0;
    virtual HRESULT SetNext(ITolvarkProbe* next) = 0;

protected:
    ~ITolvarkProbe() = default;
};

inline constexpr CLSID CLSID_TolvarkProbe = platform::com::guid("{0C5D7E21-93B4-4A6F-8E12-5B9F3D6A2C48}");
