// The cube-definition model: an OLAP cube as measures (a summary of a field each) and dimensions,
// each dimension a list of hierarchies of levels, a level naming the field it groups by and, in a
// date-time hierarchy, the part of the date it stands for. The IIDs and CLSIDs are the model
// library's own. Header only: a client creates the objects by CLSID.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"

inline constexpr CLSID CLSID_CubeDefinition = platform::com::guid("{E541B458-A357-4AE9-8456-5D1B4D08D4A4}");
inline constexpr CLSID CLSID_CubeDimension = platform::com::guid("{F8621FF6-EEAC-4E0C-B747-EA3895ABB022}");
inline constexpr CLSID CLSID_CubeHierarchy = platform::com::guid("{6E272BA0-2D19-4468-9CA5-6E49AAC0E6D6}");
inline constexpr CLSID CLSID_CubeHierarchyLevel = platform::com::guid("{B347449D-BA54-458A-BA07-43626FB4C46A}");
inline constexpr CLSID CLSID_CubeMeasure = platform::com::guid("{42BAE57C-C4C0-492B-B45C-C3A946AD1F74}");

namespace cube {

// The parts of a date a level of a date-time hierarchy stands for, one bit each.
enum DateTimeOption : LONG {
    dateTimeYear = 1,
    dateTimeQuarter = 2,
    dateTimeMonth = 4,
    dateTimeWeek = 8,
    dateTimeDay = 16,
    dateTimeHour = 32,
    dateTimeMinute = 64,
    dateTimeSecond = 128,
};

struct ICubeDimension;
struct ICubeHierarchy;
struct ICubeHierarchyLevel;
struct ICubeMeasure;

// The collections below answer DISP_E_BADINDEX for an index outside 0..Count-1 and E_POINTER for a
// null item or out-pointer. They hold the objects they are given, not copies.

struct ICubeHierarchyLevel : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217469-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The field the level groups by (null until set).
    virtual HRESULT get_Field(sa::IPQXField** field) = 0;
    virtual HRESULT put_Field(sa::IPQXField* field) = 0;
    // One DateTimeOption bit in a date-time hierarchy, 0 in any other.
    virtual HRESULT get_DateTimeOption(LONG* option) = 0;
    virtual HRESULT put_DateTimeOption(LONG option) = 0;

protected:
    ~ICubeHierarchyLevel() = default;
};

struct ICubeHierarchyLevels : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A21746E-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, ICubeHierarchyLevel** level) = 0;
    virtual HRESULT Add(ICubeHierarchyLevel* level) = 0;
    // 0..Count puts the level before the one at index (Count appends).
    virtual HRESULT Insert(LONG index, ICubeHierarchyLevel* level) = 0;
    virtual HRESULT Remove(LONG index) = 0;

protected:
    ~ICubeHierarchyLevels() = default;
};

struct ICubeHierarchy : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A21746C-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Levels(ICubeHierarchyLevels** levels) = 0;
    // Whether the hierarchy has an "All" level above its levels, and that level's name.
    virtual HRESULT get_HasLevelAll(VARIANT_BOOL* hasLevelAll) = 0;
    virtual HRESULT put_HasLevelAll(VARIANT_BOOL hasLevelAll) = 0;
    virtual HRESULT get_AllLevelName(BSTR* name) = 0;
    virtual HRESULT put_AllLevelName(BSTR name) = 0;
    // True when one of its levels has a date-time option.
    virtual HRESULT get_IsDateTime(VARIANT_BOOL* isDateTime) = 0;
    // The date-time options turned on (DateTimeOption bits): which of its levels a cube view shows.
    virtual HRESULT AddDateTimeOptions(LONG options) = 0;
    virtual HRESULT RemoveDateTimeOptions(LONG options) = 0;
    // S_OK when the bit is on, S_FALSE when it is off.
    virtual HRESULT HasDateTimeOption(LONG option) = 0;

protected:
    ~ICubeHierarchy() = default;
};

struct ICubeHierarchies : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217470-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, ICubeHierarchy** hierarchy) = 0;
    virtual HRESULT Add(ICubeHierarchy* hierarchy) = 0;

protected:
    ~ICubeHierarchies() = default;
};

struct ICubeDimension : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217472-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Hierarchies(ICubeHierarchies** hierarchies) = 0;
    // True when its first hierarchy is a date-time hierarchy.
    virtual HRESULT get_IsDateTime(VARIANT_BOOL* isDateTime) = 0;

protected:
    ~ICubeDimension() = default;
};

struct ICubeDimensions : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217474-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, ICubeDimension** dimension) = 0;
    virtual HRESULT Add(ICubeDimension* dimension) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    // The index of this very object (by identity), or -1.
    virtual HRESULT IndexOf(ICubeDimension* dimension, LONG* index) = 0;

protected:
    ~ICubeDimensions() = default;
};

struct ICubeMeasure : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217476-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The summary (its operation and its summarized field) the measure shows.
    virtual HRESULT get_SummaryField(sa::IPQXSummaryField** field) = 0;
    virtual HRESULT put_SummaryField(sa::IPQXSummaryField* field) = 0;

protected:
    ~ICubeMeasure() = default;
};

struct ICubeMeasures : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217478-446B-11D3-9333-00A0C9B82A37}");

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, ICubeMeasure** measure) = 0;
    virtual HRESULT Add(ICubeMeasure* measure) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    // The index of this very object (by identity), or -1.
    virtual HRESULT IndexOf(ICubeMeasure* measure, LONG* index) = 0;

protected:
    ~ICubeMeasures() = default;
};

struct ICubeDefinition : IDispatch {
    static constexpr IID iid = platform::com::guid("{7A217461-446B-11D3-9333-00A0C9B82A37}");

    // Both collections are the definition's own, made with it and never null.
    virtual HRESULT get_Dimensions(ICubeDimensions** dimensions) = 0;
    virtual HRESULT get_Measures(ICubeMeasures** measures) = 0;

protected:
    ~ICubeDefinition() = default;
};

}  // namespace cube
