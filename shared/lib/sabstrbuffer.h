// SABstrBuffer: a growing wide-string buffer for building a text piece by piece, with a growth
// rule (double, or exactly what is asked when that is more) that keeps appends amortised.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/lib/sabstr.h"

class SABstrBuffer {
public:
    // Makes room for count characters in all; the text written so far stays.
    void Reserve(std::size_t count);
    // Null or empty text changes nothing.
    void Append(const char16_t* text, std::size_t count);
    // Null-terminated text; nullptr changes nothing.
    void Append(const char16_t* text);
    void Append(const SABstr& text) { Append(text.view().data(), text.length()); }
    // Hands the text over as a new string and leaves the buffer empty, without capacity.
    SABstr Detach();

    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t length() const noexcept { return text_.size(); }
    // The text so far, always followed by a terminating NUL.
    const char16_t* c_str() const noexcept { return text_.c_str(); }

private:
    std::u16string text_;
    // Kept apart from the string's own capacity so the growth rule does not depend on the library.
    std::size_t capacity_ = 0;
};
