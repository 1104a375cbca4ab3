// ComVariant: the RAII holder over the VARIANT functions.
#include "platform/com/ComVariant.h"

#include <cstring>

#include "platform/com/Dispatch.h"

namespace platform::com {

ComVariant::ComVariant()
{
    // The copy constructor and the value constructors delegate here, so value_ is already a valid
    // VT_EMPTY when they write to it or VariantCopy clears it.
    VariantInit(&value_);
}

ComVariant::ComVariant(std::int32_t value) : ComVariant()
{
    value_.vt = VT_I4;
    value_.lVal = value;
}

ComVariant::ComVariant(std::int64_t value) : ComVariant()
{
    value_.vt = VT_I8;
    value_.llVal = value;
}

ComVariant::ComVariant(double value) : ComVariant()
{
    value_.vt = VT_R8;
    value_.dblVal = value;
}

ComVariant::ComVariant(bool value) : ComVariant()
{
    value_.vt = VT_BOOL;
    // VARIANT_TRUE is -1, all bits set, so a C++ true cannot be stored as it is.
    value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

ComVariant::ComVariant(std::u16string_view text) : ComVariant()
{
    value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // On allocation failure the holder stays empty rather than holding a null string.
    value_.vt = value_.bstrVal != nullptr ? VT_BSTR : VT_EMPTY;
}

// A string view cannot be built from a null pointer, so null is replaced first.
ComVariant::ComVariant(const char16_t* text) : ComVariant(std::u16string_view(text != nullptr ? text : u"")) {}

ComVariant::ComVariant(AsDate date) : ComVariant()
{
    value_.vt = VT_DATE;
    value_.date = date.value;
}

ComVariant::ComVariant(const CY& value) : ComVariant()
{
    value_.vt = VT_CY;
    value_.cyVal = value;
}

ComVariant::ComVariant(IDispatch* object) : ComVariant()
{
    value_.vt = VT_DISPATCH;
    value_.pdispVal = object;
    if (object != nullptr) {
        // Balances the Release that VariantClear makes for VT_DISPATCH.
        object->AddRef();
    }
}

ComVariant::ComVariant(const DECIMAL& value) : ComVariant()
{
    value_.decVal = value;
    // The tag goes last: a DECIMAL covers the whole VARIANT, and its reserved first word overlaps
    // vt.
    value_.vt = VT_DECIMAL;
}

ComVariant::ComVariant(const ComVariant& other) : ComVariant()
{
    VariantCopy(&value_, &other.value_);
}

ComVariant& ComVariant::operator=(const ComVariant& other)
{
    if (this != &other) {
        VariantCopy(&value_, &other.value_);
    }
    return *this;
}

ComVariant::ComVariant(ComVariant&& other) noexcept
{
    std::memcpy(&value_, &other.value_, sizeof(VARIANT));
    // Ownership moved with the bytes; without this reset both destructors would free the same
    // string or reference.
    VariantInit(&other.value_);
}

ComVariant& ComVariant::operator=(ComVariant&& other) noexcept
{
    if (this != &other) {
        // The old value must be released before its bytes are overwritten.
        VariantClear(&value_);
        std::memcpy(&value_, &other.value_, sizeof(VARIANT));
        VariantInit(&other.value_);
    }
    return *this;
}

ComVariant::~ComVariant()
{
    VariantClear(&value_);
}

HRESULT ComVariant::changeType(VARTYPE vt, LCID lcid)
{
    return VariantChangeTypeEx(&value_, &value_, lcid, 0, vt);
}

HRESULT ComVariant::copyFrom(const VARIANT& source)
{
    return VariantCopy(&value_, &source);
}

void ComVariant::attach(VARIANT* source)
{
    VariantClear(&value_);
    std::memcpy(&value_, source, sizeof(VARIANT));
    VariantInit(source);
}

void ComVariant::detach(VARIANT* target)
{
    // Overwrites target without clearing it, so anything it still owned would leak.
    std::memcpy(target, &value_, sizeof(VARIANT));
    VariantInit(&value_);
}

void ComVariant::clear()
{
    VariantClear(&value_);
}

VARIANT* ComVariant::receive()
{
    // A callee filling an out parameter overwrites it without freeing, so the old value goes
    // first; this holder then owns whatever is written.
    VariantClear(&value_);
    return &value_;
}

}  // namespace platform::com
