// variantutil: VARIANT comparison and conversions for the controllers and their value objects.
#include "shared/lib/variantutil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Decimal.h"
#include "platform/com/Dispatch.h"
#include "platform/com/LocaleText.h"
#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"
#include "platform/com/VarTypeSize.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/sabstr.h"

namespace variantutil {
namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::DecimalValue;

// Numbers in persisted text are read as en-GB writes them when no locale is given.
constexpr LCID numberLcid = 0x0809;
// A VARIANT referring to a VARIANT may refer on; a cycle must not hang us.
constexpr int maxReferenceDepth = 16;

// String ids of the words textToBoolean accepts when a locale is given. SetBoolTextIds replaces
// them, and being atomic they can be stored while another thread reads them.
std::atomic<UINT> trueTextId{4127};
std::atomic<UINT> falseTextId{4128};

// A by-value copy of what value holds or refers to. It owns nothing, so it is never cleared.
// False for a null reference.
bool resolve(const VARIANT& value, VARIANT* view)
{
    const VARIANT* current = &value;
    // Follows at most 16 references: a value behind 16 of them still resolves, while a seventeenth
    // makes the result false.
    for (int depth = 0; current->vt == (VT_BYREF | VT_VARIANT); ++depth) {
        if (current->pvarVal == nullptr || depth == maxReferenceDepth) {
            return false;
        }
        current = current->pvarVal;
    }
    // Zeroed first, because the copies below may fill only part of the value.
    std::memset(view, 0, sizeof(VARIANT));
    if ((current->vt & VT_BYREF) == 0) {
        // A bitwise copy shares the source's string, array or object, so the view is good only
        // while the source keeps them.
        std::memcpy(view, current, sizeof(VARIANT));
        return true;
    }
    if (current->byref == nullptr) {
        return false;
    }
    const VARTYPE type = current->vt & ~VT_BYREF;
    if ((type & VT_ARRAY) != 0) {
        view->parray = *current->pparray;
    } else if (type == VT_DECIMAL) {
        view->decVal = *current->pdecVal;
    } else if (type == VT_BSTR) {
        view->bstrVal = *current->pbstrVal;
    } else if (type == VT_UNKNOWN || type == VT_DISPATCH) {
        // Interface pointers share one place in the union, so a VT_DISPATCH reference can be read
        // through the IUnknown member; objectOf later picks the member by type.
        view->punkVal = *current->ppunkVal;
    } else if (const std::size_t size = platform::com::plainVarTypeSize(type); size != 0) {
        // Copies just the width of the type: a referenced VT_I2 fills two bytes and the rest of
        // the union stays zero.
        std::memcpy(&view->llVal, current->byref, size);
    }
    view->vt = type;  // after the DECIMAL, whose reserved word overlays the type
    return true;
}

bool isObject(VARTYPE type)
{
    return type == VT_DISPATCH || type == VT_UNKNOWN;
}

// Expects a type that isObject accepts; for any other the union holds no interface pointer. The
// pointer is borrowed, with no reference added.
IUnknown* objectOf(const VARIANT& plain)
{
    return plain.vt == VT_DISPATCH ? static_cast<IUnknown*>(plain.pdispVal) : plain.punkVal;
}

// Null when the object is null or does not offer IPQXObject, which is how objectsEqual tells value
// objects from the rest.
ComPtr<IPQXObject> valueObjectOf(IUnknown* object)
{
    ComPtr<IPQXObject> result;
    if (object != nullptr) {
        object->QueryInterface(IID_IPQXObject, result.putVoid());
    }
    return result;
}

// COM promises the same IUnknown pointer for the same object whichever interface is asked, so
// these results can be compared as addresses. The interface pointers themselves may differ within
// one object.
ComPtr<IUnknown> identityOf(IUnknown* object)
{
    ComPtr<IUnknown> result;
    if (object != nullptr) {
        object->QueryInterface(IID_IUnknown, result.putVoid());
    }
    return result;
}

// Two value objects are compared by content through their own Equals. A value object never equals
// something that is not one, null included. Two other objects are equal only when they are the
// same object, and two null pointers are equal.
bool objectsEqual(IUnknown* a, IUnknown* b)
{
    const ComPtr<IPQXObject> valueA = valueObjectOf(a);
    const ComPtr<IPQXObject> valueB = valueObjectOf(b);
    if (valueA && valueB) {
        // A value object refuses (fails on) a target of another class: that is unequal, not an error.
        VARIANT_BOOL equal = VARIANT_FALSE;
        return SUCCEEDED(valueA->Equals(valueB.get(), &equal)) && equal != VARIANT_FALSE;
    }
    if (valueA || valueB) {
        return false;
    }
    return identityOf(a) == identityOf(b);
}

// Trailing fractional zeros removed and zero made unsigned, so equal values have equal forms.
DecimalValue canonical(const DECIMAL& decimal)
{
    DecimalValue value = platform::com::decimalValue(decimal);
    // Example: 1.500 is mag 1500 with scale 3 and ends as mag 15 with scale 1, the same form as
    // 1.5. A whole 100 with scale 0 keeps its zeros, since they are not fractional.
    while (value.scale > 0 && value.mag % 10 == 0) {
        value.mag /= 10;
        --value.scale;
    }
    if (value.mag == 0) {
        // Drops the sign, so that -0.00 and 0 compare equal.
        value = DecimalValue{};
    }
    return value;
}

// A DECIMAL scaled past 28 places holds no number, so like a NaN it equals nothing, not even itself.
bool decimalsEqual(const DECIMAL& a, const DECIMAL& b)
{
    if (!platform::com::decimalScaleValid(a) || !platform::com::decimalScaleValid(b)) {
        return false;
    }
    const DecimalValue x = canonical(a);
    const DecimalValue y = canonical(b);
    return x.neg == y.neg && x.mag == y.mag && x.scale == y.scale;
}

bool bstrsEqual(BSTR a, BSTR b)
{
    // Also covers two null strings.
    if (a == b) {
        return true;
    }
    // Just one is null here, and a null string is unequal even to an empty one.
    if (a == nullptr || b == nullptr) {
        return false;
    }
    return platform::com::bstrView(a) == platform::com::bstrView(b);
}

// The caller has made sure that both types are the same, so only a.vt is looked at. A type without
// a case, such as VT_I8, is unequal even when the values match.
bool sameTypeEqual(const VARIANT& a, const VARIANT& b)
{
    switch (a.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return true;
        case VT_I2:
        case VT_BOOL:
        case VT_UI2:
            // Equality needs only the bits, so unsigned values may be read through the signed
            // member. Booleans are compared raw as well: 1 and VARIANT_TRUE (-1) differ.
            return a.iVal == b.iVal;
        case VT_I4:
        case VT_ERROR:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return a.lVal == b.lVal;
        case VT_I1:
        case VT_UI1:
            return a.bVal == b.bVal;
        case VT_R4:
            // Floating-point rules hold here and for the two types below: NaN is unequal to
            // itself, and 0.0 equals -0.0.
            return a.fltVal == b.fltVal;
        case VT_R8:
            return a.dblVal == b.dblVal;
        case VT_DATE:
            return a.date == b.date;
        case VT_CY:
            return a.cyVal.int64 == b.cyVal.int64;
        case VT_DECIMAL:
            return decimalsEqual(a.decVal, b.decVal);
        case VT_BSTR:
            return bstrsEqual(a.bstrVal, b.bstrVal);
        default:
            return false;
    }
}

// The value of a plain variant of one of the IsNumericVarType types.
double numericValue(const VARIANT& plain)
{
    // Every type handled here fits a double exactly, the widest integers having 32 bits, so
    // comparing two results loses nothing. The default case takes the value to be VT_R8.
    switch (plain.vt) {
        case VT_I1:
            // Whether plain char is signed depends on the platform; the cast makes the byte 0xFF
            // read as -1 everywhere.
            return static_cast<signed char>(plain.cVal);
        case VT_UI1:
            return plain.bVal;
        case VT_I2:
            return plain.iVal;
        case VT_UI2:
            return plain.uiVal;
        case VT_I4:
            return plain.lVal;
        case VT_UI4:
            return plain.ulVal;
        case VT_R4:
            return plain.fltVal;
        default:
            return plain.dblVal;
    }
}

// The one range check for whole numbers. On overflow the result is left untouched.
HRESULT longFromWhole(std::int64_t whole, LONG* result)
{
    if (whole < std::numeric_limits<LONG>::min() || whole > std::numeric_limits<LONG>::max()) {
        return DISP_E_OVERFLOW;
    }
    *result = static_cast<LONG>(whole);
    return S_OK;
}

HRESULT longFromReal(double real, LONG* result)
{
    // Cut toward zero before the range test: 2.9 gives 2, -2.9 gives -2, and 2147483647.5 still
    // fits because its whole part does.
    const double whole = std::trunc(real);
    // Written so that NaN fails the test as well.
    if (!(whole >= std::numeric_limits<LONG>::min() && whole <= std::numeric_limits<LONG>::max())) {
        return DISP_E_OVERFLOW;
    }
    *result = static_cast<LONG>(whole);
    return S_OK;
}

HRESULT longFromDecimal(const DECIMAL& decimal, LONG* result)
{
    DecimalValue value;
    if (const HRESULT hr = platform::com::readDecimal(decimal, &value); FAILED(hr)) {
        return hr;
    }
    for (; value.scale > 0; --value.scale) {
        value.mag /= 10;  // truncates toward zero, as for the reals
    }
    // A DECIMAL's magnitude can be wider than 64 bits, so it is tested before the cast. The limit
    // is the positive maximum, which also means the negation below cannot overflow; longFromWhole
    // then applies the narrower LONG range.
    if (value.mag > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max())) {
        return DISP_E_OVERFLOW;
    }
    const auto magnitude = static_cast<std::int64_t>(value.mag);
    return longFromWhole(value.neg ? -magnitude : magnitude, result);
}

// Leaves the parsing to the system's VARIANT conversion in the given locale. Null text is
// converted like empty text, and the outcome goes straight into result.
HRESULT changeText(const OLECHAR* text, LCID lcid, VARTYPE type, VARIANT* result)
{
    const ComVariant source(std::u16string_view(text == nullptr ? u"" : text));
    return VariantChangeTypeEx(result, &source.get(), lcid, 0, type);
}

HRESULT textToDouble(const OLECHAR* text, LCID lcid, double* result)
{
    // Converted into a local first, so the caller's number changes only on success.
    ComVariant number;
    const HRESULT hr = changeText(text, lcid, VT_R8, number.receive());
    if (SUCCEEDED(hr)) {
        *result = number.get().dblVal;
    }
    return hr;
}

HRESULT isoTextToDate(const OLECHAR* text, VARIANT* result)
{
    platform::com::CalendarTime time = ReadIsoDateParts(text == nullptr ? u"" : text);
    // The persisted milliseconds are read but, as in a date made from a system time, not kept.
    time.millisecond = 0;
    DATE date = 0;
    if (!platform::com::dateFromCalendar(time, &date)) {
        return E_FAIL;
    }
    // Reached only with a valid date, so a text that fails leaves the previous content of result
    // in place.
    VariantClear(result);
    result->vt = VT_DATE;
    result->date = date;
    return S_OK;
}

bool sameWordNoCase(std::u16string_view text, std::u16string_view word, LCID lcid)
{
    // Without the test on word, an empty loaded string would match an empty text and turn it into
    // a boolean.
    return !word.empty() && platform::com::compareNoCase(text, word, lcid) == 0;
}

HRESULT textToBoolean(const OLECHAR* text, LCID lcid, bool* result)
{
    const std::u16string_view word = text == nullptr ? u"" : text;
    // With a locale, its own words for true and false come first, then the system's boolean
    // conversion. Without one, a fixed set of words is used that does not depend on any language.
    // Both ways end in the numeric reading below.
    if (lcid != 0) {
        const LANGID langId = LANGIDFROMLCID(lcid);
        if (sameWordNoCase(word, SABstr::LoadString(langId, trueTextId).view(), lcid)) {
            *result = true;
            return S_OK;
        }
        if (sameWordNoCase(word, SABstr::LoadString(langId, falseTextId).view(), lcid)) {
            *result = false;
            return S_OK;
        }
        ComVariant converted;
        if (SUCCEEDED(changeText(text, lcid, VT_BOOL, converted.receive()))) {
            *result = converted.get().boolVal != VARIANT_FALSE;
            return S_OK;
        }
    } else {
        // The digits must match exactly, the words in any case. "-1" is VARIANT_TRUE written as a
        // number.
        if (word == u"1" || word == u"-1" || sameWordNoCase(word, u"true", numberLcid) ||
            sameWordNoCase(word, u"yes", numberLcid)) {
            *result = true;
            return S_OK;
        }
        if (word == u"0" || sameWordNoCase(word, u"false", numberLcid) || sameWordNoCase(word, u"no", numberLcid)) {
            *result = false;
            return S_OK;
        }
    }
    // Last resort: any number other than zero is true. With LCID 0, "2" gives true and "0.0" gives
    // false, though neither is in the lists above. A text that is no number either returns the
    // failure of this conversion.
    double number = 0;
    const HRESULT hr = textToDouble(text, lcid == 0 ? numberLcid : lcid, &number);
    if (SUCCEEDED(hr)) {
        *result = number != 0;
    }
    return hr;
}

// Expects a resolved value. Fractions are cut toward zero and values outside LONG give
// DISP_E_OVERFLOW. toNumber deals with texts, EMPTY and NULL beforehand, so objects and arrays are
// among what ends as a type mismatch.
HRESULT plainToLong(const VARIANT& plain, LONG* result)
{
    switch (plain.vt) {
        case VT_I1:
            return longFromWhole(static_cast<signed char>(plain.cVal), result);
        case VT_UI1:
            return longFromWhole(plain.bVal, result);
        case VT_I2:
        case VT_BOOL:
            // A boolean shares the 16-bit member, so VARIANT_TRUE becomes -1, not 1.
            return longFromWhole(plain.iVal, result);
        case VT_UI2:
            return longFromWhole(plain.uiVal, result);
        case VT_I4:
        case VT_INT:
            return longFromWhole(plain.lVal, result);
        case VT_UI4:
        case VT_UINT:
            // Read as unsigned, so 3000000000 is refused as an overflow and does not turn
            // negative.
            return longFromWhole(plain.ulVal, result);
        case VT_CY:
            // Currency is a whole number of ten-thousandths: 12.99 is held as 129900, and the
            // division leaves 12.
            return longFromWhole(plain.cyVal.int64 / platform::com::currencyScale, result);
        case VT_DECIMAL:
            return longFromDecimal(plain.decVal, result);
        case VT_R4:
            return longFromReal(plain.fltVal, result);
        case VT_R8:
            return longFromReal(plain.dblVal, result);
        case VT_DATE:
            // A date counts days with the time as its fraction, so the time of day is dropped.
            return longFromReal(plain.date, result);
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// Takes the same types as plainToLong but keeps fractions, and needs no range check. Only a
// DECIMAL that cannot be read or an unsupported type fails, and then the result is untouched.
HRESULT plainToDouble(const VARIANT& plain, double* result)
{
    switch (plain.vt) {
        case VT_I1:
        case VT_UI1:
        case VT_I2:
        case VT_UI2:
        case VT_I4:
        case VT_UI4:
        case VT_R4:
        case VT_R8:
            *result = numericValue(plain);
            return S_OK;
        // VARIANT_TRUE gives -1, as in plainToLong.
        case VT_BOOL:
            *result = plain.boolVal;
            return S_OK;
        case VT_INT:
            *result = plain.intVal;
            return S_OK;
        case VT_UINT:
            *result = plain.uintVal;
            return S_OK;
        // Made a double before the division, so the fraction survives: 12345 stands for 1.2345.
        case VT_CY:
            *result = static_cast<double>(plain.cyVal.int64) / platform::com::currencyScale;
            return S_OK;
        case VT_DATE:
            *result = plain.date;
            return S_OK;
        case VT_DECIMAL: {
            DecimalValue value;
            const HRESULT hr = platform::com::readDecimal(plain.decVal, &value);
            if (SUCCEEDED(hr)) {
                *result = platform::com::decimalValueToDouble(value);
            }
            return hr;
        }
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// What VariantToLong and VariantToDouble share: the value resolved, a text read (LCID 0) as a
// number of `textType` and that number converted, EMPTY and NULL as 0; every other plain value
// goes to `convert`.
template <typename Number>
HRESULT toNumber(const VARIANT& value, VARTYPE textType, HRESULT (*convert)(const VARIANT&, Number*), Number* result)
{
    VARIANT plain;
    // E_POINTER also answers a null reference inside the value and a chain of references that is
    // too long.
    if (result == nullptr || !resolve(value, &plain)) {
        return E_POINTER;
    }
    switch (plain.vt) {
        case VT_BSTR: {
            // A null string is refused here, while an empty one goes on to the conversion and gets
            // its answer.
            if (plain.bstrVal == nullptr) {
                return E_POINTER;
            }
            ComVariant number;
            // The text is read directly as textType, so for VariantToLong the treatment of a
            // fraction in a text is that of the system conversion, not the cut in longFromReal.
            const HRESULT hr = TextToVariant(textType, plain.bstrVal, 0, number.receive());
            return FAILED(hr) ? hr : convert(number.get(), result);
        }
        case VT_EMPTY:
        case VT_NULL:
            *result = 0;
            return S_OK;
        default:
            return convert(plain, result);
    }
}

// VARIANT elements of arrays may hold arrays again; a structure nested deeper than any real value
// (or one that refers back into itself) is unequal rather than a stack overflow.
constexpr int maxNestingDepth = 64;

// Declared ahead because the comparison is mutually recursive: plainEqual calls arraysEqual, which
// calls back into plainEqual or variantsEqual for each element.
bool plainEqual(const VARIANT& x, const VARIANT& y, int depth);

bool variantsEqual(const VARIANT& a, const VARIANT& b, int depth)
{
    VARIANT x;
    VARIANT y;
    // A value that does not resolve, such as a null reference, is unequal to everything, itself
    // included.
    if (!resolve(a, &x) || !resolve(b, &y)) {
        return false;
    }
    return plainEqual(x, y, depth);
}

// The array's own element type, or the one its VARIANT names when the array keeps none.
VARTYPE elementTypeOf(SAFEARRAY* array, VARTYPE variantType)
{
    VARTYPE type = VT_EMPTY;
    // Example: a VARIANT of type VT_ARRAY | VT_I4 names VT_I4 once the array bit is masked off.
    return SUCCEEDED(SafeArrayGetVartype(array, &type)) ? type : static_cast<VARTYPE>(variantType & ~VT_ARRAY);
}

// Lower bounds count too: three elements starting at 0 and three starting at 1 are different
// shapes. Equal element sizes and counts are what let arraysEqual walk both blocks of data with
// one index.
bool sameShape(const SAFEARRAY& a, const SAFEARRAY& b)
{
    if (a.cDims != b.cDims || a.cbElements != b.cbElements) {
        return false;
    }
    for (USHORT i = 0; i < a.cDims; ++i) {
        if (a.rgsabound[i].cElements != b.rgsabound[i].cElements || a.rgsabound[i].lLbound != b.rgsabound[i].lLbound) {
            return false;
        }
    }
    return true;
}

// One element as a by-value VARIANT of its type. It owns nothing, so it is never cleared.
VARIANT elementView(const void* slot, VARTYPE type, ULONG size)
{
    VARIANT view;
    std::memset(&view, 0, sizeof(VARIANT));
    if (type == VT_DECIMAL) {
        std::memcpy(&view.decVal, slot, sizeof(DECIMAL));
    } else {
        // No more than the eight bytes of the value are filled. A DECIMAL takes up the whole
        // VARIANT and is copied above; VARIANT elements do not come here, as arraysEqual passes
        // them to variantsEqual.
        std::memcpy(&view.llVal, slot, std::min<std::size_t>(size, sizeof(view.llVal)));
    }
    view.vt = type;  // after the DECIMAL, whose reserved word overlays the type
    return view;
}

// Locks an array for as long as its elements are read, so nobody can free or redimension it.
class ArrayLock {
public:
    // Keeps null when the lock fails, so the destructor releases only a lock that was really
    // taken.
    explicit ArrayLock(SAFEARRAY* array) : array_(SUCCEEDED(SafeArrayLock(array)) ? array : nullptr) {}
    ~ArrayLock()
    {
        if (array_ != nullptr) {
            SafeArrayUnlock(array_);
        }
    }
    // A copy would unlock the same array a second time.
    ArrayLock(const ArrayLock&) = delete;
    ArrayLock& operator=(const ArrayLock&) = delete;
    bool locked() const { return array_ != nullptr; }

private:
    SAFEARRAY* array_;
};

// Arrays of the same element type, dimensions and bounds whose elements are pairwise equal by the
// rules for single values (VARIANT elements recursively, texts by their characters).
bool arraysEqual(SAFEARRAY* a, VARTYPE typeA, SAFEARRAY* b, VARTYPE typeB, int depth)
{
    // The same array is equal to itself without a look at its elements, even if it holds a NaN.
    // Two null arrays are equal as well.
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const VARTYPE elementType = elementTypeOf(a, typeA);
    if (elementType != elementTypeOf(b, typeB) || !sameShape(*a, *b)) {
        return false;
    }
    const ArrayLock lockA(a);
    const ArrayLock lockB(b);
    if (!lockA.locked() || !lockB.locked()) {
        return false;
    }
    // The elements lie in one block, so a 2 by 3 array is walked as 6 in a row. A dimension of
    // length zero makes the count 0, and two such arrays of one type and shape are equal.
    std::size_t count = 1;
    for (USHORT i = 0; i < a->cDims; ++i) {
        count *= a->rgsabound[i].cElements;
    }
    const auto* dataA = static_cast<const char*>(a->pvData);
    const auto* dataB = static_cast<const char*>(b->pvData);
    for (std::size_t i = 0; i < count; ++i) {
        const void* slotA = dataA + i * a->cbElements;
        const void* slotB = dataB + i * b->cbElements;
        // Each level of nesting adds one to depth, which plainEqual checks against
        // maxNestingDepth.
        const bool equal =
            elementType == VT_VARIANT
                ? variantsEqual(*static_cast<const VARIANT*>(slotA), *static_cast<const VARIANT*>(slotB), depth + 1)
                : plainEqual(elementView(slotA, elementType, a->cbElements),
                             elementView(slotB, elementType, b->cbElements), depth + 1);
        if (!equal) {
            return false;
        }
    }
    return true;
}

// The order of the tests matters. Objects come first because VT_DISPATCH and VT_UNKNOWN may be
// compared with each other, and arrays come before the same-type test because sameTypeEqual has no
// case for them. Different types can be equal only if both are numeric.
bool plainEqual(const VARIANT& x, const VARIANT& y, int depth)
{
    if (depth > maxNestingDepth) {
        return false;
    }
    if (isObject(x.vt) && isObject(y.vt)) {
        return objectsEqual(objectOf(x), objectOf(y));
    }
    if ((x.vt & VT_ARRAY) != 0 && (y.vt & VT_ARRAY) != 0) {
        return arraysEqual(x.parray, x.vt, y.parray, y.vt, depth);
    }
    if (x.vt == y.vt) {
        return sameTypeEqual(x, y);
    }
    if (IsNumericVarType(x.vt) && IsNumericVarType(y.vt)) {
        // VT_I2 5 equals VT_R8 5.0. A VT_R4 0.1 does not equal a VT_R8 0.1, since widening keeps
        // the float's rounding.
        return numericValue(x) == numericValue(y);
    }
    return false;
}

}  // namespace

// Two runs of type codes: I2, I4, R4, R8 and I1, UI1, UI2, UI4. Currency, date, boolean, DECIMAL,
// INT and UINT are outside. A type added here also needs a case in numericValue, which would
// otherwise read it as a double.
bool IsNumericVarType(VARTYPE type)
{
    return (type >= VT_I2 && type <= VT_R8) || (type >= VT_I1 && type <= VT_UI4);
}

bool VariantEqual(const VARIANT& a, const VARIANT& b)
{
    return variantsEqual(a, b, 0);
}

HRESULT VariantToLong(const VARIANT& value, LONG* result)
{
    // Example: a VT_R8 of 3.9 gives 3, and the text "42" is first made a VT_I4 and then passes
    // plainToLong unchanged.
    return toNumber(value, VT_I4, plainToLong, result);
}

HRESULT VariantToDouble(const VARIANT& value, double* result)
{
    return toNumber(value, VT_R8, plainToDouble, result);
}

// LCID 0 means persisted text: numbers as numberLcid writes them, dates in ISO form, booleans by
// the fixed words. result must be an initialised VARIANT, because its old content is cleared
// before most types are stored.
HRESULT TextToVariant(VARTYPE type, const OLECHAR* text, LCID lcid, VARIANT* result)
{
    if (result == nullptr) {
        return E_POINTER;
    }
    if (IsNumericVarType(type)) {
        return changeText(text, lcid == 0 ? numberLcid : lcid, type, result);
    }
    switch (type) {
        case VT_EMPTY:
            return VariantClear(result);
        case VT_DATE:
            return lcid == 0 ? isoTextToDate(text, result) : changeText(text, lcid, VT_DATE, result);
        case VT_BSTR: {
            BSTR copy = nullptr;
            // Copied before result is cleared, so text may even be the string result holds now,
            // and running out of memory leaves result as it was. Null text becomes a VT_BSTR with
            // a null string.
            if (text != nullptr && (copy = SysAllocString(text)) == nullptr) {
                return E_OUTOFMEMORY;
            }
            VariantClear(result);
            result->vt = VT_BSTR;
            result->bstrVal = copy;
            return S_OK;
        }
        case VT_BOOL: {
            bool value = false;
            const HRESULT hr = textToBoolean(text, lcid, &value);
            if (FAILED(hr)) {
                return hr;
            }
            VariantClear(result);
            result->vt = VT_BOOL;
            result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        default:
            return S_OK;
    }
}

HRESULT TextToBool(const OLECHAR* text, VARIANT_BOOL* result, LCID lcid)
{
    // Stricter than TextToVariant, which reads a null text as an empty one.
    if (text == nullptr || result == nullptr) {
        return E_POINTER;
    }
    ComVariant value;
    const HRESULT hr = TextToVariant(VT_BOOL, text, lcid, value.receive());
    if (SUCCEEDED(hr)) {
        *result = value.get().boolVal;
    }
    return hr;
}

void SetBoolTextIds(UINT trueId, UINT falseId)
{
    trueTextId = trueId;
    falseTextId = falseId;
}

// True with a null *object means that the value holds an object type but no object. False means it
// is no object, does not resolve or lacks the interface. A pointer handed out carries a reference
// that the caller must release.
bool GetObjectInterface(const VARIANT& value, REFIID iid, void** object)
{
    if (object == nullptr) {
        return false;
    }
    *object = nullptr;
    VARIANT plain;
    if (!resolve(value, &plain) || !isObject(plain.vt)) {
        return false;
    }
    IUnknown* unknown = objectOf(plain);
    if (unknown == nullptr) {
        return true;
    }
    if (FAILED(unknown->QueryInterface(iid, object))) {
        *object = nullptr;
        return false;
    }
    return true;
}

// The string is borrowed from value: the caller must not free it or use it after value changes. A
// null string is still a text and returns true.
bool GetText(const VARIANT& value, BSTR* text)
{
    if (text == nullptr) {
        return false;
    }
    *text = nullptr;
    VARIANT plain;
    if (!resolve(value, &plain) || plain.vt != VT_BSTR) {
        return false;
    }
    *text = plain.bstrVal;
    return true;
}

// Like GetObjectInterface, but the usual ways of passing nothing count as success with a null
// object. Text with characters, a number other than zero, a boolean or an array gives false.
bool GetOptionalObject(const VARIANT& value, REFIID iid, void** object)
{
    if (object == nullptr) {
        return false;
    }
    *object = nullptr;
    VARIANT plain;
    if (!resolve(value, &plain)) {
        return false;
    }
    switch (plain.vt) {
        case VT_EMPTY:
        case VT_NULL:
        // COM passes an omitted optional argument as VT_ERROR; the error code itself is not looked
        // at.
        case VT_ERROR:
            return true;
        case VT_BSTR:
            // SysStringLen gives 0 for a null string, so null and empty both mean no object.
            return SysStringLen(plain.bstrVal) == 0;
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return GetObjectInterface(plain, iid, object);
        default:
            return IsNumericVarType(plain.vt) && numericValue(plain) == 0;
    }
}

// Numbers too long to be a date part saturate, so they fail the date check.
platform::com::CalendarTime ReadIsoDateParts(std::u16string_view text)
{
    // Year, month, day, hour, minute, second, millisecond. Reading stops at the first part that
    // does not fit and the remaining ones stay 0: "2024-03-05" gives 2024, 3, 5 and four zeros.
    int parts[7] = {};
    constexpr char16_t separators[] = {u'-', u'-', u'T', u':', u':', u'.'};
    std::size_t pos = 0;
    for (int part = 0; part < 7; ++part) {
        if (part > 0) {
            // The separator must be exactly the one for this position, so a space in place of the
            // T ends the reading after the day.
            if (pos >= text.size() || text[pos] != separators[part - 1]) {
                break;
            }
            ++pos;
        }
        while (pos < text.size() && platform::com::isWhiteSpace(text[pos])) {
            ++pos;
        }
        bool negative = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
            negative = text[pos] == u'-';
            ++pos;
        }
        const std::size_t digitsStart = pos;
        long long value = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Capped at every digit, so the product stays far inside long long and the final value
            // fits an int.
            value = std::min(value * 10 + (text[pos] - u'0'), 1'000'000'000LL);
            ++pos;
        }
        // A part without digits is not stored, even when a sign was read.
        if (pos == digitsStart) {
            break;
        }
        parts[part] = static_cast<int>(negative ? -value : value);
    }
    return {parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]};
}

}  // namespace variantutil
