// Tests of the result codes: their published values, the success test, the system-error mapping and their texts.
#include "platform/com/Hresult.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// One row ties a code as the library defines it to its value written out as a literal, so a wrong
// definition cannot confirm itself. The name is used only in failure messages.
struct CodeValue {
    const char* name;
    HRESULT code;
    // Unsigned, because a literal such as 0x80004005 does not fit a signed 32-bit HRESULT.
    std::uint32_t bits;
};

// Three tests walk this table, so a new row must have the right value, follow the sign rule and
// have a text of its own in hresultText. Some rows share a value: E_ACCESSDENIED and the mapped
// ERROR_ACCESS_DENIED are both 0x80070005. The system errors go through HRESULT_FROM_WIN32, which
// puts the error number in the low 16 bits under 0x80070000, so 0x7A becomes 0x8007007A.
const CodeValue codeValues[] = {
    {"S_OK", S_OK, 0x00000000u},
    {"S_FALSE", S_FALSE, 0x00000001u},
    {"E_NOTIMPL", E_NOTIMPL, 0x80004001u},
    {"E_NOINTERFACE", E_NOINTERFACE, 0x80004002u},
    {"E_POINTER", E_POINTER, 0x80004003u},
    {"E_ABORT", E_ABORT, 0x80004004u},
    {"E_FAIL", E_FAIL, 0x80004005u},
    {"E_UNEXPECTED", E_UNEXPECTED, 0x8000FFFFu},
    {"E_ACCESSDENIED", E_ACCESSDENIED, 0x80070005u},
    {"E_HANDLE", E_HANDLE, 0x80070006u},
    {"E_OUTOFMEMORY", E_OUTOFMEMORY, 0x8007000Eu},
    {"E_INVALIDARG", E_INVALIDARG, 0x80070057u},
    {"CLASS_E_NOAGGREGATION", CLASS_E_NOAGGREGATION, 0x80040110u},
    {"CLASS_E_CLASSNOTAVAILABLE", CLASS_E_CLASSNOTAVAILABLE, 0x80040111u},
    {"CLASS_E_NOTLICENSED", CLASS_E_NOTLICENSED, 0x80040112u},
    {"REGDB_E_READREGDB", REGDB_E_READREGDB, 0x80040150u},
    {"REGDB_E_WRITEREGDB", REGDB_E_WRITEREGDB, 0x80040151u},
    {"REGDB_E_KEYMISSING", REGDB_E_KEYMISSING, 0x80040152u},
    {"REGDB_E_CLASSNOTREG", REGDB_E_CLASSNOTREG, 0x80040154u},
    {"REGDB_E_IIDNOTREG", REGDB_E_IIDNOTREG, 0x80040155u},
    {"CO_E_NOTINITIALIZED", CO_E_NOTINITIALIZED, 0x800401F0u},
    {"CO_E_CLASSSTRING", CO_E_CLASSSTRING, 0x800401F3u},
    {"DISP_E_UNKNOWNINTERFACE", DISP_E_UNKNOWNINTERFACE, 0x80020001u},
    {"DISP_E_MEMBERNOTFOUND", DISP_E_MEMBERNOTFOUND, 0x80020003u},
    {"DISP_E_PARAMNOTFOUND", DISP_E_PARAMNOTFOUND, 0x80020004u},
    {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH, 0x80020005u},
    {"DISP_E_UNKNOWNNAME", DISP_E_UNKNOWNNAME, 0x80020006u},
    {"DISP_E_NONAMEDARGS", DISP_E_NONAMEDARGS, 0x80020007u},
    {"DISP_E_BADVARTYPE", DISP_E_BADVARTYPE, 0x80020008u},
    {"DISP_E_EXCEPTION", DISP_E_EXCEPTION, 0x80020009u},
    {"DISP_E_OVERFLOW", DISP_E_OVERFLOW, 0x8002000Au},
    {"DISP_E_BADINDEX", DISP_E_BADINDEX, 0x8002000Bu},
    {"DISP_E_UNKNOWNLCID", DISP_E_UNKNOWNLCID, 0x8002000Cu},
    {"DISP_E_ARRAYISLOCKED", DISP_E_ARRAYISLOCKED, 0x8002000Du},
    {"DISP_E_BADPARAMCOUNT", DISP_E_BADPARAMCOUNT, 0x8002000Eu},
    {"DISP_E_PARAMNOTOPTIONAL", DISP_E_PARAMNOTOPTIONAL, 0x8002000Fu},
    {"DISP_E_BADCALLEE", DISP_E_BADCALLEE, 0x80020010u},
    {"DISP_E_NOTACOLLECTION", DISP_E_NOTACOLLECTION, 0x80020011u},
    {"DISP_E_DIVBYZERO", DISP_E_DIVBYZERO, 0x80020012u},
    {"CONNECT_E_NOCONNECTION", CONNECT_E_NOCONNECTION, 0x80040200u},
    {"CONNECT_E_ADVISELIMIT", CONNECT_E_ADVISELIMIT, 0x80040201u},
    {"CONNECT_E_CANNOTCONNECT", CONNECT_E_CANNOTCONNECT, 0x80040202u},
    {"OLE_E_BLANK", OLE_E_BLANK, 0x80040007u},
    {"STG_E_INVALIDFUNCTION", STG_E_INVALIDFUNCTION, 0x80030001u},
    {"STG_E_MEDIUMFULL", STG_E_MEDIUMFULL, 0x80030070u},
    {"ERROR_FILE_NOT_FOUND", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0x80070002u},
    {"ERROR_PATH_NOT_FOUND", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), 0x80070003u},
    {"ERROR_ACCESS_DENIED", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), 0x80070005u},
    {"ERROR_INVALID_DATA", HRESULT_FROM_WIN32(ERROR_INVALID_DATA), 0x8007000Du},
    {"ERROR_OUTOFMEMORY", HRESULT_FROM_WIN32(ERROR_OUTOFMEMORY), 0x8007000Eu},
    {"ERROR_INVALID_PARAMETER", HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), 0x80070057u},
    {"ERROR_INSUFFICIENT_BUFFER", HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), 0x8007007Au},
    {"ERROR_MOD_NOT_FOUND", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), 0x8007007Eu},
    {"ERROR_PROC_NOT_FOUND", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), 0x8007007Fu},
    {"ERROR_ALREADY_EXISTS", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), 0x800700B7u},
    {"ERROR_MORE_DATA", HRESULT_FROM_WIN32(ERROR_MORE_DATA), 0x800700EAu},
    {"ERROR_NO_MORE_ITEMS", HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), 0x80070103u},
    {"ERROR_NOT_FOUND", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), 0x80070490u},
    {"ERROR_CANCELLED", HRESULT_FROM_WIN32(ERROR_CANCELLED), 0x800704C7u},
};

TEST(HresultTest, CodesHaveTheirPublishedValues)
{
    for (const CodeValue& row : codeValues) {
        // Both sides are compared as unsigned 32-bit values, which keeps the bit pattern and
        // avoids a comparison of mixed signedness.
        EXPECT_EQ(static_cast<std::uint32_t>(row.code), row.bits) << row.name;
    }
}

TEST(HresultTest, SuccessMeansNotNegative)
{
    // Being static assertions, these also require the macros to work in constant expressions.
    // S_FALSE is the case to watch: it is not zero, yet it counts as success.
    static_assert(SUCCEEDED(S_OK) && SUCCEEDED(S_FALSE) && !FAILED(S_FALSE));
    static_assert(FAILED(E_FAIL) && !SUCCEEDED(E_FAIL));
    for (const CodeValue& row : codeValues) {
        // The expectation comes from the literal's top bit, not from the macros under test:
        // 0x80004005 has it set and is a failure, 0x00000001 does not and is a success.
        const bool success = (row.bits & 0x80000000u) == 0;
        EXPECT_EQ(SUCCEEDED(row.code), success) << row.name;
        EXPECT_EQ(FAILED(row.code), !success) << row.name;
    }
}

TEST(HresultTest, FromWin32KeepsSuccessAndExistingCodes)
{
    // Zero has to be kept apart, since adding the failure and facility bits to it would turn
    // success into 0x80070000.
    static_assert(HRESULT_FROM_WIN32(0) == S_OK);
    static_assert(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER) == E_INVALIDARG);
    // A value that is already a failure code passes through unchanged. Mapped like a system error,
    // 0x80004005 would become 0x80074005.
    EXPECT_EQ(HRESULT_FROM_WIN32(static_cast<std::uint32_t>(E_FAIL)), E_FAIL);
    // Only the low 16 bits of a system error fit the code field.
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(0x12345u)), 0x80072345u);
    // This row is the one that proves the masking. Without it, 0x00F81234 would spill into the
    // facility bits and give 0x80FF1234, while the 0x12345 above would give 0x80072345 either way,
    // because its extra bit is already set in 0x80070000.
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(0x00F81234u)), 0x80071234u);
}

// Pairs a code with the exact text expected for it, including the final full stop, which some
// texts have and others lack.
struct CodeText {
    HRESULT code;
    const char16_t* text;
};

TEST(HresultTest, TextsOfKnownCodes)
{
    // E_INVALIDARG and the mapped ERROR_INVALID_PARAMETER are the same number, so they must give
    // the same text. The last three rows have no text of their own and get the fallback with eight
    // upper-case hex digits: 0x2A is padded to 0x0000002A, and 4242, which is 0x1092, is first
    // mapped to 0x80071092.
    const CodeText rows[] = {
        {E_NOTIMPL, u"Not implemented"},
        {E_NOINTERFACE, u"No such interface supported"},
        {E_FAIL, u"Unspecified error"},
        {E_POINTER, u"Invalid pointer"},
        {E_INVALIDARG, u"The parameter is incorrect."},
        {HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), u"The parameter is incorrect."},
        {E_ACCESSDENIED, u"Access is denied."},
        {REGDB_E_CLASSNOTREG, u"Class not registered"},
        {CO_E_CLASSSTRING, u"Invalid class string"},
        {DISP_E_BADINDEX, u"Invalid index."},
        {DISP_E_TYPEMISMATCH, u"Type mismatch."},
        {DISP_E_UNKNOWNNAME, u"Unknown name."},
        {DISP_E_MEMBERNOTFOUND, u"Member not found."},
        {DISP_E_DIVBYZERO, u"Division by zero."},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
        {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"The system cannot find the path specified."},
        {HRESULT_FROM_WIN32(ERROR_NOT_FOUND), u"Element not found."},
        {HRESULT_FROM_WIN32(ERROR_CANCELLED), u"The operation was canceled by the user."},
        {static_cast<HRESULT>(0x80001234u), u"Unknown error 0x80001234"},
        {static_cast<HRESULT>(0x0000002Au), u"Unknown error 0x0000002A"},
        {HRESULT_FROM_WIN32(4242), u"Unknown error 0x80071092"},
    };
    for (const CodeText& row : rows) {
        // The whole string is compared, so a change in wording, case or punctuation in hresultText
        // shows up here. The code is printed in hex to match the way the table writes it.
        EXPECT_EQ(platform::com::hresultText(row.code), std::u16string(row.text))
            << std::hex << static_cast<std::uint32_t>(row.code);
    }
}

// A text of its own means one other than the fallback, not a unique one, since rows with equal
// values necessarily share theirs.
TEST(HresultTest, EveryNamedCodeHasItsOwnText)
{
    for (const CodeValue& row : codeValues) {
        const std::u16string text = platform::com::hresultText(row.code);
        // Needed beside the next check, because an empty string does not begin with the fallback
        // words and would pass it.
        EXPECT_FALSE(text.empty()) << row.name;
        // rfind with position 0 can only match at the very start, so it works as a prefix test: it
        // returns 0 for a fallback text and npos for anything else.
        EXPECT_NE(text.rfind(u"Unknown error", 0), 0u) << row.name;
    }
}

}  // namespace
