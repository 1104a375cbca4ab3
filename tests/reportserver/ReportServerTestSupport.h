// Helpers of the report server tests: the library under test, loaded as a client loads it, and
// the registry file the test program uses instead of the user's.
#pragma once

#include <string>

#include "platform/com/Hresult.h"

namespace platform::reportserver::test {

// The built libreportserver.so, as the build names it.
inline const std::string reportServerLibrary = REPORTSERVER_LIBRARY;

// Calls one of the library's entry points that take no arguments (DllRegisterServer,
// DllUnregisterServer, DllCanUnloadNow), loading the library first.
HRESULT callEntryPoint(const char* name);

}  // namespace platform::reportserver::test
