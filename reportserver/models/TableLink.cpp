// TableLink: the aliases and join type kept as values, the two name lists held as objects of their
// own that a deep copy clones. Two links are compared without regard to the case of any name, as
// the model finds tables and fields.
#include "reportserver/models/TableLink.h"

#include <algorithm>
#include <vector>

#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/Strings.h"
#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

namespace {

// Keeps a link's data in one TableLinkState, which the property accessors reach through member
// pointers. A new link gets its two lists in finalConstruct and a loaded one in load, and
// writeNames refuses null, so the code that copies, compares, prints and saves passes the lists on
// without a null test. Comparing and printing both read the lists into plain vectors first; a
// failed read is an error for the comparison, while the text leaves the pairs out.
HRESULT sameNames(sa::IPQXStrings* a, sa::IPQXStrings* b, bool& equal)
{
    // Set before the first read, so that a failed read returns its error with the answer at false.
    equal = false;
    std::vector<std::u16string> namesA;
    std::vector<std::u16string> namesB;
    if (HRESULT hr = readStrings(a, namesA); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = readStrings(b, namesB); FAILED(hr)) {
        return hr;
    }
    // The four-iterator form also compares the lengths, and names are matched by position. {"ID",
    // "No"} equals {"id", "NO"}, but neither {"No", "ID"} nor {"ID"}.
    equal = std::equal(namesA.begin(), namesA.end(), namesB.begin(), namesB.end(),
                       [](const std::u16string& x, const std::u16string& y) { return sameNameNoCase(x, y); });
    return S_OK;
}

}  // namespace

// A shallow copy keeps both pointers as they are and so goes on sharing the list objects with its
// source: a name added to such a list shows in both links. If cloning the first list fails, the
// second is left alone and the error is returned.
HRESULT TableLinkState::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    if (HRESULT hr = cloneNested(sourceFieldNames); FAILED(hr)) {
        return hr;
    }
    return cloneNested(targetFieldNames);
}

// A difference is S_OK with equal at false; a failure code means that the lists could not be
// compared. The values are checked first because they need no calls into the list objects: join
// types 1 and 2 settle the answer before any list is read.
HRESULT TableLinkState::equals(const TableLinkState& other, bool& equal) const
{
    equal = false;
    if (joinType != other.joinType || !sameNameNoCase(sourceTableAlias, other.sourceTableAlias) ||
        !sameNameNoCase(targetTableAlias, other.targetTableAlias)) {
        return S_OK;
    }
    // Differing source lists end the comparison here, with hr still a success. Going on would let
    // the target lists overwrite the false answer with their own.
    if (HRESULT hr = sameNames(sourceFieldNames.get(), other.sourceFieldNames.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return sameNames(targetFieldNames.get(), other.targetFieldNames.get(), equal);
}

// A list that cannot be read shows as no pairs: a text never fails.
std::u16string TableLinkState::text() const
{
    std::vector<std::u16string> sources;
    std::vector<std::u16string> targets;
    // Either read may fail after the other list was filled. Both are cleared then, since one list
    // alone would show as half pairs such as "ID=".
    if (FAILED(readStrings(sourceFieldNames.get(), sources)) || FAILED(readStrings(targetFieldNames.get(), targets))) {
        sources.clear();
        targets.clear();
    }
    std::u16string pairs;
    // Runs to the longer list, so that lists of unequal length show their gap: sources {"ID",
    // "No"} with targets {"CustID"} give ": ID=CustID, No=". With both lists empty nothing is
    // added, and the text ends right after the join type.
    for (std::size_t i = 0; i < std::max(sources.size(), targets.size()); ++i) {
        pairs += pairs.empty() ? u": " : u", ";
        pairs += (i < sources.size() ? sources[i] : std::u16string()) + u"=" +
                 (i < targets.size() ? targets[i] : std::u16string());
    }
    return sourceTableAlias + u" -> " + targetTableAlias + u" (join " + numberText(joinType) + pairs + u")";
}

void TableLinkState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"SourceTableAlias", SABstr(sourceTableAlias), context);
    _xml_util::writeString(element, u"TargetTableAlias", SABstr(targetTableAlias), context);
    _xml_util::writeLong(element, u"JoinType", joinType);
    saveNested(element, u"SourceFieldNames", sourceFieldNames, context);
    saveNested(element, u"TargetFieldNames", targetFieldNames, context);
}

// A missing name list reads as an empty one, as a new link has.
void TableLinkState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    sourceTableAlias = readStringElement(element, u"SourceTableAlias");
    targetTableAlias = readStringElement(element, u"TargetTableAlias");
    _xml_util::readLong(element, u"JoinType", &joinType);
    sourceFieldNames = loadNested<sa::IPQXStrings>(element, u"SourceFieldNames", context);
    // Must follow the assignment above, which may leave the pointer null; equals, text and save
    // count on a list being there.
    ensureHeld<Strings>(sourceFieldNames);
    targetFieldNames = loadNested<sa::IPQXStrings>(element, u"TargetFieldNames", context);
    ensureHeld<Strings>(targetFieldNames);
}

const com::DispatchTable<TableLink>& TableLink::dispatchTable()
{
    // Built once, on the first call. The numbers are the dispatch ids that late-bound callers use,
    // so a new member needs a number of its own and the present ones have to stay.
    static const com::DispatchTable<TableLink> table = modelTable(
        com::property(u"SourceTableAlias", 1, &TableLink::get_SourceTableAlias, &TableLink::put_SourceTableAlias),
        com::property(u"TargetTableAlias", 2, &TableLink::get_TargetTableAlias, &TableLink::put_TargetTableAlias),
        com::property(u"JoinType", 3, &TableLink::get_JoinType, &TableLink::put_JoinType),
        com::property(u"SourceFieldNames", 4, &TableLink::get_SourceFieldNames, &TableLink::put_SourceFieldNames),
        com::property(u"TargetFieldNames", 5, &TableLink::get_TargetFieldNames, &TableLink::put_TargetFieldNames));
    return table;
}

HRESULT TableLink::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    // Both lists are made in locals before the state is touched. If the second cannot be made, the
    // first goes with its local and the state has not been half filled.
    com::ComPtr<sa::IPQXStrings> sources;
    com::ComPtr<sa::IPQXStrings> targets;
    if (HRESULT hr = makeHeld<Strings>(sources); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = makeHeld<Strings>(targets); FAILED(hr)) {
        return hr;
    }
    locked([&](TableLinkState& state) {
        state.sourceFieldNames.swap(sources);
        state.targetFieldNames.swap(targets);
    });
    return S_OK;
}

// Serves both list getters; the member pointer picks the list. The pointer is copied out inside
// the lock, so that a writeNames on another thread cannot swap the list away halfway through.
HRESULT TableLink::readNames(com::ComPtr<sa::IPQXStrings> TableLinkState::*list, sa::IPQXStrings** names) const
{
    if (names == nullptr) {
        return E_POINTER;
    }
    return locked([&](const TableLinkState& state) { return (state.*list).copyTo(names); });
}

// Serves both list setters. Null is refused, which keeps the rule that a link has its two lists: a
// caller who wants no names passes an empty list.
HRESULT TableLink::writeNames(com::ComPtr<sa::IPQXStrings> TableLinkState::*list, sa::IPQXStrings* names)
{
    if (names == nullptr) {
        return E_POINTER;
    }
    // Releasing a list may run its destructor, so this local is declared outside the lambda and
    // outlives the lock.
    com::ComPtr<sa::IPQXStrings> held(names);
    // The old list is released after the lock, with `held`.
    locked([&](TableLinkState& state) { (state.*list).swap(held); });
    return S_OK;
}

HRESULT TableLink::get_SourceTableAlias(BSTR* alias)
{
    return readText(&TableLinkState::sourceTableAlias, alias);
}

HRESULT TableLink::put_SourceTableAlias(BSTR alias)
{
    return writeText(&TableLinkState::sourceTableAlias, alias);
}

HRESULT TableLink::get_TargetTableAlias(BSTR* alias)
{
    return readText(&TableLinkState::targetTableAlias, alias);
}

HRESULT TableLink::put_TargetTableAlias(BSTR alias)
{
    return writeText(&TableLinkState::targetTableAlias, alias);
}

HRESULT TableLink::get_JoinType(LONG* joinType)
{
    return readValue(&TableLinkState::joinType, joinType);
}

// The number is passed on as given, with no range check here; equals compares it exactly.
HRESULT TableLink::put_JoinType(LONG joinType)
{
    return writeValue(&TableLinkState::joinType, joinType);
}

HRESULT TableLink::get_SourceFieldNames(sa::IPQXStrings** names)
{
    return readNames(&TableLinkState::sourceFieldNames, names);
}

HRESULT TableLink::put_SourceFieldNames(sa::IPQXStrings* names)
{
    return writeNames(&TableLinkState::sourceFieldNames, names);
}

HRESULT TableLink::get_TargetFieldNames(sa::IPQXStrings** names)
{
    return readNames(&TableLinkState::targetFieldNames, names);
}

HRESULT TableLink::put_TargetFieldNames(sa::IPQXStrings* names)
{
    return writeNames(&TableLinkState::targetFieldNames, names);
}

}  // namespace platform::reportserver
