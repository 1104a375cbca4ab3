// ThrowIfFailed: quiet on success codes; a failure raised at the caller's unit and line, chaining
// the error information the failing call left.
#include "shared/lib/throwiffailed.h"

#include <gtest/gtest.h>

#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace sa_error::test;

using ThrowIfFailedTest = ErrorTest;

TEST_F(ThrowIfFailedTest, SuccessCodesPassQuietly)
{
    EXPECT_NO_THROW(tolvark::ThrowIfFailed("datadefcontroller", S_OK));
    EXPECT_NO_THROW(tolvark::ThrowIfFailed("datadefcontroller", S_FALSE));
}

TEST_F(ThrowIfFailedTest, AFailureIsRaisedAtTheCallersPlaceWithTheCallsErrorInside)
{
    // The failing call left its own error on the thread.
    EXPECT_EQ(sa_error::ReportErrorText(0x400, E_INVALIDARG, u"the model refused", "model"), E_INVALIDARG);
    const LONG callLine = __LINE__ + 2;  // the line of the call below
    try {
        tolvark::ThrowIfFailed("datadefcontroller", E_INVALIDARG);
        FAIL() << "nothing raised";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
        const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
        ASSERT_TRUE(result);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"datadefcontroller");
        EXPECT_EQ(lineOf(*result), callLine) << "the caller's own line";
        const ComPtr<IPQXResultInfo> inner = innerOf(*result);
        ASSERT_TRUE(inner);
        EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *inner), u"the model refused");
        EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *inner), u"model");
    }
}

}  // namespace
