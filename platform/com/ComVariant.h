// ComVariant: owns one VARIANT, clearing it on scope exit; copies are deep (VariantCopy).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantChange.h"

namespace platform::com {

// Marks a double as a DATE, which is a double too and would otherwise pick the VT_R8 constructor.
struct AsDate {
    DATE value;
};

class PLATFORM_COM_API ComVariant {
public:
    ComVariant();
    ComVariant(std::int32_t value);
    ComVariant(std::int64_t value);
    ComVariant(double value);
    ComVariant(bool value);
    ComVariant(std::u16string_view text);
    ComVariant(const char16_t* text);
    ComVariant(AsDate date);
    ComVariant(const CY& value);
    ComVariant(const DECIMAL& value);
    // VT_DISPATCH holding its own reference to object (VT_DISPATCH with null for null).
    explicit ComVariant(IDispatch* object);

    ComVariant(const ComVariant& other);
    ComVariant& operator=(const ComVariant& other);
    ComVariant(ComVariant&& other) noexcept;
    ComVariant& operator=(ComVariant&& other) noexcept;
    ~ComVariant();

    // Converts in place; on failure the value is unchanged.
    HRESULT changeType(VARTYPE vt, LCID lcid = 0x0400);
    // Copies from a VARIANT the caller keeps owning.
    HRESULT copyFrom(const VARIANT& source);
    // Takes what source owns, leaving it VT_EMPTY.
    void attach(VARIANT* source);
    // Hands the value to the caller, who clears it; this becomes VT_EMPTY.
    void detach(VARIANT* target);
    void clear();

    VARTYPE type() const { return value_.vt; }
    const VARIANT& get() const { return value_; }
    VARIANT* receive();

private:
    VARIANT value_;
};

}  // namespace platform::com
