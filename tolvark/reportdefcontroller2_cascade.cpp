// What goes with a field that is removed (a table of the database going, a parameter field being
// removed): the charts that show it, then what the data definition builds on it, each removal an
// undo unit of its own, then the field itself when it is a result field. The removals of groups,
// sorts, summaries and result fields are the combined edits, so the layout goes with them.
#include "tolvark/reportdefcontroller2.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/TablesInterfaces.h"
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

template <typename Test>
bool anyField(sa::IPQXFields& fields, Test&& test)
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

// The object as a chart; null for any other object.
ComPtr<sa::IPQXChartObject> chartOf(sa::IPQXReportObject* object)
{
    ComPtr<sa::IPQXChartObject> chart;
    if (FAILED(object->QueryInterface(sa::IPQXChartObject::iid, chart.putVoid()))) {
        chart.reset();
    }
    return chart;
}

// Whether a chart shows the field of that formula name: as a condition field, as a data field, or
// summarized by a data field.
bool chartShowsField(sa::IPQXChartObject& chart, std::u16string_view formulaName, LCID lcid)
{
    ComPtr<sa::IPQXChartDefinition> definition;
    ThrowIfFailed(cascadeUnit, chart.get_ChartDefinition(definition.put()));
    if (!definition) {
        return false;
    }
    ComPtr<sa::IPQXFields> conditions;
    ThrowIfFailed(cascadeUnit, definition->get_ConditionFields(conditions.put()));
    if (conditions) {
        // The collection's own look-up first; it knows its fields by their plain names.
        LONG at = -1;
        const ComBstr name(formulaName);
        if (SUCCEEDED(conditions->FindByName(name.get(), lcid, &at)) && at >= 0) {
            return true;
        }
        if (anyField(*conditions, [&](sa::IPQXField* field) { return isField(field, formulaName); })) {
            return true;
        }
    }
    ComPtr<sa::IPQXFields> data;
    ThrowIfFailed(cascadeUnit, definition->get_DataFields(data.put()));
    return data && anyField(*data, [&](sa::IPQXField* field) {
               if (isField(field, formulaName)) {
                   return true;
               }
               ComPtr<sa::IPQXSummaryField> summary;
               if (FAILED(field->QueryInterface(sa::IPQXSummaryField::iid, summary.putVoid())) || !summary) {
                   return false;
               }
               ComPtr<sa::IPQXField> summarized;
               ThrowIfFailed(cascadeUnit, summary->get_SummarizedField(summarized.put()));
               return isField(summarized.get(), formulaName);
           });
}

// Takes away every chart that shows a field. Rides the backward walk, so the chart it visits may
// go; at most one removal per chart.
class CForeach_RemoveDependentChart final : public CReportDefController2::CForeachAction {
public:
    CForeach_RemoveDependentChart(CReportDefController2& controller, std::u16string_view formulaName)
        : controller_(controller), formulaName_(formulaName), lcid_(controller.localeId())
    {
    }

    bool visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG) override
    {
        if (const ComPtr<sa::IPQXChartObject> chart = chartOf(object);
            chart && chartShowsField(*chart, formulaName_, lcid_)) {
            controller_.RemoveReportObject(object, 0);
        }
        return true;
    }

private:
    CReportDefController2& controller_;
    std::u16string formulaName_;
    LCID lcid_;
};

// Gathers the charts in walking order.
class CForeach_GatherCharts final : public CReportDefController2::CForeachAction {
public:
    explicit CForeach_GatherCharts(std::vector<ComPtr<sa::IPQXReportObject>>& charts) : charts_(charts) {}

    bool visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG) override
    {
        if (chartOf(object)) {
            charts_.emplace_back(object);
        }
        return true;
    }

private:
    std::vector<ComPtr<sa::IPQXReportObject>>& charts_;
};

}  // namespace

// A table's fields are many and its charts few: the charts are gathered once, in walking order,
// and again only after a step that may have moved or taken some (a group with its areas, a sort
// bringing groups into line, a field with its objects).
class CReportDefController2::DependentCharts {
public:
    // The gathered charts that show the field, from the last in walking order to the first, taken
    // out of the list.
    std::vector<ComPtr<sa::IPQXReportObject>> takeShowing(CReportDefController2& controller,
                                                          std::u16string_view formulaName)
    {
        if (!gathered_) {
            charts_.clear();
            CForeach_GatherCharts gather(charts_);
            controller.ForeachReportObject(gather);
            gathered_ = true;
        }
        const LCID lcid = controller.localeId();
        std::vector<ComPtr<sa::IPQXReportObject>> showing;
        for (std::size_t i = charts_.size(); i-- > 0;) {
            if (chartShowsField(*chartOf(charts_[i].get()), formulaName, lcid)) {
                showing.push_back(std::move(charts_[i]));
                charts_.erase(charts_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        return showing;
    }
    void forget() noexcept { gathered_ = false; }

private:
    std::vector<ComPtr<sa::IPQXReportObject>> charts_;
    bool gathered_ = false;
};

namespace {

template <typename I>
ComPtr<I> faceOf(IUnknown* object)
{
    ComPtr<I> face;
    if (object != nullptr && FAILED(object->QueryInterface(I::iid, face.putVoid()))) {
        face.reset();
    }
    return face;
}

ComPtr<sa::IPQXField> fieldAt(sa::IPQXFields& fields, LONG index)
{
    ComPtr<sa::IPQXField> field;
    ThrowIfFailed(cascadeUnit, fields.get_Item(index, field.put()));
    return field;
}

}  // namespace

void CReportDefController2::removeTableDependents(IDispatch* table)
{
    DependentCharts charts;
    if (const ComPtr<sa::IPQXTable> fieldsOwner = faceOf<sa::IPQXTable>(table)) {
        ComPtr<sa::IPQXFields> fields;
        ThrowIfFailed(cascadeUnit, fieldsOwner->get_Fields(fields.put()));
        for (LONG i = 0, count = countOf(fields, cascadeUnit); i < count; ++i) {
            removeFieldDependents(fieldAt(*fields, i).get(), true, &charts);
        }
    }
    if (const ComPtr<sa::IPQXParameterTable> parameterOwner = faceOf<sa::IPQXParameterTable>(table)) {
        ComPtr<sa::IPQXFields> parameters;
        ThrowIfFailed(cascadeUnit, parameterOwner->get_ParameterFields(parameters.put()));
        for (LONG i = countOf(parameters, cascadeUnit) - 1; i >= 0; --i) {
            const ComPtr<sa::IPQXField> field = fieldAt(*parameters, i);
            // The table's own parameters are the table's, which the contained controller takes
            // away client-only: the report's removal of a parameter would refuse them.
            if (faceOf<sa::IPQXParameterField>(field.get())) {
                removeFieldDependents(field.get(), false, &charts);
            }
        }
    }
}

void CReportDefController2::RemoveFieldDependents(sa::IPQXField* field)
{
    removeFieldDependents(field, true);
}

void CReportDefController2::removeFieldDependents(sa::IPQXField* field, bool withParameters, DependentCharts* charts)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    CDataDefController& data = dataDefController();
    try {
        // Without a report there is no chart to take away.
        if (reportDefinition()) {
            const SABstr formulaName = fieldutil::FormulaName(field);
            if (charts == nullptr) {
                CForeach_RemoveDependentChart remove(*this, formulaName.view());
                ForeachReportObjectReverse(remove);
            } else {
                for (const auto& chart : charts->takeShowing(*this, formulaName.view())) {
                    RemoveReportObject(chart.get(), 0);
                }
            }
        }
        bool layoutChanged = false;
        // Each removal takes away the item found, so the next is looked for from its place on.
        for (LONG at = data.FindGroupByField(0, field); at >= 0; at = data.FindGroupByField(at, field)) {
            RemoveGroupAt(at);
            layoutChanged = true;
        }
        for (LONG at = data.FindSortByField(0, field); at >= 0; at = data.FindSortByField(at, field)) {
            RemoveSortAt(at);
            layoutChanged = true;
        }
        for (LONG at = data.FindSummaryFieldBySummarizedField(0, field); at >= 0;
             at = data.FindSummaryFieldBySummarizedField(at, field)) {
            RemoveResultFieldAt(at);
            layoutChanged = true;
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
            layoutChanged = true;
            at = data.FindParameterField(at, field);
        }
        if (const LONG at = data.FindResultFieldIndex(field); at >= 0) {
            RemoveResultFieldAt(at);
            layoutChanged = true;
        }
        if (layoutChanged && charts != nullptr) {
            charts->forget();
        }
    } catch (const _com_error& error) {
        sa_error::RethrowWithLocation(cascadeUnit, error);
    }
}

}  // namespace tolvark
