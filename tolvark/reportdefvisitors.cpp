// The walks over a report's layout and the visitors that ride them: those that only look, those
// that rename what they visit in place, and those that change it through the controller.
#include "tolvark/reportdefvisitors.h"

#include <algorithm>

#include "platform/com/LocaleText.h"
#include "shared/lib/modelobject.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

constexpr std::string_view visitorsUnit = CReportDefController2::unitName;

// A modification whose requests go unsent and whose check lets a field object's data source change.
constexpr LONG unsentModification = 1;

// The object under I, or null when it has no such interface.
template <typename I>
ComPtr<I> asKind(sa::IPQXReportObject* object)
{
    ComPtr<I> queried;
    object->QueryInterface(I::iid, queried.putVoid());
    return queried;
}

// Whether a field or BLOB-field object shows the field of that name.
bool showsField(sa::IPQXReportObject* object, std::u16string_view fieldName)
{
    ComBstr dataSource;
    return DataSourceOf(object, dataSource) && SameName(dataSource.view(), fieldName);
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b)
{
    return platform::com::compareNoCase(a, b) == 0;
}

bool DataSourceOf(sa::IPQXReportObject* object, ComBstr& name)
{
    name.reset();
    if (const auto field = asKind<sa::IPQXFieldObject>(object)) {
        ThrowIfFailed(visitorsUnit, field->get_DataSource(name.receive()));
        return true;
    }
    if (const auto blob = asKind<sa::IPQXBlobFieldObject>(object)) {
        ThrowIfFailed(visitorsUnit, blob->get_DataSource(name.receive()));
        return true;
    }
    return false;
}

void ReportObjectLocation::record(sa::IPQXArea* a, LONG ai, sa::IPQXSection* s, LONG si, sa::IPQXReportObject* o,
                                  LONG oi)
{
    area = ComPtr<sa::IPQXArea>(a);
    areaIndex = ai;
    section = ComPtr<sa::IPQXSection>(s);
    sectionIndex = si;
    object = ComPtr<sa::IPQXReportObject>(o);
    objectIndex = oi;
}

// ---- The walks ----

void CReportDefController2::ForeachReportObject(CForeachAction& visitor)
{
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    const ComPtr<sa::IPQXAreas> areas = AreasOf(definition.get());
    const LONG areaCount = countOf(areas, visitorsUnit);
    for (LONG i = 0; i < areaCount; ++i) {
        const auto area = ItemAt<sa::IPQXArea>(areas.get(), i);
        const ComPtr<sa::IPQXSections> sections = SectionsOf(area.get());
        const LONG sectionCount = countOf(sections, visitorsUnit);
        for (LONG j = 0; j < sectionCount; ++j) {
            const auto section = ItemAt<sa::IPQXSection>(sections.get(), j);
            const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section.get());
            const LONG objectCount = countOf(objects, visitorsUnit);
            for (LONG k = 0; k < objectCount; ++k) {
                const auto object = ItemAt<sa::IPQXReportObject>(objects.get(), k);
                if (!visitor.visit(area.get(), i, section.get(), j, object.get(), k)) {
                    return;
                }
            }
        }
    }
}

void CReportDefController2::ForeachReportObjectReverse(CForeachAction& visitor)
{
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    // A visitor may take away its object and others before it (a field heading with its field): each
    // index is brought within the count as it stands before the item is read.
    const ComPtr<sa::IPQXAreas> areas = AreasOf(definition.get());
    for (LONG i = countOf(areas, visitorsUnit) - 1; (i = std::min(i, countOf(areas, visitorsUnit) - 1)) >= 0; --i) {
        const auto area = ItemAt<sa::IPQXArea>(areas.get(), i);
        const ComPtr<sa::IPQXSections> sections = SectionsOf(area.get());
        for (LONG j = countOf(sections, visitorsUnit) - 1; (j = std::min(j, countOf(sections, visitorsUnit) - 1)) >= 0;
             --j) {
            const auto section = ItemAt<sa::IPQXSection>(sections.get(), j);
            const ComPtr<sa::IPQXReportObjects> objects = ObjectsOf(section.get());
            for (LONG k = countOf(objects, visitorsUnit) - 1;
                 (k = std::min(k, countOf(objects, visitorsUnit) - 1)) >= 0; --k) {
                const auto object = ItemAt<sa::IPQXReportObject>(objects.get(), k);
                if (!visitor.visit(area.get(), i, section.get(), j, object.get(), k)) {
                    return;
                }
            }
        }
    }
}

// ---- The visitors ----

bool CForeach_FindObjectByValue::visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section, LONG sectionIndex,
                                       sa::IPQXReportObject* object, LONG objectIndex)
{
    if (object != sought_) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        ThrowIfFailed(visitorsUnit, object->Equals(sought_, &equal));
        if (equal != VARIANT_TRUE) {
            return true;
        }
    }
    found_.record(area, areaIndex, section, sectionIndex, object, objectIndex);
    return false;
}

bool CForeach_CountUseCount::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    if (showsField(object, fieldName_)) {
        ++count_;
    }
    return true;
}

bool CForeach_FindHeadingTextObject::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object,
                                           LONG)
{
    const auto heading = asKind<sa::IPQXFieldHeadingObject>(object);
    if (!heading) {
        return true;
    }
    ComBstr name;
    ThrowIfFailed(visitorsUnit, heading->get_FieldObjectName(name.receive()));
    if (!SameName(name.view(), fieldObjectName_)) {
        return true;
    }
    if (!headings_) {
        headings_ = createModelObject<sa::IPQXReportObjects>(CLSID_ReportObjects, u"ReportObjects", visitorsUnit);
    }
    ThrowIfFailed(visitorsUnit, headings_->Add(object));
    return true;
}

bool CForeach_IsFieldUsed::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    used_ = showsField(object, fieldName_);
    return !used_;
}

bool CForeach_QueryChartObjects::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    if (asKind<sa::IPQXChartObject>(object)) {
        ThrowIfFailed(visitorsUnit, charts_->Add(object));
    }
    return true;
}

std::optional<std::u16string> CForeach_UpdateTableAlias::Rewritten(std::u16string_view name,
                                                                   std::u16string_view oldAlias,
                                                                   std::u16string_view newAlias)
{
    // "{" + alias + "." at the start; what follows the alias (its "." on) is kept, so an alias that
    // holds a "." itself is replaced whole.
    const std::size_t dot = 1 + oldAlias.size();
    if (name.size() <= dot || name.front() != u'{' || name[dot] != u'.' ||
        !SameName(name.substr(1, oldAlias.size()), oldAlias)) {
        return std::nullopt;
    }
    std::u16string rewritten;
    rewritten.reserve(1 + newAlias.size() + name.size() - dot);
    rewritten += u'{';
    rewritten += newAlias;
    rewritten += name.substr(dot);
    return rewritten;
}

namespace {

// Gives a field or BLOB-field object the name rewritten for the new alias, when it refers to the old.
template <typename Part>
void renameAlias(Part* part, std::u16string_view oldAlias, std::u16string_view newAlias)
{
    ComBstr name;
    ThrowIfFailed(visitorsUnit, part->get_DataSource(name.receive()));
    if (const auto rewritten = CForeach_UpdateTableAlias::Rewritten(name.view(), oldAlias, newAlias)) {
        ThrowIfFailed(visitorsUnit, part->put_DataSource(ComBstr(*rewritten).get()));
    }
}

}  // namespace

bool CForeach_UpdateTableAlias::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    // Kind 1 through the field object, kind 9 through the BLOB field object.
    LONG kind = 0;
    ThrowIfFailed(visitorsUnit, object->get_Kind(&kind));
    if (kind == sa::reportObjectField) {
        if (const auto field = asKind<sa::IPQXFieldObject>(object)) {
            renameAlias(field.get(), oldAlias_, newAlias_);
        }
    } else if (kind == sa::reportObjectBlobField) {
        if (const auto blob = asKind<sa::IPQXBlobFieldObject>(object)) {
            renameAlias(blob.get(), oldAlias_, newAlias_);
        }
    }
    return true;
}

bool CForeach_FindReportObjectByFieldName::visit(sa::IPQXArea* area, LONG areaIndex, sa::IPQXSection* section,
                                                 LONG sectionIndex, sa::IPQXReportObject* object, LONG objectIndex)
{
    if (!showsField(object, fieldName_)) {
        return true;
    }
    found_.record(area, areaIndex, section, sectionIndex, object, objectIndex);
    return false;
}

bool CForeach_RemoveFieldObject::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    if (showsField(object, fieldName_)) {
        controller_.RemoveReportObject(object, mode_);
    }
    return true;
}

bool CForeach_UpdateDataSource::visit(sa::IPQXArea*, LONG, sa::IPQXSection*, LONG, sa::IPQXReportObject* object, LONG)
{
    const auto field = asKind<sa::IPQXFieldObject>(object);
    if (!field) {
        return true;
    }
    ComBstr dataSource;
    ThrowIfFailed(visitorsUnit, field->get_DataSource(dataSource.receive()));
    if (!SameName(dataSource.view(), oldSource_)) {
        return true;
    }
    ComPtr<sa::IPQXReportObject> copy;
    ThrowIfFailed(visitorsUnit, object->Clone(VARIANT_TRUE, copy.put()));
    const auto changed = asKind<sa::IPQXFieldObject>(copy.get());
    if (!changed) {
        ThrowIfFailed(visitorsUnit, E_NOINTERFACE);
    }
    ThrowIfFailed(visitorsUnit, changed->put_DataSource(ComBstr(newSource_).get()));
    // Mode 1: the requests go unsent, and bit 0 of the check's flags lets the data source change.
    controller_.ModifyReportObject(object, copy.get(), unsentModification);
    return true;
}

}  // namespace tolvark
