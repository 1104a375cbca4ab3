// Private to Format: the patterns parsed last, kept per thread, so that a report formatting the
// same column's pattern for every row parses it once instead of once a value.
#pragma once

#include <QString>

#include <array>
#include <cstddef>

namespace platform::vb::detail {

template <class Parsed, std::size_t Size = 4>
class PatternCache {
public:
    // The parsed form of `pattern`: remembered, or made by parse(pattern) and remembered. A parse
    // that throws remembers nothing. The reference holds until the next call on this thread.
    template <class Parse>
    const Parsed& get(const QString& pattern, Parse&& parse)
    {
        for (Entry& e : entries_)
            if (e.used && e.pattern == pattern)
                return e.parsed;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % Size;
        e.used = false;
        e.parsed = parse(pattern);
        e.pattern = pattern;
        e.used = true;
        return e.parsed;
    }

private:
    struct Entry {
        bool used = false;
        QString pattern;
        Parsed parsed;
    };
    std::array<Entry, Size> entries_{};
    std::size_t next_ = 0;
};

// Writes n (0 <= n) at the end of `out` with at least `width` digits, leading zeros first.
template <class Chars>
void appendZeroPadded(Chars& out, int n, int width)
{
    char16_t digits[12];
    int count = 0;
    unsigned v = static_cast<unsigned>(n);
    do {
        digits[count++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = count; i < width; ++i)
        out.append(u'0');
    while (count > 0)
        out.append(digits[--count]);
}

}  // namespace platform::vb::detail
