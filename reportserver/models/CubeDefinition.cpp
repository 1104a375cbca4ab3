// CubeDefinition: the two collections, made with the definition.
#include "reportserver/models/CubeDefinition.h"

#include "reportserver/models/CubeCollections.h"

namespace platform::reportserver {

// Exposes the dimensions and measures of a cube definition as two read-only properties.
// finalConstruct makes both collections first; the getters then only hand out those same objects.
const com::DispatchTable<CubeDefinition>& CubeDefinition::dispatchTable()
{
    static const com::DispatchTable<CubeDefinition> table{
        com::property(u"Dimensions", 1, &CubeDefinition::get_Dimensions),
        com::property(u"Measures", 2, &CubeDefinition::get_Measures),
    };
    return table;
}

HRESULT CubeDefinition::finalConstruct() noexcept
{
    // A failure here ends construction before the measures are tried, since the getters rely on
    // both collections being there.
    if (HRESULT hr = makeCubeCollection<CubeDimensions>(dimensions_); FAILED(hr)) {
        return hr;
    }
    return makeCubeCollection<CubeMeasures>(measures_);
}

HRESULT CubeDefinition::get_Dimensions(cube::ICubeDimensions** dimensions)
{
    return handOutCollection(dimensions_, dimensions);
}

HRESULT CubeDefinition::get_Measures(cube::ICubeMeasures** measures)
{
    return handOutCollection(measures_, measures);
}

}  // namespace platform::reportserver
