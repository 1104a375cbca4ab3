// The report definition's naming rules that need the report definition: default names made
// unique against every area, section and report object it holds, the character check raised as
// the controller's error, and the finds by name. The texts, counters and identifier rules
// themselves are in reportdefnames.
#include <cstdint>

#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_parts.h"

namespace tolvark {

using platform::com::ComPtr;
using reportdef::itemOf;
using reportdef::nameOf;
using reportdef::partOf;
using reportdef::valueOf;

namespace {

// The first candidate numbered from 1 that isFree accepts. Numbers run past what any report can
// hold long before they could wrap.
template <typename IsFree>
SABstr FirstFreeNumberedName(const SABstr& prefix, IsFree&& isFree)
{
    // The loop has no end condition and leaves only by the return, so isFree must accept some
    // number eventually. If the names numbered 1 and 2 are taken, the candidate numbered 3 is
    // returned.
    for (std::uint32_t number = 1;; ++number) {
        SABstr candidate = NumberedName(prefix, number);
        if (isFree(candidate)) {
            return candidate;
        }
    }
}

}  // namespace

void CReportDefController2::ResetObjectNameCounters()
{
    // The counters are shared state of the controller and are touched here only under its lock, as
    // in MakeDefaultObjectName.
    locked([&] { nameCounters_.Reset(); });
}

// Steps the counters without looking at the report, so the name may already be taken;
// MakeUniqueObjectName adds that check.
SABstr CReportDefController2::MakeDefaultObjectName(long kind)
{
    return locked([&] { return nameCounters_.MakeDefaultObjectName(kind); });
}

// Draws default names until one belongs to no area, section or report object. This relies on the
// counters giving a different name at each call; a repeated name that is taken would keep the loop
// running.
SABstr CReportDefController2::MakeUniqueObjectName(long kind)
{
    for (;;) {
        SABstr name = MakeDefaultObjectName(kind);
        if (!FindNamedElement(name)) {
            return name;
        }
    }
}

// Counts from 1 on each call and keeps no counter, so a number becomes available again once its
// element is gone. Each candidate costs a walk through the report definition.
SABstr CReportDefController2::MakeUniqueName(const SABstr& prefix)
{
    return FirstFreeNumberedName(prefix, [&](const SABstr& candidate) { return !FindNamedElement(candidate); });
}

SABstr CReportDefController2::MakeDefaultFieldObjectName(sa::IPQXField* field)
{
    SABstr prefix;
    if (field != nullptr) {
        prefix = MakeIdentifierName(fieldutil::NameText(field, localeId(), 0));
    }
    // Catches both a null field and a field whose name text leaves nothing usable as an
    // identifier.
    if (prefix.empty()) {
        prefix = SABstr(u"Field");
    }
    return MakeUniqueName(prefix);
}

SABstr CReportDefController2::MakeDefaultSectionName(sa::IPQXArea* area)
{
    // The prefix is the area's name followed by "Section", so an area named "Detail" gives
    // "DetailSection" and a number. A null area leaves the first part empty and the prefix is just
    // "Section".
    SABstr areaName;
    if (area != nullptr) {
        areaName = nameOf(*area);
        // An area without a name is described by the text for its kind instead.
        if (areaName.empty()) {
            areaName = SABstr(SectionNameTextOf(valueOf(*area, &sa::IPQXArea::get_Kind)));
        }
    }
    return MakeUniqueName(SABstr::Concat({areaName, SABstr(u"Section")}));
}

SABstr CReportDefController2::MakeDefaultGroupAreaName(const SABstr& baseText, bool isFooter)
{
    SABstr prefix = MakeIdentifierName(baseText);
    if (prefix.empty()) {
        prefix = SABstr(u"Group");
    }
    // The suffix is added after the fallback check; added earlier, the prefix could not be empty
    // and "Group" would not be used. An empty base text for a footer gives "GroupFooter", and
    // numbers are tried only if that is taken.
    prefix = SABstr::Concat({prefix, SABstr(isFooter ? u"Footer" : u"Header")});
    if (!FindNamedElement(prefix)) {
        return prefix;  // a group area's first name carries no number
    }
    return MakeUniqueName(prefix);
}

void CReportDefController2::CheckNameId(const SABstr& name, HRESULT errorCode)
{
    // The fault's numeric value is passed on as the message number, so the values of NameIdFault
    // must stay valid message numbers. The error code is the caller's, as it depends on what is
    // being named.
    if (const NameIdFault fault = FindNameIdFault(name); fault != NameIdFault::None) {
        raise(errorCode, static_cast<UINT>(fault));
    }
}

// Goes depth first: an area, then each of its sections, each followed by its objects, and returns
// the first match. Areas, sections and objects thus share one set of names, which the unique-name
// makers rely on. The result is an IDispatch because the match can be any of the three types; null
// means the name is free.
ComPtr<IDispatch> CReportDefController2::FindNamedElement(const SABstr& name)
{
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    const auto named = [&](auto& element) { return SABstr::Equal(nameOf(element), name, true); };
    const ComPtr<sa::IPQXAreas> areas = partOf(*definition, &sa::IPQXReportDefinition::get_Areas);
    for (LONG a = 0, areaCount = countOf(areas, unitName); a < areaCount; ++a) {
        const ComPtr<sa::IPQXArea> area = itemOf(*areas, &sa::IPQXAreas::get_Item, a);
        // Collections may yield a null item; it is skipped, as nameOf needs an element to refer
        // to.
        if (!area) {
            continue;
        }
        if (named(*area)) {
            return ComPtr<IDispatch>(area.get());
        }
        const ComPtr<sa::IPQXSections> sections = partOf(*area, &sa::IPQXArea::get_Sections);
        for (LONG s = 0, sectionCount = countOf(sections, unitName); s < sectionCount; ++s) {
            const ComPtr<sa::IPQXSection> section = itemOf(*sections, &sa::IPQXSections::get_Item, s);
            if (!section) {
                continue;
            }
            if (named(*section)) {
                return ComPtr<IDispatch>(section.get());
            }
            const ComPtr<sa::IPQXReportObjects> objects = partOf(*section, &sa::IPQXSection::get_ReportObjects);
            for (LONG o = 0, objectCount = countOf(objects, unitName); o < objectCount; ++o) {
                const ComPtr<sa::IPQXReportObject> object = itemOf(*objects, &sa::IPQXReportObjects::get_Item, o);
                if (object && named(*object)) {
                    return ComPtr<IDispatch>(object.get());
                }
            }
        }
    }
    return {};
}

// An empty name is raised as an error, and the search itself is left to the report definition,
// unlike the walk in FindNamedElement.
ComPtr<sa::IPQXReportObject> CReportDefController2::FindReportObjectByName(const SABstr& name)
{
    if (name.empty()) {
        raise(qxErrInvalidReportObjectName, 16955);  // "Object name is missing."
    }
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    ComPtr<sa::IPQXReportObject> found;
    // The temporary string made by toComBstr lives until the end of the full expression, so its
    // pointer is valid throughout the call.
    sa_error::Call(unitName, [&] { return definition->FindReportObjectByName(name.toComBstr().get(), found.put()); });
    return found;
}

ComPtr<sa::IPQXSection> CReportDefController2::FindSectionByName(const SABstr& name)
{
    if (name.empty()) {
        raise(qxErrInvalidReportSectionName, 16956);  // "Section name is missing."
    }
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    ComPtr<sa::IPQXSection> found;
    sa_error::Call(unitName, [&] { return definition->FindSectionByName(name.toComBstr().get(), found.put()); });
    return found;
}

// Walks the areas itself with the same name comparison as FindNamedElement. A missing name is an
// error, while an unknown one gives null.
ComPtr<sa::IPQXArea> CReportDefController2::FindAreaByName(const SABstr& name)
{
    if (name.empty()) {
        raise(qxErrInvalidReportAreaName, 17109);  // "Area name is missing."
    }
    const ComPtr<sa::IPQXReportDefinition> definition = requireReportDefinition();
    const ComPtr<sa::IPQXAreas> areas = partOf(*definition, &sa::IPQXReportDefinition::get_Areas);
    for (LONG a = 0, areaCount = countOf(areas, unitName); a < areaCount; ++a) {
        const ComPtr<sa::IPQXArea> area = itemOf(*areas, &sa::IPQXAreas::get_Item, a);
        if (area && SABstr::Equal(nameOf(*area), name, true)) {
            return area;
        }
    }
    return {};
}

}  // namespace tolvark
