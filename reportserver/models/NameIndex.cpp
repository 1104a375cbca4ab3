// NameIndex: coarse ASCII keys, confirmed by the locale-aware comparison.
#include "reportserver/models/NameIndex.h"

#include <algorithm>
#include <utility>

#include "platform/com/LocaleText.h"

namespace platform::reportserver {

namespace {

// Never the key of an ASCII name: it is not ASCII itself.
constexpr std::u16string_view beyondAscii = u"\xFFFF";

// An empty text counts as ASCII, so an empty name gets the empty key.
bool isAscii(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Maps a name to its bucket: Total and TOTAL both give total, while a name with even one character
// beyond ASCII gives beyondAscii.
std::u16string keyOf(std::u16string_view name)
{
    if (!isAscii(name)) {
        return std::u16string(beyondAscii);
    }
    std::u16string key(name);
    for (char16_t& c : key) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return key;
}

}  // namespace

void NameIndex::reserve(std::size_t count)
{
    names_.reserve(count);
    // Stale buckets are skipped because rebuild clears them and reserves for itself.
    if (!stale_) {
        buckets_.reserve(count);
    }
}

void NameIndex::append(std::u16string name)
{
    names_.push_back(std::move(name));
    ++revision_;
    // A new last position keeps its bucket ascending; stale buckets get it from the next rebuild
    // instead.
    if (!stale_) {
        enlist(names_.size() - 1);
    }
}

void NameIndex::insert(std::size_t at, std::u16string name)
{
    // A position at or past the end appends, which spares the rebuild that an insertion in the
    // middle calls for.
    if (at >= names_.size()) {
        append(std::move(name));
        return;
    }
    names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), std::move(name));
    ++revision_;
    stale_ = true;
}

// The position must be below size(). Every later name moves down one, so the positions in the
// buckets no longer hold.
void NameIndex::erase(std::size_t at)
{
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(at));
    ++revision_;
    stale_ = true;
}

void NameIndex::move(std::size_t from, std::size_t to)
{
    if (from == to) {
        return;
    }
    const auto first = names_.begin();
    // With a, b, c, d, moving 0 to 2 gives b, c, a, d; moving 3 to 1 gives a, d, b, c.
    if (from < to) {
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to) + 1);
    } else {
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    }
    ++revision_;
    stale_ = true;
}

void NameIndex::assign(std::vector<std::u16string> names)
{
    names_ = std::move(names);
    ++revision_;
    stale_ = true;
}

std::size_t NameIndex::find(std::u16string_view wanted, LCID lcid) const
{
    if (!isAscii(wanted)) {
        // Such a name may fold to an ASCII one: every name is a candidate. Rare, and the names are
        // at hand, so no item is asked.
        return findNameNoCase(names_, wanted, lcid);
    }
    if (stale_) {
        rebuild();
    }
    std::size_t found = npos;
    // The second key covers names beyond ASCII that fold to wanted. If the first bucket matched at
    // 5 and the second holds 2 and 7, 2 is compared and 7 ends the loop, so the lowest position
    // wins.
    for (const std::u16string& key : {keyOf(wanted), std::u16string(beyondAscii)}) {
        const auto bucket = buckets_.find(key);
        if (bucket == buckets_.end()) {
            continue;
        }
        for (const std::size_t at : bucket->second) {
            if (at >= found) {
                break;
            }
            if (com::compareNoCase(names_[at], wanted, lcid) == 0) {
                found = at;
                break;
            }
        }
    }
    return found;
}

void NameIndex::rebuild() const
{
    buckets_.clear();
    buckets_.reserve(names_.size());
    for (std::size_t at = 0; at < names_.size(); ++at) {
        enlist(at);
    }
    // Cleared last: if an allocation throws before this, the next find starts the rebuild over.
    stale_ = false;
}

void NameIndex::enlist(std::size_t at) const
{
    buckets_[keyOf(names_[at])].push_back(at);
}

std::size_t findNameNoCase(const std::vector<std::u16string>& names, std::u16string_view wanted, LCID lcid)
{
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (com::compareNoCase(names[at], wanted, lcid) == 0) {
            return at;
        }
    }
    return NameIndex::npos;
}

}  // namespace platform::reportserver
