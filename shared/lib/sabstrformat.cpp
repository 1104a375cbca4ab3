// The "%N" message formatter.
#include "shared/lib/sabstrformat.h"

#include <cstddef>
#include <string_view>

#include "shared/lib/sabstrbuffer.h"

namespace {

// Expands a pattern in one pass from left to right: literal stretches are copied up to each
// percent sign, then the sign and its digits are replaced or copied unchanged. Arguments go
// straight to the output and are not scanned, so a "%1" inside an argument stays literal.
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace

SABstr SABstrFormat::Format() const
{
    const std::u16string_view pattern = pattern_.view();
    if (pattern.empty()) {
        return SABstr(u"");
    }
    SABstrBuffer out;
    std::size_t total = pattern.size();
    for (const SABstr& argument : arguments_) {
        total += argument.length();
    }
    out.Reserve(total);

    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t percent = pattern.find(u'%', i);
        if (percent == std::u16string_view::npos) {
            out.Append(pattern.data() + i, pattern.size() - i);
            break;
        }
        out.Append(pattern.data() + i, percent - i);
        i = percent + 1;
        if (i < pattern.size() && pattern[i] == u'%') {
            out.Append(u"%", 1);
            ++i;
            continue;
        }
        std::size_t digitsEnd = i;
        // Saturates instead of wrapping, so a huge number counts as past the last argument.
        std::size_t number = 0;
        while (digitsEnd < pattern.size() && isDigit(pattern[digitsEnd])) {
            // With 2 arguments, "%123" gives 1, then 12, and stops growing; 12 is past the last
            // argument, so all four characters are copied as they stand.
            if (number <= arguments_.size()) {
                number = number * 10 + static_cast<std::size_t>(pattern[digitsEnd] - u'0');
            }
            ++digitsEnd;
        }
        if (digitsEnd > i && number >= 1 && number <= arguments_.size()) {
            out.Append(arguments_[number - 1]);
        } else {
            // Without digits this copies just the percent sign; i is already past it, so the loop
            // still advances.
            out.Append(pattern.data() + percent, digitsEnd - percent);
        }
        i = digitsEnd;
    }
    return out.Detach();
}
