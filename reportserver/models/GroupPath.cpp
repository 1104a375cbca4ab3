// GroupPath: levels compared by value, copied in and out as VARIANT copies.
#include "reportserver/models/GroupPath.h"

#include <new>
#include <utility>

namespace platform::reportserver {

namespace {

// Numbers and names are the levels a path is made of; a number is the same level whatever
// integer or floating type carries it.
bool isNumber(VARTYPE vt)
{
    // Booleans, dates and texts are left out on purpose of the comparison: they match only a level
    // of their own type, so the text "1" is not the number 1.
    switch (vt) {
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_I8:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_UI8:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_DECIMAL:
            return true;
        default:
            return false;
    }
}

// Numbers as LCID 0x0809 writes them, so a path reads the same on every machine.
constexpr LCID textLocale = 0x0809;

// Save and load share this name; a path is a run of such elements, one for each level, in order.
constexpr std::u16string_view levelElement = u"Level";

// A text is taken as it stands and everything else is converted. An empty level gives no text,
// while a null level cannot be converted and gives "?".
std::u16string levelText(const VARIANT& level)
{
    if (level.vt == VT_BSTR) {
        return std::u16string(com::bstrView(level.bstrVal));
    }
    com::ComVariant converted;
    if (FAILED(VariantChangeTypeEx(converted.receive(), &level, textLocale, 0, VT_BSTR))) {
        return u"?";
    }
    return std::u16string(com::bstrView(converted.get().bstrVal));
}

// Both sides are compared as doubles, so a VT_I4 of 3 equals a VT_R8 of 3.0. A number that cannot
// be converted equals nothing.
bool sameNumber(const VARIANT& a, const VARIANT& b)
{
    com::ComVariant x;
    com::ComVariant y;
    if (FAILED(VariantChangeType(x.receive(), &a, 0, VT_R8)) || FAILED(VariantChangeType(y.receive(), &b, 0, VT_R8))) {
        return false;
    }
    return x.get().dblVal == y.get().dblVal;
}

bool sameLevel(const VARIANT& a, const VARIANT& b)
{
    // Numbers must be handled before the type check below, which would tell a VT_I2 of 3 from a
    // VT_I4 of 3.
    if (isNumber(a.vt) && isNumber(b.vt)) {
        return sameNumber(a, b);
    }
    if (a.vt != b.vt) {
        return false;
    }
    // Empty and null carry no value, so the type alone settles it, without asking for a text.
    if (a.vt == VT_EMPTY || a.vt == VT_NULL) {
        return true;
    }
    // What is left has one type on both sides and is compared by its text, exactly: "East" and
    // "east" are different levels.
    return levelText(a) == levelText(b);
}

}  // namespace

HRESULT GroupPathState::equals(const GroupPathState& other, bool& equal) const
{
    // The sizes are compared first, which keeps the index below within both paths; the loop stops
    // at the first level that differs.
    equal = levels.size() == other.levels.size();
    for (std::size_t i = 0; equal && i < levels.size(); ++i) {
        equal = sameLevel(levels[i].get(), other.levels[i].get());
    }
    return S_OK;
}

// The levels 2024 and "East" read "2024/East", and a path without levels reads as an empty text.
std::u16string GroupPathState::text() const
{
    std::u16string joined;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) {
            joined += u'/';
        }
        joined += levelText(levels[i].get());
    }
    return joined;
}

void GroupPathState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    for (const com::ComVariant& level : levels) {
        _xml_util::writeVariantElement(element, levelElement, level.get(), context);
    }
}

void GroupPathState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    for (const com::ComPtr<IXmlDomElement>& child : childElements(element, levelElement)) {
        com::ComVariant level;
        _xml_util::readVariant(child.get(), level.receive(), nullptr, context);
        levels.push_back(std::move(level));
    }
}

const com::DispatchTable<GroupPath>& GroupPath::dispatchTable()
{
    static const com::DispatchTable<GroupPath> table = modelTable(
        com::property(u"Level", 1, &GroupPath::get_Level),
        com::propertyGet(u"Item", DISPID_VALUE, &GroupPath::get_Item), com::method(u"Add", 2, &GroupPath::Add));
    return table;
}

// The level of a path is its number of entries, so a new path gives 0.
HRESULT GroupPath::get_Level(LONG* level)
{
    if (level == nullptr) {
        return E_POINTER;
    }
    *level = locked([](const GroupPathState& state) { return static_cast<LONG>(state.levels.size()); });
    return S_OK;
}

HRESULT GroupPath::get_Item(LONG index, VARIANT* level)
{
    if (level == nullptr) {
        return E_POINTER;
    }
    // The result is made empty before the index is checked, so a failing call leaves a valid
    // VARIANT. VariantInit frees nothing: whatever the caller had in it is not released.
    VariantInit(level);
    return locked([&](const GroupPathState& state) {
        // The index counts from 0: with two levels, 0 and 1 are found and 2 gives DISP_E_BADINDEX.
        if (index < 0 || static_cast<std::size_t>(index) >= state.levels.size()) {
            return DISP_E_BADINDEX;
        }
        // Copied while the lock is held, since an Add at the same time could move the levels in
        // memory. The caller owns the copy and clears it.
        return VariantCopy(level, &state.levels[index].get());
    });
}

HRESULT GroupPath::Add(VARIANT level)
{
    try {
        com::ComVariant copy;
        // A level passed by reference is stored as the value it refers to.
        if (HRESULT hr = VariantCopyInd(copy.receive(), &level); FAILED(hr)) {
            return hr;
        }
        // The copy was made before the lock was taken, so the lock covers only the move into the
        // list, and a failed copy adds no level.
        locked([&](GroupPathState& state) { state.levels.push_back(std::move(copy)); });
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
