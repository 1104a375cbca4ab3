// The report server library's module: the lock count its objects hold while they live, so
// DllCanUnloadNow knows when nothing of the library is in use, and the object map its exports
// answer from.
#pragma once

#include "platform/com/ObjectMap.h"
#include "platform/com/ServerModule.h"

namespace platform::reportserver {

platform::com::ServerModule& reportServerModule() noexcept;
// Built on first call; building it allocates, so only the guarded exports call it.
platform::com::ObjectMap& objectMap();

}  // namespace platform::reportserver
