// The cube collections' dispatch tables: Count, Item (the default member), Add, then what each
// interface declares of Insert, Remove and IndexOf.
#include "reportserver/models/CubeCollections.h"

namespace platform::reportserver {

// Maps the names and dispatch IDs of late-bound calls to the methods the four collections inherit
// from CubeCollection. A member has the same ID in each table that lists it, so a table without
// Insert skips 3 instead of renumbering. Each table is a function-local static, built on the first
// call and shared by the objects of its class.
const com::DispatchTable<CubeDimensions>& CubeDimensions::dispatchTable()
{
    static const com::DispatchTable<CubeDimensions> table{
        com::property(u"Count", 1, &CubeDimensions::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &CubeDimensions::get_Item),
        com::method(u"Add", 2, &CubeDimensions::Add),
        com::method(u"Remove", 4, &CubeDimensions::Remove),
        com::method(u"IndexOf", 5, &CubeDimensions::IndexOf),
    };
    return table;
}

const com::DispatchTable<CubeHierarchies>& CubeHierarchies::dispatchTable()
{
    // Without Insert, Remove and IndexOf, a client of this table can append and read hierarchies
    // but not reorder or drop them.
    static const com::DispatchTable<CubeHierarchies> table{
        com::property(u"Count", 1, &CubeHierarchies::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &CubeHierarchies::get_Item),
        com::method(u"Add", 2, &CubeHierarchies::Add),
    };
    return table;
}

const com::DispatchTable<CubeHierarchyLevels>& CubeHierarchyLevels::dispatchTable()
{
    // The order of levels can be chosen here: with Year and Month in the list, Insert at 1 puts
    // Quarter between them.
    static const com::DispatchTable<CubeHierarchyLevels> table{
        com::property(u"Count", 1, &CubeHierarchyLevels::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &CubeHierarchyLevels::get_Item),
        com::method(u"Add", 2, &CubeHierarchyLevels::Add),
        com::method(u"Insert", 3, &CubeHierarchyLevels::Insert),
        com::method(u"Remove", 4, &CubeHierarchyLevels::Remove),
    };
    return table;
}

const com::DispatchTable<CubeMeasures>& CubeMeasures::dispatchTable()
{
    // IndexOf answers -1 with S_OK for an unknown measure, and Remove refuses that -1 with
    // DISP_E_BADINDEX.
    static const com::DispatchTable<CubeMeasures> table{
        com::property(u"Count", 1, &CubeMeasures::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &CubeMeasures::get_Item),
        com::method(u"Add", 2, &CubeMeasures::Add),
        com::method(u"Remove", 4, &CubeMeasures::Remove),
        com::method(u"IndexOf", 5, &CubeMeasures::IndexOf),
    };
    return table;
}

}  // namespace platform::reportserver
