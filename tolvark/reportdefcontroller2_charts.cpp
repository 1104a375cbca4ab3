// The report-definition controller's charts: a chart stands in the first section of the area its
// placement names (the report header or footer, or its group's header or footer), and moves only
// within its level: between the report header and footer, or between its group's header and footer.
#include "platform/com/ComBstr.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_parts.h"

namespace tolvark {

using platform::com::ComPtr;
using reportdef::partOf;
using reportdef::valueOf;

namespace {

constexpr std::string_view chartsUnit = CReportDefController2::unitName;

constexpr UINT msgInvalidChartArea = 17051;
constexpr UINT msgChartLevelChanged = 17117;

// The placements that are a pair of one level, either way round.
bool sameLevelPair(LONG a, LONG b)
{
    const auto pair = [&](LONG x, LONG y) { return (a == x && b == y) || (a == y && b == x); };
    return pair(sa::areaReportHeader, sa::areaReportFooter) || pair(sa::areaGroupHeader, sa::areaGroupFooter);
}

ComPtr<sa::IPQXGroup> groupOf(sa::IPQXChartObject& chart)
{
    return partOf(chart, &sa::IPQXChartObject::get_Group);
}

// The same group: the same object, both without one, or groups on the same condition field (a
// client's deep copy of a chart carries a copy of its group).
bool sameGroup(sa::IPQXGroup* a, sa::IPQXGroup* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    if (a == b || ComPtr<sa::IPQXGroup>(a).as<IUnknown>(IID_IUnknown).get() ==
                      ComPtr<sa::IPQXGroup>(b).as<IUnknown>(IID_IUnknown).get()) {
        return true;
    }
    const ComPtr<sa::IPQXField> conditionA = partOf(*a, &sa::IPQXGroup::get_ConditionField);
    const ComPtr<sa::IPQXField> conditionB = partOf(*b, &sa::IPQXGroup::get_ConditionField);
    if (!conditionA || !conditionB) {
        return false;
    }
    const SABstr nameA = reportdef::nameOf(*conditionA);
    return !nameA.empty() && SABstr::Equal(nameA, reportdef::nameOf(*conditionB), true);
}

}  // namespace

ComPtr<sa::IPQXArea> CReportDefController2::chartArea(sa::IPQXChartObject* chart)
{
    ComPtr<sa::IPQXArea> area;
    switch (const LONG placement = valueOf(*chart, &sa::IPQXChartObject::get_PlacementKind)) {
        case sa::areaReportHeader:
        case sa::areaReportFooter:
            area = FindLevelArea(-1, placement == sa::areaReportFooter);
            break;
        case sa::areaGroupHeader:
        case sa::areaGroupFooter: {
            // The group's level is its place among the data definition's groups.
            const ComPtr<sa::IPQXGroup> group = groupOf(*chart);
            if (group && GetDataDefinition()) {
                const ComPtr<sa::IPQXField> condition = partOf(*group, &sa::IPQXGroup::get_ConditionField);
                if (const LONG level = dataDef_->FindGroupByField(0, condition.get()); level >= 0) {
                    area = FindLevelArea(level, placement == sa::areaGroupFooter);
                }
            }
            break;
        }
        default:
            break;
    }
    if (!area) {
        raise(qxErrInvalidChartObject, msgInvalidChartArea);
    }
    return area;
}

void CReportDefController2::addChartObject(sa::IPQXChartObject* chart)
{
    const ComPtr<sa::IPQXSections> sections = SectionsOf(chartArea(chart).get());
    if (countOf(sections, chartsUnit) == 0) {
        raise(qxErrInvalidChartObject, msgInvalidChartArea);
    }
    AddReportObject(ItemAt<sa::IPQXSection>(sections.get(), 0).get(), -1, chart);
}

HRESULT CReportDefController2::AddChartObject(sa::IPQXChartObject* ChartObject)
{
    if (ChartObject == nullptr) {
        return reportError(E_INVALIDARG);
    }
    if (!reportDefinition()) {
        return reportError(E_UNEXPECTED);
    }
    return lockFreeFrame([&] {
        addChartObject(ChartObject);
        return S_OK;
    });
}

HRESULT CReportDefController2::RemoveChartObject(sa::IPQXChartObject* ChartObject)
{
    if (ChartObject == nullptr) {
        return reportError(E_INVALIDARG);
    }
    if (!reportDefinition()) {
        return reportError(E_UNEXPECTED);
    }
    return lockFreeFrame([&] {
        RemoveReportObject(ChartObject, 0);
        return S_OK;
    });
}

HRESULT CReportDefController2::ModifyChartObject(sa::IPQXChartObject* OldChartObject,
                                                 sa::IPQXChartObject* NewChartObject)
{
    if (OldChartObject == nullptr || NewChartObject == nullptr) {
        return reportError(E_INVALIDARG);
    }
    if (!reportDefinition()) {
        return reportError(E_UNEXPECTED);
    }
    return lockFreeFrame([&] {
        if (!sameGroup(groupOf(*OldChartObject).get(), groupOf(*NewChartObject).get())) {
            raise(qxErrInvalidChartObject, msgChartLevelChanged);
        }
        const LONG oldPlacement = valueOf(*OldChartObject, &sa::IPQXChartObject::get_PlacementKind);
        const LONG newPlacement = valueOf(*NewChartObject, &sa::IPQXChartObject::get_PlacementKind);
        if (oldPlacement == newPlacement) {
            ModifyReportObject(OldChartObject, NewChartObject, 0);
        } else if (sameLevelPair(oldPlacement, newPlacement)) {
            // Into the other area of its level: out of the one, into the other.
            RemoveReportObject(OldChartObject, 0);
            addChartObject(NewChartObject);
        } else {
            raise(qxErrInvalidChartObject, msgChartLevelChanged);
        }
        return S_OK;
    });
}

}  // namespace tolvark
