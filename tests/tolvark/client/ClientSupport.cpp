// Output, creation, error text and unload checks of tolvark_client.
#include "tests/tolvark/client/ClientSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"

namespace tolvark::client {

void printLine(std::string_view name, std::string_view value)
{
    std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(value.size()),
                value.data());
}

void printResult(std::string_view name, HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    printLine(name, text);
}

HRESULT createByProgId(const char16_t* progId, REFIID riid, void** ppv)
{
    CLSID clsid{};
    if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) {
        if (ppv != nullptr) {
            *ppv = nullptr;
        }
        return hr;
    }
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

std::string takeErrorDescription()
{
    platform::com::ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return {};
    }
    platform::com::ComBstr description;
    if (FAILED(info->GetDescription(description.receive()))) {
        return {};
    }
    return description.toUtf8();
}

LoadedServer::LoadedServer(IUnknown* object)
{
    if (object == nullptr) {
        return;
    }
    // The first slot of the object's vtable is its QueryInterface, code of the library that
    // implements the class (the runtime's own objects would name the runtime instead).
    void* const* vtable = *reinterpret_cast<void* const* const*>(object);
    Dl_info info{};
    if (::dladdr(vtable[0], &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    path_ = info.dli_fname;
    // RTLD_NOLOAD: only a library that is already loaded; the runtime loaded it never to unload it,
    // so dropping this handle again leaves the entry point valid.
    void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return;
    }
    void* symbol = ::dlsym(handle, "DllCanUnloadNow");
    ::dlclose(handle);
    static_assert(sizeof symbol == sizeof canUnloadNow_);
    std::memcpy(&canUnloadNow_, &symbol, sizeof symbol);
}

HRESULT LoadedServer::canUnloadNow() const
{
    return canUnloadNow_ != nullptr ? canUnloadNow_() : E_UNEXPECTED;
}

}  // namespace tolvark::client
