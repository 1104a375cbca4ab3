// The system texts of result codes: the exception's message and GetSystemMessage.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "shared/lib/sa_error.h"
#include "tests/shared/lib/sa_errorTestSupport.h"

namespace {

using sa_error::test::plainError;

// The text belongs to the call under test as much as to the code: 0x80041234 is unknown to
// GetSystemMessage, while a _com_error message numbers codes of that range.
struct CodeText {
    HRESULT hr;
    std::u16string text;
};

// GoogleTest finds this overload by the argument's namespace and names a failed case by its code
// instead of by raw bytes.
void PrintTo(const CodeText& c, std::ostream* out)
{
    *out << std::hex << "0x" << static_cast<std::uint32_t>(c.hr);
}

class SystemMessage : public ::testing::TestWithParam<CodeText> {};

TEST_P(SystemMessage, IsTheEnglishTextInEveryLanguageOrUnknownErrorInUpperCaseHex)
{
    for (LANGID langId : {LANGID{0x400}, LANGID{0x409}, LANGID{0x421}}) {
        EXPECT_EQ(sa_error::GetSystemMessage(langId, GetParam().hr), GetParam().text) << "LANGID " << langId;
    }
}

// The hex digits are upper case and not padded, so 0x00041001 reads 0x41001.
INSTANTIATE_TEST_SUITE_P(Codes, SystemMessage,
                         ::testing::Values(CodeText{E_POINTER, u"Invalid pointer"},
                                           CodeText{E_INVALIDARG, u"The parameter is incorrect."},
                                           CodeText{static_cast<HRESULT>(0x80041234u), u"Unknown error 0x80041234"},
                                           CodeText{static_cast<HRESULT>(0x8BADF00Du), u"Unknown error 0x8BADF00D"},
                                           CodeText{0x00041001, u"Unknown error 0x41001"}));

class ExceptionMessage : public ::testing::TestWithParam<CodeText> {};

TEST_P(ExceptionMessage, NumbersComponentCodesWithoutSystemText)
{
    EXPECT_EQ(_com_error(GetParam().hr).ErrorMessage(), GetParam().text);
}

// The number is the low word less 0x200: 0x80042016 gives 0x2016 - 0x200 = 0x1E16 = 7702. A low
// word below 0x200 (0x800401FF) or another facility (0x80050001) gets the unknown text instead.
// System text goes first: CONNECT_E_NOCONNECTION is 0x80040200 and would otherwise be #0.
INSTANTIATE_TEST_SUITE_P(Codes, ExceptionMessage,
                         ::testing::Values(CodeText{E_POINTER, u"Invalid pointer"},
                                           CodeText{CONNECT_E_NOCONNECTION, u"No connection exists for this cookie."},
                                           CodeText{static_cast<HRESULT>(0x80040205u), u"IDispatch error #5"},
                                           CodeText{static_cast<HRESULT>(0x80042016u), u"IDispatch error #7702"},
                                           CodeText{static_cast<HRESULT>(0x8004FFFFu), u"IDispatch error #65023"},
                                           CodeText{static_cast<HRESULT>(0x800401FFu), u"Unknown error 0x800401FF"},
                                           CodeText{static_cast<HRESULT>(0x80050001u), u"Unknown error 0x80050001"}));

TEST(ComError, DescriptionComesFromTheErrorObject)
{
    EXPECT_EQ(_com_error(E_FAIL, plainError(u"Jet", u"Disk full")).Description(), u"Disk full");
    // Without an error object the description is empty, and nothing is made up from the code.
    EXPECT_EQ(_com_error(E_FAIL).Description(), u"");
}

TEST(ModuleFileTitle, IsTheFileNameOfTheModuleHoldingTheCode)
{
    // Linked into the test program here, as it is linked into libtolvark.so in the product.
    EXPECT_EQ(sa_error::GetModuleFileTitle(), u"tolvark_shared_tests");
}

}  // namespace
