// Tests of SAFEARRAY: vectors of bytes, BSTRs and VARIANTs, bounds, element copies, locking,
// data access, deep copy, redimensioning and two-dimensional indexing.
#include "platform/com/SafeArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/com/ComVariant.h"

namespace {

using platform::com::bstrView;

// Destroys the array at scope exit so a failed assertion does not leak it.
struct ArrayDeleter {
    // std::unique_ptr calls this when a test leaves scope, including after a failed ASSERT that
    // returns early. Locks have to go first, because SafeArrayDestroy refuses a locked array with
    // DISP_E_ARRAYISLOCKED and the memory would then leak. An ASSERT that fails between
    // SafeArrayAccessData and SafeArrayUnaccessData leaves just such a lock.
    void operator()(SAFEARRAY* array) const
    {
        if (array != nullptr) {
            while (array->cLocks > 0) {
                SafeArrayUnlock(array);
            }
            SafeArrayDestroy(array);
        }
    }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

TEST(SafeArrayTest, VectorShapeTable)
{
    struct Row {
        VARTYPE vt;
        LONG lower;
        ULONG count;
        UINT elementSize;
    };
    const Row rows[] = {
        {VT_UI1, 0, 10, 1},
        {VT_BSTR, 1, 3, sizeof(BSTR)},
        {VT_VARIANT, -2, 5, sizeof(VARIANT)},
        {VT_I4, 0, 4, 4},
        {VT_R8, 10, 2, 8},
        {VT_UI1, 0, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.vt);
        ArrayPtr array(SafeArrayCreateVector(row.vt, row.lower, row.count));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(SafeArrayGetDim(array.get()), 1u);
        EXPECT_EQ(SafeArrayGetElemsize(array.get()), row.elementSize);
        // 99 is not an expected bound in any row, so a getter that returns S_OK without writing
        // its result still fails the comparisons below.
        LONG lower = 99;
        LONG upper = 99;
        ASSERT_EQ(SafeArrayGetLBound(array.get(), 1, &lower), S_OK);
        ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
        EXPECT_EQ(lower, row.lower);
        // The upper bound is inclusive: the VARIANT row gives -2 + 5 - 1 = 2, and the empty row
        // gives 0 + 0 - 1 = -1, one below its lower bound. The cast keeps the sum signed, which
        // the negative lower bound needs.
        EXPECT_EQ(upper, row.lower + static_cast<LONG>(row.count) - 1);
        VARTYPE vt = 0;
        ASSERT_EQ(SafeArrayGetVartype(array.get(), &vt), S_OK);
        EXPECT_EQ(vt, row.vt);
        // Dimensions are numbered from 1, so for a vector both 2 and 0 are out of range.
        EXPECT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetLBound(array.get(), 0, &lower), DISP_E_BADINDEX);
    }
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, nullptr), E_INVALIDARG);
}

TEST(SafeArrayTest, BytesGetPutAndBounds)
{
    // The valid indices are 1 to 4, and the loop stores 10, 20, 30 and 40 in them.
    ArrayPtr array(SafeArrayCreateVector(VT_UI1, 1, 4));
    for (LONG i = 1; i <= 4; ++i) {
        BYTE value = static_cast<BYTE>(i * 10);
        ASSERT_EQ(SafeArrayPutElement(array.get(), &i, &value), S_OK);
    }
    // 0 and 5 sit directly beside the valid range, so they catch an off-by-one check or a lower
    // bound taken as 0.
    const LONG badIndices[] = {0, 5, -1, 1000};
    for (LONG index : badIndices) {
        BYTE value = 1;
        EXPECT_EQ(SafeArrayPutElement(array.get(), &index, &value), DISP_E_BADINDEX) << index;
        EXPECT_EQ(SafeArrayGetElement(array.get(), &index, &value), DISP_E_BADINDEX) << index;
    }
    LONG index = 3;
    BYTE value = 0;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &value), S_OK);
    EXPECT_EQ(value, 30);

    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array.get(), &data), S_OK);
    // The raw pointer ignores the lower bound: bytes[0] is the element with index 1 and bytes[3]
    // the one with index 4. Access also takes a lock, which the cLocks checks around the release
    // show.
    const BYTE* bytes = static_cast<const BYTE*>(data);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 40);
    EXPECT_EQ(array->cLocks, 1u);
    ASSERT_EQ(SafeArrayUnaccessData(array.get()), S_OK);
    EXPECT_EQ(array->cLocks, 0u);
    // The count is already 0 here. An extra release has to fail and leave it there, as an unsigned
    // count that wrapped below zero would keep the array locked.
    EXPECT_EQ(SafeArrayUnaccessData(array.get()), E_UNEXPECTED);
}

TEST(SafeArrayTest, LockPreventsDestroy)
{
    // Held as a raw pointer because the test destroys the array itself; an ArrayPtr would destroy
    // it a second time.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 1);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(SafeArrayLock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    // The element count comes first and the lower bound second, so this asks for three elements
    // starting at 0.
    SAFEARRAYBOUND bound{3, 0};
    EXPECT_EQ(SafeArrayRedim(array, &bound), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnlock(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArrayTest, BstrElementsAreCopiedInAndOut)
{
    ArrayPtr array(SafeArrayCreateVector(VT_BSTR, 0, 3));
    BSTR text = SysAllocString(u"alpha");
    LONG index = 0;
    // For VT_BSTR the put takes the string pointer itself, while the get further down takes the
    // address of a BSTR variable. Passing &text here would treat the variable's own bytes as a
    // string.
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, text), S_OK);
    BSTR stored = static_cast<BSTR*>(array->pvData)[0];
    EXPECT_NE(stored, text);
    SysFreeString(text);

    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    // The caller owns the string it gets back and frees it, which is sound only if it is a
    // different allocation from the one the array keeps.
    EXPECT_NE(out, stored);
    EXPECT_EQ(bstrView(out), u"alpha");
    SysFreeString(out);

    // Replacing an element frees the old string (checked by the sanitizer build).
    BSTR replacement = SysAllocString(u"beta");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, replacement), S_OK);
    SysFreeString(replacement);
    // out still holds the address freed above, so this relies on the getter overwriting it without
    // freeing or reading it.
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    EXPECT_EQ(bstrView(out), u"beta");
    SysFreeString(out);

    index = 2;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    EXPECT_EQ(out, nullptr);  // untouched elements are null strings
}

TEST(SafeArrayTest, VariantElementsAreDeepCopies)
{
    ArrayPtr array(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    platform::com::ComVariant text(u"inside");
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, const_cast<VARIANT*>(&text.get())), S_OK);
    // This refers straight into the array's storage, so it is valid only while the array is
    // neither redimensioned nor destroyed.
    const VARIANT& stored = static_cast<VARIANT*>(array->pvData)[1];
    EXPECT_EQ(stored.vt, VT_BSTR);
    EXPECT_NE(stored.bstrVal, text.get().bstrVal);

    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, stored.bstrVal);
    EXPECT_EQ(bstrView(out.bstrVal), u"inside");
    VariantClear(&out);

    index = 0;
    ASSERT_EQ(SafeArrayGetElement(array.get(), &index, &out), S_OK);
    // An untouched element comes back as VT_EMPTY, which owns nothing, so out needs no further
    // clear.
    EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST(SafeArrayTest, CopyIsDeep)
{
    ArrayPtr array(SafeArrayCreateVector(VT_BSTR, 5, 2));
    // With a lower bound of 5, index 6 is the second slot, hence pvData[1] in the pointer
    // comparison below.
    LONG index = 6;
    BSTR text = SysAllocString(u"copied");
    ASSERT_EQ(SafeArrayPutElement(array.get(), &index, text), S_OK);
    SysFreeString(text);

    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(array.get(), &raw), S_OK);
    ArrayPtr copy(raw);
    ASSERT_NE(copy, nullptr);
    LONG lower = 0;
    ASSERT_EQ(SafeArrayGetLBound(copy.get(), 1, &lower), S_OK);
    EXPECT_EQ(lower, 5);
    EXPECT_NE(static_cast<BSTR*>(copy->pvData)[1], static_cast<BSTR*>(array->pvData)[1]);
    array.reset();  // the copy must not depend on the original
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(copy.get(), &index, &out), S_OK);
    EXPECT_EQ(bstrView(out), u"copied");
    SysFreeString(out);
    // raw still holds the address owned by copy, so the null check that follows proves that
    // copying a null array writes its result.
    EXPECT_EQ(SafeArrayCopy(nullptr, &raw), S_OK);
    EXPECT_EQ(raw, nullptr);
}

TEST(SafeArrayTest, RedimGrowsAndShrinks)
{
    ArrayPtr array(SafeArrayCreateVector(VT_BSTR, 0, 2));
    for (LONG i = 0; i < 2; ++i) {
        BSTR text = SysAllocString(i == 0 ? u"zero" : u"one");
        ASSERT_EQ(SafeArrayPutElement(array.get(), &i, text), S_OK);
        SysFreeString(text);
    }
    SAFEARRAYBOUND grown{4, 0};
    ASSERT_EQ(SafeArrayRedim(array.get(), &grown), S_OK);
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(bstrView(static_cast<BSTR*>(array->pvData)[1]), u"one");
    EXPECT_EQ(static_cast<BSTR*>(array->pvData)[3], nullptr);

    SAFEARRAYBOUND shrunk{1, 0};
    ASSERT_EQ(SafeArrayRedim(array.get(), &shrunk), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 1, &upper), S_OK);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(bstrView(static_cast<BSTR*>(array->pvData)[0]), u"zero");
    // Index 1 held "one" until the shrink; now only index 0 is valid.
    LONG index = 1;
    BSTR out = nullptr;
    EXPECT_EQ(SafeArrayGetElement(array.get(), &index, &out), DISP_E_BADINDEX);
}

TEST(SafeArrayTest, TwoDimensionsIndexFirstDimensionFastest)
{
    SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 1}};  // dimension 1: 0..1, dimension 2: 1..3
    ArrayPtr array(SafeArrayCreate(VT_I4, 2, bounds));
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array.get()), 2u);
    LONG lower = 0;
    LONG upper = 0;
    ASSERT_EQ(SafeArrayGetLBound(array.get(), 2, &lower), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    for (LONG j = 1; j <= 3; ++j) {
        for (LONG i = 0; i <= 1; ++i) {
            LONG indices[] = {i, j};
            // The value encodes its own position: (1, 3) stores 103, so a misplaced element is
            // recognisable.
            LONG value = i * 100 + j;
            ASSERT_EQ(SafeArrayPutElement(array.get(), indices, &value), S_OK);
        }
    }
    // The offset is i + (j - 1) * 2, since dimension 1 has two elements and dimension 2 starts at
    // 1. For (1, 3) that is 1 + 2 * 2 = 5.
    const LONG* data = static_cast<const LONG*>(array->pvData);
    EXPECT_EQ(data[0], 1);    // (0, 1)
    EXPECT_EQ(data[1], 101);  // (1, 1)
    EXPECT_EQ(data[2], 2);    // (0, 2)
    EXPECT_EQ(data[5], 103);  // (1, 3)
    // Each index has to be checked against its own dimension: the flat offset would be 2 + 0 * 2 =
    // 2, which lies inside the block and belongs to (0, 2).
    LONG outside[] = {2, 1};
    LONG value = 0;
    EXPECT_EQ(SafeArrayGetElement(array.get(), outside, &value), DISP_E_BADINDEX);

    // Redim changes the last dimension, keeping elements in place.
    SAFEARRAYBOUND last{4, 1};
    ASSERT_EQ(SafeArrayRedim(array.get(), &last), S_OK);
    LONG kept[] = {1, 3};
    // Growing the last dimension from 3 to 4 leaves earlier offsets alone, so (1, 3) stays at 5.
    // The new elements take offsets 6 and 7 and read as zero.
    ASSERT_EQ(SafeArrayGetElement(array.get(), kept, &value), S_OK);
    EXPECT_EQ(value, 103);
    LONG added[] = {1, 4};
    ASSERT_EQ(SafeArrayGetElement(array.get(), added, &value), S_OK);
    EXPECT_EQ(value, 0);
}

}  // namespace

// Sizes whose product, or whose size in bytes, passes what memory can address: refused, never
// wrapped into a small block that an index then writes past.
TEST(SafeArrayTest, SizesThatOverflowAreRefused)
{
    struct Row {
        const char* what;
        VARTYPE vt;
        std::vector<SAFEARRAYBOUND> bounds;
    };
    const Row rows[] = {
        // 0xFFFFFFFF * 0xFFFFFFFF * 3 * 2863311531 is 2^64 + 1: one element.
        {"wraps to one", VT_I4, {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {3, 0}, {2863311531u, 0}}},
        // 2^31 * 2^31 * 4 is 2^64: no element at all.
        {"wraps to none", VT_I4, {{0x80000000u, 0}, {0x80000000u, 0}, {4, 0}}},
        // 2^62 elements of 4 bytes: the count fits, its bytes do not.
        {"bytes wrap", VT_I4, {{0x80000000u, 0}, {0x80000000u, 0}}},
        {"variants wrap", VT_VARIANT, {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {2, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<SAFEARRAYBOUND> bounds = row.bounds;
        ArrayPtr array(SafeArrayCreate(row.vt, static_cast<UINT>(bounds.size()), bounds.data()));
        EXPECT_EQ(array, nullptr);
    }

    // An empty array of many rows grown to as many columns: 2^31 * 2^31 * 4 bytes wraps to none.
    SAFEARRAYBOUND empty[2] = {{0x80000000u, 0}, {0, 0}};
    // 2^31 rows by 0 columns is zero elements, so creation succeeds despite the huge first
    // dimension.
    ArrayPtr array(SafeArrayCreate(VT_I4, 2, empty));
    ASSERT_NE(array, nullptr);
    // With 0xFFFFFFFF columns the element count, 2^63 - 2^31, still fits in 64 bits, but four
    // bytes for each does not. Checking the count alone would let it through.
    for (const ULONG columns : {0x80000000u, 0xFFFFFFFFu}) {
        SAFEARRAYBOUND last{columns, 0};
        EXPECT_EQ(SafeArrayRedim(array.get(), &last), E_OUTOFMEMORY);
        LONG upper = 0;
        ASSERT_EQ(SafeArrayGetUBound(array.get(), 2, &upper), S_OK);
        EXPECT_EQ(upper, -1) << "the refused redim changed nothing";
    }
    LONG indices[2] = {0, 0};
    LONG value = 7;
    // With no columns there is no valid second index, so even (0, 0) is refused. Had a refused
    // redim left its new bounds behind, this write would pass the check without storage behind it.
    EXPECT_EQ(SafeArrayPutElement(array.get(), indices, &value), DISP_E_BADINDEX);
    SAFEARRAY* copy = nullptr;
    EXPECT_EQ(SafeArrayCopy(array.get(), &copy), S_OK);
    ArrayPtr copied(copy);
    // The copy of an array without elements still keeps both dimensions.
    EXPECT_EQ(SafeArrayGetDim(copy), 2u);
}
