// connectioninfomatch: the per-kind attribute comparisons, the two ways of comparing texts and the
// nested log-on bags of kind 5.
#include "tolvark/connectioninfomatch.h"

#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/LocaleText.h"
#include "platform/com/VariantChange.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/variantutil.h"

namespace tolvark::connectioninfo {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using Bag = ComPtr<sa::IPQXPropertyBag>;
// A value read as text; nullopt when the bag holds none (no such name, EMPTY or NULL).
using Text = std::optional<std::u16string>;

// Decides whether two connection informations agree by reading named attributes from their
// property bags and comparing them under rules chosen by kind. MatchConnectionInfo fetches both
// bags and kinds, then hands equal kinds to sameKindMatch and, when not strict, different kinds to
// crossKindMatch. Both end in valuesMatch, where an absent value agrees with anything.
// ConnectionsAllowSQL builds on the strict match, holding the later connections against the first.
// Nothing is kept between calls.
constexpr std::string_view unit = "connectioninfomatch";

// The default argument is evaluated where call is used, so a reported error carries the location
// of the failing read and not of this wrapper.
template <typename Outgoing>
void call(Outgoing&& outgoing, std::source_location where = std::source_location::current())
{
    sa_error::Call(unit, std::forward<Outgoing>(outgoing), where);
}

ComVariant readValue(sa::IPQXPropertyBag* bag, std::u16string_view name)
{
    const ComBstr key(name);
    ComVariant value;
    call([&] { return bag->get_Value(key.get(), value.receive()); });
    return value;
}

Text readText(sa::IPQXPropertyBag* bag, std::u16string_view name)
{
    const ComVariant value = readValue(bag, name);
    const VARIANT& held = value.get();
    // Tested before the conversion, because VariantChangeTypeEx turns VT_EMPTY into an empty
    // string. An absent value would then look like an empty text, and valuesMatch treats the two
    // differently.
    if (held.vt == VT_EMPTY || held.vt == VT_NULL) {
        return std::nullopt;
    }
    if (held.vt == VT_BSTR) {
        return std::u16string(platform::com::bstrView(held.bstrVal));
    }
    // Names and kinds are written as texts; a value of another type is compared as its text, the
    // same on both sides whatever the user's language. One that has no text counts as absent.
    ComVariant text;
    if (FAILED(VariantChangeTypeEx(text.receive(), &held, LOCALE_NEUTRAL, VARIANT_NOUSEROVERRIDE, VT_BSTR))) {
        return std::nullopt;
    }
    return std::u16string(platform::com::bstrView(text.get().bstrVal));
}

Bag readBag(sa::IPQXPropertyBag* bag, std::u16string_view name)
{
    const ComVariant value = readValue(bag, name);
    const VARIANT& held = value.get();
    // Both object types share the pointer's place in the union, so punkVal serves for either. A
    // value of another type, or a null object, counts as no bag.
    if ((held.vt != VT_DISPATCH && held.vt != VT_UNKNOWN) || held.punkVal == nullptr) {
        return {};
    }
    return ComPtr<IUnknown>(held.punkVal).as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid);
}

// Caseless and the same whatever the user's language: these are names of servers and drivers.
bool sameText(std::u16string_view a, std::u16string_view b)
{
    return a == b || platform::com::compareNoCase(a, b, LOCALE_NEUTRAL) == 0;
}

bool emptyText(const Text& text)
{
    return !text || text->empty();
}

// Under text the values are compared as they stand; under library a leading "p2" is first replaced
// by "pd".
enum class Rule { text, library };
// Tells what an empty text on one side means: compared makes it a value like any other, skipped
// makes it agree with everything.
enum class Empty { compared, skipped };

// The 16-bit and 32-bit builds of one database library differ only in this prefix.
std::u16string_view libraryName(std::u16string_view name, std::u16string& buffer)
{
    // For example "p2abc.dll" becomes "pdabc.dll" and so equals its counterpart. The result may
    // point into the buffer, so the buffer must outlive it; other names are returned unchanged.
    if (!name.starts_with(u"p2")) {
        return name;
    }
    buffer = u"pd";
    buffer.append(name.substr(2));
    return buffer;
}

bool valuesMatch(const Text& a, const Text& b, Rule rule, Empty empty)
{
    if (empty == Empty::skipped && (emptyText(a) || emptyText(b))) {
        return true;
    }
    // An absent value matches under either setting, so the setting matters just for texts that are
    // present but empty: "" against "abc" fails when compared and passes when skipped.
    if (!a || !b) {
        return true;
    }
    if (rule == Rule::text) {
        return sameText(*a, *b);
    }
    // One buffer per side, since both names may need rewriting and both views are in use at once.
    std::u16string bufferA;
    std::u16string bufferB;
    return sameText(libraryName(*a, bufferA), libraryName(*b, bufferB));
}

// Borrows the two bags without owning them; MatchConnectionInfo holds the references while the
// comparison runs.
struct Sides {
    sa::IPQXPropertyBag* first;
    sa::IPQXPropertyBag* second;

    bool attribute(std::u16string_view name, Rule rule, Empty empty) const
    {
        return valuesMatch(readText(first, name), readText(second, name), rule, empty);
    }
};

bool logonPropertiesMatch(const Sides& sides, bool strict)
{
    static constexpr std::u16string_view name = u"QE_LogonProperties";
    const Bag first = readBag(sides.first, name);
    const Bag second = readBag(sides.second, name);
    // Strict compares the bags as wholes through the first bag's Equals. When the first is
    // missing, they match only if the second is missing too.
    if (strict) {
        if (!first) {
            return !second;
        }
        VARIANT_BOOL equal = VARIANT_FALSE;
        call([&] { return first->Equals(second.get(), &equal); });
        return equal != VARIANT_FALSE;
    }
    if (!first || !second) {
        return true;
    }
    // Loose: only the names both bags hold are compared.
    LONG count = 0;
    call([&] { return first->get_Count(&count); });
    for (LONG index = 0; index < count; ++index) {
        ComBstr entryName;
        call([&] { return first->get_Name(index, entryName.receive()); });
        ComVariant other;
        HRESULT found = S_OK;
        // The HRESULT is kept because call does not return it, and S_FALSE is a success that means
        // the second bag lacks the name. Names held by the second bag alone are never visited, so
        // bags with no name in common match.
        call([&] { return found = second->get_Value(entryName.get(), other.receive()); });
        if (found == S_FALSE) {
            continue;
        }
        ComVariant own;
        call([&] { return first->get_ValueAt(index, own.receive()); });
        if (!variantutil::VariantEqual(own.get(), other.get())) {
            return false;
        }
    }
    return true;
}

bool sameKindMatch(LONG kind, const Sides& sides, bool strict)
{
    // This choice reaches kind 1 and the library of kind 5. Kinds 2 to 4 compare empty texts even
    // when loose, and kind 5 skips an empty database type or server description even when strict.
    const Empty looseSkips = strict ? Empty::compared : Empty::skipped;
    switch (kind) {
        case 1:
            return sides.attribute(u"Server Type", Rule::text, looseSkips) &&
                   sides.attribute(u"Server Name", Rule::text, looseSkips) &&
                   sides.attribute(u"Database Name", Rule::text, looseSkips) &&
                   sides.attribute(u"Database DLL", Rule::library, looseSkips);
        case 2:
        case 3:
            return sides.attribute(u"URI", Rule::text, Empty::compared);
        case 4:
            return sides.attribute(u"URI", Rule::library, Empty::compared) &&
                   sides.attribute(u"Database DLL", Rule::library, Empty::compared);
        case 5:
            return sides.attribute(u"Database DLL", Rule::library, looseSkips) &&
                   sides.attribute(u"QE_DatabaseType", Rule::text, Empty::skipped) &&
                   sides.attribute(u"QE_ServerDescription", Rule::text, Empty::skipped) &&
                   logonPropertiesMatch(sides, strict);
        // Kind 0 ends here too: two connections of kind 0 do not match, though one of them can
        // match another kind in crossKindMatch.
        default:
            return false;
    }
}

// What a kind calls its server type and server name; nothing for kinds that have neither.
struct ServerTexts {
    Text type;
    Text name;
};

ServerTexts serverTexts(LONG kind, sa::IPQXPropertyBag* bag)
{
    if (kind == 1) {
        return {readText(bag, u"Server Type"), readText(bag, u"Server Name")};
    }
    if (kind == 5) {
        return {readText(bag, u"QE_DatabaseType"), readText(bag, u"QE_ServerDescription")};
    }
    return {};
}

bool crossKindMatch(LONG firstKind, LONG secondKind, const Sides& sides)
{
    const bool oneAndFive = (firstKind == 1 && secondKind == 5) || (firstKind == 5 && secondKind == 1);
    // Lets through 1 with 5 in either order and kind 0 with any other kind; 2 with 3, for
    // instance, is refused.
    if (!oneAndFive && firstKind != 0 && secondKind != 0) {
        return false;
    }
    const ServerTexts first = serverTexts(firstKind, sides.first);
    const ServerTexts second = serverTexts(secondKind, sides.second);
    // Kind 1's "Server Type" is held against kind 5's "QE_DatabaseType", and the names likewise.
    // Kind 0 supplies no texts, and absent texts agree, so it matches whatever the other side
    // holds.
    return valuesMatch(first.type, second.type, Rule::text, Empty::skipped) &&
           valuesMatch(first.name, second.name, Rule::text, Empty::skipped);
}

LONG kindOf(sa::IPQXConnectionInfo* info)
{
    LONG kind = 0;
    call([&] { return info->get_Kind(&kind); });
    return kind;
}

Bag attributesOf(sa::IPQXConnectionInfo* info)
{
    Bag bag;
    call([&] { return info->get_Attributes(bag.put()); });
    return bag;
}

bool isTrue(const ComVariant& value)
{
    ComVariant answer;
    // Converts numbers and texts as well as Booleans, so a stored 1 counts as true. An absent
    // value or one with no Boolean form counts as false.
    if (FAILED(VariantChangeTypeEx(answer.receive(), &value.get(), LOCALE_NEUTRAL, VARIANT_NOUSEROVERRIDE, VT_BOOL))) {
        return false;
    }
    return answer.get().boolVal != VARIANT_FALSE;
}

}  // namespace

bool MatchConnectionInfo(sa::IPQXConnectionInfo* first, sa::IPQXConnectionInfo* second, bool strict)
{
    if (first == nullptr || second == nullptr) {
        return false;
    }
    const Bag firstBag = attributesOf(first);
    const Bag secondBag = attributesOf(second);
    if (!firstBag || !secondBag) {
        return false;
    }
    const Sides sides{firstBag.get(), secondBag.get()};
    const LONG firstKind = kindOf(first);
    const LONG secondKind = kindOf(second);
    if (firstKind == secondKind) {
        return sameKindMatch(firstKind, sides, strict);
    }
    // Different kinds are settled by strict alone before any attribute is read.
    return !strict && crossKindMatch(firstKind, secondKind, sides);
}

bool ConnectionsAllowSQL(const std::vector<sa::IPQXConnectionInfo*>& connections)
{
    if (connections.empty() || connections.front() == nullptr) {
        return false;
    }
    sa::IPQXConnectionInfo* const first = connections.front();
    const LONG kind = kindOf(first);
    // Leaves kinds 1, 2, 3 and 5.
    if (kind < 1 || kind > 5 || kind == 4) {
        return false;
    }
    // Only the first connection's flag is read; the later ones have to be of the same kind and
    // match it.
    if (kind == 5) {
        const Bag attributes = attributesOf(first);
        if (!attributes || !isTrue(readValue(attributes.get(), u"QE_SQLDB"))) {
            return false;
        }
    }
    for (std::size_t index = 1; index < connections.size(); ++index) {
        // Each is compared with the first and not with its neighbour, because absent values match
        // anything: with server names A, none and B, neighbours would all agree, but B fails
        // against A. A null entry fails as well.
        if (!MatchConnectionInfo(connections[index], first, true)) {
            return false;
        }
    }
    return true;
}

}  // namespace tolvark::connectioninfo
