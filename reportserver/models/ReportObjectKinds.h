// The report objects of the kinds with properties of their own as stand-ins: field, BLOB field,
// field heading, line and box, picture and chart (the text object, with its paragraphs, is
// TextObject). Each stands on ReportObjectFrame; the kind's own content is a small value here.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ReportObjectFrame.h"

namespace platform::reportserver {

// A kind of one number only.
template <LONG Kind>
struct SingleKind {
    // A static constant, so the kind is known from the class alone, before an object exists.
    static constexpr LONG defaultKind = Kind;
    // Exact match: SingleKind<5> accepts 5 and refuses 4 and 6. A class that stands for more than
    // one kind has to supply its own pair of members instead of this base, as DrawingObject does.
    static bool acceptsKind(LONG kind) { return kind == Kind; }
};

// A value with no pointers in it: copying the struct gives an independent copy. New members should
// be added to equals, text, save and load together, or they will be missed when objects are
// compared or stored.
struct FieldObjectContent {
    std::u16string dataSource;
    LONG valueType = 0;

    // The string and the number are already separate after a plain copy, so deep and shallow come
    // to the same thing.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const FieldObjectContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// The frame takes the class itself, its interface and its content struct as template arguments.
// The accessors below only name a content member, and the frame's readOwn and writeOwn helpers do
// the work on it.
class FieldObject final : public ReportObjectFrame<FieldObject, sa::IPQXFieldObject, FieldObjectContent>,
                          public SingleKind<sa::reportObjectField> {
public:
    // "Both" is the COM threading model of a class that can be created in either kind of
    // apartment. The class id and the program id are what clients create the object by, so they
    // must stay stable.
    static constexpr com::ClassRegistration registration{
        CLSID_FieldObject, "FieldObject Class", "ReportServer.FieldObject", {}, "Both", {}, {}};
    static const com::DispatchTable<FieldObject>& dispatchTable();

    // The pointer to member selects the field, so one helper serves every string property of a
    // kind.
    HRESULT get_DataSource(BSTR* name) override { return readOwnText(&FieldObjectContent::dataSource, name); }
    HRESULT put_DataSource(BSTR name) override { return writeOwnText(&FieldObjectContent::dataSource, name); }
    HRESULT get_ValueType(LONG* type) override { return readOwn(&FieldObjectContent::valueType, type); }
    HRESULT put_ValueType(LONG type) override { return writeOwn(&FieldObjectContent::valueType, type); }

private:
    // Constructor and destructor are private, so other code can neither put an object on the stack
    // nor delete it directly. ClassAccess is let in to get past that.
    friend com::ClassAccess;
    FieldObject() = default;
    ~FieldObject() override = default;
};

// A data source and a picture format, what a BLOB field and a picture share beside their data.
struct PictureContent {
    // Both kinds carry this member, but only BlobFieldObject has accessors for it. In a picture it
    // stays empty unless load finds a DataSource element.
    std::u16string dataSource;                         // BLOB field only
    // Null in a new object of either kind, and a BLOB field has no accessor that sets it.
    com::ComPtr<IPQXByteArray> data;                   // picture only
    com::ComPtr<sa::IPQXPictureFormat> pictureFormat;  // a new object holds one

    // To be called on a copy, not on the original: with deep set it swaps the shared pointers for
    // clones. It can fail, unlike the versions in the contents made only of values.
    HRESULT detach(bool deep);
    HRESULT equals(const PictureContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// Fills a new content with its picture format. It is a free function because two classes need the
// same step. It is noexcept, so failure has to come back as the HRESULT; an exception escaping it
// would end the process.
HRESULT makePictureParts(PictureContent& content) noexcept;

// Shares PictureContent with PictureObject and differs in what it exposes: the data source and the
// format, not the data.
class BlobFieldObject final : public ReportObjectFrame<BlobFieldObject, sa::IPQXBlobFieldObject, PictureContent>,
                              public SingleKind<sa::reportObjectBlobField> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_BlobFieldObject, "BlobFieldObject Class", "ReportServer.BlobFieldObject", {}, "Both", {}, {}};
    static const com::DispatchTable<BlobFieldObject>& dispatchTable();
    // Each class needs a static member of this name for its own parts, so this only forwards to
    // the shared function.
    static HRESULT makeOwnParts(PictureContent& content) noexcept { return makePictureParts(content); }

    HRESULT get_DataSource(BSTR* name) override { return readOwnText(&PictureContent::dataSource, name); }
    HRESULT put_DataSource(BSTR name) override { return writeOwnText(&PictureContent::dataSource, name); }
    HRESULT get_PictureFormat(sa::IPQXPictureFormat** format) override
    {
        // Hands out the format object itself, held by the content, rather than building one for
        // each call.
        return readOwnObject(&PictureContent::pictureFormat, format);
    }
    HRESULT put_PictureFormat(sa::IPQXPictureFormat* format) override
    {
        return writeOwnObject(&PictureContent::pictureFormat, format);
    }

private:
    friend com::ClassAccess;
    BlobFieldObject() = default;
    ~BlobFieldObject() override = default;
};

// The counterpart of BlobFieldObject: it exposes the data and the format, not the data source.
class PictureObject final : public ReportObjectFrame<PictureObject, sa::IPQXPictureObject, PictureContent>,
                            public SingleKind<sa::reportObjectPicture> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_PictureObject, "PictureObject Class", "ReportServer.PictureObject", {}, "Both", {}, {}};
    static const com::DispatchTable<PictureObject>& dispatchTable();
    static HRESULT makeOwnParts(PictureContent& content) noexcept { return makePictureParts(content); }

    // A new picture has no data until put_PictureData or load supplies it, so callers must be
    // ready for an empty result.
    HRESULT get_PictureData(IPQXByteArray** data) override { return readOwnObject(&PictureContent::data, data); }
    HRESULT put_PictureData(IPQXByteArray* data) override { return writeOwnObject(&PictureContent::data, data); }
    HRESULT get_PictureFormat(sa::IPQXPictureFormat** format) override
    {
        return readOwnObject(&PictureContent::pictureFormat, format);
    }
    HRESULT put_PictureFormat(sa::IPQXPictureFormat* format) override
    {
        return writeOwnObject(&PictureContent::pictureFormat, format);
    }

private:
    friend com::ClassAccess;
    PictureObject() = default;
    ~PictureObject() override = default;
};

// Holds the heading's text and the name of the field object it belongs to. The link is by name
// only: nothing here follows a renamed field, so whoever renames one must update the heading too.
struct FieldHeadingContent {
    std::u16string fieldObjectName;
    std::u16string headingText;

    // Two strings, each copied by value, leave nothing to separate.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const FieldHeadingContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class FieldHeadingObject final
    : public ReportObjectFrame<FieldHeadingObject, sa::IPQXFieldHeadingObject, FieldHeadingContent>,
      public SingleKind<sa::reportObjectFieldHeading> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FieldHeadingObject, "FieldHeadingObject Class", "ReportServer.FieldHeadingObject", {}, "Both", {}, {}};
    static const com::DispatchTable<FieldHeadingObject>& dispatchTable();

    HRESULT get_FieldObjectName(BSTR* name) override
    {
        // Returns the stored name as it is, without checking that a field object of that name
        // exists.
        return readOwnText(&FieldHeadingContent::fieldObjectName, name);
    }
    HRESULT put_FieldObjectName(BSTR name) override
    {
        return writeOwnText(&FieldHeadingContent::fieldObjectName, name);
    }
    HRESULT get_HeadingText(BSTR* text) override { return readOwnText(&FieldHeadingContent::headingText, text); }
    HRESULT put_HeadingText(BSTR text) override { return writeOwnText(&FieldHeadingContent::headingText, text); }

private:
    friend com::ClassAccess;
    FieldHeadingObject() = default;
    ~FieldHeadingObject() override = default;
};

// What a line and a box have beyond the common frame: where they end, in which section, and how
// thick the line is. The end section is held by name, not by pointer, so a copy needs no care.
struct DrawingContent {
    // The numbers start at 0 through these initializers, so a new object has defined values before
    // any put or load.
    LONG endX = 0;
    LONG endY = 0;
    LONG lineWidth = 0;
    std::u16string endSectionName;

    // Only numbers and a string, so there is nothing shared to clone.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const DrawingContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// A line (kind 3, when new) or a box (kind 4).
class DrawingObject final : public ReportObjectFrame<DrawingObject, sa::IPQXDrawingObject, DrawingContent> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DrawingObject, "DrawingObject Class", "ReportServer.DrawingObject", {}, "Both", {}, {}};
    // A new object is a line. It becomes a box only when its kind is set to that, which
    // acceptsKind allows.
    static constexpr LONG defaultKind = sa::reportObjectLine;
    // Both kinds have the same content and interface, so one class serves them. This is why
    // SingleKind, which accepts a single number, is not a base here.
    static bool acceptsKind(LONG kind) { return kind == sa::reportObjectLine || kind == sa::reportObjectBox; }
    static const com::DispatchTable<DrawingObject>& dispatchTable();

    HRESULT get_EndX(LONG* x) override { return readOwn(&DrawingContent::endX, x); }
    HRESULT put_EndX(LONG x) override { return writeOwn(&DrawingContent::endX, x); }
    HRESULT get_EndY(LONG* y) override { return readOwn(&DrawingContent::endY, y); }
    HRESULT put_EndY(LONG y) override { return writeOwn(&DrawingContent::endY, y); }
    HRESULT get_LineWidth(LONG* width) override { return readOwn(&DrawingContent::lineWidth, width); }
    HRESULT put_LineWidth(LONG width) override { return writeOwn(&DrawingContent::lineWidth, width); }
    HRESULT get_EndSectionName(BSTR* name) override { return readOwnText(&DrawingContent::endSectionName, name); }
    HRESULT put_EndSectionName(BSTR name) override { return writeOwnText(&DrawingContent::endSectionName, name); }

private:
    friend com::ClassAccess;
    DrawingObject() = default;
    ~DrawingObject() override = default;
};

// Mixes two kinds of pointer: the definition belongs to the chart and is cloned with it, while the
// group belongs elsewhere and is only referred to. Keep that difference in mind when adding a
// member, since detach must treat each kind accordingly.
struct ChartContent {
    com::ComPtr<sa::IPQXChartDefinition> definition;  // a new chart holds one
    // A new chart starts out placed in the report header area.
    LONG placementKind = sa::areaReportHeader;
    // Null in a new chart, and a valid state: a chart need not name a group.
    com::ComPtr<sa::IPQXGroup> group;

    // Clones the definition when deep is set and leaves the group pointer alone in both cases.
    HRESULT detach(bool deep);
    HRESULT equals(const ChartContent& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

// Works like the other kinds, but two of its three properties are objects, which go through
// readOwnObject and writeOwnObject instead of the helpers for plain values.
class ChartObject final : public ReportObjectFrame<ChartObject, sa::IPQXChartObject, ChartContent>,
                          public SingleKind<sa::reportObjectChart> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ChartObject, "ChartObject Class", "ReportServer.ChartObject", {}, "Both", {}, {}};
    static const com::DispatchTable<ChartObject>& dispatchTable();
    // Gives a new chart its definition, so that a client can set it up without first creating one.
    // Being noexcept, it must report failure through the HRESULT.
    static HRESULT makeOwnParts(ChartContent& content) noexcept;

    HRESULT get_ChartDefinition(sa::IPQXChartDefinition** definition) override
    {
        return readOwnObject(&ChartContent::definition, definition);
    }
    HRESULT put_ChartDefinition(sa::IPQXChartDefinition* definition) override
    {
        return writeOwnObject(&ChartContent::definition, definition);
    }
    HRESULT get_PlacementKind(LONG* kind) override { return readOwn(&ChartContent::placementKind, kind); }
    HRESULT put_PlacementKind(LONG kind) override { return writeOwn(&ChartContent::placementKind, kind); }
    // Reads the reference to the group, which copies of this chart hold as well. Changes made to
    // the group through it therefore reach every chart that names it.
    HRESULT get_Group(sa::IPQXGroup** group) override { return readOwnObject(&ChartContent::group, group); }
    HRESULT put_Group(sa::IPQXGroup* group) override { return writeOwnObject(&ChartContent::group, group); }

private:
    friend com::ClassAccess;
    ChartObject() = default;
    ~ChartObject() override = default;
};

}  // namespace platform::reportserver
