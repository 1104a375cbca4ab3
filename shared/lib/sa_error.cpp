// Raising and reporting Tolvark's errors: every path builds one error object (MakeErrorInfo) and
// either throws it with its code or leaves it on the thread and returns the code.
#include "shared/lib/sa_error.h"

#include <string>

#include "platform/com/ComBstr.h"
#include "shared/lib/error_message.h"

namespace sa_error {

namespace {

using platform::com::ComPtr;

// A caller that catches an error returns its code; a success code would tell its own caller that
// nothing went wrong, so it is never what an error carries.
HRESULT failureOf(HRESULT hr) noexcept
{
    return FAILED(hr) ? hr : E_FAIL;
}

std::u16string messageOf(LANGID langId, HRESULT hr, const OLECHAR* message)
{
    return message != nullptr ? std::u16string(message) : GetSystemMessage(langId, hr);
}

std::u16string messageOfId(LANGID langId, HRESULT hr, UINT messageId)
{
    if (messageId == 0) {
        return GetSystemMessage(langId, hr);
    }
    platform::com::ComBstr text;
    LoadErrorMessage(langId, messageId, text.receive());
    return text.toU16String();
}

// The error object of a new error, or none when it cannot be made (the code alone then travels).
ComPtr<IErrorInfo> buildError(LANGID langId, HRESULT hr, const OLECHAR* message, std::string_view sourceFile, LONG line,
                              const _com_error* inner) noexcept
{
    try {
        return MakeErrorInfo(hr, messageOf(langId, hr, message), sourceFile, line,
                             inner != nullptr ? inner->Error() : S_OK, inner != nullptr ? inner->ErrorInfo() : nullptr);
    } catch (...) {
        return nullptr;
    }
}

// The line an error records for where it was raised.
LONG lineOfCall(const std::source_location& where) noexcept
{
    return static_cast<LONG>(where.line());
}

}  // namespace

void ThrowErrorId(LANGID langId, HRESULT hr, UINT messageId, std::string_view sourceFile, const _com_error* inner,
                  std::source_location where)
{
    hr = failureOf(hr);
    std::u16string message;
    try {
        message = messageOfId(langId, hr, messageId);
    } catch (...) {
        throw _com_error(hr);
    }
    ThrowErrorText(langId, hr, message.c_str(), sourceFile, inner, where);
}

void ThrowErrorText(LANGID langId, HRESULT hr, const OLECHAR* message, std::string_view sourceFile,
                    const _com_error* inner, std::source_location where)
{
    hr = failureOf(hr);
    throw _com_error(hr, buildError(langId, hr, message, sourceFile, lineOfCall(where), inner));
}

void RethrowWithLocation(std::string_view sourceFile, const _com_error& caught, std::source_location where)
{
    const HRESULT hr = failureOf(caught.Error());
    if (sourceFile.empty()) {
        throw _com_error(hr, ComPtr<IErrorInfo>(caught.ErrorInfo()));
    }
    ComPtr<IErrorInfo> info;
    try {
        const std::u16string description = caught.ErrorInfo() != nullptr ? caught.Description() : caught.ErrorMessage();
        info = MakeErrorInfo(hr, description, sourceFile, lineOfCall(where), caught.Error(), caught.ErrorInfo());
    } catch (...) {
        info = nullptr;
    }
    if (!info) {
        throw _com_error(hr, ComPtr<IErrorInfo>(caught.ErrorInfo()));
    }
    throw _com_error(hr, std::move(info));
}

void CheckHResult(std::string_view sourceFile, HRESULT hr, std::u16string_view text, std::source_location where)
{
    if (SUCCEEDED(hr)) {
        return;
    }
    // The failed call's own error information is kept as the inner error, so nothing it said is lost.
    const _com_error current = ComErrorFromHResult(hr);
    std::u16string message;
    try {
        message = current.ErrorMessage();
        message += u" - ";
        message += text;
    } catch (...) {
        throw _com_error(hr, ComPtr<IErrorInfo>(current.ErrorInfo()));
    }
    ThrowErrorText(userDefaultLangId, hr, message.c_str(), sourceFile, &current, where);
}

void ThrowErrorObject(IUnknown* result)
{
    HRESULT hr = E_FAIL;
    ComPtr<IErrorInfo> info;
    if (result != nullptr) {
        ComPtr<IPQXResultInfo> resultInfo;
        if (SUCCEEDED(result->QueryInterface(IPQXResultInfo::iid, resultInfo.putVoid())) &&
            FAILED(resultInfo->get_HResult(&hr))) {
            hr = E_FAIL;
        }
        if (FAILED(result->QueryInterface(IID_IErrorInfo, info.putVoid()))) {
            info = nullptr;
        }
    }
    throw _com_error(failureOf(hr), std::move(info));
}

_com_error ComErrorFromHResult(HRESULT hr) noexcept
{
    ComPtr<IErrorInfo> info;
    if (FAILED(hr)) {
        GetErrorInfo(0, info.put());
    }
    return _com_error(hr, std::move(info));
}

HRESULT ReportError(LANGID langId, HRESULT hr, std::string_view sourceFile, std::source_location where) noexcept
{
    return ReportErrorText(langId, hr, nullptr, sourceFile, nullptr, where);
}

HRESULT ReportErrorId(LANGID langId, HRESULT hr, UINT messageId, std::string_view sourceFile,
                      std::source_location where) noexcept
{
    std::u16string message;
    try {
        message = messageOfId(langId, hr, messageId);
    } catch (...) {
        SetErrorInfo(0, nullptr);
        return hr;
    }
    return ReportErrorText(langId, hr, message.c_str(), sourceFile, nullptr, where);
}

HRESULT ReportErrorText(LANGID langId, HRESULT hr, const OLECHAR* message, std::string_view sourceFile,
                        const _com_error* inner, std::source_location where) noexcept
{
    // Without an error object the thread's old information is cleared, so a caller never reads
    // an earlier error as the explanation of this one.
    SetErrorInfo(0, buildError(langId, hr, message, sourceFile, lineOfCall(where), inner).get());
    return hr;
}

HRESULT ErrorToHResult(const _com_error& error) noexcept
{
    SetErrorInfo(0, error.ErrorInfo());
    return error.Error();
}

}  // namespace sa_error
