// Building the error object of an error: a ResultInfo of the report server when one can be
// created, the platform's plain error object otherwise.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/Utf.h"
#include "shared/lib/sa_error.h"

namespace sa_error {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The ICreateErrorInfo setters take terminated, writable strings.
HRESULT setCommonFields(ICreateErrorInfo& create, const ErrorFields& fields)
{
    // The fields are const, so the texts are copied into locals whose data() is writable. An empty
    // field is passed as an empty string, not as a null pointer.
    std::u16string description = fields.description;
    std::u16string source = fields.source;
    std::u16string helpFile = fields.helpFile;
    HRESULT hr = create.SetDescription(description.data());
    // Each setter runs only while the ones before it succeeded, so hr ends as the first failure
    // code and the object may be left half filled.
    if (SUCCEEDED(hr)) {
        hr = create.SetSource(source.data());
    }
    if (SUCCEEDED(hr)) {
        hr = create.SetGUID(fields.guid);
    }
    if (SUCCEEDED(hr)) {
        hr = create.SetHelpContext(fields.helpContext);
    }
    if (SUCCEEDED(hr)) {
        hr = create.SetHelpFile(helpFile.data());
    }
    return hr;
}

// ICreateErrorInfo is the writing side of the object and IErrorInfo the reading side. One field
// that cannot be set gives an empty pointer, so a half-filled object is not handed on.
ComPtr<IErrorInfo> errorInfoOf(ICreateErrorInfo& create, const ErrorFields& fields)
{
    ComPtr<IErrorInfo> info;
    if (FAILED(setCommonFields(create, fields)) || FAILED(create.QueryInterface(IID_IErrorInfo, info.putVoid()))) {
        return nullptr;
    }
    return info;
}

// The plain object has no place for fields.hr either; the code then travels only in the _com_error
// or the returned HRESULT.
ComPtr<IErrorInfo> plainErrorInfo(const ErrorFields& fields)
{
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.put()))) {
        return nullptr;
    }
    return errorInfoOf(*create, fields);
}

// An error of another kind as a ResultInfo, so the chain below a ResultInfo holds only
// ResultInfos. Empty when it cannot be read or wrapped.
ComPtr<IPQXResultInfo> wrapForeignError(IErrorInfo& inner, HRESULT innerHr)
{
    ErrorFields fields;
    // IErrorInfo has no getter for a code, so the caller supplies it. The source file and line
    // keep their ErrorFields defaults, empty and -1.
    fields.hr = innerHr;
    ComBstr description, source, helpFile;
    // One failing getter gives up the whole wrap, and the new error is then built without an inner
    // error.
    if (FAILED(inner.GetDescription(description.receive())) || FAILED(inner.GetGUID(&fields.guid)) ||
        FAILED(inner.GetHelpContext(&fields.helpContext)) || FAILED(inner.GetHelpFile(helpFile.receive())) ||
        FAILED(inner.GetSource(source.receive()))) {
        return nullptr;
    }
    fields.description = description.toU16String();
    fields.source = source.toU16String();
    fields.helpFile = helpFile.toU16String();
    // The null inner error ends the recursion: this nested CreateResultInfo has nothing further to
    // wrap.
    return CreateResultInfo(fields, S_OK, nullptr).as<IPQXResultInfo>(IPQXResultInfo::iid);
}

// Writes what ICreateErrorInfo cannot hold (code, source file, line, inner error) along with
// source and description. The GUID and help fields are left to setCommonFields.
HRESULT fillResultInfo(IPQXResultInfo& result, const ErrorFields& fields, IPQXResultInfo* inner)
{
    const ComBstr source(fields.source);
    const ComBstr description(fields.description);
    const ComBstr sourceFile(fields.sourceFile);
    HRESULT hr = result.put_HResult(fields.hr);
    if (SUCCEEDED(hr)) {
        hr = result.put_Source(source.get());
    }
    if (SUCCEEDED(hr)) {
        hr = result.put_Description(description.get());
    }
    if (SUCCEEDED(hr)) {
        hr = result.put_SourceFile(sourceFile.get());
    }
    if (SUCCEEDED(hr)) {
        hr = result.put_Line(fields.line);
    }
    if (SUCCEEDED(hr)) {
        hr = result.put_InnerResultInfo(inner);
    }
    return hr;
}

}  // namespace

ComPtr<IErrorInfo> CreateResultInfo(const ErrorFields& fields, HRESULT innerHr, IErrorInfo* inner) noexcept
{
    try {
        ComPtr<IPQXResultInfo> result;
        ComPtr<ICreateErrorInfo> create;
        // The order matters: the query for ICreateErrorInfo runs only on an object that was
        // created. From here on, result and create are two interfaces of the same object.
        if (FAILED(CoCreateInstance(CLSID_ResultInfo, nullptr, CLSCTX_INPROC_SERVER, IPQXResultInfo::iid,
                                    result.putVoid())) ||
            FAILED(result.queryInterface(IID_ICreateErrorInfo, create))) {
            return plainErrorInfo(fields);
        }
        ComPtr<IPQXResultInfo> innerResult;
        // An inner error that already is a ResultInfo is linked as it stands and innerHr goes
        // unused; the code matters only when another kind of error has to be wrapped.
        if (inner != nullptr && FAILED(inner->QueryInterface(IPQXResultInfo::iid, innerResult.putVoid()))) {
            innerResult = wrapForeignError(*inner, innerHr);
        }
        // Once a ResultInfo exists there is no fallback to the plain object: a field that cannot
        // be written gives an empty pointer.
        if (FAILED(fillResultInfo(*result, fields, innerResult.get()))) {
            return nullptr;
        }
        // Sets description and source again, now through ICreateErrorInfo, and adds the GUID and
        // help fields.
        return errorInfoOf(*create, fields);
    } catch (...) {
        return nullptr;
    }
}

ComPtr<IErrorInfo> MakeErrorInfo(HRESULT hr, std::u16string_view message, std::string_view sourceFile, LONG line,
                                 HRESULT innerHr, IErrorInfo* inner) noexcept
{
    try {
        ErrorFields fields;
        fields.hr = hr;
        fields.description = message;
        fields.source = GetModuleFileTitle();
        fields.sourceFile = platform::com::utf8ToUtf16(sourceFile);
        fields.line = line;
        return CreateResultInfo(fields, innerHr, inner);
    } catch (...) {
        // The string building above can throw, and an exception leaving a noexcept function would
        // end the process. With the empty pointer the callers still deliver the bare code.
        return nullptr;
    }
}

std::u16string GetModuleFileTitle()
{
    // The name the loader knows the module by: not resolved through links, so a library reached
    // through its development link still names itself as loaded.
    static const std::u16string title = [] {
        // dladdr finds the module that contains an address. Passing this function's own address
        // names the library it is linked into, not the program that loaded it.
        Dl_info info{};
        // dladdr answers 0 on failure. The empty title is then kept for good, since the static is
        // initialised once; only an exception in the lambda would let a later call try again.
        if (::dladdr(reinterpret_cast<const void*>(&GetModuleFileTitle), &info) == 0 || info.dli_fname == nullptr) {
            return std::u16string();
        }
        // For example, "/opt/app/libx.so" gives "libx.so".
        return platform::com::utf8ToUtf16(std::filesystem::path(info.dli_fname).filename().string());
    }();
    return title;
}

}  // namespace sa_error
