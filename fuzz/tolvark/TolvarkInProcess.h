// What the Tolvark targets run on: the library's classes made in process through its class table,
// its value classes on the XML object factory's list, and the report server's classes (the model
// objects values hold, the property bag, the requests and result objects) served by CLSID from its
// built library, as a client process finds them once both libraries are registered.
#pragma once

#include <span>

#include "platform/com/ComPtr.h"
#include "platform/com/ObjectMap.h"

namespace vurno::fuzz {

// Sets the process up once; later calls do nothing.
void serveTolvarkInProcess();

// The classes of Tolvark's class table that it can make (those with a creator), in table order.
std::span<const platform::com::ObjectMapEntry* const> tolvarkCreatableClasses();

// A new object of a class of the report server's library, by CLSID; empty when it cannot be made.
platform::com::ComPtr<IUnknown> createReportServerObject(REFCLSID clsid);

}  // namespace vurno::fuzz
