// The owning BSTR holder and its conversions to and from standard strings.
#include "platform/com/ComBstr.h"

#include <limits>
#include <new>
#include <utility>

#include "platform/com/Utf.h"

namespace platform::com {

// Owns a single BSTR in text_, which is null or freed exactly once, by the destructor, reset or a
// replacing attach. Constructors copy their text and throw bad_alloc on failure, while null text
// simply gives a null holder. Moves and detach hand the pointer over and leave null behind.
ComBstr::ComBstr(const OLECHAR* text) : text_(SysAllocString(text))
{
    if (text != nullptr && text_ == nullptr) {
        throw std::bad_alloc();
    }
}

ComBstr::ComBstr(std::u16string_view text)
{
    if (text.size() > std::numeric_limits<UINT>::max()) {
        throw std::bad_alloc();
    }
    text_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (text_ == nullptr) {
        throw std::bad_alloc();
    }
}

ComBstr ComBstr::fromUtf8(std::string_view text)
{
    return ComBstr(std::u16string_view(utf8ToUtf16(text)));
}

ComBstr::ComBstr(ComBstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

ComBstr& ComBstr::operator=(ComBstr&& other) noexcept
{
    if (this != &other) {
        attach(std::exchange(other.text_, nullptr));
    }
    return *this;
}

ComBstr::~ComBstr()
{
    SysFreeString(text_);
}

void ComBstr::attach(BSTR text)
{
    // Attaching the pointer already held must do nothing: freeing it first would leave text_
    // dangling.
    if (text != text_) {
        SysFreeString(text_);
        text_ = text;
    }
}

BSTR ComBstr::detach()
{
    return std::exchange(text_, nullptr);
}

BSTR ComBstr::copy() const
{
    if (text_ == nullptr) {
        return nullptr;
    }
    // Copying by bytes keeps embedded NULs and an odd length: 5 bytes stay 5, where SysStringLen
    // would count 2 characters. A failed allocation returns nullptr, not an exception.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text_), SysStringByteLen(text_));
}

BSTR* ComBstr::receive()
{
    // The old string is freed first, since a callee writing through the returned pointer would
    // overwrite it and leak it.
    reset();
    return &text_;
}

void ComBstr::reset()
{
    SysFreeString(std::exchange(text_, nullptr));
}

std::string ComBstr::toUtf8() const
{
    return utf16ToUtf8(view());
}

}  // namespace platform::com
