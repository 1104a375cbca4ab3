// The cube-definition controller's work over a whole data definition: the default cube (a
// dimension per group, or per text field when there are none, and a measure per summary or
// numeric field) and the repair that drops what the data definition no longer uses. Neither takes
// back what it did before a failure: each step is a change of its own, with its events.
#include <optional>

#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "tolvark/sacubedefcontroller.h"
#include "tolvark/sacubedefcontroller_parts.h"

namespace tolvark {

using namespace cube_def;

namespace {

using Field = ComPtr<sa::IPQXField>;

// What a summary field is measured as: its summarized field, with its operation when the cube
// takes it, else Sum for a number and Count for anything else.
struct MeasureSource {
    Field field;
    LONG operation = qxSummarySum;
};

LONG valueKindOf(sa::IPQXField& field)
{
    LONG kind = 0;
    sa_error::Call(unit, [&] { return field.get_ValueKind(&kind); });
    return kind;
}

MeasureSource summarySource(sa::IPQXSummaryField& summary)
{
    MeasureSource source{objectOf<sa::IPQXField>(summary, &sa::IPQXSummaryField::get_SummarizedField)};
    sa_error::Call(unit, [&] { return summary.get_Operation(&source.operation); });
    if (source.operation != qxSummarySum && source.operation != qxSummaryCount) {
        const bool numeric = source.field && fieldutil::IsNumericValueKind(valueKindOf(*source.field));
        source.operation = numeric ? qxSummarySum : qxSummaryCount;
    }
    return source;
}

// Whether a group names its values by specified ranges: then the group's name is what a cube
// groups by, not its condition field.
bool hasSpecifiedGroups(sa::IPQXGroup& group)
{
    const auto options = objectOf<sa::IPQXGroupOptions>(group, &sa::IPQXGroup::get_GroupOptions);
    return options && options.as<sa::IPQXSpecifiedGroupOptions>(sa::IPQXSpecifiedGroupOptions::iid);
}

// A summary's summarized field, any other field itself.
Field measuredField(const Field& field)
{
    if (const auto summary = field.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid)) {
        return objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField);
    }
    return field;
}

}  // namespace

HRESULT CSACubeDefController::MakeDefaultCubeDefinition(sa::IPQXDataDefinition* DataDefinition)
{
    if (HRESULT hr = checkPointer(DataDefinition); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        Cube cube = locked([&] { return cube_; });
        if (!cube) {
            cube = createModelObject<cube::ICubeDefinition>(CLSID_CubeDefinition, u"CubeDefinition", unitName);
            call([&] { return put_CubeDefinition(cube.get()); });
        }
        makeDefaultCube(cube, *DataDefinition);
        return S_OK;
    });
}

void CSACubeDefController::makeDefaultCube(const Cube& cube, sa::IPQXDataDefinition& definition)
{
    const auto groups = objectOf<sa::IPQXGroups>(definition, &sa::IPQXDataDefinition::get_Groups);
    const auto results = objectOf<sa::IPQXFields>(definition, &sa::IPQXDataDefinition::get_ResultFields);
    const LONG groupCount = countOf(groups, unitName);
    const LONG resultCount = countOf(results, unitName);
    // Without listeners nothing edits the cube between two additions, and its names are read
    // once; a listener may, so then each addition reads them again.
    std::optional<CubeCatalog> catalog;
    if (!firstEvents().hasConnections()) {
        catalog = catalogOf(cube);
    }
    CubeCatalog* const known = catalog ? &*catalog : nullptr;

    // Dimensions: a group each, or, without groups, each text field.
    for (LONG i = 0; i < groupCount; ++i) {
        const auto group = itemAt<sa::IPQXGroup>(*groups, i);
        if (hasSpecifiedGroups(*group)) {
            const auto groupName =
                createModelObject<sa::IPQXGroupNameField>(CLSID_GroupNameField, u"GroupNameField", unitName);
            call([&] { return groupName->put_Group(group.get()); });
            addDimensionByField(cube, groupName.as<sa::IPQXField>(sa::IPQXField::iid).get(), known);
        } else {
            const auto condition = objectOf<sa::IPQXField>(*group, &sa::IPQXGroup::get_ConditionField);
            if (canUseAsHierarchyLevel(condition.get())) {
                addDimensionByField(cube, condition.get(), known);
            }
        }
    }
    constexpr LONG textKind = 11;
    for (LONG i = 0; groupCount == 0 && i < resultCount; ++i) {
        const auto field = itemAt<sa::IPQXField>(*results, i);
        if (valueKindOf(*field) == textKind && canUseAsHierarchyLevel(field.get())) {
            addDimensionByField(cube, field.get(), known);
        }
    }

    const auto addOnce = [&](const MeasureSource& source) {
        if (!catalog) {
            if (findMeasureOf(cube, source.field.get(), source.operation) < 0) {
                addMeasure(cube, source.field.get(), source.operation);
            }
            return;
        }
        std::u16string key = CubeCatalog::measuredKey(source.field.get(), source.operation);
        if (!catalog->measured.contains(key)) {
            addMeasure(cube, source.field.get(), source.operation, known);
            catalog->measured.insert(std::move(key));
        }
    };
    // Measures: the report's summaries, when it has groups to summarize by.
    for (LONG i = 0; groupCount > 0 && i < resultCount; ++i) {
        const auto field = itemAt<sa::IPQXField>(*results, i);
        const auto summary = field.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid);
        if (summary && canUseAsMeasure(field.get())) {
            addOnce(summarySource(*summary));
        }
    }
    // A cube without a measure shows nothing: the numbers are summed then.
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    if (countOf(measures, unitName) > 0) {
        return;
    }
    for (LONG i = 0; i < resultCount; ++i) {
        const auto field = itemAt<sa::IPQXField>(*results, i);
        if (!fieldutil::IsNumericValueKind(valueKindOf(*field)) || !canUseAsMeasure(field.get())) {
            continue;
        }
        const auto summary = field.as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid);
        addOnce(summary ? summarySource(*summary) : MeasureSource{field, qxSummarySum});
    }
}

HRESULT CSACubeDefController::Fix(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL* fixed)
{
    if (HRESULT hr = checkPointer(DataDefinition); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(fixed); FAILED(hr)) {
        return hr;
    }
    *fixed = VARIANT_FALSE;
    return lockFreeFrame([&] {
        *fixed = fixCube(requireCube(), *DataDefinition) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

bool CSACubeDefController::fixCube(const Cube& cube, sa::IPQXDataDefinition& definition)
{
    bool fixed = false;
    const auto measures = objectOf<cube::ICubeMeasures>(*cube, &cube::ICubeDefinition::get_Measures);
    for (LONG i = countOf(measures, unitName) - 1; i >= 0; --i) {
        const auto measure = itemAt<cube::ICubeMeasure>(*measures, i);
        const auto summary = objectOf<sa::IPQXSummaryField>(*measure, &cube::ICubeMeasure::get_SummaryField);
        const Field summarized =
            summary ? objectOf<sa::IPQXField>(*summary, &sa::IPQXSummaryField::get_SummarizedField) : Field();
        if (!isFieldInUse(summarized.get(), definition)) {
            removeMeasure(cube, i);
            fixed = true;
        }
    }
    const auto dimensions = objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions);
    for (LONG i = countOf(dimensions, unitName) - 1; i >= 0; --i) {
        fixed = fixDimension(cube, i, definition) || fixed;
    }
    return fixed;
}

bool CSACubeDefController::fixDimension(const Cube& cube, LONG index, sa::IPQXDataDefinition& definition)
{
    const auto dimensions = objectOf<cube::ICubeDimensions>(*cube, &cube::ICubeDefinition::get_Dimensions);
    const auto dimension = itemAt<cube::ICubeDimension>(*dimensions, index);
    const Hierarchy hierarchy = firstHierarchy(cube, dimension.get());
    const auto levels = objectOf<cube::ICubeHierarchyLevels>(*hierarchy, &cube::ICubeHierarchy::get_Levels);
    const auto levelField = [&](LONG level) {
        return objectOf<sa::IPQXField>(*itemAt<cube::ICubeHierarchyLevel>(*levels, level),
                                       &cube::ICubeHierarchyLevel::get_Field);
    };
    LONG count = countOf(levels, unitName);
    // A hierarchy without levels groups by nothing, whatever kind it claims to be.
    if (count == 0) {
        removeDimension(cube, index);
        return true;
    }
    VARIANT_BOOL isDateTime = VARIANT_FALSE;
    call([&] { return hierarchy->get_IsDateTime(&isDateTime); });
    if (isDateTime != VARIANT_FALSE) {
        // Every level of a date-time hierarchy reads the one field of its first.
        if (isFieldInUse(levelField(0).get(), definition)) {
            return false;
        }
        removeDimension(cube, index);
        return true;
    }
    bool fixed = false;
    for (LONG level = count - 1; level >= 0; --level) {
        if (!isFieldInUse(levelField(level).get(), definition)) {
            removeHierarchyLevel(cube, dimension.get(), level);
            --count;
            fixed = true;
        }
    }
    if (count == 0) {
        removeDimension(cube, index);
    }
    return fixed;
}

bool CSACubeDefController::isFieldInUse(sa::IPQXField* field, sa::IPQXDataDefinition& definition) const
{
    if (field == nullptr) {
        return false;
    }
    const auto results = objectOf<sa::IPQXFields>(definition, &sa::IPQXDataDefinition::get_ResultFields);
    const LONG resultCount = countOf(results, unitName);
    for (LONG i = 0; i < resultCount; ++i) {
        if (fieldutil::IsSameField(field, measuredField(itemAt<sa::IPQXField>(*results, i)).get())) {
            return true;
        }
    }
    const Field asField(field);
    const auto groupName = asField.as<sa::IPQXGroupNameField>(sa::IPQXGroupNameField::iid);
    const ComPtr<sa::IPQXGroup> namedGroup =
        groupName ? objectOf<sa::IPQXGroup>(*groupName, &sa::IPQXGroupNameField::get_Group) : ComPtr<sa::IPQXGroup>();
    const auto groups = objectOf<sa::IPQXGroups>(definition, &sa::IPQXDataDefinition::get_Groups);
    const LONG groupCount = countOf(groups, unitName);
    for (LONG i = 0; i < groupCount; ++i) {
        const auto group = itemAt<sa::IPQXGroup>(*groups, i);
        if (namedGroup && hasSpecifiedGroups(*group) && fieldutil::IsSameGroup(namedGroup.get(), group.get())) {
            return true;
        }
        const auto condition = objectOf<sa::IPQXField>(*group, &sa::IPQXGroup::get_ConditionField);
        if (fieldutil::IsSameField(field, measuredField(condition).get())) {
            return true;
        }
    }
    return false;
}

}  // namespace tolvark
