// Tests of the C++ helper that calls through IDispatch: argument reversal, the named argument of
// a property put, and what is passed through untouched, seen by an IDispatch that records its call.
#include "platform/com/DispatchCall.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::com::byReference;
using platform::com::clearExcepInfo;
using platform::com::invoke;

// Records what Invoke received; it is never reference counted, as the tests keep it on the stack.
class RecordingDispatch final : public IDispatch {
public:
    // Clears the out pointer and refuses every interface, so a caller gets no further than the
    // IDispatch it was handed.
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // params and its arrays belong to the caller, so their contents are copied into vectors.
    // result, excepInfo and argErr are kept as bare addresses, to be compared and not written
    // through.
    HRESULT Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override
    {
        seenId = dispId;
        seenRiid = riid;
        seenLcid = lcid;
        seenFlags = flags;
        seenResult = result;
        seenExcepInfo = excepInfo;
        seenArgErr = argErr;
        values.clear();
        // Reads lVal without looking at vt, so a test must pass VT_I4 arguments, as numbers()
        // makes them.
        for (UINT i = 0; i < params->cArgs; ++i) {
            values.push_back(params->rgvarg[i].lVal);
        }
        // With cNamedArgs at 0 the range is empty, also for a null array, and whatever an earlier
        // call left in named is gone.
        named.assign(params->rgdispidNamedArgs, params->rgdispidNamedArgs + params->cNamedArgs);
        return answer;
    }

    // Set by a test before the call to choose what Invoke returns.
    HRESULT answer = S_OK;
    DISPID seenId = 0;
    IID seenRiid{};
    LCID seenLcid = 0;
    WORD seenFlags = 0;
    VARIANT* seenResult = nullptr;
    EXCEPINFO* seenExcepInfo = nullptr;
    UINT* seenArgErr = nullptr;
    std::vector<LONG> values;  // in the order Invoke saw them
    std::vector<DISPID> named;
};

// Makes VT_I4 arguments that hold 1 to count in the caller's order, so a value tells its position:
// numbers(3) holds 1, 2, 3.
std::vector<VARIANT> numbers(LONG count)
{
    std::vector<VARIANT> args(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        args[static_cast<std::size_t>(i)].vt = VT_I4;
        args[static_cast<std::size_t>(i)].lVal = i + 1;
    }
    return args;
}

TEST(DispatchCall, ArgumentsArriveReversedForEveryCount)
{
    // 9 and more go beyond the arguments kept on the stack.
    for (LONG count : {0, 1, 3, 8, 9, 20}) {
        SCOPED_TRACE(count);
        RecordingDispatch target;
        std::vector<VARIANT> args = numbers(count);
        ASSERT_EQ(invoke(&target, 42, DISPATCH_METHOD, args, nullptr), S_OK);
        std::vector<LONG> expected;
        // rgvarg holds the last argument first, so a count of 3 expects 3, 2, 1, and a count of 0
        // expects nothing.
        for (LONG i = count; i >= 1; --i) {
            expected.push_back(i);
        }
        EXPECT_EQ(target.values, expected);
        EXPECT_TRUE(target.named.empty());
        if (count > 0) {
            EXPECT_EQ(args.front().lVal, 1);  // the caller's array is untouched
        }
    }
}

TEST(DispatchCall, PassesTheCallThroughAndReturnsTheAnswer)
{
    RecordingDispatch target;
    // A failure code, so that a helper answering with a success of its own would be noticed.
    target.answer = DISP_E_EXCEPTION;
    std::vector<VARIANT> args = numbers(2);
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excepInfo{};
    UINT argErr = 0;
    // The id, locale, flags and three pointers all differ from the recorder's initial values, so
    // one that got lost on the way fails its comparison below.
    EXPECT_EQ(invoke(&target, 7, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, &result, 0x0809, &excepInfo, &argErr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(target.seenId, 7);
    EXPECT_EQ(target.seenRiid, IID_NULL);
    EXPECT_EQ(target.seenLcid, 0x0809u);
    EXPECT_EQ(target.seenFlags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    EXPECT_EQ(target.seenResult, &result);
    EXPECT_EQ(target.seenExcepInfo, &excepInfo);
    EXPECT_EQ(target.seenArgErr, &argErr);
}

TEST(DispatchCall, APropertyPutNamesItsLastArgument)
{
    // Both kinds of put have to mark the new value with DISPID_PROPERTYPUT; the index before it
    // stays positional and gets no name.
    for (WORD flags : {DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF}) {
        RecordingDispatch target;
        std::vector<VARIANT> args = numbers(2);  // an index, then the value
        ASSERT_EQ(invoke(&target, 3, flags, args, nullptr), S_OK);
        EXPECT_EQ(target.named, std::vector<DISPID>{DISPID_PROPERTYPUT});
        EXPECT_EQ(target.values, (std::vector<LONG>{2, 1}));  // the value first, where the named argument goes
    }
}

TEST(DispatchCall, ByReferenceArgumentsPointAtTheCallersVariables)
{
    LONG code = 0;
    BSTR text = nullptr;
    VARIANT info;
    VariantInit(&info);
    VARIANT_BOOL flag = VARIANT_FALSE;
    // The Boolean row states its type because VARIANT_BOOL is a short in C++, so the pointer alone
    // could not tell VT_BOOL from VT_I2.
    const struct {
        VARIANT argument;
        VARTYPE vt;
        void* target;
    } cases[] = {
        {byReference(&code), VT_BYREF | VT_I4, &code},
        {byReference(&text), VT_BYREF | VT_BSTR, &text},
        {byReference(&info), VT_BYREF | VT_VARIANT, &info},
        {byReference(VT_BOOL, &flag), VT_BYREF | VT_BOOL, &flag},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.argument.vt, c.vt);
        EXPECT_EQ(c.argument.byref, c.target);
    }
}

TEST(DispatchCall, NullTargetIsRefused)
{
    // There is no object to ask, so the helper has to answer by itself.
    EXPECT_EQ(invoke(nullptr, 1, DISPATCH_METHOD, {}, nullptr), E_POINTER);
}

TEST(DispatchCall, ClearExcepInfoFreesAndZeroes)
{
    EXCEPINFO excepInfo{};
    // The structure owns these three strings, as after a failing Invoke, whose caller has to free
    // them.
    excepInfo.bstrSource = SysAllocString(u"source");
    excepInfo.bstrDescription = SysAllocString(u"description");
    excepInfo.bstrHelpFile = SysAllocString(u"help");
    excepInfo.scode = E_FAIL;
    clearExcepInfo(&excepInfo);  // a leak here shows under the sanitizer build
    EXPECT_EQ(excepInfo.bstrSource, nullptr);
    EXPECT_EQ(excepInfo.bstrDescription, nullptr);
    EXPECT_EQ(excepInfo.bstrHelpFile, nullptr);
    EXPECT_EQ(excepInfo.scode, 0);
    // A null pointer has to be accepted as well; returning from the call is the whole check.
    clearExcepInfo(nullptr);
}

}  // namespace
