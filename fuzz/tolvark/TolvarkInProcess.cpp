// Serving Tolvark's and the report server's classes inside the fuzz process; see the header.
#include "fuzz/tolvark/TolvarkInProcess.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ClassTable.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "platform/reportserver/models/ModelXmlClasses.h"
#include "tolvark/TolvarkClasses.h"

namespace vurno::fuzz {

namespace {

// The report server's classes other than the model objects a saved value holds.
const CLSID otherServerClasses[] = {
    CLSID_PropertyBag,
    CLSID_ResultInfo,
    CLSID_AddElementRequest,
    CLSID_RemoveElementRequest,
    CLSID_MoveElementRequest,
    CLSID_ElementRequest,
    CLSID_ReplaceFieldRequest,
    CLSID_FilterTextRequest,
    CLSID_ConnectionInfoRequest,
    CLSID_ModifyAliasRequest,
    CLSID_GenericRequest,
    CLSID_FetchReportViewingRequest,
    CLSID_FetchReportPartRequest,
    CLSID_SearchReportRecordRequest,
    CLSID_FormulaCheckRequest,
    // What the connection directory manager makes: its empty item list, the close object, requests.
    CLSID_ConnectionDirectoryItems,
    CLSID_ConnectionDirectory,
    CLSID_FetchDirectoryItemChildrenRequest,
    CLSID_FetchConnectionTableDetailInfoRequest,
    CLSID_FetchDirectoryItemPropertiesRequest,
};

// Ends the process, so callers can use the handle or symbol they just tested without a further
// failure path.
[[noreturn]] void cannotServe(const char* what)
{
    std::fprintf(stderr, "fuzz: the report server's classes cannot be served: %s\n", what);
    std::abort();
}

DllGetClassObjectFunction serverClassObjects()
{
    // As the runtime loads a server: never unloaded, so its class objects stay valid.
    void* library = ::dlopen(REPORTSERVER_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        cannotServe(::dlerror());
    }
    void* symbol = ::dlsym(library, "DllGetClassObject");
    if (symbol == nullptr) {
        cannotServe("no DllGetClassObject");
    }
    // The entry point is copied bytewise because C++ does not guarantee a cast from an object
    // pointer to a function pointer; the size check keeps the copy whole.
    DllGetClassObjectFunction entry = nullptr;
    static_assert(sizeof entry == sizeof symbol);
    std::memcpy(&entry, &symbol, sizeof entry);
    return entry;
}

// Fetches the class object and registers it under the same CLSID. Activation asks the class table
// before the registry, so no registry entry is needed to create the class.
void serve(DllGetClassObjectFunction classObjects, REFCLSID clsid)
{
    platform::com::ComPtr<IUnknown> classObject;
    // The cookie is dropped, so nothing here revokes the registration and the class stays served
    // for the rest of the run.
    DWORD cookie = 0;
    // Registration is tried only once a class object was returned, and any result but S_OK, even
    // another success code, stops the process.
    if (classObjects(clsid, IID_IUnknown, classObject.putVoid()) != S_OK ||
        platform::com::registerClassObject(clsid, classObject, &cookie) != S_OK) {
        cannotServe(platform::com::formatGuidUtf8(clsid).c_str());
    }
}

// Returns true merely to initialize the static in serveTolvarkInProcess; a class that cannot be
// served aborts before that.
bool setUp()
{
    const DllGetClassObjectFunction classObjects = serverClassObjects();
    for (const auto& model : platform::reportserver::modelXmlClasses) {
        serve(classObjects, model.clsid);
    }
    for (const CLSID& clsid : otherServerClasses) {
        serve(classObjects, clsid);
    }
    tolvark::registerXmlClasses();
    return true;
}

}  // namespace

void serveTolvarkInProcess()
{
    // A function-local static runs setUp on the first call and makes concurrent callers wait for
    // it. Nothing setUp calls may come back here, since re-entering a static's initialization is
    // undefined.
    [[maybe_unused]] static const bool done = setUp();
}

std::span<const platform::com::ObjectMapEntry* const> tolvarkCreatableClasses()
{
    // Built once and not changed afterwards, so the returned span stays valid between calls. It
    // holds pointers into the class table, not copies of the entries.
    static const std::vector<const platform::com::ObjectMapEntry*> creatable = [] {
        std::vector<const platform::com::ObjectMapEntry*> classes;
        for (const platform::com::ObjectMapEntry& entry : tolvark::objectMapEntries()) {
            // Entries without a creator are left out, so a caller can call create on what it gets
            // without testing it, as the XML target does.
            if (entry.create != nullptr) {
                classes.push_back(&entry);
            }
        }
        return classes;
    }();
    return creatable;
}

platform::com::ComPtr<IUnknown> createReportServerObject(REFCLSID clsid)
{
    // Sets up first, so a target that only creates objects, such as the property-bag one, needs no
    // setup call of its own.
    serveTolvarkInProcess();
    platform::com::ComPtr<IUnknown> object;
    // The result is not passed on: createInstance leaves the pointer null on failure, so callers
    // test the returned object instead.
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid());
    return object;
}

}  // namespace vurno::fuzz
