// Tests of variantutil: numeric type codes, VARIANT equality (numbers across types, texts,
// decimals by value, objects by value-object equality or identity, arrays element by element),
// conversion to whole and real numbers with their failures, reading typed values from text, and
// optional object arguments.
#include "shared/lib/variantutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Interfaces.h"
#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"
#include "shared/lib/ipqxobject.h"

namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::ComVariant;

// ---- VARIANT builders; the ComVariant owns whatever the value holds.

template <typename Set>
ComVariant make(VARTYPE vt, Set set)
{
    // The result frees its content according to vt when it is destroyed, so a BSTR, array or
    // object pointer written by set passes into its ownership.
    ComVariant result;
    VARIANT* v = result.receive();
    set(*v);
    v->vt = vt;  // after the value: a DECIMAL overlays the type
    return result;
}

ComVariant empty()
{
    return ComVariant();
}
ComVariant null()
{
    // VT_NULL carries no value, so there is nothing to store. It is distinct from VT_EMPTY: the
    // equality table expects the two to be unequal.
    return make(VT_NULL, [](VARIANT&) {});
}

// A builder of one plain type: the argument converted to the type of the member it is stored in.
template <VARTYPE vt, auto member>
struct Scalar {
    // The cast follows the member's own type, so ui4(4000000000u) is stored unsigned and r4(0.5f)
    // as a float. decltype of v.*member is a reference, which has to be stripped before it can
    // serve as the cast's target.
    template <typename T>
    ComVariant operator()(T value) const
    {
        return make(vt,
                    [=](VARIANT& v) { v.*member = static_cast<std::remove_reference_t<decltype(v.*member)>>(value); });
    }
};

constexpr Scalar<VT_I1, &VARIANT::cVal> i1;
constexpr Scalar<VT_UI1, &VARIANT::bVal> ui1;
constexpr Scalar<VT_I2, &VARIANT::iVal> i2;
constexpr Scalar<VT_UI2, &VARIANT::uiVal> ui2;
constexpr Scalar<VT_I4, &VARIANT::lVal> i4;
constexpr Scalar<VT_UI4, &VARIANT::ulVal> ui4;
// VT_INT and VT_UINT are type codes of their own beside VT_I4 and VT_UI4. IsNumericVarType refuses
// them, yet both conversions read them.
constexpr Scalar<VT_INT, &VARIANT::intVal> intValue;
constexpr Scalar<VT_UINT, &VARIANT::uintVal> uintValue;
constexpr Scalar<VT_I8, &VARIANT::llVal> i8;
constexpr Scalar<VT_R4, &VARIANT::fltVal> r4;
constexpr Scalar<VT_R8, &VARIANT::dblVal> r8;
constexpr Scalar<VT_DATE, &VARIANT::date> date;
constexpr Scalar<VT_ERROR, &VARIANT::scode> error;

ComVariant boolean(bool value)
{
    // VARIANT_TRUE is -1, which is why boolean(true) is expected to convert to -1 and not to 1.
    return make(VT_BOOL, [=](VARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}
// Money in ten-thousandths: cy(123456) is 12.3456.
ComVariant cy(std::int64_t units)
{
    return make(VT_CY, [=](VARIANT& v) { v.cyVal.int64 = units; });
}
// digits / 10^scale, negative when neg.
ComVariant decimal(ULONGLONG digits, int scale, bool neg = false, ULONG high = 0)
{
    return make(VT_DECIMAL, [=](VARIANT& v) {
        // The scale is stored unchecked, so the tables can also build decimals past the format's
        // limit of 28, such as scales 29, 128 and 255.
        v.decVal.scale = static_cast<BYTE>(scale);
        v.decVal.sign = neg ? DECIMAL_NEG : 0;
        // The digits form a 96-bit number with high as its top 32 bits, so decimal(0, 0, false, 1)
        // is 2 to the power 64.
        v.decVal.Hi32 = high;
        v.decVal.Lo64 = digits;
    });
}
// A VT_BSTR; nullptr gives a VT_BSTR holding the null string.
ComVariant text(const char16_t* value)
{
    // SysAllocString(u"") gives a real string of length 0, which the tests keep apart from the
    // null string.
    return make(VT_BSTR, [=](VARIANT& v) { v.bstrVal = value == nullptr ? nullptr : SysAllocString(value); });
}
ComVariant unknown(IUnknown* object)
{
    if (object != nullptr) {
        // Clearing a VT_UNKNOWN releases the object, so the variant needs a reference of its own;
        // the caller keeps the one it had.
        object->AddRef();
    }
    return make(VT_UNKNOWN, [=](VARIANT& v) { v.punkVal = object; });
}
// By-reference variants point at storage the test keeps alive; clearing them frees nothing.
ComVariant refTo(VARIANT* target)
{
    return make(VT_BYREF | VT_VARIANT, [=](VARIANT& v) { v.pvarVal = target; });
}
ComVariant refToI4(LONG* target)
{
    return make(VT_BYREF | VT_I4, [=](VARIANT& v) { v.plVal = target; });
}
ComVariant refToUnknown(IUnknown** target)
{
    return make(VT_BYREF | VT_UNKNOWN, [=](VARIANT& v) { v.ppunkVal = target; });
}

// ---- Arrays; the ComVariant owns the array and what its elements hold.

// A VT_ARRAY variant of a new array of `type` with the given bounds; fill writes its elements
// into the zeroed data (first dimension varying fastest).
template <typename Fill>
ComVariant arrayOf(VARTYPE type, std::vector<SAFEARRAYBOUND> bounds, Fill fill)
{
    SAFEARRAY* array = SafeArrayCreate(type, static_cast<UINT>(bounds.size()), bounds.data());
    EXPECT_NE(array, nullptr);
    void* data = nullptr;
    // Access locks the array and must be paired with the unaccess below, since a locked array
    // cannot be destroyed later.
    EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
    fill(data);
    SafeArrayUnaccessData(array);
    return make(static_cast<VARTYPE>(VT_ARRAY | type), [=](VARIANT& v) { v.parray = array; });
}

template <typename Element>
ComVariant vectorOf(VARTYPE type, const std::vector<Element>& values, LONG lowerBound = 0)
{
    // The elements are copied as raw memory, so Element must have the layout that type calls for,
    // as short has for VT_I2. Strings and object pointers are neither duplicated nor counted here:
    // the array takes over the ones it is given.
    return arrayOf(type, {{static_cast<ULONG>(values.size()), lowerBound}},
                   [&](void* data) { std::copy(values.begin(), values.end(), static_cast<Element*>(data)); });
}

ComVariant longs(const std::vector<LONG>& values, LONG lowerBound = 0)
{
    return vectorOf(VT_I4, values, lowerBound);
}

ComVariant texts(const std::vector<const char16_t*>& values)
{
    // Nothing frees these strings here, because vectorOf hands the pointers to the array, which
    // frees them when it is destroyed.
    std::vector<BSTR> strings;
    for (const char16_t* value : values) {
        strings.push_back(value == nullptr ? nullptr : SysAllocString(value));
    }
    return vectorOf(VT_BSTR, strings);
}

// The array holds a reference of its own to each object.
ComVariant objects(const std::vector<IUnknown*>& values)
{
    for (IUnknown* object : values) {
        object->AddRef();
    }
    return vectorOf(VT_UNKNOWN, values);
}

ComVariant variants(const std::vector<ComVariant>& values)
{
    return arrayOf(VT_VARIANT, {{static_cast<ULONG>(values.size()), 0}}, [&](void* data) {
        auto* slots = static_cast<VARIANT*>(data);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // VariantCopy clears its target first, which is harmless as the zeroed slot is
            // VT_EMPTY. It duplicates strings and nested arrays and adds a reference to objects,
            // so the source values stay independent.
            EXPECT_EQ(VariantCopy(&slots[i], &values[i].get()), S_OK);
        }
    });
}

// A 2-D array of LONG, rows x columns, holding 1, 2, 3... in storage order.
ComVariant grid(ULONG rows, ULONG columns)
{
    // In storage order grid(2, 3) puts 1 at (0, 0), 2 at (1, 0) and 3 at (0, 1). grid(3, 2) has
    // the same six numbers in memory, so the shape alone tells the two apart.
    return arrayOf(VT_I4, {{rows, 0}, {columns, 0}}, [&](void* data) {
        for (ULONG i = 0; i < rows * columns; ++i) {
            static_cast<LONG*>(data)[i] = static_cast<LONG>(i + 1);
        }
    });
}

// The deep copy a value's clone makes: a new array, new texts, elements copied in turn.
ComVariant deepCopyOf(const ComVariant& source)
{
    ComVariant copy;
    EXPECT_EQ(VariantCopy(copy.receive(), &source.get()), S_OK);
    // For an array the copy must have another SAFEARRAY. Otherwise the equality tests could pass
    // on pointer identity without comparing an element.
    EXPECT_TRUE(copy.get().vt & VT_ARRAY ? copy.get().parray != source.get().parray : true);
    return copy;
}

DATE calendarDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    DATE result = 0;
    // The result counts days from the OLE date origin, with the time as a fraction: 14 July 2003
    // at midnight is 37816, and 37816.75 is 18:00 that day.
    EXPECT_TRUE(platform::com::dateFromCalendar({year, month, day, hour, minute, second, 0}, &result));
    return result;
}

// ---- Stand-in objects.

// An object without IPQXObject, compared by identity.
class PlainObject final : public ComObject<PlainObject, ISupportErrorInfo> {
public:
    // The interface is there to give the class something other than IPQXObject to offer; the
    // comparison tests don't need its answer.
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_FALSE; }
};

// A value object as the library's value classes behave: Equals compares the value with another
// object of its own class and fails (E_POINTER) for one of another class. A permissive object
// says TRUE to anything, to show whose Equals decides.
class ValueObject final : public ComObject<ValueObject, IPQXObject> {
public:
    ValueObject(int classTag, int value, bool permissive) : classTag_(classTag), value_(value), permissive_(permissive)
    {
    }

    // Comparing uses neither Clone nor CopyTo, so both simply answer E_NOTIMPL.
    HRESULT Clone(VARIANT_BOOL, IPQXObject**) override { return E_NOTIMPL; }
    HRESULT CopyTo(IPQXObject*, VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Equals(IPQXObject* other, VARIANT_BOOL* result) override
    {
        if (result == nullptr) {
            return E_POINTER;
        }
        // Tested before other is looked at, so a permissive object answers TRUE even where the
        // class tags differ.
        if (permissive_) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        // The unchecked cast holds because ValueObject is the one class in these tests that
        // implements IPQXObject. The tag then plays the part of the object's class.
        const auto* that = static_cast<ValueObject*>(other);
        if (that->classTag_ != classTag_) {
            // The result is left unwritten on this path. VariantEqual is expected to treat the
            // failure as "not equal", not as an error.
            return E_POINTER;
        }
        *result = that->value_ == value_ ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    int classTag_;
    int value_;
    bool permissive_;
};

ComPtr<IUnknown> newPlainObject()
{
    ComPtr<IUnknown> object;
    // Asking for IID_IUnknown gives the pointer used as the object's identity, and the ComPtr
    // takes over the reference Create hands out.
    EXPECT_EQ(PlainObject::Create(nullptr, IID_IUnknown, object.putVoid()), S_OK);
    return object;
}

ComPtr<IUnknown> newValueObject(int classTag, int value, bool permissive = false)
{
    ComPtr<IUnknown> object;
    EXPECT_EQ(ValueObject::Create(nullptr, IID_IUnknown, object.putVoid(), classTag, value, permissive), S_OK);
    return object;
}

// ---- IsNumericVarType

TEST(VariantUtilTest, IsNumericVarTypeTable)
{
    // The set is narrower than "holds a number": currency, decimal, boolean, date, I8, INT and
    // UINT are left out, and so is a reference to an I4, because the by-reference flag is part of
    // the code.
    const VARTYPE numeric[] = {VT_I2, VT_I4, VT_R4, VT_R8, VT_I1, VT_UI1, VT_UI2, VT_UI4};
    const VARTYPE other[] = {VT_EMPTY, VT_NULL,    VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                             VT_BOOL,  VT_DECIMAL, VT_I8, VT_INT,  VT_UINT, static_cast<VARTYPE>(VT_BYREF | VT_I4)};
    for (VARTYPE type : numeric) {
        EXPECT_TRUE(variantutil::IsNumericVarType(type)) << type;
    }
    for (VARTYPE type : other) {
        EXPECT_FALSE(variantutil::IsNumericVarType(type)) << type;
    }
}

// ---- VariantEqual

TEST(VariantUtilTest, VariantEqualTable)
{
    // This and five are pointed at by rows further down, so they have to outlive the table.
    VARIANT realFive;
    VariantInit(&realFive);
    realFive.vt = VT_R8;
    realFive.dblVal = 5.0;
    LONG five = 5;

    struct Row {
        const char* name;
        ComVariant a;
        ComVariant b;
        bool expected;
    };
    // The numeric types compare by value across types; other types must match, so boolean true and
    // I2 -1 differ. Decimals compare by value whatever their scale: 150 / 100 equals 15 / 10. With
    // high parts, 2^64 + 5 equals (10 * 2^64 + 50) / 10. A scale past 28 makes a decimal unequal
    // even to itself, and zero is no exception.
    const std::vector<Row> rows = {
        {"I2 5 and R8 5.0", i2(5), r8(5.0), true},
        {"I4 5 and text 5", i4(5), text(u"5"), false},
        {"I4 5 and I4 5", i4(5), i4(5), true},
        {"I4 5 and I4 6", i4(5), i4(6), false},
        {"UI1 200 and I2 200", ui1(200), i2(200), true},
        {"UI4 4e9 and R8 4e9", ui4(4000000000u), r8(4e9), true},
        {"R8 5.5 and I4 5", r8(5.5), i4(5), false},
        {"R4 0.5 and R8 0.5", r4(0.5f), r8(0.5), true},
        {"empty and empty", empty(), empty(), true},
        {"null and null", null(), null(), true},
        {"empty and null", empty(), null(), false},
        {"empty and I4 0", empty(), i4(0), false},
        {"texts alike", text(u"abc"), text(u"abc"), true},
        {"texts differing in case", text(u"abc"), text(u"ABC"), false},
        {"null text and empty text", text(nullptr), text(u""), false},
        {"null texts", text(nullptr), text(nullptr), true},
        {"booleans alike", boolean(true), boolean(true), true},
        {"boolean and I2 -1", boolean(true), i2(-1), false},
        {"date and the same R8", date(37816.5), r8(37816.5), false},
        {"dates alike", date(37816.5), date(37816.5), true},
        {"errors alike", error(DISP_E_PARAMNOTFOUND), error(DISP_E_PARAMNOTFOUND), true},
        {"currency alike", cy(123456), cy(123456), true},
        {"currency differing", cy(123456), cy(123457), false},
        {"decimal 1.50 and 1.5", decimal(150, 2), decimal(15, 1), true},
        {"decimal 2 and 2.000", decimal(2, 0), decimal(2000, 3), true},
        {"decimal 1.5 and 1.6", decimal(15, 1), decimal(16, 1), false},
        {"decimal 1.5 and -1.5", decimal(15, 1), decimal(15, 1, true), false},
        {"decimal -0 and 0.00", decimal(0, 0, true), decimal(0, 2), true},
        {"decimals beyond 64 bits", decimal(5, 0, false, 1), decimal(50, 1, false, 10), true},
        {"decimal at scale 28 and its value scaled 29", decimal(15, 28), decimal(150, 29), false},
        {"decimal scaled past 28 and itself", decimal(15, 29), decimal(15, 29), false},
        {"decimal 0 scaled past 127 and 0", decimal(0, 128), decimal(0, 0), false},
        {"decimal 0 and 0 scaled 255", decimal(0, 0), decimal(0, 255), false},
        {"decimal 5 and I4 5", decimal(5, 0), i4(5), false},
        {"reference to I4 5 and I2 5", refToI4(&five), i2(5), true},
        {"reference to R8 5 and I4 5", refTo(&realFive), i4(5), true},
        {"reference to R8 5 and I4 6", refTo(&realFive), i4(6), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(variantutil::VariantEqual(row.a.get(), row.b.get()), row.expected) << row.name;
    }
}

TEST(VariantUtilTest, VariantEqualOfObjects)
{
    const ComPtr<IUnknown> plain = newPlainObject();
    const ComPtr<IUnknown> otherPlain = newPlainObject();
    // The first two arguments are class tag and value: sameValue differs from one in identity,
    // otherValue in value, and otherClass in tag.
    const ComPtr<IUnknown> one = newValueObject(1, 7);
    const ComPtr<IUnknown> sameValue = newValueObject(1, 7);
    const ComPtr<IUnknown> otherValue = newValueObject(1, 8);
    const ComPtr<IUnknown> otherClass = newValueObject(2, 7);
    const ComPtr<IUnknown> permissive = newValueObject(3, 0, true);
    // A by-reference variant needs the address of a pointer, so the raw pointer is kept here for
    // as long as the rows.
    IUnknown* plainSlot = plain.get();

    struct Row {
        const char* name;
        ComVariant a;
        ComVariant b;
        bool expected;
    };
    // Identity decides for plain objects and Equals for value objects, always that of the left
    // operand. So permissive against one is equal, while one against permissive compares tag 1
    // with tag 3, fails and is unequal. That asymmetry is why these rows are not also run swapped.
    const std::vector<Row> rows = {
        {"the same plain object", unknown(plain.get()), unknown(plain.get()), true},
        {"two plain objects", unknown(plain.get()), unknown(otherPlain.get()), false},
        {"plain object by reference", refToUnknown(&plainSlot), unknown(plain.get()), true},
        {"two null objects", unknown(nullptr), unknown(nullptr), true},
        {"null and a plain object", unknown(nullptr), unknown(plain.get()), false},
        {"null and a value object", unknown(nullptr), unknown(one.get()), false},
        {"value objects of equal value", unknown(one.get()), unknown(sameValue.get()), true},
        {"value objects of other values", unknown(one.get()), unknown(otherValue.get()), false},
        {"value objects of other classes", unknown(one.get()), unknown(otherClass.get()), false},
        {"value object and plain object", unknown(one.get()), unknown(plain.get()), false},
        {"plain object and value object", unknown(plain.get()), unknown(one.get()), false},
        {"the first object's Equals decides (yes)", unknown(permissive.get()), unknown(one.get()), true},
        {"the first object's Equals decides (fails)", unknown(one.get()), unknown(permissive.get()), false},
        {"object and empty", unknown(plain.get()), empty(), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(variantutil::VariantEqual(row.a.get(), row.b.get()), row.expected) << row.name;
    }
}

TEST(VariantUtilTest, VariantEqualOfArrays)
{
    const ComPtr<IUnknown> plain = newPlainObject();
    const ComPtr<IUnknown> one = newValueObject(1, 7);
    const ComPtr<IUnknown> sameValue = newValueObject(1, 7);
    // One array mixes a number, a text, a nested array, a decimal, an object and an empty value,
    // so its deep copy is equal only if the comparison handles each kind inside VARIANT elements.
    const ComVariant mixed =
        variants({i2(5), text(u"abc"), longs({1, 2}), decimal(15, 1), unknown(one.get()), empty()});
    const ComVariant referred = longs({1, 2, 3});
    // The pointer gets a named home because pparray needs an address that outlasts the rows;
    // referred remains the owner of the array.
    SAFEARRAY* referredArray = referred.get().parray;
    const ComVariant byReference =
        make(static_cast<VARTYPE>(VT_BYREF | VT_ARRAY | VT_I4), [&](VARIANT& v) { v.pparray = &referredArray; });

    struct Row {
        const char* name;
        ComVariant a;
        ComVariant b;
        bool expected;
    };
    // Shape and element type come before content. Arrays of I4 and I2 with the same numbers
    // differ, as do equal elements under lower bounds 0 and 1, or a 2 by 3 grid and a 3 by 2 one.
    // Inside arrays of VARIANT the looser rule for single values returns, so I2 5 equals R8 5. A
    // null array equals another null array but not an empty one.
    const std::vector<Row> rows = {
        {"whole numbers and their deep copy", longs({1, 2, 3}), deepCopyOf(longs({1, 2, 3})), true},
        {"whole numbers differing in one element", longs({1, 2, 3}), longs({1, 2, 4}), false},
        {"whole numbers of other lengths", longs({1, 2, 3}), longs({1, 2}), false},
        {"whole numbers with other lower bounds", longs({1, 2, 3}, 0), longs({1, 2, 3}, 1), false},
        {"empty arrays", longs({}), longs({}), true},
        {"the same values as other element types", longs({1, 2}), vectorOf<short>(VT_I2, {1, 2}), false},
        {"reals and their copy", vectorOf<double>(VT_R8, {0.5, -2}), vectorOf<double>(VT_R8, {0.5, -2}), true},
        {"texts in other strings", texts({u"a", u"bc", u""}), texts({u"a", u"bc", u""}), true},
        {"texts differing in case", texts({u"a", u"bc"}), texts({u"a", u"BC"}), false},
        {"a null and an empty text element", texts({nullptr}), texts({u""}), false},
        {"null text elements", texts({nullptr}), texts({nullptr}), true},
        {"variants and their deep copy", mixed, deepCopyOf(mixed), true},
        {"variant elements of equal value objects", variants({unknown(one.get())}),
         variants({unknown(sameValue.get())}), true},
        {"variant elements of numbers across types", variants({i2(5), r4(0.5f)}), variants({r8(5), r8(0.5)}), true},
        {"variant elements with a text and a number", variants({i4(5)}), variants({text(u"5")}), false},
        {"variant elements nesting unequal arrays", variants({longs({1, 2})}), variants({longs({1, 3})}), false},
        {"object elements, the same object", objects({plain.get()}), objects({plain.get()}), true},
        {"object elements of equal value objects", objects({one.get()}), objects({sameValue.get()}), true},
        {"object elements, other objects", objects({plain.get()}), objects({one.get()}), false},
        {"decimal elements of equal value", vectorOf<DECIMAL>(VT_DECIMAL, {decimal(150, 2).get().decVal}),
         vectorOf<DECIMAL>(VT_DECIMAL, {decimal(15, 1).get().decVal}), true},
        {"decimal elements scaled past 28", vectorOf<DECIMAL>(VT_DECIMAL, {decimal(15, 29).get().decVal}),
         vectorOf<DECIMAL>(VT_DECIMAL, {decimal(15, 29).get().decVal}), false},
        {"two by three and its deep copy", grid(2, 3), deepCopyOf(grid(2, 3)), true},
        {"two by three and three by two of the same elements", grid(2, 3), grid(3, 2), false},
        {"six in one dimension and two by three", longs({1, 2, 3, 4, 5, 6}), grid(2, 3), false},
        {"an array by reference and its value", byReference, longs({1, 2, 3}), true},
        {"an array and a single number", longs({5}), i4(5), false},
        {"an array and empty", longs({}), empty(), false},
        {"null arrays", make(VT_ARRAY | VT_I4, [](VARIANT& v) { v.parray = nullptr; }),
         make(VT_ARRAY | VT_I4, [](VARIANT& v) { v.parray = nullptr; }), true},
        {"a null array and an empty one", make(VT_ARRAY | VT_I4, [](VARIANT& v) { v.parray = nullptr; }), longs({}),
         false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(variantutil::VariantEqual(row.a.get(), row.b.get()), row.expected) << row.name;
        // These rows hold in both directions, so a check made on the left operand alone would show
        // up here.
        EXPECT_EQ(variantutil::VariantEqual(row.b.get(), row.a.get()), row.expected) << row.name << " (swapped)";
    }
}

// An array whose only element refers to the array's own VARIANT (a reference owns nothing, so
// clearing it frees nothing twice).
void referToItself(const ComVariant& array)
{
    // The arrays passed in hold a single VT_EMPTY element, so overwriting it loses nothing that
    // would have to be freed.
    VARIANT* element = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.get().parray, reinterpret_cast<void**>(&element)), S_OK);
    element->vt = VT_BYREF | VT_VARIANT;
    // The element stores the address of the VARIANT inside the caller's ComVariant, so that object
    // must stay where it is while the array is in use.
    element->pvarVal = const_cast<VARIANT*>(&array.get());
    SafeArrayUnaccessData(array.get().parray);
}

// Two such arrays would be compared element within element for ever: the comparison gives up
// (unequal) instead of running out of stack.
TEST(VariantUtilTest, VariantEqualOfSelfReferringArraysEnds)
{
    const ComVariant first = variants({empty()});
    const ComVariant second = variants({empty()});
    referToItself(first);
    referToItself(second);
    // Following either element leads back to the array it came from, so the pair to compare is the
    // same again at the next level, without end.
    EXPECT_FALSE(variantutil::VariantEqual(first.get(), second.get()));
    // Giving up on a deep walk means unequal, so this true answer cannot come from walking the
    // elements; the same array on both sides has to be recognised.
    EXPECT_TRUE(variantutil::VariantEqual(first.get(), first.get())) << "one array is itself";
}

// ---- VariantToLong and VariantToDouble

constexpr LONG untouchedLong = 12345;
// Neither marker is an expected result in the tables, so finding it afterwards proves that a
// failed conversion wrote nothing.
constexpr double untouchedDouble = 12345.5;

// Both conversion tables share this row. A double can hold the expected whole numbers too, since
// it represents 32-bit integers exactly.
struct ConversionRow {
    const char* name;
    ComVariant value;
    HRESULT hr;
    double expected;  // read only when hr succeeds
};

TEST(VariantUtilTest, VariantToLongTable)
{
    LONG referenced = -77;
    // Fractions are cut toward zero and the range applies to what is left: -2147483648.9 becomes
    // -2147483648 and passes. Currency is divided by 10000 first, so -129000 is -12.9 and gives
    // -12, while 30000000000000 is 3000000000 and overflows. Failures keep their kinds apart:
    // overflow for a number too large or NaN, type mismatch for a type or text that is no number,
    // E_POINTER for a null text and E_INVALIDARG for a decimal scaled past 28.
    const std::vector<ConversionRow> rows = {
        {"empty", empty(), S_OK, 0},
        {"null", null(), S_OK, 0},
        {"I1", i1(-5), S_OK, -5},
        {"UI1", ui1(200), S_OK, 200},
        {"I2", i2(-300), S_OK, -300},
        {"UI2", ui2(60000), S_OK, 60000},
        {"boolean true", boolean(true), S_OK, -1},
        {"boolean false", boolean(false), S_OK, 0},
        {"I4", i4(-7), S_OK, -7},
        {"UI4 at the top of the range", ui4(2147483647u), S_OK, 2147483647.0},
        {"UI4 past the range", ui4(2147483648u), DISP_E_OVERFLOW, 0},
        {"INT", intValue(-9), S_OK, -9},
        {"UINT", uintValue(7), S_OK, 7},
        {"UINT past the range", uintValue(3000000000u), DISP_E_OVERFLOW, 0},
        {"R8 truncated", r8(2.9), S_OK, 2},
        {"negative R8 truncated toward zero", r8(-2.9), S_OK, -2},
        {"R4 truncated", r4(7.5f), S_OK, 7},
        {"R8 at the bottom of the range", r8(-2147483648.9), S_OK, -2147483648.0},
        {"R8 past the range", r8(3e9), DISP_E_OVERFLOW, 0},
        {"R8 not a number", r8(std::numeric_limits<double>::quiet_NaN()), DISP_E_OVERFLOW, 0},
        {"currency truncated", cy(123456), S_OK, 12},
        {"negative currency truncated", cy(-129000), S_OK, -12},
        {"currency past the range", cy(30000000000000), DISP_E_OVERFLOW, 0},
        {"date", date(37816.75), S_OK, 37816},
        {"decimal truncated", decimal(12399, 2), S_OK, 123},
        {"negative decimal truncated", decimal(55, 1, true), S_OK, -5},
        {"decimal past the range", decimal(3000000000u, 0), DISP_E_OVERFLOW, 0},
        {"decimal beyond 64 bits", decimal(0, 0, false, 1), DISP_E_OVERFLOW, 0},
        {"decimal scaled past 28", decimal(15, 29), E_INVALIDARG, 0},
        {"decimal scaled past 127", decimal(15, 128), E_INVALIDARG, 0},
        {"text", text(u"42"), S_OK, 42},
        {"text with grouping", text(u"-1,234"), S_OK, -1234},
        {"text past the range", text(u"3000000000"), DISP_E_OVERFLOW, 0},
        {"text that is no number", text(u"abc"), DISP_E_TYPEMISMATCH, 0},
        {"null text", text(nullptr), E_POINTER, 0},
        {"error value", error(0), DISP_E_TYPEMISMATCH, 0},
        {"I8", i8(1), DISP_E_TYPEMISMATCH, 0},
        {"object", unknown(nullptr), DISP_E_TYPEMISMATCH, 0},
        {"reference to I4", refToI4(&referenced), S_OK, -77},
    };
    for (const ConversionRow& row : rows) {
        // Set afresh for each row, so a value left by an earlier success cannot pass for an
        // untouched one.
        LONG result = untouchedLong;
        EXPECT_EQ(variantutil::VariantToLong(row.value.get(), &result), row.hr) << row.name;
        if (SUCCEEDED(row.hr)) {
            EXPECT_EQ(result, static_cast<LONG>(row.expected)) << row.name;
        } else {
            EXPECT_EQ(result, untouchedLong) << row.name;
        }
    }
}

TEST(VariantUtilTest, VariantToDoubleTable)
{
    // There is no range to exceed here: UI4 4000000000 reads as 4e9, where VariantToLong would
    // overflow. Decimal 15 at scale 28 is 15 / 10^28, or 1.5e-27. I8 is still refused, although
    // its value 1 would fit.
    const std::vector<ConversionRow> rows = {
        {"empty", empty(), S_OK, 0},
        {"null", null(), S_OK, 0},
        {"I1", i1(-5), S_OK, -5},
        {"UI4 read unsigned", ui4(4000000000u), S_OK, 4e9},
        {"UINT read unsigned", uintValue(4000000000u), S_OK, 4e9},
        {"INT", intValue(-9), S_OK, -9},
        {"boolean true", boolean(true), S_OK, -1},
        {"R4", r4(0.25f), S_OK, 0.25},
        {"R8", r8(-2.75), S_OK, -2.75},
        {"currency", cy(123456), S_OK, 12.3456},
        {"date", date(37816.75), S_OK, 37816.75},
        {"decimal", decimal(15, 1, true), S_OK, -1.5},
        {"decimal at scale 28", decimal(15, 28), S_OK, 1.5e-27},
        {"decimal scaled past 28", decimal(15, 29), E_INVALIDARG, 0},
        {"decimal scaled 200", decimal(15, 200), E_INVALIDARG, 0},
        {"text", text(u"2.5"), S_OK, 2.5},
        {"text with exponent", text(u"1e3"), S_OK, 1000},
        {"text that is no number", text(u"2,5x"), DISP_E_TYPEMISMATCH, 0},
        {"null text", text(nullptr), E_POINTER, 0},
        {"error value", error(0), DISP_E_TYPEMISMATCH, 0},
        {"I8", i8(1), DISP_E_TYPEMISMATCH, 0},
    };
    for (const ConversionRow& row : rows) {
        double result = untouchedDouble;
        EXPECT_EQ(variantutil::VariantToDouble(row.value.get(), &result), row.hr) << row.name;
        // One check serves both outcomes: the converted value on success and the marker on
        // failure. The macro allows a few units in the last place, which a value such as 12.3456
        // may need.
        EXPECT_DOUBLE_EQ(result, SUCCEEDED(row.hr) ? row.expected : untouchedDouble) << row.name;
    }
}

TEST(VariantUtilTest, ConversionsRejectANullResultOrReference)
{
    const ComVariant value = i4(1);
    EXPECT_EQ(variantutil::VariantToLong(value.get(), nullptr), E_POINTER);
    EXPECT_EQ(variantutil::VariantToDouble(value.get(), nullptr), E_POINTER);

    // The type says "reference to an I4" but the pointer is null. It must be noticed before it is
    // followed, and the results stay as they were.
    const ComVariant dangling = refToI4(nullptr);
    LONG whole = untouchedLong;
    double real = untouchedDouble;
    EXPECT_EQ(variantutil::VariantToLong(dangling.get(), &whole), E_POINTER);
    EXPECT_EQ(variantutil::VariantToDouble(dangling.get(), &real), E_POINTER);
    EXPECT_EQ(whole, untouchedLong);
}

// ---- TextToVariant

TEST(VariantUtilTest, TextToVariantTable)
{
    struct Row {
        VARTYPE type;
        const char16_t* text;
        LCID lcid;
        HRESULT hr;
        ComVariant expected;  // compared only when hr succeeds
    };
    // The ranges are tested at their edges, such as I1 -128 and 128, and 1e39 is past the largest
    // float. With locale 0, dates are read year first, later parts may be missing and the .999 is
    // dropped, while 0x0809 reads 14/07/2003 day first. Booleans accept words in mixed case, or a
    // number where nonzero is true, so -2.5 is true. "yes" works with locale 0 but not with
    // 0x0409. VT_EMPTY ignores the text.
    const std::vector<Row> rows = {
        {VT_I2, u"-123", 0, S_OK, i2(-123)},
        {VT_I2, u"70000", 0, DISP_E_OVERFLOW, {}},
        {VT_I2, u"-32769", 0, DISP_E_OVERFLOW, {}},
        {VT_I1, u"-128", 0, S_OK, i1(-128)},
        {VT_I1, u"128", 0, DISP_E_OVERFLOW, {}},
        {VT_I4, u"1,234", 0, S_OK, i4(1234)},
        {VT_I4, u"3000000000", 0, DISP_E_OVERFLOW, {}},
        {VT_I4, u"twelve", 0, DISP_E_TYPEMISMATCH, {}},
        {VT_UI1, u"255", 0, S_OK, ui1(255)},
        {VT_UI1, u"256", 0, DISP_E_OVERFLOW, {}},
        {VT_UI2, u"65535", 0, S_OK, ui2(65535)},
        {VT_UI4, u"4000000000", 0, S_OK, ui4(4000000000u)},
        {VT_UI4, u"-1", 0, DISP_E_OVERFLOW, {}},
        {VT_R8, u"1.5", 0, S_OK, r8(1.5)},
        {VT_R8, u"1,000.25", 0x0809, S_OK, r8(1000.25)},
        {VT_R4, u"0.5", 0, S_OK, r4(0.5f)},
        {VT_R4, u"1e39", 0, DISP_E_OVERFLOW, {}},
        {VT_DATE, u"2003-7-14T10:5:0.0", 0, S_OK, date(calendarDate(2003, 7, 14, 10, 5, 0))},
        {VT_DATE, u"2003-07-14T10:05:30.999", 0, S_OK, date(calendarDate(2003, 7, 14, 10, 5, 30))},
        {VT_DATE, u"2003-7-14", 0, S_OK, date(calendarDate(2003, 7, 14))},
        {VT_DATE, u"2003-7-14T10", 0, S_OK, date(calendarDate(2003, 7, 14, 10))},
        {VT_DATE, u"2003-13-1", 0, E_FAIL, {}},
        {VT_DATE, u"2003-2-30", 0, E_FAIL, {}},
        {VT_DATE, u"2003", 0, E_FAIL, {}},
        {VT_DATE, u"", 0, E_FAIL, {}},
        {VT_DATE, u"2003-7-14T25:0:0", 0, E_FAIL, {}},
        {VT_DATE, u"99999999999-7-14", 0, E_FAIL, {}},
        {VT_DATE, u"14/07/2003 10:05:00", 0x0809, S_OK, date(calendarDate(2003, 7, 14, 10, 5, 0))},
        {VT_BSTR, u"abc", 0, S_OK, text(u"abc")},
        {VT_BSTR, nullptr, 0, S_OK, text(nullptr)},
        {VT_EMPTY, u"anything", 0, S_OK, empty()},
        {VT_BOOL, u"YES", 0, S_OK, boolean(true)},
        {VT_BOOL, u"True", 0, S_OK, boolean(true)},
        {VT_BOOL, u"1", 0, S_OK, boolean(true)},
        {VT_BOOL, u"-1", 0, S_OK, boolean(true)},
        {VT_BOOL, u"2", 0, S_OK, boolean(true)},
        {VT_BOOL, u"0.0", 0, S_OK, boolean(false)},
        {VT_BOOL, u"0", 0, S_OK, boolean(false)},
        {VT_BOOL, u"No", 0, S_OK, boolean(false)},
        {VT_BOOL, u"FALSE", 0, S_OK, boolean(false)},
        {VT_BOOL, u"maybe", 0, DISP_E_TYPEMISMATCH, {}},
        {VT_BOOL, u"tRUE", 0x0409, S_OK, boolean(true)},
        {VT_BOOL, u"false", 0x0409, S_OK, boolean(false)},
        {VT_BOOL, u"0", 0x0409, S_OK, boolean(false)},
        {VT_BOOL, u"-2.5", 0x0409, S_OK, boolean(true)},
        {VT_BOOL, u"yes", 0x0409, DISP_E_TYPEMISMATCH, {}},
    };
    for (const Row& row : rows) {
        // A std::u16string cannot be built from a null pointer, so the null row gets a readable
        // label instead.
        const std::u16string shown = row.text == nullptr ? u"<null>" : row.text;
        // Copying character by character narrows UTF-16 to char, which is good enough because the
        // texts in the table are plain ASCII.
        const std::string where = std::string(shown.begin(), shown.end()) + " as type " + std::to_string(row.type) +
                                  " in " + std::to_string(row.lcid);
        ComVariant result;
        EXPECT_EQ(variantutil::TextToVariant(row.type, row.text, row.lcid, result.receive()), row.hr) << where;
        if (SUCCEEDED(row.hr)) {
            // VariantEqual treats I2 -123 and I4 -123 as equal, so the type needs a check of its
            // own.
            EXPECT_EQ(result.type(), row.expected.type()) << where;
            EXPECT_TRUE(variantutil::VariantEqual(result.get(), row.expected.get())) << where;
        }
    }
}

TEST(VariantUtilTest, TextToVariantLeavesTheResultAloneOnFailureAndForOtherTypes)
{
    // The text is out of range or malformed for I2 and DATE, while the other three types are not
    // ones TextToVariant reads. The code returned is merely printed, because what matters here is
    // that the slot is not written.
    for (VARTYPE type : {VT_I2, VT_DATE, VT_CY, VT_DECIMAL, VT_UNKNOWN}) {
        ComVariant result;
        VARIANT* slot = result.receive();
        // A plain I4 owns nothing, so it can be put in the slot directly and nothing leaks if it
        // is overwritten.
        slot->vt = VT_I4;
        slot->lVal = 777;
        const HRESULT hr = variantutil::TextToVariant(type, u"99999999999-1", 0, slot);
        EXPECT_EQ(result.type(), VT_I4) << type << " gave " << hr;
        EXPECT_EQ(result.get().lVal, 777) << type;
    }
    EXPECT_EQ(variantutil::TextToVariant(VT_I4, u"1", 0, nullptr), E_POINTER);
}

TEST(VariantUtilTest, TextToBool)
{
    // 5 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so an unwritten
    // result can be told from both answers.
    VARIANT_BOOL result = 5;
    EXPECT_EQ(variantutil::TextToBool(u"yes", &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(variantutil::TextToBool(u"0.0", &result, 0), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);

    result = 5;
    // A null text is an error here, unlike in TextToVariant with VT_BSTR, which passes it on as a
    // null string.
    EXPECT_EQ(variantutil::TextToBool(nullptr, &result, 0), E_POINTER);
    EXPECT_EQ(variantutil::TextToBool(u"abc", &result, 0), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(variantutil::TextToBool(u"yes", nullptr, 0), E_POINTER);
}

TEST(VariantUtilTest, SetBoolTextIdsChoosesTheLocalisedTexts)
{
    struct RestoreIds {
        // The ids stay in force after the call that sets them, so they must be put back for later
        // tests. A destructor does this even if the test is left early.
        ~RestoreIds() { variantutil::SetBoolTextIds(4127, 4128); }
    } restore;
    variantutil::SetBoolTextIds(4119, 4120);  // "Year" and "Quarter"

    VARIANT_BOOL result = 5;
    // The localised texts are matched without regard to case: "year" in lower case here and
    // "QUARTER" in capitals below.
    EXPECT_EQ(variantutil::TextToBool(u"year", &result, 0x0409), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(variantutil::TextToBool(u"QUARTER", &result, 0x0409), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    // "True" is no longer the localised text, but the platform's own conversion still reads it.
    EXPECT_EQ(variantutil::TextToBool(u"True", &result, 0x0409), S_OK);
    // The call before left VARIANT_FALSE in result, so this value must have been written by the
    // conversion of "True".
    EXPECT_EQ(result, VARIANT_TRUE);
    // Without a locale the localised texts play no part.
    EXPECT_EQ(variantutil::TextToBool(u"Year", &result, 0), DISP_E_TYPEMISMATCH);
}

// ---- GetOptionalObject and GetObjectInterface

TEST(VariantUtilTest, GetOptionalObjectTable)
{
    const ComPtr<IUnknown> plain = newPlainObject();
    const ComPtr<IUnknown> value = newValueObject(1, 1);
    IUnknown* valueSlot = value.get();

    struct Row {
        const char* name;
        ComVariant value;
        bool expected;
        IUnknown* expectedObject;  // the object's identity, or nullptr for "no object"
    };
    // True with a null object means the argument was left out, and false means it was given but is
    // unusable. Empty, null, a missing argument, an empty or null text, zero in a numeric type and
    // a null object count as left out. Boolean false and I8 0 do not, because IsNumericVarType
    // excludes their types.
    const std::vector<Row> rows = {
        {"empty", empty(), true, nullptr},
        {"null", null(), true, nullptr},
        {"missing argument", error(DISP_E_PARAMNOTFOUND), true, nullptr},
        {"empty text", text(u""), true, nullptr},
        {"null text", text(nullptr), true, nullptr},
        {"text", text(u"x"), false, nullptr},
        {"I4 0", i4(0), true, nullptr},
        {"R8 0", r8(0.0), true, nullptr},
        {"I4 1", i4(1), false, nullptr},
        {"I8 0 is not a numeric type", i8(0), false, nullptr},
        {"boolean false", boolean(false), false, nullptr},
        {"null object", unknown(nullptr), true, nullptr},
        {"object answering", unknown(value.get()), true, value.get()},
        {"object answering, by reference", refToUnknown(&valueSlot), true, value.get()},
        {"object not answering", unknown(plain.get()), false, nullptr},
    };
    for (const Row& row : rows) {
        // The starting pointer is a marker and not a usable object. GetOptionalObject must replace
        // it on each path, also when it answers false, because held takes over whatever is left
        // there.
        IPQXObject* object = reinterpret_cast<IPQXObject*>(&valueSlot);  // anything but null
        EXPECT_EQ(variantutil::GetOptionalObject(row.value.get(), IID_IPQXObject, reinterpret_cast<void**>(&object)),
                  row.expected)
            << row.name;
        ComPtr<IPQXObject> held;
        // attach adopts the reference that a successful call returned without adding another, so
        // it is released at the end of the iteration. A null pointer leaves held empty.
        held.attach(object);
        // Addresses are compared as void pointers. That works because IPQXObject is the one
        // interface ValueObject lists, so its pointer and the IUnknown pointer coincide.
        EXPECT_EQ(static_cast<void*>(object), row.expectedObject == nullptr ? nullptr : static_cast<void*>(value.get()))
            << row.name;
    }
}

TEST(VariantUtilTest, GetObjectInterfaceAcceptsOnlyObjects)
{
    const ComPtr<IUnknown> value = newValueObject(1, 1);
    const ComPtr<IUnknown> plain = newPlainObject();
    // The variable holds its own address, simply as a value other than null, so the check after
    // the first call proves that it was reset.
    void* object = &object;

    EXPECT_FALSE(variantutil::GetObjectInterface(empty().get(), IID_IPQXObject, &object));
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(variantutil::GetObjectInterface(i4(0).get(), IID_IPQXObject, &object));
    EXPECT_TRUE(variantutil::GetObjectInterface(unknown(nullptr).get(), IID_IPQXObject, &object));
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(variantutil::GetObjectInterface(unknown(plain.get()).get(), IID_IPQXObject, &object));
    EXPECT_EQ(object, nullptr);

    // An ASSERT, because the lines below adopt the pointer and it is meaningful only after
    // success.
    ASSERT_TRUE(variantutil::GetObjectInterface(unknown(value.get()).get(), IID_IPQXObject, &object));
    ComPtr<IPQXObject> held;
    held.attach(static_cast<IPQXObject*>(object));
    EXPECT_EQ(static_cast<void*>(held.get()), static_cast<void*>(value.get()));
}

// ---- GetText

TEST(VariantUtilTest, GetTextTakesTheTextWhereverTheValueKeepsIt)
{
    ComVariant word = text(u"Netto");
    // This copies the pointer and not the characters, so word still owns the string and wordText
    // must not be freed.
    BSTR wordText = word.get().bstrVal;
    VARIANT* wordSlot = const_cast<VARIANT*>(&word.get());
    ComVariant byReference = make(VT_BYREF | VT_BSTR, [&](VARIANT& v) { v.pbstrVal = &wordText; });
    ComVariant viaVariant = refTo(wordSlot);
    VARIANT* viaVariantSlot = const_cast<VARIANT*>(&viaVariant.get());
    // Two references in a row: this points at viaVariant, which points at word, so GetText has to
    // follow more than one level.
    ComVariant viaTwoVariants = refTo(viaVariantSlot);

    for (const ComVariant* value : {&word, &byReference, &viaVariant, &viaTwoVariants}) {
        BSTR read = nullptr;
        EXPECT_TRUE(variantutil::GetText(value->get(), &read)) << value->type();
        // BSTRs compare as pointers, so equality shows that the string is lent. The caller must
        // not free it and may use it only while the value lives.
        EXPECT_EQ(read, wordText) << "the value's own text, not a copy";
    }

    // Started with a pointer that is not null, so the null below must have been stored by GetText.
    // The true answer is what sets a null text apart from a value that is no text.
    BSTR read = wordText;
    EXPECT_TRUE(variantutil::GetText(text(nullptr).get(), &read));
    EXPECT_EQ(read, nullptr) << "a null text is text";
}

TEST(VariantUtilTest, GetTextRefusesEverythingElse)
{
    const ComPtr<IUnknown> plain = newPlainObject();
    const ComVariant nullReference = make(VT_BYREF | VT_BSTR, [](VARIANT& v) { v.pbstrVal = nullptr; });
    // The last value has the right type but a null pointer in place of the string's address, so it
    // is refused, whereas a null string inside a VT_BSTR is accepted.
    const ComVariant others[] = {empty(), null(), i4(0), unknown(plain.get()), nullReference};
    for (const ComVariant& value : others) {
        BSTR read = reinterpret_cast<BSTR>(const_cast<ComVariant*>(&value));  // anything but null
        EXPECT_FALSE(variantutil::GetText(value.get(), &read)) << value.type();
        // A refusal also clears the result, so a caller that ignores the answer finds null and not
        // a stale pointer.
        EXPECT_EQ(read, nullptr) << value.type();
    }
    // With nowhere to put the text, even a proper text is answered with false, and the null
    // pointer is not written through.
    EXPECT_FALSE(variantutil::GetText(text(u"x").get(), nullptr));
}

}  // namespace
