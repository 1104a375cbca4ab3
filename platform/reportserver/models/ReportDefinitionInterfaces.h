// The report-definition model of the report server: a report's layout as the report-definition
// controllers read and change it. A report definition holds its areas in print order (report
// header, page header, group headers, detail, group footers, page footer, report footer); an area
// holds its sections, a section its report objects. Every element carries a name, and one name
// stands only once in the whole definition, whatever the element (the controllers keep to that;
// the model does not check it). Report objects come in kinds (1 field, 2 text, 3 line, 4 box,
// 5 subreport, 6 picture, 7 chart, 8 crosstab, 9 BLOB field, 10 map, 11 OLAP grid, 12 field
// heading); each kind with properties of its own answers an interface that extends the report
// object's. Lengths are twips. Header only; clients create the objects by CLSID.
//
// The IIDs of the report definition, the section, the report object, the report-object
// collection, the field, BLOB-field, field-heading, line-and-box and chart objects and the chart
// definition are the model's own, as are the CLSIDs of the report-object collection, the area
// pair, the plain report object, the field and BLOB-field objects, the picture format and the
// object format. The rest are ours, made up once and kept stable, because the model's are not
// known here.
//
// Every object opens with Clone, CopyTo, Equals and Text. Equality is by content and deep: two
// sections are equal when their names, kinds, sizes, formats and report objects, one by one, are.
// A deep clone or copy clones every nested object, a shallow one shares them. Every find by name
// compares names without regard to case.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Currency.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"

// The definition, its areas and sections.
inline constexpr CLSID CLSID_ReportDefinition = platform::com::guid("{CE1007DB-F37A-4038-822A-E1BBCB08FA50}");
inline constexpr CLSID CLSID_Areas = platform::com::guid("{7FE196AB-1428-40F4-B6C1-70D403CEF0E6}");
// The two areas of one group (its header and its footer), an area collection of a class of its own.
inline constexpr CLSID CLSID_AreaPair = platform::com::guid("{CFACEA19-06F3-4BB6-AC02-884AAD1B5858}");
inline constexpr CLSID CLSID_Area = platform::com::guid("{54F6A502-0CAE-4AEB-9053-E6844038DBF9}");
inline constexpr CLSID CLSID_Sections = platform::com::guid("{54A3757B-3AFA-49BA-B716-57767BD06013}");
inline constexpr CLSID CLSID_Section = platform::com::guid("{79A8B5DB-CCBD-4A7B-B3F8-9405ACB93D5F}");
inline constexpr CLSID CLSID_ReportObjects = platform::com::guid("{2784A32D-372A-416B-80D7-E8E2592BAF8B}");
// The formats.
inline constexpr CLSID CLSID_ObjectFormat = platform::com::guid("{150802D4-EC57-4CDF-AB6B-1F3542F967D5}");
inline constexpr CLSID CLSID_NumberFormat = platform::com::guid("{20E4AA7F-CA30-48FC-8F13-7C8713E0108E}");
inline constexpr CLSID CLSID_SectionFormat = platform::com::guid("{EFF16429-F96A-4A1D-85A6-BB3CF1883B94}");
inline constexpr CLSID CLSID_AreaFormat = platform::com::guid("{719F15B8-8864-4619-A89C-1B249FA13AE7}");
inline constexpr CLSID CLSID_PictureFormat = platform::com::guid("{9A30E2B9-16C1-47C6-9504-C278E8CC08BF}");
inline constexpr CLSID CLSID_Bookmark = platform::com::guid("{65F419D5-3476-4437-92BF-0DF76765ABDE}");
inline constexpr CLSID CLSID_Hyperlink = platform::com::guid("{94EF7A41-9A6E-47DA-A2C5-6E39B99CE997}");
// The report objects: one class for the kinds without properties of their own (0, 5, 8, 10, 11),
// one for each other kind (a line and a box share one).
inline constexpr CLSID CLSID_ReportObject = platform::com::guid("{A5A8BA25-C6C0-48F7-9888-76626A1BAB77}");
inline constexpr CLSID CLSID_FieldObject = platform::com::guid("{192B072E-A268-41C4-A472-A4F481902B1D}");
inline constexpr CLSID CLSID_BlobFieldObject = platform::com::guid("{230CED32-AB29-43A9-B53F-D9E374239AD6}");
inline constexpr CLSID CLSID_FieldHeadingObject = platform::com::guid("{17070EE9-8E20-45EF-B724-17B6FE21639F}");
inline constexpr CLSID CLSID_TextObject = platform::com::guid("{BFAD0C35-BD6B-4A2F-A0DE-717FBCBBC507}");
inline constexpr CLSID CLSID_DrawingObject = platform::com::guid("{CAA834F8-9448-497F-B35F-6E89B1A287D3}");
inline constexpr CLSID CLSID_PictureObject = platform::com::guid("{9898B8DC-DB7A-4912-97AD-2B4A3767CA1F}");
inline constexpr CLSID CLSID_ChartObject = platform::com::guid("{EAA62A8A-50EE-4EC6-BCD9-A97DAA18D6E5}");
inline constexpr CLSID CLSID_ChartDefinition = platform::com::guid("{3AA8A8B5-8CA6-4D07-A7D2-3BDDC9F461F7}");
// The parts of a text object.
inline constexpr CLSID CLSID_Paragraphs = platform::com::guid("{2F8AF2F6-B0B9-459A-AF12-6D540F2CAB50}");
inline constexpr CLSID CLSID_Paragraph = platform::com::guid("{2B87DB50-6447-4F09-9354-AF22F529446A}");
inline constexpr CLSID CLSID_TabStops = platform::com::guid("{7B0E7FE5-337D-49C9-BBC4-7CFBAD75030D}");
inline constexpr CLSID CLSID_TabStop = platform::com::guid("{64E87530-BA19-4902-884B-04451E0B1ED2}");
inline constexpr CLSID CLSID_ParagraphElements = platform::com::guid("{287EBEF3-250E-465D-A5CB-1CD300B04D5C}");
inline constexpr CLSID CLSID_TextElement = platform::com::guid("{3B20342A-DBCC-4247-BAEE-8D1C1DFA71C2}");
inline constexpr CLSID CLSID_FieldElement = platform::com::guid("{A10A70D5-002D-4750-ADE7-F92383AE3D50}");

namespace sa {

// The report-object kinds.
enum ReportObjectKind : LONG {
    reportObjectInvalid = 0,
    reportObjectField = 1,
    reportObjectText = 2,
    reportObjectLine = 3,
    reportObjectBox = 4,
    reportObjectSubreport = 5,
    reportObjectPicture = 6,
    reportObjectChart = 7,
    reportObjectCrosstab = 8,
    reportObjectBlobField = 9,
    reportObjectMap = 10,
    reportObjectOlapGrid = 11,
    reportObjectFieldHeading = 12,
};

// The kinds of areas and of the sections in them (6 is not used).
enum AreaSectionKind : LONG {
    areaReportHeader = 1,
    areaPageHeader = 2,
    areaGroupHeader = 3,
    areaDetail = 4,
    areaGroupFooter = 5,
    areaPageFooter = 7,
    areaReportFooter = 8,
};

// A report definition without a style.
inline constexpr LONG noReportStyle = 255;

struct IPQXAreas;
struct IPQXSections;
struct IPQXReportObjects;
struct IPQXParagraphs;
struct IPQXTabStops;
struct IPQXParagraphElements;

// ---- Formats ----

// How a number is shown: its decimal places and the place it is rounded to.
struct IPQXNumberFormat : IDispatch {
    static constexpr IID iid = platform::com::guid("{F149C1CB-7B04-4EFD-BA3F-C4AF14A2C95F}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXNumberFormat** clone) = 0;
    virtual HRESULT CopyTo(IPQXNumberFormat* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXNumberFormat* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_DecimalPlaces(LONG* places) = 0;
    virtual HRESULT put_DecimalPlaces(LONG places) = 0;
    virtual HRESULT get_Rounding(LONG* rounding) = 0;
    virtual HRESULT put_Rounding(LONG rounding) = 0;

protected:
    ~IPQXNumberFormat() = default;
};

// The format of a report object. A new one neither grows nor has a number part.
struct IPQXObjectFormat : IDispatch {
    static constexpr IID iid = platform::com::guid("{9F421319-CCBB-4BDC-9E0C-75B83DC178B5}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXObjectFormat** clone) = 0;
    virtual HRESULT CopyTo(IPQXObjectFormat* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXObjectFormat* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    // Whether the object may grow downwards to show all it holds (a new object of a long-text
    // field does).
    virtual HRESULT get_EnableCanGrow(VARIANT_BOOL* canGrow) = 0;
    virtual HRESULT put_EnableCanGrow(VARIANT_BOOL canGrow) = 0;
    // The number part; null for an object that shows no number. The part itself, not a copy.
    virtual HRESULT get_NumberFormat(IPQXNumberFormat** format) = 0;
    virtual HRESULT put_NumberFormat(IPQXNumberFormat* format) = 0;
    // Which parts of a date-time value the object shows: 0 the report's default, 1 the date,
    // 2 the date and the time (what a new field object of a date-time field shows).
    virtual HRESULT get_DateTimeOrder(LONG* order) = 0;
    virtual HRESULT put_DateTimeOrder(LONG order) = 0;

protected:
    ~IPQXObjectFormat() = default;
};

// The format of a section.
struct IPQXSectionFormat : IDispatch {
    static constexpr IID iid = platform::com::guid("{81718C45-72F5-4593-A8B5-7D7ABF6D279E}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXSectionFormat** clone) = 0;
    virtual HRESULT CopyTo(IPQXSectionFormat* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXSectionFormat* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_EnableSuppress(VARIANT_BOOL* suppress) = 0;
    virtual HRESULT put_EnableSuppress(VARIANT_BOOL suppress) = 0;
    virtual HRESULT get_EnableNewPageAfter(VARIANT_BOOL* newPage) = 0;
    virtual HRESULT put_EnableNewPageAfter(VARIANT_BOOL newPage) = 0;

protected:
    ~IPQXSectionFormat() = default;
};

// The format of an area.
struct IPQXAreaFormat : IDispatch {
    static constexpr IID iid = platform::com::guid("{C59528B8-3359-47FB-A8B6-7F97AE75D52D}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXAreaFormat** clone) = 0;
    virtual HRESULT CopyTo(IPQXAreaFormat* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXAreaFormat* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_EnableKeepTogether(VARIANT_BOOL* keepTogether) = 0;
    virtual HRESULT put_EnableKeepTogether(VARIANT_BOOL keepTogether) = 0;
    virtual HRESULT get_EnableNewPageBefore(VARIANT_BOOL* newPage) = 0;
    virtual HRESULT put_EnableNewPageBefore(VARIANT_BOOL newPage) = 0;

protected:
    ~IPQXAreaFormat() = default;
};

// How much of a picture is cut off at each edge (twips, never scaled).
struct IPQXPictureFormat : IDispatch {
    static constexpr IID iid = platform::com::guid("{59723B27-5A18-4FD2-9E2A-ED58B131C584}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXPictureFormat** clone) = 0;
    virtual HRESULT CopyTo(IPQXPictureFormat* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXPictureFormat* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_CropLeft(LONG* crop) = 0;
    virtual HRESULT put_CropLeft(LONG crop) = 0;
    virtual HRESULT get_CropRight(LONG* crop) = 0;
    virtual HRESULT put_CropRight(LONG crop) = 0;
    virtual HRESULT get_CropTop(LONG* crop) = 0;
    virtual HRESULT put_CropTop(LONG crop) = 0;
    virtual HRESULT get_CropBottom(LONG* crop) = 0;
    virtual HRESULT put_CropBottom(LONG crop) = 0;

protected:
    ~IPQXPictureFormat() = default;
};

// ---- The parts a report object may carry ----

// Where a report object leads to in the report: its own text, and the target's object name and
// text.
struct IPQXBookmark : IDispatch {
    static constexpr IID iid = platform::com::guid("{F4066076-94CF-4401-9B64-DB57B48091C6}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXBookmark** clone) = 0;
    virtual HRESULT CopyTo(IPQXBookmark* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXBookmark* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_BookmarkText(BSTR* text) = 0;
    virtual HRESULT put_BookmarkText(BSTR text) = 0;
    virtual HRESULT get_TargetObjectName(BSTR* name) = 0;
    virtual HRESULT put_TargetObjectName(BSTR name) = 0;
    virtual HRESULT get_TargetText(BSTR* text) = 0;
    virtual HRESULT put_TargetText(BSTR text) = 0;

protected:
    ~IPQXBookmark() = default;
};

// Where a report object links to outside the report: the kind of link (0 website, 1 e-mail,
// 2 HTML, 3 report, 4 website from the field's value, 5 e-mail from the field's value,
// 6 undefined, 7 drill-down, 8 report object) and its text.
struct IPQXHyperlink : IDispatch {
    static constexpr IID iid = platform::com::guid("{B53DFFA9-F877-4BE7-A89B-AA4A83AC11B4}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXHyperlink** clone) = 0;
    virtual HRESULT CopyTo(IPQXHyperlink* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXHyperlink* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_HyperlinkType(LONG* type) = 0;
    virtual HRESULT put_HyperlinkType(LONG type) = 0;
    virtual HRESULT get_HyperlinkText(BSTR* text) = 0;
    virtual HRESULT put_HyperlinkText(BSTR text) = 0;

protected:
    ~IPQXHyperlink() = default;
};

// ---- Report objects ----

// One object of a section. Its kind is fixed by its class, except for the plain report object,
// which takes any kind without properties of its own (0, 5, 8, 10, 11), and the line-and-box
// object (3 or 4); another kind is E_INVALIDARG. A new object has a new format and neither
// bookmark nor hyperlink.
struct IPQXReportObject : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A21748B-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportObject** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportObject* target, VARIANT_BOOL deepCopy) = 0;
    // Of the same class and equal in every property, nested parts by content.
    virtual HRESULT Equals(IPQXReportObject* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    virtual HRESULT get_Left(LONG* left) = 0;
    virtual HRESULT put_Left(LONG left) = 0;
    virtual HRESULT get_Top(LONG* top) = 0;
    virtual HRESULT put_Top(LONG top) = 0;
    virtual HRESULT get_Width(LONG* width) = 0;
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT get_Height(LONG* height) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    // The parts themselves, not copies; null for none (a format may be taken away as well).
    virtual HRESULT get_Format(IPQXObjectFormat** format) = 0;
    virtual HRESULT put_Format(IPQXObjectFormat* format) = 0;
    virtual HRESULT get_Bookmark(IPQXBookmark** bookmark) = 0;
    virtual HRESULT put_Bookmark(IPQXBookmark* bookmark) = 0;
    virtual HRESULT get_Hyperlink(IPQXHyperlink** hyperlink) = 0;
    virtual HRESULT put_Hyperlink(IPQXHyperlink* hyperlink) = 0;

protected:
    ~IPQXReportObject() = default;
};

// A field object (kind 1): shows the values of the field its data source names by formula name
// ("{Orders.Amount}", "{@Margin}", "Sum ({Orders.Amount}, {Orders.Region})").
struct IPQXFieldObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{7352CA24-64D2-437C-90A3-E4EBFE15510C}");
    using Base = IPQXReportObject;

    virtual HRESULT get_DataSource(BSTR* name) = 0;
    virtual HRESULT put_DataSource(BSTR name) = 0;
    // The value kind of the field shown (the data-definition model's numbers).
    virtual HRESULT get_ValueType(LONG* valueType) = 0;
    virtual HRESULT put_ValueType(LONG valueType) = 0;

protected:
    ~IPQXFieldObject() = default;
};

// A BLOB field object (kind 9): shows the picture a binary database field holds. A new one has a
// new picture format without crops.
struct IPQXBlobFieldObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{95DB3408-DC08-493C-9BD0-CFEDB53C0BCC}");
    using Base = IPQXReportObject;

    virtual HRESULT get_DataSource(BSTR* name) = 0;
    virtual HRESULT put_DataSource(BSTR name) = 0;
    virtual HRESULT get_PictureFormat(IPQXPictureFormat** format) = 0;
    virtual HRESULT put_PictureFormat(IPQXPictureFormat* format) = 0;

protected:
    ~IPQXBlobFieldObject() = default;
};

// A field heading (kind 12): the text above a field object, named by that object's name.
struct IPQXFieldHeadingObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{B136CCE6-F3A8-41BF-A815-D6A406BBFD40}");
    using Base = IPQXReportObject;

    virtual HRESULT get_FieldObjectName(BSTR* name) = 0;
    virtual HRESULT put_FieldObjectName(BSTR name) = 0;
    virtual HRESULT get_HeadingText(BSTR* text) = 0;
    virtual HRESULT put_HeadingText(BSTR text) = 0;

protected:
    ~IPQXFieldHeadingObject() = default;
};

// A text object (kind 2): paragraphs of tab stops and elements. A new one has no paragraphs and
// no line limit (0).
struct IPQXTextObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{718452DA-C154-4802-A461-B9AEBBB67B3D}");
    using Base = IPQXReportObject;

    virtual HRESULT get_MaxNumberOfLines(LONG* lines) = 0;
    virtual HRESULT put_MaxNumberOfLines(LONG lines) = 0;
    // The text's own collection (never null).
    virtual HRESULT get_Paragraphs(IPQXParagraphs** paragraphs) = 0;

protected:
    ~IPQXTextObject() = default;
};

// A line (kind 3) or box (kind 4): runs from its left and top to its end x and end y, which may
// lie in a later section, the one its end-section name names.
struct IPQXDrawingObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{5753884E-130E-429B-9B86-DA235DC1ED54}");
    using Base = IPQXReportObject;

    virtual HRESULT get_EndX(LONG* x) = 0;
    virtual HRESULT put_EndX(LONG x) = 0;
    virtual HRESULT get_EndY(LONG* y) = 0;
    virtual HRESULT put_EndY(LONG y) = 0;
    virtual HRESULT get_LineWidth(LONG* width) = 0;
    virtual HRESULT put_LineWidth(LONG width) = 0;
    virtual HRESULT get_EndSectionName(BSTR* name) = 0;
    virtual HRESULT put_EndSectionName(BSTR name) = 0;

protected:
    ~IPQXDrawingObject() = default;
};

// A picture (kind 6): its image bytes (null for none) and crops. A new one has a new picture
// format without crops.
struct IPQXPictureObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{15CBF6D5-1EBD-4A3E-900A-D5E324B43C47}");
    using Base = IPQXReportObject;

    virtual HRESULT get_PictureData(IPQXByteArray** data) = 0;
    virtual HRESULT put_PictureData(IPQXByteArray* data) = 0;
    virtual HRESULT get_PictureFormat(IPQXPictureFormat** format) = 0;
    virtual HRESULT put_PictureFormat(IPQXPictureFormat* format) = 0;

protected:
    ~IPQXPictureObject() = default;
};

// What a chart shows: the fields it is divided by and the numeric fields it draws. A new one has
// both collections empty and the flag clear.
struct IPQXChartDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A21748F-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXChartDefinition** clone) = 0;
    virtual HRESULT CopyTo(IPQXChartDefinition* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXChartDefinition* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The definition's own collections (never null).
    virtual HRESULT get_ConditionFields(IPQXFields** fields) = 0;
    virtual HRESULT get_DataFields(IPQXFields** fields) = 0;
    // Set: the chart summarizes its data fields itself, on conditions of its own; clear: it draws
    // the group summaries of the data definition, divided by group condition fields.
    virtual HRESULT get_HasOwnSummaries(VARIANT_BOOL* own) = 0;
    virtual HRESULT put_HasOwnSummaries(VARIANT_BOOL own) = 0;

protected:
    ~IPQXChartDefinition() = default;
};

// A chart (kind 7): its definition (a new one has a new definition), the kind of area it is
// placed in (1, 3, 5 or 8) and, in a group area, the group (null for none). The group is the data
// definition's own: every copy of the chart, deep or not, names the same group object.
struct IPQXChartObject : IPQXReportObject {
    static constexpr IID iid = platform::com::guid("{29F3A007-414A-11D3-9D7E-00902741EE80}");
    using Base = IPQXReportObject;

    virtual HRESULT get_ChartDefinition(IPQXChartDefinition** definition) = 0;
    virtual HRESULT put_ChartDefinition(IPQXChartDefinition* definition) = 0;
    virtual HRESULT get_PlacementKind(LONG* areaKind) = 0;
    virtual HRESULT put_PlacementKind(LONG areaKind) = 0;
    virtual HRESULT get_Group(IPQXGroup** group) = 0;
    virtual HRESULT put_Group(IPQXGroup* group) = 0;

protected:
    ~IPQXChartObject() = default;
};

// ---- The parts of a text ----

// A tab stop of a paragraph.
struct IPQXTabStop : IDispatch {
    static constexpr IID iid = platform::com::guid("{039673AC-1055-4F7A-9B2F-6C19B80F32B3}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTabStop** clone) = 0;
    virtual HRESULT CopyTo(IPQXTabStop* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXTabStop* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Position(LONG* position) = 0;
    virtual HRESULT put_Position(LONG position) = 0;

protected:
    ~IPQXTabStop() = default;
};

// A run of a paragraph: a text in a font of a size (points as a fixed-point currency value, so
// 10.5 points is 105000).
struct IPQXParagraphElement : IDispatch {
    static constexpr IID iid = platform::com::guid("{14A40C00-9205-472B-82F5-3F484CA88A04}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXParagraphElement** clone) = 0;
    virtual HRESULT CopyTo(IPQXParagraphElement* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXParagraphElement* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_ElementText(BSTR* text) = 0;
    virtual HRESULT put_ElementText(BSTR text) = 0;
    virtual HRESULT get_FontSize(CY* size) = 0;
    virtual HRESULT put_FontSize(CY size) = 0;

protected:
    ~IPQXParagraphElement() = default;
};

// A run that shows a field's value, named by formula name like a field object's.
struct IPQXFieldElement : IPQXParagraphElement {
    static constexpr IID iid = platform::com::guid("{2CC7301A-05D7-42F2-89F9-D6889C9D397F}");
    using Base = IPQXParagraphElement;

    virtual HRESULT get_DataSource(BSTR* name) = 0;
    virtual HRESULT put_DataSource(BSTR name) = 0;

protected:
    ~IPQXFieldElement() = default;
};

// A paragraph of a text: its tab stops and its runs.
struct IPQXParagraph : IDispatch {
    static constexpr IID iid = platform::com::guid("{3D87E3B4-1005-4AEC-AB89-8BC14B467181}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXParagraph** clone) = 0;
    virtual HRESULT CopyTo(IPQXParagraph* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXParagraph* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The paragraph's own collections (never null).
    virtual HRESULT get_TabStops(IPQXTabStops** tabStops) = 0;
    virtual HRESULT get_Elements(IPQXParagraphElements** elements) = 0;

protected:
    ~IPQXParagraph() = default;
};

// ---- Collections ----
// Each holds the items it is given, not copies. Item and Remove answer DISP_E_BADINDEX outside
// 0..Count-1, Insert outside -1..Count (-1 appends); a null item is E_POINTER.

struct IPQXTabStops : IDispatch {
    static constexpr IID iid = platform::com::guid("{EF1BDFFD-A8BE-46E4-88B6-2E81C24DD866}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXTabStops** clone) = 0;
    virtual HRESULT CopyTo(IPQXTabStops* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXTabStops* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXTabStop** item) = 0;
    virtual HRESULT Add(IPQXTabStop* item) = 0;
    virtual HRESULT Insert(IPQXTabStop* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IPQXTabStops() = default;
};

struct IPQXParagraphElements : IDispatch {
    static constexpr IID iid = platform::com::guid("{DB17AAE8-6CCD-4C8D-A243-9C7399ABD4DD}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXParagraphElements** clone) = 0;
    virtual HRESULT CopyTo(IPQXParagraphElements* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXParagraphElements* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXParagraphElement** item) = 0;
    virtual HRESULT Add(IPQXParagraphElement* item) = 0;
    virtual HRESULT Insert(IPQXParagraphElement* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IPQXParagraphElements() = default;
};

struct IPQXParagraphs : IDispatch {
    static constexpr IID iid = platform::com::guid("{F529454C-D6DB-4B08-9B5C-8258005B5107}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXParagraphs** clone) = 0;
    virtual HRESULT CopyTo(IPQXParagraphs* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXParagraphs* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXParagraph** item) = 0;
    virtual HRESULT Add(IPQXParagraph* item) = 0;
    virtual HRESULT Insert(IPQXParagraph* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~IPQXParagraphs() = default;
};

// The report objects of a section, or any list of them (the charts of a report).
struct IPQXReportObjects : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A21748D-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportObjects** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportObjects* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXReportObjects* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXReportObject** item) = 0;
    virtual HRESULT Add(IPQXReportObject* item) = 0;
    virtual HRESULT Insert(IPQXReportObject* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    // The index of this very object, or -1.
    virtual HRESULT IndexOf(IPQXReportObject* item, LONG* index) = 0;
    // The index of the first object of that name, or -1.
    virtual HRESULT FindByName(BSTR name, LONG* index) = 0;

protected:
    ~IPQXReportObjects() = default;
};

// A section of an area: a band of the page holding report objects. A new one has a new format
// and no objects.
struct IPQXSection : IDispatch {
    static constexpr IID iid = platform::com::guid("{29F3A003-414A-11D3-9D7E-00902741EE80}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXSection** clone) = 0;
    virtual HRESULT CopyTo(IPQXSection* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXSection* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    virtual HRESULT get_Height(LONG* height) = 0;
    virtual HRESULT put_Height(LONG height) = 0;
    virtual HRESULT get_Width(LONG* width) = 0;
    virtual HRESULT put_Width(LONG width) = 0;
    virtual HRESULT get_Format(IPQXSectionFormat** format) = 0;
    virtual HRESULT put_Format(IPQXSectionFormat* format) = 0;
    // The section's own collection (never null).
    virtual HRESULT get_ReportObjects(IPQXReportObjects** objects) = 0;

protected:
    ~IPQXSection() = default;
};

struct IPQXSections : IDispatch {
    static constexpr IID iid = platform::com::guid("{87689563-CE47-4B8A-B17C-CF37FCBBE732}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXSections** clone) = 0;
    virtual HRESULT CopyTo(IPQXSections* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXSections* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXSection** item) = 0;
    virtual HRESULT Add(IPQXSection* item) = 0;
    virtual HRESULT Insert(IPQXSection* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXSection* item, LONG* index) = 0;
    virtual HRESULT FindByName(BSTR name, LONG* index) = 0;

protected:
    ~IPQXSections() = default;
};

// An area of the report: one or more sections of one kind. A new one has a new format and no
// sections.
struct IPQXArea : IDispatch {
    static constexpr IID iid = platform::com::guid("{02283E48-49B2-4C50-9F69-38DFF1D28F02}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXArea** clone) = 0;
    virtual HRESULT CopyTo(IPQXArea* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXArea* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Kind(LONG* kind) = 0;
    virtual HRESULT put_Kind(LONG kind) = 0;
    virtual HRESULT get_Format(IPQXAreaFormat** format) = 0;
    virtual HRESULT put_Format(IPQXAreaFormat* format) = 0;
    // The area's own collection (never null).
    virtual HRESULT get_Sections(IPQXSections** sections) = 0;

protected:
    ~IPQXArea() = default;
};

// The areas of a report in print order, or the two areas of one group (an area pair).
struct IPQXAreas : IDispatch {
    static constexpr IID iid = platform::com::guid("{70816C9C-79D8-4BEB-A28A-B65C5EA6AE06}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXAreas** clone) = 0;
    virtual HRESULT CopyTo(IPQXAreas* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXAreas* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXArea** item) = 0;
    virtual HRESULT Add(IPQXArea* item) = 0;
    virtual HRESULT Insert(IPQXArea* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXArea* item, LONG* index) = 0;
    virtual HRESULT FindByName(BSTR name, LONG* index) = 0;

protected:
    ~IPQXAreas() = default;
};

// A report's layout: its areas and the style it was given. A new one has no areas and no style
// (255).
struct IPQXReportDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{29F3A027-414A-11D3-9D7E-00902741EE80}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXReportDefinition** clone) = 0;
    virtual HRESULT CopyTo(IPQXReportDefinition* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXReportDefinition* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The definition's own collection (never null).
    virtual HRESULT get_Areas(IPQXAreas** areas) = 0;
    virtual HRESULT get_ReportStyle(LONG* style) = 0;
    virtual HRESULT put_ReportStyle(LONG style) = 0;
    // The first report object of that name in walking order (areas, their sections, their
    // objects, each in index order); null, and S_OK, for none.
    virtual HRESULT FindReportObjectByName(BSTR name, IPQXReportObject** object) = 0;
    // The first section of that name in walking order; null, and S_OK, for none.
    virtual HRESULT FindSectionByName(BSTR name, IPQXSection** section) = 0;

protected:
    ~IPQXReportDefinition() = default;
};

}  // namespace sa
