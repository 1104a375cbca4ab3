// The conversions behind VariantChangeType: the source is read into one neutral form (exact
// decimal, double, Boolean or text), then written out as the target type.
#include "platform/com/VariantChange.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/com/Decimal.h"
#include "platform/com/OleDate.h"

namespace {

using platform::com::CalendarTime;
using platform::com::DecimalValue;
using i128 = __int128;

// The one locale that the date code singles out: it puts the month first, and any other identifier
// puts the day first.
constexpr LCID localeEnUs = 0x0409;
// The classic range of dates: 100-01-01 to 9999-12-31 inclusive.
constexpr double minDate = -657434.0;
// Exclusive bound, one day past 9999-12-31 (2958465), so times during that last day still pass.
constexpr double maxDate = 2958466.0;

// Groups the variant types by how they convert. Date stays apart from Double because it formats
// differently as text, though both carry their value in number. Other covers whatever has no
// conversion, such as arrays and interfaces.
enum class Kind { Empty, Null, Exact, Double, Bool, Text, Date, Other };

// Only the member that matches kind is meaningful; the rest keep their defaults. The converters
// switch on kind before they read a value.
struct Source {
    Kind kind = Kind::Other;
    DecimalValue exact;
    double number = 0;
    bool isFloat = false;  // VT_R4: formatted with the 7 digits a float holds
    bool boolean = false;
    // Borrowed from the source BSTR, so that variant must outlive this object.
    std::u16string_view text;
};

// Splits a signed integer into sign and magnitude. The callers pass at most 64-bit values, so
// negating even the lowest of them cannot overflow 128 bits.
DecimalValue exactOf(i128 value)
{
    DecimalValue v;
    v.neg = value < 0;
    v.mag = static_cast<unsigned __int128>(value < 0 ? -value : value);
    return v;
}

// Reads a by-value variant (by-reference ones are dereferenced first) into its neutral form.
Source readSource(const VARIANT& v)
{
    Source s;
    switch (v.vt) {
        case VT_EMPTY:
            s.kind = Kind::Empty;
            break;
        case VT_NULL:
            s.kind = Kind::Null;
            break;
        case VT_I1:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.cVal);
            break;
        case VT_UI1:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.bVal);
            break;
        case VT_I2:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.iVal);
            break;
        case VT_UI2:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.uiVal);
            break;
        case VT_I4:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.lVal);
            break;
        case VT_UI4:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.ulVal);
            break;
        case VT_INT:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.intVal);
            break;
        case VT_UINT:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.uintVal);
            break;
        case VT_I8:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.llVal);
            break;
        case VT_UI8:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.ullVal);
            break;
        case VT_CY:
            s.kind = Kind::Exact;
            s.exact = exactOf(v.cyVal.int64);
            // A currency is an integer count of ten-thousandths, so an int64 of 12345 reads as
            // 1.2345 without any rounding.
            s.exact.scale = 4;
            break;
        case VT_DECIMAL:  // its scale was checked by the caller
            s.kind = Kind::Exact;
            s.exact = platform::com::decimalValue(v.decVal);
            break;
        case VT_R4:
            s.kind = Kind::Double;
            s.number = v.fltVal;
            s.isFloat = true;
            break;
        case VT_R8:
            s.kind = Kind::Double;
            s.number = v.dblVal;
            break;
        case VT_DATE:
            s.kind = Kind::Date;
            s.number = v.date;
            break;
        case VT_BOOL:
            s.kind = Kind::Bool;
            // Any nonzero pattern counts as true, not just VARIANT_TRUE.
            s.boolean = v.boolVal != VARIANT_FALSE;
            break;
        case VT_BSTR:
            s.kind = Kind::Text;
            s.text = platform::com::bstrView(v.bstrVal);
            break;
        default:
            s.kind = Kind::Other;
            break;
    }
    return s;
}

// Keeps one char per UTF-16 unit. Non-ASCII units turn into a question mark, which strtod does not
// accept as part of a number.
std::string narrowAscii(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Meant for ASCII text such as the snprintf results below: each char is widened by value, with no
// UTF-8 decoding.
std::u16string widen(const char* text)
{
    std::u16string out;
    for (; *text != 0; ++text) {
        out.push_back(static_cast<char16_t>(*text));
    }
    return out;
}

// Uses the decimal parser only to judge the syntax, then lets strtod compute the value. Text of
// 1,234.5 reaches strtod as 1234.5.
HRESULT textToDouble(std::u16string_view text, double* out)
{
    DecimalValue syntax;
    HRESULT hr = platform::com::decimalValueFromText(text, &syntax);
    // Only a syntax failure stops here. Other failures of the decimal parser are passed over
    // because a double can reach magnitudes that a decimal cannot.
    if (hr == DISP_E_TYPEMISMATCH) {
        return hr;
    }
    // The syntax is valid; strtod gives the correctly rounded value once grouping is removed.
    std::string narrow;
    for (char c : narrowAscii(text)) {
        if (c != ',' && c != ' ' && c != '\t') {
            narrow.push_back(c);
        }
    }
    double value = std::strtod(narrow.c_str(), nullptr);
    // strtod returns infinity for a number beyond the double range, which is reported as overflow
    // and leaves out untouched.
    if (!std::isfinite(value)) {
        return DISP_E_OVERFLOW;
    }
    *out = value;
    return S_OK;
}

// Exact sources pass through unchanged, while doubles, dates and text go through the decimal
// helpers, whose failure codes are returned as they are. Null and Other are type mismatches.
HRESULT toExact(const Source& s, DecimalValue* out)
{
    switch (s.kind) {
        case Kind::Empty:
            *out = DecimalValue{};
            return S_OK;
        case Kind::Exact:
            *out = s.exact;
            return S_OK;
        // True counts as -1 in every numeric conversion, matching the bits of VARIANT_TRUE.
        case Kind::Bool:
            *out = exactOf(s.boolean ? -1 : 0);
            return S_OK;
        case Kind::Double:
        case Kind::Date:
            return platform::com::decimalValueFromDouble(s.number, out);
        case Kind::Text:
            return platform::com::decimalValueFromText(s.text, out);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Counterpart of toExact for floating targets. Doubles and dates pass through unchanged, so an
// infinity or NaN in the source reaches the caller, which has to apply its own range check.
HRESULT toDouble(const Source& s, double* out)
{
    switch (s.kind) {
        case Kind::Empty:
            *out = 0;
            return S_OK;
        case Kind::Exact:
            *out = platform::com::decimalValueToDouble(s.exact);
            return S_OK;
        case Kind::Bool:
            *out = s.boolean ? -1.0 : 0.0;
            return S_OK;
        case Kind::Double:
        case Kind::Date:
            *out = s.number;
            return S_OK;
        case Kind::Text:
            return textToDouble(s.text, out);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Folds only A to Z, so the result does not depend on any locale setting.
bool equalsIgnoringCase(std::u16string_view text, std::u16string_view word)
{
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t a = text[i] >= u'A' && text[i] <= u'Z' ? static_cast<char16_t>(text[i] + 32) : text[i];
        char16_t b = word[i] >= u'A' && word[i] <= u'Z' ? static_cast<char16_t>(word[i] + 32) : word[i];
        if (a != b) {
            return false;
        }
    }
    return true;
}

// Narrows the view from both ends without copying. Text made only of spaces and tabs ends up
// empty.
std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) {
        text.remove_suffix(1);
    }
    return text;
}

HRESULT toBool(const Source& s, bool* out)
{
    switch (s.kind) {
        case Kind::Empty:
            *out = false;
            return S_OK;
        // The scale does not matter here: a value is zero exactly when its magnitude is.
        case Kind::Exact:
            *out = s.exact.mag != 0;
            return S_OK;
        case Kind::Bool:
            *out = s.boolean;
            return S_OK;
        case Kind::Double:
        case Kind::Date:
            *out = s.number != 0;
            return S_OK;
        case Kind::Text: {
            // The words are tried before the number, with blanks around them ignored, so " TRUE "
            // is accepted. Anything else must parse as a number, and nonzero means true.
            std::u16string_view word = trimmed(s.text);
            if (equalsIgnoringCase(word, u"true")) {
                *out = true;
                return S_OK;
            }
            if (equalsIgnoringCase(word, u"false")) {
                *out = false;
                return S_OK;
            }
            double value = 0;
            HRESULT hr = textToDouble(s.text, &value);
            *out = value != 0;
            return hr;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// ---- integers -------------------------------------------------------------------------------

struct IntegerRange {
    int bits;
    bool isSigned;
};

// Only called for types that isInteger accepts, which leaves VT_UI8 as the one that reaches the
// default.
IntegerRange rangeOf(VARTYPE vt)
{
    switch (vt) {
        case VT_I1:
            return {8, true};
        case VT_UI1:
            return {8, false};
        case VT_I2:
            return {16, true};
        case VT_UI2:
            return {16, false};
        case VT_I4:
        case VT_INT:
            return {32, true};
        case VT_UI4:
        case VT_UINT:
            return {32, false};
        case VT_I8:
            return {64, true};
        default:
            return {64, false};
    }
}

// Rounds the source to a whole number and checks it against the target's range before anything is
// narrowed. Out is written only on success.
HRESULT toInteger(const Source& s, VARTYPE vt, i128* out)
{
    IntegerRange range = rangeOf(vt);
    // The bounds are half open and held in 128 bits, so even the unsigned 64-bit limit of 2^64
    // fits. For VT_I1 they are -128 and 128.
    i128 low = range.isSigned ? -(i128(1) << (range.bits - 1)) : 0;
    i128 highExclusive = range.isSigned ? (i128(1) << (range.bits - 1)) : (i128(1) << range.bits);
    if (s.kind == Kind::Bool) {
        // True is -1; unsigned targets take its bit pattern (all ones), as the classic conversions do.
        i128 value = s.boolean ? -1 : 0;
        *out = (value < 0 && !range.isSigned) ? highExclusive - 1 : value;
        return S_OK;
    }
    if (s.kind == Kind::Double || s.kind == Kind::Date) {
        // nearbyint in the default rounding mode rounds half to even.
        double rounded = std::nearbyint(s.number);
        // Written as a negated acceptance test so that NaN, which fails every comparison, is
        // refused as well. The exclusive limit is a power of two and exact as a double, whereas
        // 2^63 - 1 would round up. A source of 2.5 stores 2 and 3.5 stores 4.
        if (!(rounded >= static_cast<double>(low) && rounded < static_cast<double>(highExclusive))) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<i128>(rounded);
        return S_OK;
    }
    DecimalValue exact;
    HRESULT hr = toExact(s, &exact);
    if (FAILED(hr)) {
        return hr;
    }
    // Removing as many digits as the scale holds leaves a whole number, so the magnitude can be
    // compared with the bounds directly.
    exact = platform::com::decimalRound(exact, exact.scale);
    // Rejects magnitudes far beyond any 64-bit target first, which keeps the signed cast and the
    // negation below within range.
    if (exact.mag >= (static_cast<unsigned __int128>(1) << 100)) {
        return DISP_E_OVERFLOW;
    }
    i128 value = exact.neg ? -static_cast<i128>(exact.mag) : static_cast<i128>(exact.mag);
    if (value < low || value >= highExclusive) {
        return DISP_E_OVERFLOW;
    }
    *out = value;
    return S_OK;
}

// The value must already have passed toInteger's range check, because each cast here narrows
// silently. The tag and the union member are set together.
void storeInteger(VARIANT* v, VARTYPE vt, i128 value)
{
    v->vt = vt;
    switch (vt) {
        case VT_I1:
            v->cVal = static_cast<CHAR>(value);
            break;
        case VT_UI1:
            v->bVal = static_cast<BYTE>(value);
            break;
        case VT_I2:
            v->iVal = static_cast<short>(value);
            break;
        case VT_UI2:
            v->uiVal = static_cast<USHORT>(value);
            break;
        case VT_I4:
            v->lVal = static_cast<LONG>(value);
            break;
        case VT_INT:
            v->intVal = static_cast<INT>(value);
            break;
        case VT_UI4:
            v->ulVal = static_cast<ULONG>(value);
            break;
        case VT_UINT:
            v->uintVal = static_cast<UINT>(value);
            break;
        case VT_I8:
            v->llVal = static_cast<LONGLONG>(value);
            break;
        default:
            v->ullVal = static_cast<ULONGLONG>(value);
            break;
    }
}

// ---- currency -------------------------------------------------------------------------------

HRESULT toCurrency(const Source& s, CY* out)
{
    // One past the largest int64. Its double form is exact, so it works as an exclusive upper
    // bound and, negated, as an inclusive lower one.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (s.kind == Kind::Double || s.kind == Kind::Date) {
        // Scales to ten-thousandths before rounding: 1.23456 becomes 12345.6 and is stored as
        // 12346, meaning 1.2346.
        double scaled = std::nearbyint(s.number * 10000.0);
        if (!(scaled >= -limit && scaled < limit)) {
            return DISP_E_OVERFLOW;
        }
        out->int64 = static_cast<std::int64_t>(scaled);
        return S_OK;
    }
    DecimalValue exact;
    HRESULT hr = toExact(s, &exact);
    if (FAILED(hr)) {
        return hr;
    }
    // Extra decimal places are rounded away first, so the loop below only ever has to scale up.
    if (exact.scale > 4) {
        exact = platform::com::decimalRound(exact, exact.scale - 4);
    }
    // Brings the magnitude to four places: 12.5 is held as 125 with scale 1 and takes three steps
    // to reach 125000.
    for (; exact.scale < 4; ++exact.scale) {
        // Tested before each multiplication, so the product stays below 2^104 and cannot wrap.
        if (exact.mag >= (static_cast<unsigned __int128>(1) << 100)) {
            return DISP_E_OVERFLOW;
        }
        exact.mag *= 10;
    }
    i128 value = exact.neg ? -static_cast<i128>(exact.mag) : static_cast<i128>(exact.mag);
    // The magnitude is tested again because the last multiplication may have passed 2^100 with no
    // further pass through the loop.
    if (exact.mag >= (static_cast<unsigned __int128>(1) << 100) || value < -(i128(1) << 63) ||
        value >= (i128(1) << 63)) {
        return DISP_E_OVERFLOW;
    }
    out->int64 = static_cast<std::int64_t>(value);
    return S_OK;
}

// ---- dates ----------------------------------------------------------------------------------

// A cursor over date text; each read consumes what it matched.
struct DateCursor {
    std::u16string_view text;
    // Index of the next unread character. It only moves forward, except where textToDate rewinds
    // it to read a time from the start.
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    // Leaves the cursor alone on a mismatch, which lets textToDate try one separator after
    // another.
    bool take(char16_t c)
    {
        if (!done() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    // Reads 1..maxDigits digits.
    bool number(int maxDigits, int* value)
    {
        // Stops at the digit limit even if more digits follow. The leftover digit then fails the
        // next separator or end test, so an hour of 123 is rejected.
        int digits = 0;
        *value = 0;
        while (!done() && digits < maxDigits && text[at] >= u'0' && text[at] <= u'9') {
            *value = *value * 10 + (text[at] - u'0');
            ++at;
            ++digits;
        }
        return digits > 0;
    }
    // Accepts a run of spaces or T between date and time, so both "2024-03-04 10:30" and
    // "2024-03-04T10:30" are read.
    bool blanks()
    {
        std::size_t start = at;
        while (!done() && (text[at] == u' ' || text[at] == u'T')) {
            ++at;
        }
        return at > start;
    }
};

// Hours and minutes are required and seconds are optional, but a second colon must have digits
// after it. Success also requires that the text ends here.
bool readTime(DateCursor& c, CalendarTime* t)
{
    if (!c.number(2, &t->hour) || !c.take(u':') || !c.number(2, &t->minute)) {
        return false;
    }
    if (c.take(u':') && !c.number(2, &t->second)) {
        return false;
    }
    return c.done();
}

// The separator after the first number decides the form: a colon means a time alone, a dash
// year-month-day, a slash a locale-ordered date. A date may be followed by a time.
HRESULT textToDate(std::u16string_view text, LCID lcid, DATE* out)
{
    DateCursor c{trimmed(text)};
    CalendarTime t;
    int first = 0;
    if (!c.number(4, &first)) {
        return DISP_E_TYPEMISMATCH;
    }
    bool ok = false;
    if (c.take(u':')) {
        // Time only: day 0 of the calendar carries it.
        c.at = 0;
        // 1899-12-30 is day 0 of the OLE calendar, so the resulting date holds just the time as
        // its fraction.
        t.year = 1899;
        t.month = 12;
        t.day = 30;
        ok = readTime(c, &t);
    } else if (c.take(u'-')) {
        t.year = first;
        ok = c.number(2, &t.month) && c.take(u'-') && c.number(2, &t.day);
    } else if (c.take(u'/')) {
        int second = 0;
        ok = c.number(2, &second) && c.take(u'/') && c.number(4, &t.year);
        // The order of the first two numbers depends on the locale: 3/4/2024 is 4 March under
        // localeEnUs and 3 April otherwise.
        t.day = lcid == localeEnUs ? second : first;
        t.month = lcid == localeEnUs ? first : second;
    }
    // Whatever follows a complete date must be a separator and a valid time; trailing text of any
    // other kind fails the conversion.
    if (ok && !c.done()) {
        ok = c.blanks() && readTime(c, &t);
    }
    if (!ok || !c.done()) {
        return DISP_E_TYPEMISMATCH;
    }
    // The parser checks only the shape of the text. Fields that dateFromCalendar refuses are
    // reported as a type mismatch too.
    if (!platform::com::dateFromCalendar(t, out)) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Shows only the parts that carry information: 45000.25 gives 03/15/2023 06:00:00 under
// localeEnUs, 45000 drops the time, and 0.25 gives 06:00:00 alone.
HRESULT dateToText(DATE date, LCID lcid, std::u16string* out)
{
    CalendarTime t;
    if (!platform::com::calendarFromDate(date, &t)) {
        return DISP_E_OVERFLOW;
    }
    char buffer[40];
    bool dayZero = t.year == 1899 && t.month == 12 && t.day == 30;
    bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0;
    int a = lcid == localeEnUs ? t.month : t.day;
    int b = lcid == localeEnUs ? t.day : t.month;
    // Day zero is tested before midnight, so a date of 0 prints as 00:00:00 rather than as a day
    // in 1899.
    if (dayZero) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    } else if (midnight) {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", a, b, t.year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", a, b, t.year, t.hour, t.minute, t.second);
    }
    *out = widen(buffer);
    return S_OK;
}

HRESULT toDate(const Source& s, LCID lcid, DATE* out)
{
    double value = 0;
    // Text is parsed as a date here, not as a number; every other kind is taken as a count of
    // days.
    HRESULT hr = s.kind == Kind::Text ? textToDate(s.text, lcid, &value) : toDouble(s, &value);
    if (FAILED(hr)) {
        return hr;
    }
    // Applies to parsed and numeric sources alike, and the negated form also refuses NaN.
    if (!(value >= minDate && value < maxDate)) {
        return DISP_E_OVERFLOW;
    }
    *out = value;
    return S_OK;
}

// ---- text -----------------------------------------------------------------------------------

HRESULT toText(const Source& s, LCID lcid, std::u16string* out)
{
    switch (s.kind) {
        case Kind::Empty:
            out->clear();
            return S_OK;
        case Kind::Exact:
            *out = platform::com::decimalValueText(s.exact);
            return S_OK;
        case Kind::Bool:
            *out = s.boolean ? u"True" : u"False";
            return S_OK;
        case Kind::Text:
            *out = s.text;
            return S_OK;
        case Kind::Date:
            return dateToText(s.number, lcid, out);
        case Kind::Double: {
            // 15 significant digits for doubles, 7 for floats: what each type holds reliably.
            char buffer[64];
            // The G format drops trailing zeros and switches to an exponent for very large or
            // small values, so 0.1 stays 0.1 and 1e20 becomes 1E+20. Negative zero would print as
            // -0 and is turned into plain 0 below.
            std::snprintf(buffer, sizeof buffer, s.isFloat ? "%.7G" : "%.15G", s.number);
            *out = std::strcmp(buffer, "-0") == 0 ? u"0" : widen(buffer);
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// ---- dispatch -------------------------------------------------------------------------------

bool isInteger(VARTYPE vt)
{
    switch (vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

// Fills result (initialised to VT_EMPTY) with src converted to vt.
HRESULT convert(const VARIANT& src, VARTYPE vt, LCID lcid, VARIANT* result)
{
    // The neutral form may hold a view of src's string, so src must stay alive until the target
    // value has been written.
    Source s = readSource(src);
    // Tested before null and the unsupported kinds, so any source can be converted to empty, even
    // an array.
    if (vt == VT_EMPTY) {
        return S_OK;
    }
    if (s.kind == Kind::Null || vt == VT_NULL) {
        if (s.kind == Kind::Null && vt == VT_NULL) {
            result->vt = VT_NULL;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (isInteger(vt)) {
        i128 value = 0;
        HRESULT hr = toInteger(s, vt, &value);
        // As in the branches below, the tag is set only once the value is known to be good. A
        // failed conversion therefore leaves result as VT_EMPTY with nothing to free.
        if (SUCCEEDED(hr)) {
            storeInteger(result, vt, value);
        }
        return hr;
    }
    switch (vt) {
        case VT_R4:
        case VT_R8: {
            double value = 0;
            HRESULT hr = toDouble(s, &value);
            if (FAILED(hr)) {
                return hr;
            }
            if (vt == VT_R4) {
                // Compared as a double before narrowing, since casting an out-of-range double to
                // float is undefined. Infinity is refused here as well.
                if (std::fabs(value) > FLT_MAX) {
                    return DISP_E_OVERFLOW;
                }
                result->fltVal = static_cast<float>(value);
            } else {
                result->dblVal = value;
            }
            result->vt = vt;
            return S_OK;
        }
        case VT_BOOL: {
            bool value = false;
            HRESULT hr = toBool(s, &value);
            if (SUCCEEDED(hr)) {
                result->vt = VT_BOOL;
                result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return hr;
        }
        case VT_CY: {
            CY value{};
            HRESULT hr = toCurrency(s, &value);
            if (SUCCEEDED(hr)) {
                result->vt = VT_CY;
                result->cyVal = value;
            }
            return hr;
        }
        case VT_DECIMAL: {
            DecimalValue exact;
            DECIMAL value{};
            HRESULT hr = toExact(s, &exact);
            if (SUCCEEDED(hr)) {
                // Reading the value and packing it into a DECIMAL can fail separately, so result
                // is touched only after both succeed.
                hr = platform::com::decimalFromValue(exact, &value);
            }
            if (SUCCEEDED(hr)) {
                result->decVal = value;  // overlays vt, so the type is set afterwards
                result->vt = VT_DECIMAL;
            }
            return hr;
        }
        case VT_DATE: {
            DATE value = 0;
            HRESULT hr = toDate(s, lcid, &value);
            if (SUCCEEDED(hr)) {
                result->vt = VT_DATE;
                result->date = value;
            }
            return hr;
        }
        case VT_BSTR: {
            std::u16string text;
            HRESULT hr = toText(s, lcid, &text);
            if (FAILED(hr)) {
                return hr;
            }
            // Empty text still allocates a string, so a null pointer here means that memory ran
            // out.
            result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
            if (result->bstrVal == nullptr) {
                return E_OUTOFMEMORY;
            }
            result->vt = VT_BSTR;
            return S_OK;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// Builds the result entirely in local variants and replaces dest last, so a failed conversion
// leaves dest as it was. The flags are ignored.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT /*flags*/, VARTYPE vt)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    // Work on a by-value copy of the source, so by-reference sources and dest == src both work.
    VARIANT value;
    // Needed before the copy, because VariantCopy clears its destination and would otherwise act
    // on stack garbage.
    VariantInit(&value);
    HRESULT hr = VariantCopyInd(&value, src);
    if (FAILED(hr)) {
        return hr;
    }
    // A DECIMAL scaled past 28 places holds no number: there is nothing to convert, and handing
    // it on unchanged would only move the fault to the next reader. Only emptying it reads nothing.
    if (value.vt == VT_DECIMAL && vt != VT_EMPTY && !platform::com::decimalScaleValid(value.decVal)) {
        return E_INVALIDARG;  // the copy of a DECIMAL owns nothing
    }
    VARIANT result;
    VariantInit(&result);
    if (value.vt == vt) {
        // The type already matches, so the copy is handed over as it is, including arrays and
        // interfaces that convert cannot handle. Resetting value without freeing it leaves result
        // as the sole owner.
        std::memcpy(&result, &value, sizeof(VARIANT));
        VariantInit(&value);
        hr = S_OK;
    } else {
        hr = convert(value, vt, lcid, &result);
        // Must follow convert, which reads text directly from the string that value owns.
        VariantClear(&value);
    }
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Comes after the conversion because dest may be src itself or the storage that src points at.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        // Dest could not be emptied, so the converted value has no owner to go to and is released
        // here.
        VariantClear(&result);
        return hr;
    }
    // Ownership passes to dest with the bytes, so result is not cleared afterwards.
    std::memcpy(dest, &result, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt)
{
    // The locale passed here differs from localeEnUs, so dates are read and written with the day
    // first.
    return VariantChangeTypeEx(dest, src, 0x0400, flags, vt);
}
