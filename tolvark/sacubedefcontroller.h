// CSACubeDefController: edits the OLAP cube definition a client hands it: adds, removes, renames
// and re-configures measures, dimensions and hierarchy levels, answers look-ups, derives default
// names, builds a default cube from a report's data definition and repairs a cube after the data
// definition changed. It sends no request and builds no undo action: every change is made directly
// on the cube model, between a vetoable -ing event and an -ed event of its own event interface.
// The model objects it makes are created by class id, so the cube stays the report server's.
//
// Locking: every member runs in the lock-free frame; the held cube definition is copied under the
// lock, and the model is called and the events fire with no lock held. Two clients editing the
// same cube at once are not guarded against: the client owns the cube it hands over.
#pragma once

#include <functional>
#include <initializer_list>
#include <source_location>
#include <string_view>
#include <vector>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllereventsink.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/sabstr.h"
#include "tolvark/interfaces/CubeControllers.h"

namespace tolvark {

namespace cube_def {
struct CubeCatalog;
}  // namespace cube_def

// The controller's own errors: message `messageId` in the controller's language with its one
// insert in place of "%1", raised as a _com_error of HRESULT 0x80040000 + messageId.
struct CubeDefControllerException {
    static constexpr HRESULT hresultOf(UINT messageId) { return static_cast<HRESULT>(0x80040000u + messageId); }
    [[noreturn]] static void raise(LANGID langId, UINT messageId, const SABstr& insert,
                                   std::source_location where = std::source_location::current());
    [[noreturn]] static void raise(LANGID langId, UINT messageId, LONG insert,
                                   std::source_location where = std::source_location::current());
};

class CSACubeDefController final : public Controller<CSACubeDefController, IPQXCubeDefController,
                                                     platform::com::Events<DIID__IPQXCubeDefControllerEvents>> {
public:
    static constexpr CLSID clsid = CLSID_CubeDefController;
    static constexpr std::string_view unitName = "sacubedefcontroller";

    static const platform::com::DispatchTable<CSACubeDefController>& dispatchTable();
    static const platform::com::DispatchTable<CSACubeDefController>& dataDefEventsTable();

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

    // The data-definition sink's removing event: accepted, nothing changes (the cube is repaired
    // by Fix when the client asks).
    HRESULT OnDataDefRemoving(LONG nType, LONG reserved, IDispatch* object, LONG* ErrorCode, VARIANT* ErrorInfo);
    // The cookie of the data-definition connection, 0xFEFEFEFE while none is made.
    DWORD dataDefCookie() const;

private:
    using Cube = platform::com::ComPtr<cube::ICubeDefinition>;
    using Dimension = platform::com::ComPtr<cube::ICubeDimension>;
    using Hierarchy = platform::com::ComPtr<cube::ICubeHierarchy>;
    using Level = platform::com::ComPtr<cube::ICubeHierarchyLevel>;
    using Measure = platform::com::ComPtr<cube::ICubeMeasure>;
    using Field = platform::com::ComPtr<sa::IPQXField>;
    using Where = std::source_location;

    friend platform::com::ClassAccess;
    CSACubeDefController() = default;
    ~CSACubeDefController() override;

    // The frame of a member that answers one value: each pointer argument and out checked
    // (E_POINTER, published without an exception), then *out = body() in the lock-free frame.
    template <typename Out, typename Body>
    HRESULT answer(Out* out, std::initializer_list<const void*> arguments, Body&& body, Where where = Where::current())
    {
        for (const void* argument : arguments) {
            if (argument == nullptr) {
                return reportError(E_POINTER, where);
            }
        }
        if (out == nullptr) {
            return reportError(E_POINTER, where);
        }
        return lockFreeFrame(
            [&] {
                *out = body();
                return S_OK;
            },
            where);
    }

    // Each throws _com_error.
    Cube requireCube(Where where = Where::current());
    [[noreturn]] void raiseCube(UINT messageId, const SABstr& insert, Where where = Where::current()) const;
    [[noreturn]] void raiseCube(UINT messageId, LONG insert, Where where = Where::current()) const;
    // The -ing event, a veto raised as this method's error; and the -ed event.
    void announceChanging(DISPID event, QxCubeDefTypeEnum type, LONG index, IDispatch* object);
    void announceChanged(DISPID event, QxCubeDefTypeEnum type, LONG index, IDispatch* object);

    // Fields.
    SABstr fieldName(sa::IPQXField* field) const;
    bool canUseAsMeasure(sa::IPQXField* field) const;
    bool canUseAsHierarchyLevel(sa::IPQXField* field) const;
    SABstr operationName(LONG operation) const;
    // With a catalog, the names are those it holds instead of the cube's.
    SABstr defaultMeasureName(const Cube& cube, LONG operation, sa::IPQXField* field,
                              const cube_def::CubeCatalog* catalog = nullptr) const;
    void requireSupportedOperation(LONG operation) const;

    // The dimension's first hierarchy, after checking that the dimension is in the cube (16935)
    // and has a hierarchy (16937); index is the dimension's.
    Hierarchy firstHierarchy(const Cube& cube, cube::ICubeDimension* dimension, LONG* index = nullptr) const;
    LONG findMeasure(const Cube& cube, cube::ICubeMeasure* measure) const;
    LONG findDimension(const Cube& cube, cube::ICubeDimension* dimension) const;
    LONG findMeasureOf(const Cube& cube, sa::IPQXField* field, LONG operation) const;
    std::vector<platform::com::ComBstr> measureNames(const Cube& cube) const;
    // The cube's measures and dimensions as a catalog, for a run of additions no listener can
    // interrupt.
    cube_def::CubeCatalog catalogOf(const Cube& cube) const;
    std::vector<platform::com::ComBstr> dimensionNames(const Cube& cube) const;
    // The names a level of the hierarchy may not take: its "All" level's and its levels'.
    std::vector<platform::com::ComBstr> levelNamesOf(cube::ICubeHierarchy& hierarchy) const;

    // The operations, run inside a method's frame.
    // With a catalog, the new measure's name is made unique among the catalog's names and entered
    // in it.
    LONG addMeasure(const Cube& cube, sa::IPQXField* field, LONG operation, cube_def::CubeCatalog* catalog = nullptr);
    // With a catalog, the new dimension's name is made unique among the catalog's names and
    // entered in it.
    LONG addDimension(const Cube& cube, cube::ICubeHierarchyLevel* level, cube_def::CubeCatalog* catalog = nullptr);
    LONG addDimensionByField(const Cube& cube, sa::IPQXField* field, cube_def::CubeCatalog* catalog = nullptr);
    LONG addDateTimeDimension(const Cube& cube, sa::IPQXField* field, LONG valueKind, cube_def::CubeCatalog* catalog);
    LONG addNewDimension(const Cube& cube, const SABstr& baseName, cube::ICubeHierarchy* hierarchy,
                         cube_def::CubeCatalog* catalog);
    Hierarchy newHierarchyWithLevelAll() const;
    void removeMeasure(const Cube& cube, LONG index);
    void removeDimension(const Cube& cube, LONG index);
    // Renames item (index of its kind) unless newName is its name in another case; a name that
    // one of `taken` has already is usedMessage. put sets the name.
    void renameItem(IDispatch* item, QxCubeDefTypeEnum type, LONG index, const platform::com::ComBstr& oldName,
                    BSTR newName, const std::vector<platform::com::ComBstr>& taken, UINT usedMessage,
                    const std::function<HRESULT()>& put);
    // Turns the dimension's date-time options on or off (the hierarchy's change), announced as a
    // change of the dimension.
    HRESULT changeDateTimeOptions(cube::ICubeDimension* dimension, LONG options,
                                  HRESULT (cube::ICubeHierarchy::*change)(LONG));
    void removeHierarchyLevel(const Cube& cube, cube::ICubeDimension* dimension, LONG atLevel);
    void makeDefaultCube(const Cube& cube, sa::IPQXDataDefinition& definition);
    bool fixCube(const Cube& cube, sa::IPQXDataDefinition& definition);
    bool fixDimension(const Cube& cube, LONG index, sa::IPQXDataDefinition& definition);
    bool isFieldInUse(sa::IPQXField* field, sa::IPQXDataDefinition& definition) const;

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
    ControllerEventSink<CSACubeDefController> sinks_{*this};
    Cube cube_;  // guarded by the critical section
};

}  // namespace tolvark
