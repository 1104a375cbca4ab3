// Exact decimal arithmetic for DECIMAL and the conversions that pass through it.
#include "platform/com/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::com {

namespace {

using u128 = unsigned __int128;

constexpr u128 max96 = (u128(1) << 96) - 1;
// Keeps products well inside 128 bits while digits are accumulated.
constexpr u128 accumulateLimit = u128(1) << 120;
// 10^38 is the largest power of ten in 128 bits; a larger one wraps (to 0 from 10^128 on).
constexpr int maxPowerOfTen = 38;

u128 powerOfTen(int n)
{
    u128 p = 1;
    while (n-- > 0) {
        p *= 10;
    }
    return p;
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0';
}

}  // namespace

DecimalValue decimalValue(const DECIMAL& d)
{
    DecimalValue v;
    v.neg = (d.sign & DECIMAL_NEG) != 0;
    v.mag = (u128(d.Hi32) << 64) | d.Lo64;
    v.scale = d.scale;
    return v;
}

bool decimalScaleValid(const DECIMAL& d)
{
    return d.scale <= decimalMaxScale;
}

HRESULT readDecimal(const DECIMAL& d, DecimalValue* out)
{
    if (!decimalScaleValid(d)) {
        return E_INVALIDARG;
    }
    *out = decimalValue(d);
    return S_OK;
}

DecimalValue decimalRound(DecimalValue value, int scale)
{
    if (scale <= 0) {
        return value;
    }
    if (scale > maxPowerOfTen) {
        // Every magnitude is below 10^39 / 2, so the nearest integer is 0.
        return DecimalValue{value.neg, 0, value.scale - scale};
    }
    u128 divisor = powerOfTen(scale);
    u128 quotient = value.mag / divisor;
    u128 remainder = value.mag % divisor;
    u128 half = divisor / 2;
    // Half to even: exactly half rounds to the even neighbour, so repeated rounding does not drift.
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
        ++quotient;
    }
    value.mag = quotient;
    value.scale -= scale;
    return value;
}

HRESULT decimalFromValue(DecimalValue value, DECIMAL* out)
{
    if (value.scale > decimalMaxScale) {
        value = decimalRound(value, value.scale - decimalMaxScale);
    }
    // Too many digits: give up fractional ones before declaring an overflow.
    while (value.mag > max96 && value.scale > 0) {
        value = decimalRound(value, 1);
    }
    if (value.mag > max96) {
        return DISP_E_OVERFLOW;
    }
    out->wReserved = 0;
    out->scale = static_cast<BYTE>(value.scale);
    out->sign = (value.neg && value.mag != 0) ? DECIMAL_NEG : 0;
    out->Hi32 = static_cast<ULONG>(value.mag >> 64);
    out->Lo64 = static_cast<ULONGLONG>(value.mag);
    return S_OK;
}

HRESULT decimalValueFromText(std::u16string_view text, DecimalValue* out)
{
    std::size_t i = 0;
    std::size_t n = text.size();
    while (i < n && isBlank(text[i])) {
        ++i;
    }
    while (n > i && isBlank(text[n - 1])) {
        --n;
    }
    DecimalValue v;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        v.neg = text[i] == u'-';
        ++i;
    }
    bool anyDigit = false;
    bool afterPoint = false;
    bool lostDigits = false;  // digits beyond what 128 bits hold; only harmless after the point
    int exponent = 0;         // power of ten the accumulated digits are multiplied by
    for (; i < n; ++i) {
        char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (v.mag < accumulateLimit) {
                v.mag = v.mag * 10 + static_cast<unsigned>(c - u'0');
                if (afterPoint) {
                    --exponent;
                }
            } else {
                lostDigits = true;
                if (!afterPoint) {
                    ++exponent;
                }
            }
        } else if (c == u',' && !afterPoint && anyDigit) {
            continue;  // grouping separator
        } else if (c == u'.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return DISP_E_TYPEMISMATCH;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNeg = text[i] == u'-';
            ++i;
        }
        if (i >= n) {
            return DISP_E_TYPEMISMATCH;
        }
        int e = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            e = std::min(e * 10 + (text[i] - u'0'), 100000);
        }
        exponent += expNeg ? -e : e;
    }
    if (i != n) {
        return DISP_E_TYPEMISMATCH;
    }
    (void)lostDigits;
    if (v.mag == 0) {
        *out = DecimalValue{v.neg, 0, 0};
        return S_OK;
    }
    while (exponent > 0) {
        if (v.mag > max96) {
            return DISP_E_OVERFLOW;
        }
        v.mag *= 10;
        --exponent;
    }
    v.scale = -exponent;
    // Very small fractions round toward the scale the callers can hold; a few extra digits are kept
    // so that their own rounding still sees the half-way case correctly.
    if (v.scale > decimalMaxScale + 10) {
        int drop = v.scale - (decimalMaxScale + 10);
        if (drop > 38) {
            v.mag = 0;
            v.scale = 0;
        } else {
            v = decimalRound(v, drop);
        }
    }
    *out = v;
    return S_OK;
}

std::u16string decimalValueText(DecimalValue value)
{
    // Trailing fractional zeros carry no value, and the classic text form omits them.
    while (value.scale > 0 && value.mag % 10 == 0) {
        value.mag /= 10;
        --value.scale;
    }
    std::u16string digits;
    u128 m = value.mag;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    if (value.scale > 0) {
        if (static_cast<int>(digits.size()) <= value.scale) {
            digits.insert(0, static_cast<std::size_t>(value.scale) + 1 - digits.size(), u'0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(value.scale), 1, u'.');
    }
    if (value.neg && value.mag != 0) {
        digits.insert(digits.begin(), u'-');
    }
    return digits;
}

HRESULT decimalValueFromDouble(double value, DecimalValue* out)
{
    if (!std::isfinite(value)) {
        return DISP_E_OVERFLOW;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::u16string text;
    for (const char* p = buffer; *p != 0; ++p) {
        text.push_back(static_cast<char16_t>(*p));
    }
    return decimalValueFromText(text, out);
}

double decimalValueToDouble(DecimalValue value)
{
    // Through text so that strtod gives the correctly rounded double.
    std::u16string text = decimalValueText(value);
    std::string narrow(text.begin(), text.end());
    return std::strtod(narrow.c_str(), nullptr);
}

}  // namespace platform::com
