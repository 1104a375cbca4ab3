// The report-definition controller's layout edits: report objects, sections and the properties of
// sections and areas. Each edit checks first, then submits one undoable action per change; the
// steps that keep the layout consistent (a section's height, the lines and boxes that end in
// another section, the headings of a field object) are actions of their own, submitted before or
// after the change they serve.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/Variant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_reportdef_addremove.h"
#include "tolvark/action_reportdef_modify.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"
#include "tolvark/reportdefparameters.h"
#include "tolvark/reportdefvisitors.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using reportdef::kindOf;
using reportdef::nameOf;
using reportdef::valueOf;

namespace {

constexpr std::string_view layoutUnit = CReportDefController2::unitName;

constexpr UINT msgSectionNotFound = 17063;
constexpr UINT msgAreaNotFound = 17064;
constexpr UINT msgUnsupportedProperty = 17065;
constexpr UINT msgLastSection = 17081;

// The modes of a remove or modify: its requests sent, or left unsent (numbered -1) for a step the
// server takes by itself.
constexpr LONG sentMode = 0;
constexpr LONG unsentMode = 1;

bool isDrawing(LONG kind)
{
    return kind == sa::reportObjectLine || kind == sa::reportObjectBox;
}

bool isFieldShowing(LONG kind)
{
    return kind == sa::reportObjectField || kind == sa::reportObjectBlobField;
}

// The fields whose first object makes them result fields: database, formula, parameter and summary.
bool becomesResultField(std::u16string_view formulaName)
{
    switch (fieldutil::GetFieldKindFromName(formulaName)) {
        case fieldutil::DatabaseField:
        case fieldutil::FormulaField:
        case fieldutil::ParameterField:
        case fieldutil::SummaryField:
            return true;
        default:
            return false;
    }
}

LONG clampedToLong(std::int64_t value)
{
    return static_cast<LONG>(
        std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// The report objects of a collection, held apart from it: the steps run on them change the layout
// the collection was read from.
std::vector<ComPtr<sa::IPQXReportObject>> objectsHeldApart(sa::IPQXReportObjects* objects)
{
    std::vector<ComPtr<sa::IPQXReportObject>> held;
    const LONG count = countOf(objects, layoutUnit);
    for (LONG i = 0; i < count; ++i) {
        held.push_back(ItemAt<sa::IPQXReportObject>(objects, i));
    }
    return held;
}

using layout::deepClone;
using layout::msgReportObjectNotFound;
using layout::submitInsertDelete;

// Runs a modify or property change with its forward and backward sets.
template <typename Action>
void submitModify(CReportDefController2& controller, const ComPtr<Action>& action, sa::IPQXPropertyBag* forward,
                  sa::IPQXPropertyBag* backward, bool unsent = false)
{
    ThrowIfFailed(layoutUnit, action->SetParameters(forward, backward));
    action->SetNoRequest(unsent);
    controller.SubmitAction(static_cast<ISAOleUndoUnit*>(action.get()), false);
}

// A copy of a property's new value, checked by check, which may put a deep copy of a format in its
// place.
template <typename Check>
ComVariant checkedValue(const VARIANT& value, Check&& check)
{
    ComVariant copy;
    VARIANT* const slot = copy.receive();
    ThrowIfFailed(layoutUnit, VariantCopy(slot, &value));
    check(*slot);
    return copy;
}

// The two sets of a property change of the element named hostName: forward { host, name: new },
// backward its deep copy with { name: old }. A change of the name has its undo find the element
// under the new name.
std::pair<ComPtr<sa::IPQXPropertyBag>, ComPtr<sa::IPQXPropertyBag>> propertyChangeSets(
    const SABstr& hostName, const SABstr& name, const VARIANT& newValue, const VARIANT& oldValue, LCID lcid)
{
    const auto forward = parameters::newBag();
    parameters::putText(*forward, parameters::modifiedHostName, hostName);
    parameters::putValue(*forward, name.view(), newValue);
    const auto backward = parameters::deepCopy(*forward);
    if (SABstr::Equal(name, SABstr(parameters::propertyName), true)) {
        ComVariant newName;
        ThrowIfFailed(layoutUnit, newName.copyFrom(newValue));
        ThrowIfFailed(layoutUnit, newName.changeType(VT_BSTR, lcid));
        parameters::putValue(*backward, parameters::modifiedHostName, newName.get());
    }
    parameters::putValue(*backward, name.view(), oldValue);
    return {forward, backward};
}

}  // namespace

// ---- Report objects ----

void CReportDefController2::AddReportObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* object)
{
    if (section == nullptr || object == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    CheckAddedReportObject(section, object, 0);
    const LONG count = countOf(ObjectsOf(section), layoutUnit);
    if (index < 0 || index > count) {
        index = count;
    }
    // The first object of a field makes the field a result field, in one step with the object.
    if (const LONG kind = kindOf(*object); isFieldShowing(kind)) {
        ComBstr dataSource;
        DataSourceOf(object, dataSource);
        if (becomesResultField(dataSource.view()) && !IsFieldUsed(dataSource.get())) {
            if (kind == sa::reportObjectField) {
                AddResultFieldWithObject(section, index, object);
            } else {
                AddBlobResultFieldWithObject(section, index, object);
            }
            return;
        }
    }
    FitSectionToObject(section, object);
    const auto bag =
        WriteInsertDeleteParameters(nameOf(*section).toComBstr().get(), layout::noKey, deepClone(*object).get(), index);
    submitInsertDelete(*this, newAddReportObjectAction(*this, localeId()), bag.get());
}

void CReportDefController2::FitSectionToObject(sa::IPQXSection* section, sa::IPQXReportObject* object)
{
    if (section == nullptr || object == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const std::int64_t top = valueOf(*object, &sa::IPQXReportObject::get_Top);
    std::int64_t needed = top + valueOf(*object, &sa::IPQXReportObject::get_Height);
    if (isDrawing(kindOf(*object))) {
        const auto drawing = ComPtr<sa::IPQXReportObject>(object).as<sa::IPQXDrawingObject>(sa::IPQXDrawingObject::iid);
        if (!drawing) {
            raise(qxErrInvalidReportObject, 0);
        }
        const SABstr endName = reportdef::textOf(*drawing, &sa::IPQXDrawingObject::get_EndSectionName);
        if (endName.empty()) {
            raise(qxErrSectionNotFound, msgSectionNotFound);
        }
        const std::int64_t bottom = valueOf(*drawing, &sa::IPQXDrawingObject::get_EndY);
        if (!SABstr::Equal(endName, nameOf(*section), true)) {
            const ComPtr<sa::IPQXSection> endSection = FindSectionByName(endName);
            if (!endSection) {
                raise(qxErrSectionNotFound, msgSectionNotFound);
            }
            if (valueOf(*endSection, &sa::IPQXSection::get_Height) < bottom) {
                SetSectionProperty(endSection.get(), SABstr(parameters::propertyHeight),
                                   ComVariant(static_cast<std::int32_t>(clampedToLong(bottom))).get());
            }
            needed = top;
        } else {
            needed = std::max(top, bottom);
        }
    }
    if (valueOf(*section, &sa::IPQXSection::get_Height) < needed) {
        SetSectionProperty(section, SABstr(parameters::propertyHeight),
                           ComVariant(static_cast<std::int32_t>(clampedToLong(needed))).get());
    }
}

void CReportDefController2::RemoveReportObject(sa::IPQXReportObject* object, LONG mode)
{
    if (object == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    // Found first: an object that is not in the report takes nothing with it, not its result
    // field, not the headings of another object of its field.
    LONG position = -1;
    ComPtr<sa::IPQXSection> section = FindObjectLocation(object, position);
    if (!section) {
        raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
    }
    if (isFieldShowing(kindOf(*object))) {
        ComBstr dataSource;
        DataSourceOf(object, dataSource);
        // The object was found, so it counts among the uses of its field, unless it shows none
        // (an empty data source): then it has no result field and no headings and goes alone.
        const LONG uses = CountFieldUses(dataSource.get());
        if (uses == 1 && GetDataDefinition()) {
            const LONG resultIndex = dataDef_->FindResultFieldIndex(dataDef_->FindDataDefField(dataSource.get()).get());
            if (resultIndex >= 0) {
                RemoveResultFieldObject(resultIndex);
                return;
            }
        }
        if (uses > 0) {
            RemoveFieldObjectDependents(object);
            // A heading removed from the same section moved the object up.
            section = FindObjectLocation(object, position);
            if (!section) {
                raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
            }
        }
    }
    const auto bag = WriteInsertDeleteParameters(nameOf(*section).toComBstr().get(), layout::noKey,
                                                 deepClone(*object).get(), position);
    submitInsertDelete(*this, newRemoveReportObjectAction(*this, localeId()), bag.get(), mode == unsentMode);
}

void CReportDefController2::RemoveFieldObjectDependents(sa::IPQXReportObject* fieldObject)
{
    if (const ComPtr<sa::IPQXReportObjects> headings = FindHeadingObjectsOfField(fieldObject)) {
        for (const auto& heading : objectsHeldApart(headings.get())) {
            RemoveReportObject(heading.get(), sentMode);
        }
    }
    // The page-header heading is named by the field's heading text, which needs the data definition.
    if (!GetDataDefinition()) {
        return;
    }
    if (const ComPtr<sa::IPQXFieldHeadingObject> heading = FindHeadingOfFieldObject(fieldObject)) {
        RemoveReportObject(heading.get(), sentMode);
    }
}

void CReportDefController2::ModifyReportObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject,
                                               LONG mode)
{
    if (oldObject == nullptr || newObject == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    CheckModifiedReportObject(oldObject, newObject, mode);
    if (kindOf(*oldObject) == sa::reportObjectField && GetDataDefinition()) {
        const LONG newLeft = valueOf(*newObject, &sa::IPQXReportObject::get_Left);
        const LONG newWidth = valueOf(*newObject, &sa::IPQXReportObject::get_Width);
        if (newLeft != valueOf(*oldObject, &sa::IPQXReportObject::get_Left) ||
            newWidth != valueOf(*oldObject, &sa::IPQXReportObject::get_Width)) {
            if (const ComPtr<sa::IPQXFieldHeadingObject> heading = FindHeadingOfFieldObject(oldObject)) {
                const ComPtr<sa::IPQXReportObject> moved = deepClone<sa::IPQXReportObject>(*heading);
                ThrowIfFailed(layoutUnit, moved->put_Left(newLeft));
                ThrowIfFailed(layoutUnit, moved->put_Width(newWidth));
                ModifyReportObject(heading.get(), moved.get(), mode);
            }
        }
    }
    LONG position = -1;
    const ComPtr<sa::IPQXSection> section = FindObjectLocation(oldObject, position);
    if (!section) {
        raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
    }
    FitSectionToObject(section.get(), newObject);

    const auto forward = parameters::newBag();
    parameters::putText(*forward, parameters::oldName, nameOf(*oldObject));
    parameters::putObject(*forward, parameters::newObject, deepClone(*newObject).get());
    const auto backward = parameters::deepCopy(*forward);
    parameters::putText(*backward, parameters::oldName, nameOf(*newObject));
    parameters::putObject(*backward, parameters::newObject, deepClone(*oldObject).get());
    submitModify(*this, newModifyReportObjectAction(*this, localeId()), forward.get(), backward.get(),
                 mode == unsentMode);
}

// ---- Sections ----

void CReportDefController2::AddSection(sa::IPQXArea* area, LONG index, sa::IPQXSection* section)
{
    if (area == nullptr || section == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    // The section enters the layout empty, as a copy: the caller's section keeps its objects, which
    // follow one by one.
    const ComPtr<sa::IPQXSection> empty = deepClone(*section);
    const ComPtr<sa::IPQXReportObjects> cloned = ObjectsOf(empty.get());
    for (LONG i = countOf(cloned, layoutUnit) - 1; i >= 0; --i) {
        ThrowIfFailed(layoutUnit, cloned->Remove(i));
    }
    CheckAddedSection(area, empty.get(), 0);
    const LONG count = countOf(SectionsOf(area), layoutUnit);
    if (index < 0 || index > count) {
        index = count;
    }
    const SABstr name = nameOf(*empty);
    const auto bag = WriteInsertDeleteParameters(nameOf(*area).toComBstr().get(), layout::noKey, empty.get(), index);
    submitInsertDelete(*this, newAddReportSectionAction(*this, localeId()), bag.get());

    const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section);
    if (countOf(objects, layoutUnit) == 0) {
        return;
    }
    const ComPtr<sa::IPQXSection> added = FindSectionByName(name);
    if (!added) {
        raise(qxErrSectionNotFound, msgSectionNotFound);
    }
    for (const auto& object : objectsHeldApart(objects.get())) {
        AddReportObject(added.get(), -1, object.get());
    }
}

void CReportDefController2::RemoveSection(sa::IPQXSection* section)
{
    if (section == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    LONG position = -1;
    const ComPtr<sa::IPQXArea> area = FindAreaOfSection(section, position);
    if (!area) {
        raise(qxErrSectionNotFound, msgSectionNotFound);
    }
    if (countOf(SectionsOf(area.get()), layoutUnit) < 2) {
        raise(qxErrInvalidSection, msgLastSection);
    }
    // Lines and boxes that end in the section go on to end in its neighbour: at its top when the
    // neighbour follows, else just above its bottom.
    const SABstr name = nameOf(*section);
    bool isNext = false;
    const ComPtr<sa::IPQXSection> neighbour = FindNeighbourSection(name.toComBstr().get(), isNext);
    LONG newBottom = 0;
    if (neighbour && !isNext) {
        const LONG height = valueOf(*neighbour, &sa::IPQXSection::get_Height);
        newBottom = height < 2 ? 0 : height - 1;
    }
    RemoveSectionObjects(section);
    const auto bag = WriteInsertDeleteParameters(nameOf(*area).toComBstr().get(), layout::noKey,
                                                 deepClone(*section).get(), position);
    submitInsertDelete(*this, newRemoveReportSectionAction(*this, localeId()), bag.get());
    if (neighbour) {
        moveDrawingEnds(name, nameOf(*neighbour), newBottom, sentMode);
    }
}

void CReportDefController2::RemoveSectionObjects(sa::IPQXSection* section)
{
    if (section == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section);
    // Counted again each time: a field object may take its headings from this section with it.
    for (LONG count = countOf(objects, layoutUnit); count > 0;) {
        RemoveReportObject(ItemAt<sa::IPQXReportObject>(objects.get(), count - 1).get(), sentMode);
        const LONG left = countOf(objects, layoutUnit);
        if (left >= count) {
            raise(E_UNEXPECTED, 0);  // nothing went: the walk would not end
        }
        count = left;
    }
}

void CReportDefController2::RemoveAreaSections(sa::IPQXArea* area)
{
    if (area == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXSections> sections = SectionsOf(area);
    for (LONG count = countOf(sections, layoutUnit); count > 1; count = countOf(sections, layoutUnit)) {
        RemoveSection(ItemAt<sa::IPQXSection>(sections.get(), count - 1).get());
    }
    if (countOf(sections, layoutUnit) == 1) {
        RemoveSectionObjects(ItemAt<sa::IPQXSection>(sections.get(), 0).get());
    }
}

void CReportDefController2::moveDrawingEnds(const SABstr& oldEnd, const SABstr& newEnd, std::optional<LONG> newBottom,
                                            LONG mode)
{
    const ComPtr<sa::IPQXReportObjects> drawings = FindDrawingObjectsEndingIn(oldEnd.toComBstr().get());
    for (const auto& drawing : objectsHeldApart(drawings.get())) {
        const ComPtr<sa::IPQXReportObject> moved = deepClone(*drawing);
        const auto movedDrawing = moved.as<sa::IPQXDrawingObject>(sa::IPQXDrawingObject::iid);
        if (!movedDrawing) {
            raise(E_UNEXPECTED, 0);
        }
        ThrowIfFailed(layoutUnit, movedDrawing->put_EndSectionName(newEnd.toComBstr().get()));
        if (newBottom) {
            ThrowIfFailed(layoutUnit, movedDrawing->put_EndY(*newBottom));
        }
        ModifyReportObject(drawing.get(), moved.get(), mode);
    }
}

// ---- Properties of sections and areas ----

ComVariant CReportDefController2::currentSectionProperty(sa::IPQXSection* section, const SABstr& name)
{
    ComVariant current;
    if (!GetSectionProperty(section, name, *current.receive(), true)) {
        raise(qxErrInvalidSection, msgUnsupportedProperty);
    }
    return current;
}

ComVariant CReportDefController2::currentAreaProperty(sa::IPQXArea* area, const SABstr& name)
{
    ComVariant current;
    if (!GetAreaProperty(area, name, *current.receive(), true)) {
        raise(qxErrInvalidArea, msgUnsupportedProperty);
    }
    return current;
}

void CReportDefController2::SetSectionProperty(sa::IPQXSection* section, const SABstr& name, const VARIANT& value)
{
    if (section == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    LONG position = -1;
    if (!FindAreaOfSection(section, position)) {
        raise(qxErrSectionNotFound, msgSectionNotFound);
    }
    const ComVariant newValue = checkedValue(value, [&](VARIANT& v) { CheckSectionProperty(section, name, v); });
    const ComVariant oldValue = currentSectionProperty(section, name);
    const SABstr oldName = nameOf(*section);
    const auto [forward, backward] = propertyChangeSets(oldName, name, newValue.get(), oldValue.get(), localeId());
    submitModify(*this, newSetReportSectionPropertiesAction(*this, localeId()), forward.get(), backward.get());

    if (SABstr::Equal(name, SABstr(parameters::propertyName), true)) {
        // The lines and boxes ending in it follow the name; the server renames them itself.
        moveDrawingEnds(oldName, nameOf(*section), std::nullopt, unsentMode);
    }
}

void CReportDefController2::SetAreaProperty(sa::IPQXArea* area, const SABstr& name, const VARIANT& value)
{
    if (area == nullptr || name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    if (IndexOfArea(area) < 0) {
        raise(qxErrAreaNotFound, msgAreaNotFound);
    }
    const ComVariant newValue = checkedValue(value, [&](VARIANT& v) { CheckAreaProperty(area, name, v); });
    const ComVariant oldValue = currentAreaProperty(area, name);
    // The undo names its area too (by the new name when the change renames it).
    const auto [forward, backward] =
        propertyChangeSets(nameOf(*area), name, newValue.get(), oldValue.get(), localeId());
    submitModify(*this, newSetReportAreaPropertiesAction(*this, localeId()), forward.get(), backward.get());
}

}  // namespace tolvark
