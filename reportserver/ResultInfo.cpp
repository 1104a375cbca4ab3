// ResultInfo: the fields of one result, shared by its automation and error-information faces.
#include "reportserver/ResultInfo.h"

#include <new>
#include <utility>

#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

ResultInfo::ResultInfo() : moduleLock_(reportServerModule()) {}

ResultInfo::~ResultInfo() = default;

const com::DispatchTable<ResultInfo>& ResultInfo::dispatchTable()
{
    static const com::DispatchTable<ResultInfo> table{
        com::propertyGet(u"HResult", 1, &ResultInfo::get_HResult),
        com::propertyPut(u"HResult", 1, &ResultInfo::put_HResult),
        com::propertyGet(u"Source", 2, &ResultInfo::get_Source),
        com::propertyPut(u"Source", 2, &ResultInfo::put_Source),
        com::propertyGet(u"Description", 3, &ResultInfo::get_Description),
        com::propertyPut(u"Description", 3, &ResultInfo::put_Description),
        com::propertyGet(u"SourceFile", 4, &ResultInfo::get_SourceFile),
        com::propertyPut(u"SourceFile", 4, &ResultInfo::put_SourceFile),
        com::propertyGet(u"Line", 5, &ResultInfo::get_Line),
        com::propertyPut(u"Line", 5, &ResultInfo::put_Line),
        com::propertyGet(u"InnerResultInfo", 6, &ResultInfo::get_InnerResultInfo),
        com::propertyPutRef(u"InnerResultInfo", 6, &ResultInfo::put_InnerResultInfo),
        com::property(u"ReplyObject", 7, &ResultInfo::get_ReplyObject, &ResultInfo::put_ReplyObject),
    };
    return table;
}

namespace {

// The ICreateErrorInfo setters take terminated strings, where null stands for the empty one.
std::u16string_view terminatedText(LPOLESTR text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}

// How far an inner chain is followed to find this result in it. A chain of our own results can
// never go round (put_InnerResultInfo refuses it); one of another implementation might, and the
// walk must end anyway.
constexpr int maxChainWalk = 4096;

}  // namespace

template <typename T>
HRESULT ResultInfo::readField(const T& field, T* out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *out = field;
    return S_OK;
}

template <typename T>
HRESULT ResultInfo::writeField(T& field, const T& value)
{
    std::lock_guard lock(mutex_);
    field = value;
    return S_OK;
}

HRESULT ResultInfo::copyOut(const std::u16string& field, BSTR* out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ResultInfo::copyIn(std::u16string& field, std::u16string_view text)
{
    try {
        std::u16string copy(text);
        std::lock_guard lock(mutex_);
        field = std::move(copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

bool ResultInfo::chainReaches(IPQXResultInfo* inner)
{
    IUnknown* self = controllingUnknown();
    com::ComPtr<IPQXResultInfo> current(inner);
    for (int depth = 0; current && depth < maxChainWalk; ++depth) {
        com::ComPtr<IUnknown> identity;
        if (SUCCEEDED(current->QueryInterface(IID_IUnknown, identity.putVoid())) && identity.get() == self) {
            return true;
        }
        com::ComPtr<IPQXResultInfo> next;
        if (FAILED(current->get_InnerResultInfo(next.put()))) {
            return false;
        }
        current = std::move(next);
    }
    return false;
}

HRESULT ResultInfo::get_HResult(HRESULT* hr)
{
    return readField(hr_, hr);
}

HRESULT ResultInfo::put_HResult(HRESULT hr)
{
    return writeField(hr_, hr);
}

HRESULT ResultInfo::get_Source(BSTR* source)
{
    return copyOut(source_, source);
}

HRESULT ResultInfo::put_Source(BSTR source)
{
    return copyIn(source_, com::bstrView(source));
}

HRESULT ResultInfo::get_Description(BSTR* description)
{
    return copyOut(description_, description);
}

HRESULT ResultInfo::put_Description(BSTR description)
{
    return copyIn(description_, com::bstrView(description));
}

HRESULT ResultInfo::get_SourceFile(BSTR* sourceFile)
{
    return copyOut(sourceFile_, sourceFile);
}

HRESULT ResultInfo::put_SourceFile(BSTR sourceFile)
{
    return copyIn(sourceFile_, com::bstrView(sourceFile));
}

HRESULT ResultInfo::get_Line(LONG* line)
{
    return readField(line_, line);
}

HRESULT ResultInfo::put_Line(LONG line)
{
    return writeField(line_, line);
}

HRESULT ResultInfo::get_InnerResultInfo(IPQXResultInfo** inner)
{
    if (inner == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    return inner_.copyTo(inner);
}

HRESULT ResultInfo::put_InnerResultInfo(IPQXResultInfo* inner)
{
    // A result whose chain leads back to itself would hold itself alive for ever and give every
    // reader of the chain an endless walk.
    if (chainReaches(inner)) {
        return E_INVALIDARG;
    }
    com::ComPtr<IPQXResultInfo> replaced(inner);
    {
        std::lock_guard lock(mutex_);
        inner_.swap(replaced);
    }
    // The old inner result is released outside the lock: its last release may run any code.
    return S_OK;
}

HRESULT ResultInfo::get_ReplyObject(IUnknown** reply)
{
    if (reply == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    return reply_.copyTo(reply);
}

HRESULT ResultInfo::put_ReplyObject(IUnknown* reply)
{
    com::ComPtr<IUnknown> replaced(reply);
    {
        std::lock_guard lock(mutex_);
        reply_.swap(replaced);
    }
    // Released outside the lock, as the inner result is: a reply's last release may run any code.
    return S_OK;
}

HRESULT ResultInfo::GetGUID(GUID* guid)
{
    return readField(guid_, guid);
}

HRESULT ResultInfo::GetSource(BSTR* source)
{
    return copyOut(source_, source);
}

HRESULT ResultInfo::GetDescription(BSTR* description)
{
    return copyOut(description_, description);
}

HRESULT ResultInfo::GetHelpFile(BSTR* helpFile)
{
    return copyOut(helpFile_, helpFile);
}

HRESULT ResultInfo::GetHelpContext(DWORD* helpContext)
{
    return readField(helpContext_, helpContext);
}

HRESULT ResultInfo::SetGUID(REFGUID guid)
{
    return writeField(guid_, guid);
}

HRESULT ResultInfo::SetSource(LPOLESTR source)
{
    return copyIn(source_, terminatedText(source));
}

HRESULT ResultInfo::SetDescription(LPOLESTR description)
{
    return copyIn(description_, terminatedText(description));
}

HRESULT ResultInfo::SetHelpFile(LPOLESTR helpFile)
{
    return copyIn(helpFile_, terminatedText(helpFile));
}

HRESULT ResultInfo::SetHelpContext(DWORD helpContext)
{
    return writeField(helpContext_, helpContext);
}

}  // namespace platform::reportserver
