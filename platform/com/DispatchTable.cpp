// The class-independent half of table-driven dispatch: member lookup, the checks Invoke makes
// before a member runs, turning a member's failure into EXCEPINFO, and the soundness check.
#include "platform/com/DispatchTable.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Utf.h"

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

bool nameBefore(std::u16string_view a, std::u16string_view b) noexcept
{
    return std::ranges::lexicographical_compare(a, b,
                                                [](char16_t x, char16_t y) { return foldAscii(x) < foldAscii(y); });
}

const char* kindText(WORD kind) noexcept
{
    switch (kind) {
        case DISPATCH_METHOD:
            return "method";
        case DISPATCH_PROPERTYGET:
            return "property get";
        case DISPATCH_PROPERTYPUT:
            return "property put";
        case DISPATCH_PROPERTYPUTREF:
            return "property put by reference";
        default:
            return "member of an unknown kind";
    }
}

std::string quoted(std::u16string_view name)
{
    std::string text(1, '"');
    text += platform::com::utf16ToUtf8(name);
    text += '"';
    return text;
}

// The member Invoke calls: a plain function rather than a member, so the exported class's call
// does not go through the procedure linkage table. Entries are sorted by DISPID.
const DispatchEntry* findEntry(std::span<const DispatchEntry> entries, DISPID id, WORD flags) noexcept
{
    auto it = std::ranges::lower_bound(entries, id, {}, &DispatchEntry::id);
    // Scripting clients pass METHOD|PROPERTYGET together: either kind answers. A member of the
    // kind asked for comes before one that only accepts it (a plain put reaching an object put).
    const DispatchEntry* accepting = nullptr;
    for (; it != entries.end() && it->id == id; ++it) {
        if ((it->kind & flags) != 0) {
            return &*it;
        }
        if (accepting == nullptr && (it->answers & flags) != 0) {
            accepting = &*it;
        }
    }
    return accepting;
}

void addOnce(std::vector<std::string>& problems, std::string problem)
{
    if (std::ranges::find(problems, problem) == problems.end()) {
        problems.push_back(std::move(problem));
    }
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
    byName_.resize(entries_.size());
    for (std::size_t i = 0; i < byName_.size(); ++i) {
        byName_[i] = i;
    }
    std::ranges::stable_sort(
        byName_, [this](std::size_t a, std::size_t b) { return nameBefore(entries_[a].name, entries_[b].name); });
}

DispatchTableBase::~DispatchTableBase() = default;

DISPID DispatchTableBase::idOf(std::u16string_view name) const noexcept
{
    const auto found =
        std::ranges::lower_bound(byName_, name, nameBefore, [this](std::size_t i) { return entries_[i].name; });
    return found != byName_.end() && sameName(entries_[*found].name, name) ? entries_[*found].id : DISPID_UNKNOWN;
}

std::vector<std::string> DispatchTableBase::problems() const
{
    return problemsOf(entries_);
}

std::vector<std::string> DispatchTableBase::problemsOf(std::span<const DispatchEntry> entries)
{
    std::vector<std::string> found;
    for (const DispatchEntry& entry : entries) {
        const std::string id = std::to_string(entry.id);
        if (entry.name.empty()) {
            addOnce(found, "DISPID " + id + " has an empty name");
        }
        if (entry.thunk == nullptr || entry.method == nullptr) {
            addOnce(found, quoted(entry.name) + " (DISPID " + id + ") has no member to call");
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const DispatchEntry& a = entries[i];
            const DispatchEntry& b = entries[j];
            const bool sameId = a.id == b.id;
            const bool sameNames = sameName(a.name, b.name);
            if (sameId && !sameNames) {
                addOnce(found, "DISPID " + std::to_string(a.id) + " has two names: " + quoted(a.name) + " and " +
                                   quoted(b.name));
            } else if (!sameId && sameNames) {
                addOnce(found, "name " + quoted(a.name) + " has two DISPIDs: " + std::to_string(a.id) + " and " +
                                   std::to_string(b.id));
            }
            if (sameId && a.kind == b.kind) {
                addOnce(found, "DISPID " + std::to_string(a.id) + " has two of one kind: " + kindText(a.kind) + " " +
                                   quoted(a.name) + " and " + quoted(b.name));
            }
        }
    }
    return found;
}

void DispatchTableBase::requireSound(const char* className) const noexcept
{
    std::vector<std::string> found;
    try {
        found = problems();
    } catch (...) {
        return;  // out of memory while checking: the table itself was built, so let it serve
    }
    if (found.empty()) {
        return;
    }
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(className, nullptr, nullptr, &status),
                                                         &std::free);
    std::fputs("The dispatch table of ", stderr);
    std::fputs(readable ? readable.get() : className, stderr);
    std::fputs(" is not sound:\n", stderr);
    for (const std::string& problem : found) {
        std::fputs("  ", stderr);
        std::fputs(problem.c_str(), stderr);
        std::fputs("\n", stderr);
    }
    std::abort();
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

HRESULT DispatchTableBase::invoke(void* object, DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                  VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) const noexcept
{
    if (!isNullIid(riid)) {
        return DISP_E_UNKNOWNINTERFACE;
    }
    const DispatchEntry* entry = findEntry(entries_, id, flags);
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
    if (given.cArgs > entry->arguments || given.cArgs + entry->optionalArguments < entry->arguments) {
        return DISP_E_BADPARAMCOUNT;
    }
    initResult(result);
    if (excepInfo != nullptr) {
        SetErrorInfo(0, nullptr);  // so a member that fails without error information is not blamed for an old one
    }
    detail::DispatchCall call(given.rgvarg, given.cArgs, lcid, result, argErr);
    const HRESULT hr = callMember(*entry, object, call);
    if (FAILED(hr) && !call.argumentFailed() && excepInfo != nullptr) {
        fillExcepInfo(*excepInfo, hr);
        return DISP_E_EXCEPTION;
    }
    return hr;
}

}  // namespace platform::com
