// Tolvark's errors. Every failure inside the library travels as one exception, _com_error: a
// result code and the error object that describes it (a ResultInfo that records the unit and
// line where it was raised and the error it was raised for, or the plain error object when no
// ResultInfo can be made). Each public method turns the exception back into its HRESULT and the
// thread's error information at its boundary; nothing here lets any other exception out.
//
// Source locations are unit names ("sa_error", "requestcontext", ...) and line numbers, never
// build paths. The line is the caller's: each raising, checking and reporting function takes a
// std::source_location that defaults to the place it is called from, so a call site names only its
// unit; a helper that raises on behalf of its own caller passes that caller's location on.
//
// A success code is never raised as an error: ThrowErrorId, ThrowErrorText, RethrowWithLocation
// and ThrowErrorObject raise E_FAIL in its place, so a caller that catches can always return a
// failure.
#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Locale.h"
#include "platform/reportserver/ResultInfoInterfaces.h"

// The exception: a result code and, optionally, the error object that describes it. Copying it
// shares the error object.
class _com_error {
public:
    explicit _com_error(HRESULT hr, platform::com::ComPtr<IErrorInfo> errorInfo = nullptr) noexcept
        : hr_(hr), errorInfo_(std::move(errorInfo))
    {
    }

    HRESULT Error() const noexcept { return hr_; }
    // Not counted: the exception keeps its own reference.
    IErrorInfo* ErrorInfo() const noexcept { return errorInfo_.get(); }
    // The system text of the code: for a code of the interface facility from 0x80040201 without
    // one, "IDispatch error #n" with n its distance from 0x80040200; else "Unknown error 0x...".
    std::u16string ErrorMessage() const;
    // The error object's description; empty without one.
    std::u16string Description() const;

private:
    HRESULT hr_;
    platform::com::ComPtr<IErrorInfo> errorInfo_;
};

namespace sa_error {

// The user's default language, in which unlocalised texts are made.
inline constexpr LANGID userDefaultLangId = 0x400;

// Flags of FormatErrorChainText and FormatErrorText.
inline constexpr unsigned formatHResult = 1;
inline constexpr unsigned formatSource = 2;
inline constexpr unsigned formatLocation = 4;

// What one error object holds besides its inner error.
struct ErrorFields {
    HRESULT hr = E_FAIL;
    std::u16string description;
    std::u16string source;
    std::u16string sourceFile;  // empty: raised nowhere in particular
    LONG line = -1;
    GUID guid{};
    std::u16string helpFile;
    DWORD helpContext = 0;
};

// Raising: each throws _com_error and never returns. `inner` is the error the new one is raised
// for (chained as its inner error), or none.
//
// The message of `messageId` in that language, or the system text of hr for id 0.
[[noreturn]] void ThrowErrorId(LANGID langId, HRESULT hr, UINT messageId, std::string_view sourceFile,
                               const _com_error* inner = nullptr,
                               std::source_location where = std::source_location::current());
// A null message stands for the system text of hr.
[[noreturn]] void ThrowErrorText(LANGID langId, HRESULT hr, const OLECHAR* message, std::string_view sourceFile,
                                 const _com_error* inner = nullptr,
                                 std::source_location where = std::source_location::current());
// A new error at this location that chains `caught`, with its code and description. With no
// source file, `caught` itself is thrown again.
[[noreturn]] void RethrowWithLocation(std::string_view sourceFile, const _com_error& caught,
                                      std::source_location where = std::source_location::current());
// Nothing for a success code. For a failure: "<system text> - <text>" (text names the component
// that failed), chained to the thread's current error information, which this takes.
void CheckHResult(std::string_view sourceFile, HRESULT hr, std::u16string_view text,
                  std::source_location where = std::source_location::current());
// The result object's own code (E_FAIL without an object or code) with the object as the error.
[[noreturn]] void ThrowErrorObject(IUnknown* result);
// The exception for hr, holding the thread's error information (taken, so cleared) when hr is a
// failure. Throws nothing; pass the result to RethrowWithLocation.
_com_error ComErrorFromHResult(HRESULT hr) noexcept;

// Runs one outgoing call `call()` returning HRESULT. The thread's error information is cleared
// first, so a failure is chained only to error information the call itself left; a failure is
// then raised at this location (ComErrorFromHResult + RethrowWithLocation). A success code is
// returned.
template <typename Callable>
HRESULT Call(std::string_view sourceFile, Callable&& call, std::source_location where = std::source_location::current())
{
    SetErrorInfo(0, nullptr);
    const HRESULT hr = std::forward<Callable>(call)();
    if (FAILED(hr)) {
        RethrowWithLocation(sourceFile, ComErrorFromHResult(hr), where);
    }
    return hr;
}

// Reporting: builds the error, makes it the thread's error information and returns hr. Never
// throws.
HRESULT ReportError(LANGID langId, HRESULT hr, std::string_view sourceFile,
                    std::source_location where = std::source_location::current()) noexcept;
// The message of `messageId`, or the system text for id 0.
HRESULT ReportErrorId(LANGID langId, HRESULT hr, UINT messageId, std::string_view sourceFile,
                      std::source_location where = std::source_location::current()) noexcept;
// A null message stands for the system text of hr.
HRESULT ReportErrorText(LANGID langId, HRESULT hr, const OLECHAR* message, std::string_view sourceFile,
                        const _com_error* inner = nullptr,
                        std::source_location where = std::source_location::current()) noexcept;
// The last step of every method's catch: the error's object becomes the thread's error
// information and its code is returned.
HRESULT ErrorToHResult(const _com_error& error) noexcept;

// Building. Both answer an empty pointer when no error object could be made.
//
// An error raised here: this library as source, no GUID or help.
platform::com::ComPtr<IErrorInfo> MakeErrorInfo(HRESULT hr, std::u16string_view message, std::string_view sourceFile,
                                                LONG line, HRESULT innerHr, IErrorInfo* inner) noexcept;
// A ResultInfo (created by CLSID) holding the fields and the inner error; an inner error of
// another kind is first wrapped in a ResultInfo of its own (code innerHr, no source file, line
// -1). When no ResultInfo can be created, the plain error object: the source file, line and
// inner error are then lost.
platform::com::ComPtr<IErrorInfo> CreateResultInfo(const ErrorFields& fields, HRESULT innerHr,
                                                   IErrorInfo* inner) noexcept;

// The member of the object's results list with a failure code, when it offers the list and one
// fails; else the object itself. Empty for none.
platform::com::ComPtr<IPQXResultInfo> FindFailedResult(IPQXResultInfo* result) noexcept;
// The same for an error object; empty for one that is not a ResultInfo.
platform::com::ComPtr<IPQXResultInfo> FindFailedResultOfError(IErrorInfo* error) noexcept;

// The text of hr: the platform's English text whatever the language, "Unknown error 0x%lX" when
// it has none.
std::u16string GetSystemMessage(LANGID langId, HRESULT hr);
// File name and extension of the library (or program) this code is linked into.
std::u16string GetModuleFileTitle();

// The whole chain, one entry per error, innermost last, entries separated by a blank line. An
// entry: "<file> (<line>)" (formatLocation, when the error has a file), "<source>: 0x%08X"
// (formatSource, formatHResult), the description; each on its own line when present. An error
// that is not a ResultInfo gives FormatErrorText with source and code.
std::u16string FormatErrorChainText(const _com_error& error, unsigned flags);
// One text: "<source>: 0x%08X" of the outermost error and, below it, the innermost non-empty
// description of the chain.
std::u16string FormatErrorText(const _com_error& error, unsigned flags);

}  // namespace sa_error
