// UTF-8 ⇄ UTF-16 conversion for BSTR text: the components speak UTF-16, the rest of the system UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComApi.h"

namespace platform::com {

// Each ill-formed sequence (maximal subpart) becomes one U+FFFD.
PLATFORM_COM_API std::u16string utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
PLATFORM_COM_API std::string utf16ToUtf8(std::u16string_view text);

}  // namespace platform::com
