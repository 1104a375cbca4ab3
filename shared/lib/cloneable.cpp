// CloneableUtil: the class-independent answers of the value objects' frame.
#include "shared/lib/cloneable.h"

#include <new>

#include "shared/lib/sa_error.h"

namespace {

// Value objects report in the user's default language, whatever their own LocaleID.
constexpr LANGID reportLanguage = 0x400;

}  // namespace

// Cloneable's sameObjectAs falls back on this when the target is of another class or either object
// is aggregated.
bool CloneableUtil::IsSameObject(IUnknown* a, IUnknown* b) noexcept
{
    return objectequality::SameIdentity(a, b);
}

// Goes through GetterFailure so that the property's table line decides whether the E_POINTER is
// also reported as an error.
HRESULT CloneableUtil::NullOutResult(valueobject::NullOut how, std::string_view unit,
                                     const std::source_location& where) noexcept
{
    return GetterFailure(E_POINTER, how, unit, where);
}

HRESULT CloneableUtil::GetterFailure(HRESULT hr, valueobject::NullOut how, std::string_view unit,
                                     const std::source_location& where) noexcept
{
    if (how == valueobject::NullOut::reported) {
        return sa_error::ReportError(reportLanguage, hr, unit, where);
    }
    return hr;
}

// The out pointer must not be null; getValue checks it first. S_OK with a null string means an
// empty text on a line that reads empty as null.
HRESULT CloneableUtil::TextOut(const SABstr& text, bool emptyReadsAsNull, BSTR* out) noexcept
{
    *out = nullptr;
    if (emptyReadsAsNull && text.empty()) {
        return S_OK;
    }
    // The length is passed explicitly, so a null character inside the text does not cut the copy
    // short.
    const std::u16string_view characters = text.view();
    *out = SysAllocStringLen(characters.empty() ? u"" : characters.data(), static_cast<UINT>(characters.size()));
    // Even an empty text allocates a string, so null here means the allocation failed.
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CloneableUtil::ClassNameOut(std::string_view progId, BSTR* out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    *out = nullptr;
    try {
        // ProgIDs are ASCII; an empty one still gives an empty text, not the null string.
        *out = progId.empty() ? SysAllocStringLen(u"", 0) : platform::com::ComBstr::fromUtf8(progId).detach();
    } catch (...) {
        // An exception leaving a noexcept function would end the process, so whatever is thrown
        // becomes this code.
        return E_OUTOFMEMORY;
    }
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// The pointer must hold an exception, since rethrowing a null one is undefined. A
// std::length_error, for example, matches neither typed handler and gives E_UNEXPECTED.
HRESULT CloneableUtil::FailureOf(std::exception_ptr error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const _com_error& failure) {
        return sa_error::ErrorToHResult(failure);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
