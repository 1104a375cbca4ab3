// Reading an error chain: finding the failed result of each link and turning the chain into the
// texts the error log and callers show.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/Utf.h"
#include "shared/lib/sa_error.h"

namespace sa_error {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// COM promises the same IUnknown pointer for one object whichever interface is asked, so
// identities can be compared where other interface pointers might differ.
ComPtr<IUnknown> identityOf(IPQXResultInfo& result)
{
    ComPtr<IUnknown> identity;
    result.QueryInterface(IID_IUnknown, identity.putVoid());
    return identity;
}

// The failed result of each link, outermost first. Inner errors are set by anyone, so a chain
// may lead back to a result already seen; the walk ends there instead of going round for ever.
std::vector<ComPtr<IPQXResultInfo>> chainFrom(ComPtr<IPQXResultInfo> first)
{
    std::vector<ComPtr<IPQXResultInfo>> chain;
    std::vector<ComPtr<IUnknown>> seen;
    // The walk ends at an empty pointer, which FindFailedResult returns when a link has no inner
    // error.
    for (ComPtr<IPQXResultInfo> current = std::move(first); current;) {
        ComPtr<IUnknown> identity = identityOf(*current);
        for (const ComPtr<IUnknown>& earlier : seen) {
            if (earlier == identity) {
                // With A leading to B and B back to A, the third round finds A's identity and the
                // chain is A, B.
                return chain;
            }
        }
        // Holding a counted reference keeps the object alive, so its address cannot be reused by
        // another object and mistaken for a repeat.
        seen.push_back(std::move(identity));
        ComPtr<IPQXResultInfo> inner;
        // A link whose inner error cannot be read counts as the last one.
        if (FAILED(current->get_InnerResultInfo(inner.put()))) {
            inner = nullptr;
        }
        // The inner error must be fetched before this move, which gives up current's reference to
        // the chain.
        chain.push_back(std::move(current));
        current = FindFailedResult(inner.get());
    }
    return chain;
}

// An unreadable code counts as success, so FindFailedResult passes over such a list item and
// sourcePart prints it as 0x00000000.
HRESULT resultCode(IPQXResultInfo& result)
{
    HRESULT hr = S_OK;
    return SUCCEEDED(result.get_HResult(&hr)) ? hr : S_OK;
}

// The member pointer lets one function serve the source, source file and description getters. A
// failed getter reads as empty text, which the callers treat like a missing part.
std::u16string text(HRESULT (IPQXResultInfo::*getter)(BSTR*), IPQXResultInfo& result)
{
    ComBstr value;
    if (FAILED((result.*getter)(value.receive()))) {
        return {};
    }
    return value.toU16String();
}

std::u16string hexCode(HRESULT hr)
{
    // "0x" and eight digits take ten characters and the terminator one more, so 16 is enough.
    char buffer[16];
    // HRESULT is signed; the unsigned 32-bit step makes E_FAIL print as 0x80004005.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(hr)));
    return platform::com::utf8ToUtf16(buffer);
}

// "<source>: 0x%08X", either part as the flags ask.
std::u16string sourcePart(unsigned flags, const std::u16string& source, HRESULT hr)
{
    std::u16string part;
    if ((flags & formatSource) != 0) {
        part = source;
    }
    if ((flags & formatHResult) != 0) {
        // The separator needs a source before it: source "libx.so" with E_FAIL gives "libx.so:
        // 0x80004005", an empty source just "0x80004005".
        if (!part.empty()) {
            part += u": ";
        }
        part += hexCode(hr);
    }
    return part;
}

std::u16string entryOf(IPQXResultInfo& result, unsigned flags)
{
    std::u16string entry;
    if ((flags & formatLocation) != 0) {
        const std::u16string sourceFile = text(&IPQXResultInfo::get_SourceFile, result);
        if (!sourceFile.empty()) {
            LONG line = 0;
            // An unreadable line shows as 0; the file name is still worth printing.
            if (FAILED(result.get_Line(&line))) {
                line = 0;
            }
            entry = sourceFile + u" (" + platform::com::utf8ToUtf16(std::to_string(line)) + u")\n";
        }
    }
    const std::u16string source = sourcePart(flags, text(&IPQXResultInfo::get_Source, result), resultCode(result));
    if (!source.empty()) {
        entry += source + u"\n";
    }
    // No line break follows the description, because FormatErrorChainText puts the blank line
    // between entries.
    return entry + text(&IPQXResultInfo::get_Description, result);
}

}  // namespace

ComPtr<IPQXResultInfo> FindFailedResult(IPQXResultInfo* result) noexcept
{
    if (result == nullptr) {
        return nullptr;
    }
    ComPtr<IPQXResultInfoList> list;
    LONG count = 0;
    // An object without a list, or whose count cannot be read, falls through to the return of the
    // object itself.
    if (SUCCEEDED(result->QueryInterface(IPQXResultInfoList::iid, list.putVoid())) &&
        SUCCEEDED(list->get_Count(&count))) {
        for (LONG index = 0; index < count; ++index) {
            ComPtr<IPQXResultInfo> item;
            // The lowest index with a failure code wins. Items that cannot be fetched, are null or
            // carry a success code are skipped, and a member's own list is not searched.
            if (SUCCEEDED(list->get_Item(index, item.put())) && item && FAILED(resultCode(*item))) {
                return item;
            }
        }
    }
    // Reached also when no member failed, so the result returned here may itself carry a success
    // code.
    return ComPtr<IPQXResultInfo>(result);
}

ComPtr<IPQXResultInfo> FindFailedResultOfError(IErrorInfo* error) noexcept
{
    ComPtr<IPQXResultInfo> result;
    if (error == nullptr || FAILED(error->QueryInterface(IPQXResultInfo::iid, result.putVoid()))) {
        return nullptr;
    }
    return FindFailedResult(result.get());
}

std::u16string FormatErrorChainText(const _com_error& error, unsigned flags)
{
    ComPtr<IPQXResultInfo> first = FindFailedResultOfError(error.ErrorInfo());
    if (!first) {
        return FormatErrorText(error, formatHResult | formatSource);
    }
    std::u16string chainText;
    for (const ComPtr<IPQXResultInfo>& result : chainFrom(std::move(first))) {
        // Testing the text gathered so far, not the position, avoids a leading blank line when the
        // first entries are empty.
        if (!chainText.empty()) {
            chainText += u"\n\n";
        }
        chainText += entryOf(*result, flags);
    }
    return chainText;
}

std::u16string FormatErrorText(const _com_error& error, unsigned flags)
{
    std::u16string source;
    std::u16string description;
    HRESULT hr = error.Error();
    if (ComPtr<IPQXResultInfo> first = FindFailedResultOfError(error.ErrorInfo())) {
        source = text(&IPQXResultInfo::get_Source, *first);
        // The code comes from the failed result, which can be a list member with another code than
        // the exception's.
        hr = resultCode(*first);
        // The innermost explanation is the most specific one.
        for (const ComPtr<IPQXResultInfo>& result : chainFrom(first)) {
            // The walk runs outermost to innermost and each non-empty text replaces the one
            // before: "A", "B", "" leaves "B".
            if (std::u16string own = text(&IPQXResultInfo::get_Description, *result); !own.empty()) {
                description = std::move(own);
            }
        }
    } else if (IErrorInfo* info = error.ErrorInfo()) {
        ComBstr value;
        // If the source cannot be read it stays empty, and the first line shows at most the code.
        if (SUCCEEDED(info->GetSource(value.receive()))) {
            source = value.toU16String();
        }
        description = error.Description();
    } else {
        // Without an error object only the code is known, so its system text serves as the
        // description.
        description = error.ErrorMessage();
    }
    std::u16string result = sourcePart(flags, source, hr);
    // With no flags set there is no first line, and the description stands alone without a leading
    // line break.
    if (!result.empty()) {
        result += u"\n";
    }
    return result + description;
}

}  // namespace sa_error
