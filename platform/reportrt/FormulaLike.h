// The wildcard patterns of 'like': '*' stands for any run of characters, '?'
// for one character; compared without case, the pattern folded once when parsed.
#pragma once

#include <QStringView>
#include <string>

namespace platform::reportrt::formula {

class LikePattern {
public:
    explicit LikePattern(QStringView pattern);

    bool matches(QStringView text) const;
    // A pattern made only of '*' takes every row, even one whose value is Null:
    // the master lists select with it and must print every row.
    bool matchesEverything() const { return everything_; }

private:
    std::u32string folded_;  // code points, so '?' takes a whole character
    bool everything_ = false;
};

}  // namespace platform::reportrt::formula
