// The report-definition controller's lookups: where an object, a section or an area stands, the
// areas of a kind and level, the neighbour of a section, the drawings that end in one, the heading
// of a field object, where a new field object goes, the charts of the report, and a summary field
// made from its summary text. Nothing here changes the layout.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefvisitors.h"
#include "tolvark/tokeniterator.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

// Errors raised from the free helpers in this unit carry the controller's own unit name, the same
// one its methods in other units report.
constexpr std::string_view lookupsUnit = CReportDefController2::unitName;

constexpr UINT sectionNameMissingMessage = 16956;
constexpr UINT fieldNotFoundMessage = 17066;

// The room kept between objects and rows, and the width of a new field object (twips).
constexpr std::int64_t objectGap = 144;
constexpr std::int64_t newFieldObjectWidth = 2000;
// PlaceNewFieldObject picks one of these two heights by the field's value kind; no other height is
// given to a new field object here.
constexpr std::int64_t tallFieldObjectHeight = 2000;
constexpr std::int64_t plainFieldObjectHeight = 250;

// Saturates instead of wrapping: 2147483647 + 2000 comes out as 2147483647, where a plain cast
// would give a negative position.
LONG clampedToLong(std::int64_t value)
{
    return static_cast<LONG>(
        std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// Data-definition value kinds whose field objects are made tall: long texts, pictures and the
// other binary kinds.
bool isTallValueKind(LONG valueKind)
{
    // Both ends of the range count: 20 and 24 are tall, 19 and 25 are not.
    return valueKind == 14 || (valueKind >= 20 && valueKind <= 24);
}

}  // namespace

// ---- Through the visitors ----

ComPtr<sa::IPQXSection> CReportDefController2::FindObjectLocation(sa::IPQXReportObject* object, LONG& objectIndex)
{
    // Set before the null check, so the caller's index does not keep an old value when the call
    // raises.
    objectIndex = -1;
    if (object == nullptr) {
        raise(E_POINTER, 0);
    }
    CForeach_FindObjectByValue find(object);
    // The walk hands the report's objects to the visitor, which remembers the match; its result is
    // meaningful only after this call returns.
    ForeachReportObject(find);
    objectIndex = find.found().objectIndex;
    return find.found().section;
}

LONG CReportDefController2::CountFieldUses(BSTR fieldName)
{
    // An empty name counts as zero uses and skips the walk over the report.
    if (platform::com::bstrView(fieldName).empty()) {
        return 0;
    }
    CForeach_CountUseCount count(platform::com::bstrView(fieldName));
    ForeachReportObject(count);
    return count.count();
}

bool CReportDefController2::IsFieldUsed(BSTR fieldName)
{
    CForeach_IsFieldUsed used(platform::com::bstrView(fieldName));
    ForeachReportObject(used);
    return used.used();
}

ComPtr<sa::IPQXReportObject> CReportDefController2::FindReportObjectByFieldName(BSTR fieldName, LONG& objectIndex)
{
    objectIndex = -1;
    CForeach_FindReportObjectByFieldName find(platform::com::bstrView(fieldName));
    ForeachReportObject(find);
    objectIndex = find.found().objectIndex;
    return find.found().object;
}

// Matches through the visitor by the field object's own name and gives back a collection.
// FindHeadingOfFieldObject below works differently: it compares heading texts in the page header
// and gives back a single heading.
ComPtr<sa::IPQXReportObjects> CReportDefController2::FindHeadingObjectsOfField(sa::IPQXReportObject* fieldObject)
{
    if (fieldObject == nullptr) {
        raise(E_POINTER, 0);
    }
    CForeach_FindHeadingTextObject find(reportdef::nameOf(*fieldObject).view());
    ForeachReportObject(find);
    return find.headings();
}

// ---- Areas and sections ----

namespace {

// The n-th area (from 0) of a kind, counted from the first area on, or from the last back.
ComPtr<sa::IPQXArea> nthAreaOfKind(sa::IPQXAreas* areas, LONG kind, LONG n, bool fromTheEnd)
{
    // Only the index is mirrored for the backward walk; step itself counts up in both directions.
    // With 7 areas, step 0 reads index 6 from the end and index 0 from the start.
    const LONG count = countOf(areas, lookupsUnit);
    LONG seen = 0;
    for (LONG step = 0; step < count; ++step) {
        auto area = ItemAt<sa::IPQXArea>(areas, fromTheEnd ? count - 1 - step : step);
        // The && matters: seen goes up only on an area of the wanted kind. For n = 1 with matches
        // at indexes 2 and 5, the first match compares 0 with 1 and moves on, the second compares
        // 1 with 1 and is returned.
        if (reportdef::kindOf(*area) == kind && seen++ == n) {
            return area;
        }
    }
    // Reached when the report has n or fewer areas of the kind, so callers must expect null.
    return nullptr;
}

}  // namespace

// Asks the section collection of one area after another for the section's index, and stops at the
// first that knows it. The index is therefore relative to the returned area, not to the whole
// report. A section found in no area gives null and -1, while a null section is raised as
// E_POINTER.
ComPtr<sa::IPQXArea> CReportDefController2::FindAreaOfSection(sa::IPQXSection* section, LONG& sectionIndex)
{
    sectionIndex = -1;
    if (section == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXAreas> areas = AreasOf(requireReportDefinition().get());
    const LONG count = countOf(areas, lookupsUnit);
    for (LONG i = 0; i < count; ++i) {
        auto area = ItemAt<sa::IPQXArea>(areas.get(), i);
        // Declared inside the loop so that each area starts from -1 and cannot inherit an index
        // from the area before it.
        LONG index = -1;
        ThrowIfFailed(lookupsUnit, SectionsOf(area.get())->IndexOf(section, &index));
        if (index >= 0) {
            sectionIndex = index;
            return area;
        }
    }
    return nullptr;
}

LONG CReportDefController2::IndexOfArea(sa::IPQXArea* area)
{
    if (area == nullptr) {
        raise(E_POINTER, 0);
    }
    LONG index = -1;
    ThrowIfFailed(lookupsUnit, AreasOf(requireReportDefinition().get())->IndexOf(area, &index));
    return index;
}

ComPtr<sa::IPQXArea> CReportDefController2::FindDetailArea()
{
    // If there are several detail areas the first one is meant; null if there is none.
    return nthAreaOfKind(AreasOf(requireReportDefinition().get()).get(), sa::areaDetail, 0, false);
}

ComPtr<sa::IPQXArea> CReportDefController2::FindPageArea(bool isFooter)
{
    return nthAreaOfKind(AreasOf(requireReportDefinition().get()).get(),
                         isFooter ? sa::areaPageFooter : sa::areaPageHeader, 0, false);
}

// A negative level means the report's own header or footer, and levels from 0 mean groups,
// outermost first. With two groups the areas run header 0, header 1, detail, footer 1, footer 0.
// Level 1 footer counts from the end, passes footer 0 and returns footer 1, so header and footer
// of one level belong together.
ComPtr<sa::IPQXArea> CReportDefController2::FindLevelArea(LONG level, bool isFooter)
{
    const ComPtr<sa::IPQXAreas> areas = AreasOf(requireReportDefinition().get());
    if (level < 0) {
        return nthAreaOfKind(areas.get(), isFooter ? sa::areaReportFooter : sa::areaReportHeader, 0, false);
    }
    // The innermost group's footer comes first after the detail: footers count from the end.
    return isFooter ? nthAreaOfKind(areas.get(), sa::areaGroupFooter, level, true)
                    : nthAreaOfKind(areas.get(), sa::areaGroupHeader, level, false);
}

namespace {

// Every section of the report in walking order.
std::vector<ComPtr<sa::IPQXSection>> sectionsInWalkingOrder(sa::IPQXAreas* areas)
{
    // Flattening the areas into one list lets callers step over area borders. The list holds
    // references, so the sections stay alive while it is in use.
    std::vector<ComPtr<sa::IPQXSection>> all;
    const LONG areaCount = countOf(areas, lookupsUnit);
    for (LONG i = 0; i < areaCount; ++i) {
        const ComPtr<sa::IPQXSections> sections = SectionsOf(ItemAt<sa::IPQXArea>(areas, i).get());
        const LONG sectionCount = countOf(sections, lookupsUnit);
        for (LONG j = 0; j < sectionCount; ++j) {
            all.push_back(ItemAt<sa::IPQXSection>(sections.get(), j));
        }
    }
    return all;
}

}  // namespace

// Prefers the section before the named one, even if it lies in another area. Only the very first
// section has none before it; then the one after it is returned and isNext is set. For sections A,
// B, C: C gives B, B gives A, and A gives B with isNext true.
ComPtr<sa::IPQXSection> CReportDefController2::FindNeighbourSection(BSTR sectionName, bool& isNext)
{
    isNext = false;
    if (platform::com::bstrView(sectionName).empty()) {
        raise(qxErrInvalidReportSectionName, sectionNameMissingMessage);
    }
    const auto sections = sectionsInWalkingOrder(AreasOf(requireReportDefinition().get()).get());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!SameName(reportdef::nameOf(*sections[i]).view(), platform::com::bstrView(sectionName))) {
            continue;
        }
        if (i > 0) {
            return sections[i - 1];
        }
        if (sections.size() > 1) {
            isNext = true;
            return sections[1];
        }
        // The named section is the only one in the report. The caller sees the same null and false
        // isNext as for a name that matches no section.
        return nullptr;
    }
    return nullptr;
}

// Gives back a collection even when nothing matches; it is then empty rather than null. The
// sections are searched for drawings by the end section each drawing names, since the named
// section itself does not list them.
ComPtr<sa::IPQXReportObjects> CReportDefController2::FindDrawingObjectsEndingIn(BSTR sectionName)
{
    const std::u16string_view name = platform::com::bstrView(sectionName);
    if (name.empty()) {
        raise(qxErrInvalidReportSectionName, sectionNameMissingMessage);
    }
    const auto sections = sectionsInWalkingOrder(AreasOf(requireReportDefinition().get()).get());
    auto drawings = createModelObject<sa::IPQXReportObjects>(CLSID_ReportObjects, u"ReportObjects", lookupsUnit);
    for (const auto& section : sections) {
        // Drawings that lie in the named section are left out, even those that also end there; the
        // result holds only those reaching in from elsewhere.
        if (SameName(reportdef::nameOf(*section).view(), name)) {
            continue;
        }
        const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section.get());
        const LONG count = countOf(objects, lookupsUnit);
        for (LONG k = 0; k < count; ++k) {
            const auto object = ItemAt<sa::IPQXReportObject>(objects.get(), k);
            // The cast comes back null for objects that are not drawings, which is how they are
            // told apart.
            const auto drawing = object.as<sa::IPQXDrawingObject>(sa::IPQXDrawingObject::iid);
            if (!drawing) {
                continue;
            }
            ComBstr endSection;
            ThrowIfFailed(lookupsUnit, drawing->get_EndSectionName(endSection.receive()));
            if (SameName(endSection.view(), name)) {
                // The object itself is handed over without a Clone, unlike the charts of
                // QueryChartObjects.
                ThrowIfFailed(lookupsUnit, drawings->Add(object.get()));
            }
        }
    }
    return drawings;
}

// Finds the heading by recomputing the text a heading of this field would have and looking for it
// in the page header. No link between the two objects is followed, so a heading whose text has
// since been edited is not found. Null is the ordinary answer for objects without a data source,
// outside the detail, or without such a heading.
ComPtr<sa::IPQXFieldHeadingObject> CReportDefController2::FindHeadingOfFieldObject(sa::IPQXReportObject* object)
{
    if (object == nullptr) {
        raise(E_POINTER, 0);
    }
    ComBstr dataSource;
    if (!DataSourceOf(object, dataSource)) {
        return nullptr;
    }
    LONG objectIndex = -1;
    const ComPtr<sa::IPQXSection> section = FindObjectLocation(object, objectIndex);
    // The location is needed only for the section's kind; objectIndex is required by the call and
    // not used afterwards.
    if (!section || reportdef::kindOf(*section) != sa::areaDetail) {
        return nullptr;
    }
    const ComPtr<sa::IPQXField> field = dataDef_->FindDataDefField(dataSource.get());
    if (!field) {
        // Special, group name and running total fields may be absent from the data definition
        // lookup without that being an error, so they simply have no heading. A missing field of
        // another kind is raised as an invalid field object.
        switch (fieldutil::GetFieldKindFromName(dataSource.view())) {
            case fieldutil::SpecialField:
            case fieldutil::GroupNameField:
            case fieldutil::RunningTotalField:
                return nullptr;
            default:
                raise(qxErrInvalidFieldObject, fieldNotFoundMessage);
        }
    }
    // The text depends on the controller's locale, so a heading made under another locale may not
    // match.
    const SABstr headingText = fieldutil::NameText(field.get(), localeId(), fieldutil::headingNameStyle);
    const ComPtr<sa::IPQXArea> pageHeader = FindPageArea(false);
    if (headingText.view().empty() || !pageHeader) {
        return nullptr;
    }
    const ComPtr<sa::IPQXSections> sections = SectionsOf(pageHeader.get());
    if (countOf(sections, lookupsUnit) == 0) {
        return nullptr;
    }
    // Only the first section of the page header is searched; headings moved to a later one are not
    // found. The count check above keeps index 0 valid.
    const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(ItemAt<sa::IPQXSection>(sections.get(), 0).get());
    const LONG count = countOf(objects, lookupsUnit);
    for (LONG k = 0; k < count; ++k) {
        const auto heading = ItemAt<sa::IPQXReportObject>(objects.get(), k)
                                 .as<sa::IPQXFieldHeadingObject>(sa::IPQXFieldHeadingObject::iid);
        if (!heading) {
            continue;
        }
        ComBstr text;
        ThrowIfFailed(lookupsUnit, heading->get_HeadingText(text.receive()));
        if (SameName(text.view(), headingText.view())) {
            return heading;
        }
    }
    return nullptr;
}

// ---- Placing a new field object ----

CReportDefController2::FieldObjectPlace CReportDefController2::PlaceNewFieldObject(sa::IPQXSection* section,
                                                                                   sa::IPQXField* field)
{
    // Puts the new object to the right of the last row of field objects, or on a new row if it
    // does not fit. Take a section 10000 wide and 500 high with one database field at left 100,
    // top 50, width 1500, height 250. Then x = 100 + 1500 + 144 = 1744, and a plain field gets
    // 1744, 50, 3744, 300 with the height still 500. In a section 3000 wide, 3744 does not fit: x
    // becomes 0, the top 50 + 250 + 144 = 444, and the needed height 838.
    if (section == nullptr || field == nullptr) {
        raise(E_POINTER, 0);
    }
    // Sums in 64 bits: a stranger's huge sizes must not wrap round into a small place.
    LONG sectionHeight = 0;
    LONG sectionWidth = 0;
    ThrowIfFailed(lookupsUnit, section->get_Height(&sectionHeight));
    ThrowIfFailed(lookupsUnit, section->get_Width(&sectionWidth));
    // Starting from the present height means the result can ask for a taller section but not for a
    // lower one.
    std::int64_t neededHeight = sectionHeight;
    std::int64_t x = 0;
    std::int64_t rowTop = 0;
    std::int64_t rowBottom = 0;

    const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section);
    const LONG count = countOf(objects, lookupsUnit);
    for (LONG k = 0; k < count; ++k) {
        const auto object = ItemAt<sa::IPQXReportObject>(objects.get(), k);
        const auto fieldObject = object.as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid);
        if (!fieldObject) {
            continue;
        }
        ComBstr dataSource;
        ThrowIfFailed(lookupsUnit, fieldObject->get_DataSource(dataSource.receive()));
        // Only these four kinds take part in the row search. The continue in the default case
        // belongs to the loop, so other field objects are passed over entirely.
        switch (fieldutil::GetFieldKindFromName(dataSource.view())) {
            case fieldutil::DatabaseField:
            case fieldutil::FormulaField:
            case fieldutil::ParameterField:
            case fieldutil::SummaryField:
                break;
            default:
                continue;
        }
        LONG left = 0, top = 0, width = 0, height = 0;
        ThrowIfFailed(lookupsUnit, object->get_Left(&left));
        ThrowIfFailed(lookupsUnit, object->get_Top(&top));
        ThrowIfFailed(lookupsUnit, object->get_Width(&width));
        ThrowIfFailed(lookupsUnit, object->get_Height(&height));
        const std::int64_t right = std::int64_t{left} + width + objectGap;
        // An object that starts lower than the current row begins a new row, and the x gathered so
        // far is dropped. Otherwise it can only push x further right. Objects at top 0 take the
        // second branch, as rowTop starts at 0.
        if (rowTop < top) {
            rowTop = top;
            x = right;
        } else {
            x = std::max(x, right);
        }
        rowBottom = std::max(rowBottom, rowTop + height + objectGap);
    }
    // An exact fit stays on the row: x = 8000 in a width of 10000 passes. Without field objects
    // both x and rowBottom are 0, so a section narrower than 2000 still gets position 0, 0.
    if (sectionWidth < x + newFieldObjectWidth) {
        x = 0;
        rowTop = rowBottom;
    }
    LONG valueKind = 0;
    ThrowIfFailed(lookupsUnit, field->get_ValueKind(&valueKind));
    const std::int64_t height = isTallValueKind(valueKind) ? tallFieldObjectHeight : plainFieldObjectHeight;
    // Uses rowTop after the possible move to a new row; computed earlier, the height would miss
    // the added row.
    neededHeight = std::max(neededHeight, rowTop + height + objectGap);
    // In order: left, top, right, bottom and the height the section needs. The sums are narrowed
    // to LONG only here, after the last addition.
    return FieldObjectPlace{clampedToLong(x), clampedToLong(rowTop), clampedToLong(x + newFieldObjectWidth),
                            clampedToLong(rowTop + height), clampedToLong(neededHeight)};
}

// ---- The charts of the report ----

HRESULT CReportDefController2::QueryChartObjects(sa::IPQXReportObjects** ChartObjects)
{
    // The pointer must be checked before the next statement writes null through it.
    if (HRESULT hr = checkPointer(ChartObjects); FAILED(hr)) {
        return hr;
    }
    *ChartObjects = nullptr;
    return lockFreeFrame([&] {
        // A class that makes no collection (E_NOINTERFACE, or success without an object) is raised
        // like any other failure: there is nothing to walk into.
        const auto charts =
            createModelObject<sa::IPQXReportObjects>(CLSID_ReportObjects, u"ReportObjects", lookupsUnit);
        // The visitor is given the collection and fills it during the walk, so charts has to
        // outlive the query and is complete only after ForeachReportObject.
        CForeach_QueryChartObjects query(charts.get());
        ForeachReportObject(query);
        // Copies, so the client cannot change the report's own charts behind the controller.
        ComPtr<sa::IPQXReportObjects> copies;
        // The client's pointer is set only once the deep clone has succeeded; on a failure before
        // that it keeps the null written at the start.
        ThrowIfFailed(lookupsUnit, charts->Clone(VARIANT_TRUE, copies.put()));
        *ChartObjects = copies.detach();
        return S_OK;
    });
}

// ---- A summary field from its text ----

ComPtr<sa::IPQXSummaryField> CReportDefController2::SummaryFromFormulaName(BSTR text)
{
    // Text that does not parse as a summary is an ordinary outcome and gives null, not an error.
    const std::optional<SummaryFormula> formula = ParseSummaryFormula(platform::com::bstrView(text));
    if (!formula) {
        return nullptr;
    }
    // A summary of a field the data definition lacks is no summary of this report.
    const ComPtr<sa::IPQXField> summarized = dataDef_->FindDataDefField(ComBstr(formula->fieldName).get());
    if (!summarized) {
        return nullptr;
    }
    // The second field is optional. If it is named but not in the data definition, condition stays
    // null and the summary is made without a group.
    ComPtr<sa::IPQXField> condition;
    if (formula->secondFieldName) {
        condition = dataDef_->FindDataDefField(ComBstr(*formula->secondFieldName).get());
    }

    ComPtr<sa::IPQXSummaryField> summary;
    // Clears the error object left on this thread by earlier calls, so that a failure of
    // CoCreateInstance is not reported with an unrelated description.
    SetErrorInfo(0, nullptr);
    const HRESULT hr =
        CoCreateInstance(CLSID_SummaryField, nullptr, modelClassContext, sa::IPQXSummaryField::iid, summary.putVoid());
    // E_NOINTERFACE is let through on purpose: it leaves summary null, and the check below raises
    // it as E_POINTER, together with a success that yields no object.
    if (FAILED(hr) && hr != E_NOINTERFACE) {
        sa_error::CheckHResult(lookupsUnit, hr, u"SummaryField");
    }
    if (!summary) {
        raise(E_POINTER, 0);
    }
    ThrowIfFailed(lookupsUnit, summary->put_Operation(formula->operation));
    ThrowIfFailed(lookupsUnit, summary->put_SummarizedField(summarized.get()));
    if (condition) {
        const LONG groupIndex = dataDef_->FindGroupByField(0, condition.get());
        // A condition field that no group is built on gives a negative index; the summary then
        // keeps its group unset instead of failing.
        if (groupIndex >= 0) {
            ThrowIfFailed(lookupsUnit, summary->put_Group(dataDef_->GetGroup(groupIndex).get()));
        }
    }
    return summary;
}

}  // namespace tolvark
