// What goes with a field that is removed (a table of the database going, a parameter field being
// removed): the charts that show it, then what the data definition builds on it, each removal an
// undo unit of its own, then the field itself when it is a result field. The removals of groups,
// sorts, summaries and result fields are the combined edits, so the layout goes with them.
#include "tolvark/reportdefcontroller2.h"

#include <string>
#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/objectsareequal.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefvisitors.h"

namespace tolvark {

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

constexpr std::string_view cascadeUnit = CReportDefController2::unitName;

// Whether a chart's field is the field of that formula name: the chart's fields are the data
// definition's, named plainly, so their formula names are compared (without regard to case).
bool isField(sa::IPQXField* chartField, std::u16string_view formulaName)
{
    return chartField != nullptr && SameName(fieldutil::FormulaName(chartField).view(), formulaName);
}

// Takes away every chart that shows a field: as a condition field, as a data field, or summarized
// by a data field. Rides the backward walk, so the chart it visits may go.
class CForeach_RemoveDependentChart final : public CReportDefController2::CForeachAction {
public:
    CForeach_RemoveDependentChart(CReportDefController2& controller, std::u16string_view formulaName)
        : controller_(controller), formulaName_(formulaName)
    {
    }

    bool visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG) override
    {
        ComPtr<sa::IPQXChartObject> chart;
        if (FAILED(object->QueryInterface(sa::IPQXChartObject::iid, chart.putVoid())) || !chart) {
            return true;
        }
        ComPtr<sa::IPQXChartDefinition> definition;
        ThrowIfFailed(cascadeUnit, chart->get_ChartDefinition(definition.put()));
        if (definition && dependsOnField(*definition)) {
            controller_.RemoveReportObject(object, 0);
        }
        return true;
    }

private:
    bool dependsOnField(sa::IPQXChartDefinition& definition) const
    {
        ComPtr<sa::IPQXFields> conditions;
        ThrowIfFailed(cascadeUnit, definition.get_ConditionFields(conditions.put()));
        if (conditions) {
            // The collection's own look-up first; it knows its fields by their plain names.
            LONG at = -1;
            const ComBstr name(formulaName_);
            if (SUCCEEDED(conditions->FindByName(name.get(), controller_.localeId(), &at)) && at >= 0) {
                return true;
            }
            if (anyField(*conditions, [&](sa::IPQXField* field) { return isField(field, formulaName_); })) {
                return true;
            }
        }
        ComPtr<sa::IPQXFields> data;
        ThrowIfFailed(cascadeUnit, definition.get_DataFields(data.put()));
        return data && anyField(*data, [&](sa::IPQXField* field) {
                   if (isField(field, formulaName_)) {
                       return true;
                   }
                   ComPtr<sa::IPQXSummaryField> summary;
                   if (FAILED(field->QueryInterface(sa::IPQXSummaryField::iid, summary.putVoid())) || !summary) {
                       return false;
                   }
                   ComPtr<sa::IPQXField> summarized;
                   ThrowIfFailed(cascadeUnit, summary->get_SummarizedField(summarized.put()));
                   return isField(summarized.get(), formulaName_);
               });
    }

    template <typename Test>
    static bool anyField(sa::IPQXFields& fields, Test&& test)
    {
        for (LONG i = 0, count = countOf(&fields, cascadeUnit); i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            ThrowIfFailed(cascadeUnit, fields.get_Item(i, field.put()));
            if (field && test(field.get())) {
                return true;
            }
        }
        return false;
    }

    CReportDefController2& controller_;
    std::u16string formulaName_;
};

}  // namespace

void CReportDefController2::RemoveFieldDependents(sa::IPQXField* field)
{
    removeFieldDependents(field, true);
}

void CReportDefController2::removeFieldDependents(sa::IPQXField* field, bool withParameters)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    CDataDefController& data = dataDefController();
    try {
        // Without a report there is no chart to take away.
        if (reportDefinition()) {
            CForeach_RemoveDependentChart charts(*this, fieldutil::FormulaName(field).view());
            ForeachReportObjectReverse(charts);
        }
        // Each removal takes away the item found, so the next is looked for from its place on.
        for (LONG at = data.FindGroupByField(0, field); at >= 0; at = data.FindGroupByField(at, field)) {
            RemoveGroupAt(at);
        }
        for (LONG at = data.FindSortByField(0, field); at >= 0; at = data.FindSortByField(at, field)) {
            RemoveSortAt(at);
        }
        for (LONG at = data.FindSummaryFieldBySummarizedField(0, field); at >= 0;
             at = data.FindSummaryFieldBySummarizedField(at, field)) {
            RemoveResultFieldAt(at);
        }
        // A parameter field being removed matches itself; its own removal is its remover's, which
        // would otherwise come back here for it without end.
        for (LONG at = withParameters ? data.FindParameterField(0, field) : -1; at >= 0;) {
            if (objectequality::SameIdentity(data.GetParameterField(at).get(), field)) {
                at = data.FindParameterField(at + 1, field);
                continue;
            }
            if (const HRESULT hr = RemoveParameterField(platform::com::ComVariant(at).get()); FAILED(hr)) {
                throw sa_error::ComErrorFromHResult(hr);
            }
            at = data.FindParameterField(at, field);
        }
        if (const LONG at = data.FindResultFieldIndex(field); at >= 0) {
            RemoveResultFieldAt(at);
        }
    } catch (const _com_error& error) {
        sa_error::RethrowWithLocation(cascadeUnit, error);
    }
}

}  // namespace tolvark
