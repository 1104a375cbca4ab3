// SABstrBuffer: reserving, appending and handing over the built text.
#include "shared/lib/sabstrbuffer.h"

#include <algorithm>
#include <utility>

// Collects text in one string whose room doubles, or grows to the exact count when that is more:
// from 10, asking for 12 gives 20, and asking for 50 gives 50.
void SABstrBuffer::Reserve(std::size_t count)
{
    if (capacity_ >= count) {
        return;
    }
    capacity_ = std::max(capacity_ * 2, count);
    text_.reserve(capacity_);
}

void SABstrBuffer::Append(const char16_t* text, std::size_t count)
{
    if (text == nullptr || count == 0) {
        return;
    }
    Reserve(text_.size() + count);
    text_.append(text, count);
}

void SABstrBuffer::Append(const char16_t* text)
{
    if (text == nullptr) {
        return;
    }
    Append(text, std::char_traits<char16_t>::length(text));
}

SABstr SABstrBuffer::Detach()
{
    SABstr result(std::move(text_));
    // A moved-from string has unspecified content, so a fresh one makes reuse start empty.
    text_ = std::u16string();
    capacity_ = 0;
    return result;
}
