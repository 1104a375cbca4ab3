// The cube drill-through controller. (Placeholder: every member answers E_NOTIMPL until it is built.)
#include "tolvark/sacubedrillthrucontroller.h"

namespace tolvark {

const platform::com::DispatchTable<CSACubeDrillThruController>& CSACubeDrillThruController::dispatchTable()
{
    using platform::com::property;
    using C = CSACubeDrillThruController;
    namespace id = dispid::cube_drill;
    static const platform::com::DispatchTable<C> table{
        property(u"RowsetController", id::RowsetController, &C::get_RowsetController, &C::put_RowsetController),
        property(u"CubeViewDocument", id::CubeViewDocument, &C::get_CubeViewDocument, &C::put_CubeViewDocument),
        property(u"DataDefinition", id::DataDefinition, &C::get_DataDefinition, &C::put_DataDefinition),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
    };
    return table;
}

HRESULT CSACubeDrillThruController::get_RowsetController(IPQXRowsetController** controller)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::put_RowsetController(IPQXRowsetController* controller)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::get_CubeViewDocument(olap::ICubeViewDocument** document)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::put_CubeViewDocument(olap::ICubeViewDocument* document)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::get_LocaleID(LONG* localeId)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::put_LocaleID(LONG localeId)
{
    return E_NOTIMPL;
}

HRESULT CSACubeDrillThruController::GetRowset(olap::ICubeSelection* selection, oledb::IRowset** rowset)
{
    return E_NOTIMPL;
}

}  // namespace tolvark
