// The search result value grid's dual interface: what a search grid searches (group path, filter,
// fields) and through which rowset controller. The CLSID is the class's own; the IID is ours, made
// up once and kept stable. DISPIDs run in slot order.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/reportserver/ValueGridInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tolvark/interfaces/RowsetController.h"

inline constexpr CLSID CLSID_SearchResultValueGrid = platform::com::guid("{DC351090-0B4A-4DB3-B255-C6A45B57BE3E}");

struct IPQXSearchResultValueGrid : IDispatch {
    static constexpr IID iid = platform::com::guid("{8C5D3E22-1A7B-4F92-B6E4-0D21C9F8A375}");

    virtual HRESULT get_RowsetController(IPQXRowsetController** controller) = 0;
    virtual HRESULT put_RowsetController(IPQXRowsetController* controller) = 0;
    virtual HRESULT get_SearchGroupPath(sa::IPQXGroupPath** path) = 0;
    virtual HRESULT put_SearchGroupPath(sa::IPQXGroupPath* path) = 0;
    virtual HRESULT get_SearchFilter(sa::IPQXFilter** filter) = 0;
    virtual HRESULT put_SearchFilter(sa::IPQXFilter* filter) = 0;
    virtual HRESULT get_SearchFields(sa::IPQXFields** fields) = 0;
    virtual HRESULT put_SearchFields(sa::IPQXFields* fields) = 0;
    // Drops everything fetched and the four properties.
    virtual HRESULT Clear() = 0;
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;

protected:
    ~IPQXSearchResultValueGrid() = default;
};

namespace tolvark::dispid::search_grid {
inline constexpr DISPID RowsetController = 1;
inline constexpr DISPID SearchGroupPath = 2;
inline constexpr DISPID SearchFilter = 3;
inline constexpr DISPID SearchFields = 4;
inline constexpr DISPID Clear = 5;
inline constexpr DISPID LocaleID = 6;
}  // namespace tolvark::dispid::search_grid
