// The report-object kinds: their own contents' copies, comparisons, texts, XML and dispatch tables.
#include "reportserver/models/ReportObjectKinds.h"

#include "reportserver/models/ChartDefinition.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/ReportDefFormats.h"

namespace platform::reportserver {

// ---- Field object ----

HRESULT FieldObjectContent::equals(const FieldObjectContent& other, bool& equal) const
{
    // Plain values only, so the comparison can't fail: the result is S_OK for unequal contents
    // too, and the answer is in equal alone. Strings are compared exactly, so "A" and "a" differ.
    equal = dataSource == other.dataSource && valueType == other.valueType;
    return S_OK;
}

// A one-line description for people, not a form that load can read back. With dataSource "T.Name"
// and valueType 11 it gives: shows T.Name (value type 11).
std::u16string FieldObjectContent::text() const
{
    return u"shows " + dataSource + u" (value type " + numberText(valueType) + u")";
}

void FieldObjectContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    // The SABstr is a temporary that lives until the end of this statement, so writeString must be
    // done with the string when it returns.
    _xml_util::writeString(element, u"DataSource", SABstr(dataSource), context);
    _xml_util::writeLong(element, u"ValueType", valueType);
}

// Finds the values under the names save gives them. A name changed in one of the two must be
// changed in the other, and XML saved earlier would no longer match.
void FieldObjectContent::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    dataSource = readStringElement(element, u"DataSource");
    _xml_util::readLong(element, u"ValueType", &valueType);
}

// The table is a function-local static: it is built on the first call, under the language's guard
// for concurrent callers, and each later call returns the same one.
const com::DispatchTable<FieldObject>& FieldObject::dispatchTable()
{
    // The kind's own properties are numbered from 20. Automation clients may keep such a number
    // instead of the name, so an existing one should stay with its property, and a new property
    // needs a free one.
    static const com::DispatchTable<FieldObject> table =
        tableWith(com::property(u"DataSource", 20, &FieldObject::get_DataSource, &FieldObject::put_DataSource),
                  com::property(u"ValueType", 21, &FieldObject::get_ValueType, &FieldObject::put_ValueType));
    return table;
}

// ---- BLOB field and picture ----

HRESULT makePictureParts(PictureContent& content) noexcept
{
    // Only the format is made here. The data pointer stays null in a new object, so the nested
    // helpers below are also called with an empty pointer.
    return makeHeld<PictureFormat>(content.pictureFormat);
}

// Copying the content copies the two ComPtrs, which leaves copy and original pointing at the same
// nested objects. A deep copy replaces both pointers with clones here; a shallow one goes on
// sharing them, so a change to the format through one shows in the other.
HRESULT PictureContent::detach(bool deep)
{
    if (!deep) {
        return S_OK;
    }
    // A failure here returns before the format is cloned, leaving that pointer still shared. A
    // caller must drop a copy whose detach failed.
    if (HRESULT hr = cloneNested(data); FAILED(hr)) {
        return hr;
    }
    return cloneNested(pictureFormat);
}

// Compares the string first, then the nested objects, and stops at the first difference. The value
// in equal counts only when the result is a success code.
HRESULT PictureContent::equals(const PictureContent& other, bool& equal) const
{
    equal = dataSource == other.dataSource;
    if (!equal) {
        return S_OK;
    }
    // One exit serves two outcomes: a failed comparison returns its error, and a difference
    // returns the success code with equal already false. Without the test on equal, the next call
    // would overwrite a false found here.
    if (HRESULT hr = nestedEqual(data.get(), other.data.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(pictureFormat.get(), other.pictureFormat.get(), equal);
}

std::u16string PictureContent::text() const
{
    // The data source part, with its trailing comma, appears only when there is a name. Otherwise
    // the line begins at "data", as it does for a picture that has no source.
    std::u16string described = dataSource.empty() ? std::u16string() : u"shows " + dataSource + u", ";
    return described + u"data " + nestedText(data.get()) + u", " + nestedText(pictureFormat.get());
}

// Both kinds save through here, so a BLOB field and a picture have the same three members written,
// whichever of them the kind exposes as properties.
void PictureContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"DataSource", SABstr(dataSource), context);
    saveNested(element, u"PictureData", data, context);
    saveNested(element, u"PictureFormat", pictureFormat, context);
}

void PictureContent::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    dataSource = readStringElement(element, u"DataSource");
    // Assigning to the ComPtr releases what it held before, such as the format that
    // makePictureParts put into a new object.
    data = loadNested<IPQXByteArray>(element, u"PictureData", context);
    pictureFormat = loadNested<sa::IPQXPictureFormat>(element, u"PictureFormat", context);
}

// PictureData has no entry, as the class has no accessor for it. Number 21 is PictureFormat here
// and in the picture's table, but 20 means DataSource here and PictureData there.
const com::DispatchTable<BlobFieldObject>& BlobFieldObject::dispatchTable()
{
    static const com::DispatchTable<BlobFieldObject> table = tableWith(
        com::property(u"DataSource", 20, &BlobFieldObject::get_DataSource, &BlobFieldObject::put_DataSource),
        com::property(u"PictureFormat", 21, &BlobFieldObject::get_PictureFormat, &BlobFieldObject::put_PictureFormat));
    return table;
}

const com::DispatchTable<PictureObject>& PictureObject::dispatchTable()
{
    static const com::DispatchTable<PictureObject> table = tableWith(
        com::property(u"PictureData", 20, &PictureObject::get_PictureData, &PictureObject::put_PictureData),
        com::property(u"PictureFormat", 21, &PictureObject::get_PictureFormat, &PictureObject::put_PictureFormat));
    return table;
}

// ---- Field heading ----

HRESULT FieldHeadingContent::equals(const FieldHeadingContent& other, bool& equal) const
{
    // The heading refers to its field by name, so this compares the names and never looks at the
    // field objects themselves.
    equal = fieldObjectName == other.fieldObjectName && headingText == other.headingText;
    return S_OK;
}

std::u16string FieldHeadingContent::text() const
{
    // With fieldObjectName "Field1" and headingText "Customer" this gives: heads Field1
    // "Customer". Quotes inside the heading text are not escaped.
    return u"heads " + fieldObjectName + u" \"" + headingText + u"\"";
}

void FieldHeadingContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"FieldObjectName", SABstr(fieldObjectName), context);
    _xml_util::writeString(element, u"HeadingText", SABstr(headingText), context);
}

void FieldHeadingContent::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    fieldObjectName = readStringElement(element, u"FieldObjectName");
    headingText = readStringElement(element, u"HeadingText");
}

const com::DispatchTable<FieldHeadingObject>& FieldHeadingObject::dispatchTable()
{
    // The numbers start at 20 again. They need to be distinct only within one class's table, so
    // other kinds can use the same ones.
    static const com::DispatchTable<FieldHeadingObject> table = tableWith(
        com::property(u"FieldObjectName", 20, &FieldHeadingObject::get_FieldObjectName,
                      &FieldHeadingObject::put_FieldObjectName),
        com::property(u"HeadingText", 21, &FieldHeadingObject::get_HeadingText, &FieldHeadingObject::put_HeadingText));
    return table;
}

// ---- Line and box ----

HRESULT DrawingContent::equals(const DrawingContent& other, bool& equal) const
{
    // The start point is no part of this content, so only the end point, its section and the line
    // width are weighed here. The kind isn't either: a line and a box with the same values compare
    // equal at this step.
    equal = endX == other.endX && endY == other.endY && lineWidth == other.lineWidth &&
            endSectionName == other.endSectionName;
    return S_OK;
}

// With endX 1440, endY 0, endSectionName "Section2" and lineWidth 20 this gives: to 1440,0 in
// Section2, line width 20.
std::u16string DrawingContent::text() const
{
    return u"to " + numberText(endX) + u"," + numberText(endY) + u" in " + endSectionName + u", line width " +
           numberText(lineWidth);
}

void DrawingContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeLong(element, u"EndX", endX);
    _xml_util::writeLong(element, u"EndY", endY);
    _xml_util::writeLong(element, u"LineWidth", lineWidth);
    _xml_util::writeString(element, u"EndSectionName", SABstr(endSectionName), context);
}

// The numbers are read straight into the members through pointers, while the section name is
// returned and assigned.
void DrawingContent::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    _xml_util::readLong(element, u"EndX", &endX);
    _xml_util::readLong(element, u"EndY", &endY);
    _xml_util::readLong(element, u"LineWidth", &lineWidth);
    endSectionName = readStringElement(element, u"EndSectionName");
}

const com::DispatchTable<DrawingObject>& DrawingObject::dispatchTable()
{
    static const com::DispatchTable<DrawingObject> table = tableWith(
        com::property(u"EndX", 20, &DrawingObject::get_EndX, &DrawingObject::put_EndX),
        com::property(u"EndY", 21, &DrawingObject::get_EndY, &DrawingObject::put_EndY),
        com::property(u"LineWidth", 22, &DrawingObject::get_LineWidth, &DrawingObject::put_LineWidth),
        com::property(u"EndSectionName", 23, &DrawingObject::get_EndSectionName, &DrawingObject::put_EndSectionName));
    return table;
}

// ---- Chart ----

HRESULT ChartObject::makeOwnParts(ChartContent& content) noexcept
{
    // Makes the definition only. The group stays null until put_Group or load sets it, since a new
    // chart doesn't yet name one.
    return makeHeld<ChartDefinition>(content.definition);
}

// The group is the data definition's own, which the chart names: a copy of the chart names the same
// group, deep or not.
HRESULT ChartContent::detach(bool deep)
{
    // A shallow copy keeps pointing at the original's definition, so a change made through either
    // chart is seen in both.
    return deep ? cloneNested(definition) : S_OK;
}

HRESULT ChartContent::equals(const ChartContent& other, bool& equal) const
{
    // The number is compared first because it costs nothing; most of the work lies in the nested
    // objects, which are reached only when the placement matches.
    equal = placementKind == other.placementKind;
    if (!equal) {
        return S_OK;
    }
    if (HRESULT hr = nestedEqual(definition.get(), other.definition.get(), equal); FAILED(hr) || !equal) {
        return hr;
    }
    return nestedEqual(group.get(), other.group.get(), equal);
}

// The order here is placement, group, definition, unlike the XML, which starts with the
// definition. Nothing parses this text, so the two needn't agree.
std::u16string ChartContent::text() const
{
    return u"placed in area kind " + numberText(placementKind) + u", " + nestedText(group.get()) + u", " +
           nestedText(definition.get());
}

void ChartContent::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    saveNested(element, u"ChartDefinition", definition, context);
    // Stored as the bare number, so the meaning of a placement value must not change once reports
    // have been saved with it.
    _xml_util::writeLong(element, u"PlacementKind", placementKind);
    saveNested(element, u"Group", group, context);
}

void ChartContent::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    definition = loadNested<sa::IPQXChartDefinition>(element, u"ChartDefinition", context);
    _xml_util::readLong(element, u"PlacementKind", &placementKind);
    // The group is read from the chart's own element, so after a load the pointer comes from
    // loadNested and not from a lookup in the data definition.
    group = loadNested<sa::IPQXGroup>(element, u"Group", context);
}

const com::DispatchTable<ChartObject>& ChartObject::dispatchTable()
{
    static const com::DispatchTable<ChartObject> table = tableWith(
        com::property(u"ChartDefinition", 20, &ChartObject::get_ChartDefinition, &ChartObject::put_ChartDefinition),
        com::property(u"PlacementKind", 21, &ChartObject::get_PlacementKind, &ChartObject::put_PlacementKind),
        com::property(u"Group", 22, &ChartObject::get_Group, &ChartObject::put_Group));
    return table;
}

}  // namespace platform::reportserver
