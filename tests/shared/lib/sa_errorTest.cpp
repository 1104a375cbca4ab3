// Raising and reporting errors: what error object each call leaves, how errors are chained, and
// the fallback to the plain error object when ResultInfo cannot be created.
#include "shared/lib/sa_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <source_location>
#include <string>

#include "platform/com/Utf.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace sa_error::test;

constexpr HRESULT qxErrFieldNotFound = static_cast<HRESULT>(0x80042002u);
constexpr HRESULT qxErrTableNotFound = static_cast<HRESULT>(0x80042016u);
constexpr HRESULT qxErrCancelled = static_cast<HRESULT>(0x80041002u);

using SaErrorTest = ErrorTest;

// The line an error records for a location.
LONG recordedLineOf(const std::source_location& where)
{
    // source_location counts in an unsigned type while get_Line gives a LONG; the cast lets the
    // two be compared without a sign mismatch.
    return static_cast<LONG>(where.line());
}

TEST_F(SaErrorTest, ReportErrorLeavesAResultInfoWithUnitAndTheCallersLine)
{
    // No location is passed, so the line recorded has to be that of this call. The statement after
    // it computes that line as its own number minus one, so nothing may be put between the two.
    const HRESULT hr = sa_error::ReportError(0x400, E_POINTER, "requestcontext");
    const LONG callLine = __LINE__ - 1;
    EXPECT_EQ(hr, E_POINTER);

    const ComPtr<IErrorInfo> error = takeThreadError();
    const ComPtr<IPQXResultInfo> result = resultOf(error.get());
    ASSERT_TRUE(result);
    EXPECT_EQ(codeOf(*result), E_POINTER);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"requestcontext");
    EXPECT_EQ(lineOf(*result), callLine);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result), u"Invalid pointer");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Source, *result), sa_error::GetModuleFileTitle());
    EXPECT_FALSE(innerOf(*result));
    GUID guid{};
    // A GUID_NULL answer means that the error names no interface as its origin.
    EXPECT_EQ(error->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, GUID_NULL);
}

struct IdCase {
    HRESULT hr;
    UINT id;
    std::u16string description;
};

void PrintTo(const IdCase& c, std::ostream* out)
{
    *out << "id " << c.id;
}

class MessageIdTest : public ErrorTest, public ::testing::WithParamInterface<IdCase> {};

// Sends each case down both paths: ThrowErrorId carries the error object in the exception, while
// ReportErrorId returns the code and leaves the object on the thread. Both must give the same
// description.
TEST_P(MessageIdTest, RaisedAndReportedErrorsCarryTheMessageOfTheIdOrTheSystemTextForZero)
{
    const IdCase& c = GetParam();
    const _com_error thrown = raised([&] { sa_error::ThrowErrorId(0x409, c.hr, c.id, "datadefcontroller"); });
    EXPECT_EQ(thrown.Error(), c.hr);
    // Checked first because the next line dereferences the pointer; ASSERT_TRUE leaves the test if
    // it is null.
    ASSERT_TRUE(resultOf(thrown.ErrorInfo()));
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *resultOf(thrown.ErrorInfo())), c.description);

    // Captured once and passed in, so the expected line is known without tying the check to the
    // layout of the source.
    const std::source_location here = std::source_location::current();
    EXPECT_EQ(sa_error::ReportErrorId(0x409, c.hr, c.id, "datadefcontroller", here), c.hr);
    const ComPtr<IPQXResultInfo> reported = resultOf(takeThreadError().get());
    ASSERT_TRUE(reported);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *reported), c.description);
    EXPECT_EQ(lineOf(*reported), recordedLineOf(here));
}

// A nonzero id takes its message from the string table, and id 0 takes the system text of the
// HRESULT. 0x80041234 has no system text, so its description is built from the code itself.
INSTANTIATE_TEST_SUITE_P(Ids, MessageIdTest,
                         ::testing::Values(IdCase{qxErrFieldNotFound, 16957, u"Database Field Not Found"},
                                           IdCase{E_INVALIDARG, 0, u"The parameter is incorrect."},
                                           IdCase{static_cast<HRESULT>(0x80041234u), 0, u"Unknown error 0x80041234"}));

TEST_F(SaErrorTest, ThrowErrorTextChainsAResultInfoInnerErrorAsItIs)
{
    const _com_error inner =
        raised([] { sa_error::ThrowErrorText(0x400, qxErrTableNotFound, u"No such table", "databasecontroller"); });
    // A null text asks for the system text of the code, here "Unspecified error" for E_FAIL.
    const _com_error outer = raised([&] { sa_error::ThrowErrorText(0x400, E_FAIL, nullptr, "reportsource", &inner); });

    EXPECT_EQ(outer.Error(), E_FAIL);
    const ComPtr<IPQXResultInfo> result = resultOf(outer.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result), u"Unspecified error");
    // COM promises equal pointers for one object only when both come from QueryInterface for
    // IUnknown. Pointers to two different interfaces may differ even on the same object, so
    // identities are compared.
    EXPECT_EQ(identityOf(innerOf(*result).get()), identityOf(inner.ErrorInfo()));
}

TEST_F(SaErrorTest, SuccessCodesAreNeverRaised)
{
    const ComPtr<IPQXResultInfo> succeeded = newResult(S_OK, u"done");
    // Every entry offers a success code or no object at all, and each must come out as E_FAIL;
    // otherwise a caller could catch an error whose code says success. The order matters: the
    // first three build an error object, and the loop below relies on their index.
    const std::function<void()> raises[] = {
        [] { sa_error::ThrowErrorText(0x400, S_FALSE, u"text", "sa_error"); },
        [] { sa_error::ThrowErrorId(0x400, S_OK, 0, "sa_error"); },
        [] { sa_error::RethrowWithLocation("sa_error", _com_error(S_FALSE)); },
        [] { sa_error::RethrowWithLocation("", _com_error(S_OK)); },
        [] { sa_error::ThrowErrorObject(nullptr); },
        [&] { sa_error::ThrowErrorObject(succeeded.get()); },
    };
    for (std::size_t i = 0; i < std::size(raises); ++i) {
        // If nothing is thrown, raised records a failure and returns S_OK, so the check below
        // fails as well and names the case.
        const _com_error error = raised(raises[i]);
        EXPECT_EQ(error.Error(), E_FAIL) << "case " << i;
        if (i < 3) {  // the cases that build an error object record the code raised
            const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
            ASSERT_TRUE(result) << "case " << i;
            EXPECT_EQ(codeOf(*result), E_FAIL) << "case " << i;
        }
    }
}

TEST_F(SaErrorTest, ThrowErrorObjectRaisesTheObjectsOwnCodeWithTheObject)
{
    const ComPtr<IPQXResultInfo> cancelled = newResult(qxErrCancelled, u"Operation was cancelled.");
    // No HRESULT is passed: the code thrown is the one read from the object.
    const _com_error error = raised([&] { sa_error::ThrowErrorObject(cancelled.get()); });
    EXPECT_EQ(error.Error(), qxErrCancelled);
    EXPECT_EQ(identityOf(error.ErrorInfo()), identityOf(cancelled.get()));
}

TEST_F(SaErrorTest, CheckHResultDoesNothingForSuccessCodes)
{
    // S_FALSE is 1, a success code, so a test for S_OK alone would wrongly raise it.
    for (HRESULT hr : {S_OK, S_FALSE}) {
        const ComPtr<IErrorInfo> earlier = plainError(u"Jet", u"earlier");
        SetErrorInfo(0, earlier.get());
        EXPECT_NO_THROW(sa_error::CheckHResult("groupcontroller", hr, u"GroupPath"));
        // Taking the error also clears the thread, so the second round starts without the first
        // one's object.
        EXPECT_EQ(takeThreadError(), earlier) << "the thread's error information is left alone";
    }
}

TEST_F(SaErrorTest, CheckHResultNamesTheComponentAndChainsTheThreadsErrorInformation)
{
    // A plain error object has a source and a description but no HRESULT, which decides what code
    // the inner result gets further down.
    SetErrorInfo(0, plainError(u"Jet", u"Disk full").get());
    const std::source_location here = std::source_location::current();
    const _com_error error =
        raised([&] { sa_error::CheckHResult("groupcontroller", E_OUTOFMEMORY, u"GroupPath", here); });

    EXPECT_EQ(error.Error(), E_OUTOFMEMORY);
    const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
    ASSERT_TRUE(result);
    // The system text of the code, then " - " and the component name given in the call.
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result),
              u"Not enough memory resources are available to complete this operation. - GroupPath");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"groupcontroller");
    EXPECT_EQ(lineOf(*result), recordedLineOf(here));
    const ComPtr<IPQXResultInfo> inner = innerOf(*result);
    ASSERT_TRUE(inner);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *inner), u"Disk full");
    // The chained object had no code of its own, so its result takes that of the failed call.
    EXPECT_EQ(codeOf(*inner), E_OUTOFMEMORY);
    EXPECT_FALSE(takeThreadError()) << "the chained error information was taken from the thread";
}

TEST_F(SaErrorTest, RethrowWithLocationRecordsTheNewLocationAndChainsTheCaughtError)
{
    const _com_error caught =
        raised([] { sa_error::ThrowErrorText(0x400, qxErrTableNotFound, u"No such table", "databasecontroller"); });

    const std::source_location here = std::source_location::current();
    // Builds a new result that repeats the caught code and description under the new unit and
    // line, then hangs the caught object below it as the inner error.
    const _com_error located = raised([&] { sa_error::RethrowWithLocation("reportsource", caught, here); });
    EXPECT_EQ(located.Error(), qxErrTableNotFound);
    const ComPtr<IPQXResultInfo> result = resultOf(located.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result), u"No such table");
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *result), u"reportsource");
    EXPECT_EQ(lineOf(*result), recordedLineOf(here));
    EXPECT_EQ(identityOf(innerOf(*result).get()), identityOf(caught.ErrorInfo()));

    // With an empty unit there is no location to add: the same error goes on, down to the same
    // error object, and the chain does not grow.
    const _com_error unchanged = raised([&] { sa_error::RethrowWithLocation("", caught); });
    EXPECT_EQ(unchanged.Error(), qxErrTableNotFound);
    EXPECT_EQ(unchanged.ErrorInfo(), caught.ErrorInfo());
}

TEST_F(SaErrorTest, RethrowWithLocationOfACodeAloneDescribesItWithTheSystemText)
{
    // This error has a code but no error object, so there is no description to copy and nothing to
    // chain.
    const _com_error located =
        raised([] { sa_error::RethrowWithLocation("reportsource", _com_error(E_ACCESSDENIED)); });
    const ComPtr<IPQXResultInfo> result = resultOf(located.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_Description, *result), u"Access is denied.");
    EXPECT_FALSE(innerOf(*result));
}

TEST_F(SaErrorTest, ErrorToHResultPublishesTheErrorObject)
{
    const _com_error error = raised([] { sa_error::ThrowErrorText(0x400, E_INVALIDARG, nullptr, "sa_error"); });
    // Turns an exception back into the COM convention at the edge of a method: the code is
    // returned, and the object itself, not a copy, is left on the thread for the caller.
    EXPECT_EQ(sa_error::ErrorToHResult(error), E_INVALIDARG);
    EXPECT_EQ(takeThreadError().get(), error.ErrorInfo());
}

TEST_F(SaErrorTest, WithoutResultInfoThePlainErrorObjectKeepsDescriptionAndSource)
{
    // Must outlive the report below: while it is registered, creating a ResultInfo fails with
    // REGDB_E_CLASSNOTREG although the fixture's class object is registered too.
    const ClassObjectRegistration hidden(unavailableClassObject());

    EXPECT_EQ(sa_error::ReportErrorText(0x400, E_FAIL, u"Could not open the report.", "reportsource"), E_FAIL);
    const ComPtr<IErrorInfo> error = takeThreadError();
    ASSERT_TRUE(error);
    // The object does not answer for IPQXResultInfo, which shows that the fallback was taken.
    EXPECT_FALSE(resultOf(error.get()));
    ComBstr text;
    EXPECT_EQ(error->GetDescription(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"Could not open the report.");
    EXPECT_EQ(error->GetSource(text.receive()), S_OK);
    EXPECT_EQ(text.view(), sa_error::GetModuleFileTitle());

    // A plain object records neither unit nor line, so the text starts at the module title. The
    // code shown, 0x80004005, is the E_FAIL passed to _com_error here.
    EXPECT_EQ(sa_error::FormatErrorChainText(_com_error(E_FAIL, error), 7),
              sa_error::GetModuleFileTitle() + u": 0x80004005\nCould not open the report.");
}

TEST_F(SaErrorTest, OutgoingCallDoesNotChainErrorInformationLeftByAnEarlierCall)
{
    // Left on the thread before the call begins. CheckHResult alone would chain it, as an earlier
    // test shows, so Call has to keep it out of the new error.
    SetErrorInfo(0, plainError(u"Jet", u"stale: from an earlier call").get());

    const std::source_location here = std::source_location::current();
    const _com_error error = raised([&] {
        sa_error::Call(
            "reportsource", [] { return E_ACCESSDENIED; }, here);
    });

    EXPECT_EQ(error.Error(), E_ACCESSDENIED);
    const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
    ASSERT_TRUE(result);
    EXPECT_FALSE(innerOf(*result));
    // One level of the chain: unit and line, then module title and code, then the description. No
    // second level follows, since nothing was chained.
    EXPECT_EQ(sa_error::FormatErrorChainText(error, 7),
              u"reportsource (" + platform::com::utf8ToUtf16(std::to_string(here.line())) + u")\n" +
                  sa_error::GetModuleFileTitle() + u": 0x80070005\nAccess is denied.");
}

TEST_F(SaErrorTest, OutgoingCallChainsTheErrorInformationTheCallSetAndPassesSuccessCodesOn)
{
    const _com_error error = raised([] {
        sa_error::Call("reportsource", [] {
            // Runs inside the outgoing call, so the error it leaves on the thread belongs to that
            // call and must become the inner error.
            return sa_error::ReportErrorText(0x400, qxErrTableNotFound, u"No such table", "databasecontroller");
        });
    });
    const ComPtr<IPQXResultInfo> result = resultOf(error.ErrorInfo());
    ASSERT_TRUE(result);
    const ComPtr<IPQXResultInfo> inner = innerOf(*result);
    ASSERT_TRUE(inner);
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *inner), u"databasecontroller");

    // Starts as a failure code so that the S_FALSE checked below can only have come from Call,
    // which must not flatten it to S_OK.
    HRESULT passed = E_FAIL;
    EXPECT_NO_THROW(passed = sa_error::Call("reportsource", [] { return S_FALSE; }));
    EXPECT_EQ(passed, S_FALSE);
}

}  // namespace
