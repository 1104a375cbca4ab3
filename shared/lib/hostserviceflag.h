// Whether the host wants the controllers to also work on the server's own lists (its logons, its
// prompts): bit 1 of the host service's flags, read through the site each time it is needed, since
// the host may change it between calls.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"

namespace tolvark {

// Asks the site's IServiceProvider for the host service and reads its flags. flag is bit 1
// (value 2) of them. Every failing step (no site, a site without a service provider, no such
// service, a failing read) leaves flag false and is returned: E_FAIL for a null site, otherwise
// what the failing call answered. Callers decide what a failure means to them.
HRESULT hostServiceFlag(IUnknown* site, bool& flag) noexcept;

}  // namespace tolvark
