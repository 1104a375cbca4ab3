// What the checks of the field controllers' tests compare a raised error with: the code and the
// English text of a message id, read from the library's own string table, so that a check raising
// the right code with another rule's message is caught.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/com/Hresult.h"
#include "shared/res/EnglishStrings.h"
#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {

inline constexpr HRESULT errNotSupported = static_cast<HRESULT>(0x80004021);
inline constexpr HRESULT errFieldAlreadyExists = static_cast<HRESULT>(0x80042005);
inline constexpr HRESULT errInvalidSummaryField = static_cast<HRESULT>(0x80042008);
inline constexpr HRESULT errInvalidParameterField = static_cast<HRESULT>(0x80042009);
inline constexpr HRESULT errInvalidFormulaField = static_cast<HRESULT>(0x8004200A);
inline constexpr HRESULT errInvalidGroup = static_cast<HRESULT>(0x8004200B);
inline constexpr HRESULT errInvalidSort = static_cast<HRESULT>(0x8004200C);
inline constexpr HRESULT errFormulaParseError = static_cast<HRESULT>(0x80041019);

// The English text of a message id; empty (and a test failure) for an id the table lacks.
inline std::u16string messageText(UINT id)
{
    const auto strings = tolvark::resources::englishStrings();
    const auto found = std::find_if(strings.begin(), strings.end(), [&](const auto& entry) { return entry.id == id; });
    EXPECT_NE(found, strings.end()) << "message " << id << " is in the string table";
    return found != strings.end() ? std::u16string(found->text) : std::u16string();
}

// What a check is expected to raise: nothing (id 0 and S_OK), or a code with a message id.
struct Expected {
    HRESULT hr = S_OK;
    UINT messageId = 0;
};

inline constexpr Expected passes{};

// Compares what was raised with what was expected, the message by its text.
inline void expectRaised(const Raised& raised, const Expected& expected, const std::string& what)
{
    EXPECT_EQ(raised.hr, expected.hr) << what;
    if (expected.messageId != 0) {
        EXPECT_EQ(raised.description, messageText(expected.messageId)) << what;
    }
}

}  // namespace datadeftest
