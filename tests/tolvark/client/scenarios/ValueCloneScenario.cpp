// Scenario "valueclone": a value object as a client that only holds it meets it, and as one that
// marshals it. A page context holding a request context, both made with CoCreateInstance, is cloned
// deep, compared with its clone and changed apart from it; then IMarshal is asked of the original
// and of the clone, which must find the free-threaded marshaler (its no-op answers) under the
// object's own identity, the same one when asked again. The library answers that it cannot unload
// while the objects live, and that it can once they are gone.
#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Guid.h"
#include "tests/tolvark/client/ClientSupport.h"
#include "tests/tolvark/client/Scenario.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark::client {

namespace {

using platform::com::ComPtr;

constexpr CLSID pageRequestContextClass = platform::com::guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}");
constexpr CLSID requestContextClass = platform::com::guid("{0D0D6C02-EA48-455C-91F9-0841308B21BE}");

template <typename I>
ComPtr<I> createValue(REFCLSID clsid, const char* name)
{
    ComPtr<I> object;
    printResult(std::string(name) + ".create",
                CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()));
    return object;
}

bool equal(IPQXPageRequestContext* a, IPQXPageRequestContext* b)
{
    VARIANT_BOOL same = VARIANT_FALSE;
    return SUCCEEDED(a->Equals(b, &same)) && same == VARIANT_TRUE;
}

// IMarshal of object: found, answering as the free-threaded marshaler does, under the object's
// identity, and the same marshaler when asked a second time.
void printMarshaler(const char* name, IUnknown* object)
{
    const std::string prefix = std::string(name) + ".marshal";
    ComPtr<IMarshal> marshal;
    printResult(prefix, object->QueryInterface(IID_IMarshal, marshal.putVoid()));
    if (!marshal) {
        return;
    }
    CLSID unmarshalClass{};
    DWORD size = 1;
    const bool freeThreaded = marshal->GetUnmarshalClass(IPQXPageRequestContext::iid, object, MSHCTX_INPROC, nullptr,
                                                         MSHLFLAGS_NORMAL, &unmarshalClass) == E_NOTIMPL &&
                              marshal->GetMarshalSizeMax(IPQXPageRequestContext::iid, object, MSHCTX_INPROC, nullptr,
                                                         MSHLFLAGS_NORMAL, &size) == E_NOTIMPL &&
                              size == 0 && marshal->DisconnectObject(0) == S_OK;
    printLine(prefix + ".freethreaded", freeThreaded ? "1" : "0");
    ComPtr<IUnknown> identity;
    ComPtr<IUnknown> own;
    marshal->QueryInterface(IID_IUnknown, identity.putVoid());
    object->QueryInterface(IID_IUnknown, own.putVoid());
    printLine(prefix + ".identity", identity && identity == own ? "1" : "0");
    ComPtr<IMarshal> again;
    object->QueryInterface(IID_IMarshal, again.putVoid());
    printLine(prefix + ".again", again && again == marshal ? "1" : "0");
}

}  // namespace

int valueCloneScenario()
{
    auto page = createValue<IPQXPageRequestContext>(pageRequestContextClass, "page");
    auto request = createValue<IPQXRequestContext>(requestContextClass, "request");
    if (!page || !request) {
        return 1;
    }
    const LoadedServer library(page.get());
    page->put_PageNumber(7);
    page->put_RequestContext(request.get());

    ComPtr<IPQXPageRequestContext> clone;
    printResult("clone", page->Clone(VARIANT_TRUE, clone.put()));
    if (!clone) {
        return 1;
    }
    printLine("clone.equal", equal(page.get(), clone.get()) ? "1" : "0");
    ComPtr<IPQXRequestContext> cloneRequest;
    clone->get_RequestContext(cloneRequest.put());
    printLine("clone.nested.own", cloneRequest && cloneRequest != request ? "1" : "0");
    clone->put_PageNumber(8);
    printLine("changed.equal", equal(page.get(), clone.get()) ? "1" : "0");
    LONG pageNumber = 0;
    page->get_PageNumber(&pageNumber);
    printLine("original.page", std::to_string(pageNumber));

    printMarshaler("original", page.get());
    printMarshaler("clone", clone.get());

    printResult("unload.alive", library.canUnloadNow());
    cloneRequest = nullptr;
    clone = nullptr;
    request = nullptr;
    page = nullptr;
    printResult("unload", library.canUnloadNow());
    return 0;
}

}  // namespace tolvark::client
