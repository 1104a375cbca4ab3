// CSACubeDefController: edits the OLAP cube definition a client hands it: adds, removes, renames
// and re-configures measures, dimensions and hierarchy levels, answers look-ups, derives default
// names, builds a default cube from a report's data definition and repairs a cube after the data
// definition changed. It sends no request and builds no undo action: every change is made directly
// on the cube model, between a vetoable -ing event and an -ed event of its own event interface.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllereventsink.h"
#include "tolvark/interfaces/CubeControllers.h"

namespace tolvark {

class CSACubeDefController final : public Controller<CSACubeDefController, IPQXCubeDefController,
                                                     platform::com::Events<DIID__IPQXCubeDefControllerEvents>> {
public:
    static constexpr CLSID clsid = CLSID_CubeDefController;
    static constexpr std::string_view unitName = "sacubedefcontroller";

    static const platform::com::DispatchTable<CSACubeDefController>& dispatchTable();

    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT Advise(IUnknown* dataDefController) override;
    HRESULT Unadvise(IUnknown* dataDefController) override;
    HRESULT get_CubeDefinition(cube::ICubeDefinition** definition) override;
    HRESULT put_CubeDefinition(cube::ICubeDefinition* definition) override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    HRESULT Fix(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL* fixed) override;
    HRESULT CanUseAsMeasureField(sa::IPQXField* Field, VARIANT_BOOL* canUse) override;
    HRESULT CanUseAsHierarchyLevelField(sa::IPQXField* Field, VARIANT_BOOL* canUse) override;
    HRESULT AddMeasure(sa::IPQXField* Field, LONG SummaryOperation, LONG* index) override;
    HRESULT RemoveMeasure(LONG Index) override;
    HRESULT AddDimension(cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index) override;
    HRESULT AddDimensionByField(sa::IPQXField* Field, LONG* index) override;
    HRESULT RemoveDimension(LONG Index) override;
    HRESULT AddHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel, cube::ICubeHierarchyLevel* HierarchyLevel,
                              LONG* index) override;
    HRESULT AddHierarchyLevelByField(cube::ICubeDimension* Dimension, LONG AtLevel, sa::IPQXField* Field,
                                     LONG* index) override;
    HRESULT RemoveHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel) override;
    HRESULT ModifyMeasureName(cube::ICubeMeasure* Measure, BSTR NewName) override;
    HRESULT ModifyDimensionName(cube::ICubeDimension* Dimension, BSTR NewName) override;
    HRESULT ModifyHierarchyLevelName(cube::ICubeDimension* Dimension, LONG AtLevel, BSTR NewName) override;
    HRESULT ModifyHierarchyLevelAll(cube::ICubeDimension* Dimension, VARIANT_BOOL HasLevelAll,
                                    BSTR NewLevelAllName) override;
    HRESULT AddDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options) override;
    HRESULT RemoveDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options) override;
    HRESULT ModifyMeasureOperation(cube::ICubeMeasure* Measure, LONG SummaryOperation) override;
    HRESULT FindMeasure(cube::ICubeMeasure* Measure, LONG* index) override;
    HRESULT FindMeasureByName(BSTR Name, LONG* index) override;
    HRESULT FindDimension(cube::ICubeDimension* Dimension, LONG* index) override;
    HRESULT FindDimensionByName(BSTR Name, LONG* index) override;
    HRESULT FindHierarchyLevel(cube::ICubeDimension* Dimension, cube::ICubeHierarchyLevel* HierarchyLevel,
                               LONG* index) override;
    HRESULT FindDateTimeHierarchyLevel(cube::ICubeDimension* Dimension, LONG Options, LONG* index) override;
    HRESULT FindHierarchyLevelByName(cube::ICubeDimension* Dimension, BSTR Name, LONG* index) override;
    HRESULT MakeMeasureDefaultName(LONG SummaryOperation, sa::IPQXField* Field, BSTR* name) override;
    HRESULT MakeDefaultCubeDefinition(sa::IPQXDataDefinition* DataDefinition) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;

private:
    friend platform::com::ClassAccess;
    CSACubeDefController() = default;
    ~CSACubeDefController() override = default;
};

}  // namespace tolvark
