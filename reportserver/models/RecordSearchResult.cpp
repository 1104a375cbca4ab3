// RecordSearchResult: numbers and flag as values, the group path as an object of its own that a
// deep copy clones.
#include "reportserver/models/RecordSearchResult.h"

#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

// The numbers and the flag are independent once the state is copied, but the group path is a
// pointer that both copies share. A deep copy replaces it with a clone; a shallow one keeps the
// shared object.
HRESULT RecordSearchResultState::detach(bool deep)
{
    return deep ? cloneNested(groupPath) : S_OK;
}

// Compares the plain values first, so the group paths are looked at only when the rest agrees. An
// early S_OK with `equal` false means a difference, not an error; a failure can come only from the
// nested comparison.
HRESULT RecordSearchResultState::equals(const RecordSearchResultState& other, bool& equal) const
{
    equal = false;
    if (pageNumber != other.pageNumber || sectionNumber != other.sectionNumber || isFullMatch != other.isFullMatch) {
        return S_OK;
    }
    return nestedEqual(groupPath.get(), other.groupPath.get(), equal);
}

// Page 3, section 1, no path and a cleared flag give: page 3, section 1, group none, partial. A
// path that is present is quoted, which keeps it apart from the bare word none.
std::u16string RecordSearchResultState::text() const
{
    const std::u16string path = groupPath ? u"\"" + nestedText(groupPath.get()) + u"\"" : std::u16string(u"none");
    return u"page " + numberText(pageNumber) + u", section " + numberText(sectionNumber) + u", group " + path +
           (isFullMatch != VARIANT_FALSE ? u", full" : u", partial");
}

// The element names must stay the same as those in load(), or a saved result won't read back.
void RecordSearchResultState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"PageNumber", pageNumber);
    _xml_util::writeLong(element, u"SectionNumber", sectionNumber);
    saveNested(element, u"GroupPath", groupPath, context);
    _xml_util::writeBool(element, u"IsFullMatch", isFullMatch);
}

void RecordSearchResultState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    _xml_util::readLong(element, u"PageNumber", &pageNumber);
    _xml_util::readLong(element, u"SectionNumber", &sectionNumber);
    groupPath = loadNested<sa::IPQXGroupPath>(element, u"GroupPath", context);
    _xml_util::readBool(element, u"IsFullMatch", &isFullMatch);
    // Brings any nonzero flag to VARIANT_TRUE, which is -1. equals() compares the raw values, so a
    // stored 1 would otherwise differ from a -1 that means the same.
    isFullMatch = isFullMatch != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE;
}

const com::DispatchTable<RecordSearchResult>& RecordSearchResult::dispatchTable()
{
    static const com::DispatchTable<RecordSearchResult> table = modelTable(
        com::property(u"PageNumber", 1, &RecordSearchResult::get_PageNumber, &RecordSearchResult::put_PageNumber),
        com::property(u"SectionNumber", 2, &RecordSearchResult::get_SectionNumber,
                      &RecordSearchResult::put_SectionNumber),
        com::property(u"GroupPath", 3, &RecordSearchResult::get_GroupPath, &RecordSearchResult::put_GroupPath),
        com::property(u"IsFullMatch", 4, &RecordSearchResult::get_IsFullMatch, &RecordSearchResult::put_IsFullMatch,
                      com::boolValue));
    return table;
}

HRESULT RecordSearchResult::get_PageNumber(LONG* pageNumber)
{
    return readValue(&RecordSearchResultState::pageNumber, pageNumber);
}

HRESULT RecordSearchResult::put_PageNumber(LONG pageNumber)
{
    return writeValue(&RecordSearchResultState::pageNumber, pageNumber);
}

HRESULT RecordSearchResult::get_SectionNumber(LONG* sectionNumber)
{
    return readValue(&RecordSearchResultState::sectionNumber, sectionNumber);
}

HRESULT RecordSearchResult::put_SectionNumber(LONG sectionNumber)
{
    return writeValue(&RecordSearchResultState::sectionNumber, sectionNumber);
}

HRESULT RecordSearchResult::get_GroupPath(sa::IPQXGroupPath** groupPath)
{
    if (groupPath == nullptr) {
        return E_POINTER;
    }
    // Copied out under the lock, so a put_GroupPath on another thread can't release the path
    // midway. The caller gets the stored object, not a clone.
    return locked([&](const RecordSearchResultState& state) { return state.groupPath.copyTo(groupPath); });
}

// Stores the caller's object itself, so later changes to it show in this result. Null removes the
// path.
HRESULT RecordSearchResult::put_GroupPath(sa::IPQXGroupPath* groupPath)
{
    com::ComPtr<sa::IPQXGroupPath> held(groupPath);
    // The old path is released after the lock, with `held`.
    locked([&](RecordSearchResultState& state) { state.groupPath.swap(held); });
    return S_OK;
}

HRESULT RecordSearchResult::get_IsFullMatch(VARIANT_BOOL* isFullMatch)
{
    return readValue(&RecordSearchResultState::isFullMatch, isFullMatch);
}

// Normalised as in load(), so that equals() can compare flags directly.
HRESULT RecordSearchResult::put_IsFullMatch(VARIANT_BOOL isFullMatch)
{
    return writeValue(&RecordSearchResultState::isFullMatch,
                      isFullMatch != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace platform::reportserver
