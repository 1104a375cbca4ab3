// Tests of VARIANT lifetime: layout, init, clear, deep copy, by-reference copy and ComVariant.
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"

namespace {

using platform::com::bstrView;
using platform::com::ComVariant;

// Counts references so tests can check that copies AddRef and clears Release exactly once.
template <typename Interface>
class Counting : public Interface {
public:
    // Hands out no interface, so the count moves only through direct AddRef and Release calls. ppv
    // is written without a check and must not be null.
    HRESULT QueryInterface(const GUID&, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Never deletes the object, because the tests keep it on the stack. One Release too many at
    // zero would wrap the unsigned count to a huge value.
    ULONG Release() override { return --count; }

    // Starts at 1 for the test's own reference, so a balanced test ends at 1, not 0.
    ULONG count = 1;
};

using CountingObject = Counting<IUnknown>;

// The same count behind IDispatch, for the values that hold a dispatch object.
class CountingDispatch final : public Counting<IDispatch> {
public:
    // These four only make the class concrete. The tests store and count the object but never call
    // through it.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

TEST(VariantTest, ClassicLayout)
{
    // 24 bytes are an 8-byte head, which begins with vt, and 16 bytes of value space. The DECIMAL
    // is 16 bytes too but overlays the head, as the wReserved check below shows.
    EXPECT_EQ(sizeof(VARIANT), 24u);
    EXPECT_EQ(offsetof(VARIANT, vt), 0u);
    EXPECT_EQ(offsetof(VARIANT, dblVal), 8u);
    EXPECT_EQ(offsetof(VARIANT, bstrVal), 8u);
    EXPECT_EQ(sizeof(DECIMAL), 16u);
    // The DECIMAL's reserved word is the type word.
    VARIANT v;
    VariantInit(&v);
    v.decVal.Lo64 = 5;
    // The type word lies inside the DECIMAL, so storing a whole DECIMAL after this line would
    // overwrite it. Set vt last.
    v.vt = VT_DECIMAL;
    EXPECT_EQ(v.decVal.wReserved, VT_DECIMAL);
    EXPECT_EQ(v.decVal.Lo64, 5u);
}

TEST(VariantTest, CopyDuplicatesBstr)
{
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"hello");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    // The pointers must differ: both variants are cleared below, and a shared string would be
    // freed twice.
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(bstrView(copy.bstrVal), u"hello");
    ASSERT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(bstrView(copy.bstrVal), u"hello");  // still valid after the original is gone
    ASSERT_EQ(VariantClear(&copy), S_OK);
}

TEST(VariantTest, CopyOverwritesAndFreesDestination)
{
    ComVariant target(u"old");
    ComVariant source(42);
    // The target owns a string that has to be freed before the integer goes in. The checks see
    // only the new type and value, so a leak would need a leak checker to show.
    ASSERT_EQ(target.copyFrom(source.get()), S_OK);
    EXPECT_EQ(target.type(), VT_I4);
    EXPECT_EQ(target.get().lVal, 42);
}

TEST(VariantTest, InterfaceReferencesAreCounted)
{
    CountingObject object;
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = &object;
        // Filling punkVal by hand adds no reference, so the test adds the one that clearing v
        // gives back. The count runs 1, 2 here, 3 with the copy, then back to 1 after the two
        // clears.
        object.AddRef();
        EXPECT_EQ(object.count, 2u);
        VARIANT copy;
        VariantInit(&copy);
        ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
        EXPECT_EQ(object.count, 3u);
        ASSERT_EQ(VariantClear(&copy), S_OK);
        ASSERT_EQ(VariantClear(&v), S_OK);
    }
    EXPECT_EQ(object.count, 1u);
}

TEST(VariantTest, ClearLeavesByReferenceTargets)
{
    BSTR text = SysAllocString(u"kept");
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &text;
    // A by-reference variant does not own its target: the clear resets only the type word. The
    // string is still the test's to free, once, at the end.
    ASSERT_EQ(VariantClear(&ref), S_OK);
    EXPECT_EQ(ref.vt, VT_EMPTY);
    EXPECT_EQ(bstrView(text), u"kept");
    SysFreeString(text);
}

TEST(VariantTest, ClearRejectsUnknownTypes)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

// The same out variant takes every result without being cleared between steps, so each copy must
// first release what the last one left, such as the string before the boolean. ref only points at
// locals and owns nothing.
TEST(VariantTest, CopyIndDereferences)
{
    LONG number = -7;
    double real = 2.25;
    short small = 300;
    VARIANT ref;
    VariantInit(&ref);
    VARIANT out;
    VariantInit(&out);

    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, -7);

    ref.vt = VT_R8 | VT_BYREF;
    ref.pdblVal = &real;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(out.dblVal, 2.25);

    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &small;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_I2);
    EXPECT_EQ(out.iVal, 300);

    BSTR text = SysAllocString(u"deep");
    ref.vt = VT_BSTR | VT_BYREF;
    ref.pbstrVal = &text;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, text);
    EXPECT_EQ(bstrView(out.bstrVal), u"deep");
    SysFreeString(text);

    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_BOOL;
    inner.boolVal = VARIANT_TRUE;
    // A reference to a variant yields the inner value with the inner type, VT_BOOL here, not a
    // variant holding a variant.
    ref.vt = VT_VARIANT | VT_BYREF;
    ref.pvarVal = &inner;
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE);
    ASSERT_EQ(VariantClear(&out), S_OK);

    // In place: the by-reference slot becomes the value.
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    // The pointer and the value share the same storage, so the number has to be read through plVal
    // before lVal is written over it.
    ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
    EXPECT_EQ(ref.vt, VT_I4);
    EXPECT_EQ(ref.lVal, -7);
}

TEST(VariantTest, CopyDuplicatesArrays)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    // The bounds are 0 to 1, so this fills the last slot. Slot 0 stays a null string, which the
    // copy and both clears have to accept.
    LONG index = 1;
    BSTR text = SysAllocString(u"element");
    ASSERT_EQ(SafeArrayPutElement(v.parray, &index, text), S_OK);
    // SafeArrayPutElement stored its own copy, so the test still owns this string.
    // SafeArrayGetElement below also returns a copy that the caller frees.
    SysFreeString(text);

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.parray, v.parray);
    BSTR fromCopy = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &fromCopy), S_OK);
    EXPECT_EQ(bstrView(fromCopy), u"element");
    SysFreeString(fromCopy);
    // Reads the raw slots, because the copy from SafeArrayGetElement would differ in any case.
    // Each array must own its strings, as both are cleared.
    EXPECT_NE(static_cast<BSTR*>(copy.parray->pvData)[1], static_cast<BSTR*>(v.parray->pvData)[1]);
    ASSERT_EQ(VariantClear(&v), S_OK);
    ASSERT_EQ(VariantClear(&copy), S_OK);
}

TEST(VariantTest, ComVariantConstructorsTable)
{
    struct Row {
        ComVariant value;
        VARTYPE vt;
    };
    // The checks after the loop pick rows by position (4 boolean, 7 date, 9 decimal), so add new
    // rows at the end.
    const Row rows[] = {
        {ComVariant(), VT_EMPTY},
        {ComVariant(std::int32_t{5}), VT_I4},
        {ComVariant(std::int64_t{5}), VT_I8},
        {ComVariant(1.5), VT_R8},
        {ComVariant(true), VT_BOOL},
        {ComVariant(u"text"), VT_BSTR},
        {ComVariant(std::u16string_view(u"view")), VT_BSTR},
        {ComVariant(platform::com::AsDate{45000.5}), VT_DATE},
        {ComVariant(CY{10000}), VT_CY},
        {ComVariant(DECIMAL{0, 2, 0, 0, 150}), VT_DECIMAL},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.value.type(), row.vt);
    }
    // true has to become VARIANT_TRUE, which is -1 and not 1.
    EXPECT_EQ(rows[4].value.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(rows[7].value.get().date, 45000.5);
    // 150 with scale 2 stands for 1.50. Both parts must survive the type word being written into
    // the same 16 bytes.
    EXPECT_EQ(rows[9].value.get().decVal.Lo64, 150u);
    EXPECT_EQ(rows[9].value.get().decVal.scale, 2);
}

TEST(VariantTest, ComVariantCopyAndMove)
{
    ComVariant original(u"shared");
    ComVariant copy(original);
    EXPECT_NE(copy.get().bstrVal, original.get().bstrVal);
    EXPECT_EQ(bstrView(copy.get().bstrVal), u"shared");

    ComVariant moved(std::move(copy));
    // The source must end up empty, or both destructors would free one string.
    EXPECT_EQ(copy.type(), VT_EMPTY);  // NOLINT(bugprone-use-after-move): moved-from state is specified
    EXPECT_EQ(bstrView(moved.get().bstrVal), u"shared");

    ComVariant assigned(7);
    assigned = original;
    EXPECT_EQ(assigned.type(), VT_BSTR);
    assigned = ComVariant(3.0);
    EXPECT_EQ(assigned.type(), VT_R8);

    VARIANT raw;
    VariantInit(&raw);
    // Ownership passes to raw, which is why the test clears it, while the emptied moved has
    // nothing left to free.
    moved.detach(&raw);
    EXPECT_EQ(moved.type(), VT_EMPTY);
    EXPECT_EQ(raw.vt, VT_BSTR);
    VariantClear(&raw);
}

TEST(VariantTest, ComVariantReleasesInterfaceOnScopeExit)
{
    CountingObject object;
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = &object;
        object.AddRef();
        ComVariant held;
        // attach takes over the reference added above without adding another, so v must not be
        // cleared as well. The copy in second adds one: 1 + 1 + 1 = 3.
        held.attach(&v);
        ComVariant second(held);
        EXPECT_EQ(object.count, 3u);
    }
    EXPECT_EQ(object.count, 1u);
}

TEST(VariantTest, ComVariantOfAnObjectHoldsItsOwnReference)
{
    CountingDispatch object;
    {
        // Unlike attach, this constructor adds a reference of its own, so the count goes to 2 and
        // the test's reference stays untouched.
        const ComVariant held(static_cast<IDispatch*>(&object));
        EXPECT_EQ(held.type(), VT_DISPATCH);
        EXPECT_EQ(held.get().pdispVal, &object);
        EXPECT_EQ(object.count, 2u);
    }
    EXPECT_EQ(object.count, 1u);

    // A null object keeps the type VT_DISPATCH instead of turning into VT_EMPTY, and destroying it
    // must cope with the null pointer.
    const ComVariant none(static_cast<IDispatch*>(nullptr));
    EXPECT_EQ(none.type(), VT_DISPATCH);
    EXPECT_EQ(none.get().pdispVal, nullptr);
}

}  // namespace
