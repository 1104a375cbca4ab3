// Per-thread error information and the error object behind CreateErrorInfo.
#include "platform/com/ErrorInfo.h"

#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

// The one error object. ComObject gives both interfaces one reference count and one IUnknown
// (reached through IErrorInfo, the first listed), so QueryInterface obeys the identity rules.
class ErrorObject final : public platform::com::ComObject<ErrorObject, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* guid) override
    {
        if (guid == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return copyOut(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return copyOut(description_, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return copyOut(helpFile_, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (helpContext == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        *helpContext = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        std::lock_guard lock(mutex_);
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return copyIn(source, source_); }
    HRESULT SetDescription(LPOLESTR description) override { return copyIn(description, description_); }
    HRESULT SetHelpFile(LPOLESTR helpFile) override { return copyIn(helpFile, helpFile_); }
    HRESULT SetHelpContext(DWORD helpContext) override
    {
        std::lock_guard lock(mutex_);
        helpContext_ = helpContext;
        return S_OK;
    }

private:
    friend class platform::com::ComObject<ErrorObject, IErrorInfo, ICreateErrorInfo>;
    ErrorObject() = default;
    ~ErrorObject() override = default;

    HRESULT copyOut(const std::u16string& text, BSTR* out)
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT copyIn(LPOLESTR text, std::u16string& field)
    {
        try {
            std::u16string copy = text != nullptr ? std::u16string(text) : std::u16string();
            std::lock_guard lock(mutex_);
            field = std::move(copy);
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // An error object may be handed to another thread, so its fields are guarded.
    std::mutex mutex_;
    GUID guid_{};
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

// The thread's error object (one reference owned by the slot). A plain pointer with no constructor
// or destructor, so reading it costs no first-use check: the runtime clears the slot around every
// outgoing call, and most of those find it empty.
//
// Initial-exec: one load at a fixed offset from the thread pointer instead of a call that looks the
// module's block up. This library is loaded with the program (every program and component library
// names it as needed); were it ever loaded later by dlopen, its eight bytes come from the static TLS
// reserve the C library keeps for that case.
[[gnu::tls_model("initial-exec")]] thread_local IErrorInfo* threadErrorInfo = nullptr;

// Releases the slot's reference when the thread ends. Touched only when an object is stored, so a
// thread that never holds error information never registers a thread-exit destructor.
struct ThreadErrorRelease {
    ThreadErrorRelease() = default;
    ThreadErrorRelease(const ThreadErrorRelease&) = delete;
    ThreadErrorRelease& operator=(const ThreadErrorRelease&) = delete;
    ~ThreadErrorRelease()
    {
        // Emptied before the release, in case the object's destruction looks at the slot again.
        if (IErrorInfo* old = std::exchange(threadErrorInfo, nullptr)) {
            old->Release();
        }
    }
    // Using the object makes the thread register its destructor (once).
    void arm() noexcept {}
};

thread_local ThreadErrorRelease threadErrorRelease;

}  // namespace

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo)
{
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    if (errorInfo == nullptr) {
        if (threadErrorInfo == nullptr) {
            return S_OK;  // the common clear of an empty slot
        }
    } else {
        threadErrorRelease.arm();
        errorInfo->AddRef();
    }
    // The old object is released after the slot holds the new one, so a destructor that sets
    // error information of its own cannot be overwritten or see a dangling pointer.
    if (IErrorInfo* old = std::exchange(threadErrorInfo, errorInfo)) {
        old->Release();
    }
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo)
{
    if (errorInfo == nullptr) {
        return E_POINTER;
    }
    *errorInfo = nullptr;
    if (reserved != 0) {
        return E_INVALIDARG;
    }
    *errorInfo = std::exchange(threadErrorInfo, nullptr);
    return *errorInfo != nullptr ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo)
{
    if (errorInfo == nullptr) {
        return E_POINTER;
    }
    return ErrorObject::Create(nullptr, IID_ICreateErrorInfo, reinterpret_cast<void**>(errorInfo));
}

namespace platform::com {

HRESULT reportError(HRESULT hr, REFIID iid, std::u16string_view source, std::u16string_view description)
{
    ComPtr<ICreateErrorInfo> created;
    if (FAILED(CreateErrorInfo(created.put()))) {
        return hr;
    }
    try {
        // The setters take terminated strings; the views may not be.
        std::u16string sourceText(source);
        std::u16string descriptionText(description);
        created->SetGUID(iid);
        created->SetSource(sourceText.data());
        created->SetDescription(descriptionText.data());
    } catch (const std::bad_alloc&) {
        // No exception leaves the library; the caller still gets its result code.
        return hr;
    }
    if (const auto info = created.as<IErrorInfo>(IID_IErrorInfo)) {
        SetErrorInfo(0, info.get());
    }
    return hr;
}

}  // namespace platform::com
