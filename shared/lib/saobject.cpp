// The shared part of every object of the library and the boundary of the frame of a call.
#include "shared/lib/saobject.h"

#include <new>
#include <utility>

#include "shared/lib/log_sa_error.h"
#include "shared/lib/rescommodule.h"

SAObject::SAObject(std::string_view unit) noexcept : unit_(unit), moduleLock_(_Module()) {}

SAObject::~SAObject() = default;

HRESULT SAObject::constructObject(IUnknown* controllingUnknown) noexcept
{
    LocaleID = 0x400;
    return marshaler_.create(controllingUnknown);
}

HRESULT SAObject::reportError(HRESULT hr, std::source_location where) const noexcept
{
    return sa_error::ReportError(langId(), hr, unit_, where);
}

void SAObject::raise(HRESULT hr, UINT messageId, std::source_location where) const
{
    sa_error::ThrowErrorId(langId(), hr, messageId, unit_, nullptr, where);
}

HRESULT SAObject::boundary(const _com_error& error, const std::source_location& where) const noexcept
{
    log_sa_error::WriteLogRecord(nullptr, error, unit_, where);
    return sa_error::ErrorToHResult(error);
}

HRESULT SAObject::boundary(std::exception_ptr error, const std::source_location& where) const noexcept
{
    // Only our own error type is expected inside a body; anything else still must not escape.
    HRESULT hr = E_UNEXPECTED;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
    }
    // Out of memory the error's text may not be made either; the code then travels alone, as it
    // does whenever no error object can be built.
    platform::com::ComPtr<IErrorInfo> info;
    try {
        info = sa_error::MakeErrorInfo(hr, sa_error::GetSystemMessage(langId(), hr), unit_,
                                       static_cast<LONG>(where.line()), S_OK, nullptr);
    } catch (...) {
    }
    return boundary(_com_error(hr, std::move(info)), where);
}
