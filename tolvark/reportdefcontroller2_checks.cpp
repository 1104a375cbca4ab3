// The checks a layout change passes before its action is built: a report object or section to be
// added (its name, geometry, bookmark and hyperlink, and the rules of its kind: fields against the
// data definition, lines and boxes against the sections, pictures against their crops, charts
// against the groups, texts against their paragraphs), and a property of a section or area to be
// set. Sizes are added up in 64 bits: a crop or a height near the top of the 32-bit range must not
// wrap round into a value that passes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/com/ComVariant.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/throwiffailed.h"
#include "shared/lib/variantutil.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_parts.h"
#include "tolvark/tokeniterator.h"

namespace tolvark {

using platform::com::ComPtr;
using reportdef::itemOf;
using reportdef::nameOf;
using reportdef::partOf;
using reportdef::textOf;
using reportdef::valueOf;

namespace {

// Message ids of the checks.
enum CheckMessage : UINT {
    // Several failures share one HRESULT, so the id passed beside it to raise tells them apart:
    // qxErrInvalidReportObject goes with msgNameExists, msgNegativeValue and msgSectionNotFound,
    // among others.
    msgObjectNameMissing = 16955,
    msgSummarizedFieldNotFound = 16959,
    msgInvalidSummaryOperation = 16978,
    msgInvalidSummaryField = 17014,
    // The same number as msgInvalidChartArea in the charts unit, so a chart refused for its
    // section and one refused for its placement give the same message.
    msgInvalidChartSection = 17051,
    msgNullChartDataField = 17053,
    msgChartDataFieldNotNumeric = 17054,
    msgInvalidChartDataFields = 17056,
    msgInvalidChartConditionFields = 17057,
    msgNameExists = 17059,
    msgReportObjectNotFound = 17060,
    msgSectionNotFound = 17063,
    msgKindChanged = 17061,
    msgFieldNotFound = 17066,
    msgInvalidValueType = 17067,
    msgInvalidSectionKind = 17070,
    msgNegativeValue = 17071,
    msgMaxLinesNeedsCanGrow = 17075,
    msgInvalidParagraph = 17076,
    msgInvalidTabStop = 17077,
    msgInvalidParagraphElement = 17078,
    msgCroppingTooLarge = 17079,
    msgInvalidReportFieldType = 17080,
    msgSectionHeightInvalid = 17082,
    msgDataSourceChanged = 17096,
    msgNameChanged = 17100,
    msgSummaryOutsideItsGroup = 17106,
    msgFieldHeadingNameChanged = 17087,
    msgPictureDataMissing = 17111,
    msgKindNotSupported = 17115,
    msgBookmarkWithoutObjectName = 17116,
    msgGroupChartSummaryMissing = 17118,
    msgGraphicSizeChanged = 17119,
    msgDecimalPlacesOutOfRange = 17120,
    msgHyperlinkTypeInvalid = 17122,
};

// The value kind a database field must have before a blob field object may show it.
constexpr LONG blobValueKind = 14;
// Operations run from 0 to this value, both ends included.
constexpr LONG lastSummaryOperation = 19;
// A hyperlink of this type passes as long as its text is empty.
constexpr LONG hyperlinkUndefined = 6;
// This type and the next pass only on an object whose kind is reportObjectField; a blob field
// object does not count as one.
constexpr LONG hyperlinkWebsiteFromField = 4;
constexpr LONG hyperlinkEmailFromField = 5;
// Tied to the 11 in CheckDecimalPlaces: with 10 places the finest rounding comes out as 1, so a
// larger maximum would bring it down to 0 or below.
constexpr LONG maxDecimalPlaces = 10;

// Sources that a field element in a text may name although the data definition does not list them.
// The count is written out, so it must grow with the list; a count too large would leave empty
// entries at the end.
constexpr std::array<std::u16string_view, 21> specialFieldNames{
    u"ReportPath",      u"PrintDate",   u"PrintTime",        u"ModificationDate", u"ModificationTime",
    u"DataDate",        u"DataTime",    u"RecordNumber",     u"PageNumber",       u"GroupNumber",
    u"TotalPageCount",  u"ReportTitle", u"ReportComments",   u"RecordSelection",  u"GroupSelection",
    u"FileName",        u"FileAuthor",  u"FileCreationDate", u"PageNofM",         u"RecordKey",
    u"RecordGroupPath",
};

// E_UNEXPECTED at the caller's line in the controller's unit, for a model object that lacks a part
// every object of its kind has. Its text is the system's, the same in every language.
[[noreturn]] void raiseUnexpected(std::source_location where = std::source_location::current())
{
    sa_error::ThrowErrorId(0x0400, E_UNEXPECTED, 0, CReportDefController2::unitName, nullptr, where);
}

// The object under a kind's interface; E_UNEXPECTED when it has none.
template <typename I>
ComPtr<I> kindFace(sa::IPQXReportObject* object, std::source_location where = std::source_location::current())
{
    ComPtr<I> face;
    if (object != nullptr) {
        // The result code is not read; a face still null afterwards is what marks the failure, and
        // it covers a null object too.
        object->QueryInterface(I::iid, face.putVoid());
    }
    if (!face) {
        // Passing the location on makes the error point at the caller of kindFace; without it
        // every such error would point at this line.
        raiseUnexpected(where);
    }
    return face;
}

// Whether a crop pair fits a length: each crop and their sum within the length less a margin of
// ten (none for lengths up to ten). A length of 0 or less is not checked.
bool CropsFit(LONG length, LONG first, LONG second)
{
    if (length <= 0) {
        return true;
    }
    // A length of 100 allows 90, a length of 11 allows 1, and lengths from 1 to 10 allow 0, so
    // there any positive crop is refused.
    const std::int64_t allowed = length >= 11 ? std::int64_t{length} - 10 : 0;
    // Each crop is tested alone first, because a negative one could hide the other in the sum: -20
    // and 100 add up to 80, within the 90 allowed for a length of 100, yet the 100 is refused
    // here.
    if ((first > 0 && first > allowed) || (second > 0 && second > allowed)) {
        return false;
    }
    // With a length of 2000000000, two crops of 1500000000 each pass the test above. Their sum is
    // 3000000000, which in 32 bits would wrap to a negative number and pass here as well.
    return std::int64_t{first} + second <= allowed;
}

// Sections and report objects, each named without regard to case.
template <typename Element>
bool Named(Element& element, const SABstr& name)
{
    return SABstr::Equal(nameOf(element), name, true);
}

// Whether area holds this very section.
bool HoldsSection(sa::IPQXArea* area, sa::IPQXSection* section)
{
    // A level may have no such area; answering false lets CheckSummaryPlacement go on to the
    // level's other area.
    if (area == nullptr) {
        return false;
    }
    const auto sections = partOf(*area, &sa::IPQXArea::get_Sections);
    // Starts at -1 so that a section the collection does not place counts as not held.
    LONG index = -1;
    sa_error::Call(CReportDefController2::unitName, [&] { return sections->IndexOf(section, &index); });
    return index >= 0;
}

// The object a property value holds under I, deep-copied; none when it holds no such object.
template <typename I>
bool ReplaceWithDeepCopy(VARIANT& value)
{
    // The caller's VARIANT is changed in place, so a true answer also means that value now holds
    // the copy and not the object the client passed in.
    ComPtr<I> given;
    if (!variantutil::GetObjectInterface(value, I::iid, given.putVoid()) || !given) {
        return false;
    }
    ComPtr<I> copy;
    // The copy is deep so that later changes by the client to its own object, or to the parts
    // below it, do not reach the one being set.
    sa_error::Call(CReportDefController2::unitName, [&] { return given->Clone(VARIANT_TRUE, copy.put()); });
    platform::com::ComVariant replaced(static_cast<IDispatch*>(copy.get()));
    // Cleared only once the copy is in hand. It must come before the detach, which overwrites
    // value: the old object's reference would otherwise be lost without a release.
    VariantClear(&value);
    replaced.detach(&value);
    return true;
}

}  // namespace

// ---- Report objects ----

void CReportDefController2::CheckAddedReportObject(sa::IPQXSection* section, sa::IPQXReportObject* object, LONG flags)
{
    (void)flags;  // no check of an added object depends on them
    if (object == nullptr) {
        raise(E_POINTER, 0);
    }
    const SABstr name = nameOf(*object);
    // An object may arrive without a name. It passes, and is given one below after the check of
    // its kind.
    if (!name.empty()) {
        CheckNameId(name, qxErrInvalidReportObjectName);
        if (FindNamedElement(name)) {
            raise(qxErrInvalidReportObject, msgNameExists);
        }
    }
    // These rules hold for each kind, so they come before the branch on the kind.
    CheckPlacementAndLinks(object);
    const LONG kind = valueOf(*object, &sa::IPQXReportObject::get_Kind);
    switch (kind) {
        case sa::reportObjectField:
            // The section goes along because a summary field is tied to the areas of its group's
            // level.
            CheckFieldObject(section, object);
            break;
        case sa::reportObjectLine:
        case sa::reportObjectBox:
            CheckLineOrBox(object);
            break;
        case sa::reportObjectPicture:
            // A null old object tells the checks shared with CheckModifiedReportObject that the
            // object is new.
            CheckPictureObject(object, nullptr);
            break;
        case sa::reportObjectChart:
            CheckChartObject(section, object);
            break;
        case sa::reportObjectBlobField:
            CheckBlobFieldObject(object);
            break;
        case sa::reportObjectFieldHeading:
            CheckFieldHeadingObject(object, nullptr);
            break;
        case sa::reportObjectText:
            CheckTextObject(object, nullptr);
            break;
        default:
            raise(qxErrInvalidReportObject, msgKindNotSupported);
    }
    // The name is read again, not taken from the local above: the field and blob field checks may
    // already have named the object after its field. The kinds left unnamed get a unique name
    // here, so the check writes to the object it is given.
    if (nameOf(*object).empty()) {
        sa_error::Call(unitName, [&] { return object->put_Name(MakeUniqueObjectName(kind).toComBstr().get()); });
    }
}

// The part of the checks that does not depend on the kind, shared by added and modified objects.
// Zero passes for position and size; only negative values are refused.
void CReportDefController2::CheckPlacementAndLinks(sa::IPQXReportObject* object)
{
    if (valueOf(*object, &sa::IPQXReportObject::get_Top) < 0 || valueOf(*object, &sa::IPQXReportObject::get_Left) < 0 ||
        valueOf(*object, &sa::IPQXReportObject::get_Height) < 0 ||
        valueOf(*object, &sa::IPQXReportObject::get_Width) < 0) {
        raise(qxErrInvalidReportObject, msgNegativeValue);
    }
    CheckBookmark(object);
    CheckHyperlink(object);
}

// Checks a replacement against the object it replaces. The old object must be in the report, and
// the new one must keep its kind and name; what else has to stay the same depends on the kind.
// Only field objects look at flags.
void CReportDefController2::CheckModifiedReportObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject,
                                                      LONG flags)
{
    if (oldObject == nullptr || newObject == nullptr) {
        raise(E_POINTER, 0);
    }
    LONG objectIndex = -1;
    // The index found is not used further; the look-up serves to prove that the old object is part
    // of the report.
    if (!FindObjectLocation(oldObject, objectIndex)) {
        raise(qxErrReportObjectNotFound, msgReportObjectNotFound);
    }
    const SABstr oldName = nameOf(*oldObject);
    const LONG kind = valueOf(*newObject, &sa::IPQXReportObject::get_Kind);
    if (valueOf(*oldObject, &sa::IPQXReportObject::get_Kind) != kind) {
        raise(qxErrInvalidReportObject, msgKindChanged);
    }
    const SABstr newName = nameOf(*newObject);
    // Unlike an added object, a replacement is not given a name: it has to bring the old one.
    if (newName.empty()) {
        raise(qxErrInvalidReportObjectName, msgObjectNameMissing);
    }
    // Compared without case, so "Box1" may become "BOX1" but not "Box2". A modification cannot
    // rename an object.
    if (!SABstr::Equal(newName, oldName, true)) {
        raise(qxErrInvalidReportObjectName, msgNameChanged);
    }
    CheckPlacementAndLinks(newObject);
    switch (kind) {
        case sa::reportObjectField:
            CheckModifiedFieldObject(oldObject, newObject, flags);
            break;
        case sa::reportObjectLine:
        case sa::reportObjectBox:
            CheckLineOrBox(newObject);
            break;
        case sa::reportObjectPicture:
            // Mind the order of the arguments: the checks shared with adding take the new object
            // first and the old one second, while the CheckModified ones take the old one first.
            // Both have the same type, so the compiler does not catch a swap.
            CheckPictureObject(newObject, oldObject);
            break;
        case sa::reportObjectChart:
            // Without a section CheckChartObject leaves out its test of the area kind and checks
            // the chart's fields alone.
            CheckChartObject(nullptr, newObject);  // it stays in its section
            break;
        case sa::reportObjectBlobField:
            CheckModifiedBlobFieldObject(oldObject, newObject);
            break;
        case sa::reportObjectFieldHeading:
            CheckFieldHeadingObject(newObject, oldObject);
            break;
        case sa::reportObjectText:
            CheckTextObject(newObject, oldObject);
            break;
        default:
            raise(qxErrInvalidReportObject, msgKindNotSupported);
    }
}

// A modified field object keeps its data source, unless flags allow a swap, and keeps its value
// type in either case.
void CReportDefController2::CheckModifiedFieldObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject,
                                                     LONG flags)
{
    const auto oldField = kindFace<sa::IPQXFieldObject>(oldObject);
    const auto newField = kindFace<sa::IPQXFieldObject>(newObject);
    const SABstr oldSource = textOf(*oldField, &sa::IPQXFieldObject::get_DataSource);
    const SABstr newSource = textOf(*newField, &sa::IPQXFieldObject::get_DataSource);
    // Both sources must be present even when bit 0 lets them differ.
    if (oldSource.empty() || newSource.empty()) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    // Bit 0: the data source is replaced on purpose (a field swapped for another everywhere).
    if ((flags & 1) == 0 && !SABstr::Equal(oldSource, newSource, true)) {
        raise(qxErrInvalidFieldObject, msgDataSourceChanged);
    }
    // Not loosened by bit 0: a field can be swapped only for one of the same value type, which the
    // object's formatting was set for.
    if (valueOf(*oldField, &sa::IPQXFieldObject::get_ValueType) !=
        valueOf(*newField, &sa::IPQXFieldObject::get_ValueType)) {
        raise(qxErrInvalidFieldObject, msgInvalidValueType);
    }
    // May raise the rounding stored in the new object, so it comes after the tests that can refuse
    // it.
    CheckDecimalPlaces(newObject);
}

// The blob field's counterpart of CheckModifiedFieldObject. It takes no flags, so the data source
// cannot be swapped here, and like a picture the object must keep its size.
void CReportDefController2::CheckModifiedBlobFieldObject(sa::IPQXReportObject* oldObject,
                                                         sa::IPQXReportObject* newObject)
{
    const SABstr oldSource =
        textOf(*kindFace<sa::IPQXBlobFieldObject>(oldObject), &sa::IPQXBlobFieldObject::get_DataSource);
    const SABstr newSource =
        textOf(*kindFace<sa::IPQXBlobFieldObject>(newObject), &sa::IPQXBlobFieldObject::get_DataSource);
    if (oldSource.empty() || newSource.empty()) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    if (!SABstr::Equal(oldSource, newSource, true)) {
        raise(qxErrInvalidFieldObject, msgDataSourceChanged);
    }
    // Comes before the crops are measured, so these are held against a width and height known to
    // equal the old ones.
    CheckSizeKept(oldObject, newObject);
    CheckCropping(newObject);
}

// Pictures and blob fields keep their exact width and height through a modification; a difference
// of 1 in either is refused.
void CReportDefController2::CheckSizeKept(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject)
{
    if (valueOf(*oldObject, &sa::IPQXReportObject::get_Width) !=
            valueOf(*newObject, &sa::IPQXReportObject::get_Width) ||
        valueOf(*oldObject, &sa::IPQXReportObject::get_Height) !=
            valueOf(*newObject, &sa::IPQXReportObject::get_Height)) {
        raise(qxErrInvalidReportObject, msgGraphicSizeChanged);
    }
}

// Resolves the data source of a new field object to a field of the data definition and holds the
// object's kind, value type and section against it. It may also name the object and adjust its
// rounding.
void CReportDefController2::CheckFieldObject(sa::IPQXSection* section, sa::IPQXReportObject* object)
{
    const auto fieldObject = kindFace<sa::IPQXFieldObject>(object);
    const SABstr dataSource = textOf(*fieldObject, &sa::IPQXFieldObject::get_DataSource);
    if (dataSource.empty()) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    // Stays null without a data definition, and for the kinds of name the switch does not look up;
    // the object then gets a general unique name below.
    ComPtr<sa::IPQXField> field;
    // Without a data definition there is nothing to hold the source against, so any source that is
    // not empty passes.
    if (const auto dataDefinition = GetDataDefinition()) {
        const fieldutil::FieldNameKind nameKind = fieldutil::GetFieldKindFromName(dataSource.view());
        if (nameKind == fieldutil::NoFieldKind) {
            raise(qxErrInvalidFieldObject, msgInvalidReportFieldType);
        }
        switch (nameKind) {
            case fieldutil::DatabaseField:
            case fieldutil::FormulaField:
            case fieldutil::ParameterField:
            case fieldutil::SummaryField:
                field = dataDefController().FindDataDefField(dataSource.toComBstr().get());
                if (!field && nameKind == fieldutil::SummaryField) {
                    // A summary the definition does not list under that name may still be made
                    // from its text (its operation, field and group).
                    if (const auto summary = SummaryFromFormulaName(dataSource.toComBstr().get())) {
                        field = summary.as<sa::IPQXField>(sa::IPQXField::iid);
                    }
                }
                if (!field) {
                    raise(qxErrInvalidFieldObject, msgFieldNotFound);
                }
                // The name is classified by its form, the field by its own formula name. The two
                // must agree, or the look-up has found a field of another kind than the source
                // asks for.
                if (fieldutil::GetFieldKindFromName(fieldutil::FormulaName(field.get()).view()) != nameKind) {
                    raise(qxErrInvalidFieldObject, msgInvalidReportFieldType);
                }
                if (valueOf(*fieldObject, &sa::IPQXFieldObject::get_ValueType) !=
                    valueOf(*field, &sa::IPQXField::get_ValueKind)) {
                    raise(qxErrInvalidFieldObject, msgInvalidValueType);
                }
                break;
            default:
                break;
        }
        // The field cannot be null at this point: a summary that was neither found nor made from
        // its text has been refused above.
        if (nameKind == fieldutil::SummaryField) {
            CheckSummaryPlacement(*dataDefinition, field.get(), section);
        }
    }
    // Done here and not left to CheckAddedReportObject, which no longer has the field at hand to
    // make a name from.
    if (nameOf(*object).empty()) {
        const SABstr name =
            field ? MakeDefaultFieldObjectName(field.get()) : MakeUniqueObjectName(sa::reportObjectField);
        sa_error::Call(unitName, [&] { return object->put_Name(name.toComBstr().get()); });
    }
    CheckDecimalPlaces(object);
}

void CReportDefController2::CheckSummaryPlacement(sa::IPQXDataDefinition& dataDefinition, sa::IPQXField* summary,
                                                  sa::IPQXSection* section)
{
    // A summary shows in the footer, or failing that the header, of its group's level; one
    // without a group in the report footer or header.
    LONG level = -1;
    // A level of -1 stands for the report's own header and footer, the same value chartArea passes
    // to FindLevelArea; it remains when the summary has no group.
    const auto summaryField = ComPtr<sa::IPQXField>(summary).as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid);
    if (const auto group =
            summaryField ? partOf(*summaryField, &sa::IPQXSummaryField::get_Group) : ComPtr<sa::IPQXGroup>()) {
        const auto groups = partOf(dataDefinition, &sa::IPQXDataDefinition::get_Groups);
        if (groups) {
            // The place among the groups is the level: a summary of the second group gets 1 and
            // may stand in that group's footer or header, but not in those of the first group.
            sa_error::Call(unitName, [&] { return groups->IndexOf(group.get(), &level); });
        }
    }
    // The second argument of FindLevelArea picks the footer when true and the header when false.
    // The section must be held by one of the two, compared as an object and not by its name.
    if (!HoldsSection(FindLevelArea(level, true).get(), section) &&
        !HoldsSection(FindLevelArea(level, false).get(), section)) {
        raise(qxErrInvalidFieldObject, msgSummaryOutsideItsGroup);
    }
}

// Shared by adding and modifying. A line or box may end in another section than its own, so its
// end is given as a section name and a position within that section.
void CReportDefController2::CheckLineOrBox(sa::IPQXReportObject* object)
{
    const auto drawing = kindFace<sa::IPQXDrawingObject>(object);
    if (valueOf(*drawing, &sa::IPQXDrawingObject::get_EndX) < 0 ||
        valueOf(*drawing, &sa::IPQXDrawingObject::get_EndY) < 0 ||
        valueOf(*drawing, &sa::IPQXDrawingObject::get_LineWidth) < 0) {
        raise(qxErrInvalidReportObject, msgNegativeValue);
    }
    // The name must belong to a section of the report. SectionMinimumHeight later finds what ends
    // in a section by this same name.
    const SABstr endSection = textOf(*drawing, &sa::IPQXDrawingObject::get_EndSectionName);
    if (endSection.empty() || !FindSectionByName(endSection)) {
        raise(qxErrInvalidReportObject, msgSectionNotFound);
    }
}

// A new picture must bring its data. A modified one is not asked for it, but must keep the size of
// the old one.
void CReportDefController2::CheckPictureObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject)
{
    const auto picture = kindFace<sa::IPQXPictureObject>(object);
    if (oldObject != nullptr) {
        CheckSizeKept(oldObject, object);
    } else if (!partOf(*picture, &sa::IPQXPictureObject::get_PictureData)) {
        raise(qxErrInvalidReportObject, msgPictureDataMissing);
    }
    CheckCropping(object);
}

// Serves pictures and blob fields, which hold their picture format under different interfaces. An
// object that is neither raises E_UNEXPECTED through kindFace.
void CReportDefController2::CheckCropping(sa::IPQXReportObject* picture)
{
    ComPtr<sa::IPQXPictureFormat> format;
    if (const auto pictureObject =
            ComPtr<sa::IPQXReportObject>(picture).as<sa::IPQXPictureObject>(sa::IPQXPictureObject::iid)) {
        format = partOf(*pictureObject, &sa::IPQXPictureObject::get_PictureFormat);
    } else {
        format = partOf(*kindFace<sa::IPQXBlobFieldObject>(picture), &sa::IPQXBlobFieldObject::get_PictureFormat);
    }
    if (!format) {
        return;  // nothing cut off
    }
    const LONG width = valueOf(*picture, &sa::IPQXReportObject::get_Width);
    const LONG height = valueOf(*picture, &sa::IPQXReportObject::get_Height);
    // Left and right share the width, top and bottom the height; one pair that does not fit is
    // enough to refuse the object.
    if (!CropsFit(width, valueOf(*format, &sa::IPQXPictureFormat::get_CropLeft),
                  valueOf(*format, &sa::IPQXPictureFormat::get_CropRight)) ||
        !CropsFit(height, valueOf(*format, &sa::IPQXPictureFormat::get_CropTop),
                  valueOf(*format, &sa::IPQXPictureFormat::get_CropBottom))) {
        raise(qxErrInvalidReportObject, msgCroppingTooLarge);
    }
}

// Like CheckFieldObject, but narrower: the source must resolve to a database field of the blob
// value kind. Without a data definition any source that is not empty passes.
void CReportDefController2::CheckBlobFieldObject(sa::IPQXReportObject* object)
{
    const auto blob = kindFace<sa::IPQXBlobFieldObject>(object);
    const SABstr dataSource = textOf(*blob, &sa::IPQXBlobFieldObject::get_DataSource);
    if (dataSource.empty()) {
        raise(qxErrInvalidFieldObject, msgFieldNotFound);
    }
    ComPtr<sa::IPQXField> field;
    if (GetDataDefinition()) {
        field = dataDefController().FindDataDefField(dataSource.toComBstr().get());
        if (!field) {
            raise(qxErrInvalidFieldObject, msgFieldNotFound);
        }
        // A formula, parameter or summary field is refused even though the look-up found it.
        if (fieldutil::GetFieldKindFromName(fieldutil::FormulaName(field.get()).view()) != fieldutil::DatabaseField) {
            raise(qxErrInvalidFieldObject, msgInvalidReportFieldType);
        }
        if (valueOf(*field, &sa::IPQXField::get_ValueKind) != blobValueKind) {
            raise(qxErrInvalidFieldObject, msgInvalidValueType);
        }
    }
    if (nameOf(*object).empty()) {
        const SABstr name =
            field ? MakeDefaultFieldObjectName(field.get()) : MakeUniqueObjectName(sa::reportObjectBlobField);
        sa_error::Call(unitName, [&] { return object->put_Name(name.toComBstr().get()); });
    }
}

// A field heading belongs to a field object, which it names. That object must already be in the
// report, so it has to be added before its heading.
void CReportDefController2::CheckFieldHeadingObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject)
{
    const auto heading = kindFace<sa::IPQXFieldHeadingObject>(object);
    const SABstr fieldObjectName = textOf(*heading, &sa::IPQXFieldHeadingObject::get_FieldObjectName);
    // An empty name is not looked up; it counts as a field object that was not found.
    const ComPtr<sa::IPQXReportObject> headed =
        fieldObjectName.empty() ? ComPtr<sa::IPQXReportObject>() : FindReportObjectByName(fieldObjectName);
    if (!headed) {
        raise(qxErrInvalidTextObject, msgReportObjectNotFound);
    }
    if (!headed.as<sa::IPQXFieldObject>(sa::IPQXFieldObject::iid)) {
        raise(qxErrInvalidTextObject, msgInvalidReportFieldType);
    }
    // A modification may not turn the heading over to another field object; a difference of case
    // alone passes.
    if (oldObject != nullptr) {
        const auto oldHeading = kindFace<sa::IPQXFieldHeadingObject>(oldObject);
        if (!SABstr::Equal(textOf(*oldHeading, &sa::IPQXFieldHeadingObject::get_FieldObjectName), fieldObjectName,
                           true)) {
            raise(qxErrInvalidTextObject, msgFieldHeadingNameChanged);
        }
    }
}

// Checks the line limit first and then walks each paragraph with its tab stops and elements,
// stopping at the first fault.
void CReportDefController2::CheckTextObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject)
{
    const auto text = kindFace<sa::IPQXTextObject>(object);
    const LONG maxLines = valueOf(*text, &sa::IPQXTextObject::get_MaxNumberOfLines);
    if (maxLines < 0) {
        raise(qxErrInvalidTextObject, msgNegativeValue);
    }
    // Only a change of the limit is tested: going from 0 to 3 lines needs an object that can grow,
    // while an unchanged limit passes without it.
    if (oldObject != nullptr &&
        valueOf(*kindFace<sa::IPQXTextObject>(oldObject), &sa::IPQXTextObject::get_MaxNumberOfLines) != maxLines) {
        const auto format = partOf(*text, &sa::IPQXReportObject::get_Format);
        // Without a format there is no sign that the object may grow, so the change is refused.
        if (!format || valueOf(*format, &sa::IPQXObjectFormat::get_EnableCanGrow) == VARIANT_FALSE) {
            raise(qxErrInvalidTextObject, msgMaxLinesNeedsCanGrow);
        }
    }
    // Asked once before the loops. Without a data definition the sources of field elements are not
    // checked, as nothing could resolve them.
    const bool withDataDefinition = static_cast<bool>(GetDataDefinition());
    const auto paragraphs = partOf(*text, &sa::IPQXTextObject::get_Paragraphs);
    for (LONG p = 0, paragraphCount = countOf(paragraphs, unitName); p < paragraphCount; ++p) {
        const auto paragraph = itemOf(*paragraphs, &sa::IPQXParagraphs::get_Item, p);
        if (!paragraph) {
            raise(E_POINTER, msgInvalidParagraph);
        }
        const auto tabStops = partOf(*paragraph, &sa::IPQXParagraph::get_TabStops);
        for (LONG t = 0, tabCount = countOf(tabStops, unitName); t < tabCount; ++t) {
            const auto tabStop = itemOf(*tabStops, &sa::IPQXTabStops::get_Item, t);
            if (!tabStop) {
                raise(E_POINTER, msgInvalidTabStop);
            }
            // A tab stop at 0 passes.
            if (valueOf(*tabStop, &sa::IPQXTabStop::get_Position) < 0) {
                raise(qxErrInvalidTextObject, msgNegativeValue);
            }
        }
        const auto elements = partOf(*paragraph, &sa::IPQXParagraph::get_Elements);
        for (LONG e = 0, elementCount = countOf(elements, unitName); e < elementCount; ++e) {
            const auto element = itemOf(*elements, &sa::IPQXParagraphElements::get_Item, e);
            if (!element) {
                raise(E_POINTER, msgInvalidParagraphElement);
            }
            // The size is a currency value, an integer scaled by 10000, so 12 points are held as
            // 120000. Comparing the raw integer with 0 needs no conversion. Zero is refused here,
            // unlike for positions.
            if (valueOf(*element, &sa::IPQXParagraphElement::get_FontSize).int64 <= 0) {
                raise(qxErrInvalidTextObject, msgNegativeValue);
            }
            const auto fieldElement = element.as<sa::IPQXFieldElement>(sa::IPQXFieldElement::iid);
            if (fieldElement && withDataDefinition) {
                CheckFieldElementSource(textOf(*fieldElement, &sa::IPQXFieldElement::get_DataSource));
            }
        }
    }
}

// A source passes when the data definition knows it, when it is one of the special names, or when
// it is a group name whose condition field the data definition knows.
void CReportDefController2::CheckFieldElementSource(const SABstr& dataSource)
{
    CDataDefController& dataDef = dataDefController();
    if (dataDef.FindDataDefField(dataSource.toComBstr().get()) || IsSpecialFieldName(dataSource)) {
        return;
    }
    // A group's name shows the group's condition field.
    if (const auto conditionField = ParseGroupNameFormula(dataSource.view());
        conditionField && !conditionField->empty() &&
        dataDef.FindDataDefField(SABstr(*conditionField).toComBstr().get())) {
        return;
    }
    raise(qxErrInvalidTextObject, msgFieldNotFound);
}

// Checks the chart's section, then its condition fields, then its data fields; it needs at least
// one of each. Whether the chart makes its own summaries decides how strict the field tests are.
void CReportDefController2::CheckChartObject(sa::IPQXSection* section, sa::IPQXReportObject* object)
{
    if (section != nullptr) {
        switch (valueOf(*section, &sa::IPQXSection::get_Kind)) {
            case sa::areaReportHeader:
            case sa::areaGroupHeader:
            case sa::areaGroupFooter:
            case sa::areaReportFooter:
                break;
            default:
                // A chart stands in the header or footer of the report or of a group; a section of
                // any other kind is refused.
                raise(qxErrInvalidChartObject, msgInvalidChartSection);
        }
    }
    const auto chart = kindFace<sa::IPQXChartObject>(object);
    const auto definition = partOf(*chart, &sa::IPQXChartObject::get_ChartDefinition);
    if (!definition) {
        raise(qxErrInvalidChartObject, msgInvalidChartDataFields);
    }
    const auto conditionFields = partOf(*definition, &sa::IPQXChartDefinition::get_ConditionFields);
    const auto dataFields = partOf(*definition, &sa::IPQXChartDefinition::get_DataFields);
    // A chart with its own summaries may use any field of the data definition as a condition. One
    // without them shows what the report already groups and summarizes, so its conditions must be
    // fields the report groups on.
    const bool ownSummaries = valueOf(*definition, &sa::IPQXChartDefinition::get_HasOwnSummaries) != VARIANT_FALSE;
    CDataDefController& dataDef = dataDefController();

    const LONG conditionCount = countOf(conditionFields, unitName);
    if (conditionCount < 1) {
        raise(qxErrInvalidChartObject, msgInvalidChartConditionFields);
    }
    for (LONG c = 0; c < conditionCount; ++c) {
        const auto field = itemOf(*conditionFields, &sa::IPQXFields::get_Item, c);
        // The order matters: the null test guards the reading of the name, and the costlier
        // look-ups come last. The group test applies only to a chart without its own summaries.
        if (!field || nameOf(*field).empty() || !dataDef.FindDataDefField(field.get()) ||
            (!ownSummaries && dataDef.FindGroupByField(0, field.get()) < 0)) {
            raise(qxErrInvalidChartObject, msgInvalidChartConditionFields);
        }
    }

    const LONG dataCount = countOf(dataFields, unitName);
    if (dataCount < 1) {
        raise(qxErrInvalidChartObject, msgInvalidChartDataFields);
    }
    for (LONG d = 0; d < dataCount; ++d) {
        const auto field = itemOf(*dataFields, &sa::IPQXFields::get_Item, d);
        if (!field) {
            raise(E_POINTER, msgNullChartDataField);
        }
        if (nameOf(*field).empty()) {
            raise(qxErrInvalidChartObject, msgInvalidChartDataFields);
        }
        // A field the data definition knows needs no further proof. Any other can only be a
        // summary the chart makes itself.
        if (!dataDef.FindDataDefField(field.get())) {
            CheckChartOwnSummary(field.get(), ownSummaries);
        }
        // Applies to both cases, the known field and the chart's own summary.
        if (!fieldutil::IsNumericValueKind(valueOf(*field, &sa::IPQXField::get_ValueKind))) {
            raise(E_POINTER, msgChartDataFieldNotNumeric);
        }
    }
}

// Checks a data field the data definition does not list. The summary itself is unknown there, but
// what it is built from, its summarized field and its group's condition field, must be known.
void CReportDefController2::CheckChartOwnSummary(sa::IPQXField* field, bool ownSummaries)
{
    if (!ownSummaries) {
        raise(qxErrInvalidChartObject, msgGroupChartSummaryMissing);
    }
    const auto summary = ComPtr<sa::IPQXField>(field).as<sa::IPQXSummaryField>(sa::IPQXSummaryField::iid);
    if (!summary) {
        raise(qxErrInvalidChartObject, msgInvalidSummaryField);
    }
    CDataDefController& dataDef = dataDefController();
    const auto summarized = partOf(*summary, &sa::IPQXSummaryField::get_SummarizedField);
    if (!summarized || nameOf(*summarized).empty()) {
        raise(qxErrInvalidChartObject, msgInvalidSummaryField);
    }
    if (!dataDef.FindDataDefField(summarized.get())) {
        raise(qxErrInvalidChartObject, msgSummarizedFieldNotFound);
    }
    // A group is optional: a summary without one skips this test.
    if (const auto group = partOf(*summary, &sa::IPQXSummaryField::get_Group)) {
        const auto condition = partOf(*group, &sa::IPQXGroup::get_ConditionField);
        if (!condition || nameOf(*condition).empty() || !dataDef.FindDataDefField(condition.get())) {
            raise(qxErrInvalidChartObject, msgInvalidSummaryField);
        }
    }
    const LONG operation = valueOf(*summary, &sa::IPQXSummaryField::get_Operation);
    if (operation < 0 || operation > lastSummaryOperation) {
        raise(qxErrInvalidChartObject, msgInvalidSummaryOperation);
    }
}

// ---- Parts of any object ----

void CReportDefController2::CheckBookmark(sa::IPQXReportObject* object)
{
    const auto bookmark = partOf(*object, &sa::IPQXReportObject::get_Bookmark);
    if (!bookmark) {
        return;
    }
    // Either text is enough to make the bookmark count as used; it then needs the name of its
    // target object. A bookmark with no text at all passes without one.
    const bool hasText = !textOf(*bookmark, &sa::IPQXBookmark::get_BookmarkText).empty() ||
                         !textOf(*bookmark, &sa::IPQXBookmark::get_TargetText).empty();
    if (hasText && textOf(*bookmark, &sa::IPQXBookmark::get_TargetObjectName).empty()) {
        raise(qxErrInvalidBookmarkObjectName, msgBookmarkWithoutObjectName);
    }
}

// Refuses two combinations: an undefined type that carries text all the same, and a type that
// takes its target from a field on an object that is not a field object. A text object with type 4
// is refused, for example.
void CReportDefController2::CheckHyperlink(sa::IPQXReportObject* object)
{
    const auto hyperlink = partOf(*object, &sa::IPQXReportObject::get_Hyperlink);
    if (!hyperlink) {
        return;
    }
    const LONG type = valueOf(*hyperlink, &sa::IPQXHyperlink::get_HyperlinkType);
    const bool undefinedWithText =
        type == hyperlinkUndefined && !textOf(*hyperlink, &sa::IPQXHyperlink::get_HyperlinkText).empty();
    const bool fieldValueOfNoField = (type == hyperlinkWebsiteFromField || type == hyperlinkEmailFromField) &&
                                     valueOf(*object, &sa::IPQXReportObject::get_Kind) != sa::reportObjectField;
    if (undefinedWithText || fieldValueOfNoField) {
        raise(qxErrInvalidTextObject, msgHyperlinkTypeInvalid);
    }
}

// Checks the number of decimal places and brings the rounding into line with it, so it can write
// to the object's number format.
void CReportDefController2::CheckDecimalPlaces(sa::IPQXReportObject* fieldObject)
{
    const auto field = kindFace<sa::IPQXFieldObject>(fieldObject);
    const auto format = partOf(*field, &sa::IPQXReportObject::get_Format);
    // A missing object format is an error, while a missing number format just means that there is
    // nothing to check.
    if (!format) {
        raiseUnexpected();
    }
    const auto number = partOf(*format, &sa::IPQXObjectFormat::get_NumberFormat);
    if (!number) {
        return;
    }
    const LONG places = valueOf(*number, &sa::IPQXNumberFormat::get_DecimalPlaces);
    if (places < 0 || places > maxDecimalPlaces) {
        raise(qxErrInvalidFieldObject, msgDecimalPlacesOutOfRange);
    }
    // A number is never rounded to finer than it is shown.
    const LONG finest = 11 - places;
    // A lower rounding value is a finer one. With 2 places the finest is 9, so a rounding of 5 is
    // raised to 9 and one of 10 stays. With 0 places the finest is 11.
    if (valueOf(*number, &sa::IPQXNumberFormat::get_Rounding) < finest) {
        sa_error::Call(unitName, [&] { return number->put_Rounding(finest); });
    }
}

// Compares the whole name without regard to case, one entry after another.
bool CReportDefController2::IsSpecialFieldName(const SABstr& name)
{
    return std::any_of(specialFieldNames.begin(), specialFieldNames.end(),
                       [&](std::u16string_view special) { return SABstr::Equal(name, SABstr(special), true); });
}

// ---- Sections and areas ----

std::int64_t CReportDefController2::SectionMinimumHeight(sa::IPQXSection* section)
{
    if (section == nullptr) {
        raise(E_POINTER, 0);
    }
    const SABstr sectionName = nameOf(*section);
    // The lowest reach found so far, kept in 64 bits; an empty section that nothing ends in needs
    // 0.
    std::int64_t needed = 0;
    const auto objects = partOf(*section, &sa::IPQXSection::get_ReportObjects);
    for (LONG o = 0, count = countOf(objects, unitName); o < count; ++o) {
        const auto object = itemOf(*objects, &sa::IPQXReportObjects::get_Item, o);
        if (!object) {
            continue;
        }
        const std::int64_t top = valueOf(*object, &sa::IPQXReportObject::get_Top);
        if (const auto drawing = object.as<sa::IPQXDrawingObject>(sa::IPQXDrawingObject::iid)) {
            const bool endsHere =
                SABstr::Equal(textOf(*drawing, &sa::IPQXDrawingObject::get_EndSectionName), sectionName, true);
            // A line with top 100 and end 400 needs 400 when it ends in this section. When it ends
            // in another, its end position is measured there, so only its top of 100 counts here.
            needed = std::max(
                needed,
                endsHere ? std::max<std::int64_t>(top, valueOf(*drawing, &sa::IPQXDrawingObject::get_EndY)) : top);
        } else {
            // The top is already held in 64 bits, so the sum cannot wrap: top 200 and height 300
            // need 500.
            needed = std::max(needed, top + valueOf(*object, &sa::IPQXReportObject::get_Height));
        }
    }
    // Lines and boxes of other sections that end in this one reach down to their end.
    if (!sectionName.empty()) {
        const auto endingHere = FindDrawingObjectsEndingIn(sectionName.toComBstr().get());
        for (LONG o = 0, count = countOf(endingHere, unitName); o < count; ++o) {
            const auto drawing =
                kindFace<sa::IPQXDrawingObject>(itemOf(*endingHere, &sa::IPQXReportObjects::get_Item, o).get());
            // Only the end counts here; the top is a position in the other section. Objects of
            // this section that end in it may be met again, which the maximum makes harmless.
            needed = std::max<std::int64_t>(needed, valueOf(*drawing, &sa::IPQXDrawingObject::get_EndY));
        }
    }
    return needed;
}

// Checks a section together with the objects it brings. On the way it may fill in the section's
// name and width and the names of its objects.
void CReportDefController2::CheckAddedSection(sa::IPQXArea* area, sa::IPQXSection* section, LONG flags)
{
    if (area == nullptr || section == nullptr) {
        raise(E_POINTER, 0);
    }
    const SABstr name = nameOf(*section);
    if (!name.empty()) {
        CheckNameId(name, qxErrInvalidReportSectionName);
        // Any element counts: one name stands once in the whole report.
        if (FindNamedElement(name)) {
            raise(qxErrObjectAlreadyExists, msgNameExists);
        }
    } else {
        const SABstr made = MakeDefaultSectionName(area);
        sa_error::Call(unitName, [&] { return section->put_Name(made.toComBstr().get()); });
    }
    const auto sections = partOf(*area, &sa::IPQXArea::get_Sections);
    if (countOf(sections, unitName) > 0) {
        // The new section takes the width of the area's first one, whatever width it came with, so
        // that the sections of an area stay equally wide. In an empty area it keeps its own.
        if (const auto first = itemOf(*sections, &sa::IPQXSections::get_Item, 0)) {
            const LONG width = valueOf(*first, &sa::IPQXSection::get_Width);
            sa_error::Call(unitName, [&] { return section->put_Width(width); });
        }
    }
    if (valueOf(*area, &sa::IPQXArea::get_Kind) != valueOf(*section, &sa::IPQXSection::get_Kind)) {
        raise(qxErrInvalidSection, msgInvalidSectionKind);
    }
    const auto objects = partOf(*section, &sa::IPQXSection::get_ReportObjects);
    for (LONG o = 0, count = countOf(objects, unitName); o < count; ++o) {
        // Objects that come with the section pass the same checks as objects added one by one; the
        // first one refused refuses the section.
        CheckAddedReportObject(section, itemOf(*objects, &sa::IPQXReportObjects::get_Item, o).get(), flags);
    }
    const LONG height = valueOf(*section, &sa::IPQXSection::get_Height);
    // A height of 0 passes whatever the section holds. Any other must cover its contents: where
    // 500 is needed, 499 is refused and 500 passes.
    if (height != 0 && height < SectionMinimumHeight(section)) {
        raise(qxErrInvalidSection, msgSectionHeightInvalid);
    }
}

// Shared by sections and areas; nameError lets each report a malformed name under its own code.
void CReportDefController2::CheckNewElementName(VARIANT& value, HRESULT nameError)
{
    // The conversion works on a copy, so value keeps the type the caller gave it.
    platform::com::ComVariant text;
    ThrowIfFailed(unitName, text.copyFrom(value));
    ThrowIfFailed(unitName, text.changeType(VT_BSTR, localeId()));
    const SABstr name = SABstr::fromBstr(text.get().bstrVal);
    // An empty name is refused here, while an added section without a name is given one.
    if (name.empty()) {
        raise(E_INVALIDARG, 0);
    }
    CheckNameId(name, nameError);
    if (FindNamedElement(name)) {
        raise(qxErrObjectAlreadyExists, msgNameExists);
    }
}

// Checks Name, Height and Format, matched without regard to case; other properties pass untested.
// For Format it also changes value.
void CReportDefController2::CheckSectionProperty(sa::IPQXSection* section, const SABstr& propertyName, VARIANT& value)
{
    if (section == nullptr || propertyName.empty()) {
        raise(E_INVALIDARG, 0);
    }
    const auto is = [&](const char16_t* name) { return SABstr::Equal(propertyName, name, true); };
    if (is(u"Name")) {
        CheckNewElementName(value, qxErrInvalidReportSectionName);
    } else if (is(u"Height")) {
        platform::com::ComVariant height;
        ThrowIfFailed(unitName, height.copyFrom(value));
        ThrowIfFailed(unitName, height.changeType(VT_I4, localeId()));
        // Zero is no exception here as it is in CheckAddedSection: it passes only for a section
        // that needs no height.
        if (height.get().lVal < SectionMinimumHeight(section)) {
            raise(qxErrInvalidSection, msgSectionHeightInvalid);
        }
    } else if (is(u"Format") && !ReplaceWithDeepCopy<sa::IPQXSectionFormat>(value)) {
        // Reached when value holds no section format. When it does hold one, the condition above
        // has already put the deep copy in its place.
        raise(E_INVALIDARG, 0);
    }
}

// The counterpart of CheckSectionProperty for areas, without a test of the height.
void CReportDefController2::CheckAreaProperty(sa::IPQXArea* area, const SABstr& propertyName, VARIANT& value)
{
    if (area == nullptr || propertyName.empty()) {
        raise(E_INVALIDARG, 0);
    }
    const auto is = [&](const char16_t* name) { return SABstr::Equal(propertyName, name, true); };
    if (is(u"Name")) {
        CheckNewElementName(value, qxErrInvalidReportAreaName);
    } else if (is(u"Format") && !ReplaceWithDeepCopy<sa::IPQXAreaFormat>(value)) {
        // As for sections, the condition above has already replaced an area format with its deep
        // copy; any other value ends here.
        raise(E_INVALIDARG, 0);
    }
}

}  // namespace tolvark
