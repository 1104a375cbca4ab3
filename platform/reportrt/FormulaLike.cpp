// Wildcard matching for 'like' without recursion: on a mismatch the last '*'
// takes one more character, so no pattern can take exponential time.
#include "platform/reportrt/FormulaLike.h"

#include <QChar>
#include <algorithm>

namespace platform::reportrt::formula {
namespace {

// Reads the code point at i and moves i past it; a lone surrogate stands for itself.
char32_t takeCodePoint(QStringView s, qsizetype& i)
{
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

// The same simple case folding QString::compare uses with Qt::CaseInsensitive,
// so 'like' and '=' agree on what "without case" means.
char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(c);
}

}  // namespace

LikePattern::LikePattern(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size();)
        folded_.push_back(fold(takeCodePoint(pattern, i)));
    everything_ = !folded_.empty() && std::all_of(folded_.begin(), folded_.end(), [](char32_t c) { return c == U'*'; });
}

bool LikePattern::matches(QStringView text) const
{
    constexpr auto kNoStar = std::u32string::npos;
    std::size_t p = 0;
    qsizetype t = 0;
    std::size_t star = kNoStar;  // the last '*' passed
    qsizetype starText = 0;      // where the text stood when that '*' took nothing more
    while (t < text.size()) {
        if (p < folded_.size() && folded_[p] == U'*') {
            star = p++;
            starText = t;
            continue;
        }
        qsizetype next = t;
        const char32_t c = fold(takeCodePoint(text, next));
        if (p < folded_.size() && (folded_[p] == U'?' || folded_[p] == c)) {
            ++p;
            t = next;
            continue;
        }
        if (star == kNoStar)
            return false;
        p = star + 1;
        takeCodePoint(text, starText);
        t = starText;
    }
    while (p < folded_.size() && folded_[p] == U'*')
        ++p;
    return p == folded_.size();
}

}  // namespace platform::reportrt::formula
