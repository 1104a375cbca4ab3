// The report-definition controller's result fields that come and go with their objects: the first
// object of a field makes it a result field, the last object of a result field takes it away with
// its sorts and its items of the group filter, and a result field moved through the controller.
// Each change of both models is one undoable action.
#include "platform/com/ComBstr.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_reportdef_addremove.h"
#include "tolvark/action_reportdef_move.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"
#include "tolvark/reportdefparameters.h"
#include "tolvark/reportdefvisitors.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;
using reportdef::nameOf;
using reportdef::valueOf;

namespace {

constexpr std::string_view fieldObjectsUnit = CReportDefController2::unitName;

constexpr UINT msgFieldNotFound = 17066;
constexpr UINT msgFieldValueType = 17067;

using layout::deepClone;
using layout::msgReportObjectNotFound;

}  // namespace

void CReportDefController2::AddResultFieldWithObject(sa::IPQXSection* section, LONG index,
                                                     sa::IPQXReportObject* fieldObject)
{
    addFieldObject(section, index, fieldObject, true);
}

void CReportDefController2::AddBlobResultFieldWithObject(sa::IPQXSection* section, LONG index,
                                                         sa::IPQXReportObject* blobObject)
{
    addFieldObject(section, index, blobObject, false);
}

void CReportDefController2::addFieldObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* object,
                                           bool checkValueType)
{
    if (section == nullptr || object == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXDataDefinition> data = GetDataDefinition();
    if (!data) {
        raise(E_UNEXPECTED, 0);
    }
    ComBstr dataSource;
    if (!DataSourceOf(object, dataSource)) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    ComPtr<sa::IPQXField> field = dataDef_->FindDataDefField(dataSource.get());
    if (!field) {
        if (const ComPtr<sa::IPQXSummaryField> summary = SummaryFromFormulaName(dataSource.get())) {
            field = summary.as<sa::IPQXField>(sa::IPQXField::iid);
        }
    }
    if (!field) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    if (checkValueType) {
        const auto shown = ComPtr<sa::IPQXReportObject>(object).as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        if (!shown ||
            valueOf(*shown, &sa::IPQXFieldObject::get_ValueType) != valueOf(*field, &sa::IPQXField::get_ValueKind)) {
            raise(qxErrInvalidFieldObject, msgFieldValueType);
        }
    }
    FitSectionToObject(section, object);
    const auto bag =
        WriteInsertDeleteParameters(nameOf(*section).toComBstr().get(), layout::noKey, deepClone(*object).get(), index);
    // A field that is a result field already (one no object shows) gets its object alone: a second
    // result field of it would stand in the data definition twice.
    if (dataDef_->FindResultFieldIndex(field.get()) >= 0) {
        layout::submitInsertDelete(*this, newAddReportObjectAction(*this, localeId()), bag.get());
        return;
    }
    ComPtr<sa::IPQXFields> resultFields;
    ThrowIfFailed(fieldObjectsUnit, data->get_ResultFields(resultFields.put()));
    parameters::putObject(*bag, parameters::field, deepClone(*field).get());
    parameters::putLong(*bag, parameters::fieldIndex, countOf(resultFields, fieldObjectsUnit));
    layout::submitInsertDelete(*this, newAddResultFieldObjectAction(*this, localeId()), bag.get());
}

void CReportDefController2::RemoveResultFieldObject(LONG index)
{
    const ComPtr<sa::IPQXField> field = dataDef_->GetResultField(index);
    if (!field || nameOf(*field).empty()) {
        raise(E_UNEXPECTED, 0);
    }
    const SABstr formulaName = fieldutil::FormulaName(field.get());
    LONG position = -1;
    const ComPtr<sa::IPQXReportObject> object = FindReportObjectByFieldName(formulaName.toComBstr().get(), position);
    if (!object) {
        raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
    }
    RemoveFieldObjectDependents(object.get());

    // The group filter may not go on naming a field the report no longer has.
    removeGroupFilterItemsOn(field.get());
    for (LONG at = dataDef_->FindSortByField(0, field.get()); at >= 0;
         at = dataDef_->FindSortByField(at, field.get())) {
        dataDef_->RemoveSort(at);
    }

    // Found again: the headings removed may have stood before it in its section.
    const ComPtr<sa::IPQXSection> section = FindObjectLocation(object.get(), position);
    if (!section) {
        raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
    }
    const auto bag = WriteInsertDeleteParameters(nameOf(*section).toComBstr().get(), layout::noKey,
                                                 deepClone(*object).get(), position);
    parameters::putObject(*bag, parameters::field, deepClone(*field).get());
    parameters::putLong(*bag, parameters::fieldIndex, index);
    layout::submitInsertDelete(*this, newRemoveResultFieldObjectAction(*this, localeId()), bag.get());
}

HRESULT CReportDefController2::MoveResultField(const VARIANT& field, LONG to)
{
    return lockFreeFrame([&] {
        if (!GetDataDefinition()) {
            return reportError(E_UNEXPECTED);
        }
        const LONG from = dataDef_->GetResultFieldIndex(field);
        const auto action = newMoveResultFieldAction2(*this, localeId());
        ThrowIfFailed(fieldObjectsUnit, action->SetMoveTarget(from, to));
        SubmitAction(static_cast<ISAOleUndoUnit*>(action.get()), false);
        return S_OK;
    });
}

}  // namespace tolvark
