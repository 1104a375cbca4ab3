// CubeViewDocument: two held objects, each read and replaced under the document's lock.
#include "reportserver/models/CubeViewDocument.h"

#include "reportserver/ReportServerModule.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Holds a cube definition and a cube data object for others to fetch, and does nothing with either
// itself. The accessors pass the matching pointer and the one mutex_ to readLocked or writeLocked.
// Definition and data are set by separate calls, so a reader between the two can meet a new
// definition with the old data.
CubeViewDocument::CubeViewDocument() : moduleLock_(reportServerModule()) {}

CubeViewDocument::~CubeViewDocument() = default;

const com::DispatchTable<CubeViewDocument>& CubeViewDocument::dispatchTable()
{
    // A function-local static: built on the first call, with the language making concurrent first
    // calls wait for it.
    static const com::DispatchTable<CubeViewDocument> table{
        com::property(u"CubeDefinition", 1, &CubeViewDocument::get_CubeDefinition,
                      &CubeViewDocument::put_CubeDefinition),
        com::property(u"CubeData", 2, &CubeViewDocument::get_CubeData, &CubeViewDocument::put_CubeData),
    };
    return table;
}

HRESULT CubeViewDocument::get_CubeDefinition(cube::ICubeDefinition** definition)
{
    return readLocked(mutex_, definition_, definition);
}

HRESULT CubeViewDocument::put_CubeDefinition(cube::ICubeDefinition* definition)
{
    return writeLocked(mutex_, definition_, definition);
}

HRESULT CubeViewDocument::get_CubeData(olap::ICubeData** data)
{
    return readLocked(mutex_, data_, data);
}

HRESULT CubeViewDocument::put_CubeData(olap::ICubeData* data)
{
    return writeLocked(mutex_, data_, data);
}

}  // namespace platform::reportserver
