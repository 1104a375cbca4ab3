// The report-definition controller's data-definition edits of result fields, summaries, parameter
// and formula fields, and field objects' data sources: a new result field comes with the field
// object that shows it, a result field goes with its objects, and what depends on a parameter or
// formula field goes before it. Each step is an undoable action of its own.
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_reportdef_addremove.h"
#include "tolvark/datadefcontroller_parts.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_dataeditparts.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"
#include "tolvark/reportdefparameters.h"
#include "tolvark/reportdefvisitors.h"

namespace tolvark {

using dataedits::clampedPosition;
using dataedits::rethrownHere;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;
using reportdef::nameOf;
using reportdef::valueOf;

namespace {

constexpr std::string_view dataEditsUnit = CReportDefController2::unitName;

constexpr UINT msgResultFieldExists = 16914;

// The value kinds whose new objects get a format of their own: a binary field is shown by a BLOB
// field object, a date-time by its date and time, a long text grows to show all of it.
constexpr LONG valueKindDateTime = 15;
constexpr LONG valueKindLongText = 13;
constexpr LONG valueKindBlob = 14;
constexpr LONG dateAndTime = 2;

constexpr LONG newSectionHeight = 250;
constexpr LONG removeSent = 0;

}  // namespace

// ---- Result fields ----

HRESULT CReportDefController2::AddResultField(LONG index, sa::IPQXField* field, LONG* addedIndex)
{
    if (addedIndex != nullptr) {
        *addedIndex = -1;
    }
    if (field == nullptr) {
        return reportError(E_POINTER);
    }
    return lockFreeFrame([&] {
        if (!GetDataDefinition()) {
            return reportError(E_UNEXPECTED);
        }
        const LONG added = addResultField(index, field);
        if (addedIndex != nullptr) {
            *addedIndex = added;
        }
        return S_OK;
    });
}

LONG CReportDefController2::addResultField(LONG index, sa::IPQXField* field)
{
    const ComPtr<sa::IPQXDataDefinition> data = GetDataDefinition();
    if (dataDef_->FindResultFieldIndex(field) >= 0) {
        raise(datadef_parts::qxErrFieldAlreadyExists, msgResultFieldExists);
    }
    ComPtr<sa::IPQXField> element(field);
    if (const auto summary = datadef_parts::as<sa::IPQXSummaryField>(field)) {
        dataDef_->ValidateSummaryField(summary.get(), false);
        const ComPtr<sa::IPQXGroup> group = reportdef::partOf(*summary, &sa::IPQXSummaryField::get_Group);
        if (group) {
            // A summary per group needs its group, with its areas and sort, before it.
            const ComPtr<sa::IPQXField> condition = datadef_parts::conditionOf(group.get());
            if (dataDef_->FindGroupByField(0, condition.get()) < 0) {
                rethrownHere([&] { addGroup(-1, group.get()); });
            }
            // Looked up again: the sorts brought into line may have moved the groups.
            const LONG at = dataDef_->FindGroupByField(0, condition.get());
            // The summary refers to the definition's own group, on a copy of the client's.
            element = layout::deepClone(*field);
            const auto own = datadef_parts::as<sa::IPQXSummaryField>(element.get());
            if (!own || at < 0) {
                raise(E_UNEXPECTED, 0);
            }
            ThrowIfFailed(dataEditsUnit, own->put_Group(dataDef_->GetGroup(at).get()));
        }
    }

    ComPtr<sa::IPQXFields> resultFields;
    ThrowIfFailed(dataEditsUnit, data->get_ResultFields(resultFields.put()));
    const LONG position = clampedPosition(index, countOf(resultFields, dataEditsUnit));

    const bool blob = valueOf(*element, &sa::IPQXField::get_ValueKind) == valueKindBlob;
    const ComPtr<sa::IPQXReportObject> object = newResultFieldObject(element.get(), blob);
    const ComPtr<sa::IPQXSection> section = resultFieldHost(element.get(), blob);

    ThrowIfFailed(dataEditsUnit, object->put_Name(MakeDefaultFieldObjectName(element.get()).toComBstr().get()));
    const FieldObjectPlace place = PlaceNewFieldObject(section.get(), element.get());
    ThrowIfFailed(dataEditsUnit, object->put_Left(place.left));
    ThrowIfFailed(dataEditsUnit, object->put_Top(place.top));
    ThrowIfFailed(dataEditsUnit, object->put_Width(place.right - place.left));
    ThrowIfFailed(dataEditsUnit, object->put_Height(place.bottom - place.top));
    if (valueOf(*section, &sa::IPQXSection::get_Height) != place.neededHeight) {
        SetSectionProperty(section.get(), SABstr(parameters::propertyHeight),
                           ComVariant(static_cast<std::int32_t>(place.neededHeight)).get());
    }

    const LONG objectCount = countOf(ObjectsOf(section.get()), dataEditsUnit);
    const auto bag =
        WriteInsertDeleteParameters(nameOf(*section).toComBstr().get(), layout::noKey, object.get(), objectCount);
    parameters::putObject(*bag, parameters::field, element.get());
    parameters::putLong(*bag, parameters::fieldIndex, position);
    layout::submitInsertDelete(*this, newAddResultFieldObjectAction(*this, localeId()), bag.get());
    return position;
}

ComPtr<sa::IPQXReportObject> CReportDefController2::newResultFieldObject(sa::IPQXField* field, bool blob)
{
    const ComBstr dataSource = fieldutil::FormulaName(field).toComBstr();
    if (blob) {
        const auto object =
            createModelObject<sa::IPQXBlobFieldObject>(CLSID_BlobFieldObject, u"BlobFieldObject", dataEditsUnit);
        ThrowIfFailed(dataEditsUnit, object->put_DataSource(dataSource.get()));
        const auto format =
            createModelObject<sa::IPQXPictureFormat>(CLSID_PictureFormat, u"PictureFormat", dataEditsUnit);
        ThrowIfFailed(dataEditsUnit, object->put_PictureFormat(format.get()));
        return ComPtr<sa::IPQXReportObject>(object.get());
    }
    const auto object = createModelObject<sa::IPQXFieldObject>(CLSID_FieldObject, u"FieldObject", dataEditsUnit);
    const LONG valueKind = valueOf(*field, &sa::IPQXField::get_ValueKind);
    ThrowIfFailed(dataEditsUnit, object->put_DataSource(dataSource.get()));
    ThrowIfFailed(dataEditsUnit, object->put_ValueType(valueKind));
    const auto format = createModelObject<sa::IPQXObjectFormat>(CLSID_ObjectFormat, u"ObjectFormat", dataEditsUnit);
    if (valueKind == valueKindDateTime) {
        ThrowIfFailed(dataEditsUnit, format->put_DateTimeOrder(dateAndTime));
    } else if (valueKind == valueKindLongText) {
        ThrowIfFailed(dataEditsUnit, format->put_EnableCanGrow(VARIANT_TRUE));
    }
    ThrowIfFailed(dataEditsUnit, object->put_Format(format.get()));
    return ComPtr<sa::IPQXReportObject>(object.get());
}

ComPtr<sa::IPQXSection> CReportDefController2::resultFieldHost(sa::IPQXField* field, bool blob)
{
    const fieldutil::FieldNameKind kind = fieldutil::GetFieldKindFromName(fieldutil::FormulaName(field).view());
    const auto firstSection = [&](const ComPtr<sa::IPQXArea>& area) {
        const ComPtr<sa::IPQXSections> sections = area ? SectionsOf(area.get()) : ComPtr<sa::IPQXSections>();
        if (!sections || countOf(sections, dataEditsUnit) == 0) {
            raise(E_UNEXPECTED, 0);
        }
        return ItemAt<sa::IPQXSection>(sections.get(), 0);
    };
    if (blob) {
        // A picture gets a detail section of its own, added first.
        const ComPtr<sa::IPQXArea> detail = FindDetailArea();
        if (kind != fieldutil::DatabaseField || !detail) {
            raise(E_UNEXPECTED, 0);
        }
        const auto section = createModelObject<sa::IPQXSection>(CLSID_Section, u"Section", dataEditsUnit);
        const SABstr name = MakeDefaultSectionName(detail.get());
        ThrowIfFailed(dataEditsUnit, section->put_Name(name.toComBstr().get()));
        ThrowIfFailed(dataEditsUnit, section->put_Kind(sa::areaDetail));
        ThrowIfFailed(dataEditsUnit, section->put_Height(newSectionHeight));
        AddSection(detail.get(), -1, section.get());
        const ComPtr<sa::IPQXSection> added = FindSectionByName(name);
        if (!added) {
            raise(E_UNEXPECTED, 0);
        }
        return added;
    }
    switch (kind) {
        case fieldutil::DatabaseField:
        case fieldutil::FormulaField:
        case fieldutil::ParameterField:
            return firstSection(FindDetailArea());
        case fieldutil::SummaryField: {
            // The footer of its group; a summary of the whole report stands in the report footer.
            const auto summary = datadef_parts::as<sa::IPQXSummaryField>(field);
            const ComPtr<sa::IPQXGroup> group =
                summary ? reportdef::partOf(*summary, &sa::IPQXSummaryField::get_Group) : ComPtr<sa::IPQXGroup>();
            const LONG level =
                group ? dataDef_->FindGroupByField(0, datadef_parts::conditionOf(group.get()).get()) : -1;
            return firstSection(FindLevelArea(level, true));
        }
        default:
            raise(E_UNEXPECTED, 0);
    }
}

HRESULT CReportDefController2::RemoveResultField(const VARIANT& field)
{
    return lockFreeFrame([&] {
        if (!GetDataDefinition()) {
            return reportError(E_UNEXPECTED);
        }
        RemoveResultFieldAt(dataDef_->GetResultFieldIndex(field));
        return S_OK;
    });
}

void CReportDefController2::RemoveResultFieldAt(LONG index)
{
    const ComPtr<sa::IPQXField> field = dataDef_->GetResultField(index);
    if (!field) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComBstr formulaName = fieldutil::FormulaName(field.get()).toComBstr();
    // A result field no object shows has nothing in the layout to take with it: it goes as the
    // data definition's own removal takes it.
    if (!reportDefinition() || !IsFieldUsed(formulaName.get())) {
        dataDef_->RemoveResultField(index);
        return;
    }
    // The last object of the field takes the result field with it.
    CForeach_RemoveFieldObject remove(*this, formulaName.view(), removeSent);
    ForeachReportObjectReverse(remove);
    // One whose objects could not take it (their data sources name it otherwise) still goes.
    if (const LONG left = dataDef_->FindResultFieldIndex(field.get()); left >= 0) {
        dataDef_->RemoveResultField(left);
    }
}

HRESULT CReportDefController2::AddSummaryField(LONG index, sa::IPQXField* summary, LONG* addedIndex)
{
    if (addedIndex != nullptr) {
        *addedIndex = -1;
    }
    if (summary == nullptr) {
        return reportError(E_POINTER);
    }
    return lockFreeFrame([&] {
        if (!GetDataDefinition()) {
            return reportError(E_UNEXPECTED);
        }
        // Before the summary now at index, among the result fields.
        const std::vector<LONG> summaries = dataDef_->SummaryIndexes();
        const LONG position = index >= 0 && static_cast<std::size_t>(index) < summaries.size() ? summaries[index] : -1;
        const LONG added = rethrownHere([&] { return addResultField(position, summary); });
        if (addedIndex != nullptr) {
            const std::vector<LONG> after = dataDef_->SummaryIndexes();
            for (std::size_t i = 0; i < after.size(); ++i) {
                if (after[i] == added) {
                    *addedIndex = static_cast<LONG>(i);
                }
            }
        }
        return S_OK;
    });
}

HRESULT CReportDefController2::RemoveSummaryField(const VARIANT& summary)
{
    return lockFreeFrame([&] {
        if (!GetDataDefinition()) {
            return reportError(E_UNEXPECTED);
        }
        RemoveResultFieldAt(dataDef_->ValidateMoveResultField(summary));
        return S_OK;
    });
}

// ---- Parameter and formula fields ----

HRESULT CReportDefController2::RemoveParameterField(const VARIANT& field)
{
    return removeFieldWithDependents(field, false);
}

HRESULT CReportDefController2::RemoveFormulaField(const VARIANT& field)
{
    return removeFieldWithDependents(field, true);
}

HRESULT CReportDefController2::removeFieldWithDependents(const VARIANT& field, bool formula)
{
    return lockFreeFrame([&] {
        ComVariant target;
        ThrowIfFailed(dataEditsUnit, target.copyFrom(field));
        if (reportDefinition()) {
            const LONG index =
                formula ? dataDef_->GetFormulaFieldIndex(field) : dataDef_->GetParameterFieldIndex(field);
            if (index < 0) {
                return reportError(E_INVALIDARG);
            }
            const ComPtr<IDispatch> item = formula ? ComPtr<IDispatch>(dataDef_->GetFormulaField(index).get())
                                                   : ComPtr<IDispatch>(dataDef_->GetParameterField(index).get());
            RemoveFieldDependents(datadef_parts::as<sa::IPQXField>(item.get()).get());
            // Named by the object: the removals before it may have moved it.
            target = ComVariant(item.get());
        }
        if (formula) {
            ComPtr<IPQXFormulaFieldController> inner;
            ThrowIfFailed(dataEditsUnit, dataDef_->get_FormulaFieldController(inner.put()));
            return inner->Remove(target.get());
        }
        ComPtr<IPQXParameterFieldController> inner;
        ThrowIfFailed(dataEditsUnit, dataDef_->get_ParameterFieldController(inner.put()));
        return inner->Remove(target.get());
    });
}

// ---- Data sources ----

void CReportDefController2::UpdateDataSource(BSTR oldSource, BSTR newSource)
{
    CForeach_UpdateDataSource update(*this, platform::com::bstrView(oldSource), platform::com::bstrView(newSource));
    ForeachReportObject(update);
}

}  // namespace tolvark
