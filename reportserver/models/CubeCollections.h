// The cube model's four collections as stand-ins: the dimensions and the measures of a cube
// definition, the hierarchies of a dimension and the levels of a hierarchy. Each is made by the
// object that owns it and holds the items given, not copies; none has a class ID of its own.
#pragma once

#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "reportserver/models/CubeCollection.h"

namespace platform::reportserver {

class CubeDimensions final : public CubeCollection<CubeDimensions, cube::ICubeDimensions, cube::ICubeDimension> {
public:
    static const com::DispatchTable<CubeDimensions>& dispatchTable();

private:
    friend com::ClassAccess;
    CubeDimensions() = default;
    ~CubeDimensions() override = default;
};

class CubeHierarchies final : public CubeCollection<CubeHierarchies, cube::ICubeHierarchies, cube::ICubeHierarchy> {
public:
    static const com::DispatchTable<CubeHierarchies>& dispatchTable();

private:
    friend com::ClassAccess;
    CubeHierarchies() = default;
    ~CubeHierarchies() override = default;
};

class CubeHierarchyLevels final
    : public CubeCollection<CubeHierarchyLevels, cube::ICubeHierarchyLevels, cube::ICubeHierarchyLevel> {
public:
    static const com::DispatchTable<CubeHierarchyLevels>& dispatchTable();

private:
    friend com::ClassAccess;
    CubeHierarchyLevels() = default;
    ~CubeHierarchyLevels() override = default;
};

class CubeMeasures final : public CubeCollection<CubeMeasures, cube::ICubeMeasures, cube::ICubeMeasure> {
public:
    static const com::DispatchTable<CubeMeasures>& dispatchTable();

private:
    friend com::ClassAccess;
    CubeMeasures() = default;
    ~CubeMeasures() override = default;
};

// A new, empty collection of the class, answered as its interface (what an owner does in its
// finalConstruct).
template <typename Collection, typename Interface>
HRESULT makeCubeCollection(com::ComPtr<Interface>& made) noexcept
{
    return Collection::Create(nullptr, com::iidOf<Interface>(), made.putVoid());
}

// The collection an owner made in its finalConstruct, handed out with a reference for the caller.
// It is never replaced, so no lock is needed to read it.
template <typename Interface>
HRESULT handOutCollection(const com::ComPtr<Interface>& held, Interface** out) noexcept
{
    if (out == nullptr) {
        return E_POINTER;
    }
    return held.copyTo(out);
}

}  // namespace platform::reportserver
