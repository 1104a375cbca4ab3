// The named parameters of the layout's actions and their appliers: what each action carries in its
// property bag, and the change each direction of it makes to the report definition (and, for field
// objects and group area pairs, to the data definition through the contained controller).
//
// An applier reads and checks everything, and makes its copies, before it changes anything; where
// the data definition changes as well, its before-change event (a veto point) fires before the
// first change of either model, so a refusal or a failed check leaves both as they were.
#include <optional>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/variantutil.h"
#include "shared/lib/veto.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_parts.h"
#include "tolvark/reportdefparameters.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using reportdef::nameOf;
using reportdef::partOf;
using reportdef::valueOf;

namespace {

constexpr std::string_view unitName = CReportDefController2::unitName;

// The kinds the data definition's events carry.
constexpr LONG resultFieldKind = 1;
constexpr LONG groupKind = 2;

// Whether HostIndex or Index is to be written: -2 leaves it out, -1 is an ordinary value.
constexpr LONG leftOut = -2;

bool isProperty(const SABstr& name, std::u16string_view property)
{
    return SABstr::Equal(name, SABstr(property), true);
}

// Puts item into the collection of count items before index; at the count it is appended.
template <typename Collection, typename Item>
void placeAt(Collection& collection, Item* item, LONG index, LONG count)
{
    if (index == count) {
        sa_error::Call(unitName, [&] { return collection.Add(item); });
    } else {
        LONG at = -1;
        sa_error::Call(unitName, [&] { return collection.Insert(item, index, &at); });
    }
}

template <typename Collection>
void removeAt(Collection& collection, LONG index)
{
    sa_error::Call(unitName, [&] { return collection.Remove(index); });
}

// A deep copy through the object's own Clone.
template <typename I>
ComPtr<I> copyOf(I* object)
{
    return deepClone(object, unitName);
}

template <typename I>
bool sameObject(I* left, I* right)
{
    VARIANT_BOOL equal = VARIANT_FALSE;
    sa_error::Call(unitName, [&] { return left->Equals(right, &equal); });
    return equal != VARIANT_FALSE;
}

}  // namespace

// The named values of an action's bag, read as the appliers want them; a value the bag lacks is
// none (the applier decides whether that is a fault). A value of the wrong type is raised.
class CReportDefController2::NamedParameters {
public:
    explicit NamedParameters(sa::IPQXPropertyBag& bag) : bag_(bag) {}

    ComVariant value(std::u16string_view key) const
    {
        ComVariant value;
        sa_error::Call(unitName, [&] { return bag_.get_Value(ComBstr(key).get(), value.receive()); });
        return value;
    }
    SABstr text(std::u16string_view key) const
    {
        ComVariant found = value(key);
        if (isNone(found)) {
            return {};
        }
        sa_error::Call(unitName, [&] { return found.changeType(VT_BSTR); });
        return SABstr::fromBstr(found.get().bstrVal);
    }
    std::optional<LONG> number(std::u16string_view key) const
    {
        const ComVariant found = value(key);
        if (isNone(found)) {
            return std::nullopt;
        }
        LONG number = 0;
        sa_error::Call(unitName, [&] { return variantutil::VariantToLong(found.get(), &number); });
        return number;
    }
    // The object under I; none for a missing value or one that is not such an object.
    template <typename I>
    ComPtr<I> object(std::u16string_view key) const
    {
        const ComVariant found = value(key);
        ComPtr<I> object;
        variantutil::GetObjectInterface(found.get(), platform::com::iidOf<I>(), object.putVoid());
        return object;
    }

private:
    static bool isNone(const ComVariant& value) { return value.type() == VT_EMPTY || value.type() == VT_NULL; }

    sa::IPQXPropertyBag& bag_;
};

ComPtr<sa::IPQXPropertyBag> CReportDefController2::WriteInsertDeleteParameters(BSTR hostName, LONG hostIndex,
                                                                               IDispatch* object, LONG index)
{
    // A class that gives no bag (E_NOINTERFACE, or no object) is raised as E_NOINTERFACE: an action
    // without its parameters could neither be sent nor applied.
    const ComPtr<sa::IPQXPropertyBag> bag = parameters::newBag();
    if (hostName != nullptr) {
        parameters::putText(*bag, parameters::hostName, SABstr(platform::com::bstrView(hostName)));
    }
    if (hostIndex != leftOut) {
        parameters::putLong(*bag, parameters::hostIndex, hostIndex);
    }
    if (index != leftOut) {
        parameters::putLong(*bag, parameters::index, index);
    }
    if (object != nullptr) {
        parameters::putObject(*bag, parameters::object, object);
    }
    return bag;
}

// ---- Properties of areas and sections ----

namespace {

// The value as a text, for a Name.
ComBstr textOfValue(const VARIANT& value)
{
    ComVariant text;
    sa_error::Call(unitName, [&] { return text.copyFrom(value); });
    sa_error::Call(unitName, [&] { return text.changeType(VT_BSTR); });
    return ComBstr(platform::com::bstrView(text.get().bstrVal));
}

// The properties areas and sections share, read: "Name", and "Format" as the element's own format
// or a deep copy of it; false for another name.
template <typename Element, typename Format>
bool getSharedProperty(Element& element, const SABstr& name, VARIANT& value, bool copy,
                       HRESULT (Element::*getFormat)(Format**))
{
    if (isProperty(name, parameters::propertyName)) {
        ComVariant(nameOf(element).view()).detach(&value);
        return true;
    }
    if (isProperty(name, parameters::propertyFormat)) {
        ComPtr<Format> format = partOf(element, getFormat);
        if (copy) {
            format = copyOf(format.get());
        }
        ComVariant(static_cast<IDispatch*>(format.get())).detach(&value);
        return true;
    }
    return false;
}

// The same, set: the value's format is copied into the element's own (the element keeps its format
// object), or a copy is given to an element without one; a value that is no format of the
// element's kind is E_UNEXPECTED.
template <typename Element, typename Format>
bool applySharedProperty(Element& element, const SABstr& name, const VARIANT& value,
                         HRESULT (Element::*getFormat)(Format**), HRESULT (Element::*putFormat)(Format*), LANGID langId)
{
    if (isProperty(name, parameters::propertyName)) {
        const ComBstr text = textOfValue(value);
        sa_error::Call(unitName, [&] { return element.put_Name(text.get()); });
        return true;
    }
    if (!isProperty(name, parameters::propertyFormat)) {
        return false;
    }
    ComPtr<Format> given;
    if (!variantutil::GetObjectInterface(value, platform::com::iidOf<Format>(), given.putVoid()) || !given) {
        sa_error::ThrowErrorId(langId, E_UNEXPECTED, 0, unitName);
    }
    const ComPtr<Format> own = partOf(element, getFormat);
    if (own) {
        sa_error::Call(unitName, [&] { return given->CopyTo(own.get(), VARIANT_TRUE); });
    } else {
        const ComPtr<Format> copy = copyOf(given.get());
        sa_error::Call(unitName, [&] { return (element.*putFormat)(copy.get()); });
    }
    return true;
}

// Every entry of the bag but the host's name, in the bag's order.
template <typename Apply>
void forEachProperty(sa::IPQXPropertyBag& bag, Apply&& apply)
{
    LONG count = 0;
    sa_error::Call(unitName, [&] { return bag.get_Count(&count); });
    for (LONG i = 0; i < count; ++i) {
        ComBstr name;
        sa_error::Call(unitName, [&] { return bag.get_Name(i, name.receive()); });
        const SABstr entryName = SABstr::fromBstr(name.get());
        if (isProperty(entryName, parameters::modifiedHostName)) {
            continue;
        }
        ComVariant value;
        sa_error::Call(unitName, [&] { return bag.get_ValueAt(i, value.receive()); });
        apply(entryName, value.get());
    }
}

}  // namespace

bool CReportDefController2::GetAreaProperty(sa::IPQXArea* area, const SABstr& name, VARIANT& value, bool copy)
{
    if (area == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    VariantClear(&value);
    return getSharedProperty(*area, name, value, copy, &sa::IPQXArea::get_Format);
}

bool CReportDefController2::GetSectionProperty(sa::IPQXSection* section, const SABstr& name, VARIANT& value, bool copy)
{
    if (section == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    VariantClear(&value);
    if (isProperty(name, parameters::propertyHeight)) {
        ComVariant(std::int32_t{valueOf(*section, &sa::IPQXSection::get_Height)}).detach(&value);
        return true;
    }
    return getSharedProperty(*section, name, value, copy, &sa::IPQXSection::get_Format);
}

bool CReportDefController2::ApplyAreaProperty(sa::IPQXArea* area, const SABstr& name, const VARIANT& value)
{
    if (area == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    return applySharedProperty(*area, name, value, &sa::IPQXArea::get_Format, &sa::IPQXArea::put_Format, langId());
}

bool CReportDefController2::ApplySectionProperty(sa::IPQXSection* section, const SABstr& name, const VARIANT& value)
{
    if (section == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    if (isProperty(name, parameters::propertyHeight)) {
        LONG height = 0;
        call([&] { return variantutil::VariantToLong(value, &height); });
        call([&] { return section->put_Height(height); });
        return true;
    }
    return applySharedProperty(*section, name, value, &sa::IPQXSection::get_Format, &sa::IPQXSection::put_Format,
                               langId());
}

// ---- Report objects ----

void CReportDefController2::ApplyAddReportObject(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const ObjectPlace place = objectPlace(named, false);
    const auto object = named.object<sa::IPQXReportObject>(parameters::object);
    if (!object) {
        raiseUnexpectedParameters();
    }
    const ComPtr<sa::IPQXReportObject> copy = copyOf(object.get());
    placeAt(*place.objects, copy.get(), place.index, place.count);
}

void CReportDefController2::ApplyRemoveReportObject(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const ComPtr<sa::IPQXSection> section = hostSection(named);
    const std::optional<LONG> index = named.number(parameters::index);
    if (!index) {
        raiseUnexpectedParameters();
    }
    // The collection's own removal decides whether the index is sound.
    removeAt(*ObjectsOf(section.get()), *index);
}

void CReportDefController2::ApplyReplaceReportObject(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const auto newObject = named.object<sa::IPQXReportObject>(parameters::newObject);
    const SABstr oldName = named.text(parameters::oldName);
    const ComPtr<sa::IPQXReportObject> found = oldName.empty() ? nullptr : FindReportObjectByName(oldName);
    if (!newObject || !found) {
        raiseUnexpectedParameters();
    }
    // The object in the report keeps its identity and takes the new content.
    call([&] { return newObject->CopyTo(found.get(), VARIANT_TRUE); });
}

// ---- Field objects: a report object and its result field, one step ----

void CReportDefController2::ApplyAddFieldObject(sa::IPQXPropertyBag* parameters)
{
    const FieldObjectParameters given = fieldObjectParameters(NamedParameters(requireParameters(parameters)), false);
    const ObjectPlace& place = given.place;
    const ComPtr<sa::IPQXReportObject> objectCopy = copyOf(given.object.get());
    const ComPtr<sa::IPQXField> fieldCopy = copyOf(given.field.get());

    CDataDefController& data = dataDefController();
    raiseVeto(data.fireAdding(resultFieldKind, given.fieldIndex, fieldCopy.get()));
    // The result field first: it is resolved against the data definition as it goes in, and a
    // field that cannot be leaves the layout untouched.
    const LONG at = data.InsertResultField(given.fieldIndex, fieldCopy.get());
    placeAt(*place.objects, objectCopy.get(), place.index, place.count);
    data.notifyAdded(resultFieldKind, at, data.GetResultField(at).get());
}

void CReportDefController2::ApplyRemoveFieldObject(sa::IPQXPropertyBag* parameters)
{
    const FieldObjectParameters given = fieldObjectParameters(NamedParameters(requireParameters(parameters)), true);

    CDataDefController& data = dataDefController();
    // The events name the result field in the data definition.
    const ComPtr<sa::IPQXField> current = data.GetResultField(given.fieldIndex);
    raiseVeto(data.fireRemoving(resultFieldKind, given.fieldIndex, current.get()));
    removeAt(*given.place.objects, given.place.index);
    data.RemoveResultFieldAt(given.fieldIndex);
    data.notifyRemoved(resultFieldKind, given.fieldIndex, current.get());
}

// ---- Sections ----

void CReportDefController2::ApplyAddSection(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const std::optional<LONG> index = named.number(parameters::index);
    const auto section = named.object<sa::IPQXSection>(parameters::object);
    if (!section || !index) {
        raiseUnexpectedParameters();
    }
    // A section enters the layout empty; its objects follow as actions of their own.
    const ComPtr<sa::IPQXSection> copy = copyOf(section.get());
    if (countOf(ObjectsOf(copy.get()), unitName) != 0) {
        raiseUnexpectedParameters();
    }
    const ComPtr<sa::IPQXSections> sections = SectionsOf(hostArea(named, parameters::hostName).get());
    const LONG count = countOf(sections, unitName);
    if (*index < 0 || *index > count) {
        raiseUnexpectedParameters();
    }
    placeAt(*sections, copy.get(), *index, count);
}

void CReportDefController2::ApplyRemoveSection(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const ComPtr<sa::IPQXSections> sections = SectionsOf(hostArea(named, parameters::hostName).get());
    const std::optional<LONG> index = named.number(parameters::index);
    if (!index) {
        raiseUnexpectedParameters();
    }
    const ComPtr<sa::IPQXSection> section = ItemAt<sa::IPQXSection>(sections.get(), *index);
    // Its objects leave first, as actions of their own.
    if (!section || countOf(ObjectsOf(section.get()), unitName) != 0) {
        raiseUnexpectedParameters();
    }
    removeAt(*sections, *index);
}

void CReportDefController2::ApplySectionProperties(sa::IPQXPropertyBag* parameters)
{
    sa::IPQXPropertyBag& bag = requireParameters(parameters);
    const SABstr hostName = NamedParameters(bag).text(parameters::modifiedHostName);
    const ComPtr<sa::IPQXSection> section = hostName.empty() ? nullptr : FindSectionByName(hostName);
    if (!section) {
        raiseUnexpectedParameters();
    }
    forEachProperty(
        bag, [&](const SABstr& name, const VARIANT& value) { ApplySectionProperty(section.get(), name, value); });
}

void CReportDefController2::ApplyAreaProperties(sa::IPQXPropertyBag* parameters)
{
    sa::IPQXPropertyBag& bag = requireParameters(parameters);
    const ComPtr<sa::IPQXArea> area = hostArea(NamedParameters(bag), parameters::modifiedHostName);
    forEachProperty(bag, [&](const SABstr& name, const VARIANT& value) { ApplyAreaProperty(area.get(), name, value); });
}

// ---- Group area pairs ----
// With n groups the report has 2n + 5 areas: report header, page header, the groups' headers in
// group order, detail, their footers in reverse order, page footer, report footer. Group g's header
// stands at g + 2 and its footer at (2n + 5) - g - 3.

void CReportDefController2::ApplyAddGroupAreaPair(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const std::optional<LONG> groupIndex = named.number(parameters::groupIndex);
    const auto group = named.object<sa::IPQXGroup>(parameters::group);
    const auto pair = named.object<sa::IPQXAreas>(parameters::areaPair);
    if (!groupIndex || !group || !pair || countOf(pair, unitName) != 2) {
        raiseUnexpectedParameters();
    }
    const GroupAreas layout = groupAreas();
    if (*groupIndex < 0 || *groupIndex > layout.groupCount) {
        raiseUnexpectedParameters();
    }
    checkAreaCount(layout);
    const ComPtr<sa::IPQXArea> header = copyOf(ItemAt<sa::IPQXArea>(pair.get(), 0).get());
    const ComPtr<sa::IPQXArea> footer = copyOf(ItemAt<sa::IPQXArea>(pair.get(), 1).get());
    if (!header || !footer) {
        raiseUnexpectedParameters();
    }
    const ComPtr<sa::IPQXGroup> groupCopy = copyOf(group.get());

    CDataDefController& data = dataDefController();
    raiseVeto(data.fireAdding(groupKind, *groupIndex, groupCopy.get()));
    // The group first: its condition field is resolved as it goes in, and one that cannot be
    // leaves the areas untouched.
    const LONG at = data.InsertGroup(*groupIndex, groupCopy.get());
    const LONG count = layout.areaCount;
    placeAt(*layout.areas, footer.get(), count - *groupIndex - 2, count);
    placeAt(*layout.areas, header.get(), *groupIndex + 2, count + 1);
    data.notifyAdded(groupKind, at, data.GetGroup(at).get());
}

void CReportDefController2::ApplyRemoveGroupAreaPair(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const std::optional<LONG> groupIndex = named.number(parameters::groupIndex);
    if (!groupIndex) {
        raiseUnexpectedParameters();
    }
    const auto pair = named.object<sa::IPQXAreas>(parameters::areaPair);
    const GroupAreas layout = groupAreas();
    // Only a group that is there has areas to remove: at the group count the footer's place would
    // be the detail area's.
    checkGroupIndex(*groupIndex, layout);
    checkAreaCount(layout);
    const LONG headerIndex = *groupIndex + 2;
    const LONG footerIndex = layout.areaCount - *groupIndex - 3;
    if (pair) {
        const auto header = ItemAt<sa::IPQXArea>(layout.areas.get(), headerIndex);
        const auto footer = ItemAt<sa::IPQXArea>(layout.areas.get(), footerIndex);
        const auto givenHeader = ItemAt<sa::IPQXArea>(pair.get(), 0);
        const auto givenFooter = ItemAt<sa::IPQXArea>(pair.get(), 1);
        if (!header || !footer || !givenHeader || !givenFooter || !sameObject(header.get(), givenHeader.get()) ||
            !sameObject(footer.get(), givenFooter.get())) {
            raiseUnexpectedParameters();
        }
    }

    CDataDefController& data = dataDefController();
    const ComPtr<sa::IPQXGroup> current = data.GetGroup(*groupIndex);
    raiseVeto(data.fireRemoving(groupKind, *groupIndex, current.get()));
    removeAt(*layout.areas, footerIndex);
    removeAt(*layout.areas, headerIndex);
    data.RemoveGroupAt(*groupIndex);
    data.notifyRemoved(groupKind, *groupIndex, current.get());
}

void CReportDefController2::ApplyMoveGroupAreaPair(sa::IPQXPropertyBag* parameters)
{
    const NamedParameters named(requireParameters(parameters));
    const std::optional<LONG> from = named.number(parameters::from);
    const std::optional<LONG> to = named.number(parameters::to);
    if (!from || !to) {
        raiseUnexpectedParameters();
    }
    const GroupAreas layout = groupAreas();
    checkGroupIndex(*from, layout);
    checkGroupIndex(*to, layout);
    checkAreaCount(layout);
    const LONG count = layout.areaCount;
    const ComPtr<sa::IPQXArea> header = ItemAt<sa::IPQXArea>(layout.areas.get(), *from + 2);
    const ComPtr<sa::IPQXArea> footer = ItemAt<sa::IPQXArea>(layout.areas.get(), count - *from - 3);

    CDataDefController& data = dataDefController();
    const ComPtr<sa::IPQXGroup> group = data.GetGroup(*from);
    raiseVeto(data.fireMoving(groupKind, *from, *to, group.get()));
    removeAt(*layout.areas, count - *from - 3);
    removeAt(*layout.areas, *from + 2);
    placeAt(*layout.areas, footer.get(), count - *to - 4, count - 2);
    placeAt(*layout.areas, header.get(), *to + 2, count - 1);
    data.MoveGroupTo(*from, *to);
    data.fireMoved(groupKind, *from, *to, group.get());
}

// ---- Result fields ----

void CReportDefController2::ApplyMoveResultField(LONG from, LONG to)
{
    CDataDefController& data = dataDefController();
    const ComPtr<sa::IPQXDataDefinition> definition = GetDataDefinition();
    if (!definition) {
        raise(E_POINTER, 0);
    }
    const LONG count = countOf(partOf(*definition, &sa::IPQXDataDefinition::get_ResultFields), unitName);
    const ComPtr<sa::IPQXField> field = data.GetResultField(from);
    if (to < 0 || to >= count) {
        raiseUnexpectedParameters();
    }
    raiseVeto(data.fireMoving(resultFieldKind, from, to, field.get()));
    data.MoveResultFieldTo(from, to);
    data.fireMoved(resultFieldKind, from, to, field.get());
}

// ---- What the appliers share ----

sa::IPQXPropertyBag& CReportDefController2::requireParameters(sa::IPQXPropertyBag* parameters)
{
    if (parameters == nullptr) {
        raise(E_POINTER, 0);
    }
    return *parameters;
}

void CReportDefController2::raiseUnexpectedParameters(std::source_location where)
{
    raise(E_UNEXPECTED, 0, where);
}

ComPtr<sa::IPQXSection> CReportDefController2::hostSection(const NamedParameters& named)
{
    const SABstr hostName = named.text(parameters::hostName);
    ComPtr<sa::IPQXSection> section = hostName.empty() ? nullptr : FindSectionByName(hostName);
    if (!section) {
        raiseUnexpectedParameters();
    }
    return section;
}

ComPtr<sa::IPQXArea> CReportDefController2::hostArea(const NamedParameters& named, std::u16string_view key)
{
    const SABstr hostName = named.text(key);
    ComPtr<sa::IPQXArea> area = hostName.empty() ? nullptr : FindAreaByName(hostName);
    if (!area) {
        raiseUnexpectedParameters();
    }
    return area;
}

CReportDefController2::ObjectPlace CReportDefController2::objectPlace(const NamedParameters& named, bool existing)
{
    ObjectPlace place;
    place.objects = ObjectsOf(hostSection(named).get());
    place.count = countOf(place.objects, unitName);
    const std::optional<LONG> index = named.number(parameters::index);
    // An object goes in at any place up to the end; one taken out must be there.
    const LONG last = existing ? place.count - 1 : place.count;
    if (!index || *index < 0 || *index > last) {
        raiseUnexpectedParameters();
    }
    place.index = *index;
    return place;
}

CReportDefController2::FieldObjectParameters CReportDefController2::fieldObjectParameters(const NamedParameters& named,
                                                                                          bool existing)
{
    FieldObjectParameters given;
    given.object = named.object<sa::IPQXReportObject>(parameters::object);
    given.field = named.object<sa::IPQXField>(parameters::field);
    const std::optional<LONG> fieldIndex = named.number(parameters::fieldIndex);
    if (!given.object || !given.field || !fieldIndex) {
        raiseUnexpectedParameters();
    }
    given.fieldIndex = *fieldIndex;
    given.place = objectPlace(named, existing);
    return given;
}

CReportDefController2::GroupAreas CReportDefController2::groupAreas()
{
    const ComPtr<sa::IPQXDataDefinition> data = GetDataDefinition();
    if (!data) {
        raise(E_POINTER, 0);
    }
    GroupAreas layout;
    layout.groupCount = countOf(partOf(*data, &sa::IPQXDataDefinition::get_Groups), unitName);
    layout.areas = AreasOf(requireReportDefinition().get());
    layout.areaCount = countOf(layout.areas, unitName);
    return layout;
}

void CReportDefController2::checkAreaCount(const GroupAreas& layout)
{
    if (layout.areaCount != 2 * layout.groupCount + 5) {
        raiseUnexpectedParameters();
    }
}

void CReportDefController2::checkGroupIndex(LONG index, const GroupAreas& layout)
{
    if (index < 0 || index >= layout.groupCount) {
        raise(DISP_E_BADINDEX, 0);
    }
}

}  // namespace tolvark
