// NameIndex: the names of a collection's items, kept in item order beside the items, with buckets
// that find the first item of a name without regard to case in constant time on average. A bulk
// load that looks up each item before adding the next stays linear.
//
// A bucket's key is the name lowered in ASCII; every name with a character beyond ASCII shares one
// bucket of its own, since full case folding may turn such a name into an ASCII one ("STRASSE"
// beside "straße"). A candidate is confirmed with the language's own comparison, so the coarse key
// only narrows the search. Appending keeps the buckets; any other change marks them for a rebuild
// from the names kept, which needs no call to the items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/Locale.h"

namespace platform::reportserver {

class NameIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    std::size_t size() const noexcept { return names_.size(); }
    const std::u16string& nameAt(std::size_t at) const { return names_[at]; }
    // Counts every change, so that a reader who let go of the lock can tell whether the names it
    // read are still the collection's.
    std::uint64_t revision() const noexcept { return revision_; }

    void reserve(std::size_t count);
    void append(std::u16string name);
    void insert(std::size_t at, std::u16string name);
    void erase(std::size_t at);
    void move(std::size_t from, std::size_t to);
    void assign(std::vector<std::u16string> names);

    // The first position whose name equals wanted without regard to case in that language, or npos.
    std::size_t find(std::u16string_view wanted, LCID lcid) const;

    // An item handed out may be renamed by whoever holds it, at any later time, which the names kept
    // cannot see: the owner marks that here, and from then on a miss is confirmed by reading the
    // names afresh. A hit is always confirmed by its item.
    void markHandedOut() const noexcept { handedOut_ = true; }
    bool handedOut() const noexcept { return handedOut_; }

private:
    void rebuild() const;
    void enlist(std::size_t at) const;

    std::vector<std::u16string> names_;
    std::uint64_t revision_ = 0;
    // Coarse key to ascending positions; rebuilt on demand (find runs under the owner's lock).
    mutable std::unordered_map<std::u16string, std::vector<std::size_t>> buckets_;
    mutable bool stale_ = false;
    mutable bool handedOut_ = false;
};

// The first position in names whose name equals wanted without regard to case, or npos.
std::size_t findNameNoCase(const std::vector<std::u16string>& names, std::u16string_view wanted, LCID lcid);

}  // namespace platform::reportserver
