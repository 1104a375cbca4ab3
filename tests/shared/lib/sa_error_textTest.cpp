// Reading error chains: the failed result of each link, the chain text the error log writes, the
// one-line error text, and chains that lead back to themselves.
#include <gtest/gtest.h>

#include <ostream>
#include <source_location>
#include <string>

#include "platform/com/Utf.h"
#include "shared/lib/sa_error.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using namespace sa_error::test;

// The severity bit is set in both codes, so FAILED holds for them. Their facility is 4, the range
// in which an interface defines codes of its own.
constexpr HRESULT qxErrTableNotFound = static_cast<HRESULT>(0x80042016u);
constexpr HRESULT qxErrServerUnavailable = static_cast<HRESULT>(0x80041001u);

// Three public methods, each in its own unit, as the frame of a call has them: the innermost
// raises a rule of its own, each caller chains it through its outgoing call. Each raises at a
// place of its own, named here so the texts can show its line.
const std::source_location findTablePlace = std::source_location::current();
// The three places must stay on separate lines. An entry shows its place only by line number, so
// two places on one line could not be told apart in the chain text.
const std::source_location addFieldPlace = std::source_location::current();
const std::source_location refreshReportPlace = std::source_location::current();

// The line as decimal UTF-16 digits, the form a chain entry puts between its brackets. Taking it
// from the place itself keeps the expected texts right when lines are added above.
std::u16string chainLineText(const std::source_location& where)
{
    return platform::com::utf8ToUtf16(std::to_string(where.line()));
}

// Throws and catches within one method, because an exception must not leave a COM method. The
// caller receives the bare code, while the description and the place travel in the thread's error
// information.
HRESULT findTable()
{
    try {
        sa_error::ThrowErrorText(0x409, qxErrTableNotFound, u"The table you are searching for does not exist.",
                                 "databasecontroller", nullptr, findTablePlace);
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

HRESULT addField()
{
    try {
        // Call turns the failed code of findTable back into a thrown _com_error and adds an entry
        // with this unit and place. The return below is therefore reached only when the inner call
        // succeeds.
        sa_error::Call(
            "datadefcontroller", [] { return findTable(); }, addFieldPlace);
        return S_OK;
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

HRESULT refreshReport()
{
    try {
        // The same step once more, one level further out. The error information left by addField
        // already holds two entries, and this one goes in front of them.
        sa_error::Call(
            "reportsource", [] { return addField(); }, refreshReportPlace);
        return S_OK;
    } catch (const _com_error& error) {
        return sa_error::ErrorToHResult(error);
    }
}

// What a client of refreshReport holds: the code and the thread's error information.
_com_error clientError(HRESULT hr)
{
    // hr has to come from the call just made. The error information belongs to the thread, not to
    // the code, so another failing call in between could leave a description that does not fit hr.
    return _com_error(hr, takeThreadError());
}

using ChainTextTest = ErrorTest;

TEST_F(ChainTextTest, AnErrorPassedThroughThreeMethodsGivesThreeEntriesInnermostLast)
{
    const HRESULT hr = refreshReport();
    ASSERT_EQ(hr, qxErrTableNotFound);
    // One head serves all three entries: the code passes outward unchanged, and all three methods
    // run in the same module. Flags 7 is 4 + 2 + 1, so an entry has its location line, then module
    // and code, then the description.
    const std::u16string head = sa_error::GetModuleFileTitle() + u": 0x80042016\n";
    const std::u16string description = u"The table you are searching for does not exist.";

    // The outer two methods have no text of their own, so their entries repeat the innermost
    // description. A blank line stands between entries, and none follows the last one.
    EXPECT_EQ(sa_error::FormatErrorChainText(clientError(hr), 7),
              u"reportsource (" + chainLineText(refreshReportPlace) + u")\n" + head + description + u"\n\n" +      //
                  u"datadefcontroller (" + chainLineText(addFieldPlace) + u")\n" + head + description + u"\n\n" +  //
                  u"databasecontroller (" + chainLineText(findTablePlace) + u")\n" + head + description);
}

// One combination of the flag bits. Bit 1 adds the code, bit 2 the source and bit 4 the unit with
// its line; the description is written whatever the flags are.
struct FlagsCase {
    unsigned flags;
    std::u16string outerHead;  // what comes before the description in each entry
    std::u16string innerHead;
};

void PrintTo(const FlagsCase& c, std::ostream* out)
{
    *out << "flags " << c.flags;
}

class ChainTextFlags : public ErrorTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(ChainTextFlags, EachFlagAddsItsPart)
{
    // The unit and line given here are what flag 4 prints, as in "remoteagent (5)". The two
    // results differ in every part, so a part taken from the wrong link would show.
    const ComPtr<IPQXResultInfo> inner = newResult(qxErrServerUnavailable, u"inner text", u"remoteagent", 5);
    const ComPtr<IPQXResultInfo> outer = newResult(E_FAIL, u"outer text", u"reportsource", 6);
    // Sources set by hand make the texts for flag 2 fixed ones that do not depend on the name of
    // the test module.
    outer->put_Source(ComBstr(u"libtolvark.so").get());
    inner->put_Source(ComBstr(u"agent.so").get());
    outer->put_InnerResultInfo(inner.get());

    const _com_error error(E_FAIL, outer.as<IErrorInfo>(IID_IErrorInfo));
    EXPECT_EQ(sa_error::FormatErrorChainText(error, GetParam().flags),
              GetParam().outerHead + u"outer text\n\n" + GetParam().innerHead + u"inner text");
}

// Source and code share one line when both are asked for, as flags 3 shows with "agent.so:
// 0x80041001". The location has a line to itself, so flags 5 gives two lines before the
// description. 0x80004005 is E_FAIL.
INSTANTIATE_TEST_SUITE_P(Flags, ChainTextFlags,
                         ::testing::Values(FlagsCase{0, u"", u""}, FlagsCase{1, u"0x80004005\n", u"0x80041001\n"},
                                           FlagsCase{2, u"libtolvark.so\n", u"agent.so\n"},
                                           FlagsCase{3, u"libtolvark.so: 0x80004005\n", u"agent.so: 0x80041001\n"},
                                           FlagsCase{4, u"reportsource (6)\n", u"remoteagent (5)\n"},
                                           FlagsCase{5, u"reportsource (6)\n0x80004005\n",
                                                     u"remoteagent (5)\n0x80041001\n"}));

TEST_F(ChainTextTest, APlainErrorObjectChainedAsInnerIsWrappedWithoutALocation)
{
    const ComPtr<ICreateErrorInfo> create = plainError(u"Jet", u"Disk full").as<ICreateErrorInfo>(IID_ICreateErrorInfo);
    constexpr GUID jetGuid = platform::com::guid("{0B7E5C1D-2A44-4F0E-9D31-6E8A5F2C7B90}");
    // A modifiable string, because SetHelpFile takes a pointer to non-const characters and a
    // literal could not be passed.
    std::u16string helpFile = u"jet.hlp";
    create->SetGUID(jetGuid);
    create->SetHelpFile(helpFile.data());
    create->SetHelpContext(17);
    const ComPtr<IErrorInfo> plain = create.as<IErrorInfo>(IID_IErrorInfo);

    // Behaves as a foreign COM method does: it leaves a standard error object on the thread and
    // returns a failure code. IErrorInfo has no field for a code, so the returned value is the
    // only source of it.
    const auto failWithThePlainError = [&] {
        SetErrorInfo(0, plain.get());
        return E_OUTOFMEMORY;
    };
    const std::source_location here = std::source_location::current();
    const _com_error error = raised([&] { sa_error::Call("datadefcontroller", failWithThePlainError, here); });

    const ComPtr<IPQXResultInfo> wrapped = innerOf(*resultOf(error.ErrorInfo()));
    ASSERT_TRUE(wrapped);
    // The inner link is a new object and not the plain one itself. Its code is the E_OUTOFMEMORY
    // that the call returned.
    EXPECT_NE(identityOf(wrapped.get()), identityOf(plain.get()));
    EXPECT_EQ(codeOf(*wrapped), E_OUTOFMEMORY);
    // An empty unit and line -1 together mark a result whose place is not known.
    EXPECT_EQ(textOf(&IPQXResultInfo::get_SourceFile, *wrapped), u"");
    EXPECT_EQ(lineOf(*wrapped), -1);
    const ComPtr<IErrorInfo> wrappedInfo = wrapped.as<IErrorInfo>(IID_IErrorInfo);
    // The wrapper has to carry over the rest of the plain object too: its GUID, help context and
    // help file.
    GUID guid{};
    DWORD context = 0;
    ComBstr text;
    EXPECT_EQ(wrappedInfo->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, jetGuid);
    EXPECT_EQ(wrappedInfo->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 17u);
    EXPECT_EQ(wrappedInfo->GetHelpFile(text.receive()), S_OK);
    EXPECT_EQ(text.view(), u"jet.hlp");

    // Flag 4 is set, yet the inner entry starts at once with its source, because an unknown place
    // gets no location line. The outer entry takes over the description "Disk full" but keeps the
    // module as its source.
    EXPECT_EQ(sa_error::FormatErrorChainText(error, 7), u"datadefcontroller (" + chainLineText(here) + u")\n" +
                                                            sa_error::GetModuleFileTitle() +
                                                            u": 0x8007000E\nDisk full\n\nJet: 0x8007000E\nDisk full");
}

TEST_F(ChainTextTest, FindFailedResultTakesTheFirstFailedMemberOfAResultsList)
{
    const ComPtr<IPQXResultInfo> ok = newResult(S_OK, u"fine");
    const ComPtr<IPQXResultInfo> first = newResult(qxErrServerUnavailable, u"first failure");
    const ComPtr<IPQXResultInfo> second = newResult(E_FAIL, u"second failure");
    ComPtr<IPQXResultInfo> withFailures;
    ComPtr<IPQXResultInfo> allFine;
    // The successful member stands first, so the search has to go by each member's code and not
    // simply take the head of the list. With two failures after it, the order decides and the
    // first one wins.
    ASSERT_EQ(ReplyWithResults::Create(nullptr, IPQXResultInfo::iid, withFailures.putVoid(), E_FAIL, u"reply",
                                       std::vector{ok, first, second}),
              S_OK);
    ASSERT_EQ(
        ReplyWithResults::Create(nullptr, IPQXResultInfo::iid, allFine.putVoid(), S_OK, u"reply", std::vector{ok, ok}),
        S_OK);

    EXPECT_EQ(sa_error::FindFailedResult(withFailures.get()), first);
    // With no failed member in the list, the search falls back to the reply itself.
    EXPECT_EQ(sa_error::FindFailedResult(allFine.get()), allFine);
    EXPECT_EQ(sa_error::FindFailedResult(second.get()), second) << "without a list, the result itself";
    EXPECT_FALSE(sa_error::FindFailedResult(nullptr));
    EXPECT_EQ(sa_error::FindFailedResultOfError(withFailures.as<IErrorInfo>(IID_IErrorInfo).get()), nullptr)
        << "the stand-in is no error object";
    EXPECT_EQ(sa_error::FindFailedResultOfError(second.as<IErrorInfo>(IID_IErrorInfo).get()), second);
    EXPECT_FALSE(sa_error::FindFailedResultOfError(plainError(u"Jet", u"Disk full").get()));

    // In a chain, the reply's entry is its failed member.
    const ComPtr<IPQXResultInfo> outer = newResult(E_FAIL, u"request failed", u"reportsource", 70);
    outer->put_InnerResultInfo(withFailures.get());
    // The reply's own text "reply" does not appear, since its failed member takes its place. That
    // member was made without a unit, so even with flag 4 its entry is the bare description.
    EXPECT_EQ(sa_error::FormatErrorChainText(_com_error(E_FAIL, outer.as<IErrorInfo>(IID_IErrorInfo)), 4),
              u"reportsource (70)\nrequest failed\n\nfirst failure");
}

TEST_F(ChainTextTest, AChainThatLeadsBackToItselfEndsAtTheRepeatedError)
{
    const ComPtr<IPQXResultInfo> a = newResult(E_FAIL, u"a", u"unit_a", 1);
    const ComPtr<IPQXResultInfo> b = newResult(E_FAIL, u"b", u"unit_b", 2);
    // The chain now runs a, b, a and so on without end. The formatter has to notice that it has
    // met a before, or the walk would not stop.
    a->put_InnerResultInfo(b.get());
    b->put_InnerResultInfo(a.get());
    const _com_error error(E_FAIL, a.as<IErrorInfo>(IID_IErrorInfo));
    EXPECT_EQ(sa_error::FormatErrorChainText(error, 0), u"a\n\nb");
    // The innermost description is that of the last link before the repeat, here b.
    EXPECT_EQ(sa_error::FormatErrorText(error, 0), u"b");

    // The shortest loop, a link that is its own inner result. b must still be written once.
    b->put_InnerResultInfo(b.get());
    EXPECT_EQ(sa_error::FormatErrorChainText(error, 0), u"a\n\nb");

    // Broken again, so the objects can go.
    b->put_InnerResultInfo(nullptr);
}

TEST_F(ChainTextTest, ErrorTextHasTheOuterSourceAndCodeAndTheInnermostDescription)
{
    // The empty description is the point here: the innermost link has nothing to say, so the text
    // must come from the nearest link outside it that has one.
    const ComPtr<IPQXResultInfo> innermost = newResult(E_OUTOFMEMORY, u"", u"rowsetcontroller", 3);
    const ComPtr<IPQXResultInfo> middle = newResult(qxErrServerUnavailable, u"The server is not there.", u"agent", 2);
    const ComPtr<IPQXResultInfo> outer = newResult(E_FAIL, u"Refresh failed.", u"reportsource", 1);
    outer->put_Source(ComBstr(u"libtolvark.so").get());
    outer->put_InnerResultInfo(middle.get());
    middle->put_InnerResultInfo(innermost.get());
    const _com_error error(E_FAIL, outer.as<IErrorInfo>(IID_IErrorInfo));

    // Source and code come from the outer error, the description from the middle one. The outer
    // text "Refresh failed." is dropped in favour of the deeper one.
    EXPECT_EQ(sa_error::FormatErrorText(error, 3), u"libtolvark.so: 0x80004005\nThe server is not there.");
    EXPECT_EQ(sa_error::FormatErrorText(error, 0), u"The server is not there.");
    // A plain error object supplies source and description, while the code comes from the
    // _com_error around it.
    EXPECT_EQ(sa_error::FormatErrorText(_com_error(E_FAIL, plainError(u"Jet", u"Disk full")), 3),
              u"Jet: 0x80004005\nDisk full");
    // Without an error object there is no source to name, so the head is the code alone even with
    // flags 3, and the system's message for the code serves as the description.
    EXPECT_EQ(sa_error::FormatErrorText(_com_error(E_POINTER), 3), u"0x80004003\nInvalid pointer");
}

}  // namespace
