// Texts for the result codes the runtime and its components report.
#include "platform/com/Hresult.h"

#include <array>
#include <cstdio>

namespace platform::com {
namespace {

// Turns a result code into English text for error reports. Each CodeText pairs a code with a
// literal, and hresultText walks the constant table from the top, returning the text of the first
// match or, failing that, a message that shows the code in hex. The table is built at compile time
// and never changes, so calls share no mutable state, and a new text needs only a new entry.
struct CodeText {
    HRESULT code;
    // Points at a string literal, which lives as long as the program, so entries own nothing.
    const char16_t* text;
};

// Several names share one code (E_ACCESSDENIED is the Win32 "access denied"), so each code appears once.
constexpr std::array codeTexts{
    CodeText{S_OK, u"The operation completed successfully."},
    CodeText{S_FALSE, u"The operation completed with a false result."},
    CodeText{E_NOTIMPL, u"Not implemented"},
    CodeText{E_NOINTERFACE, u"No such interface supported"},
    CodeText{E_POINTER, u"Invalid pointer"},
    CodeText{E_ABORT, u"Operation aborted"},
    CodeText{E_FAIL, u"Unspecified error"},
    CodeText{E_UNEXPECTED, u"Catastrophic failure"},
    CodeText{E_ACCESSDENIED, u"Access is denied."},
    CodeText{E_HANDLE, u"The handle is invalid."},
    CodeText{E_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    CodeText{E_INVALIDARG, u"The parameter is incorrect."},
    CodeText{OLE_E_BLANK, u"Uninitialized object"},
    CodeText{CLASS_E_NOAGGREGATION, u"Class does not support aggregation (or class object is remote)"},
    CodeText{CLASS_E_CLASSNOTAVAILABLE, u"ClassFactory cannot supply requested class"},
    CodeText{CLASS_E_NOTLICENSED, u"Class is not licensed for use"},
    CodeText{REGDB_E_READREGDB, u"Could not read key from registry"},
    CodeText{REGDB_E_WRITEREGDB, u"Could not write key to registry"},
    CodeText{REGDB_E_KEYMISSING, u"Could not find the key in the registry"},
    CodeText{REGDB_E_CLASSNOTREG, u"Class not registered"},
    CodeText{REGDB_E_IIDNOTREG, u"Interface not registered"},
    CodeText{CO_E_NOTINITIALIZED, u"The component runtime has not been initialized."},
    CodeText{CO_E_CLASSSTRING, u"Invalid class string"},
    CodeText{CONNECT_E_NOCONNECTION, u"No connection exists for this cookie."},
    CodeText{CONNECT_E_ADVISELIMIT, u"The connection point has reached its limit of connections."},
    CodeText{CONNECT_E_CANNOTCONNECT, u"The sink does not support the interface of the connection point."},
    CodeText{DISP_E_UNKNOWNINTERFACE, u"Unknown interface."},
    CodeText{DISP_E_MEMBERNOTFOUND, u"Member not found."},
    CodeText{DISP_E_PARAMNOTFOUND, u"Parameter not found."},
    CodeText{DISP_E_TYPEMISMATCH, u"Type mismatch."},
    CodeText{DISP_E_UNKNOWNNAME, u"Unknown name."},
    CodeText{DISP_E_NONAMEDARGS, u"No named arguments."},
    CodeText{DISP_E_BADVARTYPE, u"Bad variable type."},
    CodeText{DISP_E_EXCEPTION, u"Exception occurred."},
    CodeText{DISP_E_OVERFLOW, u"Out of present range."},
    CodeText{DISP_E_BADINDEX, u"Invalid index."},
    CodeText{DISP_E_UNKNOWNLCID, u"Unknown language."},
    CodeText{DISP_E_ARRAYISLOCKED, u"Memory is locked."},
    CodeText{DISP_E_BADPARAMCOUNT, u"Invalid number of parameters."},
    CodeText{DISP_E_PARAMNOTOPTIONAL, u"Parameter not optional."},
    CodeText{DISP_E_BADCALLEE, u"Invalid callee."},
    CodeText{DISP_E_NOTACOLLECTION, u"Does not support a collection."},
    CodeText{DISP_E_DIVBYZERO, u"Division by zero."},
    CodeText{STG_E_INVALIDFUNCTION, u"Unable to perform requested operation."},
    CodeText{STG_E_INVALIDPOINTER, u"Invalid pointer error."},
    CodeText{STG_E_MEDIUMFULL, u"There is insufficient disk space to complete operation."},
    CodeText{STG_E_INVALIDFLAG, u"Invalid flag error."},
    CodeText{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified."},
    CodeText{HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), u"The system cannot find the path specified."},
    CodeText{HRESULT_FROM_WIN32(ERROR_INVALID_DATA), u"The data is invalid."},
    CodeText{HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER), u"The data area passed to a system call is too small."},
    CodeText{HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), u"The specified module could not be found."},
    CodeText{HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), u"The specified procedure could not be found."},
    CodeText{HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS), u"Cannot create a file when that file already exists."},
    CodeText{HRESULT_FROM_WIN32(ERROR_MORE_DATA), u"More data is available."},
    CodeText{HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS), u"No more data is available."},
    CodeText{HRESULT_FROM_WIN32(ERROR_NOT_FOUND), u"Element not found."},
    CodeText{HRESULT_FROM_WIN32(ERROR_CANCELLED), u"The operation was canceled by the user."},
};

// The two system errors that equal named codes must really be the same code, or the table would miss them.
static_assert(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) == E_ACCESSDENIED);
// 14 is 0x0E, which the Win32 wrapping turns into 0x8007000E.
static_assert(HRESULT_FROM_WIN32(ERROR_OUTOFMEMORY) == E_OUTOFMEMORY);
// 87 is 0x57, giving 0x80070057. If either side changed, the build would stop here instead of a
// lookup quietly falling through to the unknown text.
static_assert(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER) == E_INVALIDARG);

}  // namespace

// Expects a finished HRESULT, not a bare system error number: 0x80070002 finds the text for a
// missing file, while a plain 2 gives "Unknown error 0x00000002". Success codes other than S_OK
// and S_FALSE also get the unknown text, since the table has no entry for them.
std::u16string hresultText(HRESULT hr)
{
    // A linear scan, so entries may stand in any order. A second entry with the same code would
    // never be reached.
    for (const CodeText& entry : codeTexts) {
        // All 32 bits must agree, so the same low number under another facility is a different
        // code.
        if (entry.code == hr) {
            // The literal is copied into a new string that belongs to the caller.
            return entry.text;
        }
    }
    // The fixed part is 16 characters and the number 8 digits, so with the terminator 25 of the 32
    // bytes are used.
    char buffer[32];
    // %X takes an unsigned value. A failure code is negative as an HRESULT: -2147024895 has to
    // print as 80070001.
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    // The text is plain ASCII, so widening each byte is an exact conversion.
    std::u16string text;
    // Stops at the terminator snprintf wrote, so the unused end of the buffer is not read.
    for (const char* p = buffer; *p != '\0'; ++p) {
        // Going through unsigned char avoids sign extension where char is signed; a byte above
        // 0x7F would otherwise widen to 0xFFxx.
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return text;
}

}  // namespace platform::com
