// The service a host offers its controllers to say how it wants them to work: a word of flags,
// and the data definition whose parameter fields go with every request for the report's data,
// read through the site's service provider. The service is asked for under its own GUID, which is
// also the interface it is seen through.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"

struct IHostServiceFlags : IUnknown {
    static constexpr IID iid = platform::com::guid("{29374B03-4AB2-11D3-916A-00902741EE7C}");

    virtual HRESULT get_Flags(LONG* flags) = 0;
    // The holder of the report's parameter fields (their collection is its ParameterFields); null
    // when the host has none.
    virtual HRESULT get_ParameterFieldHolder(sa::IPQXDataDefinition** holder) = 0;

protected:
    ~IHostServiceFlags() = default;
};

// The service identifier is the interface identifier.
inline constexpr GUID SID_HostServiceFlags = IHostServiceFlags::iid;
