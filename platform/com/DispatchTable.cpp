// The class-independent half of table-driven dispatch: member lookup, the checks Invoke makes
// before a member runs, and turning a member's failure into EXCEPINFO.
#include "platform/com/DispatchTable.h"

#include <algorithm>
#include <new>

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"

namespace platform::com {

namespace {

constexpr char16_t foldAscii(char16_t c) noexcept
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool sameName(std::u16string_view a, std::u16string_view b) noexcept
{
    return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return foldAscii(x) == foldAscii(y); });
}

std::u16string_view nameView(const OLECHAR* name) noexcept
{
    return name != nullptr ? std::u16string_view(name) : std::u16string_view();
}

// Moves this thread's error information into excepInfo: the error object is consumed, so the
// caller does not see the same error twice.
void fillExcepInfo(EXCEPINFO& excepInfo, HRESULT hr) noexcept
{
    excepInfo = EXCEPINFO{};
    excepInfo.scode = hr;
    ComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.put()) != S_OK || !error) {
        return;
    }
    error->GetSource(&excepInfo.bstrSource);
    error->GetDescription(&excepInfo.bstrDescription);
    error->GetHelpFile(&excepInfo.bstrHelpFile);
    error->GetHelpContext(&excepInfo.dwHelpContext);
}

// Named arguments: a property put carries its value as the one named DISPID_PROPERTYPUT;
// nothing else is named, as members have no parameter names.
HRESULT checkNamedArguments(const DispatchEntry& entry, const DISPPARAMS& params) noexcept
{
    const bool put = entry.kind == DISPATCH_PROPERTYPUT || entry.kind == DISPATCH_PROPERTYPUTREF;
    if (!put) {
        return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
    }
    if (params.cNamedArgs == 0) {
        return DISP_E_PARAMNOTFOUND;
    }
    if (params.cNamedArgs > 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
        return DISP_E_NONAMEDARGS;
    }
    return S_OK;
}

}  // namespace

DispatchTableBase::DispatchTableBase(std::vector<DispatchEntry> entries) : entries_(std::move(entries))
{
    // Stable, so a get and a put sharing a DISPID keep the order they were declared in.
    std::ranges::stable_sort(entries_, {}, &DispatchEntry::id);
}

DispatchTableBase::~DispatchTableBase() = default;

DISPID DispatchTableBase::idOf(std::u16string_view name) const noexcept
{
    const auto found =
        std::ranges::find_if(entries_, [name](const DispatchEntry& e) { return sameName(e.name, name); });
    return found != entries_.end() ? found->id : DISPID_UNKNOWN;
}

HRESULT DispatchTableBase::idsOfNames(REFIID riid, LPOLESTR* names, UINT count, DISPID* ids) const noexcept
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    if (count == 0) {
        return S_OK;
    }
    if (names == nullptr || ids == nullptr) {
        return E_INVALIDARG;
    }
    ids[0] = idOf(nameView(names[0]));
    HRESULT hr = ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    for (UINT i = 1; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

const DispatchEntry* DispatchTableBase::find(DISPID id, WORD flags) const noexcept
{
    auto it = std::ranges::lower_bound(entries_, id, {}, &DispatchEntry::id);
    // Scripting clients pass METHOD|PROPERTYGET together: either kind answers.
    for (; it != entries_.end() && it->id == id; ++it) {
        if ((it->kind & flags) != 0) {
            return &*it;
        }
    }
    return nullptr;
}

HRESULT DispatchTableBase::invoke(void* object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const noexcept
{
    if (riid != IID_NULL) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const DispatchEntry* entry = find(id, flags);
    if (entry == nullptr) {
        return DISP_E_MEMBERNOTFOUND;
    }
    static constexpr DISPPARAMS noArguments{nullptr, nullptr, 0, 0};
    const DISPPARAMS& given = params != nullptr ? *params : noArguments;
    if ((given.cArgs != 0 && given.rgvarg == nullptr) || given.cNamedArgs > given.cArgs ||
        (given.cNamedArgs != 0 && given.rgdispidNamedArgs == nullptr)) {
        return E_INVALIDARG;
    }
    if (HRESULT hr = checkNamedArguments(*entry, given); FAILED(hr)) {
        return hr;
    }
    if (given.cArgs > entry->inParams || given.cArgs + entry->optionalParams < entry->inParams) {
        return DISP_E_BADPARAMCOUNT;
    }
    if (result != nullptr) {
        VariantInit(result);
    }
    if (excepInfo != nullptr) {
        SetErrorInfo(0, nullptr);  // so a member that fails without error information is not blamed for an old one
    }
    detail::DispatchCall call(given.rgvarg, given.cArgs, lcid, result, argErr);
    HRESULT hr = S_OK;
    try {
        hr = entry->thunk(object, entry->method, call);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;  // members must not throw; should one, the exception stops here
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (FAILED(hr) && !call.argumentFailed() && excepInfo != nullptr) {
        fillExcepInfo(*excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

}  // namespace platform::com
