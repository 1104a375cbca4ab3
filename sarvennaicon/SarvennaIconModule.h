// The icon library's module: its lock count (which DllCanUnloadNow answers from) and the class it
// registers.
#pragma once

#include "platform/com/ObjectMap.h"
#include "platform/com/ServerModule.h"

namespace sarvennaicon {

platform::com::ServerModule& module();
platform::com::ObjectMap& objectMap();

}  // namespace sarvennaicon
