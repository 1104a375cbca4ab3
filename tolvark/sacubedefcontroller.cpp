// The cube-definition controller. (Placeholder: every member answers E_NOTIMPL until it is built.)
#include "tolvark/sacubedefcontroller.h"

namespace tolvark {

const platform::com::DispatchTable<CSACubeDefController>& CSACubeDefController::dispatchTable()
{
    using platform::com::method;
    using platform::com::property;
    using C = CSACubeDefController;
    namespace id = dispid::cube_def;
    static const platform::com::DispatchTable<C> table{
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        method(u"Advise", id::Advise, &C::Advise),
        method(u"Unadvise", id::Unadvise, &C::Unadvise),
        property(u"CubeDefinition", id::CubeDefinition, &C::get_CubeDefinition, &C::put_CubeDefinition),
        property(u"UndoManager", id::UndoManager, &C::get_UndoManager, &C::put_UndoManager),
        method(u"Fix", id::Fix, &C::Fix),
        method(u"CanUseAsMeasureField", id::CanUseAsMeasureField, &C::CanUseAsMeasureField),
        method(u"CanUseAsHierarchyLevelField", id::CanUseAsHierarchyLevelField, &C::CanUseAsHierarchyLevelField),
        method(u"AddMeasure", id::AddMeasure, &C::AddMeasure),
        method(u"RemoveMeasure", id::RemoveMeasure, &C::RemoveMeasure),
        method(u"AddDimension", id::AddDimension, &C::AddDimension),
        method(u"AddDimensionByField", id::AddDimensionByField, &C::AddDimensionByField),
        method(u"RemoveDimension", id::RemoveDimension, &C::RemoveDimension),
        method(u"AddHierarchyLevel", id::AddHierarchyLevel, &C::AddHierarchyLevel),
        method(u"AddHierarchyLevelByField", id::AddHierarchyLevelByField, &C::AddHierarchyLevelByField),
        method(u"RemoveHierarchyLevel", id::RemoveHierarchyLevel, &C::RemoveHierarchyLevel),
        method(u"ModifyMeasureName", id::ModifyMeasureName, &C::ModifyMeasureName),
        method(u"ModifyDimensionName", id::ModifyDimensionName, &C::ModifyDimensionName),
        method(u"ModifyHierarchyLevelName", id::ModifyHierarchyLevelName, &C::ModifyHierarchyLevelName),
        method(u"ModifyHierarchyLevelAll", id::ModifyHierarchyLevelAll, &C::ModifyHierarchyLevelAll),
        method(u"AddDimensionDateTimeOptions", id::AddDimensionDateTimeOptions, &C::AddDimensionDateTimeOptions),
        method(u"RemoveDimensionDateTimeOptions", id::RemoveDimensionDateTimeOptions,
               &C::RemoveDimensionDateTimeOptions),
        method(u"ModifyMeasureOperation", id::ModifyMeasureOperation, &C::ModifyMeasureOperation),
        method(u"FindMeasure", id::FindMeasure, &C::FindMeasure),
        method(u"FindMeasureByName", id::FindMeasureByName, &C::FindMeasureByName),
        method(u"FindDimension", id::FindDimension, &C::FindDimension),
        method(u"FindDimensionByName", id::FindDimensionByName, &C::FindDimensionByName),
        method(u"FindHierarchyLevel", id::FindHierarchyLevel, &C::FindHierarchyLevel),
        method(u"FindDateTimeHierarchyLevel", id::FindDateTimeHierarchyLevel, &C::FindDateTimeHierarchyLevel),
        method(u"FindHierarchyLevelByName", id::FindHierarchyLevelByName, &C::FindHierarchyLevelByName),
        method(u"MakeMeasureDefaultName", id::MakeMeasureDefaultName, &C::MakeMeasureDefaultName),
        method(u"MakeDefaultCubeDefinition", id::MakeDefaultCubeDefinition, &C::MakeDefaultCubeDefinition),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
    };
    return table;
}

HRESULT CSACubeDefController::get_RemoteAgent(IUnknown** agent)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::put_RemoteAgent(IUnknown* agent)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::Advise(IUnknown* dataDefController)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::Unadvise(IUnknown* dataDefController)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::get_CubeDefinition(cube::ICubeDefinition** definition)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::put_CubeDefinition(cube::ICubeDefinition* definition)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::get_UndoManager(IUnknown** manager)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::put_UndoManager(IUnknown* manager)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::Fix(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL* fixed)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::CanUseAsMeasureField(sa::IPQXField* Field, VARIANT_BOOL* canUse)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::CanUseAsHierarchyLevelField(sa::IPQXField* Field, VARIANT_BOOL* canUse)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddMeasure(sa::IPQXField* Field, LONG SummaryOperation, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::RemoveMeasure(LONG Index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddDimension(cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddDimensionByField(sa::IPQXField* Field, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::RemoveDimension(LONG Index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel,
                                                cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddHierarchyLevelByField(cube::ICubeDimension* Dimension, LONG AtLevel,
                                                       sa::IPQXField* Field, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::RemoveHierarchyLevel(cube::ICubeDimension* Dimension, LONG AtLevel)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::ModifyMeasureName(cube::ICubeMeasure* Measure, BSTR NewName)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::ModifyDimensionName(cube::ICubeDimension* Dimension, BSTR NewName)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::ModifyHierarchyLevelName(cube::ICubeDimension* Dimension, LONG AtLevel, BSTR NewName)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::ModifyHierarchyLevelAll(cube::ICubeDimension* Dimension, VARIANT_BOOL HasLevelAll,
                                                      BSTR NewLevelAllName)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::AddDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::RemoveDimensionDateTimeOptions(cube::ICubeDimension* Dimension, LONG Options)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::ModifyMeasureOperation(cube::ICubeMeasure* Measure, LONG SummaryOperation)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindMeasure(cube::ICubeMeasure* Measure, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindMeasureByName(BSTR Name, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindDimension(cube::ICubeDimension* Dimension, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindDimensionByName(BSTR Name, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindHierarchyLevel(cube::ICubeDimension* Dimension,
                                                 cube::ICubeHierarchyLevel* HierarchyLevel, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindDateTimeHierarchyLevel(cube::ICubeDimension* Dimension, LONG Options, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::FindHierarchyLevelByName(cube::ICubeDimension* Dimension, BSTR Name, LONG* index)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::MakeMeasureDefaultName(LONG SummaryOperation, sa::IPQXField* Field, BSTR* name)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::MakeDefaultCubeDefinition(sa::IPQXDataDefinition* DataDefinition)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::get_LocaleID(LONG* localeId)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDefController::put_LocaleID(LONG localeId)
{
    return E_NOTIMPL;
}

}  // namespace tolvark
