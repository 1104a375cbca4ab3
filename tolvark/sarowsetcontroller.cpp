// CSARowsetController: the object, its properties, its events and the listeners.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

using namespace platform::com;

const DispatchTable<CSARowsetController>& CSARowsetController::dispatchTable()
{
    namespace id = dispid::rowset_controller;
    using C = CSARowsetController;
    static const DispatchTable<C> table{
        method(u"GetRowset", id::GetRowset, &C::GetRowset),
        method(u"FetchRowsetBatchByRowN", id::FetchRowsetBatchByRowN, &C::FetchRowsetBatchByRowN),
        method(u"FindRowNByRecordKey", id::FindRowNByRecordKey, &C::FindRowNByRecordKey),
        method(u"GetSubTotallerNodes", id::GetSubTotallerNodes, &C::GetSubTotallerNodes),
        method(u"GetTotallerNode", id::GetTotallerNode, &C::GetTotallerNode),
        method(u"SetRowsetDirty", id::SetRowsetDirty, &C::SetRowsetDirty),
        method(u"SetTotallerDirty", id::SetTotallerDirty, &C::SetTotallerDirty),
        method(u"ClearClientCaches", id::ClearClientCaches, &C::ClearClientCaches),
        method(u"Refresh", id::Refresh, &C::Refresh),
        method(u"GetGroupPathDisplayText", id::GetGroupPathDisplayText, &C::GetGroupPathDisplayText),
        method(u"GetSQLStatement", id::GetSQLStatement, &C::GetSQLStatement),
        method(u"BrowseFieldValues", id::BrowseFieldValues, &C::BrowseFieldValues),
        method(u"BrowseTableValues", id::BrowseTableValues, &C::BrowseTableValues),
        method(u"GetSearchResult", id::GetSearchResult, &C::GetSearchResult, boolAt<3>),
        method(u"CanBrowseField", id::CanBrowseField, &C::CanBrowseField),
        method(u"SaveToXML", id::SaveToXML, &C::SaveToXML, defaults<0, 0, -1, -1, true>, boolAt<7>),
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        method(u"Advise", id::Advise, &C::Advise),
        method(u"Unadvise", id::Unadvise, &C::Unadvise),
        property(u"RowsetBatchSize", id::RowsetBatchSize, &C::get_RowsetBatchSize, &C::put_RowsetBatchSize),
        property(u"MaxNumOfRecords", id::MaxNumOfRecords, &C::get_MaxNumOfRecords, &C::put_MaxNumOfRecords),
        property(u"DefaultNumOfBrowsingRecords", id::DefaultNumOfBrowsingRecords, &C::get_DefaultNumOfBrowsingRecords,
                 &C::put_DefaultNumOfBrowsingRecords),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
        method(u"FillServerCache", id::FillServerCache, &C::FillServerCache),
        propertyGet(u"IsServerCacheFilled", id::IsServerCacheFilled, &C::get_IsServerCacheFilled),
        property(u"DataDefinition", id::DataDefinition, &C::get_DataDefinition, &C::put_DataDefinition),
        method(u"CreateCursor", id::CreateCursor, &C::CreateCursor, defaults<nullptr, 0>),
        method(u"PutSpecialFieldValue", id::PutSpecialFieldValue, &C::PutSpecialFieldValue),
        method(u"GetSpecialFieldValue", id::GetSpecialFieldValue, &C::GetSpecialFieldValue),
        property(u"NumOfCachedBatches", id::NumOfCachedBatches, &C::get_NumOfCachedBatches,
                 &C::put_NumOfCachedBatches),
        method(u"GetFirstRecordKey", id::GetFirstRecordKey, &C::GetFirstRecordKey),
        property(u"RefreshOptions", id::RefreshOptions, &C::get_RefreshOptions, &C::put_RefreshOptions),
    };
    return table;
}

CSARowsetController::~CSARowsetController() = default;

HRESULT CSARowsetController::finalConstruct() noexcept
{
    return constructObject(controllingUnknown());
}

// Placeholders until the object's part comes.
HRESULT CSARowsetController::SetRowsetDirty(sa::IPQXGroupPath*) { return E_NOTIMPL; }
HRESULT CSARowsetController::SetTotallerDirty(sa::IPQXGroupPath*) { return E_NOTIMPL; }
HRESULT CSARowsetController::ClearClientCaches() { return E_NOTIMPL; }
HRESULT CSARowsetController::CanBrowseField(sa::IPQXField*, VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_RemoteAgent(IUnknown**) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_RemoteAgent(IUnknown*) { return E_NOTIMPL; }
HRESULT CSARowsetController::Advise(IUnknown*) { return E_NOTIMPL; }
HRESULT CSARowsetController::Unadvise(IUnknown*) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_RowsetBatchSize(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_RowsetBatchSize(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_MaxNumOfRecords(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_MaxNumOfRecords(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_DefaultNumOfBrowsingRecords(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_DefaultNumOfBrowsingRecords(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_LocaleID(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_LocaleID(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_DataDefinition(sa::IPQXDataDefinition**) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_DataDefinition(sa::IPQXDataDefinition*) { return E_NOTIMPL; }
HRESULT CSARowsetController::PutSpecialFieldValue(LONG, VARIANT) { return E_NOTIMPL; }
HRESULT CSARowsetController::GetSpecialFieldValue(LONG, VARIANT*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_NumOfCachedBatches(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_NumOfCachedBatches(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::put_RefreshOptions(LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::get_RefreshOptions(LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::GetSearchResult(sa::IPQXGroupPath*, sa::IPQXFilter*, sa::IPQXFields*, VARIANT_BOOL,
                                             IPQXRowsetSearchResult**)
{
    return E_NOTIMPL;
}

}  // namespace tolvark
