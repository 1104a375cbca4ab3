// The cube controllers' interfaces. The cube-definition controller edits a cube definition a
// client hands it (measures, dimensions, hierarchy levels), each change between a vetoable -ing
// event and an -ed event of its own; it also builds a default cube from a data definition and
// repairs one after the data definition changed. The drill-through controller turns a cell of a
// cube view into the report records behind it, as an OLE DB rowset. The CLSIDs and the two dual
// interfaces' IIDs are the classes' own; the provider's IID is ours, made up once and kept stable.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/OleDbRowset.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/OlapInterfaces.h"
#include "tolvark/interfaces/RowsetController.h"

inline constexpr CLSID CLSID_CubeDefController = platform::com::guid("{521E8A8E-CC81-487C-918D-23E27B698BC7}");
inline constexpr CLSID CLSID_CubeDrillThruController = platform::com::guid("{0F24612A-C78E-401C-8D85-2FEE83692CC0}");

// What a cube event is about.
enum QxCubeDefTypeEnum : LONG {
    qxCubeDefType_Unknown = 0,
    qxCubeDefType_Measure = 1,
    qxCubeDefType_Dimension = 2,
    qxCubeDefType_HierarchyLevel = 3,
};

// The data-definition model's summary operations; the cube takes Sum and Count only.
enum QxSummaryOperation : LONG {
    qxSummarySum = 0,
    qxSummaryAverage = 1,
    qxSummaryVariance = 2,
    qxSummaryStandardDeviation = 3,
    qxSummaryMaximum = 4,
    qxSummaryMinimum = 5,
    qxSummaryCount = 6,
    qxSummaryPopulationVariance = 7,
    qxSummaryPopulationStandardDeviation = 8,
    qxSummaryDistinctCount = 9,
};

// The cube-definition controller's events (a dispinterface). Every argument list begins with
// (LONG Type /*QxCubeDefTypeEnum*/, LONG Index, IDispatch* Object); an -ing event then has
// (LONG* ErrorCode, VARIANT* ErrorInfo), and a negative ErrorCode refuses the change, with the error
// object left in ErrorInfo. OnMoved and OnMoving are declared and never raised.
inline constexpr IID DIID__IPQXCubeDefControllerEvents = platform::com::guid("{7B2A9270-B7E6-11D3-9DCF-00902741EE80}");

namespace tolvark::dispid::cube_events {
inline constexpr DISPID OnChanged = 1;
inline constexpr DISPID OnAdded = 2;
inline constexpr DISPID OnRemoved = 3;
inline constexpr DISPID OnMoved = 4;
inline constexpr DISPID OnChanging = 5;
inline constexpr DISPID OnAdding = 6;
inline constexpr DISPID OnRemoving = 7;
inline constexpr DISPID OnMoving = 8;
}  // namespace tolvark::dispid::cube_events

// Every method checks its pointers (E_POINTER, except AddDimensionByField, which does nothing for a
// null field) and fails with E_POINTER while no cube definition is held. The messages 16932-16945
// come as HRESULT 0x80040000 + the message id.
struct IPQXCubeDefController : IDispatch {
    static constexpr IID iid = platform::com::guid("{7B2A926E-B7E6-11D3-9DCF-00902741EE80}");

    // Stored and handed back; no operation uses it.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Listens to a data-definition controller (it accepts every removal); Unadvise ends that.
    virtual HRESULT Advise(IUnknown* dataDefController) = 0;
    virtual HRESULT Unadvise(IUnknown* dataDefController) = 0;
    virtual HRESULT get_CubeDefinition(cube::ICubeDefinition** definition) = 0;
    virtual HRESULT put_CubeDefinition(cube::ICubeDefinition* definition) = 0;
    // Stored and handed back (null when none); no operation uses it.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // Removes the measures and hierarchy levels whose fields the data definition no longer uses;
    // fixed says whether anything was removed.
    virtual HRESULT Fix(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL* fixed) = 0;
    virtual HRESULT CanUseAsMeasureField(sa::IPQXField* Field, VARIANT_BOOL* canUse) = 0;
    virtual HRESULT CanUseAsHierarchyLevelField(sa::IPQXField* Field, VARIANT_BOOL* canUse) = 0;
    virtual HRESULT AddMeasure(sa::IPQXField* Field, LONG SummaryOperation, LONG* index) = 0;
    virtual HRESULT RemoveMeasure(LONG Index) = 0;
    virtual HRESULT AddDimension(cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index) = 0;
    virtual HRESULT AddDimensionByField(sa::IPQXField* Field, LONG* index) = 0;
    virtual HRESULT RemoveDimension(LONG Index) = 0;
    virtual HRESULT AddHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel,
                                      cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index) = 0;
    virtual HRESULT AddHierarchyLevelByField(cube::ICubeDimension* Dimension, LONG AtLevel, sa::IPQXField* Field,
                                             LONG* index) = 0;
    virtual HRESULT RemoveHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel) = 0;
    virtual HRESULT ModifyMeasureName(cube::ICubeMeasure* Measure, BSTR NewName) = 0;
    virtual HRESULT ModifyDimensionName(cube::ICubeDimension* Dimension, BSTR NewName) = 0;
    virtual HRESULT ModifyHierarchyLevelName(cube::ICubeDimension* Dimension, LONG AtLevel, BSTR NewName) = 0;
    virtual HRESULT ModifyHierarchyLevelAll(cube::ICubeDimension* Dimension, VARIANT_BOOL HasLevelAll,
                                            BSTR NewLevelAllName) = 0;
    virtual HRESULT AddDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options) = 0;
    virtual HRESULT RemoveDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options) = 0;
    virtual HRESULT ModifyMeasureOperation(cube::ICubeMeasure* Measure, LONG SummaryOperation) = 0;
    // The lookups answer -1 when nothing is found.
    virtual HRESULT FindMeasure(cube::ICubeMeasure* Measure, LONG* index) = 0;
    virtual HRESULT FindMeasureByName(BSTR Name, LONG* index) = 0;
    virtual HRESULT FindDimension(cube::ICubeDimension* Dimension, LONG* index) = 0;
    virtual HRESULT FindDimensionByName(BSTR Name, LONG* index) = 0;
    virtual HRESULT FindHierarchyLevel(cube::ICubeDimension* Dimension, cube::ICubeHierarchyLevel* HierarchyLevel,
                                       LONG* index) = 0;
    virtual HRESULT FindDateTimeHierarchyLevel(cube::ICubeDimension* Dimension, LONG Options, LONG* index) = 0;
    virtual HRESULT FindHierarchyLevelByName(cube::ICubeDimension* Dimension, BSTR Name, LONG* index) = 0;
    virtual HRESULT MakeMeasureDefaultName(LONG SummaryOperation, sa::IPQXField* Field, BSTR* name) = 0;
    // Creates a cube definition when none is held, then adds dimensions and measures for the data
    // definition's groups and result fields.
    virtual HRESULT MakeDefaultCubeDefinition(sa::IPQXDataDefinition* DataDefinition) = 0;
    // The language of messages and default names.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;

protected:
    ~IPQXCubeDefController() = default;
};

// DISPIDs in the order of the slots, a get and put pair sharing one; LocaleID is 100.
namespace tolvark::dispid::cube_def {
inline constexpr DISPID RemoteAgent = 1;
inline constexpr DISPID Advise = 2;
inline constexpr DISPID Unadvise = 3;
inline constexpr DISPID CubeDefinition = 4;
inline constexpr DISPID UndoManager = 5;
inline constexpr DISPID Fix = 6;
inline constexpr DISPID CanUseAsMeasureField = 7;
inline constexpr DISPID CanUseAsHierarchyLevelField = 8;
inline constexpr DISPID AddMeasure = 9;
inline constexpr DISPID RemoveMeasure = 10;
inline constexpr DISPID AddDimension = 11;
inline constexpr DISPID AddDimensionByField = 12;
inline constexpr DISPID RemoveDimension = 13;
inline constexpr DISPID AddHierarchyLevel = 14;
inline constexpr DISPID AddHierarchyLevelByField = 15;
inline constexpr DISPID RemoveHierarchyLevel = 16;
inline constexpr DISPID ModifyMeasureName = 17;
inline constexpr DISPID ModifyDimensionName = 18;
inline constexpr DISPID ModifyHierarchyLevelName = 19;
inline constexpr DISPID ModifyHierarchyLevelAll = 20;
inline constexpr DISPID AddDimensionDateTimeOptions = 21;
inline constexpr DISPID RemoveDimensionDateTimeOptions = 22;
inline constexpr DISPID ModifyMeasureOperation = 23;
inline constexpr DISPID FindMeasure = 24;
inline constexpr DISPID FindMeasureByName = 25;
inline constexpr DISPID FindDimension = 26;
inline constexpr DISPID FindDimensionByName = 27;
inline constexpr DISPID FindHierarchyLevel = 28;
inline constexpr DISPID FindDateTimeHierarchyLevel = 29;
inline constexpr DISPID FindHierarchyLevelByName = 30;
inline constexpr DISPID MakeMeasureDefaultName = 31;
inline constexpr DISPID MakeDefaultCubeDefinition = 32;
inline constexpr DISPID LocaleID = 100;
}  // namespace tolvark::dispid::cube_def

// The drill-through controller's stored properties.
struct IPQXCubeDrillThruController : IDispatch {
    static constexpr IID iid = platform::com::guid("{0E789EF7-125A-11D4-9DFC-00902741EE80}");

    virtual HRESULT get_RowsetController(IPQXRowsetController** controller) = 0;
    virtual HRESULT put_RowsetController(IPQXRowsetController* controller) = 0;
    virtual HRESULT get_CubeViewDocument(olap::ICubeViewDocument** document) = 0;
    virtual HRESULT put_CubeViewDocument(olap::ICubeViewDocument* document) = 0;
    virtual HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) = 0;
    virtual HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;

protected:
    ~IPQXCubeDrillThruController() = default;
};

namespace tolvark::dispid::cube_drill {
inline constexpr DISPID RowsetController = 1;
inline constexpr DISPID CubeViewDocument = 2;
inline constexpr DISPID DataDefinition = 3;
inline constexpr DISPID LocaleID = 4;
}  // namespace tolvark::dispid::cube_drill

namespace olap {

// How a cube view asks for the records behind a cell.
struct ISADrillThruRowsetProvider : IUnknown {
    static constexpr IID iid = platform::com::guid("{D97F0FB3-E718-474B-B057-0B4B5AE91834}");

    // A new rowset over the records of the cell the selection's members make.
    virtual HRESULT GetRowset(ICubeSelection* selection, oledb::IRowset** rowset) = 0;

protected:
    ~ISADrillThruRowsetProvider() = default;
};

}  // namespace olap
