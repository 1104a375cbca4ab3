// The cube-definition controller's changes: measures, dimensions and hierarchy levels added,
// removed, renamed and re-configured, each between its -ing event (which a sink may veto, leaving
// the cube as it was) and its -ed event.
#include <array>

#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "tolvark/sacubedefcontroller.h"
#include "tolvark/sacubedefcontroller_parts.h"

namespace tolvark {

using namespace cube_def;
namespace events = dispid::cube_events;

namespace {

// The levels of a date-time dimension, in order, with the text each is named by.
struct DateTimeLevel {
    // The value put on a level through put_DateTimeOption; the drill-through formula later reads
    // it back to choose the clause for that part of the date.
    LONG option;
    // A string id, loaded in the controller's language when the dimension is made, so the level
    // name is stored in the cube as plain text of that language.
    UINT nameText;
};
// The order here is the order the levels enter the hierarchy, and drill-through matches a member's
// positions to the shown levels in that same order. The array size has to be kept equal to the
// number of rows: a larger size would leave zeroed entries at the end.
constexpr std::array<DateTimeLevel, 8> dateTimeLevels{{
    {cube::dateTimeYear, 4119},
    {cube::dateTimeQuarter, 4120},
    {cube::dateTimeMonth, 4121},
    {cube::dateTimeWeek, 4122},
    {cube::dateTimeDay, 4123},
    {cube::dateTimeHour, 4124},
    {cube::dateTimeMinute, 4125},
    {cube::dateTimeSecond, 4126},
}};

// Which levels a new date-time dimension shows: a date down to the day, a time by the hour.
constexpr std::array<LONG, 4> dateOptionsShown{cube::dateTimeYear, cube::dateTimeQuarter, cube::dateTimeMonth,
                                               cube::dateTimeDay};
// Minute and second levels are still made for a time, but stay out of view until their options are
// added, for example through AddDimensionDateTimeOptions.
constexpr LONG timeOptionShown = cube::dateTimeHour;
// The one value kind that gets the hour option; the other date-time kinds get the four date
// options.
constexpr LONG timeKind = 10;

bool sameNameNoCase(const ComBstr& a, BSTR b)
{
    return equalNoCase(a.view(), platform::com::bstrView(b));
}

}  // namespace

// ---- Measures ----

HRESULT CSACubeDefController::AddMeasure(sa::IPQXField* Field, LONG SummaryOperation, LONG* index)
{
    return answer(index, {Field}, [&] { return addMeasure(requireCube(), Field, SummaryOperation); });
}

// Checks the field and the operation, builds a complete measure off to the side, and touches the
// cube only at measures->Add. A refusal or veto before that point therefore just drops the local
// objects. The catalog may be null; then names are judged by the cube itself.
LONG CSACubeDefController::addMeasure(const Cube& cube, sa::IPQXField* field, LONG operation, CubeCatalog* catalog)
{
    if (!canUseAsMeasure(field)) {
        raiseCube(fieldNotMeasureMessage, fieldName(field));
    }
    requireSupportedOperation(operation);
    Field measured(field);
    // A summary field is replaced by the field it summarizes, so the requested operation applies
    // to the underlying values and not to an existing summary. Its own operation is not carried
    // over: a sum over a field, added with a count operation, becomes a count over that field.
    if (const auto summary = measured.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid)) {
        measured = objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField);
    }
    // Worked out after the unwrapping above, so the name is derived from the summarized field
    // rather than from the summary around it.
    const SABstr name = defaultMeasureName(cube, operation, measured.get(), catalog);

    const auto summary = createModelObject<sa::IPQXSummaryField>(CLSID_SummaryField, u"SummaryFieldObject", unitName);
    call([&] { return summary->put_Operation(operation); });
    call([&] { return summary->put_SummarizedField(measured.get()); });
    const auto measure = createModelObject<cube::ICubeMeasure>(CLSID_CubeMeasure, u"CubeMeasure", unitName);
    call([&] { return measure->put_Name(name.toComBstr().get()); });
    call([&] { return measure->put_SummaryField(summary.get()); });

    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    // Read before the addition: the count is the zero-based place the appended measure will take.
    // With three measures in the cube, both events and the return value carry 3.
    const LONG index = countOf(measures, unitName);
    announceChanging(events::OnAdding, qxCubeDefType_Measure, index, measure.get());
    call([&] { return measures->Add(measure.get()); });
    // Entered only once Add has succeeded, so a veto or a failed call does not reserve a name that
    // no measure bears. The catalog's set of measured keys is not touched here.
    if (catalog != nullptr) {
        catalog->measureNames.enter(name.view());
    }
    announceChanged(events::OnAdded, qxCubeDefType_Measure, index, measure.get());
    return index;
}

HRESULT CSACubeDefController::RemoveMeasure(LONG Index)
{
    return lockFreeFrame([&] {
        removeMeasure(requireCube(), Index);
        return S_OK;
    });
}

// Valid indexes run from 0 to count - 1; with three measures, -1 and 3 are both refused before a
// sink hears of the removal.
void CSACubeDefController::removeMeasure(const Cube& cube, LONG index)
{
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    if (index < 0 || index >= countOf(measures, unitName)) {
        raiseCube(badIndexMessage, index);
    }
    // Fetched before the removal and held to the end, because OnRemoved still has to hand the
    // measure to the sinks after the collection has let go of it.
    const auto measure = itemAt<cube::ICubeMeasure>(*measures, index);
    announceChanging(events::OnRemoving, qxCubeDefType_Measure, index, measure.get());
    call([&] { return measures->Remove(index); });
    announceChanged(events::OnRemoved, qxCubeDefType_Measure, index, measure.get());
}

// The shared course of renaming a measure, a dimension or a level. The caller supplies the names
// already in use, the message for a clash and the setter, which runs only between the two events.
void CSACubeDefController::renameItem(IDispatch* item, QxCubeDefTypeEnum type, LONG index, const ComBstr& oldName,
                                      BSTR newName, const std::vector<ComBstr>& taken, UINT usedMessage,
                                      const std::function<HRESULT()>& put)
{
    // A name equal without regard to case counts as no change: "Sales" to "SALES" returns with
    // nothing written and no event. The test must come before the search below, since a list of
    // used names that includes the item's own would otherwise report the item as clashing with
    // itself.
    if (sameNameNoCase(oldName, newName)) {
        return;
    }
    // Clashes are settled before OnChanging, so sinks are not asked to agree to a rename that
    // would then be refused.
    for (const ComBstr& used : taken) {
        if (sameNameNoCase(used, newName)) {
            raiseCube(usedMessage, SABstr(platform::com::bstrView(newName)));
        }
    }
    announceChanging(events::OnChanging, type, index, item);
    call(put);
    announceChanged(events::OnChanged, type, index, item);
}

HRESULT CSACubeDefController::ModifyMeasureName(cube::ICubeMeasure* Measure, BSTR NewName)
{
    // A null pointer is answered with its failure code here, because the code inside the frame
    // dereferences the measure without testing it again.
    if (HRESULT hr = checkPointer(Measure); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const Cube cube = requireCube();
        // A negative index means the measure is not in this cube. The index is also what the
        // change events report, so it has to be found even though the rename itself works on the
        // object.
        const LONG index = findMeasure(cube, Measure);
        // Read ahead of the index test because both outcomes need it: the error names the missing
        // measure, and renameItem compares the old name with the new one.
        const ComBstr oldName = nameOf(*Measure);
        if (index < 0) {
            raiseCube(measureMissingMessage, SABstr(oldName.view()));
        }
        renameItem(Measure, qxCubeDefType_Measure, index, oldName, NewName, measureNames(cube), measureNameUsedMessage,
                   [&] { return Measure->put_Name(NewName); });
        return S_OK;
    });
}

HRESULT CSACubeDefController::ModifyMeasureOperation(cube::ICubeMeasure* Measure, LONG SummaryOperation)
{
    if (HRESULT hr = checkPointer(Measure); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const Cube cube = requireCube();
        const LONG index = findMeasure(cube, Measure);
        if (index < 0) {
            raiseCube(measureMissingMessage, SABstr(nameOf(*Measure).view()));
        }
        // The operation belongs to the summary field inside the measure, so a measure without one
        // has nothing to modify and is refused with E_POINTER.
        const auto summary = objectOf<sa::IPQXSummaryField>(*Measure, &cube::ICubeMeasure::get_SummaryField);
        if (!summary) {
            sa_error::ThrowErrorText(langId(), E_POINTER, nullptr, unitName);
        }
        LONG operation = 0;
        call([&] { return summary->get_Operation(&operation); });
        // Setting the operation it already has succeeds without events, and without asking whether
        // that operation is supported.
        if (operation == SummaryOperation) {
            return S_OK;
        }
        // Checked before OnChanging, so that sinks hear only of operations that have passed this
        // check.
        requireSupportedOperation(SummaryOperation);
        announceChanging(events::OnChanging, qxCubeDefType_Measure, index, Measure);
        // Only the operation is written. The measure keeps its name, even one that was made by
        // default for the earlier operation.
        call([&] { return summary->put_Operation(SummaryOperation); });
        announceChanged(events::OnChanged, qxCubeDefType_Measure, index, Measure);
        return S_OK;
    });
}

// ---- Dimensions ----

CSACubeDefController::Hierarchy CSACubeDefController::newHierarchyWithLevelAll() const
{
    // The hierarchy starts out with an "All" level, which is a flag and a caption on the hierarchy
    // and not an entry in its levels collection. Member positions thus run one ahead of level
    // indexes: in the drill-through formula position 0 is "All" and position 1 stands for level 0.
    auto hierarchy = createModelObject<cube::ICubeHierarchy>(CLSID_CubeHierarchy, u"CubeHierarchy", unitName);
    call([&] { return hierarchy->put_HasLevelAll(VARIANT_TRUE); });
    const SABstr allName = SABstr::LoadString(langId(), allLevelNameText);
    call([&] { return hierarchy->put_AllLevelName(allName.toComBstr().get()); });
    return hierarchy;
}

// The common last step of addDimension and addDateTimeDimension. It expects a hierarchy whose
// levels are already filled in, wraps it in a dimension with a unique name, and appends that to
// the cube between the adding events.
LONG CSACubeDefController::addNewDimension(const Cube& cube, const SABstr& baseName, cube::ICubeHierarchy* hierarchy,
                                           CubeCatalog* catalog)
{
    const auto dimension = createModelObject<cube::ICubeDimension>(CLSID_CubeDimension, u"CubeDimension", unitName);
    // If "Country" is taken, in whatever case, the dimension becomes "Country1", then "Country2"
    // and so on. With a catalog the names come from its set, which spares reading the name of
    // every dimension again for each addition.
    const ComBstr name(catalog != nullptr ? uniqueName(baseName.view(), catalog->dimensionNames)
                                          : uniqueName(baseName.view(), dimensionNames(cube)));
    call([&] { return dimension->put_Name(name.get()); });
    const auto hierarchies = objectOf<cube::ICubeHierarchies>(*dimension, &cube::ICubeDimension::get_Hierarchies);
    // Attached before the dimension is announced, so a sink handling OnAdding can already look at
    // the hierarchy and its levels.
    call([&] { return hierarchies->Add(hierarchy); });

    const auto dimensions = objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions);
    const LONG index = countOf(dimensions, unitName);
    announceChanging(events::OnAdding, qxCubeDefType_Dimension, index, dimension.get());
    call([&] { return dimensions->Add(dimension.get()); });
    // As for measures, the name is recorded after the addition has gone through, so the next
    // uniqueName of the run sees it as taken.
    if (catalog != nullptr) {
        catalog->dimensionNames.enter(name.view());
    }
    announceChanged(events::OnAdded, qxCubeDefType_Dimension, index, dimension.get());
    return index;
}

HRESULT CSACubeDefController::AddDimension(cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    return answer(index, {HierarchyLevel}, [&] { return addDimension(requireCube(), HierarchyLevel); });
}

// Wraps one ready-made level in a new hierarchy and dimension. The level is dereferenced at once,
// so callers must not pass null.
LONG CSACubeDefController::addDimension(const Cube& cube, cube::ICubeHierarchyLevel* level, CubeCatalog* catalog)
{
    // The dimension is named after the level's field: a level without one cannot make a dimension.
    const auto field = objectOf<sa::IPQXField>(*level, &cube::ICubeHierarchyLevel::get_Field);
    if (!field) {
        sa_error::ThrowErrorText(langId(), E_INVALIDARG, nullptr, unitName);
    }
    SABstr baseName = fieldName(field.get());
    // Grouping on a country field gives a dimension named after that field, not after the group
    // name field. If the group name field yields no group, its own name is kept.
    if (const auto groupName = field.as<sa::IPQXGroupNameField>(sa::IPQXGroupNameField::iid)) {
        // A group's name stands for its condition field.
        if (const auto group = objectOf<sa::IPQXGroup>(*groupName, &sa::IPQXGroupNameField::get_Group)) {
            baseName = fieldName(objectOf<sa::IPQXField>(*group, &sa::IPQXGroup::get_ConditionField).get());
        }
    }
    const Hierarchy hierarchy = newHierarchyWithLevelAll();
    const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
    call([&] { return levels->Add(level); });
    return addNewDimension(cube, baseName, hierarchy.get(), catalog);
}

HRESULT CSACubeDefController::AddDimensionByField(sa::IPQXField* Field, LONG* index)
{
    // A caller with nothing to add is answered as done.
    if (Field == nullptr || index == nullptr) {
        // The index is left unwritten here, so S_OK alone does not tell a caller that a dimension
        // was added.
        return S_OK;
    }
    return lockFreeFrame([&] {
        *index = addDimensionByField(requireCube(), Field);
        return S_OK;
    });
}

// Picks the shape of the dimension from the field's value kind: a date-time field goes to
// addDateTimeDimension and gets a level for each part, while other fields get a single level
// holding the field itself.
LONG CSACubeDefController::addDimensionByField(const Cube& cube, sa::IPQXField* field, CubeCatalog* catalog)
{
    if (!canUseAsHierarchyLevel(field)) {
        raiseCube(fieldNotLevelMessage, fieldName(field));
    }
    LONG kind = 0;
    call([&] { return field->get_ValueKind(&kind); });
    if (fieldutil::IsDateTimeValueKind(kind)) {
        return addDateTimeDimension(cube, field, kind, catalog);
    }
    const auto level =
        createModelObject<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel, u"CubeHierarchyLevel", unitName);
    // The field's name needs no uniqueness check, as this is the sole level of a new hierarchy.
    // For a group name field the level keeps that field's name, while addDimension may name the
    // dimension after the condition field.
    call([&] { return level->put_Name(fieldName(field).toComBstr().get()); });
    call([&] { return level->put_Field(field); });
    return addDimension(cube, level.get(), catalog);
}

// Builds the levels from one and the same field; what tells them apart is the date-time option on
// each. The hierarchy's own options are a separate setting and decide which of these levels are
// shown.
LONG CSACubeDefController::addDateTimeDimension(const Cube& cube, sa::IPQXField* field, LONG valueKind,
                                                CubeCatalog* catalog)
{
    const Hierarchy hierarchy = newHierarchyWithLevelAll();
    const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
    // Every part of a date and a time gets its level; the options say which a cube view shows.
    for (const DateTimeLevel& part : dateTimeLevels) {
        const auto level =
            createModelObject<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel, u"CubeHierarchyLevel", unitName);
        call([&] { return level->put_Name(SABstr::LoadString(langId(), part.nameText).toComBstr().get()); });
        call([&] { return level->put_Field(field); });
        call([&] { return level->put_DateTimeOption(part.option); });
        call([&] { return levels->Add(level.get()); });
    }
    // A date shows year, quarter, month and day. Below "All", member positions 1 to 4 then stand
    // for those four, and the week level between month and day is passed over because its option
    // is not set.
    if (valueKind == timeKind) {
        call([&] { return hierarchy->AddDateTimeOptions(timeOptionShown); });
    } else {
        for (LONG option : dateOptionsShown) {
            call([&] { return hierarchy->AddDateTimeOptions(option); });
        }
    }
    return addNewDimension(cube, fieldName(field), hierarchy.get(), catalog);
}

HRESULT CSACubeDefController::RemoveDimension(LONG Index)
{
    return lockFreeFrame([&] {
        removeDimension(requireCube(), Index);
        return S_OK;
    });
}

void CSACubeDefController::removeDimension(const Cube& cube, LONG index)
{
    const auto dimensions = objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions);
    if (index < 0 || index >= countOf(dimensions, unitName)) {
        raiseCube(badIndexMessage, index);
    }
    // Held in a local pointer across the removal so that OnRemoved can still pass the dimension
    // on.
    const auto dimension = itemAt<cube::ICubeDimension>(*dimensions, index);
    announceChanging(events::OnRemoving, qxCubeDefType_Dimension, index, dimension.get());
    call([&] { return dimensions->Remove(index); });
    announceChanged(events::OnRemoved, qxCubeDefType_Dimension, index, dimension.get());
}

HRESULT CSACubeDefController::ModifyDimensionName(cube::ICubeDimension* Dimension, BSTR NewName)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const Cube cube = requireCube();
        // The dimension must be part of the controller's cube; a negative result ends in an error
        // that names it, before any event.
        const LONG index = findDimension(cube, Dimension);
        const ComBstr oldName = nameOf(*Dimension);
        if (index < 0) {
            raiseCube(dimensionMissingMessage, SABstr(oldName.view()));
        }
        renameItem(Dimension, qxCubeDefType_Dimension, index, oldName, NewName, dimensionNames(cube),
                   dimensionNameUsedMessage, [&] { return Dimension->put_Name(NewName); });
        return S_OK;
    });
}

// Changes the "All" flag and its caption together under one pair of events. Switching the flag
// also shifts how member positions map to levels: with "All" position 1 is level 0, without it
// position 1 is level 1.
HRESULT CSACubeDefController::ModifyHierarchyLevelAll(cube::ICubeDimension* Dimension, VARIANT_BOOL HasLevelAll,
                                                      BSTR NewLevelAllName)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        LONG index = -1;
        // Also fills in the dimension's index, which the events below report.
        const Hierarchy hierarchy = firstHierarchy(requireCube(), Dimension, &index);
        VARIANT_BOOL hasLevelAll = VARIANT_FALSE;
        call([&] { return hierarchy->get_HasLevelAll(&hasLevelAll); });
        ComBstr allName;
        call([&] { return hierarchy->get_AllLevelName(allName.receive()); });
        // Both flags are reduced to true or false first, so a caller's 1 matches a stored
        // VARIANT_TRUE, which is -1. The caption is compared without regard to case, so a change
        // of case alone counts as no change.
        if ((hasLevelAll != VARIANT_FALSE) == (HasLevelAll != VARIANT_FALSE) &&
            sameNameNoCase(allName, NewLevelAllName)) {
            return S_OK;
        }
        announceChanging(events::OnChanging, qxCubeDefType_Dimension, index, Dimension);
        // Any nonzero argument is stored as VARIANT_TRUE, so other readers of the model meet only
        // the two standard values.
        call([&] { return hierarchy->put_HasLevelAll(HasLevelAll != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE); });
        call([&] { return hierarchy->put_AllLevelName(NewLevelAllName); });
        announceChanged(events::OnChanged, qxCubeDefType_Dimension, index, Dimension);
        return S_OK;
    });
}

HRESULT CSACubeDefController::AddDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options)
{
    return changeDateTimeOptions(Dimension, Options, &cube::ICubeHierarchy::AddDateTimeOptions);
}

HRESULT CSACubeDefController::RemoveDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options)
{
    return changeDateTimeOptions(Dimension, Options, &cube::ICubeHierarchy::RemoveDateTimeOptions);
}

// One body for adding and removing options; the member pointer says which hierarchy method to run.
// The present options are not compared first, so both events are raised even when the call makes
// no difference.
HRESULT CSACubeDefController::changeDateTimeOptions(cube::ICubeDimension* dimension, LONG options,
                                                    HRESULT (cube::ICubeHierarchy::*change)(LONG))
{
    if (HRESULT hr = checkPointer(dimension); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        LONG index = -1;
        const Hierarchy hierarchy = firstHierarchy(requireCube(), dimension, &index);
        announceChanging(events::OnChanging, qxCubeDefType_Dimension, index, dimension);
        call([&] { return (hierarchy.get()->*change)(options); });
        announceChanged(events::OnChanged, qxCubeDefType_Dimension, index, dimension);
        return S_OK;
    });
}

// ---- Hierarchy levels ----

HRESULT CSACubeDefController::AddHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel,
                                                cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(HierarchyLevel); FAILED(hr)) {
        return hr;
    }
    // Tested up front because the index is written last, when the level is already in the cube; a
    // null found only then would come too late.
    if (HRESULT hr = checkPointer(index); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        // The returned cube is not used; the call stands here for its check alone, ahead of any
        // event.
        requireCube();
        const auto hierarchies = objectOf<cube::ICubeHierarchies>(*Dimension, &cube::ICubeDimension::get_Hierarchies);
        const bool hasHierarchy = countOf(hierarchies, unitName) > 0;
        // Carries the place the caller asked for, while OnAdded carries the place the level really
        // got. Asking for -1 in a hierarchy of three levels announces -1 first and 3 afterwards.
        announceChanging(events::OnAdding, qxCubeDefType_HierarchyLevel, AtLevel, HierarchyLevel);
        // A dimension without a hierarchy gets one only now that the addition is agreed, so that a
        // veto leaves the dimension as it was.
        if (!hasHierarchy) {
            // This hierarchy is left with its initial settings; it is not given the "All" level
            // that newHierarchyWithLevelAll sets up.
            const auto made = createModelObject<cube::ICubeHierarchy>(CLSID_CubeHierarchy, u"CubeHierarchy", unitName);
            call([&] { return hierarchies->Add(made.get()); });
        }
        const auto hierarchy = itemAt<cube::ICubeHierarchy>(*hierarchies, 0);
        const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
        // Counted after the sinks have run and after a missing hierarchy has been made, so the
        // choice below rests on the levels as they are now.
        const LONG count = countOf(levels, unitName);
        LONG added = count;
        // With three levels, 0 to 2 insert before the level at that place; 3, 7 or -1 are not
        // errors but append, giving index 3.
        if (AtLevel >= 0 && AtLevel < count) {
            call([&] { return levels->Insert(AtLevel, HierarchyLevel); });
            added = AtLevel;
        } else {
            call([&] { return levels->Add(HierarchyLevel); });
        }
        announceChanged(events::OnAdded, qxCubeDefType_HierarchyLevel, added, HierarchyLevel);
        *index = added;
        return S_OK;
    });
}

HRESULT CSACubeDefController::AddHierarchyLevelByField(cube::ICubeDimension* Dimension, LONG AtLevel,
                                                       sa::IPQXField* Field, LONG* index)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(Field); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(index); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        if (!canUseAsHierarchyLevel(Field)) {
            raiseCube(fieldNotLevelMessage, fieldName(Field));
        }
        const Hierarchy hierarchy = firstHierarchy(requireCube(), Dimension);
        // Level names need to differ only within their hierarchy: if it already has "City", the
        // new level becomes "City1". This keeps the default name clear of the clash that
        // ModifyHierarchyLevelName refuses.
        const ComBstr name(uniqueName(fieldName(Field).view(), levelNamesOf(*hierarchy)));
        const auto level =
            createModelObject<cube::ICubeHierarchyLevel>(CLSID_CubeHierarchyLevel, u"CubeHierarchyLevel", unitName);
        call([&] { return level->put_Name(name.get()); });
        // A date-time field also becomes one ordinary level here; no date-time option is put on
        // it, unlike in addDateTimeDimension.
        call([&] { return level->put_Field(Field); });
        // Through the interface, as a client adds a level: a sink's veto comes back as its code.
        call([&] { return AddHierarchyLevel(Dimension, AtLevel, level.get(), index); });
        return S_OK;
    });
}

HRESULT CSACubeDefController::RemoveHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        removeHierarchyLevel(requireCube(), Dimension, AtLevel);
        return S_OK;
    });
}

void CSACubeDefController::removeHierarchyLevel(const Cube& cube, cube::ICubeDimension* dimension, LONG atLevel)
{
    const Hierarchy hierarchy = firstHierarchy(cube, dimension);
    const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
    // Unlike AddHierarchyLevel, where an index out of range means append, a removal has to name an
    // existing level.
    if (atLevel < 0 || atLevel >= countOf(levels, unitName)) {
        raiseCube(levelMissingMessage, atLevel);
    }
    // Taken before the removal: afterwards the same index would stand for the next level, or for
    // none, and OnRemoved must report the one that went.
    const auto level = itemAt<cube::ICubeHierarchyLevel>(*levels, atLevel);
    announceChanging(events::OnRemoving, qxCubeDefType_HierarchyLevel, atLevel, level.get());
    call([&] { return levels->Remove(atLevel); });
    announceChanged(events::OnRemoved, qxCubeDefType_HierarchyLevel, atLevel, level.get());
}

HRESULT CSACubeDefController::ModifyHierarchyLevelName(cube::ICubeDimension* Dimension, LONG AtLevel, BSTR NewName)
{
    if (HRESULT hr = checkPointer(Dimension); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        const Hierarchy hierarchy = firstHierarchy(requireCube(), Dimension);
        const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
        if (AtLevel < 0 || AtLevel >= countOf(levels, unitName)) {
            raiseCube(levelMissingMessage, AtLevel);
        }
        const auto level = itemAt<cube::ICubeHierarchyLevel>(*levels, AtLevel);
        // The names compared are those of this hierarchy alone, so levels of different dimensions
        // may share a name. The setter refers to local variables, which is sound because
        // renameItem runs it before returning.
        renameItem(level.get(), qxCubeDefType_HierarchyLevel, AtLevel, nameOf(*level), NewName,
                   levelNamesOf(*hierarchy), levelNameUsedMessage, [&] { return level->put_Name(NewName); });
        return S_OK;
    });
}

}  // namespace tolvark
