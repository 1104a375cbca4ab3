// What a cube view hands the drill-through: its document (the cube definition it shows and the
// cube data's display settings) and a selection, the members of the dimensions that make one cell.
// The cube view document's IID is the cube view's own; the other IIDs and every CLSID are ours,
// made up once and kept stable. The setters beyond what the drill-through reads are how a client
// (a test, the cube view) builds these objects.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"

inline constexpr CLSID CLSID_CubeViewDocument = platform::com::guid("{104BB9D3-5416-43F8-8933-70FA93A7D91D}");
inline constexpr CLSID CLSID_CubeData = platform::com::guid("{667DE1E3-F305-488D-9A50-531709FFAD21}");
inline constexpr CLSID CLSID_CubeSelection = platform::com::guid("{A61EA256-1A9F-475D-A131-45F44BBA29B3}");
inline constexpr CLSID CLSID_CubeMember = platform::com::guid("{81CDE505-64AE-4C99-9FD2-9BB28C032472}");

namespace olap {

// Which value of a member a cell shows (the cube data's Options bits).
inline constexpr LONG optionCaption = 1;       // the caption always
inline constexpr LONG optionCaptionOrKey = 2;  // the caption, or the key when the caption is empty
// The two values of a member at one position.
inline constexpr LONG memberKey = 1;
inline constexpr LONG memberCaption = 2;

// How the cube view shows members.
struct ICubeData : IDispatch {
    static constexpr IID iid = platform::com::guid("{99490224-2863-4DE4-9BE6-6964D4E8BE60}");

    virtual HRESULT get_Options(LONG* options) = 0;
    virtual HRESULT put_Options(LONG options) = 0;
    // The caption of an "All" member; "%1" in it stands for the parent member's value.
    virtual HRESULT get_AllCaption(BSTR* caption) = 0;
    virtual HRESULT put_AllCaption(BSTR caption) = 0;
    // What a quarter's and a week's caption begin with ("Q" in "Q1").
    virtual HRESULT get_QuarterPrefix(BSTR* prefix) = 0;
    virtual HRESULT put_QuarterPrefix(BSTR prefix) = 0;
    virtual HRESULT get_WeekPrefix(BSTR* prefix) = 0;
    virtual HRESULT put_WeekPrefix(BSTR prefix) = 0;

protected:
    ~ICubeData() = default;
};

struct ICubeViewDocument : IDispatch {
    static constexpr IID iid = platform::com::guid("{29F3A025-414A-11D3-9D7E-00902741EE80}");

    // Null until set.
    virtual HRESULT get_CubeDefinition(cube::ICubeDefinition** definition) = 0;
    virtual HRESULT put_CubeDefinition(cube::ICubeDefinition* definition) = 0;
    virtual HRESULT get_CubeData(ICubeData** data) = 0;
    virtual HRESULT put_CubeData(ICubeData* data) = 0;

protected:
    ~ICubeViewDocument() = default;
};

// One member of a dimension: its path from the top of its hierarchy, one position per level ("All"
// first when the hierarchy has it).
struct ICubeMember : IDispatch {
    static constexpr IID iid = platform::com::guid("{4D6628B8-C50E-419E-AF8A-DD13DC55093E}");

    virtual HRESULT get_DimensionName(BSTR* name) = 0;
    virtual HRESULT put_DimensionName(BSTR name) = 0;
    // The number of positions on the path.
    virtual HRESULT get_Depth(LONG* depth) = 0;
    // The value at a position (0..Depth-1) of a kind (memberKey or memberCaption); E_INVALIDARG for
    // a position or kind outside those.
    virtual HRESULT get_Value(LONG position, LONG kind, VARIANT* value) = 0;
    // Appends a position with its key and caption.
    virtual HRESULT AddPosition(VARIANT key, VARIANT caption) = 0;

protected:
    ~ICubeMember() = default;
};

// The members that make one cell of the cube view.
struct ICubeSelection : IDispatch {
    static constexpr IID iid = platform::com::guid("{7D98281A-DC9B-4F5D-9C9F-80DB33FAA12D}");

    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Member(LONG index, ICubeMember** member) = 0;
    virtual HRESULT Add(ICubeMember* member) = 0;

protected:
    ~ICubeSelection() = default;
};

}  // namespace olap
