// The report server library's module: the lock count its objects hold while they live, so
// DllCanUnloadNow knows when nothing of the library is in use.
#pragma once

#include "platform/com/ServerModule.h"

namespace platform::reportserver {

platform::com::ServerModule& reportServerModule() noexcept;

}  // namespace platform::reportserver
