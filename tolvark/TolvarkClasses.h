// The creatable classes of the controller library: every class is registered (both ProgIDs, the
// class key, the threading model, the type library's id); each is served by the object map once
// it is built, and until then its class object is not available.
#pragma once

#include <span>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjectMap.h"

namespace tolvark {

inline constexpr GUID LIBID_OmbrelReportsControllersLib = platform::com::guid("{34097DA3-3F6D-46B4-A0B0-066285F76A4B}");

// The object map's entries: registration data and creators, in the order of the registration scripts.
std::span<const platform::com::ObjectMapEntry> objectMapEntries();

// The table entry of the class with this CLSID (an empty registration when there is none): a
// class's ClassName and its saved XML class name come from here, not from the registry.
const platform::com::ClassRegistration& classRegistration(REFCLSID clsid);

// Puts the library's value classes and the model objects they hold on the XML object factory's
// list, so that loading a saved value object can make its nested objects. Done once; later calls
// do nothing. The library calls it when it is loaded; tests that load in process call it too.
void registerXmlClasses() noexcept;

}  // namespace tolvark
