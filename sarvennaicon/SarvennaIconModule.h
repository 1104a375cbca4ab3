// The icon library's module: its lock count (which DllCanUnloadNow answers from) and the class it
// registers.
#pragma once

#include "platform/com/ObjectMap.h"
#include "platform/com/ServerModule.h"

namespace sarvennaicon {

platform::com::ServerModule& module();
// Built on first call; building it allocates, so only the guarded exports call it.
platform::com::ObjectMap& objectMap();

}  // namespace sarvennaicon
