// ResultInfo: the fields of one result, shared by its automation and error-information faces.
#include "platform/reportserver/ResultInfo.h"

#include <new>
#include <utility>

#include "platform/reportserver/ReportServerModule.h"

namespace platform::reportserver {

ResultInfo::ResultInfo() : moduleLock_(reportServerModule()) {}

ResultInfo::~ResultInfo() = default;

// Builds the name-to-method table on the first call; C++ makes that initialisation thread-safe,
// and every later call returns the same object. The get and put of one property share an id, so
// reading and writing Line both go through 5. InnerResultInfo is registered with propertyPutRef
// because its value is an object reference.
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
    };
    return table;
}

// Shared by all the string getters. The lock spans the allocation, so data() and size() describe
// the same text even while another thread writes the field. If the allocation fails, *out is left
// null.
HRESULT ResultInfo::copyOut(const std::u16string& field, BSTR* out)
{
    if (out == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Shared by all the string setters. The new text is allocated before the lock is taken, so running
// out of memory leaves the field as it was and no exception reaches the COM caller.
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

// The stored code comes back through hr, while the return value speaks only for this call: with
// E_FAIL stored, the method writes E_FAIL and returns S_OK.
HRESULT ResultInfo::get_HResult(HRESULT* hr)
{
    if (hr == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *hr = hr_;
    return S_OK;
}

HRESULT ResultInfo::put_HResult(HRESULT hr)
{
    std::lock_guard lock(mutex_);
    hr_ = hr;
    return S_OK;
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
    if (line == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *line = line_;
    return S_OK;
}

HRESULT ResultInfo::put_Line(LONG line)
{
    std::lock_guard lock(mutex_);
    line_ = line;
    return S_OK;
}

HRESULT ResultInfo::get_InnerResultInfo(IPQXResultInfo** inner)
{
    if (inner == nullptr) {
        return E_POINTER;
    }
    // Held across copyTo so that put_InnerResultInfo cannot swap inner_ out while it is being
    // read.
    std::lock_guard lock(mutex_);
    return inner_.copyTo(inner);
}

HRESULT ResultInfo::put_InnerResultInfo(IPQXResultInfo* inner)
{
    // Carries the new pointer in and, after the swap, the old one out. It must be declared outside
    // the inner block so that it outlives the lock. A null inner ends the chain here.
    com::ComPtr<IPQXResultInfo> replaced(inner);
    {
        std::lock_guard lock(mutex_);
        inner_.swap(replaced);
    }
    // The old inner result is released outside the lock: its last release may run any code.
    return S_OK;
}

HRESULT ResultInfo::GetGUID(GUID* guid)
{
    if (guid == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *guid = guid_;
    return S_OK;
}

// Reads the same field as get_Source, so text set through either face shows up in both.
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
    if (helpContext == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *helpContext = helpContext_;
    return S_OK;
}

HRESULT ResultInfo::SetGUID(REFGUID guid)
{
    // A GUID is a multi-field structure; without the lock GetGUID could read a half-written one.
    std::lock_guard lock(mutex_);
    guid_ = guid;
    return S_OK;
}

HRESULT ResultInfo::SetSource(LPOLESTR source)
{
    // A null pointer has to be caught first, because building a u16string_view from one is
    // undefined; it stores an empty text instead. The view ends at the first zero character.
    return copyIn(source_, source != nullptr ? std::u16string_view(source) : std::u16string_view());
}

HRESULT ResultInfo::SetDescription(LPOLESTR description)
{
    return copyIn(description_, description != nullptr ? std::u16string_view(description) : std::u16string_view());
}

HRESULT ResultInfo::SetHelpFile(LPOLESTR helpFile)
{
    return copyIn(helpFile_, helpFile != nullptr ? std::u16string_view(helpFile) : std::u16string_view());
}

HRESULT ResultInfo::SetHelpContext(DWORD helpContext)
{
    std::lock_guard lock(mutex_);
    helpContext_ = helpContext;
    return S_OK;
}

// S_FALSE is also a success code, so callers must compare with S_OK rather than use SUCCEEDED.
HRESULT ResultInfo::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IPQXResultInfo::iid ? S_OK : S_FALSE;
}

}  // namespace platform::reportserver
